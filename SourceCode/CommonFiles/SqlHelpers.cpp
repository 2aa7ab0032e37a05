/*
 * Looks up table names in the connected database's schema and quotes them for its driver, runs
 * prepared statements with positional bound values, and turns a failed query into an HRESULT.
 */
#include "SqlHelpers.h"

#include <QSqlDriver>
#include <QSqlError>

#include "DataLink.h"

QString FindSchemaTable(const QSqlDatabase& database, const QString& name)
{
    if (name.isEmpty())
        return QString();
    // QSql::Tables lists only user tables, not views or system tables. The schema's own spelling
    // of the first case-insensitive match is returned, so a quoted name matches the schema
    // exactly.
    const QStringList tables = database.tables(QSql::Tables);
    for (const QString& table : tables) {
        if (table.compare(name, Qt::CaseInsensitive) == 0)
            return table;
    }
    return QString();
}

QString QuoteIdentifier(const QSqlDatabase& database, const QString& name)
{
    if (const QSqlDriver* driver = database.driver())
        return driver->escapeIdentifier(name, QSqlDriver::TableName);
    // Without a driver, the name is wrapped in double quotes and inner quotes are doubled: a"b
    // becomes "a""b".
    return QLatin1Char('"') + QString(name).replace(QLatin1Char('"'), QLatin1String("\"\"")) + QLatin1Char('"');
}

QString QuotedSchemaTable(const QSqlDatabase& database, const QString& name)
{
    const QString table = FindSchemaTable(database, name);
    return table.isEmpty() ? QString() : QuoteIdentifier(database, table);
}

bool ExecuteBound(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    query.setForwardOnly(true);
    if (!query.prepare(statement))
        return false;
    // Values are bound by position in list order, so the list must follow the order of the
    // statement's placeholders.
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

HRESULT FailureOf(const QSqlQuery& query)
{
    const HRESULT hr = CDataLink::HResultFromSqlError(query.lastError());
    // Turns an error that maps to a success code into E_FAIL.
    return FAILED(hr) ? hr : E_FAIL;
}
