#pragma once
// The built-in schema of the production database: ten tables tied together by SerialNo.
// The column order is part of the schema; the structure check compares by position.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "SqlHelpers.h"

// Column type codes as the structure check expects them (OLE DB numbering).
enum ProductionDbType : std::uint16_t {
    PDB_TYPE_EMPTY = 0,
    PDB_TYPE_I2 = 2,
    PDB_TYPE_I4 = 3,
    PDB_TYPE_R4 = 4,
    PDB_TYPE_R8 = 5,
    PDB_TYPE_DATE = 7,
    PDB_TYPE_BOOL = 11,
    PDB_TYPE_I8 = 20,
    PDB_TYPE_STR = 129,
    PDB_TYPE_WSTR = 130,
    PDB_TYPE_NUMERIC = 131,
    PDB_TYPE_DBDATE = 133,
    PDB_TYPE_DBTIME = 134,
    PDB_TYPE_DBTIMESTAMP = 135,
};

struct ProductionColumnDef
{
    QString Name;
    // Type text of the CREATE TABLE statement; "%d" stands for Length.
    QString SqlType;
    std::uint16_t DbType = PDB_TYPE_EMPTY;
    // Width in characters of a CHAR column, 0 for the other types.
    int Length = 0;
    // A column added to the table after databases were made without it: the structure check
    // finds it by name after the table's first columns and adds it where it is missing.
    bool Added = false;
};

struct ProductionTableDef
{
    QString Name;
    // The key columns, in key order.
    QStringList PrimaryKey;
    std::vector<ProductionColumnDef> Columns;

    // Index of the named column, -1 when the table has none.
    int ColumnIndex(const QString& name) const;
    // "ALTER TABLE ... ADD ..." for one of its columns.
    QString AddColumnStatement(const ProductionColumnDef& column, SqlEngine engine) const;
};

// The ten tables, "osr_orders" first. The results keep the core's codes as the order file
// does (the conversion's, and per support point its refusal), in columns added later.
std::vector<ProductionTableDef> BuildProductionSchema();

// "CREATE TABLE ..." for one table. Names are quoted, so mixed-case column names keep their
// case on servers that fold unquoted names; the types are valid on SQLite and PostgreSQL.
QString CreateTableStatement(const ProductionTableDef& table, SqlEngine engine);
