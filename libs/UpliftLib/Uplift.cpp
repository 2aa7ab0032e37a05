#include "Uplift.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>
#include <cerrno>
#include <algorithm>
#include <cstdarg>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <unzip.h>

#include "AtomicFile.h"
#include "CurlLibrary.h"
#include "FileVersion.h"
#include "MD5.h"
#include "Process.h"
#include "ProgramFolder.h"
#include "StringTokenizer.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "WindowMessage.h"

namespace {

// Bounds on what a source can make the component store.
constexpr qint64 kMaxFileBytes = qint64(1) << 30;
constexpr qint64 kMaxListBytes = qint64(16) << 20;
constexpr qint64 kMaxSharedFilesBytes = qint64(1) << 20;

struct DownloadSink
{
    QFile* file = nullptr;
    qint64 bytes = 0;
    qint64 limit = 0;
    std::function<void(qint64 blocks)> progress;
    const std::function<bool()>* cancelled = nullptr;
    bool wasCancelled = false;
};

// Called by the transfer about once a second and after every block, also while nothing
// arrives: the place to notice a cancel.
int TransferProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    auto* sink = static_cast<DownloadSink*>(userData);
    if (!sink->cancelled || !*sink->cancelled)
        return 0;
    QCoreApplication::processEvents();
    if ((*sink->cancelled)()) {
        sink->wasCancelled = true;
        return 1;
    }
    return 0;
}

size_t WriteBlock(char* data, size_t size, size_t count, void* userData)
{
    auto* sink = static_cast<DownloadSink*>(userData);
    const qint64 length = static_cast<qint64>(size * count);
    if (sink->bytes + length > sink->limit || sink->file->write(data, length) != length)
        return 0; // ends the transfer with a write error
    sink->bytes += length;
    sink->progress((length + 1023) / 1024);
    return static_cast<size_t>(length);
}

CURL* Handle(void* curl)
{
    return static_cast<CURL*>(curl);
}

// Only while a handle exists, which the loaded library made.
const CurlLibrary& Curl()
{
    return *CurlLibrary::Get();
}

QString Flattened(const QString& name)
{
    QString flat = name;
    flat.replace('\\', '-').replace('/', '-');
    if (flat.isEmpty() || flat == QLatin1String(".") || flat == QLatin1String(".."))
        flat.prepend('_');
    return flat;
}

// The entry name with "/" separators.
QString Normalised(const QString& name)
{
    return QString(name).replace('\\', '/');
}

bool IsSafeMemberName(const QString& name)
{
    const QString normalised = Normalised(name);
    if (normalised.startsWith('/') || (normalised.size() >= 2 && normalised[1] == ':'))
        return false;
    return !normalised.split('/').contains(QStringLiteral(".."));
}

QString Trimmed(const QString& text)
{
    return text.trimmed();
}

bool PackagesMatch(const QString& entryPackages, const QString& settingsPackages)
{
    if (entryPackages == QLatin1String("all") || settingsPackages == QLatin1String("all"))
        return true;
    for (CStringTokenizer wanted(settingsPackages, ','); wanted.HasMoreTokens();) {
        const QString token = Trimmed(wanted.NextToken());
        for (CStringTokenizer offered(entryPackages, ','); offered.HasMoreTokens();)
            if (Trimmed(offered.NextToken()) == token)
                return true;
    }
    return false;
}

bool IsProgramContent(const QByteArray& head)
{
    return head.startsWith("\x7f" "ELF") || head.startsWith("#!");
}

QFileDevice::Permissions NewFilePermissions(const QByteArray& content)
{
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup |
                                              QFileDevice::ReadOther;
    if (IsProgramContent(content))
        return readable | QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther;
    return readable;
}

// Whether a file is a program or a shared library: what it holds, its name, or the file it
// would replace.
bool IsExecutable(const QString& fetched, const QString& localPath)
{
    QFile file(fetched);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
    const QString name = QFileInfo(localPath).fileName();
    const QFileInfo local(localPath);
    return IsProgramContent(head) || name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so.")) ||
           (local.isFile() && local.isExecutable());
}

// The path of a place inside the folder relative to the folder's real path, with the links
// of its deepest existing part resolved.
QString RealRelativePath(const QString& folder, const QString& path)
{
    const QString realFolder = QFileInfo(folder).canonicalFilePath();
    QString existing = QDir::cleanPath(path);
    QString rest;
    while (!QFileInfo::exists(existing) && existing.size() > 1) {
        rest.prepend('/' + QFileInfo(existing).fileName());
        existing = QFileInfo(existing).path();
    }
    const QString real = QFileInfo(existing).canonicalFilePath();
    if (realFolder.isEmpty() || real.isEmpty())
        return QString();
    return QDir(realFolder).relativeFilePath(real + rest);
}

} // namespace

CUplift::CUplift()
{
    m_settings.nextUpdate = NeverUpdateTime();
    m_msgDownloadFile = RegisterWindowMessage("UPLIFT_DOWNLOAD_FILE");
    m_msgSetFileSize = RegisterWindowMessage("UPLIFT_SET_FILESIZE");
    m_msgDownloaded1KB = RegisterWindowMessage("UPLIFT_DOWNLOADED_1KB");
}

CUplift::~CUplift()
{
    CloseConnections();
}

void CUplift::Log(int level, const char* format, ...) const
{
    if (!m_traceLog || !m_traceLog->IsEnabled(level))
        return;
    va_list arguments;
    va_start(arguments, format);
    m_traceLog->LogV(level, format, arguments);
    va_end(arguments);
}

void CUplift::CloseConnections()
{
    if (m_curl)
        Curl().easy_cleanup(Handle(m_curl));
    m_curl = nullptr;
    m_ftpOrigin.clear();
}

BOOL CUplift::Init(UpdateSettings settings)
{
    UPLIFT_LOG(LOGLEVEL_TRACE, "CUplift::Init");
    m_settings = std::move(settings);
    m_transferAborted = false;
    CloseConnections();
    // Downloads go to a folder of this object that only the user can enter.
    m_tempFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/uplift-XXXXXX"));
    m_publicKey.reset();
    if (!m_settings.publicKey.isEmpty()) {
        const QString keyPath = QDir(GetProgramFolder()).absoluteFilePath(m_settings.publicKey);
        QString error;
        m_publicKey = CMinisignKey::Load(keyPath, &error);
        if (!m_publicKey) {
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init Schlüssel nicht lesbar %s: %s", ToCp1252(keyPath).c_str(),
                       ToCp1252(error).c_str());
            return FALSE;
        }
    }
    if (m_settings.protocol == UPDATE_PROTOCOL_FILE)
        return TRUE;
    if (m_settings.protocol != UPDATE_PROTOCOL_HTTP && m_settings.protocol != UPDATE_PROTOCOL_FTP) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init falsches Protokoll=%d", m_settings.protocol);
        return FALSE;
    }
    if (!m_tempFolder->isValid()) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init m_internetConnection==NULL [%d] %s", 0,
                   ToCp1252(m_tempFolder->errorString()).c_str());
        return FALSE;
    }
    m_caFile.clear();
    if (!m_settings.caFile.isEmpty()) {
        const QFileInfo caFile(QDir(GetProgramFolder()).absoluteFilePath(m_settings.caFile));
        if (!caFile.isFile() || !caFile.isReadable()) {
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init CA-Datei nicht lesbar %s", ToCp1252(caFile.filePath()).c_str());
            return FALSE;
        }
        m_caFile = QFile::encodeName(caFile.filePath());
    }
    const CurlLibrary* curl = CurlLibrary::Get();
    m_curl = curl ? curl->easy_init() : nullptr;
    if (!m_curl) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init m_internetConnection==NULL [%d] %s", 0, "curl_easy_init");
        return FALSE;
    }
    if (m_settings.protocol == UPDATE_PROTOCOL_HTTP)
        return TRUE;

    QString address = m_settings.baseDir;
    QString scheme = QStringLiteral("ftp");
    if (const qsizetype at = address.indexOf(QLatin1String("://")); at >= 0) {
        if (address.left(at).compare(QLatin1String("ftps"), Qt::CaseInsensitive) == 0)
            scheme = QStringLiteral("ftps");
        address.remove(0, at + 3);
    }
    if (const qsizetype slash = address.indexOf('/'); slash > 0)
        address.truncate(slash);
    QString host = address;
    int port = 21;
    if (const qsizetype colon = address.indexOf(':'); colon > 0) {
        port = std::atoi(address.mid(colon + 1).toLatin1().constData());
        host = address.left(colon);
    }
    m_ftpOrigin = QStringLiteral("%1://%2:%3").arg(scheme, host).arg(port);

    // Logging in on the server's root tells whether the connection can be made.
    Curl().easy_reset(Handle(m_curl));
    ApplyCertificateCheck();
    const QByteArray url = (m_ftpOrigin + '/').toUtf8();
    const QByteArray user = m_settings.userName.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    Curl().easy_setopt(Handle(m_curl), CURLOPT_URL, url.constData());
    Curl().easy_setopt(Handle(m_curl), CURLOPT_PROTOCOLS_STR, "ftp,ftps");
    Curl().easy_setopt(Handle(m_curl), CURLOPT_USERNAME, user.constData());
    Curl().easy_setopt(Handle(m_curl), CURLOPT_PASSWORD, password.constData());
    Curl().easy_setopt(Handle(m_curl), CURLOPT_NOBODY, 1L);
    Curl().easy_setopt(Handle(m_curl), CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(Handle(m_curl), CURLOPT_CONNECTTIMEOUT, 30L);
    const CURLcode code = Curl().easy_perform(Handle(m_curl));
    if (code != CURLE_OK) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init m_ftpConnection==NULL [%d] %s", int(code), Curl().easy_strerror(code));
        CloseConnections();
        return FALSE;
    }
    return TRUE;
}

void CUplift::ApplyCertificateCheck()
{
    // Never switched off: a private authority is trusted through the settings instead.
    Curl().easy_setopt(Handle(m_curl), CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(Handle(m_curl), CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.isEmpty())
        Curl().easy_setopt(Handle(m_curl), CURLOPT_CAINFO, m_caFile.constData());
}

QString CUplift::TempPathFor(const QString& name) const
{
    return m_tempFolder ? m_tempFolder->path() + '/' + Flattened(name) : QString();
}

bool CUplift::IsTempFile(const QString& path) const
{
    return m_tempFolder && !path.isEmpty() && path.startsWith(m_tempFolder->path() + '/');
}

void CUplift::RemoveTempFile(const QString& path)
{
    if (IsTempFile(path))
        QFile::remove(path);
}

void CUplift::PostProgress(UINT message, const QString& text)
{
    if (m_progressWindow && message)
        PostWindowMessage(m_progressWindow, message, 0, text);
}

void CUplift::PostProgress(UINT message, int value)
{
    if (m_progressWindow && message)
        PostWindowMessage(m_progressWindow, message, 0, static_cast<LPARAM>(value));
}

void CUplift::PumpProgressMessages()
{
    // Only the progress window's own messages: nothing else can act while files are fetched.
    if (m_progressWindow)
        QCoreApplication::sendPostedEvents(m_progressWindow, 0);
}

QString CUplift::Download(const QString& url, const QString& name, int expectedKb, bool emptyFails)
{
    const bool ftp = m_settings.protocol == UPDATE_PROTOCOL_FTP;
    const char* const function = ftp ? "CUplift::GetFtpFile" : "CUplift::GetHttpFile";
    if (m_transferAborted)
        return QString();
    const QString local = TempPathFor(name);
    QFile file(local);
    if (!m_curl || local.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "%s kann Datei '%s' nicht schreiben", function, ToCp1252(local).c_str());
        return QString();
    }
    if (m_progressWindow) {
        PostProgress(m_msgDownloadFile, name);
        PostProgress(m_msgSetFileSize, expectedKb);
        PumpProgressMessages();
    }

    DownloadSink sink;
    sink.file = &file;
    sink.limit = name == m_listFileName ? kMaxListBytes : kMaxFileBytes;
    sink.progress = [this](qint64 blocks) {
        if (!m_progressWindow)
            return;
        for (qint64 i = 0; i < blocks; ++i)
            PostProgress(m_msgDownloaded1KB, 0);
        PumpProgressMessages();
    };

    CURL* curl = Handle(m_curl);
    Curl().easy_reset(curl);
    ApplyCertificateCheck();
    const QByteArray address = url.toUtf8();
    Curl().easy_setopt(curl, CURLOPT_URL, address.constData());
    Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBlock);
    Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    Curl().easy_setopt(curl, CURLOPT_USERAGENT, "Uplift");
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    // A server that trickles or stops ends the transfer instead of blocking the program: a
    // realistic lowest speed, and a deadline for the whole transfer.
    Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_limits.lowSpeedBytes));
    Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.lowSpeedSeconds));
    const qint64 deadlineSeconds =
        name == m_listFileName
            ? m_limits.listSeconds
            : m_limits.fileFloorSeconds + qint64(std::max(expectedKb, 0)) * 1024 / std::max(m_limits.lowSpeedBytes, 1);
    Curl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(std::min<qint64>(deadlineSeconds, 7 * 24 * 3600) * 1000));
    sink.cancelled = &m_cancelled;
    Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TransferProgress);
    Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const QByteArray user = m_settings.userName.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    struct curl_slist* headers = nullptr;
    if (ftp) {
        Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
        Curl().easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        Curl().easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    } else {
        const bool secure = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
        Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
        // A redirect never leaves HTTPS nor the web.
        Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
        Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
        // Any answer but success is a failed download, not a file.
        Curl().easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
        headers = Curl().slist_append(headers, "Cache-Control: no-cache");
        headers = Curl().slist_append(headers, "Pragma: no-cache");
        Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    }
    const CURLcode code = Curl().easy_perform(curl);
    long status = 0;
    Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    Curl().slist_free_all(headers);
    const bool written = file.flush();
    file.close();

    if (m_progressWindow) {
        PostProgress(m_msgDownloadFile, QString());
        PumpProgressMessages();
    }
    if (code == CURLE_OPERATION_TIMEDOUT || code == CURLE_ABORTED_BY_CALLBACK) {
        m_transferAborted = true;
        UPLIFT_LOG(LOGLEVEL_ERROR, "%s %s (%s): keine weiteren Downloads in diesem Lauf", function,
                   sink.wasCancelled ? "abgebrochen" : "Zeit überschritten", ToCp1252(url).c_str());
    }
    if (code != CURLE_OK || !written) {
        if (ftp)
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::GetFtpFile fehlgeschlagen (%s) [%d] %s (%ld)", ToCp1252(url).c_str(),
                       int(code), Curl().easy_strerror(code), status);
        else
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::GetHttpFile url==NULL (%s) [%d] %s (%ld)", ToCp1252(url).c_str(),
                       int(code), Curl().easy_strerror(code), status);
        QFile::remove(local);
        return QString();
    }
    if (emptyFails && sink.bytes == 0) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::GetFtpFile Datei '%s' war leer", ToCp1252(local).c_str());
        QFile::remove(local);
        return QString();
    }
    if (IsNotFoundPage(local)) {
        QFile::remove(local);
        return QString();
    }
    return local;
}

QString CUplift::GetHttpFile(const QString& name, int expectedKb)
{
    const QString url = m_settings.baseDir + QString::fromLatin1(QUrl::toPercentEncoding(Normalised(name), "/"));
    UPLIFT_LOG(LOGLEVEL_TRACE, "CUplift::GetHttpFile(%s)", ToCp1252(url).c_str());
    return Download(url, name, expectedKb, false);
}

QString CUplift::GetFtpFile(const QString& name, int expectedKb)
{
    QString serverPath = m_settings.baseDir + Normalised(name);
    if (const qsizetype at = serverPath.indexOf(QLatin1String("://")); at >= 0)
        serverPath.remove(0, at + 3);
    const qsizetype slash = serverPath.indexOf('/');
    serverPath = slash < 0 ? QStringLiteral("/") : serverPath.mid(slash);
    UPLIFT_LOG(LOGLEVEL_TRACE, "CUplift::GetFtpFile(%s)", ToCp1252(serverPath).c_str());
    // The path starts at the server's root: "//" after the origin names it for curl.
    const QString url = m_ftpOrigin + QStringLiteral("/%2F") +
                        QString::fromLatin1(QUrl::toPercentEncoding(serverPath.mid(1), "/"));
    return Download(url, name, expectedKb, true);
}

QString CUplift::GetFileSystemFile(const QString& name, int expectedKb)
{
    const QString path = ResolveInsideFolder(m_settings.baseDir, name);
    if (m_progressWindow) {
        PostProgress(m_msgDownloadFile, name);
        PostProgress(m_msgSetFileSize, expectedKb);
        PumpProgressMessages();
    }
    if (path.isEmpty())
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::GetFileSystemFile '%s' liegt nicht in der Quelle", ToCp1252(name).c_str());
    return path;
}

BOOL CUplift::IsNotFoundPage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return FALSE;
    while (!file.atEnd()) {
        if (file.readLine(1 << 20).toLower().contains("404 not found")) {
            UPLIFT_LOG(LOGLEVEL_TRACE, "Datei '%s' enthält '404 not found'", ToCp1252(path).c_str());
            return TRUE;
        }
    }
    return FALSE;
}

QString CUplift::Fetch(const QString& name, int expectedKb)
{
    switch (m_settings.protocol) {
    case UPDATE_PROTOCOL_HTTP: return GetHttpFile(name, expectedKb);
    case UPDATE_PROTOCOL_FTP: return GetFtpFile(name, expectedKb);
    case UPDATE_PROTOCOL_FILE: return GetFileSystemFile(name, expectedKb);
    default: return QString();
    }
}

BOOL CUplift::LoadUpdateList()
{
    m_entries.clear();
    m_listDigest.clear();
    if (m_settings.protocol != UPDATE_PROTOCOL_HTTP && m_settings.protocol != UPDATE_PROTOCOL_FTP &&
        m_settings.protocol != UPDATE_PROTOCOL_FILE) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadUpdateList falsches Protokoll=%d", m_settings.protocol);
        return FALSE;
    }
    const QString local = Fetch(m_listFileName, 0);
    if (local.isEmpty()) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadUpdateList failed downloading %s", ToCp1252(m_listFileName).c_str());
        return FALSE;
    }
    const std::optional<QByteArray> content = ReadWholeFile(local, kMaxListBytes);
    RemoveTempFile(local);
    m_listSigned = false;
    m_listTimestamp = 0;
    qint64 timestamp = 0;
    m_signatureRejected = m_publicKey && (!content || !SignatureHolds(*content, &timestamp));
    if (m_signatureRejected)
        return FALSE;
    m_listSigned = m_publicKey.has_value();
    m_listTimestamp = timestamp;
    QString error;
    bool rootMissing = false;
    const auto entries = content ? ParseUpdateList(*content, &error, &rootMissing) : std::nullopt;
    if (!entries) {
        if (rootMissing)
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadUpdateList no <uplift> tag");
        else
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadUpdateList failed opening %s ErrorMessage=%s",
                       ToCp1252(local).c_str(), ToCp1252(error).c_str());
        return FALSE;
    }
    m_entries = *entries;
    MD5 digest;
    digest.update(reinterpret_cast<const unsigned char*>(content->constData()), static_cast<std::size_t>(content->size()));
    digest.finalize();
    m_listDigest = QString::fromStdString(digest.hex_digest());
    return TRUE;
}

bool CUplift::SignatureHolds(const QByteArray& list, qint64* timestamp)
{
    const QString signatureName = m_listFileName + QStringLiteral(".minisig");
    const QString local = Fetch(signatureName, 0);
    const std::optional<QByteArray> signature = local.isEmpty() ? std::nullopt : ReadWholeFile(local, 4096);
    RemoveTempFile(local);
    QString error = QStringLiteral("no signature");
    QByteArray comment;
    if (!signature || !m_publicKey->Verify(list, *signature, &error, &comment)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::LoadUpdateList Signatur der Update-Liste ungültig (%s), nichts wird installiert",
                   ToCp1252(error).c_str());
        return false;
    }
    // A list the publisher signed earlier is genuine too: served again it would roll the
    // files back. A signature without a time counts as the oldest.
    *timestamp = CMinisignKey::Timestamp(comment).value_or(0);
    const qint64 installed = InstalledListTimestamp();
    if (*timestamp < installed) {
        UPLIFT_LOG(LOGLEVEL_ERROR,
                   "CUplift::LoadUpdateList Signatur der Update-Liste älter als die der zuletzt installierten (%lld < %lld), "
                   "nichts wird installiert",
                   static_cast<long long>(*timestamp), static_cast<long long>(installed));
        return false;
    }
    return true;
}

qint64 CUplift::InstalledListTimestamp()
{
    const QByteArray text =
        ReadWholeFile(GetProgramFolder() + kListTimestampName, 64).value_or(QByteArray()).trimmed();
    bool ok = false;
    const qint64 seconds = text.toLongLong(&ok);
    return ok && seconds > 0 ? seconds : 0;
}

void CUplift::RecordListTimestamp()
{
    if (!m_listSigned || m_listTimestamp <= InstalledListTimestamp())
        return;
    QString error;
    if (!WriteFileAtomically(GetProgramFolder() + kListTimestampName, QByteArray::number(m_listTimestamp) + '\n', &error))
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Zeitstempel der Update-Liste nicht gespeichert: %s",
                   ToCp1252(error).c_str());
}

QString CUplift::GetProgramFolder()
{
    return ::GetProgramFolder();
}

QString CUplift::GetFileHash(const QString& path)
{
    return QString::fromStdString(FileMD5(path));
}

QString CUplift::GetFileVersionText(const QString& path)
{
    return FileVersionText(path);
}

bool CUplift::Unpack(QString archive, const UpdateEntry& entry, QString* target)
{
    *target = TempPathFor(entry.name);
    unzFile zip = unzOpen64(QFile::encodeName(archive).constData());
    bool ok = zip && unzGoToFirstFile(zip) == UNZ_OK;
    unz_file_info64 info{};
    char memberName[1024] = {};
    if (ok)
        ok = unzGetCurrentFileInfo64(zip, &info, memberName, sizeof memberName, nullptr, 0, nullptr, 0) == UNZ_OK &&
             IsSafeMemberName(FromCp1252(memberName)) && unzOpenCurrentFile(zip) == UNZ_OK;
    if (ok) {
        QFile out(*target);
        ok = out.open(QIODevice::WriteOnly | QIODevice::Truncate);
        qint64 total = 0;
        char buffer[16384];
        for (int read = 0; ok && (read = unzReadCurrentFile(zip, buffer, sizeof buffer)) != 0;) {
            total += read;
            ok = read > 0 && total <= kMaxFileBytes && out.write(buffer, read) == read;
        }
        // The archive's own check of the member's CRC.
        ok = unzCloseCurrentFile(zip) == UNZ_OK && ok && out.flush();
        out.close();
        if (!ok)
            QFile::remove(*target);
    }
    if (zip)
        unzClose(zip);
    RemoveTempFile(archive);
    if (!ok)
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Datei konnte nicht entpackt werden %s", ToCp1252(entry.name).c_str());
    return ok;
}

bool CUplift::DigestMatches(const UpdateEntry& entry, const QString& path)
{
    if (entry.flags & UPDATE_FLAG_IGNORE_HASH)
        return true;
    if (entry.hash.isEmpty()) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles kein Hash in der Liste %s", ToCp1252(entry.name).c_str());
        return false;
    }
    const QString actual = GetFileHash(path);
    if (actual.compare(entry.hash, Qt::CaseInsensitive) != 0) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Hash falsch %s Liste=%s Datei=%s", ToCp1252(entry.name).c_str(),
                   ToCp1252(entry.hash).c_str(), ToCp1252(actual).c_str());
        return false;
    }
    return true;
}

bool CUplift::IsCodeFile(const QString& relativePath, const QByteArray& head, bool replacesProgram,
                         const QStringList& trustFiles)
{
    const QString path = QDir::cleanPath(Normalised(relativePath));
    const QString name = QFileInfo(path).fileName();
    static const QStringList kNamed{QStringLiteral("ExternalPrograms.xml"), QStringLiteral("qt.conf"),
                                    QStringLiteral("Dunmere.cfg"),          QStringLiteral("Uplift.xml"),
                                    QString::fromLatin1(kLoginFileName),    QString::fromLatin1(kListTimestampName)};
    static const QStringList kSuffixes{QStringLiteral(".so"), QStringLiteral(".lng"), QStringLiteral(".udl")};
    const auto sameName = [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; };
    if (IsProgramContent(head) || replacesProgram)
        return true;
    if (sameName(path.section('/', 0, 0), QStringLiteral("Extensions")))
        return true;
    if (name.contains(QLatin1String(".so."), Qt::CaseInsensitive))
        return true;
    for (const QString& suffix : kSuffixes)
        if (name.endsWith(suffix, Qt::CaseInsensitive))
            return true;
    for (const QString& named : kNamed)
        if (sameName(name, named))
            return true;
    for (const QString& trusted : trustFiles)
        if (!trusted.isEmpty() && sameName(path, QDir::cleanPath(Normalised(trusted))))
            return true;
    return false;
}

bool CUplift::MayInstall(const UpdateEntry& entry, const QString& fetched, const QString& localPath)
{
    const bool executable = IsExecutable(fetched, localPath);
    if (executable && (entry.flags & UPDATE_FLAG_IGNORE_HASH)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles IGNORE_HASH für Programm abgelehnt %s", ToCp1252(entry.name).c_str());
        return false;
    }
    if (m_listSigned)
        return true;
    // An unsigned list proves nothing about where it came from unless the connection does.
    const bool trustedSource = m_settings.protocol == UPDATE_PROTOCOL_FILE ||
                               (m_settings.protocol == UPDATE_PROTOCOL_HTTP &&
                                m_settings.baseDir.startsWith(QLatin1String("https://"), Qt::CaseInsensitive));
    if (trustedSource)
        return true;
    const QString folder = GetProgramFolder();
    QStringList trustFiles;
    for (const QString& named : {m_settings.caFile, m_settings.publicKey})
        if (!named.isEmpty())
            trustFiles << QDir(folder).relativeFilePath(QDir(folder).absoluteFilePath(named));
    QFile file(fetched);
    const QByteArray head = file.open(QIODevice::ReadOnly) ? file.read(4) : QByteArray();
    const QFileInfo local(localPath);
    const bool replacesProgram = local.isFile() && local.isExecutable();
    // The name the entry gives and, through links inside the folder, the place it lands.
    bool code = false;
    for (const QString& place : {QDir(folder).relativeFilePath(localPath), RealRelativePath(folder, localPath)})
        code = code || IsCodeFile(place, head, replacesProgram, trustFiles);
    if (code) {
        UPLIFT_LOG(LOGLEVEL_ERROR,
                   "CUplift::UpdateFiles Programm oder Konfiguration aus unsignierter Liste über ungesicherte Verbindung "
                   "abgelehnt %s",
                   ToCp1252(entry.name).c_str());
        return false;
    }
    return true;
}

bool CUplift::IsHeld(const QString& localPath) const
{
    const QByteArray path = QFile::encodeName(localPath);
    for (int waited = 0;; waited += 100) {
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return false;
        bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
        if (!held)
            ::flock(fd, LOCK_UN);
        struct flock lock{};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        if (!held && ::fcntl(fd, F_GETLK, &lock) == 0 && lock.l_type != F_UNLCK)
            held = true;
        ::close(fd);
        if (!held || waited >= m_heldFileWaitMs)
            return held;
        QThread::msleep(100);
    }
}

CUplift::Outcome CUplift::Replace(const QString& source, const QString& localPath)
{
    // Only a file can be held; anything else standing in its place can never be replaced.
    if (QFileInfo(localPath).isFile() && IsHeld(localPath))
        return Outcome::Held;
    QFile head(source);
    const QByteArray start = head.open(QIODevice::ReadOnly) ? head.read(4) : QByteArray();
    head.close();
    QString error;
    bool ok = QDir().mkpath(QFileInfo(localPath).absolutePath());
    if (ok) {
        const bool exists = QFileInfo::exists(localPath);
        ok = CopyFileAtomically(source, localPath, kMaxFileBytes, &error,
                                exists ? std::nullopt : std::optional(NewFilePermissions(start)));
    }
    if (!ok) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Datei kann nicht geschrieben werden %s %s",
                   ToCp1252(localPath).c_str(), ToCp1252(error).c_str());
        return Outcome::Failed;
    }
    return Outcome::Replaced;
}

UpdateResult CUplift::UpdateFiles()
{
    bool failed = false;
    m_filesInUse.clear();
    // From here on files of this list are installed: no earlier list may follow.
    RecordListTimestamp();
    const QString folder = GetProgramFolder();

    for (const UpdateEntry& entry : m_entries) {
        if (!PackagesMatch(entry.packages, m_settings.packages)) {
            UPLIFT_LOG(LOGLEVEL_INFO, "CUplift::UpdateFiles überspringe %s, Paket passt nicht Datei=%s Einstellungen=%s",
                       ToCp1252(entry.name).c_str(), ToCp1252(entry.packages).c_str(),
                       ToCp1252(m_settings.packages).c_str());
            continue;
        }
        // An entry names a place inside the program folder, nothing else.
        const QString localPath = ResolveInsideFolder(folder, entry.name);
        if (localPath.isEmpty()) {
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Name außerhalb des Programmordners abgelehnt %s",
                       ToCp1252(entry.name).c_str());
            failed = true;
            continue;
        }
        UPLIFT_LOG(LOGLEVEL_INFO, "CUplift::UpdateFiles %s", ToCp1252(localPath).c_str());

        const bool exists = QFileInfo::exists(localPath);
        QString localHash;
        if (!exists)
            UPLIFT_LOG(LOGLEVEL_INFO, "CUplift::UpdateFiles Update weil Datei nicht existiert");
        else
            localHash = GetFileHash(localPath);
        const QString localVersion = GetFileVersionText(localPath);

        bool replace = !exists;
        if (exists) {
            if (!(entry.flags & UPDATE_FLAG_UPDATE_EXISTING)) {
                UPLIFT_LOG(LOGLEVEL_INFO, "CUplift::UpdateFiles überspringe vorhandene Datei");
                continue;
            }
            // With both tests switched off an existing file is replaced on every run.
            replace = true;
            if (!(entry.flags & UPDATE_FLAG_IGNORE_VERSION)) {
                replace = IsNewerVersion(entry.version, localVersion);
                Log(LOGLEVEL_INFO, replace ? "%s[%d] CUplift::UpdateFiles Update wegen Version"
                                                  : "%s[%d] CUplift::UpdateFiles Update Version ist <=",
                           TraceSourceName(__FILE__), __LINE__);
            }
            if (!(entry.flags & UPDATE_FLAG_IGNORE_HASH)) {
                replace = entry.hash != localHash;
                Log(LOGLEVEL_INFO, replace ? "%s[%d] CUplift::UpdateFiles Update wegen Hash"
                                                  : "%s[%d] CUplift::UpdateFiles Update Hash ist ==",
                           TraceSourceName(__FILE__), __LINE__);
            }
        }

        if ((entry.flags & UPDATE_FLAG_FILE) && replace) {
            const bool zipped = entry.flags & UPDATE_FLAG_COMPRESSION_ZIP;
            const QString sourceName = zipped ? entry.name + QStringLiteral(".zip") : entry.name;
            if (m_settings.protocol != UPDATE_PROTOCOL_HTTP && m_settings.protocol != UPDATE_PROTOCOL_FTP &&
                m_settings.protocol != UPDATE_PROTOCOL_FILE)
                UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles falsches Protokoll=%d", m_settings.protocol);
            QString fileToCopy = Fetch(sourceName, entry.sizeKb);
            if (fileToCopy.isEmpty()) {
                UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Download fehlgeschalgen %s", ToCp1252(entry.name).c_str());
                failed = true;
            } else if (!QFileInfo(fileToCopy).isFile()) {
                UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Datei nicht gefunden %s", ToCp1252(entry.name).c_str());
                failed = true;
            } else if (zipped && !Unpack(fileToCopy, entry, &fileToCopy)) {
                failed = true;
            } else if (!MayInstall(entry, fileToCopy, localPath) || !DigestMatches(entry, fileToCopy)) {
                failed = true;
            } else {
                switch (Replace(fileToCopy, localPath)) {
                case Outcome::Replaced: break;
                case Outcome::Held:
                    UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::UpdateFiles Datei in Gebrauch %s", ToCp1252(entry.name).c_str());
                    m_filesInUse.append(entry.name);
                    break;
                case Outcome::Failed: failed = true; break;
                }
            }
            RemoveTempFile(fileToCopy);
        }
        if (entry.flags & UPDATE_FLAG_DIR)
            QDir().mkpath(localPath);
    }

    // A failure is never hidden behind files in use: those wait for the next due start.
    if (failed)
        return UPDATE_RESULT_FAILED;
    if (!m_filesInUse.isEmpty())
        return UPDATE_RESULT_HAD_SHARED;
    m_settings.nextUpdate = ComputeNextUpdate(m_settings.schedule);
    return UPDATE_RESULT_OK;
}

BOOL CUplift::RestartAndUpdate(const QString& updateProgramPath, const QString& argument, int waitMs)
{
    const QString folder = GetProgramFolder();
    const QString digestPath = folder + kHandOverDigestName;
    m_handOverDeclined = false;
    // One hand-over per update list: when the update program could not finish it, the files
    // wait for the next due start instead of a hand-over at every start.
    if (!m_listDigest.isEmpty() && ReadWholeFile(digestPath, 64).value_or(QByteArray()) == m_listDigest.toLatin1()) {
        UPLIFT_LOG(LOGLEVEL_INFO, "CUplift::RestartAndUpdate diese Update-Liste wurde schon übergeben");
        m_handOverDeclined = true;
        return FALSE;
    }
    QByteArray lines;
    for (const QString& name : m_filesInUse)
        lines += ToCp1252(name) + '\n';
    if (!WriteFileAtomically(folder + kSharedFilesName, lines))
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::RestartAndUpdate Fehler Schreiben der gesperrten Dateien");

    const QString commandLine = '"' + updateProgramPath + QStringLiteral("\" \"") + argument + '"';
    UPLIFT_LOG(LOGLEVEL_TRACE, "CUplift::RestartAndUpdate führe aus:\n\t%s", ToCp1252(commandLine).c_str());
    if (waitMs > 0)
        QThread::msleep(static_cast<unsigned long>(waitMs));
    QString error;
    if (!StartDetachedProcess(updateProgramPath, {argument}, {}, nullptr, &error)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::RestartAndUpdate Fehler beim ausführen von:\n\t%s\n\t%s",
                   ToCp1252(commandLine).c_str(), ToCp1252(error).c_str());
        return FALSE;
    }
    if (!m_listDigest.isEmpty())
        WriteFileAtomically(digestPath, m_listDigest.toLatin1());
    return TRUE;
}

void CUplift::ReadSharedFiles()
{
    m_filesInUse.clear();
    const std::optional<QByteArray> content = ReadWholeFile(GetProgramFolder() + kSharedFilesName, kMaxSharedFilesBytes);
    if (!content)
        return;
    for (QByteArray line : content->split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        m_filesInUse.append(FromCp1252(std::string_view(line.constData(), static_cast<std::size_t>(line.size()))));
    }
    if (!m_filesInUse.isEmpty() && m_filesInUse.back().isEmpty() && content->endsWith('\n'))
        m_filesInUse.removeLast();
    std::erase_if(m_entries, [this](const UpdateEntry& entry) { return !m_filesInUse.contains(entry.name); });
}

void CUplift::DeleteSharedFiles()
{
    QFile::remove(GetProgramFolder() + kSharedFilesName);
    QFile::remove(GetProgramFolder() + kHandOverDigestName);
}
