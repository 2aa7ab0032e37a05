#pragma once
// The update component: reads the update settings, fetches the update list and the files it
// names from a web server, an FTP server or a folder, checks them against their digests and
// puts them in place in the program folder. Files that the running program holds are left
// to the update program, which replaces them once the program has ended.
//
// CUplift is the face of the component: it keeps the settings and hands the work to its
// transfer part (CUpliftTransfer) and its installer part (CUpliftInstaller).

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

#include "UpdateList.h"
#include "UpdateSettings.h"
#include "UpliftInstaller.h"
#include "UpliftLog.h"
#include "UpliftTransfer.h"
#include "WinTypes.h"

class CTraceLog;
class CUpdateSettingsDlg;
class QObject;
class QWidget;

class CUplift
{
public:
    CUplift();
    virtual ~CUplift();
    CUplift(const CUplift&) = delete;
    CUplift& operator=(const CUplift&) = delete;

    void SetTraceLog(CTraceLog* traceLog);
    // Receives "UPLIFT_DOWNLOAD_FILE", "UPLIFT_SET_FILESIZE" and "UPLIFT_DOWNLOADED_1KB".
    void SetProgressWindow(QObject* window) { m_transfer.SetProgressWindow(window); }
    void SetListFileName(const QString& name) { m_transfer.SetListFileName(name); }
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
    BOOL LoadUpdateList() { return m_installer.LoadUpdateList() ? TRUE : FALSE; }
    // The local path of the fetched file, or an empty text.
    QString GetHttpFile(const QString& name, int expectedKb) { return m_transfer.GetHttpFile(name, expectedKb); }
    QString GetFtpFile(const QString& name, int expectedKb) { return m_transfer.GetFtpFile(name, expectedKb); }
    QString GetFileSystemFile(const QString& name, int expectedKb)
    {
        return m_transfer.GetFileSystemFile(name, expectedKb);
    }

    // The folder of the running program, ending in "/" (a trailing build folder removed).
    static QString GetProgramFolder();
    static QString GetFileHash(const QString& path) { return CUpliftInstaller::FileHash(path); }
    static QString GetFileVersionText(const QString& path);
    // Whether the path lies in this object's private download folder.
    bool IsTempFile(const QString& path) const { return m_transfer.IsTempFile(path); }
    BOOL IsNotFoundPage(const QString& path) { return m_transfer.IsNotFoundPage(path) ? TRUE : FALSE; }
    void PumpProgressMessages() { m_transfer.PumpProgressMessages(); }
    void CloseConnections() { m_transfer.Close(); }

    // Settings the list installs ("Uplift.xml" of the program folder) are the settings from
    // then on: GetSettings gives them, with the next update time of their schedule.
    UpdateResult UpdateFiles();
    // Writes "SharedFiles.tmp", waits, starts the update program with the argument; FALSE
    // also when this update list was handed over before (then HandOverDeclined is true).
    BOOL RestartAndUpdate(const QString& updateProgramPath, const QString& argument, int waitMs)
    {
        return m_installer.RestartAndUpdate(updateProgramPath, argument, waitMs) ? TRUE : FALSE;
    }
    // The last RestartAndUpdate refused to hand the same update list over again: the
    // update program had it once and could not finish it, so the files wait for the next
    // list. Not a failure of the update program.
    bool HandOverDeclined() const { return m_installer.HandOverDeclined(); }
    void ReadSharedFiles() { m_installer.ReadSharedFiles(); }
    void DeleteSharedFiles() { m_installer.DeleteSharedFiles(); }
    // How long a file held by another program may take to be let go (the update program
    // waits for its caller to end).
    void SetHeldFileWait(int milliseconds) { m_installer.SetHeldFileWait(milliseconds); }
    void SetCheckedHookForTesting(std::function<void(const UpdateEntry&)> hook)
    {
        m_installer.SetCheckedHookForTesting(std::move(hook));
    }

    // Bounds of every transfer (see CUpliftTransfer::TransferLimits).
    using TransferLimits = CUpliftTransfer::TransferLimits;
    void SetTransferLimits(const TransferLimits& limits) { m_transfer.SetLimits(limits); }
    // Asked while a transfer runs (with the thread's events handled, so a cancel button
    // works); true ends the transfer and the update.
    void SetCancelCheck(std::function<bool()> cancelled) { m_transfer.SetCancelCheck(std::move(cancelled)); }
    // Whether a transfer of this run timed out or was cancelled.
    bool TransferAborted() const { return m_transfer.Aborted(); }
    // Whether the last list was refused for a missing or wrong signature, for a signature
    // dated more than a day ahead of the clock, or for a signature older than that of the
    // list installed from last (an old list served again); GetListRefusal tells which.
    bool SignatureRejected() const { return m_installer.SignatureRejected(); }
    ListRefusal GetListRefusal() const { return m_installer.GetListRefusal(); }

    // Whether a file that an update puts at relativePath (inside the program folder) is code:
    // a program runs or loads it, or takes commands, paths, formats or access levels from it.
    // Programs, libraries, string modules, data links, the HART layer's and the plug-in's
    // descriptions ("Hart*.xml", "N6_*.xml", "Hart.cfg"), the files naming programs, paths
    // and update sources, key and CA files ("*.pub", "*.pem", "*.crt", "*.cer" and the names
    // in trustFiles, relative to the program folder) and all of "Extensions/". head: the first
    // bytes of the new file; replacesProgram: the file it replaces is a program.
    static bool IsCodeFile(const QString& relativePath, const QByteArray& head, bool replacesProgram,
                           const QStringList& trustFiles)
    {
        return CUpliftInstaller::IsCodeFile(relativePath, head, replacesProgram, trustFiles);
    }

    const std::vector<UpdateEntry>& GetEntries() const { return m_installer.GetEntries(); }
    const QStringList& GetFilesInUse() const { return m_installer.GetFilesInUse(); }

    // The settings dialog, embedded in a host page or as a popup run by the caller; none
    // (and a log line) when it cannot be made. Built with the dialog in the widgets library
    // of the component: a program that shows it links that library.
    CUpdateSettingsDlg* CreateSettingsDialog(const QString& language, BOOL embedded, QWidget* parent);
    static void DestroySettingsDialog(CUpdateSettingsDlg* dialog);

    static constexpr const char* kSharedFilesName = CUpliftInstaller::kSharedFilesName;
    static constexpr const char* kHandOverDigestName = CUpliftInstaller::kHandOverDigestName;
    static constexpr const char* kLoginFileName = kUpdateLoginFileName;
    // The settings file in the program folder.
    static constexpr const char* kSettingsFileName = "Uplift.xml";
    // The timestamp of the signature of the list installed from last, in the program folder.
    static constexpr const char* kListTimestampName = CUpliftInstaller::kListTimestampName;

private:
    // A login made for another source than the settings' own becomes the anonymous one.
    static void KeepLoginWithItsSource(UpdateSettings* settings);

    CTraceLog* m_traceLog = nullptr;
    UpdateSettings m_settings;
    CUpliftTransfer m_transfer;
    CUpliftInstaller m_installer{m_transfer}; // after the transfer it fetches through
};
