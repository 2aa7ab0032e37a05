-- Tables of the device database. Booleans hold 0 or -1; temperatures in degrees Celsius,
-- pressures in bar (gauge), pressure drops in mbar, float diameters in mm, float masses in
-- g, densities in kg/l, float positions (Delta) in mm of float travel.

CREATE TABLE Mas_Language (ID INTEGER PRIMARY KEY, Description TEXT NOT NULL);

-- Language texts (Mas_*) and their use per language (OSR_*): OSR_ID is the entry's
-- identifier, one row per language.
CREATE TABLE Mas_Type (ID INTEGER PRIMARY KEY, Description TEXT);
CREATE TABLE OSR_Type (ID INTEGER PRIMARY KEY, OSR_ID INTEGER, FK_Description INTEGER, FK_Language INTEGER);
CREATE TABLE Mas_Pipesize (ID INTEGER PRIMARY KEY, Description TEXT);
CREATE TABLE OSR_Pipesize (ID INTEGER PRIMARY KEY, OSR_ID INTEGER, FK_Description INTEGER, FK_Language INTEGER);
CREATE TABLE Mas_Cone (ID INTEGER PRIMARY KEY, Description TEXT);
CREATE TABLE OSR_Cone (ID INTEGER PRIMARY KEY, OSR_ID INTEGER, FK_Description INTEGER, FK_Language INTEGER);
CREATE TABLE Mas_Float (ID INTEGER PRIMARY KEY, Description TEXT);
CREATE TABLE OSR_Float (ID INTEGER PRIMARY KEY, OSR_ID INTEGER, FK_Description INTEGER, FK_Language INTEGER);
CREATE TABLE Mas_FloatMaterial (ID INTEGER PRIMARY KEY, Description TEXT);
CREATE TABLE OSR_FloatMaterial (ID INTEGER PRIMARY KEY, OSR_ID INTEGER, FK_Description INTEGER, FK_Language INTEGER);

-- Float geometry per float and material.
CREATE TABLE OSR_FLOAT_DATA (
  ID INTEGER PRIMARY KEY,
  Float INTEGER NOT NULL,
  FloatMaterial INTEGER NOT NULL,
  FloatDiameter REAL,
  FloatMass REAL,
  FloatDensity REAL
);
CREATE TABLE OSR_Float_Extra_Data (OSR_ID INTEGER PRIMARY KEY, TemperatureCorrection INTEGER NOT NULL DEFAULT 0);
CREATE TABLE OSR_FloatMaterial_Extra_Data (FloatMaterialId INTEGER PRIMARY KEY, TemperatureCorrectionTypeId INTEGER NOT NULL DEFAULT 0);

-- Operating limits of a device type.
CREATE TABLE OSR_Type_Extra_Data (
  Id INTEGER PRIMARY KEY,
  T_MinMin REAL, T_MinMax REAL, T_MaxMin REAL, T_MaxMax REAL,
  P_MaxMin REAL, P_MaxMax REAL,
  Picture BLOB
);

CREATE TABLE OSR_DEVICE_FAMILIES (
  DeviceFamily INTEGER PRIMARY KEY,
  VNumberMask TEXT,
  Output TEXT,
  FK_Type INTEGER,
  SortOrder INTEGER
);

CREATE TABLE OSR_DEVICE_DATA (
  Id INTEGER PRIMARY KEY,
  Standard INTEGER NOT NULL DEFAULT 0,
  Liquid INTEGER NOT NULL DEFAULT 0,
  DeviceFamily INTEGER,
  V_Number TEXT,
  ConeId INTEGER,
  StandardVF REAL,
  FloatId INTEGER,
  FloatMaterialId INTEGER,
  PressureDrop REAL,
  ARU_Table TEXT,
  D_Max_Max_Percent REAL, D_Max_Max REAL,
  D_Max_Min_Percent REAL, D_Max_Min REAL,
  D_Min_Percent REAL, D_Min REAL,
  Ru_Min REAL, Ru_Max REAL,
  Prefer INTEGER NOT NULL DEFAULT 0
);

-- The alpha-Ru tables; each named table has the columns Delta, "001", "002", ...
CREATE TABLE OSR_ARU_TABLES (TableName TEXT, Description TEXT);

CREATE TABLE OSR_TEMPERATURE_CORRECTION (
  ID INTEGER PRIMARY KEY,
  TemperatureCorrectionTypeId INTEGER NOT NULL,
  Delta REAL NOT NULL,
  CorrectionFactor REAL NOT NULL
);

-- What can be ordered: one row per device and feature combination.
CREATE TABLE OSR_DEVICE_VARIANTS (
  ID INTEGER PRIMARY KEY,
  TypeId INTEGER,
  ConeSizeId INTEGER,
  ConeId INTEGER,
  FloatId INTEGER,
  FloatMaterialId INTEGER,
  IndicatorId INTEGER,
  EosId INTEGER,
  DeviceDataId INTEGER,
  TenPercent INTEGER NOT NULL DEFAULT 0,
  IsLiquid INTEGER NOT NULL DEFAULT 0
);

CREATE TABLE OSR_Pipesize_Float (ID INTEGER PRIMARY KEY, FK_Float INTEGER, FK_Pipesize INTEGER);

CREATE TABLE OSR_REVISIONS (Revision TEXT, RevisionDate TEXT);

CREATE INDEX OSR_FLOAT_DATA_Float ON OSR_FLOAT_DATA (Float, FloatMaterial);
CREATE INDEX OSR_DEVICE_VARIANTS_Device ON OSR_DEVICE_VARIANTS (DeviceDataId);
