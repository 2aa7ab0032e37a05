#pragma once
// The transfer part of the update component: fetches the update list and the files it names
// from a web server, an FTP server or a folder into a private download folder, within the
// bounds of its limits, with progress messages to a window and a cancel check.

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

#include "UpdateSettings.h"
#include "WinTypes.h"

class CFolderSource;
class CTraceLog;
class QObject;
class QTemporaryDir;
struct curl_slist;

class CUpliftTransfer
{
public:
    // Bounds on what a source can make the component store.
    static constexpr qint64 kMaxFileBytes = qint64(1) << 30;
    static constexpr qint64 kMaxListBytes = qint64(16) << 20;

    // Bounds of every transfer: the list must arrive within listSeconds, a file within
    // fileFloorSeconds plus its expected size at the lowest speed; a transfer slower than
    // lowSpeedBytes a second for lowSpeedSeconds ends. After a transfer that timed out or was
    // cancelled nothing more is fetched in this run.
    struct TransferLimits
    {
        int listSeconds = 60;
        int fileFloorSeconds = 60;
        int lowSpeedBytes = 1024;
        int lowSpeedSeconds = 30;
    };

    CUpliftTransfer();
    ~CUpliftTransfer();
    CUpliftTransfer(const CUpliftTransfer&) = delete;
    CUpliftTransfer& operator=(const CUpliftTransfer&) = delete;

    void SetTraceLog(CTraceLog* traceLog) { m_traceLog = traceLog; }
    void SetProgressWindow(QObject* window) { m_progressWindow = window; }
    // The list's name gives its own size bound and deadline.
    void SetListFileName(const QString& name) { m_listFileName = name; }
    const QString& ListFileName() const { return m_listFileName; }
    void SetLimits(const TransferLimits& limits) { m_limits = limits; }
    void SetCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    bool Aborted() const { return m_transferAborted; }
    // Whether the last fetch failed because the source has no such file, rather than because
    // the source could not be reached or read.
    bool LastFetchMissing() const { return m_lastFetchMissing; }
    // Why a user other than root and the user running the update may change the file the
    // last fetch read from a folder (the file, its folder or one above it), or nothing when
    // no such user may.
    const QString& LastFolderFileExposure() const { return m_lastFolderFileExposure; }

    // A new run from this source: connections closed, a fresh download folder.
    void Start(const UpdateSettings& settings);
    // The connection to the source of the run (none for a folder); false logs why.
    bool Connect();
    void Close();

    // The local path of the fetched file, or an empty text.
    QString Fetch(const QString& name, int expectedKb);
    QString GetHttpFile(const QString& name, int expectedKb);
    QString GetFtpFile(const QString& name, int expectedKb);
    QString GetFileSystemFile(const QString& name, int expectedKb);
    bool IsNotFoundPage(const QString& path);

    QString TempPathFor(const QString& name) const;
    // Whether the path lies in the private download folder.
    bool IsTempFile(const QString& path) const;
    void RemoveTempFile(const QString& path);
    void PumpProgressMessages();

private:
    struct TransferEnd
    {
        int code = 0;
        long status = 0;
        bool written = false;
        bool cancelled = false;
        qint64 bytes = 0;
    };

    bool LogInFtp();
    void ApplyCertificateCheck();
    qint64 DeadlineSeconds(const QString& name, int expectedKb) const;
    void ApplyLimits(const QString& name, int expectedKb);
    curl_slist* ApplyProtocol(const QString& url, const QByteArray& user, const QByteArray& password);
    QString Download(const QString& url, const QString& name, int expectedKb, bool emptyFails);
    bool Keep(const QString& url, const QString& local, const TransferEnd& end, bool emptyFails);
    bool CopyFromFolder(const QString& name, const QString& path, const QString& local, int expectedKb);
    void EndRun(const char* function, bool cancelled, const QString& source);
    void AnnounceFile(const QString& name, int expectedKb);
    void PostBlocks(qint64 blocks);
    void PostProgress(UINT message, const QString& text);
    void PostProgress(UINT message, int value);

    CTraceLog* m_traceLog = nullptr;
    QObject* m_progressWindow = nullptr;
    UpdateSettings m_settings;
    QString m_listFileName = QStringLiteral("UpliftList.xml");
    UINT m_msgDownloadFile = 0;
    UINT m_msgSetFileSize = 0;
    UINT m_msgDownloaded1KB = 0;
    void* m_curl = nullptr;
    QByteArray m_caFile; // resolved from the settings by Connect
    QString m_ftpOrigin; // "ftp://host:port"
    TransferLimits m_limits;
    std::function<bool()> m_cancelled;
    bool m_transferAborted = false;
    bool m_lastFetchMissing = false;
    QString m_lastFolderFileExposure;
    std::unique_ptr<CFolderSource> m_folderSource; // of the run, opened at its first fetch
    std::unique_ptr<QTemporaryDir> m_tempFolder;
};
