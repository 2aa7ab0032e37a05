/*
 * Owns one named Qt SQL connection: Adopt takes over a name registered elsewhere, and Close closes
 * the connection and removes the name. The destructor and move assignment both run Close. An empty
 * name means nothing is held, so moves clear the source's name and its later Close does nothing.
 */
#include "DatabaseConnection.h"

#include <atomic>

CDatabaseConnection::CDatabaseConnection(CDatabaseConnection&& other) noexcept
    : m_connectionName(std::move(other.m_connectionName)), m_readOnly(other.m_readOnly)
{
    other.m_connectionName.clear();
}

CDatabaseConnection& CDatabaseConnection::operator=(CDatabaseConnection&& other) noexcept
{
    if (this != &other) {
        Close();
        m_connectionName = std::move(other.m_connectionName);
        m_readOnly = other.m_readOnly;
        other.m_connectionName.clear();
    }
    return *this;
}

bool CDatabaseConnection::IsOpen() const
{
    return !m_connectionName.isEmpty() && Database().isOpen();
}

QSqlDatabase CDatabaseConnection::Database() const
{
    if (m_connectionName.isEmpty())
        return {};
    return QSqlDatabase::database(m_connectionName, false);
}

QString CDatabaseConnection::DriverName() const
{
    return m_connectionName.isEmpty() ? QString() : Database().driverName();
}

void CDatabaseConnection::Close()
{
    if (m_connectionName.isEmpty())
        return;
    {
        // The scope ends this handle before removeDatabase, which expects no QSqlDatabase copies
        // to remain.
        QSqlDatabase database = QSqlDatabase::database(m_connectionName, false);
        database.close();
    }
    QSqlDatabase::removeDatabase(m_connectionName);
    m_connectionName.clear();
    m_readOnly = false;
}

void CDatabaseConnection::Adopt(const QString& connectionName, bool readOnly)
{
    Close();
    m_connectionName = connectionName;
    m_readOnly = readOnly;
}

QString CDatabaseConnection::NewConnectionName()
{
    static std::atomic<unsigned> counter{0};
    // The first name ends in "-1"; the atomic counter keeps names distinct across threads.
    return QStringLiteral("osr-connection-%1").arg(++counter);
}
