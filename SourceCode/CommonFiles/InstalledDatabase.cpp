#include "InstalledDatabase.h"

#include "DataLink.h"
#include "DeviceDatabase.h"
#include "DeviceDatabaseSettings.h"
#include "SqlCallBound.h"
#include "SubstanceDb.h"
#include "TraceLog.h"

namespace {

// The uses open on this thread, and the serial of the outermost one (never 0 while one is open).
thread_local int t_useDepth = 0;
thread_local unsigned t_useSerial = 0;

} // namespace

CInstalledDatabase::Use::Use()
{
    if (t_useDepth++ == 0 && ++t_useSerial == 0)
        t_useSerial = 1;
}

CInstalledDatabase::Use::~Use()
{
    --t_useDepth;
}

void CInstalledDatabase::FoundSilent()
{
    m_silent = true;
    m_silentInUse = t_useDepth > 0 ? t_useSerial : 0;
}

bool CInstalledDatabase::FoundSilentInThisUse() const
{
    return m_silent && !IsOpen() && m_silentInUse != 0 && t_useDepth > 0 && m_silentInUse == t_useSerial;
}

HRESULT CInstalledDatabase::Open(const QString& fileName, const QString& passwordValueName,
                                 const QString& defaultPassword)
{
    Close();
    m_fileName = fileName;
    m_passwordValueName = passwordValueName;
    m_defaultPassword = defaultPassword;
    m_followed = true;
    return OpenAsNamedNow();
}

HRESULT CInstalledDatabase::OpenWithoutDataLink(const QString& connectionString, const QString& fileName,
                                                const QString& passwordValueName, const QString& defaultPassword)
{
    Close();
    m_fileName = fileName;
    m_passwordValueName = passwordValueName;
    m_defaultPassword = defaultPassword;
    m_throughDataLink = false;
    m_connectionString = connectionString;
    m_followed = true;
    return OpenAsNamedNow();
}

QString CInstalledDatabase::DataLinkPathNow() const
{
    return m_throughDataLink ? CDeviceDatabase::DataLinkPath() : QString();
}

HRESULT CInstalledDatabase::OpenAsNamedNow()
{
    const int passedBefore = CSqlCallBound::PassedOnThisThread();
    m_connection.Close();
    const QString dataLinkPath = DataLinkPathNow();
    m_origin.BeforeOpen(dataLinkPath);
    const QString filePath = CDeviceDatabase::ProgramFolder() + m_fileName;
    const QString password = DeviceDatabaseSettings::Password(m_passwordValueName, m_defaultPassword);
    HRESULT hr = E_FAIL;
    if (m_throughDataLink) {
        hr = CDataLink::OpenReadOnlyWithJetFallback(dataLinkPath, filePath, password, m_connection);
    } else {
        if (!m_connectionString.isEmpty()) {
            DataLinkOptions readOnly;
            readOnly.readOnly = true;
            hr = CDataLink::Open(m_connectionString, m_connection, readOnly);
        }
        if (FAILED(hr))
            hr = CDataLink::OpenJetReadOnly(filePath, password, m_connection);
    }
    if (FAILED(hr)) {
        OSR_ERROR("CInstalledDatabase::Open('%s') failed 0x%08X", qUtf8Printable(m_fileName),
                  static_cast<unsigned>(hr));
        // What it was opened through stays known: the server that a use found silent.
        m_connection.Close();
        m_silent = false;
        if (CSqlCallBound::PassedOnThisThread() != passedBefore)
            FoundSilent();
        return hr;
    }
    m_silent = false;
    m_origin.Opened(m_connection);
    return hr;
}

void CInstalledDatabase::Close()
{
    m_followed = false;
    m_silent = false;
    m_throughDataLink = true;
    m_connectionString.clear();
    m_connection.Close();
    m_origin.Forget();
}

bool CInstalledDatabase::ReachesAServerThroughTheDataLink() const
{
    return m_followed && m_throughDataLink && m_origin.ThroughDataLinkToAServer();
}

void CInstalledDatabase::LetGo()
{
    OSR_WARNING("'%s': the server does not answer", qUtf8Printable(m_fileName));
    m_connection.Close();
    FoundSilent();
}

bool CInstalledDatabase::IsStillTheOneOpened() const
{
    return m_origin.StillReaches(m_connection, DataLinkPathNow());
}

bool CInstalledDatabase::FollowInstalledFile(const std::function<void()>& beforeClosing)
{
    if (!m_followed || FoundSilentInThisUse())
        return false;
    const CDatabaseOrigin::Reach reach = m_origin.Check(m_connection, DataLinkPathNow());
    if (reach == CDatabaseOrigin::Reach::Reaches)
        return false;
    if (beforeClosing)
        beforeClosing();
    if (reach == CDatabaseOrigin::Reach::Silent) {
        // This use has waited for the server once: a new connection would wait again. Closed,
        // the next use opens it anew.
        LetGo();
        return true;
    }
    OSR_TRACE("'%s' is opened anew", qUtf8Printable(m_fileName));
    OpenAsNamedNow();
    return true;
}

bool CInstalledDatabase::Read(const std::function<bool(const QSqlDatabase&)>& read, bool* reopened)
{
    // A server found silent is asked again by the next use (a page shown, a run), not by
    // each read meanwhile.
    if (m_silent && !IsOpen())
        return read(Session());
    const int passedBefore = CSqlCallBound::PassedOnThisThread();
    bool opened = FollowInstalledFile();
    // On a closed connection the read fails and says what it could not read.
    bool ok = read(Session());
    // Asked again once on a connection opened anew, unless this read has already waited for
    // a server that did not answer.
    if (!ok && !opened && m_followed && CSqlCallBound::PassedOnThisThread() == passedBefore && !IsStillTheOneOpened()) {
        OSR_TRACE("'%s' is opened anew for a read that failed", qUtf8Printable(m_fileName));
        opened = true;
        ok = SUCCEEDED(OpenAsNamedNow()) && read(Session());
    }
    // A read that waited for a server that did not answer found it silent: the rest of the use
    // does not wait for it again.
    if (!ok && !m_silent && m_followed && CSqlCallBound::PassedOnThisThread() != passedBefore)
        LetGo();
    if (reopened)
        *reopened = opened;
    return ok;
}

void FollowInstalledDatabases()
{
    // Both are reached through the one data link: a server that has let its bound pass for the
    // one (just now, or earlier in the same use) is not waited for again for the other.
    const bool oneServer =
        g_osrDb.ReachesAServerThroughTheDataLink() && g_substanceDb.ReachesAServerThroughTheDataLink();
    if (oneServer && g_osrDb.FoundSilentInThisUse()) {
        g_substanceDb.LetGo();
        return;
    }
    const int passedBefore = CSqlCallBound::PassedOnThisThread();
    g_substanceDb.FollowInstalledFile();
    if (oneServer && !g_substanceDb.IsOpen() &&
        (CSqlCallBound::PassedOnThisThread() != passedBefore || g_substanceDb.FoundSilentInThisUse())) {
        g_osrDb.LetGo();
        return;
    }
    g_osrDb.FollowInstalledFile();
}
