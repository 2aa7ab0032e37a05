-- Sample content of the substance database: water, air, nitrogen, carbon dioxide, methane,
-- ethanol in water, fuel oil and a glycol-water mixture, each named in German and English;
-- the unit-factor tables; the revisions. Liquid property tables: gew_vol in weight
-- percent, temp in degrees Celsius, dichte in kg/m3, viscos (dynamic) in mPa s.

INSERT INTO Mas_Language (ID, Description) VALUES (1, 'DE'), (2, 'EN');

INSERT INTO Mas_MDB_Medium (ID, Description) VALUES
  (1, 'Wasser'), (2, 'Water'),
  (3, 'Luft'), (4, 'Air'),
  (5, 'Stickstoff'), (6, 'Nitrogen'),
  (7, 'Kohlendioxid'), (8, 'Carbon dioxide'),
  (9, 'Methan'), (10, 'Methane'),
  (11, 'Ethanol'), (12, 'Ethanol'),
  (13, 'Heizöl ''EL'''), (14, 'Fuel oil ''EL'''),
  (15, 'Glykol-Wasser 34%'), (16, 'Glycol-water 34%');

INSERT INTO Key_MDB_Master (ID, FK_Medium, FK_Language, FK_Aggregate, Chem_Formel, Molmasse, T_Krit, P_Krit) VALUES
  (1, 1, 1, 3, 'H2O', 18.015, 373.95, 220.64),
  (2, 2, 2, 3, 'H2O', 18.015, 373.95, 220.64),
  (3, 3, 1, 4, '', 28.96, -140.65, 37.7),
  (4, 4, 2, 4, '', 28.96, -140.65, 37.7),
  (5, 5, 1, 4, 'N2', 28.013, -146.95, 33.98),
  (6, 6, 2, 4, 'N2', 28.013, -146.95, 33.98),
  (7, 7, 1, 4, 'CO2', 44.01, 30.98, 73.77),
  (8, 8, 2, 4, 'CO2', 44.01, 30.98, 73.77),
  (9, 9, 1, 4, 'CH4', 16.043, -82.59, 45.99),
  (10, 10, 2, 4, 'CH4', 16.043, -82.59, 45.99),
  (11, 11, 1, 3, 'C2H5OH', 46.07, 240.85, 61.48),
  (12, 12, 2, 3, 'C2H5OH', 46.07, 240.85, 61.48),
  (13, 13, 1, 3, 'CnHm', NULL, NULL, NULL),
  (14, 14, 2, 3, 'CnHm', NULL, NULL, NULL),
  (15, 15, 1, 6, 'C2H6O2/H2O', NULL, NULL, NULL),
  (16, 16, 2, 6, 'C2H6O2/H2O', NULL, NULL, NULL);

INSERT INTO Key_MDB_MinMaxValues (ID, FK_Medium, FK_Aggregate, MinPress, MaxPress, MinCon, MaxCon, MinTemp, MaxTemp, Table_Name) VALUES
  (1, 1, 3, 0, 100, 100, 100, 0, 100, 'MDB_Wasser'),
  (2, 2, 3, 0, 100, 100, 100, 0, 100, 'MDB_Wasser'),
  (3, 3, 4, 1, 50, 0, 0, -20, 200, 'MDB_Luft'),
  (4, 4, 4, 1, 50, 0, 0, -20, 200, 'MDB_Luft'),
  (5, 5, 4, 1, 50, 0, 0, -20, 200, 'MDB_Stickstoff'),
  (6, 6, 4, 1, 50, 0, 0, -20, 200, 'MDB_Stickstoff'),
  (7, 7, 4, 1, 20, 0, 0, 0, 200, 'MDB_Kohlendioxid'),
  (8, 8, 4, 1, 20, 0, 0, 0, 200, 'MDB_Kohlendioxid'),
  (9, 9, 4, 1, 50, 0, 0, -20, 200, 'MDB_Methan'),
  (10, 10, 4, 1, 50, 0, 0, -20, 200, 'MDB_Methan'),
  (11, 11, 3, 0, 100, 0, 100, 0, 40, 'MDB_Ethanol'),
  (12, 12, 3, 0, 100, 0, 100, 0, 40, 'MDB_Ethanol'),
  (13, 13, 3, 0, 40, 100, 100, -10, 80, 'MDB_Heizoel_EL'),
  (14, 14, 3, 0, 40, 100, 100, -10, 80, 'MDB_Heizoel_EL'),
  (15, 15, 6, 0, 40, 100, 100, -20, 80, 'MDB_Glykol34'),
  (16, 16, 6, 0, 40, 100, 100, -20, 80, 'MDB_Glykol34');

CREATE TABLE MDB_Wasser (gew_vol REAL, temp REAL, dichte REAL, viscos REAL, kom_faktor REAL);
INSERT INTO MDB_Wasser (gew_vol, temp, dichte, viscos, kom_faktor) VALUES
  (100, 0, 999.84, 1.792, 1.0),
  (100, 10, 999.7, 1.306, 1.0),
  (100, 20, 998.21, 1.002, 1.0),
  (100, 30, 995.65, 0.797, 1.0),
  (100, 40, 992.22, 0.653, 1.0),
  (100, 50, 988.03, 0.547, 1.0),
  (100, 60, 983.2, 0.466, 1.0),
  (100, 70, 977.76, 0.404, 1.0),
  (100, 80, 971.79, 0.354, 1.0),
  (100, 90, 965.31, 0.315, 1.0),
  (100, 100, 958.35, 0.282, 1.0);

CREATE TABLE MDB_Ethanol (gew_vol REAL, temp REAL, dichte REAL, viscos REAL, kom_faktor REAL);
INSERT INTO MDB_Ethanol (gew_vol, temp, dichte, viscos, kom_faktor) VALUES
  (0, 0, 999.8, 1.792, 1.0),
  (0, 20, 998.2, 1.002, 1.0),
  (0, 40, 992.2, 0.653, 1.0),
  (20, 0, 975.0, 4.1, 1.0),
  (20, 20, 968.7, 2.18, 1.0),
  (20, 40, 959.0, 1.2, 1.0),
  (40, 0, 948.0, 7.1, 1.0),
  (40, 20, 935.1, 2.91, 1.0),
  (40, 40, 919.9, 1.63, 1.0),
  (60, 0, 907.0, 5.8, 1.0),
  (60, 20, 891.1, 2.67, 1.0),
  (60, 40, 874.9, 1.56, 1.0),
  (80, 0, 860.0, 3.7, 1.0),
  (80, 20, 843.4, 2.01, 1.0),
  (80, 40, 826.3, 1.28, 1.0),
  (100, 0, 806.3, 1.77, 1.0),
  (100, 20, 789.3, 1.2, 1.0),
  (100, 40, 772.1, 0.83, 1.0);

CREATE TABLE MDB_Heizoel_EL (gew_vol REAL, temp REAL, dichte REAL, viscos REAL, kom_faktor REAL);
INSERT INTO MDB_Heizoel_EL (gew_vol, temp, dichte, viscos, kom_faktor) VALUES
  (100, -10, 863.0, 13.214, 1.0),
  (100, 0, 855.8, 9.332, 1.0),
  (100, 20, 841.4, 4.998, 1.0),
  (100, 40, 827.0, 2.899, 1.0),
  (100, 60, 812.7, 1.795, 1.0),
  (100, 80, 798.3, 1.174, 1.0);

CREATE TABLE MDB_Glykol34 (gew_vol REAL, temp REAL, dichte REAL, viscos REAL, kom_faktor REAL);
INSERT INTO MDB_Glykol34 (gew_vol, temp, dichte, viscos, kom_faktor) VALUES
  (100, -20, 1062.0, 12.5, 1.0),
  (100, 0, 1055.0, 5.3, 1.0),
  (100, 20, 1045.0, 2.7, 1.0),
  (100, 40, 1034.0, 1.6, 1.0),
  (100, 60, 1021.0, 1.1, 1.0),
  (100, 80, 1006.0, 0.8, 1.0);

-- Temperature: 1 = C (offset 273) is the default; a is a whole number, so Fahrenheit is
-- offset by 255 (255.37 exactly).
INSERT INTO Key_MDB_Factor_UTemperature (ID, a, b, Dimension, Ostrel, Order_ID) VALUES
  (1, 273, 1.0, 'C', TRUE, 1),
  (2, 0, 1.0, 'K', TRUE, 2),
  (3, 255, 0.5555556, 'F', TRUE, 3),
  (4, 0, 0.5555556, 'R', FALSE, 4);

-- Pressure: 2 = bar is the default.
INSERT INTO Key_MDB_Factor_UPressure (ID, a, Factor_UPress, Dimension, Ostrel, Order_ID) VALUES
  (1, 0, 0.001, 'mbar', TRUE, 2),
  (2, 0, 1.0, 'bar', TRUE, 1),
  (3, 0, 0.01, 'kPa', TRUE, 3),
  (4, 0, 10.0, 'MPa', TRUE, 4),
  (5, 0, 0.0689476, 'psi', TRUE, 5),
  (6, 0, 0.00001, 'Pa', TRUE, 6),
  (7, 0, 0.980665, 'kg/cm²', TRUE, 7),
  (8, 0, 1.01325, 'atm', TRUE, 8),
  (9, 0, 0.00133322, 'Torr', FALSE, 9);

-- Density: 27 = kg/l (liquids) and 29 = kg/m³ (gases) are the defaults.
INSERT INTO Key_MDB_Factor_UDensity (ID, a, Factor_UDensity, Dimension, Aggregate, Ostrel, Order_ID) VALUES
  (27, 0, 1.0, 'kg/l', 'L', TRUE, 1),
  (28, 0, 1.0, 'g/cm³', 'L', TRUE, 2),
  (29, 0, 0.001, 'kg/m³', 'LG', TRUE, 3),
  (30, 0, 0.001, 'g/l', 'LG', TRUE, 4),
  (31, 0, 0.0160185, 'lb/ft³', 'LG', TRUE, 5),
  (32, 0, 0.119826, 'lb/gal', 'L', FALSE, 6);

-- Viscosity: 1 = mPa.s is the default; the kinematic units are multiplied by the density.
INSERT INTO Key_MDB_Factor_UViscosity (ID, a, Factor_UViscosity, Dimension, MultiDensity, Ostrel, Order_ID) VALUES
  (1, 0, 1.0, 'mPa.s', FALSE, TRUE, 1),
  (2, 0, 1.0, 'cP', FALSE, TRUE, 2),
  (3, 0, 1000.0, 'Pa.s', FALSE, TRUE, 3),
  (4, 0, 1.0, 'cSt', TRUE, TRUE, 4),
  (5, 0, 1.0, 'mm²/s', TRUE, TRUE, 5),
  (6, 0, 100.0, 'P', FALSE, FALSE, 6);

-- Flow: volume units give l/h, mass units kg/h. Defaults: 2 = m³/h for liquid volume
-- flows, 7 = m³/h for gas volume flows, 74 = kg/h for mass flows (27 = kg/h is the
-- liquids' own row).
INSERT INTO Key_MDB_Factor_UFlowRate (ID, a, Factor_UFlowRate, Dimension, Aggregate, FlowType, Ostrel, Order_ID) VALUES
  (1, 0, 1.0, 'l/h', 'LG', 'V', TRUE, 2),
  (2, 0, 1000.0, 'm³/h', 'L', 'V', TRUE, 1),
  (3, 0, 60.0, 'l/min', 'LG', 'V', TRUE, 3),
  (4, 0, 3600.0, 'l/s', 'L', 'V', TRUE, 4),
  (5, 0, 227.12471, 'US gal/min', 'L', 'V', TRUE, 5),
  (7, 0, 1000.0, 'm³/h', 'G', 'V', TRUE, 6),
  (8, 0, 28.316847, 'ft³/h', 'G', 'V', TRUE, 7),
  (9, 0, 1699.0108, 'ft³/min', 'G', 'V', TRUE, 8),
  (27, 0, 1.0, 'kg/h', 'L', 'M', TRUE, 10),
  (74, 0, 1.0, 'kg/h', 'G', 'M', TRUE, 11),
  (70, 0, 0.001, 'g/h', 'LG', 'M', TRUE, 12),
  (71, 0, 60.0, 'kg/min', 'LG', 'M', TRUE, 13),
  (72, 0, 3600.0, 'kg/s', 'LG', 'M', TRUE, 14),
  (73, 0, 1000.0, 't/h', 'LG', 'M', TRUE, 15),
  (75, 0, 0.45359237, 'lb/h', 'LG', 'M', TRUE, 16),
  (76, 0, 0.001, 'ml/h', 'L', 'V', FALSE, 17);

INSERT INTO MDB_REVISIONS (Revision, RevisionDate) VALUES ('MDB 2026.1', '2026-02-02'), ('MDB 2026.3', '2026-09-14');
