/*
 * Translates between the connection string of a data link file and the per-engine fields of the
 * connection dialog. Load resets to the defaults and reads the file through CDataLink;
 * FromConnectionString keeps every parsed pair in m_read and routes "Data Source" into the field
 * of the engine it read. ToConnectionString starts from m_read, so keys that no field covers are
 * kept, and then sets or removes each field key according to the current engine. Provider and
 * ToConnectionString depend on m_read and m_readEngine, so a save reflects the last read.
 */
#include "DataLinkSettings.h"

#include <QDir>
#include <QFileInfo>

#include "CalibrationStringIds.h"
#include "TextCodec.h"
#include "TraceLog.h"

namespace {

// The connection string keys that the fields map to.
const QString kProvider = QStringLiteral("Provider");
const QString kDataSource = QStringLiteral("Data Source");
const QString kPort = QStringLiteral("Port");
const QString kInitialCatalog = QStringLiteral("Initial Catalog");
const QString kUserId = QStringLiteral("User ID");
const QString kPassword = QStringLiteral("Password");
const QString kExtendedProperties = QStringLiteral("Extended Properties");

// Sets the key when it belongs to the engine and has a value, else removes it.
void Put(CConnectionString& settings, const QString& key, bool belongs, const QString& value)
{
    // An empty value removes the key even when it belongs to the engine, so clearing a field also
    // drops its key from the file.
    if (belongs && !value.isEmpty())
        settings.Set(key, value);
    else
        settings.Remove(key);
}

} // namespace

CDataLinkSettings CDataLinkSettings::Defaults(const QString& dataLinkPath)
{
    CDataLinkSettings settings;
    // completeBaseName drops only the last suffix, so "Line.udl" gives "Line.db" and "a.b.udl"
    // gives "a.b.db".
    settings.File = QFileInfo(dataLinkPath).completeBaseName() + QStringLiteral(".db");
    return settings;
}

HRESULT CDataLinkSettings::Load(const QString& dataLinkPath)
{
    *this = Defaults(dataLinkPath);
    QString text;
    HRESULT hr = CDataLink::ReadFile(dataLinkPath, &text);
    // A missing file or E_FAIL leaves the defaults in place and is reported as S_FALSE; any other
    // failure code is returned unchanged, also with the defaults.
    if (hr == STG_E_FILENOTFOUND || hr == E_FAIL)
        hr = S_FALSE;
    else if (SUCCEEDED(hr) && !FromConnectionString(text))
        hr = E_INVALIDARG;
    // Only the path, the engine and the result code are logged, never the login.
    OSR_TRACE("CDataLinkSettings::Load %s engine=%d hr=0x%08X", ToCp1252(dataLinkPath).c_str(),
              static_cast<int>(Engine), static_cast<unsigned>(hr));
    return hr;
}

bool CDataLinkSettings::Save(const QString& dataLinkPath) const
{
    if (!CDataLink::WriteFile(dataLinkPath, ToConnectionString())) {
        OSR_ERROR("CDataLinkSettings::Save %s FAILED", ToCp1252(dataLinkPath).c_str());
        return false;
    }
    OSR_TRACE("CDataLinkSettings::Save %s engine=%d", ToCp1252(dataLinkPath).c_str(), static_cast<int>(Engine));
    return true;
}

bool CDataLinkSettings::FromConnectionString(const QString& text)
{
    // Even an invalid string leaves the pairs that were parsed in m_read, and the engine and
    // fields are still filled from them.
    const bool valid = m_read.Parse(text);
    m_readEngine = CDataLink::EngineOfProvider(m_read.Value(kProvider));
    Engine = m_readEngine;
    const QString source = m_read.Value(kDataSource);
    // All three are cleared, so that only the field of the read engine holds the source.
    File = Host = DataSource = QString();
    m_odbcFromExtendedProperties = false;
    switch (Engine) {
    case DataLinkEngine::Sqlite:
        File = source;
        break;
    case DataLinkEngine::PostgreSql:
        Host = source;
        break;
    case DataLinkEngine::Odbc:
        // The ODBC layer takes the connection string in place of the name when there is one.
        m_odbcFromExtendedProperties = !m_read.Value(kExtendedProperties).isEmpty();
        DataSource = m_odbcFromExtendedProperties ? m_read.Value(kExtendedProperties) : source;
        break;
    case DataLinkEngine::Unknown:
        DataSource = source;
        break;
    }
    // These fields are read for every engine; ToConnectionString later drops those that do not
    // belong to the engine being saved.
    Port = m_read.Value(kPort);
    Database = m_read.Value(kInitialCatalog);
    User = m_read.Value(kUserId);
    Password = m_read.Value(kPassword);
    return valid;
}

QString CDataLinkSettings::ToConnectionString() const
{
    // Starting from the read pairs keeps any key that no field covers.
    CConnectionString settings = m_read;
    settings.Set(kProvider, Provider());
    const bool sqlite = Engine == DataLinkEngine::Sqlite;
    const bool postgreSql = Engine == DataLinkEngine::PostgreSql;
    // A provider this program does not know keeps what it had.
    const bool unknown = Engine == DataLinkEngine::Unknown;
    const bool odbcByExtendedProperties = Engine == DataLinkEngine::Odbc && m_odbcFromExtendedProperties;
    if (odbcByExtendedProperties)
        Put(settings, kExtendedProperties, true, DataSource.trimmed());
    else
        Put(settings, kDataSource, true, sqlite ? File.trimmed() : postgreSql ? Host.trimmed() : DataSource.trimmed());
    // When PostgreSQL is switched to SQLite, for example, "Port", "Initial Catalog", "User ID" and
    // "Password" are all removed, and "Data Source" becomes the file name.
    Put(settings, kPort, postgreSql || unknown, Port.trimmed());
    Put(settings, kInitialCatalog, postgreSql || unknown, Database.trimmed());
    // The login is written untrimmed, so leading or trailing spaces in a password are kept.
    Put(settings, kUserId, !sqlite, User);
    Put(settings, kPassword, !sqlite, Password);
    return settings.ToString();
}

unsigned CDataLinkSettings::Check() const
{
    switch (Engine) {
    case DataLinkEngine::Sqlite:
        return File.trimmed().isEmpty() ? IDS_NO_FILE : 0;
    case DataLinkEngine::PostgreSql: {
        if (Host.trimmed().isEmpty() || Database.trimmed().isEmpty())
            return IDS_NO_SERVER;
        // An empty port is accepted and is omitted from the connection string.
        if (Port.trimmed().isEmpty())
            return 0;
        bool number = false;
        const int port = Port.trimmed().toInt(&number);
        // "5432" passes; "0", "70000" and "54a" all give IDS_BAD_PORT.
        return number && port > 0 && port <= 65535 ? 0 : IDS_BAD_PORT;
    }
    case DataLinkEngine::Odbc:
        return DataSource.trimmed().isEmpty() ? IDS_NO_DATA_SOURCE : 0;
    // A provider this program cannot open is not checked, so it saves as it was read.
    case DataLinkEngine::Unknown:
        break;
    }
    return 0;
}

QString CDataLinkSettings::Provider() const
{
    const QString read = m_read.Value(kProvider).trimmed();
    // The read provider is written back verbatim while the engine is the one that was read; after
    // a switch, for example to ODBC, the engine's own name "MSDASQL" is written instead.
    if (Engine == m_readEngine && !read.isEmpty())
        return read;
    switch (Engine) {
    case DataLinkEngine::PostgreSql:
        return QStringLiteral("PostgreSQL");
    case DataLinkEngine::Odbc:
        return QStringLiteral("MSDASQL");
    case DataLinkEngine::Sqlite:
    case DataLinkEngine::Unknown:
        break;
    }
    // SQLite, and Unknown when no provider was read, fall through to "SQLite".
    return QStringLiteral("SQLite");
}

QString CDataLinkSettings::AbsoluteFile(const QString& dataLinkPath) const
{
    // A relative name is resolved against the data link file's folder; an absolute one stays as it
    // is.
    return QFileInfo(dataLinkPath).absoluteDir().absoluteFilePath(File.trimmed());
}

QString CDataLinkSettings::FileNameFor(const QString& chosenPath, const QString& dataLinkPath)
{
    const QFileInfo chosen(chosenPath);
    // A file chosen in the data link file's folder is kept by its bare name, for example
    // "line.db"; a file anywhere else keeps its absolute path.
    if (chosen.absoluteDir() == QFileInfo(dataLinkPath).absoluteDir())
        return chosen.fileName();
    return chosen.absoluteFilePath();
}
