#pragma once
// The installer part of the update component: takes the update list only with a valid
// signature when the settings name a key, decides entry by entry what is replaced, unpacks
// and checks fetched files against their digests, refuses code that could not be trusted,
// puts files in place in the program folder and hands files held by a running program to the
// update program ("SharedFiles.tmp").

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

#include "MinisignKey.h"
#include "UpdateList.h"
#include "UpdateSettings.h"

class CTraceLog;
class CUpliftTransfer;

enum UpdateResult : int { UPDATE_RESULT_OK = 1, UPDATE_RESULT_HAD_SHARED = 2, UPDATE_RESULT_FAILED = 3 };

// Why a list was refused for its signature; each has its own message for the user.
enum class ListRefusal {
    None,
    Signature,        // missing, or not the publisher's
    SignedAhead,      // signed at a time more than a day ahead of the clock
    SignedEarlier,    // older than the list installed from last
    RecordAhead,      // the time recorded for the list installed last lies more than a day ahead of the clock
    RecordUnreadable, // that record is there but is no regular file holding a plain number
};

class CUpliftInstaller
{
public:
    static constexpr const char* kSharedFilesName = "SharedFiles.tmp";
    static constexpr const char* kHandOverDigestName = "SharedFiles.digest";
    // The timestamp of the signature of the list installed from last, in the program folder.
    static constexpr const char* kListTimestampName = "UpliftList.timestamp";

    // Fetches through the transfer, which outlives the installer.
    explicit CUpliftInstaller(CUpliftTransfer& transfer) : m_transfer(transfer) {}
    CUpliftInstaller(const CUpliftInstaller&) = delete;
    CUpliftInstaller& operator=(const CUpliftInstaller&) = delete;

    void SetTraceLog(CTraceLog* traceLog) { m_traceLog = traceLog; }
    void SetHeldFileWait(int milliseconds) { m_heldFileWaitMs = milliseconds; }
    // Called for each file once it passed its checks, just before it is put in place: a test
    // changes the source there, as another writer of a shared source folder could.
    void SetCheckedHookForTesting(std::function<void(const UpdateEntry&)> hook) { m_checkedHook = std::move(hook); }

    // A new run with these settings; false when the key they name cannot be read.
    bool Start(const UpdateSettings& settings);
    bool LoadUpdateList();
    UpdateResult UpdateFiles();
    bool RestartAndUpdate(const QString& updateProgramPath, const QString& argument, int waitMs);
    bool HandOverDeclined() const { return m_handOverDeclined; }
    void ReadSharedFiles();
    void DeleteSharedFiles();
    bool SignatureRejected() const { return m_listRefusal != ListRefusal::None; }
    ListRefusal GetListRefusal() const { return m_listRefusal; }
    // How far a signature's time may lie ahead of the clock (clocks differ a little).
    static constexpr qint64 kMaxSignatureAheadSeconds = 24 * 3600;

    // The digest of the file's content as written in the update list.
    static QString FileHash(const QString& path);
    static bool IsCodeFile(const QString& relativePath, const QByteArray& head, bool replacesProgram,
                           const QStringList& trustFiles);

    const std::vector<UpdateEntry>& GetEntries() const { return m_entries; }
    const QStringList& GetFilesInUse() const { return m_filesInUse; }
    // Whether the last UpdateFiles put a file in place at the path.
    bool Replaced(const QString& path) const;

private:
    enum class Outcome { Replaced, Held, Failed };

    bool FetchListSignature(QByteArray* signature);
    ListRefusal CheckSignature(const QByteArray& list, const QByteArray& signature, qint64* timestamp);
    // The time recorded for the list installed last: 0 without a record, nothing (and a log
    // line) for a record that cannot be read.
    std::optional<qint64> InstalledListTimestamp();
    bool RecordListTimestamp();
    std::optional<bool> NeedsReplacement(const UpdateEntry& entry, const QString& localPath);
    bool InstallFile(const UpdateEntry& entry, const QString& localPath);
    bool PutInPlace(const UpdateEntry& entry, const QString& source, const QString& localPath);
    bool Unpack(QString archive, const UpdateEntry& entry, QString* target);
    bool DigestMatches(const UpdateEntry& entry, const QString& path);
    bool MayInstall(const UpdateEntry& entry, const QString& fetched, const QString& localPath);
    Outcome Replace(const QString& source, const QString& localPath);
    bool IsHeld(const QString& localPath) const;

    CUpliftTransfer& m_transfer;
    CTraceLog* m_traceLog = nullptr;
    UpdateSettings m_settings;
    std::vector<UpdateEntry> m_entries;
    QStringList m_filesInUse;
    QStringList m_replaced; // real paths of the files the last UpdateFiles put in place
    QString m_listDigest;
    QString m_listExposure;                  // why users other than root and ours may change it, read from a folder
    std::optional<CMinisignKey> m_publicKey; // from the settings, read by Start
    bool m_listSigned = false;               // the list read last carried the key's signature
    qint64 m_listTimestamp = 0;              // of that signature
    int m_heldFileWaitMs = 0;
    bool m_handOverDeclined = false;
    ListRefusal m_listRefusal = ListRefusal::None;
    std::function<void(const UpdateEntry&)> m_checkedHook;
};
