/*
 * Records what a connection reached when it was opened and compares that later. BeforeOpen clears
 * the record and keeps the data link's connection string, and Opened adds the device and inode of
 * an SQLite file. IsStillTheOneOpened checks the link text, then the file identity for SQLite or a
 * bounded "SELECT 1" for a server. BeforeOpen must come before Opened, since it clears what Opened
 * stores.
 */
#include "DatabaseIdentity.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <sys/stat.h>

#include "DataLink.h"
#include "DatabaseConnection.h"
#include "SqlHelpers.h"

namespace {

// Whether a server's session still answers.
const QString kSessionProbe = QStringLiteral("SELECT 1");

} // namespace

void CDatabaseIdentity::BeforeOpen(const QString& dataLinkPath)
{
    Clear();
    if (!dataLinkPath.isEmpty())
        m_dataLinkText = DataLinkText(dataLinkPath);
}

void CDatabaseIdentity::Opened(const CDatabaseConnection& connection)
{
    const QSqlDatabase database = connection.Database();
    if (EngineOf(database) == SqlEngine::SQLite)
        m_file = HeldFileIdentity(database.databaseName());
}

void CDatabaseIdentity::Clear()
{
    m_dataLinkText.clear();
    m_file.reset();
}

std::optional<CDatabaseIdentity::FileIdentity> CDatabaseIdentity::FileIdentityOf(const QString& path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<CDatabaseIdentity::FileIdentity> CDatabaseIdentity::HeldFileIdentity(const QString& path)
{
    // The file at the path is the one opened only when this process holds it: one replaced
    // between the open and this look is held by none of its descriptors, and the next look
    // finds the connection superseded.
    const std::optional<FileIdentity> named = FileIdentityOf(path);
    if (!named)
        return std::nullopt;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    // stat on each /proc/self/fd entry gives the file that descriptor holds. A file renamed into
    // place after the open has an inode no descriptor holds, so the result is empty.
    for (const QString& descriptor : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (FileIdentityOf(descriptors.filePath(descriptor)) == named)
            return named;
    }
    return std::nullopt;
}

QString CDatabaseIdentity::DataLinkText(const QString& dataLinkPath)
{
    QString text;
    // A missing or unreadable link gives empty text, so a link missing at the open and still
    // missing now compares equal.
    if (FAILED(CDataLink::ReadFile(dataLinkPath, &text)))
        text.clear();
    return text;
}

bool CDatabaseIdentity::IsStillTheOneOpened(const CDatabaseConnection& connection, const QString& dataLinkPath) const
{
    if (!connection.IsOpen())
        return false;
    if (!dataLinkPath.isEmpty() && DataLinkText(dataLinkPath) != m_dataLinkText)
        return false;
    const QSqlDatabase database = connection.Database();
    if (EngineOf(database) == SqlEngine::SQLite)
        return m_file && FileIdentityOf(database.databaseName()) == m_file;
    QSqlQuery probe(database);
    return ExecuteBound(probe, kSessionProbe);
}
