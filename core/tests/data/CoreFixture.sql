-- A small device database for the loading rules and failure paths; read after the device
-- database schema. Tests change it with one statement each.
INSERT INTO Mas_Language VALUES (1, 'DE'), (2, 'EN');
INSERT INTO Mas_Float VALUES (1, 'Schwimmer A'), (2, 'Float A');
INSERT INTO OSR_Float VALUES (1, 7, 1, 1), (2, 7, 2, 2);
INSERT INTO Mas_FloatMaterial VALUES (1, 'Edelstahl'), (2, 'Stainless steel');
INSERT INTO OSR_FloatMaterial VALUES (1, 3, 1, 1), (2, 3, 2, 2);
INSERT INTO OSR_FLOAT_DATA VALUES (1, 7, 3, 20.0, 25.0, 8.0);
INSERT INTO OSR_Float_Extra_Data VALUES (7, -1);
INSERT INTO OSR_FloatMaterial_Extra_Data VALUES (3, 1);
INSERT INTO OSR_Type_Extra_Data (Id, T_MinMin, T_MinMax, T_MaxMin, T_MaxMax, P_MaxMin, P_MaxMax)
  VALUES (1, -20, -10, 80, 100, 6, 10);
-- Family 2 names a type without limits.
INSERT INTO OSR_DEVICE_FAMILIES VALUES (1, 'A*', 'A;C', 1, 10), (2, 'B*', '', 9, 20), (3, 'C*', '', 1, 30);
-- In query order (Liquid, StandardVF, V_Number): A1, B1, C1.
INSERT INTO OSR_DEVICE_DATA VALUES
  (13, 0, 1, 3, 'C1-with-a-long-V-number', 1, 0, 7, 3, 50, 'ARU_ONE', 100, 100, 77, 85, 9, 10, 0.005, 5, 0),
  (11, -1, 1, 1, 'A1', 1, 0, 7, 3, 50, 'ARU_ONE', 100, 100, 77, 85, 9, 10, 0.005, 5, 1),
  (12, 0, 1, 2, 'B1', 1, 0, 7, 3, 50, 'ARU_ONE', 100, 100, 77, 85, 9, 10, 0.005, 5, 0);
-- The list ends at the empty name: ARU_AFTER is not loaded.
INSERT INTO OSR_ARU_TABLES VALUES
  ('ARU_ONE', 'one'), ('ARU_MISSING', 'not there'), ('ARU_ONE; DROP TABLE OSR_REVISIONS', 'no plain name'),
  ('ARU_NODELTA', 'no Delta column'), ('ARU_ZERO', 'only zeros'), ('', 'end of the list'), ('ARU_AFTER', 'after the end');
CREATE TABLE ARU_ONE (Delta REAL, "001" REAL, "002" REAL);
INSERT INTO ARU_ONE VALUES (50, 0.73, 0.5), (0, 0.01, 1.0), (10, 0.15, 0.1), (100, 1.46, 1.0);
CREATE TABLE ARU_NODELTA (Position REAL, "001" REAL);
CREATE TABLE ARU_ZERO (Delta REAL, "001" REAL);
INSERT INTO ARU_ZERO VALUES (0, 0), (0, 0);
CREATE TABLE ARU_AFTER (Delta REAL, "001" REAL);
INSERT INTO ARU_AFTER VALUES (0, 0.01), (10, 0.2);
INSERT INTO OSR_TEMPERATURE_CORRECTION VALUES
  (1, 1, 0, 0.008), (2, 1, 50, 0.006), (3, 1, 110, 0.005), (4, 2, 0, 0.03), (5, 2, 110, 0.02);
INSERT INTO OSR_REVISIONS VALUES ('fixture-1', '2026-01-01'), ('fixture-revision-2', '2026-02-01');
