#pragma once
// One open Qt SQL connection under a name of its own. Closing (or destroying) the object
// closes the connection and removes its name; queries made on it must be gone by then.

#include <QSqlDatabase>
#include <QString>

class CDatabaseConnection
{
public:
    CDatabaseConnection() = default;
    ~CDatabaseConnection() { Close(); }
    CDatabaseConnection(const CDatabaseConnection&) = delete;
    CDatabaseConnection& operator=(const CDatabaseConnection&) = delete;
    CDatabaseConnection(CDatabaseConnection&& other) noexcept;
    CDatabaseConnection& operator=(CDatabaseConnection&& other) noexcept;

    bool IsOpen() const;
    // The connection; an invalid QSqlDatabase when none is held.
    QSqlDatabase Database() const;
    const QString& ConnectionName() const { return m_connectionName; }
    // "QSQLITE", "QPSQL", "QODBC", or empty.
    QString DriverName() const;
    bool IsReadOnly() const { return m_readOnly; }

    void Close();

    // Takes over a connection opened under connectionName (the previous one is closed).
    void Adopt(const QString& connectionName, bool readOnly);
    // A connection name no other connection of the process uses.
    static QString NewConnectionName();

private:
    QString m_connectionName;
    bool m_readOnly = false;
};
