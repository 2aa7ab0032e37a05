#pragma once
// The update component: reads the update settings, fetches the update list and the files it
// names from a web server, an FTP server or a folder, checks them against their digests and
// puts them in place in the program folder. Files that the running program holds are left
// to the update program, which replaces them once the program has ended.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "MinisignKey.h"
#include "UpdateList.h"
#include "UpdateSettings.h"
#include "WinTypes.h"

class CTraceLog;
class CUpdateSettingsDlg;
class QObject;
class QTemporaryDir;
class QWidget;

enum UpdateResult : int { UPDATE_RESULT_OK = 1, UPDATE_RESULT_HAD_SHARED = 2, UPDATE_RESULT_FAILED = 3 };

class CUplift
{
public:
    CUplift();
    virtual ~CUplift();
    CUplift(const CUplift&) = delete;
    CUplift& operator=(const CUplift&) = delete;

    void SetTraceLog(CTraceLog* traceLog) { m_traceLog = traceLog; }
    // Receives "UPLIFT_DOWNLOAD_FILE", "UPLIFT_SET_FILESIZE" and "UPLIFT_DOWNLOADED_1KB".
    void SetProgressWindow(QObject* window) { m_progressWindow = window; }
    void SetListFileName(const QString& name) { m_listFileName = name; }
    static QString GetVersion() { return QStringLiteral("0.9.0.4"); }

    // Settings: "Uplift.xml" and the registry form. The FTP login is kept beside the
    // settings file in "UpliftLogin.xml", readable by the user alone.
    UpdateSettings LoadSettingsFromFile(const QString& path);
    BOOL SaveSettingsToFile(const UpdateSettings& settings, const QString& path);
    UpdateSettings LoadSettingsFromRegistry(const QString& applicationName);
    BOOL SaveSettingsToRegistry(const UpdateSettings& settings, const QString& applicationName);
    static SYSTEMTIME ComputeNextUpdate(const QString& schedule);
    UpdateSettings GetSettings() const { return m_settings; }

    BOOL Init(UpdateSettings settings);
    BOOL LoadUpdateList();
    // The local path of the fetched file, or an empty text.
    QString GetHttpFile(const QString& name, int expectedKb);
    QString GetFtpFile(const QString& name, int expectedKb);
    QString GetFileSystemFile(const QString& name, int expectedKb);

    // The folder of the running program, ending in "/" (a trailing build folder removed).
    static QString GetProgramFolder();
    static QString GetFileHash(const QString& path);
    static QString GetFileVersionText(const QString& path);
    // Whether the path lies in this object's private download folder.
    bool IsTempFile(const QString& path) const;
    BOOL IsNotFoundPage(const QString& path);
    void PumpProgressMessages();
    void CloseConnections();

    UpdateResult UpdateFiles();
    // Writes "SharedFiles.tmp", waits, starts the update program with the argument; FALSE
    // also when this update list was handed over before (then HandOverDeclined is true).
    BOOL RestartAndUpdate(const QString& updateProgramPath, const QString& argument, int waitMs);
    // The last RestartAndUpdate refused to hand the same update list over again: the
    // update program had it once and could not finish it, so the files wait for the next
    // list. Not a failure of the update program.
    bool HandOverDeclined() const { return m_handOverDeclined; }
    void ReadSharedFiles();
    void DeleteSharedFiles();
    // How long a file held by another program may take to be let go (the update program
    // waits for its caller to end).
    void SetHeldFileWait(int milliseconds) { m_heldFileWaitMs = milliseconds; }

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
    void SetTransferLimits(const TransferLimits& limits) { m_limits = limits; }
    // Asked while a transfer runs (with the thread's events handled, so a cancel button
    // works); true ends the transfer and the update.
    void SetCancelCheck(std::function<bool()> cancelled) { m_cancelled = std::move(cancelled); }
    // Whether a transfer of this run timed out or was cancelled.
    bool TransferAborted() const { return m_transferAborted; }
    // Whether the last list was refused for a missing or wrong signature, or for a signature
    // older than that of the list installed from last (an old list served again).
    bool SignatureRejected() const { return m_signatureRejected; }

    // Whether a file that an update puts at relativePath (inside the program folder) is code:
    // a program runs or loads it, or takes commands, paths or formats from it. Programs,
    // libraries, string modules, data links, the files naming programs, paths and update
    // sources, the key and CA files (trustFiles, relative to the program folder) and all of
    // "Extensions/". head: the first bytes of the new file; replacesProgram: the file it
    // replaces is a program.
    static bool IsCodeFile(const QString& relativePath, const QByteArray& head, bool replacesProgram,
                           const QStringList& trustFiles);

    const std::vector<UpdateEntry>& GetEntries() const { return m_entries; }
    const QStringList& GetFilesInUse() const { return m_filesInUse; }

    // The settings dialog, embedded in a host page or as a popup run by the caller; none
    // (and a log line) when it cannot be made.
    CUpdateSettingsDlg* CreateSettingsDialog(const QString& language, BOOL embedded, QWidget* parent);
    static void DestroySettingsDialog(CUpdateSettingsDlg* dialog);

    static constexpr const char* kSharedFilesName = "SharedFiles.tmp";
    static constexpr const char* kHandOverDigestName = "SharedFiles.digest";
    static constexpr const char* kLoginFileName = "UpliftLogin.xml";
    // The timestamp of the signature of the list installed from last, in the program folder.
    static constexpr const char* kListTimestampName = "UpliftList.timestamp";

private:
    enum class Outcome { Replaced, Held, Failed };

    void ApplyCertificateCheck();
    QString Fetch(const QString& name, int expectedKb);
    QString Download(const QString& url, const QString& name, int expectedKb, bool emptyFails);
    QString TempPathFor(const QString& name) const;
    void RemoveTempFile(const QString& path);
    bool Unpack(QString archive, const UpdateEntry& entry, QString* target);
    bool DigestMatches(const UpdateEntry& entry, const QString& path);
    bool MayInstall(const UpdateEntry& entry, const QString& fetched, const QString& localPath);
    bool SignatureHolds(const QByteArray& list, qint64* timestamp);
    static qint64 InstalledListTimestamp();
    void RecordListTimestamp();
    Outcome Replace(const QString& source, const QString& localPath);
    bool IsHeld(const QString& localPath) const;
    void PostProgress(UINT message, const QString& text);
    void PostProgress(UINT message, int value);
    void Log(int level, const char* format, ...) const __attribute__((format(printf, 3, 4)));

    void* m_curl = nullptr;
    QByteArray m_caFile; // resolved from the settings by Init
    QString m_ftpOrigin; // "ftp://host:port"
    QObject* m_progressWindow = nullptr;
    CTraceLog* m_traceLog = nullptr;
    UpdateSettings m_settings;
    QString m_listFileName = QStringLiteral("UpliftList.xml");
    UINT m_msgDownloadFile = 0;
    UINT m_msgSetFileSize = 0;
    UINT m_msgDownloaded1KB = 0;
    std::vector<UpdateEntry> m_entries;
    QStringList m_filesInUse;
    QString m_listDigest;
    std::optional<CMinisignKey> m_publicKey; // from the settings, read by Init
    bool m_listSigned = false;                // the list read last carried the key's signature
    qint64 m_listTimestamp = 0;               // of that signature
    int m_heldFileWaitMs = 0;
    bool m_handOverDeclined = false;
    TransferLimits m_limits;
    std::function<bool()> m_cancelled;
    bool m_transferAborted = false;
    bool m_signatureRejected = false;
    std::unique_ptr<QTemporaryDir> m_tempFolder;
};

// Source name and line of the log lines of the component.
#define UPLIFT_LOG(level, format, ...) Log(level, "%s[%d] " format, TraceSourceName(__FILE__), __LINE__ __VA_OPT__(, ) __VA_ARGS__)
