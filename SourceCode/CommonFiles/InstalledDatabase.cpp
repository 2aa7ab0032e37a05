#include "InstalledDatabase.h"

#include "DataLink.h"
#include "DeviceDatabase.h"
#include "DeviceDatabaseSettings.h"
#include "SubstanceDb.h"
#include "TraceLog.h"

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

HRESULT CInstalledDatabase::OpenAsNamedNow()
{
    m_connection.Close();
    const QString dataLinkPath = CDeviceDatabase::DataLinkPath();
    m_origin.BeforeOpen(dataLinkPath);
    const HRESULT hr = CDataLink::OpenReadOnlyWithJetFallback(
        dataLinkPath, CDeviceDatabase::ProgramFolder() + m_fileName,
        DeviceDatabaseSettings::Password(m_passwordValueName, m_defaultPassword), m_connection);
    if (FAILED(hr)) {
        OSR_ERROR("CInstalledDatabase::Open('%s') failed 0x%08X", qUtf8Printable(m_fileName),
                  static_cast<unsigned>(hr));
        m_connection.Close();
        m_origin.Forget();
        return hr;
    }
    m_origin.Opened(m_connection);
    return hr;
}

void CInstalledDatabase::Close()
{
    m_followed = false;
    m_connection.Close();
    m_origin.Forget();
}

bool CInstalledDatabase::IsStillTheOneOpened() const
{
    return m_origin.StillReaches(m_connection, CDeviceDatabase::DataLinkPath());
}

bool CInstalledDatabase::FollowInstalledFile()
{
    if (!m_followed || IsStillTheOneOpened())
        return false;
    OSR_TRACE("'%s' is opened anew", qUtf8Printable(m_fileName));
    OpenAsNamedNow();
    return true;
}

void FollowInstalledDatabases()
{
    g_substanceDb.FollowInstalledFile();
    g_osrDb.FollowInstalledFile();
}
