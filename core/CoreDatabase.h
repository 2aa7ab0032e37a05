#pragma once
// The core's connection to the read-only device database. Open runs once at server start:
// the data link file "OSR32DB.udl" (in the folder of the machine-wide registry value "Path"
// when set, else in the program folder), else the Jet file "OSR32DB.mdb" of the program
// folder; then the revision and the four fixed queries. UpdateDatabase reloads the device
// tables from those queries, and the revision with them in one transaction, from the database
// the data link names at that moment: a file replaced or moved since it was opened, another
// database named, or a lost server session is opened anew (CDatabaseOrigin, the rule the
// production database follows too). The description look-ups of the input and result names
// run on the connection the tables were loaded from, opened anew when it is lost. One object
// per process (GetCoreDatabase()); tests may make their own. A connection may only be used in
// the thread that made it: where calls come from several threads (the server's objects each
// serve their client in a thread of their own), UseConnectionThread names the one thread they
// all run in, one after another.

#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QVariantList>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "CoreModuleState.h"
#include "CoreTables.h"
#include "DatabaseConnection.h"
#include "DatabaseOrigin.h"
#include "HResult.h"

class QSqlQuery;
class QThread;

class CCoreDatabase
{
public:
    CCoreDatabase();
    ~CCoreDatabase();
    CCoreDatabase(const CCoreDatabase&) = delete;
    CCoreDatabase& operator=(const CCoreDatabase&) = delete;

    // The thread (with an event loop) where every call that uses the connection runs from now
    // on; nullptr: where the call is made. Set while nothing is open.
    void UseConnectionThread(QThread* thread) { m_connectionThread = thread; }

    // Opens the database as described above; on failure everything is closed again and
    // the code is the one OpenFailureText turns into the start-up message.
    HRESULT Open();
    // The same on the database a connection string names, read-only (the fake core of the
    // tests runs on a database of its own).
    HRESULT Open(const QString& connectionString);
    // Closes the queries and the connection (before the application object goes away);
    // UpdateDatabase no longer opens it again.
    void Close();
    bool IsOpen() const;
    // Whether the open connection still reaches the database the data link names now: the
    // data link (or the Jet fallback) names the same, the file at that path is the file
    // opened (device and inode), a server's session still answers.
    bool IsStillTheOneOpened() const;

    // The revision read at Open and with the tables of the last update (in the same snapshot of
    // the database), at most 15 characters; "?" when the revision query failed or gave no row.
    QString Revision() const;
    // What the tables of the last update held (DeviceDatabaseSettings::Content of the state they
    // were loaded from, in the same snapshot); empty before the first complete update, after one
    // that failed and where it could not be read. A client compares it with the database it reads.
    QString Content() const;

    // Reloads the tables: S_OK; E_ABORT while the caller's own calculation counts itself
    // active, another update runs or other clients' calculations outlast the calculation wait
    // (nothing changes); CORE_E_DATABASE_INCOMPLETE when the tables could not
    // be loaded completely (status stays 0; what was loaded stays until the next update), also
    // when a device table is no stored table, has more rows than any device table or the
    // load outlasts its deadline. A database that is no longer the one opened is opened
    // again first (one attempt per call; its failure fails the update, and the next call tries
    // again); tables read from a file replaced during the load fail the update.
    HRESULT UpdateDatabase(CCoreTables& tables, CCoreModuleState& state);
    // The same on the process's tables and state.
    HRESULT UpdateDatabase();

    // The look-ups answer nullopt when the database cannot be asked, and a failure is never
    // kept: a connection that is lost (a server restarted) is opened anew and asked once more
    // first; a statement the database fails (a lock another session holds, a busy file, a
    // statement cancelled) fails the look-up; a server that does not answer within the link's
    // time is waited for once, and the look-ups asked for meanwhile fail at once. Nothing is
    // found only for an empty result or a look-up table the database does not hold. The
    // answers by identifier are kept until the next load, and only when read from the state
    // of the database that load read.
    //
    // Identifier of the first float, cone or float material whose description (in any
    // language) begins with the text; -1 when none.
    std::optional<std::int32_t> LookupFloatDbId(const QString& description);
    std::optional<std::int32_t> LookupConeDbId(const QString& description);
    // language is the object's "Language" input: when the language of the material found,
    // in lower case, differs from it and it holds fewer than two characters, it is replaced.
    std::optional<std::int32_t> LookupFloatMaterialDbId(const QString& description, QString& language);
    // Type identifier of a device (OSR_DEVICE_VARIANTS) and pipe size of a float; -1 when none.
    std::optional<std::int32_t> LookupDeviceTypeDbId(std::int32_t deviceDbId);
    std::optional<std::int32_t> LookupConeSizeDbId(std::int32_t floatDbId);
    // Description of an identifier in a language (compared in upper case); empty when none.
    std::optional<QString> LookupFloatDescription(std::int32_t floatDbId, const QString& language);
    std::optional<QString> LookupFloatMaterialDescription(std::int32_t floatMaterialDbId, const QString& language);
    std::optional<QString> LookupConeDescription(std::int32_t coneDbId, const QString& language);

    // The executable's folder without a trailing build folder ("debug", "release",
    // "releas~1", "releasemindependency", compared without case); ends in "/".
    static QString ProgramFolder();
    // The data link file Open tries first.
    static QString DataLinkPath();
    // The database password of the Jet fallback: machine-wide registry value
    // "DatabasePassword" under the core's key, with the delivered database's password as
    // default. It only ever goes into the connection string.
    static QString DatabasePassword();
    // The text of the start-up message box for an Open failure.
    static QString OpenFailureText(HRESULT hr);
    // The fixed queries as sent (benchmarks read the same rows another way).
    static const QString& DeviceQueryText();
    static const QString& FamilyQueryText();
    static const QString& CurveQueryText();
    // What an SQLite connection of the core is told after opening.
    static const QString& SqliteSettingsText();

    // How long one reload may take: a database file whose statements run on and on fails the
    // update instead of holding the core. A minute unless a test says otherwise.
    static void SetLoadDeadline(int milliseconds) { s_loadDeadlineMs = milliseconds; }
    // How long an update waits for the calculations of other clients that run when it comes.
    static constexpr int DefaultCalculationWaitMs = 10000;
    static void SetCalculationWait(int milliseconds) { s_calculationWaitMs = milliseconds; }
    // Runs between a look-up's read and the keeping of its answer (tests put an update there).
    static void SetBeforeLookupKeptForTesting(std::function<void()> hook) { s_beforeLookupKept = std::move(hook); }

private:
    static inline int s_loadDeadlineMs = 60000;
    static inline int s_calculationWaitMs = DefaultCalculationWaitMs;
    static inline std::function<void()> s_beforeLookupKept;

    // Runs the work in the connection thread (here when none is named) and waits for it.
    template <typename Work>
    auto InConnectionThread(Work work) const;

    // Opens the database the way the last Open did (the data link order or its connection
    // string), as it is named now.
    enum class RevisionRead { Read, Kept };
    HRESULT Reopen(RevisionRead revision);
    // The connection and its queries go; how it was opened stays for Reopen.
    void CloseConnection();
    // The rest of Open once the connection is made (hr is how that went).
    HRESULT PrepareOpened(HRESULT hr, RevisionRead revision);
    // DB_E_NOTABLE when a table the core reads is a view: a crafted file's view may compute
    // rows without end.
    HRESULT RefuseViews() const;
    HRESULT ExecuteFixedQueries();
    // UpdateDatabase in the connection thread.
    HRESULT UpdateTables(CCoreTables& tables, CCoreModuleState& state);
    void ReadRevision();
    void KeepContent(const QString& content);
    // The tables of one update and their revision from one state of the database: a change
    // committed meanwhile is in all of them or in none.
    bool BeginLoadSnapshot();
    void EndLoadSnapshot();
    bool LoadDevices(CCoreTables& tables);
    bool LoadDeviceFamilies(CCoreTables& tables);
    bool LoadAruTables(CCoreTables& tables);
    bool LoadCurves(CCoreTables& tables);

    // The answers of the look-ups by identifier, kept until the next load or Close: a
    // selection reads the same few descriptions for thousands of rows.
    struct CacheKey
    {
        int lookup = 0;
        std::int32_t id = 0;
        QString language;
        bool operator==(const CacheKey&) const = default;
        friend size_t qHash(const CacheKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.lookup, key.id, key.language);
        }
    };
    void ClearLookupCache();
    template <typename Value, typename Lookup>
    std::optional<Value> Cached(QHash<CacheKey, Value>& cache, const CacheKey& key, Lookup lookup);
    // In the connection thread: the first row of a look-up's statement asked for at that time,
    // an empty record when it gives none or the database holds no such look-up table; nullopt
    // when the database cannot be asked (see the look-ups).
    using Clock = std::chrono::steady_clock;
    std::optional<QSqlRecord> AskFirstRow(const QString& statement, const QVariantList& values,
                                          Clock::time_point asked);
    // After a use: when it found the server silent (a bound passed on this thread since
    // passedBefore), the look-ups asked for until now fail without waiting for it again.
    void NoteSilentServer(int passedBefore);

    // How the database was opened: by the data link order (no connection string) or by a
    // connection string; nothing before the first Open and after Close.
    enum class OpenedBy { Nothing, DataLinkOrder, ConnectionString };
    OpenedBy m_openedBy = OpenedBy::Nothing;
    QString m_openedConnectionString;
    // The data link file (the data link order only) and file it was opened on.
    CDatabaseOrigin m_origin;

    std::atomic<QThread*> m_connectionThread{nullptr};
    // When a use last found the server silent (in the connection thread).
    std::optional<Clock::time_point> m_silentFoundAt;
    CDatabaseConnection m_connection;
    // Read by every object's thread while an update in the connection thread may write it.
    mutable std::mutex m_revisionLock;
    QString m_revision = QStringLiteral("?");
    QString m_content;
    std::unique_ptr<QSqlQuery> m_deviceQuery;
    std::unique_ptr<QSqlQuery> m_tableListQuery;
    std::unique_ptr<QSqlQuery> m_familyQuery;
    std::unique_ptr<QSqlQuery> m_curveQuery;
    std::mutex m_cacheLock;
    // Counts the clearings: an answer read before one is not kept after it.
    quint64 m_cacheGeneration = 0;
    QHash<CacheKey, std::int32_t> m_integerCache;
    QHash<CacheKey, QString> m_textCache;
};

// The connection of this process.
CCoreDatabase& GetCoreDatabase();
