#pragma once
// Every row of a statement on an SQLite connection read through SQLite's own interface, for
// reads of many rows where Qt's copy of each value into a variant costs more than the read
// itself. The statement runs on the connection as it stands (in the transaction it has open,
// under its deadline, CSqlDeadline), written as SQLite reads it.

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

struct SqliteValue
{
    enum class Kind { Null, Number, Text, Blob };
    Kind kind = Kind::Null;
    double number = 0.0;        // integers too
    const char* data = nullptr; // UTF-8 text or blob bytes
    int size = 0;
};

// value is called for each column of each row in order, rowEnd after each row. None when the
// connection is no open SQLite one; false when the statement fails.
std::optional<bool> ForEachSqliteRow(const QSqlDatabase& database, const QString& statement,
                                     const std::function<void(const SqliteValue&)>& value,
                                     const std::function<void()>& rowEnd);
