#include "DatabaseOrigin.h"

#include <QDir>
#include <QFile>
#include <QSqlDriver>
#include <QSqlQuery>
#include <algorithm>
#include <sys/stat.h>

#include "DataLink.h"
#include "SqlCallBound.h"
#include "SqlHelpers.h"

namespace {

// Whether a server's session still answers.
const QString kSessionProbe = QStringLiteral("SELECT 1");
// A server that is there answers the probe at once. A short bound leaves the open that
// follows a silent probe its own time within a call that a client of the core waits for.
constexpr int kSessionProbeBoundMilliseconds = 5000;

} // namespace

void CDatabaseOrigin::BeforeOpen(const QString& dataLinkPath)
{
    m_dataLink = dataLinkPath.isEmpty() ? DataLinkState{} : DataLinkStateOf(dataLinkPath);
    m_file.reset();
}

void CDatabaseOrigin::Opened(const CDatabaseConnection& connection)
{
    const QSqlDatabase database = connection.Database();
    m_file = EngineOf(database) == SqlEngine::SQLite ? HeldFileIdentity(database.databaseName()) : std::nullopt;
}

void CDatabaseOrigin::Forget()
{
    m_dataLink = {};
    m_file.reset();
}

bool CDatabaseOrigin::StillReaches(const CDatabaseConnection& connection, const QString& dataLinkPath) const
{
    const QSqlDriver* driver = connection.IsOpen() ? connection.Database().driver() : nullptr;
    return Probe(connection, dataLinkPath, std::min(kSessionProbeBoundMilliseconds, CSqlCallBound::BoundOf(driver))) ==
           Reach::Reaches;
}

CDatabaseOrigin::Reach CDatabaseOrigin::Check(const CDatabaseConnection& connection, const QString& dataLinkPath) const
{
    // The probe is the one wait of a use that finds its server silent: the link's own time.
    const QSqlDriver* driver = connection.IsOpen() ? connection.Database().driver() : nullptr;
    return Probe(connection, dataLinkPath, CSqlCallBound::BoundOf(driver));
}

CDatabaseOrigin::Reach CDatabaseOrigin::Probe(const CDatabaseConnection& connection, const QString& dataLinkPath,
                                              int boundMilliseconds) const
{
    if (!connection.IsOpen())
        return Reach::Lost;
    if (!dataLinkPath.isEmpty() && !(DataLinkStateOf(dataLinkPath) == m_dataLink))
        return Reach::Lost;
    const QSqlDatabase database = connection.Database();
    if (EngineOf(database) == SqlEngine::SQLite)
        return m_file && FileIdentityOf(database.databaseName()) == m_file ? Reach::Reaches : Reach::Lost;
    QSqlQuery probe(database);
    CSqlCallBound bound(database.driver(), boundMilliseconds);
    if (ExecuteBound(probe, kSessionProbe))
        return Reach::Reaches;
    return bound.Disarm() ? Reach::Silent : Reach::Lost;
}

CDatabaseOrigin::DataLinkState CDatabaseOrigin::DataLinkStateOf(const QString& dataLinkPath)
{
    // A data link that cannot be read is not the same as none: the open reports it.
    DataLinkState state;
    state.read = CDataLink::ReadFile(dataLinkPath, &state.text);
    if (FAILED(state.read))
        state.text.clear();
    return state;
}

std::optional<CDatabaseOrigin::FileIdentity> CDatabaseOrigin::FileIdentityOf(const QString& path)
{
    struct stat status
    {
    };
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return std::nullopt;
    return FileIdentity{status.st_dev, status.st_ino};
}

std::optional<CDatabaseOrigin::FileIdentity> CDatabaseOrigin::HeldFileIdentity(const QString& path)
{
    // The file at the path is the one opened only when this process holds it: one replaced
    // between the open and this look is held by none of its descriptors, and the next use
    // opens the database again.
    const std::optional<FileIdentity> named = FileIdentityOf(path);
    if (!named)
        return std::nullopt;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString& descriptor : descriptors.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        if (FileIdentityOf(descriptors.filePath(descriptor)) == named)
            return named;
    }
    return std::nullopt;
}
