#pragma once
// Small helpers the tests of every module share.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <sys/resource.h>

// A temporary folder whose path ends in "/".
class CTestFolder
{
public:
    CTestFolder();
    QString Path() const;
    QString File(const QString& name) const { return Path() + name; }
    void Write(const QString& name, const QByteArray& content) const;
    QByteArray Read(const QString& name) const;

private:
    QTemporaryDir m_dir;
};

#include "TestRegistry.h"

// A registry folder of its own, the process's registry while the object lives (programs
// started meanwhile inherit the user's keys); the one before comes back afterwards.
class CScopedTestRegistry
{
public:
    CScopedTestRegistry();
    ~CScopedTestRegistry();
    CScopedTestRegistry(const CScopedTestRegistry&) = delete;
    CScopedTestRegistry& operator=(const CScopedTestRegistry&) = delete;
    QString Path() const { return m_folder.Path(); }

private:
    CTestFolder m_folder;
    QByteArray m_previous;
    QString m_previousMachine;
};

// A folder on a small file system of its own, to make writes run out of space: a tmpfs of
// the given size where the tests may mount one (as root); elsewhere an ordinary folder, and
// Fill() sets a file size limit for this process instead.
class CSmallFileSystem
{
public:
    explicit CSmallFileSystem(qint64 bytes = 300 * 1024);
    ~CSmallFileSystem();
    CSmallFileSystem(const CSmallFileSystem&) = delete;
    CSmallFileSystem& operator=(const CSmallFileSystem&) = delete;

    QString Path() const { return m_folder.Path(); }
    QString File(const QString& name) const { return m_folder.File(name); }
    bool IsTmpfs() const { return m_mounted; }
    // From now on a file can grow by about room bytes at most (the file system's free space,
    // or the file size limit).
    void Fill(qint64 room);

private:
    CTestFolder m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_previousLimit{};
};

// A file under the module's tests/data folder.
QString TestDataPath(const char* dataDir, const QString& name);

// Where a test keeps a file for a person to look at (screenshots, drawn pages): name under
// the build's test artifact folder, whose folders are made.
QString ArtifactPath(const QString& name);

// Copies a program to target as an installation holds it: with the suite's shared
// libraries of the build's bin folder beside it (those already there stay).
bool CopyProgram(const QString& program, const QString& target);

// This test program run again in a process of its own with only the test named ("Suite.Name"),
// the environment given added to the test's own: the child run of a test that ends the program
// from outside or watches how it ends. Its standard output and error come merged.
void StartTestChild(QProcess& child, const QString& test, const QProcessEnvironment& added = {});
// What a process wrote up to the line that begins with start, that line whole included; what it
// wrote when it ended first.
QByteArray ReadUpTo(QProcess& process, const QByteArray& start);
// The rest of the line that begins with start; empty when there is none.
QString LineAfter(const QByteArray& output, const QByteArray& start);
// Waits until a process has ended, what it wrote added to output. A safety net only: one still
// running after guardMs is killed, and the answer is false.
bool WaitForTheEnd(QProcess& process, QByteArray& output, int guardMs);
// Installs an SQLite database as the update program does while the programs run: a copy of
// the file at installed, changed by the statements (sqlite3), renamed over it. Empty when
// that went well, else what failed.
QString InstallChangedCopy(const QString& installed, const QString& statements);

// A PostgreSQL cluster of the test's own (127.0.0.1, a free port), which the test can stop
// and start again as a server restarts. While it lives the OSR_TEST_PG_* variables name it,
// so a CTestServerDatabase made meanwhile lives there. IsServerMissing() when no server is
// installed; the cluster is stopped and removed at the end.
class CTestPostgresCluster
{
public:
    CTestPostgresCluster();
    ~CTestPostgresCluster();
    CTestPostgresCluster(const CTestPostgresCluster&) = delete;
    CTestPostgresCluster& operator=(const CTestPostgresCluster&) = delete;

    bool IsServerMissing() const { return m_serverMissing; }
    // Empty while all went well; else what failed.
    const QString& Error() const { return m_error; }
    bool Stop();
    bool Start();
    // Stops every process of the server with SIGSTOP, as a hung server or a half-open link
    // behaves: its machine still takes connections and data, and nothing answers. Resume (or
    // the end of the object) lets them go on.
    bool Pause();
    void Resume();
    // A client's request lies unread on a connection to the server (a connect among them): while
    // the server is paused, a call of that client waits for its answer.
    bool HoldsAnUnreadRequest() const;

private:
    bool Control(const QStringList& arguments);

    CTestFolder m_folder;
    QString m_bin;
    int m_port = 0;
    bool m_serverMissing = false;
    bool m_running = false;
    QString m_error;
    QList<QPair<QByteArray, QByteArray>> m_savedVariables;
    QList<int> m_paused;
};

// The server paused while the object lives (the databases of a test are dropped after it).
class CPausedCluster
{
public:
    explicit CPausedCluster(CTestPostgresCluster& cluster) : m_cluster(cluster), m_paused(cluster.Pause()) {}
    ~CPausedCluster() { m_cluster.Resume(); }
    CPausedCluster(const CPausedCluster&) = delete;
    CPausedCluster& operator=(const CPausedCluster&) = delete;
    bool IsPaused() const { return m_paused; }

private:
    CTestPostgresCluster& m_cluster;
    bool m_paused;
};

// A server that takes every connection and never answers (a hung server, a half-open link):
// a socket listening on 127.0.0.1 whose connections the system completes and nobody reads.
class CSilentServer
{
public:
    CSilentServer();
    ~CSilentServer();
    CSilentServer(const CSilentServer&) = delete;
    CSilentServer& operator=(const CSilentServer&) = delete;

    // 0 when no socket could be made.
    int Port() const { return m_port; }
    // A PostgreSQL data link's connection string naming it, without a "Connect Timeout".
    QString PostgresConnectionString() const;

private:
    int m_socket = -1;
    int m_port = 0;
};

// A database of its own on the PostgreSQL server the test script starts (the OSR_TEST_PG_*
// variables), dropped again at the end. Without those variables IsServerMissing() holds and
// tests skip their PostgreSQL cases.
class CTestServerDatabase
{
public:
    CTestServerDatabase();
    ~CTestServerDatabase();
    CTestServerDatabase(const CTestServerDatabase&) = delete;
    CTestServerDatabase& operator=(const CTestServerDatabase&) = delete;

    bool IsServerMissing() const { return m_serverMissing; }
    // Empty when the database is ready; else why it is not.
    const QString& Error() const { return m_error; }
    const QString& Name() const { return m_name; }
    // The connection string naming it, with another password when one is given.
    QString ConnectionString(const QString& password = {}) const;

    // Loads the sample device and substance databases from the SQL scripts in data/ into this
    // database, the way an installation holds them: one data link reaches both, so each has
    // a schema of its own ("osr32db", "messstoffdatenbank") and the database's search path
    // names both. Then writes a read-only data link file naming it at dataLinkPath. The
    // error text, or empty.
    QString LoadSampleDatabases(const QString& dataLinkPath) const;

    // Runs one statement on the test script's own database; the error text, or empty.
    static QString RunOnServer(const QString& statement);

private:
    bool m_serverMissing = false;
    QString m_error;
    QString m_name;
};

// In a test's body: a PostgreSQL server of the test's own (it may be stopped or paused) with a
// database on it, or the test skipped where PostgreSQL is not installed.
#define OSR_OWN_SERVER_DATABASE(cluster, server)                             \
    CTestPostgresCluster cluster;                                            \
    if (cluster.IsServerMissing())                                           \
        GTEST_SKIP() << cluster.Error().toStdString();                       \
    ASSERT_TRUE(cluster.Error().isEmpty()) << cluster.Error().toStdString(); \
    CTestServerDatabase server;                                              \
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString()
