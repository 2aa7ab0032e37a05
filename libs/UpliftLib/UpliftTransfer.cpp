/*
 * Fetches named files of an update source into a private temporary folder, over HTTP(S) or FTP(S)
 * through a loaded curl library, or by copying from a source folder. Start stores the settings,
 * drops any handle and folder source and makes a new download folder; Connect then checks protocol
 * and folder, takes the CA file and opens the curl handle, logging in for FTP. Fetch picks the
 * route by protocol; each route caps size and time, posts progress messages to an optional window
 * and returns the local path, or an empty string on failure. A timeout or cancel sets
 * m_transferAborted, after which every later fetch of the run returns empty until the next Start.
 */
#include "UpliftTransfer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

#include "CurlLibrary.h"
#include "FolderSource.h"
#include "ProgramFolder.h"
#include "TextCodec.h"
#include "UpdateList.h"
#include "UpliftLog.h"
#include "WindowMessage.h"

namespace {

// Shared between Download and the curl callbacks through the user-data pointer: the open file, the
// bytes written so far, the size cap, the progress callback, the cancel test and whether the
// cancel ended the transfer.
struct DownloadSink
{
    QFile* file = nullptr;
    qint64 bytes = 0;
    qint64 limit = 0;
    std::function<void(qint64 blocks)> progress;
    const std::function<bool()>* cancelled = nullptr;
    bool wasCancelled = false;
};

// Whether the user cancelled, with the thread's events handled first so that a cancel button
// can act.
bool CancelRequested(const std::function<bool()>& cancelled)
{
    // Without a cancel test nothing is polled and no events are processed.
    if (!cancelled)
        return false;
    QCoreApplication::processEvents();
    return cancelled();
}

// Called by the transfer about once a second and after every block, also while nothing
// arrives: the place to notice a cancel.
int TransferProgress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    // Returning nonzero makes curl stop with CURLE_ABORTED_BY_CALLBACK, which Keep turns into the
    // end of the run.
    auto* sink = static_cast<DownloadSink*>(userData);
    if (sink->cancelled && CancelRequested(*sink->cancelled)) {
        sink->wasCancelled = true;
        return 1;
    }
    return 0;
}

size_t WriteBlock(char* data, size_t size, size_t count, void* userData)
{
    auto* sink = static_cast<DownloadSink*>(userData);
    // A block is refused whole when it would take the total past the cap: with a cap of 1000 and
    // 900 bytes written, a 200-byte block returns 0 and none of it is written.
    const qint64 length = static_cast<qint64>(size * count);
    if (sink->bytes + length > sink->limit || sink->file->write(data, length) != length)
        return 0; // ends the transfer with a write error
    sink->bytes += length;
    // Progress counts kilobytes rounded up: a 1500-byte block gives (1500 + 1023) / 1024 = 2, a
    // 10-byte block gives 1.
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
    // Separators become '-', so every name maps to one file directly in the download folder:
    // "bin/tool.exe" gives "bin-tool.exe"; an empty name, "." or ".." gets a leading '_' so it
    // never names the folder itself or its parent.
    QString flat = name;
    flat.replace('\\', '-').replace('/', '-');
    if (flat.isEmpty() || flat == QLatin1String(".") || flat == QLatin1String(".."))
        flat.prepend('_');
    return flat;
}

// "ftp://host:port" (or "ftps://") of the base location.
QString FtpOrigin(const QString& baseDir)
{
    QString address = baseDir;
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
    return QStringLiteral("%1://%2:%3").arg(scheme, host).arg(port);
}

} // namespace

CUpliftTransfer::CUpliftTransfer()
{
    // Registered once per object; PostProgress skips any message whose number is 0.
    m_msgDownloadFile = RegisterWindowMessage("UPLIFT_DOWNLOAD_FILE");
    m_msgSetFileSize = RegisterWindowMessage("UPLIFT_SET_FILESIZE");
    m_msgDownloaded1KB = RegisterWindowMessage("UPLIFT_DOWNLOADED_1KB");
}

CUpliftTransfer::~CUpliftTransfer()
{
    Close();
}

void CUpliftTransfer::Close()
{
    // Can be called with no handle; it also forgets the FTP origin so the next login computes it
    // again.
    if (m_curl)
        Curl().easy_cleanup(Handle(m_curl));
    m_curl = nullptr;
    m_ftpOrigin.clear();
}

void CUpliftTransfer::Start(const UpdateSettings& settings)
{
    m_settings = settings;
    m_transferAborted = false;
    // The handle and folder source of the last run are dropped so nothing of it carries over;
    // replacing the temporary folder destroys the old one, which QTemporaryDir removes with its
    // files.
    Close();
    m_folderSource.reset();
    // Downloads go to a folder of this object that only the user can enter.
    m_tempFolder = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/uplift-XXXXXX"));
}

bool CUpliftTransfer::Connect()
{
    // Only HTTP, FTP and folder sources are known; any other value fails before anything is
    // opened.
    if (m_settings.protocol != UPDATE_PROTOCOL_HTTP && m_settings.protocol != UPDATE_PROTOCOL_FTP &&
        m_settings.protocol != UPDATE_PROTOCOL_FILE) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init falsches Protokoll=%d", m_settings.protocol);
        return false;
    }
    // Every source, a folder too, is read into the download folder.
    if (!m_tempFolder->isValid()) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init m_internetConnection==NULL [%d] %s", 0,
                   ToCp1252(m_tempFolder->errorString()).c_str());
        return false;
    }
    // A folder source needs neither a curl handle nor a CA file.
    if (m_settings.protocol == UPDATE_PROTOCOL_FILE)
        return true;
    m_caFile.clear();
    if (!m_settings.caFile.isEmpty()) {
        // A relative CA path is taken from the program folder; a file that is not a readable
        // regular file fails the connect instead of falling back to the system's authorities.
        const QFileInfo caFile(QDir(GetProgramFolder()).absoluteFilePath(m_settings.caFile));
        if (!caFile.isFile() || !caFile.isReadable()) {
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init CA-Datei nicht lesbar %s", ToCp1252(caFile.filePath()).c_str());
            return false;
        }
        // Cleared above on each connect, so a CA file removed from the settings is not used again.
        m_caFile = QFile::encodeName(caFile.filePath());
    }
    const CurlLibrary* curl = CurlLibrary::Get();
    // Without the loaded library there is no handle, and the connect fails the same way as when
    // curl cannot make one.
    m_curl = curl ? curl->easy_init() : nullptr;
    if (!m_curl) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init m_internetConnection==NULL [%d] %s", 0, "curl_easy_init");
        return false;
    }
    // HTTP connects without a check; FTP logs in now so a wrong server or login fails at connect
    // time.
    return m_settings.protocol == UPDATE_PROTOCOL_HTTP || LogInFtp();
}

bool CUpliftTransfer::LogInFtp()
{
    m_ftpOrigin = FtpOrigin(m_settings.baseDir);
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
    // With NOBODY curl connects and logs in without transferring a listing or file.
    Curl().easy_setopt(Handle(m_curl), CURLOPT_NOBODY, 1L);
    Curl().easy_setopt(Handle(m_curl), CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(Handle(m_curl), CURLOPT_CONNECTTIMEOUT, 30L);
    const CURLcode code = Curl().easy_perform(Handle(m_curl));
    if (code != CURLE_OK) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::Init m_ftpConnection==NULL [%d] %s", int(code),
                   Curl().easy_strerror(code));
        // A failed login drops the handle, so any later Download fails on the missing handle.
        Close();
        return false;
    }
    return true;
}

void CUpliftTransfer::ApplyCertificateCheck()
{
    // Never switched off: a private authority is trusted through the settings instead.
    Curl().easy_setopt(Handle(m_curl), CURLOPT_SSL_VERIFYPEER, 1L);
    // VERIFYHOST 2 requires the certificate's name to match the host.
    Curl().easy_setopt(Handle(m_curl), CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caFile.isEmpty())
        Curl().easy_setopt(Handle(m_curl), CURLOPT_CAINFO, m_caFile.constData());
}

QString CUpliftTransfer::TempPathFor(const QString& name) const
{
    // Empty when there is no valid download folder; callers treat an empty path as a file that
    // cannot be written.
    return m_tempFolder && m_tempFolder->isValid() ? m_tempFolder->path() + '/' + Flattened(name) : QString();
}

bool CUpliftTransfer::IsTempFile(const QString& path) const
{
    // RemoveTempFile deletes only paths that begin with this object's download folder path and a
    // '/'.
    return m_tempFolder && m_tempFolder->isValid() && !path.isEmpty() && path.startsWith(m_tempFolder->path() + '/');
}

void CUpliftTransfer::RemoveTempFile(const QString& path)
{
    if (IsTempFile(path))
        QFile::remove(path);
}

void CUpliftTransfer::PostProgress(UINT message, const QString& text)
{
    // Nothing is posted without a progress window or for an unregistered message number 0.
    if (m_progressWindow && message)
        PostWindowMessage(m_progressWindow, message, 0, text);
}

void CUpliftTransfer::PostProgress(UINT message, int value)
{
    if (m_progressWindow && message)
        PostWindowMessage(m_progressWindow, message, 0, static_cast<LPARAM>(value));
}

void CUpliftTransfer::PumpProgressMessages()
{
    // Only the progress window's own messages: nothing else can act while files are fetched.
    if (m_progressWindow)
        QCoreApplication::sendPostedEvents(m_progressWindow, 0);
}

void CUpliftTransfer::AnnounceFile(const QString& name, int expectedKb)
{
    if (!m_progressWindow)
        return;
    PostProgress(m_msgDownloadFile, name);
    // The window gets the name, then the expected size in KB, and both are delivered at once.
    PostProgress(m_msgSetFileSize, expectedKb);
    PumpProgressMessages();
}

void CUpliftTransfer::PostBlocks(qint64 blocks)
{
    if (!m_progressWindow)
        return;
    // One message per kilobyte: a 64 KB block posts 64 messages before the queue is delivered.
    for (qint64 i = 0; i < blocks; ++i)
        PostProgress(m_msgDownloaded1KB, 0);
    PumpProgressMessages();
}

// The deadline of a whole transfer of the file, in seconds (none at 0 or below).
qint64 CUpliftTransfer::DeadlineSeconds(const QString& name, int expectedKb) const
{
    // The list has a fixed deadline; any other file gets a floor plus the time its expected size
    // takes at the lowest allowed speed, so a 60-second floor, 2048 KB and 16384 bytes a second
    // give 60 + 2097152 / 16384 = 188 seconds. A negative size counts as 0, a speed of 0 or less
    // as 1, and the result is capped at one week.
    const qint64 seconds = name == m_listFileName ? m_limits.listSeconds
                                                  : m_limits.fileFloorSeconds + qint64(std::max(expectedKb, 0)) * 1024 /
                                                                                    std::max(m_limits.lowSpeedBytes, 1);
    return std::min<qint64>(seconds, 7 * 24 * 3600);
}

void CUpliftTransfer::ApplyLimits(const QString& name, int expectedKb)
{
    CURL* curl = Handle(m_curl);
    // A server that trickles or stops ends the transfer instead of blocking the program: a
    // realistic lowest speed, and a deadline for the whole transfer.
    Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, static_cast<long>(m_limits.lowSpeedBytes));
    Curl().easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, static_cast<long>(m_limits.lowSpeedSeconds));
    // The deadline is given in milliseconds; 0 leaves curl without a total timeout.
    Curl().easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(DeadlineSeconds(name, expectedKb) * 1000));
}

// A transfer that timed out or was cancelled ends the run.
void CUpliftTransfer::EndRun(const char* function, bool cancelled, const QString& source)
{
    // Once set, every fetch returns empty at once until Start clears it.
    m_transferAborted = true;
    UPLIFT_LOG(LOGLEVEL_ERROR, "%s %s (%s): keine weiteren Downloads in diesem Lauf", function,
               cancelled ? "abgebrochen" : "Zeit überschritten", ToCp1252(source).c_str());
}

// The headers the caller frees after the transfer.
curl_slist* CUpliftTransfer::ApplyProtocol(const QString& url, const QByteArray& user, const QByteArray& password)
{
    CURL* curl = Handle(m_curl);
    if (m_settings.protocol == UPDATE_PROTOCOL_FTP) {
        Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "ftp,ftps");
        Curl().easy_setopt(curl, CURLOPT_USERNAME, user.constData());
        Curl().easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
        return nullptr;
    }
    // Whether the URL itself is HTTPS decides which redirects are followed.
    const bool secure = url.startsWith(QLatin1String("https:"), Qt::CaseInsensitive);
    Curl().easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect never leaves HTTPS nor the web.
    Curl().easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    Curl().easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    // Any answer but success is a failed download, not a file.
    Curl().easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    // Both headers ask caches between here and the server for a fresh copy.
    curl_slist* headers = Curl().slist_append(nullptr, "Cache-Control: no-cache");
    headers = Curl().slist_append(headers, "Pragma: no-cache");
    Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    return headers;
}

QString CUpliftTransfer::Download(const QString& url, const QString& name, int expectedKb, bool emptyFails)
{
    const char* const function =
        m_settings.protocol == UPDATE_PROTOCOL_FTP ? "CUplift::GetFtpFile" : "CUplift::GetHttpFile";
    // Cleared first so the value of an earlier fetch never shows for this one, even on an early
    // return.
    m_lastFetchMissing = false;
    if (m_transferAborted)
        return QString();
    // Each fetch of the same name writes the same local file, truncated on open.
    const QString local = TempPathFor(name);
    QFile file(local);
    if (!m_curl || local.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "%s kann Datei '%s' nicht schreiben", function, ToCp1252(local).c_str());
        return QString();
    }
    AnnounceFile(name, expectedKb);

    DownloadSink sink;
    sink.file = &file;
    // The list and the other files have separate size caps; WriteBlock stops the transfer at the
    // cap.
    sink.limit = name == m_listFileName ? kMaxListBytes : kMaxFileBytes;
    sink.progress = [this](qint64 blocks) { PostBlocks(blocks); };
    sink.cancelled = &m_cancelled;

    CURL* curl = Handle(m_curl);
    // The reset clears every option of the transfer before, login and headers included, so the
    // certificate check and every other option are set anew after it.
    Curl().easy_reset(curl);
    ApplyCertificateCheck();
    const QByteArray address = url.toUtf8();
    Curl().easy_setopt(curl, CURLOPT_URL, address.constData());
    Curl().easy_setopt(curl, CURLOPT_WRITEFUNCTION, WriteBlock);
    Curl().easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    Curl().easy_setopt(curl, CURLOPT_USERAGENT, "Uplift");
    Curl().easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 30L);
    ApplyLimits(name, expectedKb);
    Curl().easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, TransferProgress);
    Curl().easy_setopt(curl, CURLOPT_XFERINFODATA, &sink);
    // curl calls no progress function unless this is 0; without it the cancel test would never
    // run.
    Curl().easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    const QByteArray user = m_settings.userName.toUtf8();
    const QByteArray password = m_settings.password.toUtf8();
    curl_slist* headers = ApplyProtocol(url, user, password);

    TransferEnd end;
    end.code = Curl().easy_perform(curl);
    // Read for every protocol; Keep uses it to tell HTTP 404 and 410 apart and logs it.
    Curl().easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &end.status);
    // The header option is cleared before the list is freed, so the handle holds no pointer to
    // freed memory.
    Curl().easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    Curl().slist_free_all(headers);
    // A failed flush is treated by Keep as a failed write even when curl succeeded.
    end.written = file.flush();
    file.close();
    end.cancelled = sink.wasCancelled;
    end.bytes = sink.bytes;
    if (m_progressWindow) {
        // An empty name tells the window that the file is done.
        PostProgress(m_msgDownloadFile, QString());
        PumpProgressMessages();
    }
    // Keep removes the local file when it refuses it, so an empty return leaves no partial file.
    return Keep(url, local, end, emptyFails) ? local : QString();
}

// Whether the fetched file is kept; a file that is not is removed.
bool CUpliftTransfer::Keep(const QString& url, const QString& local, const TransferEnd& end, bool emptyFails)
{
    const bool ftp = m_settings.protocol == UPDATE_PROTOCOL_FTP;
    const auto code = static_cast<CURLcode>(end.code);
    // Timeouts and cancels end the whole run; other errors fail only this file.
    if (code == CURLE_OPERATION_TIMEDOUT || code == CURLE_ABORTED_BY_CALLBACK)
        EndRun(ftp ? "CUplift::GetFtpFile" : "CUplift::GetHttpFile", end.cancelled, url);
    // Missing means the server reported no such file: FTP's not-found code or HTTP 404 or 410; a
    // not-found page found below counts as well.
    m_lastFetchMissing = code == CURLE_REMOTE_FILE_NOT_FOUND ||
                         (code == CURLE_HTTP_RETURNED_ERROR && (end.status == 404 || end.status == 410));
    bool keep = true;
    if (code != CURLE_OK || !end.written) {
        if (ftp)
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::GetFtpFile fehlgeschlagen (%s) [%d] %s (%ld)", ToCp1252(url).c_str(),
                       int(code), Curl().easy_strerror(code), end.status);
        else
            UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::GetHttpFile url==NULL (%s) [%d] %s (%ld)", ToCp1252(url).c_str(),
                       int(code), Curl().easy_strerror(code), end.status);
        keep = false;
    } else if (emptyFails && end.bytes == 0) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "CUplift::GetFtpFile Datei '%s' war leer", ToCp1252(local).c_str());
        keep = false;
    } else if (IsNotFoundPage(local)) {
        m_lastFetchMissing = true;
        keep = false;
    }
    if (!keep)
        QFile::remove(local);
    return keep;
}

QString CUpliftTransfer::GetHttpFile(const QString& name, int expectedKb)
{
    // The normalised name is percent-encoded except for '/' and appended to the base directory: a
    // name "bin/my tool.exe" becomes "bin/my%20tool.exe".
    const QString url =
        m_settings.baseDir + QString::fromLatin1(QUrl::toPercentEncoding(NormalisedEntryName(name), "/"));
    UPLIFT_LOG(LOGLEVEL_TRACE, "CUplift::GetHttpFile(%s)", ToCp1252(url).c_str());
    return Download(url, name, expectedKb, false);
}

QString CUpliftTransfer::GetFtpFile(const QString& name, int expectedKb)
{
    QString serverPath = m_settings.baseDir + NormalisedEntryName(name);
    if (const qsizetype at = serverPath.indexOf(QLatin1String("://")); at >= 0)
        serverPath.remove(0, at + 3);
    const qsizetype slash = serverPath.indexOf('/');
    serverPath = slash < 0 ? QStringLiteral("/") : serverPath.mid(slash);
    UPLIFT_LOG(LOGLEVEL_TRACE, "CUplift::GetFtpFile(%s)", ToCp1252(serverPath).c_str());
    // The path starts at the server's root: "//" after the origin names it for curl.
    const QString url =
        m_ftpOrigin + QStringLiteral("/%2F") + QString::fromLatin1(QUrl::toPercentEncoding(serverPath.mid(1), "/"));
    return Download(url, name, expectedKb, true);
}

QString CUpliftTransfer::GetFileSystemFile(const QString& name, int expectedKb)
{
    m_lastFetchMissing = false;
    // Set before anything can fail, so a failed fetch never reports the exposure of an earlier
    // file.
    m_lastFolderFileExposure = QStringLiteral("nicht gelesen");
    if (m_transferAborted)
        return QString();
    // Made on the first folder fetch of a run; Start drops it.
    if (!m_folderSource)
        m_folderSource = std::make_unique<CFolderSource>(m_settings.baseDir);
    const QString path = m_folderSource->PathOf(name);
    AnnounceFile(name, expectedKb);
    UPLIFT_LOG(LOGLEVEL_TRACE, "CUplift::GetFileSystemFile(%s)", ToCp1252(path).c_str());
    // Read once into the private download folder: what is checked and installed is what was
    // read, whatever another writer of a shared folder puts there afterwards.
    const QString local = TempPathFor(name);
    return CopyFromFolder(name, path, local, expectedKb) ? local : QString();
}

// Copies a regular file of the source folder within the bounds of a download; a copy that
// fails is removed.
bool CUpliftTransfer::CopyFromFolder(const QString& name, const QString& path, const QString& local, int expectedKb)
{
    const char* const function = "CUplift::GetFileSystemFile";
    // A cancel before opening ends the run the same way as one during the copy.
    if (CancelRequested(m_cancelled)) {
        EndRun(function, true, path);
        return false;
    }
    // The descriptor that is checked is the one that is read, never a name again.
    const CFolderSource::File opened = m_folderSource->Open(name);
    switch (opened.failure) {
    case CFolderSource::Failure::None:
        break;
    case CFolderSource::Failure::Outside:
        UPLIFT_LOG(LOGLEVEL_ERROR, "%s '%s' liegt nicht in der Quelle", function, ToCp1252(name).c_str());
        return false;
    case CFolderSource::Failure::Link:
        UPLIFT_LOG(LOGLEVEL_ERROR, "%s '%s' ist keine gewöhnliche Datei: der Weg führt über einen Verweis", function,
                   ToCp1252(path).c_str());
        return false;
    case CFolderSource::Failure::NotRegular:
        UPLIFT_LOG(LOGLEVEL_ERROR, "%s '%s' ist keine gewöhnliche Datei", function, ToCp1252(path).c_str());
        return false;
    case CFolderSource::Failure::HardLink:
        UPLIFT_LOG(LOGLEVEL_ERROR,
                   "%s '%s' abgelehnt: die Datei hat weitere Namen und liegt in einem Ordner, den andere Benutzer "
                   "ändern können",
                   function, ToCp1252(path).c_str());
        return false;
    case CFolderSource::Failure::Unreadable:
        m_lastFetchMissing = opened.error == ENOENT;
        UPLIFT_LOG(LOGLEVEL_ERROR, "%s '%s' nicht lesbar: %s", function, ToCp1252(path).c_str(),
                   std::strerror(opened.error));
        return false;
    }
    const int source = opened.fd;
    // Closes the descriptor on every return after a successful open.
    const auto closeSource = qScopeGuard([source] { ::close(source); });
    // Recorded only once the open succeeded, for callers to read after the fetch.
    m_lastFolderFileExposure = opened.exposure;
    QFile file(local);
    if (local.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "%s kann Datei '%s' nicht schreiben", function, ToCp1252(local).c_str());
        return false;
    }
    const qint64 seconds = DeadlineSeconds(name, expectedKb);
    // A deadline of 0 or less means none, as for the network transfers.
    const QDeadlineTimer deadline =
        seconds > 0 ? QDeadlineTimer(seconds * 1000) : QDeadlineTimer(QDeadlineTimer::Forever);
    const qint64 limit = name == m_listFileName ? kMaxListBytes : kMaxFileBytes;
    bool ok = true;
    char buffer[65536];
    // Cancel and deadline are checked between reads of up to 64 KB.
    for (qint64 total = 0; ok;) {
        const bool cancelled = CancelRequested(m_cancelled);
        if (cancelled || deadline.hasExpired()) {
            EndRun(function, cancelled, path);
            ok = false;
            break;
        }
        const ssize_t read = ::read(source, buffer, sizeof buffer);
        // A read interrupted by a signal is retried without counting as an error.
        if (read < 0 && errno == EINTR)
            continue;
        if (read == 0)
            break;
        if (read < 0) {
            UPLIFT_LOG(LOGLEVEL_ERROR, "%s '%s' nicht lesbar: %s", function, ToCp1252(path).c_str(),
                       std::strerror(errno));
            ok = false;
        } else if ((total += read) > limit) {
            UPLIFT_LOG(LOGLEVEL_ERROR, "%s '%s' ist größer als %lld Bytes", function, ToCp1252(path).c_str(),
                       static_cast<long long>(limit));
            ok = false;
        } else if (file.write(buffer, read) != read) {
            UPLIFT_LOG(LOGLEVEL_ERROR, "%s kann Datei '%s' nicht schreiben", function, ToCp1252(local).c_str());
            ok = false;
        }
    }
    if (ok && !file.flush()) {
        UPLIFT_LOG(LOGLEVEL_ERROR, "%s kann Datei '%s' nicht schreiben", function, ToCp1252(local).c_str());
        ok = false;
    }
    file.close();
    // Any failure, cancel and timeout included, removes the partial copy.
    if (!ok)
        QFile::remove(local);
    return ok;
}

bool CUpliftTransfer::IsNotFoundPage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        // Lowercased so any letter case matches; lines are read in pieces of at most about 1 MiB,
        // and the whole file is scanned.
        if (file.readLine(1 << 20).toLower().contains("404 not found")) {
            UPLIFT_LOG(LOGLEVEL_TRACE, "Datei '%s' enthält '404 not found'", ToCp1252(path).c_str());
            return true;
        }
    }
    return false;
}

QString CUpliftTransfer::Fetch(const QString& name, int expectedKb)
{
    // The protocol of the settings picks the route; an unknown protocol yields an empty path.
    switch (m_settings.protocol) {
    case UPDATE_PROTOCOL_HTTP:
        return GetHttpFile(name, expectedKb);
    case UPDATE_PROTOCOL_FTP:
        return GetFtpFile(name, expectedKb);
    case UPDATE_PROTOCOL_FILE:
        return GetFileSystemFile(name, expectedKb);
    default:
        return QString();
    }
}
