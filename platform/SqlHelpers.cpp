#include "SqlHelpers.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QStringList>

#include "DataLink.h"

namespace {

// PostgreSQL keeps identifiers of at most 63 bytes and cuts longer ones.
constexpr qsizetype kPostgreSqlNameBytes = 63;

bool IsPlainName(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

bool IsWordStart(QChar c)
{
    return c.isLetter() || c == QLatin1Char('_');
}

bool IsWordPart(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
}

QString Quoted(const QString& name, QChar open, QChar close)
{
    if (name.isEmpty() || name.contains(QChar(0)))
        return QString();
    return open + QString(name).replace(close, QString(2, close)) + close;
}

// Among the schema's names, the exact one, else the first that differs only in case (in
// every alphabet, on every engine).
QString BestMatch(const QStringList& candidates, const QString& name)
{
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
    QSqlQuery query(database);
    if (ExecuteBound(query, statement, values)) {
        while (query.next())
            names << query.value(0).toString();
    }
    return names;
}

// Where a statement holds "WHERE 1" (or 0) as the whole first condition: the position and
// length of the number, else {-1, 0}.
std::pair<qsizetype, qsizetype> ConstantCondition(const QString& text, qsizetype afterWhere)
{
    qsizetype start = afterWhere;
    while (start < text.size() && text[start].isSpace())
        ++start;
    qsizetype end = start;
    while (end < text.size() && text[end].isDigit())
        ++end;
    if (end == start || (end < text.size() && (IsWordPart(text[end]) || text[end] == QLatin1Char('.'))))
        return {-1, 0};
    qsizetype next = end;
    while (next < text.size() && text[next].isSpace())
        ++next;
    if (next < text.size() && QStringLiteral("=<>!+-*/%|&^").contains(text[next]))
        return {-1, 0};
    return {start, end - start};
}

QString TranslateForPostgreSql(const QString& text)
{
    QString out;
    out.reserve(text.size() + 16);
    const qsizetype size = text.size();
    qsizetype i = 0;
    while (i < size) {
        const QChar c = text[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            // A literal or quoted name, a doubled quote inside, copied as it stands.
            qsizetype end = i + 1;
            while (end < size) {
                if (text[end] == c) {
                    if (end + 1 < size && text[end + 1] == c) {
                        end += 2;
                        continue;
                    }
                    break;
                }
                ++end;
            }
            end = std::min(end + 1, size);
            out += QStringView(text).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('-') && i + 1 < size && text[i + 1] == QLatin1Char('-')) {
            qsizetype end = text.indexOf(QLatin1Char('\n'), i);
            end = end < 0 ? size : end;
            out += QStringView(text).mid(i, end - i);
            i = end;
        } else if (c == QLatin1Char('[')) {
            // A name in brackets: written plainly it folds like the schema's plain names;
            // anything else is quoted as it stands.
            const qsizetype close = text.indexOf(QLatin1Char(']'), i + 1);
            if (close < 0) {
                out += QStringView(text).mid(i);
                break;
            }
            const QString name = text.mid(i + 1, close - i - 1);
            const QString quoted = QuoteIdentifier(SqlEngine::PostgreSQL, name);
            out += IsPlainName(name) || quoted.isEmpty() ? name : quoted;
            i = close + 1;
        } else if (c.isDigit()) {
            qsizetype end = i;
            while (end < size && (IsWordPart(text[end]) || text[end] == QLatin1Char('.')))
                ++end;
            out += QStringView(text).mid(i, end - i);
            i = end;
        } else if (IsWordStart(c)) {
            qsizetype end = i;
            while (end < size && IsWordPart(text[end]))
                ++end;
            const QStringView word = QStringView(text).mid(i, end - i);
            // LIKE ignores case in SQLite and Jet.
            if (word.compare(QLatin1String("LIKE"), Qt::CaseInsensitive) == 0) {
                out += QLatin1String("ILIKE");
            } else {
                out += word;
                if (word.compare(QLatin1String("WHERE"), Qt::CaseInsensitive) == 0) {
                    // "WHERE 1": PostgreSQL wants a boolean condition.
                    const auto [number, length] = ConstantCondition(text, end);
                    if (number >= 0) {
                        out += QStringView(text).mid(end, number - end);
                        const bool holds = QStringView(text).mid(number, length).count(QLatin1Char('0')) != length;
                        out += holds ? QLatin1String("TRUE") : QLatin1String("FALSE");
                        end = number + length;
                    }
                }
            }
            i = end;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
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

QString QuoteIdentifier(SqlEngine engine, const QString& name)
{
    if (engine == SqlEngine::PostgreSQL && name.toUtf8().size() > kPostgreSqlNameBytes)
        return QString();
    return Quoted(name, QLatin1Char('"'), QLatin1Char('"'));
}

QString QuoteIdentifier(const QSqlDatabase& database, const QString& name)
{
    const SqlEngine engine = EngineOf(database);
    if (engine == SqlEngine::ODBC || engine == SqlEngine::Other) {
        // The driver knows its quote characters; its own quoting passes names that already
        // look quoted unchanged, so it only tells which characters to use.
        if (const QSqlDriver* driver = database.driver()) {
            const QString probe = driver->escapeIdentifier(QStringLiteral("x"), QSqlDriver::TableName);
            if (probe.size() == 3 && probe[1] == QLatin1Char('x') && !probe[0].isLetterOrNumber())
                return Quoted(name, probe[0], probe[2]);
        }
    }
    return QuoteIdentifier(engine, name);
}

QString UnquotedSpelling(SqlEngine engine, const QString& name)
{
    return engine == SqlEngine::PostgreSQL ? name.toLower() : name;
}

QString FindSchemaTable(const QSqlDatabase& database, const QString& name)
{
    if (name.isEmpty() || !database.isOpen())
        return QString();
    QStringList candidates;
    switch (EngineOf(database)) {
    case SqlEngine::SQLite:
        candidates = FirstColumnOfAll(database,
                                      QStringLiteral("SELECT name FROM sqlite_master WHERE type IN ('table', 'view') "
                                                     "AND name NOT LIKE 'sqlite!_%' ESCAPE '!' ORDER BY name"),
                                      {});
        break;
    case SqlEngine::PostgreSQL:
        // The tables the connection's search path reaches, whatever schema holds them.
        candidates = FirstColumnOfAll(
            database,
            QStringLiteral("SELECT c.relname FROM pg_catalog.pg_class c JOIN pg_catalog.pg_namespace n ON n.oid = c.relnamespace "
                           "WHERE c.relkind IN ('r', 'v', 'm', 'f', 'p') AND pg_catalog.pg_table_is_visible(c.oid) "
                           "AND n.nspname NOT IN ('pg_catalog', 'information_schema') ORDER BY c.relname"),
            {});
        break;
    default:
        candidates = database.tables(QSql::Tables) + database.tables(QSql::Views);
        break;
    }
    return BestMatch(candidates, name);
}

QString FindSchemaColumn(const QSqlDatabase& database, const QString& table, const QString& name)
{
    if (table.isEmpty() || name.isEmpty() || !database.isOpen())
        return QString();
    QStringList candidates;
    switch (EngineOf(database)) {
    case SqlEngine::SQLite:
        candidates = FirstColumnOfAll(database, QStringLiteral("SELECT name FROM pragma_table_info(?) ORDER BY cid"), {table});
        break;
    case SqlEngine::PostgreSQL:
        candidates = FirstColumnOfAll(
            database,
            QStringLiteral("SELECT a.attname FROM pg_catalog.pg_attribute a JOIN pg_catalog.pg_class c ON c.oid = a.attrelid "
                           "WHERE c.relname = ? AND pg_catalog.pg_table_is_visible(c.oid) AND a.attnum > 0 "
                           "AND NOT a.attisdropped ORDER BY a.attnum"),
            {table});
        break;
    default: {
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

QString TranslateStatement(SqlEngine engine, const QString& statement)
{
    return engine == SqlEngine::PostgreSQL ? TranslateForPostgreSql(statement) : statement;
}

bool PrepareStatement(QSqlQuery& query, const QString& statement)
{
    query.setForwardOnly(true);
    return query.prepare(TranslateStatement(EngineOf(query.driver()), statement));
}

bool ExecuteBound(QSqlQuery& query, const QString& statement, const QVariantList& values)
{
    if (values.isEmpty()) {
        query.setForwardOnly(true);
        return query.exec(TranslateStatement(EngineOf(query.driver()), statement));
    }
    if (!PrepareStatement(query, statement))
        return false;
    for (const QVariant& value : values)
        query.addBindValue(value);
    return query.exec();
}

HRESULT FailureOf(const QSqlQuery& query)
{
    const HRESULT hr = CDataLink::HResultFromSqlError(query.lastError());
    return FAILED(hr) ? hr : E_FAIL;
}

std::optional<QSqlRecord> FirstRow(const QSqlDatabase& database, const QString& statement, const QVariantList& values)
{
    if (!database.isOpen())
        return std::nullopt;
    QSqlQuery query(database);
    if (!ExecuteBound(query, statement, values) || !query.next())
        return std::nullopt;
    return query.record();
}

std::int32_t FirstInteger(const QSqlDatabase& database, const QString& statement, const QVariantList& values)
{
    const auto row = FirstRow(database, statement, values);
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
    return row.value(column).toInt() != 0 ? -1 : 0;
}

QString ColumnText(const QSqlQuery& row, int column, int width)
{
    const QVariant value = row.value(column);
    return value.isNull() ? QString() : value.toString().left(width);
}
