/*
 * Runs one statement straight through the sqlite3 handle behind a Qt connection, handing each
 * column value to a callback and signalling each row's end. It reaches the handle only when the
 * connection is open, uses QSQLITE and exposes a non-null sqlite3 pointer; otherwise nothing runs.
 * Rows stream while stepping, so the callbacks see data SQLite owns.
 */
#include "SqliteRows.h"

#include <QSqlDriver>
#include <QVariant>
#include <sqlite3.h>

std::optional<bool> ForEachSqliteRow(const QSqlDatabase& database, const QString& statement,
                                     const std::function<void(const SqliteValue&)>& value,
                                     const std::function<void()>& rowEnd)
{
    const QSqlDriver* driver = database.driver();
    if (!database.isOpen() || !driver || database.driverName() != QLatin1String("QSQLITE"))
        return std::nullopt;
    const QVariant handle = driver->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return std::nullopt;
    auto* connection = *static_cast<sqlite3* const*>(handle.data());
    if (!connection)
        return std::nullopt;
    const QByteArray text = statement.toUtf8();
    sqlite3_stmt* prepared = nullptr;
    // Without a tail pointer, only the first statement in the text is prepared and anything after
    // it is ignored.
    if (sqlite3_prepare_v2(connection, text.constData(), static_cast<int>(text.size()), &prepared, nullptr) !=
        SQLITE_OK) {
        sqlite3_finalize(prepared);
        return false;
    }
    const int columns = sqlite3_column_count(prepared);
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(prepared)) == SQLITE_ROW) {
        for (int column = 0; column < columns; ++column) {
            SqliteValue read;
            switch (sqlite3_column_type(prepared, column)) {
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                read.kind = SqliteValue::Kind::Number;
                read.number = sqlite3_column_double(prepared, column);
                break;
            case SQLITE_TEXT:
                read.kind = SqliteValue::Kind::Text;
                // Text is fetched before its byte count, the order SQLite requires; the pointer
                // lasts only until the next step, so the callback must copy what it keeps.
                read.data = reinterpret_cast<const char*>(sqlite3_column_text(prepared, column));
                read.size = sqlite3_column_bytes(prepared, column);
                break;
            case SQLITE_BLOB:
                read.kind = SqliteValue::Kind::Blob;
                read.data = static_cast<const char*>(sqlite3_column_blob(prepared, column));
                read.size = sqlite3_column_bytes(prepared, column);
                break;
            default:
                break;
            }
            value(read);
        }
        rowEnd();
    }
    sqlite3_finalize(prepared);
    // An error after some rows gives false, with those rows already delivered.
    return step == SQLITE_DONE;
}
