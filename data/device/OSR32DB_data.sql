-- Sample content of the device database: five device families, glass and metal tubes,
-- liquids and gases. Flows follow flow [kg/h] = alpha * D * sqrt(m * (1 - rho/rhoF) * rho) * 11.274.

INSERT INTO Mas_Language (ID, Description) VALUES (1, 'DE'), (2, 'EN');

INSERT INTO Mas_Type (ID, Description) VALUES
  (1, 'Glas-Schwebekörper-Durchflussmesser GA'),
  (2, 'Glass tube variable-area flowmeter GA'),
  (3, 'Metall-Schwebekörper-Durchflussmesser MA'),
  (4, 'Metal tube variable-area flowmeter MA'),
  (5, 'Metall-Schwebekörper-Durchflussmesser MG für Gase'),
  (6, 'Metal tube variable-area flowmeter MG for gases'),
  (7, 'Sonderbauform SB mit Bypass'),
  (8, 'Special design SB with bypass');
INSERT INTO OSR_Type (ID, OSR_ID, FK_Description, FK_Language) VALUES
  (1, 1, 1, 1),
  (2, 1, 2, 2),
  (3, 2, 3, 1),
  (4, 2, 4, 2),
  (5, 3, 5, 1),
  (6, 3, 6, 2),
  (7, 4, 7, 1),
  (8, 4, 8, 2);

INSERT INTO Mas_Pipesize (ID, Description) VALUES
  (1, 'DN15'),
  (2, 'DN15'),
  (3, 'DN25'),
  (4, 'DN25'),
  (5, 'DN50'),
  (6, 'DN50'),
  (7, 'DN80'),
  (8, 'DN80');
INSERT INTO OSR_Pipesize (ID, OSR_ID, FK_Description, FK_Language) VALUES
  (1, 1, 1, 1),
  (2, 1, 2, 2),
  (3, 2, 3, 1),
  (4, 2, 4, 2),
  (5, 3, 5, 1),
  (6, 3, 6, 2),
  (7, 4, 7, 1),
  (8, 4, 8, 2);

INSERT INTO Mas_Cone (ID, Description) VALUES
  (1, 'Messkonus K15-1 eng'),
  (2, 'Metering cone K15-1 narrow'),
  (3, 'Messkonus K15-2 weit'),
  (4, 'Metering cone K15-2 wide'),
  (5, 'Messkonus K25-1'),
  (6, 'Metering cone K25-1'),
  (7, 'Messkonus K25-2'),
  (8, 'Metering cone K25-2'),
  (9, 'Messkonus K50'),
  (10, 'Metering cone K50'),
  (11, 'Messring K80'),
  (12, 'Metering ring K80');
INSERT INTO OSR_Cone (ID, OSR_ID, FK_Description, FK_Language) VALUES
  (1, 1, 1, 1),
  (2, 1, 2, 2),
  (3, 2, 3, 1),
  (4, 2, 4, 2),
  (5, 3, 5, 1),
  (6, 3, 6, 2),
  (7, 4, 7, 1),
  (8, 4, 8, 2),
  (9, 5, 9, 1),
  (10, 5, 10, 2),
  (11, 6, 11, 1),
  (12, 6, 12, 2);

INSERT INTO Mas_Float (ID, Description) VALUES
  (1, 'Schwebekörper S15 Flüssigkeit'),
  (2, 'Float S15 liquid'),
  (3, 'Schwebekörper S15 Gas'),
  (4, 'Float S15 gas'),
  (5, 'Schwebekörper S25 schwer'),
  (6, 'Float S25 heavy'),
  (7, 'Schwebekörper S25 leicht'),
  (8, 'Float S25 light'),
  (9, 'Schwebekörper S50 Gas'),
  (10, 'Float S50 gas'),
  (11, 'Schwebekörper S80'),
  (12, 'Float S80');
INSERT INTO OSR_Float (ID, OSR_ID, FK_Description, FK_Language) VALUES
  (1, 11, 1, 1),
  (2, 11, 2, 2),
  (3, 12, 3, 1),
  (4, 12, 4, 2),
  (5, 21, 5, 1),
  (6, 21, 6, 2),
  (7, 22, 7, 1),
  (8, 22, 8, 2),
  (9, 31, 9, 1),
  (10, 31, 10, 2),
  (11, 51, 11, 1),
  (12, 51, 12, 2);

INSERT INTO Mas_FloatMaterial (ID, Description) VALUES
  (1, 'Edelstahl 1.4404'),
  (2, 'Stainless steel 1.4404'),
  (3, 'PTFE'),
  (4, 'PTFE'),
  (5, 'Aluminium'),
  (6, 'Aluminium'),
  (7, 'Hastelloy C22'),
  (8, 'Hastelloy C22');
INSERT INTO OSR_FloatMaterial (ID, OSR_ID, FK_Description, FK_Language) VALUES
  (1, 1, 1, 1),
  (2, 1, 2, 2),
  (3, 2, 3, 1),
  (4, 2, 4, 2),
  (5, 3, 5, 1),
  (6, 3, 6, 2),
  (7, 4, 7, 1),
  (8, 4, 8, 2);

INSERT INTO OSR_FLOAT_DATA (ID, Float, FloatMaterial, FloatDiameter, FloatMass, FloatDensity) VALUES
  (1, 11, 1, 14.5, 4.5, 8.0),
  (2, 11, 2, 14.5, 1.2, 2.15),
  (3, 12, 2, 14.5, 2.0, 2.15),
  (4, 12, 3, 14.5, 2.5, 2.7),
  (5, 21, 1, 23.5, 28.0, 8.0),
  (6, 21, 4, 23.5, 31.0, 8.9),
  (7, 22, 1, 23.5, 14.0, 8.0),
  (8, 22, 2, 23.5, 8.0, 2.15),
  (9, 31, 3, 48.0, 60.0, 2.7),
  (10, 31, 1, 48.0, 170.0, 8.0),
  (11, 51, 1, 76.0, 400.0, 8.0);
INSERT INTO OSR_Float_Extra_Data (OSR_ID, TemperatureCorrection) VALUES
  (11, 0), (12, 0), (21, -1), (22, -1), (31, -1), (51, 0);
INSERT INTO OSR_FloatMaterial_Extra_Data (FloatMaterialId, TemperatureCorrectionTypeId) VALUES
  (1, 1), (2, 2), (3, 0), (4, 3);

-- Limits in degrees Celsius and bar; type 4 has none.
INSERT INTO OSR_Type_Extra_Data (Id, T_MinMin, T_MinMax, T_MaxMin, T_MaxMax, P_MaxMin, P_MaxMax, Picture) VALUES
  (1, -20, -10, 80, 100, 6, 10, 'GA.bmp'),
  (2, -40, -25, 200, 300, 40, 64, 'MA.bmp'),
  (3, -40, -25, 150, 200, 25, 40, 'MG.bmp');

-- MX branches into the GA15 and MA25 families; SB80 has no limits.
INSERT INTO OSR_DEVICE_FAMILIES (DeviceFamily, VNumberMask, Output, FK_Type, SortOrder) VALUES
  (1, 'GA15*', '', 1, 10),
  (2, 'MA25*', 'MA25-?/MA25-H', 2, 20),
  (3, 'MG50*', '', 3, 30),
  (4, 'MX*', 'GA15;MA25', 2, 40),
  (5, 'SB80*', '', 4, 50);

INSERT INTO OSR_ARU_TABLES (TableName, Description) VALUES
  ('ARU_GA15_1', 'Glas DN15, Konus K15-1'),
  ('ARU_GA15_2', 'Glas DN15, Konus K15-2'),
  ('ARU_MA25_K1', 'Metall DN25, Konus K25-1'),
  ('ARU_MA25_K2', 'Metall DN25, Konus K25-2'),
  ('ARU_MG50', 'Metall DN50 Gas, Konus K50'),
  ('ARU_SB80', 'Sonderbauform DN80, Messring K80');

-- Glas DN15, Konus K15-1: alpha rises with the float position and falls with the Ruppel number.
CREATE TABLE ARU_GA15_1 (Delta REAL, "001" REAL, "002" REAL, "003" REAL, "004" REAL, "005" REAL, "006" REAL, "007" REAL, "008" REAL);
INSERT INTO ARU_GA15_1 (Delta, "001", "002", "003", "004", "005", "006", "007", "008") VALUES
  (0, 0.001, 0.01, 0.03, 0.1, 0.3, 1, 3, 10),
  (5, 0.0198, 0.0198, 0.0198, 0.0198, 0.0180, 0.0141, 0.0081, 0.0016),
  (10, 0.0356, 0.0356, 0.0356, 0.0356, 0.0324, 0.0254, 0.0148, 0.0032),
  (20, 0.0672, 0.0672, 0.0672, 0.0672, 0.0612, 0.0484, 0.0288, 0.0075),
  (30, 0.0988, 0.0988, 0.0988, 0.0988, 0.0902, 0.0718, 0.0437, 0.0130),
  (40, 0.1304, 0.1304, 0.1304, 0.1304, 0.1194, 0.0957, 0.0594, 0.0200),
  (50, 0.1620, 0.1620, 0.1620, 0.1620, 0.1486, 0.1199, 0.0760, 0.0282),
  (60, 0.1936, 0.1936, 0.1936, 0.1936, 0.1780, 0.1446, 0.0934, 0.0378),
  (70, 0.2252, 0.2252, 0.2252, 0.2252, 0.2075, 0.1697, 0.1117, 0.0486),
  (80, 0.2568, 0.2568, 0.2568, 0.2568, 0.2372, 0.1952, 0.1308, 0.0609),
  (90, 0.2884, 0.2884, 0.2884, 0.2884, 0.2670, 0.2211, 0.1508, 0.0744),
  (100, 0.3200, 0.3200, 0.3200, 0.3200, 0.2969, 0.2475, 0.1717, 0.0893),
  (110, 0.3516, 0.3516, 0.3516, 0.3516, 0.3270, 0.2742, 0.1934, 0.1055);

-- Glas DN15, Konus K15-2: alpha rises with the float position and falls with the Ruppel number.
CREATE TABLE ARU_GA15_2 (Delta REAL, "001" REAL, "002" REAL, "003" REAL, "004" REAL, "005" REAL, "006" REAL, "007" REAL, "008" REAL);
INSERT INTO ARU_GA15_2 (Delta, "001", "002", "003", "004", "005", "006", "007", "008") VALUES
  (0, 0.001, 0.01, 0.03, 0.1, 0.3, 1, 3, 10),
  (5, 0.0465, 0.0465, 0.0465, 0.0465, 0.0422, 0.0330, 0.0190, 0.0037),
  (10, 0.0850, 0.0850, 0.0850, 0.0850, 0.0773, 0.0607, 0.0353, 0.0077),
  (20, 0.1620, 0.1620, 0.1620, 0.1620, 0.1476, 0.1167, 0.0694, 0.0180),
  (30, 0.2390, 0.2390, 0.2390, 0.2390, 0.2183, 0.1738, 0.1056, 0.0315),
  (40, 0.3160, 0.3160, 0.3160, 0.3160, 0.2892, 0.2319, 0.1439, 0.0483),
  (50, 0.3930, 0.3930, 0.3930, 0.3930, 0.3605, 0.2910, 0.1843, 0.0684),
  (60, 0.4700, 0.4700, 0.4700, 0.4700, 0.4322, 0.3511, 0.2268, 0.0917),
  (70, 0.5470, 0.5470, 0.5470, 0.5470, 0.5041, 0.4122, 0.2713, 0.1182),
  (80, 0.6240, 0.6240, 0.6240, 0.6240, 0.5764, 0.4744, 0.3179, 0.1479),
  (90, 0.7010, 0.7010, 0.7010, 0.7010, 0.6490, 0.5375, 0.3666, 0.1809),
  (100, 0.7780, 0.7780, 0.7780, 0.7780, 0.7219, 0.6017, 0.4174, 0.2171),
  (110, 0.8550, 0.8550, 0.8550, 0.8550, 0.7952, 0.6669, 0.4703, 0.2565);

-- Metall DN25, Konus K25-1: alpha rises with the float position and falls with the Ruppel number.
CREATE TABLE ARU_MA25_K1 (Delta REAL, "001" REAL, "002" REAL, "003" REAL, "004" REAL, "005" REAL, "006" REAL, "007" REAL, "008" REAL);
INSERT INTO ARU_MA25_K1 (Delta, "001", "002", "003", "004", "005", "006", "007", "008") VALUES
  (0, 0.001, 0.01, 0.03, 0.1, 0.3, 1, 3, 10),
  (5, 0.0770, 0.0770, 0.0770, 0.0770, 0.0716, 0.0601, 0.0424, 0.0231),
  (10, 0.1500, 0.1500, 0.1500, 0.1500, 0.1395, 0.1170, 0.0825, 0.0450),
  (20, 0.2960, 0.2960, 0.2960, 0.2960, 0.2753, 0.2309, 0.1628, 0.0888),
  (30, 0.4420, 0.4420, 0.4420, 0.4420, 0.4111, 0.3448, 0.2431, 0.1326),
  (40, 0.5880, 0.5880, 0.5880, 0.5880, 0.5468, 0.4586, 0.3234, 0.1764),
  (50, 0.7340, 0.7340, 0.7340, 0.7340, 0.6826, 0.5725, 0.4037, 0.2202),
  (60, 0.8800, 0.8800, 0.8800, 0.8800, 0.8184, 0.6864, 0.4840, 0.2640),
  (70, 1.0260, 1.0260, 1.0260, 1.0260, 0.9542, 0.8003, 0.5643, 0.3078),
  (80, 1.1720, 1.1720, 1.1720, 1.1720, 1.0900, 0.9142, 0.6446, 0.3516),
  (90, 1.3180, 1.3180, 1.3180, 1.3180, 1.2257, 1.0280, 0.7249, 0.3954),
  (100, 1.4640, 1.4640, 1.4640, 1.4640, 1.3615, 1.1419, 0.8052, 0.4392),
  (110, 1.6100, 1.6100, 1.6100, 1.6100, 1.4973, 1.2558, 0.8855, 0.4830);

-- Metall DN25, Konus K25-2: alpha rises with the float position and falls with the Ruppel number.
CREATE TABLE ARU_MA25_K2 (Delta REAL, "001" REAL, "002" REAL, "003" REAL, "004" REAL, "005" REAL, "006" REAL, "007" REAL, "008" REAL);
INSERT INTO ARU_MA25_K2 (Delta, "001", "002", "003", "004", "005", "006", "007", "008") VALUES
  (0, 0.001, 0.01, 0.03, 0.1, 0.3, 1, 3, 10),
  (5, 0.1310, 0.1310, 0.1310, 0.1310, 0.1218, 0.1022, 0.0721, 0.0393),
  (10, 0.2560, 0.2560, 0.2560, 0.2560, 0.2381, 0.1997, 0.1408, 0.0768),
  (20, 0.5060, 0.5060, 0.5060, 0.5060, 0.4706, 0.3947, 0.2783, 0.1518),
  (30, 0.7560, 0.7560, 0.7560, 0.7560, 0.7031, 0.5897, 0.4158, 0.2268),
  (40, 1.0060, 1.0060, 1.0060, 1.0060, 0.9356, 0.7847, 0.5533, 0.3018),
  (50, 1.2560, 1.2560, 1.2560, 1.2560, 1.1681, 0.9797, 0.6908, 0.3768),
  (60, 1.5060, 1.5060, 1.5060, 1.5060, 1.4006, 1.1747, 0.8283, 0.4518),
  (70, 1.7560, 1.7560, 1.7560, 1.7560, 1.6331, 1.3697, 0.9658, 0.5268),
  (80, 2.0060, 2.0060, 2.0060, 2.0060, 1.8656, 1.5647, 1.1033, 0.6018),
  (90, 2.2560, 2.2560, 2.2560, 2.2560, 2.0981, 1.7597, 1.2408, 0.6768),
  (100, 2.5060, 2.5060, 2.5060, 2.5060, 2.3306, 1.9547, 1.3783, 0.7518),
  (110, 2.7560, 2.7560, 2.7560, 2.7560, 2.5631, 2.1497, 1.5158, 0.8268);

-- Metall DN50 Gas, Konus K50: alpha rises with the float position and falls with the Ruppel number.
CREATE TABLE ARU_MG50 (Delta REAL, "001" REAL, "002" REAL, "003" REAL, "004" REAL, "005" REAL, "006" REAL, "007" REAL, "008" REAL);
INSERT INTO ARU_MG50 (Delta, "001", "002", "003", "004", "005", "006", "007", "008") VALUES
  (0, 0.001, 0.01, 0.03, 0.1, 0.3, 1, 3, 10),
  (5, 0.0800, 0.0800, 0.0800, 0.0800, 0.0732, 0.0587, 0.0364, 0.0122),
  (10, 0.1550, 0.1550, 0.1550, 0.1550, 0.1420, 0.1141, 0.0713, 0.0248),
  (20, 0.3050, 0.3050, 0.3050, 0.3050, 0.2798, 0.2258, 0.1430, 0.0531),
  (30, 0.4550, 0.4550, 0.4550, 0.4550, 0.4181, 0.3389, 0.2175, 0.0855),
  (40, 0.6050, 0.6050, 0.6050, 0.6050, 0.5567, 0.4533, 0.2946, 0.1222),
  (50, 0.7550, 0.7550, 0.7550, 0.7550, 0.6958, 0.5690, 0.3745, 0.1631),
  (60, 0.9050, 0.9050, 0.9050, 0.9050, 0.8353, 0.6860, 0.4570, 0.2081),
  (70, 1.0550, 1.0550, 1.0550, 1.0550, 0.9752, 0.8043, 0.5423, 0.2574),
  (80, 1.2050, 1.2050, 1.2050, 1.2050, 1.1156, 0.9240, 0.6302, 0.3109),
  (90, 1.3550, 1.3550, 1.3550, 1.3550, 1.2564, 1.0450, 0.7209, 0.3686),
  (100, 1.5050, 1.5050, 1.5050, 1.5050, 1.3975, 1.1673, 0.8142, 0.4304),
  (110, 1.6550, 1.6550, 1.6550, 1.6550, 1.5391, 1.2909, 0.9103, 0.4965);

-- Sonderbauform DN80, Messring K80: alpha rises with the float position and falls with the Ruppel number.
CREATE TABLE ARU_SB80 (Delta REAL, "001" REAL, "002" REAL, "003" REAL, "004" REAL, "005" REAL, "006" REAL, "007" REAL, "008" REAL);
INSERT INTO ARU_SB80 (Delta, "001", "002", "003", "004", "005", "006", "007", "008") VALUES
  (0, 0.001, 0.01, 0.03, 0.1, 0.3, 1, 3, 10),
  (5, 0.0895, 0.0895, 0.0895, 0.0895, 0.0799, 0.0595, 0.0281, 0.0015),
  (10, 0.1690, 0.1690, 0.1690, 0.1690, 0.1513, 0.1132, 0.0549, 0.0035),
  (20, 0.3280, 0.3280, 0.3280, 0.3280, 0.2947, 0.2234, 0.1140, 0.0070),
  (30, 0.4870, 0.4870, 0.4870, 0.4870, 0.4393, 0.3370, 0.1802, 0.0150),
  (40, 0.6460, 0.6460, 0.6460, 0.6460, 0.5850, 0.4541, 0.2536, 0.0355),
  (50, 0.8050, 0.8050, 0.8050, 0.8050, 0.7317, 0.5748, 0.3341, 0.0725),
  (60, 0.9640, 0.9640, 0.9640, 0.9640, 0.8797, 0.6989, 0.4218, 0.1205),
  (70, 1.1230, 1.1230, 1.1230, 1.1230, 1.0287, 0.8265, 0.5166, 0.1797),
  (80, 1.2820, 1.2820, 1.2820, 1.2820, 1.1788, 0.9577, 0.6186, 0.2500),
  (90, 1.4410, 1.4410, 1.4410, 1.4410, 1.3300, 1.0923, 0.7277, 0.3314),
  (100, 1.6000, 1.6000, 1.6000, 1.6000, 1.4824, 1.2304, 0.8440, 0.4240),
  (110, 1.7590, 1.7590, 1.7590, 1.7590, 1.6359, 1.3720, 0.9675, 0.5277);

-- Standard devices (Standard -1) give StandardVF for water (l/h) or air (Nl/h) at reference conditions.
INSERT INTO OSR_DEVICE_DATA (Id, Standard, Liquid, DeviceFamily, V_Number, ConeId, StandardVF, FloatId, FloatMaterialId,
  PressureDrop, ARU_Table, D_Max_Max_Percent, D_Max_Max, D_Max_Min_Percent, D_Max_Min, D_Min_Percent, D_Min, Ru_Min, Ru_Max, Prefer) VALUES
  (101, -1, -1, 1, 'GA15-W100', 1, 100, 11, 1, 12, 'ARU_GA15_1', 100, 100, 77.3, 85, 9.1, 10, 0.01, 3, 0),
  (102, -1, -1, 1, 'GA15-W250', 2, 250, 11, 1, 18, 'ARU_GA15_2', 100, 100, 77.3, 85, 9.1, 10, 0.01, 3, 1),
  (103, 0, -1, 1, 'GA15-P40', 1, 0, 11, 2, 8, 'ARU_GA15_1', 100, 100, 77.3, 85, 9.1, 10, 0.01, 3, 0),
  (104, -1, 0, 1, 'GA15-A5000', 2, 5000, 12, 2, 10, 'ARU_GA15_2', 100, 100, 77.3, 85, 9.1, 10, 0.01, 3, 1),
  (105, 0, 0, 1, 'GA15-A1600', 1, 0, 12, 3, 8, 'ARU_GA15_1', 100, 100, 77.3, 85, 9.1, 10, 0.01, 3, 0),
  (201, 0, -1, 2, 'MA25-K1-S', 3, 0, 21, 1, 55, 'ARU_MA25_K1', 100, 100, 77.3, 85, 9.1, 10, 0.005, 5, 1),
  (202, 0, -1, 2, 'MA25-K1-L', 3, 0, 22, 1, 35, 'ARU_MA25_K1', 100, 100, 77.3, 85, 9.1, 10, 0.005, 5, 0),
  (203, -1, -1, 2, 'MA25-K2-S', 4, 3200, 21, 1, 70, 'ARU_MA25_K2', 100, 100, 77.3, 85, 9.1, 10, 0.005, 5, 1),
  (204, 0, -1, 2, 'MA25-K2-P', 4, 0, 22, 2, 25, 'ARU_MA25_K2', 100, 100, 77.3, 85, 9.1, 10, 0.005, 5, 0),
  (205, 0, -1, 2, 'MA25-K1-H', 3, 0, 21, 4, 60, 'ARU_MA25_K1', 100, 100, 77.3, 85, 9.1, 10, 0.005, 5, 0),
  (301, 0, 0, 3, 'MG50-A', 5, 0, 31, 3, 40, 'ARU_MG50', 100, 100, 77.3, 85, 9.1, 10, 0.005, 5, 1),
  (302, 0, 0, 3, 'MG50-S', 5, 0, 31, 1, 120, 'ARU_MG50', 100, 100, 77.3, 85, 9.1, 10, 0.005, 5, 0),
  (501, 0, -1, 5, 'SB80-1', 6, 0, 51, 1, 150, 'ARU_SB80', 100, 100, 77.3, 85, 9.1, 10, 0.001, 8, 0);

-- Correction factors in percent per kelvin above 20 degrees Celsius. A float position below
-- a curve's second point cannot be corrected, so types 1 and 2 have their second point at the
-- lowest float position of their devices (10). Type 3 (Hastelloy, only MA25-K1-H) keeps it at
-- 20: that device is the one whose low points a hot medium cannot correct.
INSERT INTO OSR_TEMPERATURE_CORRECTION (ID, TemperatureCorrectionTypeId, Delta, CorrectionFactor) VALUES
  (1, 1, 0, 0.008),
  (2, 1, 10, 0.0078),
  (3, 1, 20, 0.0075),
  (4, 1, 50, 0.0065),
  (5, 1, 80, 0.0058),
  (6, 1, 110, 0.005),
  (7, 2, 0, 0.035),
  (8, 2, 10, 0.0335),
  (9, 2, 20, 0.032),
  (10, 2, 50, 0.028),
  (11, 2, 80, 0.024),
  (12, 2, 110, 0.02),
  (13, 3, 0, 0.006),
  (14, 3, 20, 0.0056),
  (15, 3, 50, 0.0049),
  (16, 3, 80, 0.0043),
  (17, 3, 110, 0.0038);

INSERT INTO OSR_DEVICE_VARIANTS (ID, TypeId, ConeSizeId, ConeId, FloatId, FloatMaterialId, IndicatorId, EosId, DeviceDataId, TenPercent, IsLiquid) VALUES
  (1, 1, 1, 1, 11, 1, 1, 0, 101, 0, -1),
  (2, 1, 1, 2, 11, 1, 1, 0, 102, 0, -1),
  (3, 1, 1, 1, 11, 2, 1, 0, 103, 0, -1),
  (4, 1, 1, 2, 12, 2, 1, 0, 104, 0, 0),
  (5, 1, 1, 1, 12, 3, 1, 0, 105, 0, 0),
  (6, 2, 2, 3, 21, 1, 1, 0, 201, 0, -1),
  (7, 2, 2, 3, 22, 1, 1, 0, 202, 0, -1),
  (8, 2, 2, 4, 21, 1, 1, 0, 203, 0, -1),
  (9, 2, 2, 4, 22, 2, 1, 0, 204, 0, -1),
  (10, 2, 2, 3, 21, 4, 1, 0, 205, 0, -1),
  (11, 3, 3, 5, 31, 3, 1, 0, 301, 0, 0),
  (12, 3, 3, 5, 31, 1, 1, 0, 302, 0, 0),
  (13, 4, 4, 6, 51, 1, 1, 0, 501, 0, -1);
INSERT INTO OSR_Pipesize_Float (ID, FK_Float, FK_Pipesize) VALUES
  (1, 11, 1), (2, 12, 1), (3, 21, 2), (4, 22, 2), (5, 31, 3), (6, 51, 4);

INSERT INTO OSR_REVISIONS (Revision, RevisionDate) VALUES ('2026.1', '2026-01-12'), ('2026.2', '2026-06-30');
