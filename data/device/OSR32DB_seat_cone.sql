-- A seat cone for the DN25 metal tube: the float rests in a sealing seat for its first
-- 10 mm of travel and passes nothing there (alpha 0); above the seat the cone opens like
-- Konus K25-1 moved up by 10 mm. No sample device names it; a calculation chooses it by
-- name, and a device point on the seat then has no flow coefficient.
INSERT INTO OSR_ARU_TABLES (TableName, Description) VALUES ('ARU_MA25_SEAT', 'Metall DN25, Konus K25-1 mit Dichtsitz');
CREATE TABLE ARU_MA25_SEAT (Delta REAL, "001" REAL, "002" REAL, "003" REAL, "004" REAL, "005" REAL, "006" REAL, "007" REAL, "008" REAL);
INSERT INTO ARU_MA25_SEAT (Delta, "001", "002", "003", "004", "005", "006", "007", "008") VALUES
  (0, 0.001, 0.01, 0.03, 0.1, 0.3, 1, 3, 10),
  (5, 0, 0, 0, 0, 0, 0, 0, 0),
  (10, 0, 0, 0, 0, 0, 0, 0, 0),
  (20, 0.1500, 0.1500, 0.1500, 0.1500, 0.1395, 0.1170, 0.0825, 0.0450),
  (30, 0.2960, 0.2960, 0.2960, 0.2960, 0.2753, 0.2309, 0.1628, 0.0888),
  (40, 0.4420, 0.4420, 0.4420, 0.4420, 0.4111, 0.3448, 0.2431, 0.1326),
  (50, 0.5880, 0.5880, 0.5880, 0.5880, 0.5468, 0.4586, 0.3234, 0.1764),
  (60, 0.7340, 0.7340, 0.7340, 0.7340, 0.6826, 0.5725, 0.4037, 0.2202),
  (70, 0.8800, 0.8800, 0.8800, 0.8800, 0.8184, 0.6864, 0.4840, 0.2640),
  (80, 1.0260, 1.0260, 1.0260, 1.0260, 0.9542, 0.8003, 0.5643, 0.3078),
  (90, 1.1720, 1.1720, 1.1720, 1.1720, 1.0900, 0.9142, 0.6446, 0.3516),
  (100, 1.3180, 1.3180, 1.3180, 1.3180, 1.2257, 1.0280, 0.7249, 0.3954),
  (110, 1.4640, 1.4640, 1.4640, 1.4640, 1.3615, 1.1419, 0.8052, 0.4392);
