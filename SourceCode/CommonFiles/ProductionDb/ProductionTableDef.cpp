/*
 * Defines the ten production tables and builds the SQL that creates them or adds a column later.
 * The small helpers pair each column name with its SQL type text, its type code and its length.
 * Char types hold a "%d" that the statement builders replace with the length. Columns flagged as
 * added later sit last in their tables, so an ALTER TABLE ADD, which appends, keeps the column
 * order the structure check compares. SerialNo is the first column and leads the primary key of
 * every table.
 */
#include "ProductionTableDef.h"

#include <QStringList>

namespace {

// Type texts valid on SQLite and PostgreSQL alike: PostgreSQL has no "DOUBLE", and its
// "DATE" drops the time of day, which the revision dates need.
const char* const SQL_CHAR = "CHAR(%d)";
// Columns that form primary keys are declared NOT NULL.
const char* const SQL_CHAR_NOT_NULL = "CHAR(%d) NOT NULL";
// Both engines report this as an I4: SQLite keeps "INT", and PostgreSQL reports "integer".
const char* const SQL_INT = "INT";
const char* const SQL_INT_NOT_NULL = "INT NOT NULL";
// Classified as R8 on both engines, matching the code of Double() and AddedDouble().
const char* const SQL_DOUBLE = "DOUBLE PRECISION";
// SQLite keeps "TIMESTAMP", and PostgreSQL reports "timestamp without time zone". Both map to
// PDB_TYPE_DATE, the code Date() declares.
const char* const SQL_DATE = "TIMESTAMP";

// The length fills the "%d" of CHAR, so Char("TagNo", 16) becomes "CHAR(16)".
ProductionColumnDef Char(const char* name, int length)
{
    return {name, SQL_CHAR, PDB_TYPE_STR, length};
}
ProductionColumnDef Int(const char* name)
{
    return {name, SQL_INT, PDB_TYPE_I4, 0};
}
// The trailing true marks a column added to the schema later. Their types carry no NOT NULL, so
// rows that exist before the column is added hold NULL in it.
ProductionColumnDef AddedInt(const char* name)
{
    return {name, SQL_INT, PDB_TYPE_I4, 0, true};
}
ProductionColumnDef AddedChar(const char* name, int length)
{
    return {name, SQL_CHAR, PDB_TYPE_STR, length, true};
}
ProductionColumnDef AddedDouble(const char* name)
{
    return {name, SQL_DOUBLE, PDB_TYPE_R8, 0, true};
}
// Used for the key columns other than SerialNo, which must not be NULL.
ProductionColumnDef IntKey(const char* name)
{
    return {name, SQL_INT_NOT_NULL, PDB_TYPE_I4, 0};
}
ProductionColumnDef Double(const char* name)
{
    return {name, SQL_DOUBLE, PDB_TYPE_R8, 0};
}
ProductionColumnDef Date(const char* name)
{
    return {name, SQL_DATE, PDB_TYPE_DATE, 0};
}
// Shared by all ten tables: 64 characters and NOT NULL.
ProductionColumnDef SerialNo()
{
    return {"SerialNo", SQL_CHAR_NOT_NULL, PDB_TYPE_STR, 64};
}

} // namespace

// Linear search with an exact, case-sensitive match on the name. Returns the first match, or -1
// when the table has no such column.
int ProductionTableDef::ColumnIndex(const QString& name) const
{
    for (std::size_t i = 0; i < Columns.size(); ++i)
        if (Columns[i].Name == name)
            return static_cast<int>(i);
    return -1;
}

// Each entry lists the table name, its primary key columns, and then its columns in the order the
// database must hold them.
std::vector<ProductionTableDef> BuildProductionSchema()
{
    return {
        {"osr_orders",
         {"SerialNo"},
         {Char("ComissionNo", 32), Char("PosNo", 8), Char("SubPosNo", 8), Char("RevisionIdx", 8), SerialNo(),
          Char("TagNo", 16), Char("Remarks", 255)}},
        {"osr_orders_device",
         {"SerialNo"},
         {SerialNo(), Int("DeviceFamilyId"), Int("ConeSizeId"), Int("ConeTypeId"), Int("FloatShapeId"),
          Int("FloatMaterialId"), Int("DisplayTypeId"), Int("TransmitterTypeId"), Int("DeviceDataId"),
          Int("TenPercentScale"), Int("UseStandardData"), Char("AruTable", 64), Double("FloatDiameter"),
          Double("FloatMass"), Double("FloatDensity"), Double("PressureDrop")}},
        {"osr_orders_security",
         {"SerialNo"},
         {SerialNo(), Int("OverrideRuMin"), Int("OverrideRuMax"), Int("OverrideRuTableMin")}},
        {"osr_orders_revisions",
         {"SerialNo", "RevisionNo"},
         {SerialNo(), IntKey("RevisionNo"), Char("RevisionName", 64), Date("RevisionDate"),
          Char("RevisionVersion", 32)}},
        {"osr_orders_calculations",
         {"SerialNo", "CalculationNo"},
         {SerialNo(), IntKey("CalculationNo"), Char("CalculationName", 64), Char("ProgramVersion", 16),
          Char("CoreVersion", 16), Char("DbVersion", 16), Char("SubstDbVersion", 16),
          // The float the conversion's results were calculated with; FloatKnown 0 or NULL: none
          // known (an order of the earlier layout).
          AddedInt("FloatKnown"), AddedChar("AruTable", 64), AddedDouble("FloatDiameter"), AddedDouble("FloatMass"),
          AddedDouble("FloatDensity")}},
        {"osr_orders_physical_data",
         {"SerialNo", "CalculationNo", "SubstanceNo"},
         {SerialNo(), IntKey("CalculationNo"), IntKey("SubstanceNo"), Char("SubstanceName", 64),
          Char("SubstanceFormula", 32), Double("Concentration"), Int("Aggregate"), Int("TemperatureId"),
          Int("PressureId"), Int("PressureReference"), Int("DensityId"), Int("DensityReference"), Int("ViscosityId"),
          Double("CompressibilityFactor")}},
        {"osr_orders_physical_values",
         {"SerialNo", "ValueId"},
         {SerialNo(), IntKey("ValueId"), Double("ValueValue"), Double("NormValue"), Int("UnitIdx"),
          Double("StdConversionFactor"), Double("StdConversionOffset"), Int("StdConversionFlags"),
          Char("UnitName", 16)}},
        {"osr_orders_flow_data",
         {"SerialNo", "CalculationNo", "FlowNo"},
         {SerialNo(), IntKey("CalculationNo"), IntKey("FlowNo"), Int("FlowValueId"), Int("FlowType"),
          Int("VolumeReference")}},
        {"osr_orders_result_data",
         {"SerialNo", "CalculationNo"},
         {SerialNo(), IntKey("CalculationNo"), Double("RuppelSubstance"), Double("RuppelReference"),
          Double("AlphaMSubstance"), Double("AlphaMReference"), Int("ScaleType"), AddedInt("ErrorCode"),
          AddedInt("WarningCode")}},
        {"osr_orders_result_values",
         {"SerialNo", "CalculationNo", "ResultNo"},
         {SerialNo(), IntKey("CalculationNo"), IntKey("ResultNo"), Double("FlowSubstance"), Double("FlowReference"),
          Double("Delta"), Double("AlphaSubstance"), Double("AlphaReference"), Double("MA"), AddedInt("ErrorSubstance"),
          AddedInt("ErrorReference")}},
    };
}

// Example: AddedChar("AruTable", 64) on osr_orders_calculations gives ALTER TABLE, the quoted
// table name, ADD, the quoted "AruTable" and "CHAR(64)".
QString ProductionTableDef::AddColumnStatement(const ProductionColumnDef& column, SqlEngine engine) const
{
    QString type = column.SqlType;
    // Types without "%d", such as INT, pass through unchanged.
    type.replace("%d", QString::number(column.Length));
    // "ADD" without "COLUMN": the form every engine takes.
    return QString("ALTER TABLE %1 ADD %2 %3")
        .arg(QuoteIdentifier(engine, Name), QuoteIdentifier(engine, column.Name), type);
}

// Example for osr_orders_security: CREATE TABLE with quoted SerialNo CHAR(64) NOT NULL, the three
// INT columns, then PRIMARY KEY (SerialNo). The ", " after the last column is what separates it
// from the key clause.
QString CreateTableStatement(const ProductionTableDef& table, SqlEngine engine)
{
    QString statement = QString("CREATE TABLE %1 (").arg(QuoteIdentifier(engine, table.Name));
    for (const ProductionColumnDef& column : table.Columns) {
        QString type = column.SqlType;
        type.replace("%d", QString::number(column.Length));
        statement += QuoteIdentifier(engine, column.Name) + ' ' + type + ", ";
    }
    QStringList key;
    for (const QString& name : table.PrimaryKey)
        key << QuoteIdentifier(engine, name);
    return statement + "PRIMARY KEY (" + key.join(", ") + "))";
}
