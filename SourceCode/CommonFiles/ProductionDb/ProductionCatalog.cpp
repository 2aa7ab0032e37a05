/*
 * Reads the columns of one table and turns each column's declared type into a type code, plus a
 * width for text columns. ReadTableColumns picks the path by engine. SQLite and PostgreSQL run two
 * catalogue queries: one to see whether the table exists, then one to list its columns. Each
 * column's type text, with any maximum length appended, goes through ClassifyColumnType, which
 * matches it against that engine's name table. Other drivers map the Qt field type of each column
 * instead. On every failure the output vector is left empty.
 */
#include "ProductionCatalog.h"

#include <QMetaType>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <span>

#include "DataLink.h"
#include "ProductionTableDef.h"
#include "SqlHelpers.h"

namespace {

// One entry of a name table: an upper-case type name, compared after inner blanks are collapsed,
// and the type code it stands for.
struct TypeName
{
    const char* Name;
    std::uint16_t DbType;
};

// SQLite keeps the declared type text; the names below are the ones table definitions use.
// Every column of SQLite can hold a date with its time, so all date names count as dates.
const TypeName SQLITE_TYPES[] = {
    {"CHAR", PDB_TYPE_STR},
    {"CHARACTER", PDB_TYPE_STR},
    {"VARCHAR", PDB_TYPE_STR},
    {"CHARACTER VARYING", PDB_TYPE_STR},
    {"TEXT", PDB_TYPE_STR},
    {"CLOB", PDB_TYPE_STR},
    {"NCHAR", PDB_TYPE_WSTR},
    {"NVARCHAR", PDB_TYPE_WSTR},
    {"NATIONAL CHARACTER", PDB_TYPE_WSTR},
    {"NTEXT", PDB_TYPE_WSTR},
    {"INT", PDB_TYPE_I4},
    {"INTEGER", PDB_TYPE_I4},
    {"MEDIUMINT", PDB_TYPE_I4},
    {"SMALLINT", PDB_TYPE_I2},
    {"INT2", PDB_TYPE_I2},
    {"BIGINT", PDB_TYPE_I8},
    {"INT8", PDB_TYPE_I8},
    {"DOUBLE", PDB_TYPE_R8},
    {"DOUBLE PRECISION", PDB_TYPE_R8},
    {"FLOAT", PDB_TYPE_R8},
    {"FLOAT8", PDB_TYPE_R8},
    {"REAL", PDB_TYPE_R8},
    {"FLOAT4", PDB_TYPE_R4},
    {"NUMERIC", PDB_TYPE_NUMERIC},
    {"DECIMAL", PDB_TYPE_NUMERIC},
    {"DATE", PDB_TYPE_DATE},
    {"DATETIME", PDB_TYPE_DATE},
    {"TIMESTAMP", PDB_TYPE_DATE},
    {"TIME", PDB_TYPE_DBTIME},
    {"BOOLEAN", PDB_TYPE_BOOL},
};

// PostgreSQL's information_schema.columns.data_type texts.
const TypeName POSTGRES_TYPES[] = {
    {"CHARACTER", PDB_TYPE_STR},
    {"CHARACTER VARYING", PDB_TYPE_STR},
    {"TEXT", PDB_TYPE_STR},
    {"INTEGER", PDB_TYPE_I4},
    {"SMALLINT", PDB_TYPE_I2},
    {"BIGINT", PDB_TYPE_I8},
    {"DOUBLE PRECISION", PDB_TYPE_R8},
    {"REAL", PDB_TYPE_R4},
    {"NUMERIC", PDB_TYPE_NUMERIC},
    {"TIMESTAMP WITHOUT TIME ZONE", PDB_TYPE_DATE},
    {"DATE", PDB_TYPE_DBDATE},
    {"TIMESTAMP WITH TIME ZONE", PDB_TYPE_DBTIMESTAMP},
    {"TIME WITHOUT TIME ZONE", PDB_TYPE_DBTIME},
    {"BOOLEAN", PDB_TYPE_BOOL},
};

// Only text types carry a width; for every other code the width stays 0.
bool IsTextType(std::uint16_t type)
{
    return type == PDB_TYPE_STR || type == PDB_TYPE_WSTR;
}

// The catalogue queries of one engine; each takes the table name as its one parameter.
struct CatalogQueries
{
    // A row when the table exists.
    const char* Table;
    // Name, declared type and (or NULL) maximum characters of each column, in table order.
    const char* Columns;
    // Chooses which name table ClassifyColumnType uses.
    bool IsPostgres;
};

const CatalogQueries SQLITE_CATALOG = {
    "SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE",
    "SELECT name, type, NULL FROM pragma_table_info(?) ORDER BY cid",
    false,
};

// Lookups are limited to the current schema and match the name exactly. Lengths come apart from
// the type: "character" with 64 is rebuilt as "character(64)" below.
const CatalogQueries POSTGRES_CATALOG = {
    "SELECT table_name FROM information_schema.tables WHERE table_schema = current_schema() AND table_name = ?",
    "SELECT column_name, data_type, character_maximum_length FROM information_schema.columns "
    "WHERE table_schema = current_schema() AND table_name = ? ORDER BY ordinal_position",
    true,
};

// The statement's one placeholder takes the table name. A failed run returns the code FailureOf
// derives from the query.
HRESULT QueryCatalog(QSqlQuery& query, const char* statement, const QString& table)
{
    return ExecuteBound(query, statement, {table}) ? S_OK : FailureOf(query);
}

HRESULT ReadCatalogColumns(const QSqlDatabase& db, const CatalogQueries& queries, const QString& table,
                           std::vector<CatalogColumn>& columns)
{
    QSqlQuery exists(db);
    HRESULT hr = QueryCatalog(exists, queries.Table, table);
    if (FAILED(hr))
        return hr;
    // An empty result means the table is absent, not that it has no columns, so callers can tell
    // the two apart.
    if (!exists.next())
        return DB_E_NOTABLE;

    QSqlQuery info(db);
    hr = QueryCatalog(info, queries.Columns, table);
    if (FAILED(hr))
        return hr;
    while (info.next()) {
        QString type = info.value(1).toString();
        // A non-NULL maximum length is appended in SQLite's form, so one classifier handles both
        // engines. For example, Postgres "character varying" with 64 becomes "character
        // varying(64)", which gives code STR and width 64.
        if (!info.value(2).isNull())
            type += QString("(%1)").arg(info.value(2).toLongLong());
        // The classifier returns an unnamed column, so the name is set afterwards.
        CatalogColumn column = ClassifyColumnType(type, queries.IsPostgres);
        column.Name = info.value(0).toString();
        columns.push_back(column);
    }
    return S_OK;
}

// Any other driver: the column description Qt gives.
HRESULT ReadDriverColumns(const QSqlDatabase& db, const QString& table, std::vector<CatalogColumn>& columns)
{
    if (FindSchemaTable(db, table).isEmpty())
        return DB_E_NOTABLE;
    const QSqlRecord record = db.record(table);
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        CatalogColumn column;
        column.Name = field.name();
        switch (field.metaType().id()) {
        case QMetaType::QString:
            column.DbType = PDB_TYPE_STR;
            break;
        case QMetaType::Int:
            column.DbType = PDB_TYPE_I4;
            break;
        case QMetaType::Short:
            column.DbType = PDB_TYPE_I2;
            break;
        case QMetaType::LongLong:
            column.DbType = PDB_TYPE_I8;
            break;
        case QMetaType::Double:
            column.DbType = PDB_TYPE_R8;
            break;
        case QMetaType::Float:
            column.DbType = PDB_TYPE_R4;
            break;
        case QMetaType::QDateTime:
            column.DbType = PDB_TYPE_DATE;
            break;
        case QMetaType::QDate:
            column.DbType = PDB_TYPE_DBDATE;
            break;
        // Types not listed here get PDB_TYPE_EMPTY, so a comparison against a defined column type
        // fails for them.
        default:
            column.DbType = PDB_TYPE_EMPTY;
            break;
        }
        // A field length of 0 or less is read as text without a limit.
        if (IsTextType(column.DbType))
            column.Width = field.length() > 0 ? static_cast<std::uint32_t>(field.length()) : UNLIMITED_WIDTH;
        columns.push_back(column);
    }
    return S_OK;
}

} // namespace

// Example: "varchar( 40 )" gives name VARCHAR and code STR with width 40. "TEXT" has no number, so
// the width is UNLIMITED_WIDTH. "NUMERIC(10,2)" matches, but it is not text, so its width stays 0.
// Text the pattern rejects, such as an empty string, yields the default column with code 0.
CatalogColumn ClassifyColumnType(const QString& typeText, bool isPostgres)
{
    static const QRegularExpression pattern(
        R"(^\s*([A-Za-z][A-Za-z0-9 ]*?)\s*(?:\(\s*(\d+)\s*(?:,\s*\d+\s*)?\))?\s*$)");
    CatalogColumn column;
    const QRegularExpressionMatch match = pattern.match(typeText);
    if (!match.hasMatch())
        return column;
    // The lazy capture leaves trailing blanks to the pattern. simplified() turns "character
    // varying" into one spaced name before the upper-case lookup.
    const QString name = match.captured(1).simplified().toUpper();
    for (const TypeName& known :
         isPostgres ? std::span<const TypeName>(POSTGRES_TYPES) : std::span<const TypeName>(SQLITE_TYPES)) {
        // The names within each table are distinct, so at most one entry matches.
        if (name == known.Name)
            column.DbType = known.DbType;
    }
    if (IsTextType(column.DbType)) {
        bool ok = false;
        const qulonglong width = match.captured(2).toULongLong(&ok);
        // A missing or unparsable number, or one at or above UNLIMITED_WIDTH, is stored as
        // UNLIMITED_WIDTH.
        column.Width = ok && width < UNLIMITED_WIDTH ? static_cast<std::uint32_t>(width) : UNLIMITED_WIDTH;
    }
    return column;
}

HRESULT ReadTableColumns(const QSqlDatabase& db, const QString& table, std::vector<CatalogColumn>& columns)
{
    // Cleared first, so a failure never leaves the columns of an earlier call.
    columns.clear();
    if (!db.isOpen())
        return E_UNEXPECTED;
    switch (EngineOf(db)) {
    case SqlEngine::SQLite:
        return ReadCatalogColumns(db, SQLITE_CATALOG, table, columns);
    case SqlEngine::PostgreSQL:
        return ReadCatalogColumns(db, POSTGRES_CATALOG, table, columns);
    default:
        return ReadDriverColumns(db, table, columns);
    }
}
