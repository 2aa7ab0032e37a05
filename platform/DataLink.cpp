/*
 * Turns a data link file or a connection string into an open Qt SQL connection. OpenFile reads the
 * file through ReadRegularFile and DecodeDataLinkText, keeps the first connection-string line and
 * passes it to Open. Open parses that line, decides read-only from the options and "Mode", and
 * picks OpenSqlite or OpenServer by the provider's engine. Both openers register a fresh
 * connection name through PendingConnection, which removes the name again on every early return
 * and hands it to the caller's CDatabaseConnection only after the open and its checks succeeded.
 * HResultFromSqlError maps Qt SQL errors to OLE DB style codes, and the Jet helpers build strings
 * that end up on the SQLite path.
 */
#include "DataLink.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringDecoder>
#include <QStringEncoder>
#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "AtomicFile.h"
#include "ConnectionString.h"
#include "SqlCallBound.h"
#include "TextCodec.h"

namespace {

// The wait used for servers whose link has no usable "Connect Timeout"; one value for the whole
// process, changed only through SetDefaultConnectTimeout.
int s_defaultConnectTimeout = CDataLink::kDefaultConnectTimeoutSeconds;

// A data link holds one line of a few hundred bytes; a larger file is no data link.
constexpr qint64 kMaxDataLinkBytes = 64 * 1024;

// "Read", "ReadWrite", "Read|Share Deny Write" or the numeric form (1 read, 2 write, 3 both).
bool ModeIsReadOnly(const QString& mode)
{
    // toInt with base 0 also takes "0x3" style values; only the two low bits are looked at, so "1"
    // is read-only while "3" (read and write) is not.
    bool numeric = false;
    const int value = mode.trimmed().toInt(&numeric, 0);
    if (numeric)
        return (value & 3) == 1;
    // Tokens are compared whole: in "Read|Share Deny Write" the token "Share Deny Write" is
    // neither "Write" nor "ReadWrite", so that mode counts as read-only. A write token wins
    // wherever it stands.
    bool read = false;
    for (const QString& part : mode.split('|')) {
        const QString token = part.trimmed();
        if (token.compare(QLatin1String("Read"), Qt::CaseInsensitive) == 0)
            read = true;
        else if (token.compare(QLatin1String("ReadWrite"), Qt::CaseInsensitive) == 0 ||
                 token.compare(QLatin1String("Write"), Qt::CaseInsensitive) == 0)
            return false;
    }
    // False for an empty or unrecognised mode such as "Share Deny None", so a link without "Mode"
    // opens for writing unless the caller forces read-only.
    return read;
}

QString DecodeDataLinkText(const QByteArray& bytes)
{
    // A byte-order mark picks the encoding and is dropped before decoding; without one the bytes
    // are tried as UTF-8 first.
    if (bytes.startsWith("\xFF\xFE"))
        return QStringDecoder(QStringConverter::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF"))
        return QStringDecoder(QStringConverter::Utf16BE).decode(bytes.mid(2));
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringConverter::Utf8);
    const QString text = utf8.decode(bytes);
    // A single invalid UTF-8 sequence makes the whole text be read as Windows-1252 instead.
    if (!utf8.hasError())
        return text;
    return FromCp1252(std::string_view(bytes.constData(), static_cast<std::size_t>(bytes.size())));
}

// Adds a Qt connection, hands it to the caller's object when it opened.
struct PendingConnection
{
    // The name is registered at construction, so every return after this point goes through the
    // destructor, which closes and removes it unless HandTo took it.
    explicit PendingConnection(const QString& driver) : name(CDatabaseConnection::NewConnectionName())
    {
        QSqlDatabase::addDatabase(driver, name);
    }
    // Callers must let their own QSqlDatabase copies go before this runs; in OpenSqlite and
    // OpenServer the local database is declared after pending and so is destroyed first.
    ~PendingConnection()
    {
        if (!name.isEmpty()) {
            QSqlDatabase::database(name, false).close();
            QSqlDatabase::removeDatabase(name);
        }
    }
    QSqlDatabase Database() const { return QSqlDatabase::database(name, false); }
    void HandTo(CDatabaseConnection& connection, bool readOnly)
    {
        connection.Adopt(name, readOnly);
        // Clearing the name tells the destructor that the connection now belongs to connection and
        // must stay open.
        name.clear();
    }
    QString name;
};

HRESULT OpenSqlite(const CConnectionString& settings, bool readOnly, const DataLinkOptions& options,
                   CDatabaseConnection& connection)
{
    QString path = settings.Value(QStringLiteral("Data Source")).trimmed();
    if (path.isEmpty())
        return STG_E_FILENOTFOUND;
    // A relative "Data Source" is joined to baseFolder (from OpenFile, the data link's folder);
    // with no baseFolder it stays relative to the working folder.
    if (QFileInfo(path).isRelative() && !options.baseFolder.isEmpty())
        path = QDir(options.baseFolder).filePath(path);
    const QFileInfo file(path);
    if (file.isDir())
        return STG_E_FILENOTFOUND;
    // A missing file is created only when the caller asked for it and the open is writable; a
    // read-only open of a missing file fails here instead of leaving an empty database behind.
    if (!file.exists() && (readOnly || !options.createMissingFile))
        return STG_E_FILENOTFOUND;
    // A pipe or a device would hold the opening thread until someone writes to it.
    if (file.exists() && (!file.isFile() || !file.isReadable()))
        return E_ACCESSDENIED;

    PendingConnection pending(QStringLiteral("QSQLITE"));
    QSqlDatabase database = pending.Database();
    database.setDatabaseName(path);
    // SQLite itself then refuses writes, on top of the read-only flag handed on through HandTo.
    if (readOnly)
        database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
    if (!database.open())
        return CDataLink::HResultFromSqlError(database.lastError());
    // SQLite reads the file header only on the first statement.
    {
        // Opening succeeds even on a file that is no database; this query reads the header, so
        // such a file fails here and its error goes through HResultFromSqlError.
        QSqlQuery probe(database);
        if (!probe.exec(QStringLiteral("SELECT count(*) FROM sqlite_master")))
            return CDataLink::HResultFromSqlError(probe.lastError());
    }
    pending.HandTo(connection, readOnly);
    return S_OK;
}

// The "key=value;" pairs of an ODBC connection string; a value may stand in braces.
QList<QPair<QString, QString>> OdbcPairs(const QString& text)
{
    QList<QPair<QString, QString>> pairs;
    qsizetype at = 0;
    // Each pass consumes one segment up to the next ';' outside braces. Example: "A={b;c}d;E=f"
    // yields ("A","b;c") then ("E","f"): the braces protect the ';' inside them, and the "d"
    // between '}' and ';' is dropped.
    while (at < text.size()) {
        const qsizetype equals = text.indexOf('=', at);
        const qsizetype semicolon = text.indexOf(';', at);
        // A segment with no '=' before its ';' is kept with an empty key, so it matches none of
        // the keys IsAllowedOdbcConnection refuses.
        if (equals < 0 || (semicolon >= 0 && semicolon < equals)) {
            const QString bare = text.mid(at, semicolon < 0 ? -1 : semicolon - at).trimmed();
            if (!bare.isEmpty())
                pairs.append({QString(), bare});
            if (semicolon < 0)
                break;
            at = semicolon + 1;
            continue;
        }
        const QString key = text.mid(at, equals - at).trimmed();
        qsizetype valueStart = equals + 1;
        while (valueStart < text.size() && text[valueStart].isSpace())
            ++valueStart;
        qsizetype end;
        QString value;
        if (valueStart < text.size() && text[valueStart] == '{') {
            const qsizetype close = text.indexOf('}', valueStart);
            end = close < 0 ? text.size() : close + 1;
            // An unclosed brace takes the rest of the text as the value. Braced values are not
            // trimmed; plain ones are.
            value = text.mid(valueStart + 1, (close < 0 ? text.size() : close) - valueStart - 1);
            const qsizetype next = text.indexOf(';', end);
            end = next < 0 ? text.size() : next;
        } else {
            const qsizetype next = text.indexOf(';', valueStart);
            end = next < 0 ? text.size() : next;
            value = text.mid(valueStart, end - valueStart).trimmed();
        }
        pairs.append({key, value});
        at = end + 1;
    }
    return pairs;
}

// The driver names registered with the system's ODBC driver manager.
QStringList RegisteredOdbcDrivers()
{
    // ODBCSYSINI moves the driver manager's configuration folder; without it "/etc" is used. A
    // missing or unreadable file gives an empty list, which makes every DRIVER key fail.
    const QByteArray folder = qgetenv("ODBCSYSINI");
    QFile file((folder.isEmpty() ? QStringLiteral("/etc") : QString::fromLocal8Bit(folder)) +
               QStringLiteral("/odbcinst.ini"));
    QStringList names;
    if (!file.open(QIODevice::ReadOnly))
        return names;
    // At most 1 MiB is read, and every bracketed section header counts as a name, whatever section
    // it opens.
    for (const QByteArray& raw : file.read(1 << 20).split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith('[') && line.endsWith(']'))
            names.append(line.mid(1, line.size() - 2).trimmed());
    }
    return names;
}

// A data link may name an ODBC source by DSN or a driver registered with the system, never a
// library by its path: the driver manager would load whatever file it names.
bool IsAllowedOdbcConnection(const QString& text)
{
    // Keys are trimmed and compared case-insensitively, and each DRIVER key rereads odbcinst.ini.
    // Example: "DRIVER={PostgreSQL Unicode};SERVER=h" passes only if a "[PostgreSQL Unicode]"
    // section exists, while "DRIVER=/tmp/x.so" fails on the '/'.
    for (const auto& [key, value] : OdbcPairs(text)) {
        if (key.compare(QLatin1String("FILEDSN"), Qt::CaseInsensitive) == 0 ||
            key.compare(QLatin1String("SAVEFILE"), Qt::CaseInsensitive) == 0)
            return false;
        if (key.compare(QLatin1String("DRIVER"), Qt::CaseInsensitive) == 0) {
            if (value.contains('/') || value.contains('\\'))
                return false;
            if (!RegisteredOdbcDrivers().contains(value.trimmed(), Qt::CaseInsensitive))
                return false;
        }
    }
    return true;
}

HRESULT OpenServer(const QString& driver, const CConnectionString& settings, bool readOnly,
                   CDatabaseConnection& connection)
{
    // A driver plugin missing from this Qt installation reports the same code as an unknown
    // provider.
    if (!QSqlDatabase::isDriverAvailable(driver))
        return REGDB_E_CLASSNOTREG;
    PendingConnection pending(driver);
    QSqlDatabase database = pending.Database();
    QStringList connectOptions;
    // Without a limit a server that takes the connection and never answers would hold the
    // caller for good.
    const int timeout = CDataLink::ConnectTimeoutSeconds(settings.Value(QStringLiteral("Connect Timeout")));
    if (driver == QLatin1String("QPSQL")) {
        database.setHostName(settings.Value(QStringLiteral("Data Source")));
        database.setDatabaseName(settings.Value(QStringLiteral("Initial Catalog")));
        const QString port = settings.Value(QStringLiteral("Port"));
        if (!port.isEmpty()) {
            bool valid = false;
            const int number = port.toInt(&valid);
            if (!valid || number <= 0 || number > 65535)
                return E_INVALIDARG;
            database.setPort(number);
        }
        // Each later call gets as long as the connect.
        connectOptions << QStringLiteral("connect_timeout=%1").arg(timeout);
        // A lock another session holds ends the statement with an error before our own bound
        // cuts the connection.
        QString serverOptions = QStringLiteral("-c lock_timeout=%1").arg(timeout * 1000 / 2);
        if (readOnly)
            serverOptions += QStringLiteral(" -c default_transaction_read_only=on");
        connectOptions << QStringLiteral("options='%1'").arg(serverOptions);
        CSqlCallBound::SetBoundOf(database.driver(), timeout * 1000);
    } else {
        const QString extended = settings.Value(QStringLiteral("Extended Properties"));
        // "Extended Properties" takes precedence; only when it is empty is "Data Source" used, as
        // a DSN.
        const QString odbc = extended.isEmpty() ? settings.Value(QStringLiteral("Data Source")) : extended;
        if (!IsAllowedOdbcConnection(odbc))
            return E_ACCESSDENIED;
        database.setDatabaseName(odbc);
        // The driver's own limits, where it keeps them: the login, and each request after it.
        connectOptions << QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(timeout)
                       << QStringLiteral("SQL_ATTR_CONNECTION_TIMEOUT=%1").arg(timeout);
        if (readOnly)
            connectOptions << QStringLiteral("SQL_ATTR_ACCESS_MODE=SQL_MODE_READ_ONLY");
    }
    // Both engines take user and password from the link, empty or not.
    database.setUserName(settings.Value(QStringLiteral("User ID")));
    database.setPassword(settings.Value(QStringLiteral("Password")));
    database.setConnectOptions(connectOptions.join(';'));
    // Disarm runs right after open(), whatever its result, and tells whether the bound cut the
    // attempt short.
    CSqlCallBound bound(database.driver(), CSqlCallBound::Opening{});
    const bool opened = database.open();
    const bool cut = bound.Disarm();
    if (!opened)
        return CDataLink::HResultFromSqlError(database.lastError());
    // The driver carries on past a failed statement of its own: a cut one leaves it open on a
    // lost connection.
    if (cut)
        return E_FAIL;
    pending.HandTo(connection, readOnly);
    return S_OK;
}

// The bytes of a regular file; a pipe or device is refused without waiting for a writer, and
// a file larger than a data link can be without being read.
HRESULT ReadRegularFile(const QString& path, QByteArray& bytes)
{
    // O_NONBLOCK keeps open() from waiting for a writer on a named pipe; O_CLOEXEC keeps the
    // descriptor out of child processes.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT || errno == ENOTDIR ? STG_E_FILENOTFOUND : E_ACCESSDENIED;
    struct stat status
    {
    };
    QFile file;
    // A folder is reported as not found, as OpenSqlite does for a folder path.
    if (::fstat(fd, &status) != 0 || S_ISDIR(status.st_mode)) {
        ::close(fd);
        return STG_E_FILENOTFOUND;
    }
    if (!S_ISREG(status.st_mode) || status.st_size > kMaxDataLinkBytes ||
        !file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return E_ACCESSDENIED;
    }
    // The file may grow after the look at its size.
    bytes = file.read(kMaxDataLinkBytes + 1);
    return bytes.size() > kMaxDataLinkBytes ? E_ACCESSDENIED : S_OK;
}

} // namespace

DataLinkEngine CDataLink::EngineOfProvider(const QString& provider)
{
    const QString name = provider.trimmed();
    // Jet maps to SQLite, so Jet connection strings open the named file as an SQLite database; any
    // provider not listed ends as REGDB_E_CLASSNOTREG in Open.
    if (name.isEmpty() || name.compare(QLatin1String("SQLite"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("Microsoft.Jet.OLEDB.4.0"), Qt::CaseInsensitive) == 0)
        return DataLinkEngine::Sqlite;
    if (name.compare(QLatin1String("PostgreSQL"), Qt::CaseInsensitive) == 0)
        return DataLinkEngine::PostgreSql;
    if (name.compare(QLatin1String("MSDASQL"), Qt::CaseInsensitive) == 0 ||
        name.compare(QLatin1String("ODBC"), Qt::CaseInsensitive) == 0)
        return DataLinkEngine::Odbc;
    return DataLinkEngine::Unknown;
}

HRESULT CDataLink::ReadFile(const QString& path, QString* connectionString)
{
    QByteArray bytes;
    const HRESULT hr = ReadRegularFile(path, bytes);
    if (FAILED(hr))
        return hr;
    const QString text = DecodeDataLinkText(bytes);
    // Lines are split on '\n' only; trimming removes the '\r' of CRLF files.
    for (const QString& rawLine : text.split('\n')) {
        QString line = rawLine;
        // NUL characters are removed before trimming, so a line made of them alone counts as
        // blank.
        line.remove(QChar(0));
        line = line.trimmed();
        // Example: of "[oledb]", "; Everything after...", "Provider=SQLite;Data Source=a.db", the
        // first two are skipped and the third is returned. With a null connectionString the call
        // still reports S_OK when such a line exists.
        if (line.isEmpty() || line.startsWith(';') || (line.startsWith('[') && line.endsWith(']')))
            continue;
        if (connectionString)
            *connectionString = line;
        return S_OK;
    }
    // Also the result for an empty file.
    return E_FAIL;
}

bool CDataLink::WriteFile(const QString& path, const QString& connectionString)
{
    // The header and comment lines are exactly the kinds ReadFile skips, so reading the file back
    // returns connectionString, trimmed.
    const QString text = QStringLiteral("[oledb]\r\n; Everything after this line is an OLE DB initstring\r\n") +
                         connectionString + QStringLiteral("\r\n");
    QStringEncoder encoder(QStringConverter::Utf16LE);
    // The byte-order mark comes first so that DecodeDataLinkText picks UTF-16LE when the file is
    // read back.
    const QByteArray bytes = QByteArray("\xFF\xFE", 2) + QByteArray(encoder.encode(text));
    return WriteFileAtomically(path, bytes, nullptr, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

HRESULT CDataLink::OpenFile(const QString& dataLinkPath, CDatabaseConnection& connection, DataLinkOptions options)
{
    // The connection is closed even when the file cannot be read, so on any failure the caller
    // holds nothing.
    connection.Close();
    QString connectionString;
    const HRESULT hr = ReadFile(dataLinkPath, &connectionString);
    if (FAILED(hr))
        return hr;
    if (options.baseFolder.isEmpty())
        options.baseFolder = QFileInfo(dataLinkPath).absolutePath();
    return Open(connectionString, connection, options);
}

HRESULT CDataLink::Open(const QString& connectionString, CDatabaseConnection& connection,
                        const DataLinkOptions& options)
{
    connection.Close();
    CConnectionString settings;
    if (!settings.Parse(connectionString))
        return E_INVALIDARG;
    // The caller's flag can only add read-only, never lift it.
    const bool readOnly = options.readOnly || ModeIsReadOnly(settings.Value(QStringLiteral("Mode")));
    switch (EngineOfProvider(settings.Value(QStringLiteral("Provider")))) {
    case DataLinkEngine::Sqlite:
        return OpenSqlite(settings, readOnly, options, connection);
    case DataLinkEngine::PostgreSql:
        return OpenServer(QStringLiteral("QPSQL"), settings, readOnly, connection);
    case DataLinkEngine::Odbc:
        return OpenServer(QStringLiteral("QODBC"), settings, readOnly, connection);
    case DataLinkEngine::Unknown:
        break;
    }
    return REGDB_E_CLASSNOTREG;
}

void CDataLink::SetDefaultConnectTimeout(int seconds)
{
    // Example: 30 gives 18, 10 gives 10, and 0 or -1 restore 15.
    s_defaultConnectTimeout =
        seconds > 0 ? std::min(seconds, kMaxConnectTimeoutSeconds) : kDefaultConnectTimeoutSeconds;
}

int CDataLink::ConnectTimeoutSeconds(const QString& value)
{
    const QString text = value.trimmed();
    bool valid = false;
    const qint64 seconds = text.toLongLong(&valid);
    if (valid)
        return seconds > 0 ? static_cast<int>(std::min<qint64>(seconds, kMaxConnectTimeoutSeconds))
                           : s_defaultConnectTimeout;
    // Digits too many for a number are a huge wait all the same.
    const bool digits =
        !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
    return digits ? kMaxConnectTimeoutSeconds : s_defaultConnectTimeout;
}

QString CDataLink::JetConnectionString(const QString& databasePath, const QString& mode, const QString& password)
{
    CConnectionString settings;
    settings.Set(QStringLiteral("Provider"), QStringLiteral("Microsoft.Jet.OLEDB.4.0"));
    settings.Set(QStringLiteral("Data Source"), databasePath);
    settings.Set(QStringLiteral("Mode"), mode);
    settings.Set(QStringLiteral("Persist Security Info"), QStringLiteral("False"));
    settings.Set(QStringLiteral("Jet OLEDB:Database Password"), password);
    return settings.ToString();
}

HRESULT CDataLink::OpenReadOnlyWithJetFallback(const QString& dataLinkPath, const QString& jetDatabasePath,
                                               const QString& password, CDatabaseConnection& connection)
{
    DataLinkOptions readOnly;
    readOnly.readOnly = true;
    // Opened as a data link file, so relative names in it count from its own folder.
    const HRESULT hr = OpenFile(dataLinkPath, connection, readOnly);
    // A data link that is there but fails is reported, never replaced unseen by the file.
    if (SUCCEEDED(hr) || hr != STG_E_FILENOTFOUND)
        return hr;
    return OpenJetReadOnly(jetDatabasePath, password, connection);
}

HRESULT CDataLink::OpenJetReadOnly(const QString& jetDatabasePath, const QString& password,
                                   CDatabaseConnection& connection)
{
    DataLinkOptions readOnly;
    readOnly.readOnly = true;
    HRESULT hr = E_FAIL;
    // ModeIsReadOnly takes both modes as read-only. The second is tried only when the first fails,
    // and each Open closes connection first, so a failure leaves it empty.
    for (const char* mode : {"Read", "Read|Share Deny Read|Share Deny Write"}) {
        hr = Open(JetConnectionString(jetDatabasePath, QString::fromLatin1(mode), password), connection, readOnly);
        if (SUCCEEDED(hr))
            return hr;
    }
    return hr;
}

HRESULT CDataLink::HResultFromSqlError(const QSqlError& error)
{
    // The checks run in order and the first match wins: PostgreSQL SQLSTATE codes, then SQLite's
    // result code, then words in the lowercased database and driver texts.
    const QString code = error.nativeErrorCode();
    const QString text = error.databaseText().toLower() + ' ' + error.driverText().toLower();
    // PostgreSQL reports SQLSTATE codes.
    if (code == QLatin1String("42P01"))
        return DB_E_NOTABLE;
    if (code == QLatin1String("42703"))
        return DB_E_PARAMNOTOPTIONAL;
    if (code == QLatin1String("42601"))
        return DB_E_ERRORSINCOMMAND;
    if (code == QLatin1String("28P01") || code == QLatin1String("28000"))
        return DB_SEC_E_AUTH_FAILED;
    // SQLite reports its result codes and says more in the text.
    if (code == QLatin1String("26") || text.contains(QLatin1String("file is not a database")))
        return STG_E_INVALIDHEADER;
    // Example: the database text "no such table: items" carries no code that matches above and
    // maps to DB_E_NOTABLE here.
    if (text.contains(QLatin1String("no such table")))
        return DB_E_NOTABLE;
    if (text.contains(QLatin1String("no such column")))
        return DB_E_PARAMNOTOPTIONAL;
    if (text.contains(QLatin1String("syntax error")))
        return DB_E_ERRORSINCOMMAND;
    if (text.contains(QLatin1String("authentication failed")))
        return DB_SEC_E_AUTH_FAILED;
    return E_FAIL;
}
