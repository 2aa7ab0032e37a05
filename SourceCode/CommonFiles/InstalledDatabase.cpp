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
    m_throughDataLink = true;
    m_connectionString.clear();
    m_connection.Close();
    m_origin.Forget();
}

bool CInstalledDatabase::IsStillTheOneOpened() const
{
    return m_origin.StillReaches(m_connection, DataLinkPathNow());
}

bool CInstalledDatabase::FollowInstalledFile(const std::function<void()>& beforeClosing)
{
    if (!m_followed || IsStillTheOneOpened())
        return false;
    OSR_TRACE("'%s' is opened anew", qUtf8Printable(m_fileName));
    if (beforeClosing)
        beforeClosing();
    OpenAsNamedNow();
    return true;
}

void FollowInstalledDatabases()
{
    g_substanceDb.FollowInstalledFile();
    g_osrDb.FollowInstalledFile();
}
