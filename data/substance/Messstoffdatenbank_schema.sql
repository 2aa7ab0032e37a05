-- Tables of the substance database: the substances with their names per language and
-- their validity ranges, one property table per substance, the unit-factor tables and
-- the revisions. Booleans hold 1 (TRUE) or 0.

CREATE TABLE Mas_Language (ID INTEGER PRIMARY KEY, Description TEXT NOT NULL);

-- One name per substance and language.
CREATE TABLE Mas_MDB_Medium (ID INTEGER PRIMARY KEY, Description TEXT NOT NULL);

-- FK_Aggregate 3 (liquid) or 6 (liquid mixture) marks a liquid, 4 a gas. Molar mass in
-- g/mol, critical temperature in degrees Celsius and critical pressure in bar absolute
-- where they apply.
CREATE TABLE Key_MDB_Master (
  ID INTEGER PRIMARY KEY,
  FK_Medium INTEGER NOT NULL,
  FK_Language INTEGER NOT NULL,
  FK_Aggregate INTEGER NOT NULL,
  Chem_Formel TEXT,
  Molmasse REAL,
  T_Krit REAL,
  P_Krit REAL
);

-- Validity ranges of a substance (a pair of limits both 0 switches that check off) and
-- its property table: liquids keyed by gew_vol (weight percent) and temp (degrees
-- Celsius), gases by temp and druck (bar absolute).
CREATE TABLE Key_MDB_MinMaxValues (
  ID INTEGER PRIMARY KEY,
  FK_Medium INTEGER NOT NULL,
  FK_Aggregate INTEGER NOT NULL,
  MinPress REAL NOT NULL DEFAULT 0,
  MaxPress REAL NOT NULL DEFAULT 0,
  MinCon REAL NOT NULL DEFAULT 0,
  MaxCon REAL NOT NULL DEFAULT 0,
  MinTemp REAL NOT NULL DEFAULT 0,
  MaxTemp REAL NOT NULL DEFAULT 0,
  Table_Name TEXT NOT NULL
);

-- Unit-factor tables: Value * factor + a gives kelvin, bar absolute, kg/l, mPa s, kg/h
-- (mass flows) or l/h (volume flows). Ostrel marks the rows this product offers;
-- Aggregate holds L (liquid) and/or G (gas), FlowType M (mass) or V (volume);
-- MultiDensity marks kinematic viscosities (times the density gives mPa s).
CREATE TABLE Key_MDB_Factor_UTemperature (
  ID INTEGER PRIMARY KEY, a INTEGER NOT NULL DEFAULT 0, b REAL NOT NULL, Dimension TEXT NOT NULL,
  Ostrel BOOLEAN NOT NULL DEFAULT TRUE, Order_ID INTEGER NOT NULL);
CREATE TABLE Key_MDB_Factor_UPressure (
  ID INTEGER PRIMARY KEY, a INTEGER NOT NULL DEFAULT 0, Factor_UPress REAL NOT NULL, Dimension TEXT NOT NULL,
  Ostrel BOOLEAN NOT NULL DEFAULT TRUE, Order_ID INTEGER NOT NULL);
CREATE TABLE Key_MDB_Factor_UDensity (
  ID INTEGER PRIMARY KEY, a INTEGER NOT NULL DEFAULT 0, Factor_UDensity REAL NOT NULL, Dimension TEXT NOT NULL,
  Aggregate TEXT NOT NULL, Ostrel BOOLEAN NOT NULL DEFAULT TRUE, Order_ID INTEGER NOT NULL);
CREATE TABLE Key_MDB_Factor_UViscosity (
  ID INTEGER PRIMARY KEY, a INTEGER NOT NULL DEFAULT 0, Factor_UViscosity REAL NOT NULL, Dimension TEXT NOT NULL,
  MultiDensity BOOLEAN NOT NULL DEFAULT FALSE, Ostrel BOOLEAN NOT NULL DEFAULT TRUE, Order_ID INTEGER NOT NULL);
CREATE TABLE Key_MDB_Factor_UFlowRate (
  ID INTEGER PRIMARY KEY, a INTEGER NOT NULL DEFAULT 0, Factor_UFlowRate REAL NOT NULL, Dimension TEXT NOT NULL,
  Aggregate TEXT NOT NULL, FlowType TEXT NOT NULL, Ostrel BOOLEAN NOT NULL DEFAULT TRUE, Order_ID INTEGER NOT NULL);

CREATE TABLE MDB_REVISIONS (Revision TEXT, RevisionDate TEXT);
