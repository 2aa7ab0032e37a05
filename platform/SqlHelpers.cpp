/*
 * Runs every statement of the database helpers. EngineOf picks SQLite, PostgreSQL, ODBC or Other,
 * each statement passes through TranslateStatement before prepare or exec, and each server round
 * trip sits under a CSqlCallBound. Schema lookups list the names the catalogue holds and let
 * BestMatch pick one, so a caller's name is only quoted as the schema spells it. FirstRow,
 * FirstColumnOfAll and EndReadSnapshot arm their bound before the query exists, so the query's
 * teardown falls inside it. Script loading splits a file into statements and runs them in order,
 * stopping at the first failure.
 */
#include "SqlHelpers.h"

#include <QFile>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include "DataLink.h"
#include "SqlCallBound.h"
#include "SqlText.h"

namespace {

// Among the schema's names, the exact one, else the first that differs only in case (in
// every alphabet, on every engine).
QString BestMatch(const QStringList& candidates, const QString& name)
{
    // There are two passes, so an exact name wins even when a case-only variant comes first. For
    // candidates "Units", "units" and the name "units", the result is "units". With only "Units"
    // it is "Units", and with neither it is empty.
    for (const QString& candidate : candidates) {
        if (candidate == name)
            return candidate;
    }
    for (const QString& candidate : candidates) {
        if (candidate.compare(name, Qt::CaseInsensitive) == 0)
            return candidate;
    }
    return QString();
}

QStringList FirstColumnOfAll(const QSqlDatabase& database, const QString& statement, const QVariantList& values)
{
    QStringList names;
    // The query's end is a round trip of its own on a server (its prepared statement goes).
    const CSqlCallBound bound(database.driver());
    QSqlQuery query(database);
    if (ExecuteBound(query, statement, values)) {
        while (query.next())
            names << query.value(0).toString();
    }
    return names;
}

// The PostgreSQL driver streams a forward-only result row by row and loses it as soon as
// another statement runs on the connection; the device tables are read while other
// statements run, so there the whole result is fetched at once.
bool ReadsForwardOnly(SqlEngine engine)
{
    return engine != SqlEngine::PostgreSQL;
}

// The kinds of relation a table lookup lists, in each engine's catalogue.
struct TableKinds
{
    const char* sqliteTypes;
    const char* postgreSqlKinds;
    bool views;
};
// These are PostgreSQL relkind letters for ordinary, view, materialized view, foreign and
// partitioned relations. Stored tables keep only ordinary and partitioned ones.
constexpr TableKinds kTablesAndViews{"'table', 'view'", "'r', 'v', 'm', 'f', 'p'", true};
constexpr TableKinds kStoredTables{"'table'", "'r', 'p'", false};

QString FindTable(const QSqlDatabase& database, const QString& name, const TableKinds& kinds)
{
    // An empty name or a closed database gives empty without any round trip.
    if (name.isEmpty() || !database.isOpen())
        return QString();
    QStringList candidates;
    switch (EngineOf(database)) {
    case SqlEngine::SQLite:
        // The escape keeps the underscore literal, so only SQLite's own sqlite_ tables drop out,
        // not names such as sqliteX.
        candidates = FirstColumnOfAll(database,
                                      QStringLiteral("SELECT name FROM sqlite_master WHERE type IN (%1) "
                                                     "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name")
                                          .arg(QLatin1String(kinds.sqliteTypes)),
                                      {});
        break;
    case SqlEngine::PostgreSQL:
        // The tables the connection's search path reaches, whatever schema holds them.
        candidates = FirstColumnOfAll(
            database,
            QStringLiteral(
                "SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                "WHERE c.relkind IN (%1) AND pg_catalog.pg_table_is_visible(c.oid) "
                "AND n.nspname NOT IN ('pg_catalog', 'information_schema') ORDER BY c.relname")
                .arg(QLatin1String(kinds.postgreSqlKinds)),
            {});
        break;
    default:
        // Other drivers list through Qt's own lookup, and views are added only when the kinds ask
        // for them.
        candidates = database.tables(QSql::Tables);
        if (kinds.views)
            candidates += database.tables(QSql::Views);
        break;
    }
    return BestMatch(candidates, name);
}

} // namespace

SqlEngine EngineOf(const QSqlDriver* driver)
{
    if (!driver)
        return SqlEngine::Other;
    // An ODBC driver reports the engine behind it; its statements still go through ODBC.
    if (qstrcmp(driver->metaObject()->className(), "QODBCDriver") == 0)
        return SqlEngine::ODBC;
    switch (driver->dbmsType()) {
    case QSqlDriver::SQLite:
        return SqlEngine::SQLite;
    case QSqlDriver::PostgreSQL:
        return SqlEngine::PostgreSQL;
    default:
        return SqlEngine::Other;
    }
}

SqlEngine EngineOf(const QSqlDatabase& database)
{
    return EngineOf(database.driver());
}

QString ReadSnapshotStatement(const QSqlDatabase& database)
{
    switch (EngineOf(database)) {
    case SqlEngine::SQLite:
        return QStringLiteral("BEGIN");
    case SqlEngine::PostgreSQL:
        return QStringLiteral("BEGIN ISOLATION LEVEL REPEATABLE READ");
    default:
        return {};
    }
}

bool BeginReadSnapshot(const QSqlDatabase& database)
{
    const QString statement = ReadSnapshotStatement(database);
    // Only engines without a statement of their own fall back to the driver's transaction. The
    // database is copied because transaction() is not const, and this path arms no CSqlCallBound
    // here.
    if (statement.isEmpty()) {
        QSqlDatabase handle = database;
        return handle.transaction();
    }
    QSqlQuery query(database);
    return ExecuteBound(query, statement);
}

void EndReadSnapshot(const QSqlDatabase& database)
{
    QSqlDatabase handle = database;
    // On a server the rollback is a round trip, so it runs under the connection's bound. Its
    // result is not checked.
    const CSqlCallBound bound(handle.driver());
    handle.rollback();
}

QString QuoteIdentifier(const QSqlDatabase& database, const QString& name)
{
    const SqlEngine engine = EngineOf(database);
    if (engine == SqlEngine::ODBC || engine == SqlEngine::Other) {
        // The driver knows its quote characters; its own quoting passes names that already
        // look quoted unchanged, so it only tells which characters to use.
        if (const QSqlDriver* driver = database.driver()) {
            // The driver quotes "x": a driver that quotes with brackets gives "[x]", for instance.
            // The first and last characters then become the open and close characters. A probe of
            // any other shape, or with a letter or digit first, falls through to the engine's
            // default quoting.
            const QString probe = driver->escapeIdentifier(QStringLiteral("x"), QSqlDriver::TableName);
            if (probe.size() == 3 && probe[1] == QLatin1Char('x') && !probe[0].isLetterOrNumber())
                return QuoteIdentifier(engine, name, probe[0], probe[2]);
        }
    }
    return QuoteIdentifier(engine, name);
}

QString FindSchemaTable(const QSqlDatabase& database, const QString& name)
{
    return FindTable(database, name, kTablesAndViews);
}

QString FindStoredTable(const QSqlDatabase& database, const QString& name)
{
    return FindTable(database, name, kStoredTables);
}

QString QuotedStoredTable(const QSqlDatabase& database, const QString& name)
{
    const QString table = FindStoredTable(database, name);
    // An empty result from either step, no such table or a name QuoteIdentifier refuses, gives
    // empty.
    return table.isEmpty() ? QString() : QuoteIdentifier(database, table);
}

QString FindSchemaColumn(const QSqlDatabase& database, const QString& table, const QString& name)
{
    if (table.isEmpty() || name.isEmpty() || !database.isOpen())
        return QString();
    QStringList candidates;
    switch (EngineOf(database)) {
    case SqlEngine::SQLite:
        candidates =
            FirstColumnOfAll(database, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        break;
    case SqlEngine::PostgreSQL:
        // This matches relname exactly, so the table must already be spelled as the schema has it.
        // attnum > 0 skips system columns, and dropped columns are left out.
        candidates = FirstColumnOfAll(
            database,
            QStringLiteral(
                "SELECT a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                "WHERE c.relname = ? AND pg_catalog.pg_table_is_visible(c.oid) AND a.attnum > 0 "
                "AND NOT a.attisdropped ORDER BY a.attnum"),
            {table});
        break;
    default: {
        // An unknown table gives an empty record, and so no match.
        const QSqlRecord record = database.record(table);
        for (int column = 0; column < record.count(); ++column)
            candidates << record.fieldName(column);
        break;
    }
    }
    return BestMatch(candidates, name);
}

QString QuotedSchemaTable(const QSqlDatabase& database, const QString& name)
{
    const QString table = FindSchemaTable(database, name);
    return table.isEmpty() ? QString() : QuoteIdentifier(database, table);
}

QString QuotedSchemaColumn(const QSqlDatabase& database, const QString& table, const QString& name)
{
    const QString column = FindSchemaColumn(database, table, name);
    return column.isEmpty() ? QString() : QuoteIdentifier(database, column);
}

bool PrepareStatement(QSqlQuery& query, const QString& statement)
{
    const SqlEngine engine = EngineOf(query.driver());
    // Forward-only must be set before prepare or exec to take effect. On PostgreSQL the whole
    // result is fetched, so other statements may run while it is read.
    query.setForwardOnly(ReadsForwardOnly(engine));
    // A server prepares the statement in a round trip of its own.
    const CSqlCallBound bound(query.driver());
    return query.prepare(TranslateStatement(engine, statement));
}

bool ExecuteBound(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    // Without values the statement runs directly through exec under its own bound and is never
    // prepared. With values, PrepareStatement and ExecutePrepared each arm a bound of their own,
    // so prepare and execute each get the full connection bound.
    if (values.isEmpty()) {
        const SqlEngine engine = EngineOf(query.driver());
        query.setForwardOnly(ReadsForwardOnly(engine));
        const CSqlCallBound bound(query.driver());
        return query.exec(TranslateStatement(engine, statement));
    }
    if (!PrepareStatement(query, statement))
        return false;
    // Values bind by position: the n-th value goes to the n-th placeholder.
    for (const QVariant& value : values)
        query.addBindValue(value);
    return ExecutePrepared(query);
}

bool ExecutePrepared(QSqlQuery& query)
{
    const CSqlCallBound bound(query.driver());
    return query.exec();
}

HRESULT FailureOf(const QSqlQuery& query)
{
    const HRESULT hr = CDataLink::HResultFromSqlError(query.lastError());
    // When the mapping of the driver's error yields a success code, for example with no error
    // recorded, E_FAIL is returned, so callers never see success.
    return FAILED(hr) ? hr : E_FAIL;
}

std::optional<QSqlRecord> FirstRow(const QSqlDatabase& database, const QString& statement, const QVariantList& values)
{
    if (!database.isOpen())
        return std::nullopt;
    // Armed before the query is built, so it covers the query's whole life, including its teardown
    // after the record is copied out.
    const CSqlCallBound bound(database.driver());
    QSqlQuery query(database);
    if (!ExecuteBound(query, statement, values) || !query.next())
        return std::nullopt;
    // The record is copied out before the query leaves scope.
    return query.record();
}

std::int32_t FirstInteger(const QSqlDatabase& database, const QString& statement, const QVariantList& values)
{
    const auto row = FirstRow(database, statement, values);
    // -1 marks failure or no row. A NULL or non-numeric first value reads as 0.
    return row ? row->value(0).toInt() : -1;
}

QString FirstText(const QSqlDatabase& database, const QString& statement, const QVariantList& values)
{
    const auto row = FirstRow(database, statement, values);
    return row ? row->value(0).toString() : QString();
}

std::int32_t ColumnInt(const QSqlQuery& row, int column)
{
    return row.value(column).toInt();
}

double ColumnDouble(const QSqlQuery& row, int column)
{
    return row.value(column).toDouble();
}

std::int32_t ColumnBoolean(const QSqlQuery& row, int column)
{
    // Any nonzero value, such as 1 from SQLite or true from PostgreSQL, becomes -1. Zero and NULL
    // become 0.
    return row.value(column).toInt() != 0 ? -1 : 0;
}

QString ColumnText(const QSqlQuery& row, int column, int width)
{
    const QVariant value = row.value(column);
    // NULL gives an empty string. Other text is cut, so "abcdef" at width 3 reads "abc".
    return value.isNull() ? QString() : value.toString().left(width);
}

HRESULT RunSqlScript(const QSqlDatabase& database, const QString& path, QString* failure)
{
    QFile file(path);
    // A file that cannot be opened yields STG_E_FILENOTFOUND whatever the cause, with the file's
    // error text in failure.
    if (!file.open(QIODevice::ReadOnly)) {
        if (failure)
            *failure = path + QStringLiteral(": ") + file.errorString();
        return STG_E_FILENOTFOUND;
    }
    const SqlEngine engine = EngineOf(database);
    // The file is read whole as UTF-8 and split on semicolons outside literals and comments. Each
    // statement gets a fresh query.
    for (const QString& statement : SplitSqlScript(QString::fromUtf8(file.readAll()))) {
        QSqlQuery query(database);
        // ExecuteBound applies TranslateStatement once more. On translated text it finds ILIKE
        // instead of LIKE, TRUE or FALSE instead of a bare number after WHERE, and quoted instead
        // of bracketed names, so the text stays as it is.
        if (!ExecuteBound(query, TranslateScriptStatement(engine, statement))) {
            if (failure)
                *failure = statement.left(200) + QStringLiteral(": ") + query.lastError().text();
            return FailureOf(query);
        }
    }
    return S_OK;
}

namespace {

// The database's own search path (as ALTER DATABASE set it) with the schema added at its end.
QString SearchPathWith(const QSqlDatabase& database, const QString& quotedSchema)
{
    // This is PostgreSQL's default path, kept when the database has no search_path setting of its
    // own.
    QStringList path{QStringLiteral("\"$user\""), QStringLiteral("public")};
    // setrole = 0 selects settings made for the database as a whole, not for one role. unnest
    // gives one row per name=value entry.
    const QStringList settings = FirstColumnOfAll(
        database,
        QStringLiteral("SELECT unnest(s.setconfig) FROM pg_catalog.pg_db_role_setting s JOIN pg_catalog.pg_database d "
                       "ON d.oid = s.setdatabase WHERE d.datname = current_database() AND s.setrole = 0"),
        {});
    for (const QString& setting : settings) {
        if (setting.startsWith(QLatin1String("search_path="))) {
            path.clear();
            // mid(12) drops "search_path=", so "search_path=a, \"b\"" gives the entries a and "b".
            // Empty pieces are skipped.
            for (const QString& entry : setting.mid(12).split(QLatin1Char(','), Qt::SkipEmptyParts))
                path << entry.trimmed();
        }
    }
    // The schema without its outer quotes, so an entry written either way, dev or "dev", counts as
    // present and is not added twice.
    const QString plain = quotedSchema.mid(1, quotedSchema.size() - 2);
    if (!path.contains(quotedSchema) && !path.contains(plain))
        path << quotedSchema;
    return path.join(QStringLiteral(", "));
}

} // namespace

HRESULT LoadSqlScripts(const QSqlDatabase& database, const QString& schema, const QStringList& scripts,
                       QString* failure)
{
    // Schemas apply only to PostgreSQL. Elsewhere the schema argument is ignored and the scripts
    // run as they are.
    const bool intoSchema = !schema.isEmpty() && EngineOf(database) == SqlEngine::PostgreSQL;
    const QString quotedSchema = QuoteIdentifier(SqlEngine::PostgreSQL, schema);
    if (intoSchema) {
        // The schema is non-empty here, so an empty quoted form means it holds a NUL or exceeds
        // PostgreSQL's 63-byte name limit.
        if (quotedSchema.isEmpty())
            return E_INVALIDARG;
        for (const QString& statement : {QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + quotedSchema,
                                         QStringLiteral("SET search_path TO ") + quotedSchema}) {
            QSqlQuery query(database);
            if (!ExecuteBound(query, statement)) {
                if (failure)
                    *failure = statement + QStringLiteral(": ") + query.lastError().text();
                return FailureOf(query);
            }
        }
    }
    for (const QString& script : scripts) {
        const HRESULT hr = RunSqlScript(database, script, failure);
        if (FAILED(hr)) {
            // The script path goes in front of the statement or file error that RunSqlScript
            // wrote.
            if (failure)
                *failure = script + QStringLiteral(": ") + *failure;
            return hr;
        }
    }
    if (!intoSchema)
        return S_OK;
    // ALTER DATABASE makes the path the default for later connections, while this session keeps
    // the path set above. The database name enters the text quoted, like the schema.
    const QString statement =
        QStringLiteral("ALTER DATABASE %1 SET search_path TO %2")
            .arg(QuoteIdentifier(SqlEngine::PostgreSQL,
                                 FirstText(database, QStringLiteral("SELECT current_database()"))),
                 SearchPathWith(database, quotedSchema));
    QSqlQuery query(database);
    if (!ExecuteBound(query, statement)) {
        if (failure)
            *failure = statement + QStringLiteral(": ") + query.lastError().text();
        return FailureOf(query);
    }
    return S_OK;
}
