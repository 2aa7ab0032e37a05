/*
 * Provides test fixtures that set something up in their constructor and undo it in their
 * destructor: temporary folders and registries, a small file system, a PostgreSQL database created
 * for one run, a port that listens but never answers, and a private PostgreSQL cluster that can be
 * paused. Further helpers cover file work (installing an SQLite file changed by sqlite3, copying a
 * program with its shared libraries, paths for data and artifacts) and child test processes
 * (starting another test of this binary and reading its output). The cluster exports the
 * OSR_TEST_PG_ variables that CTestServerDatabase and RunOnServer read. So a cluster constructed
 * before a CTestServerDatabase supplies its server, and the cluster's destructor restores the
 * variables as they were.
 */
#include "TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include <arpa/inet.h>
#include <csignal>
#include <cstdio>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "ConnectionString.h"
#include "DataLink.h"
#include "DatabaseConnection.h"
#include "Process.h"
#include "Registry.h"
#include "SqlHelpers.h"

CTestFolder::CTestFolder() = default;

QString CTestFolder::Path() const
{
    return m_dir.path() + "/";
}

// The previous environment value and the previous machine store are saved before switching.
// qgetenv gives a null array for an unset variable, which lets the destructor tell unset apart
// from empty.
CScopedTestRegistry::CScopedTestRegistry()
    : m_previous(qgetenv("OSR_REGISTRY_ROOT")), m_previousMachine(CRegistry::MovedMachineStore())
{
    UseTestRegistry(m_folder.Path());
}

CScopedTestRegistry::~CScopedTestRegistry()
{
    if (m_previous.isNull())
        qunsetenv("OSR_REGISTRY_ROOT");
    else
        qputenv("OSR_REGISTRY_ROOT", m_previous);
    CRegistry::MoveMachineStore(m_previousMachine);
}

// Creates the parent folders, so names with subfolders work. If the file cannot be opened, nothing
// is written and no error is reported.
void CTestFolder::Write(const QString& name, const QByteArray& content) const
{
    QDir().mkpath(QFileInfo(File(name)).absolutePath());
    QFile file(File(name));
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
}

// A file that is missing or unreadable reads as an empty array.
QByteArray CTestFolder::Read(const QString& name) const
{
    QFile file(File(name));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Mounting tmpfs needs the privilege to mount. Without it m_mounted stays false, and Fill falls
// back to a file size limit.
CSmallFileSystem::CSmallFileSystem(qint64 bytes)
{
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    m_mounted = ::mount("tmpfs", QFile::encodeName(m_folder.Path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                        options.constData()) == 0;
}

// The old size limit is restored first. MNT_DETACH unmounts the folder even while files in it are
// still open.
CSmallFileSystem::~CSmallFileSystem()
{
    if (m_limited)
        setrlimit(RLIMIT_FSIZE, &m_previousLimit);
    if (m_mounted)
        ::umount2(QFile::encodeName(m_folder.Path()).constData(), MNT_DETACH);
}

// Leaves about room bytes free. Without the mount, RLIMIT_FSIZE caps each file this process writes
// at room bytes, instead of limiting the space as a whole. With the mount it writes a filler of
// the free space minus room: with 1 MiB free and room 64 KiB, the filler takes 960 KiB.
void CSmallFileSystem::Fill(qint64 room)
{
    if (!m_mounted) {
        // The limit would end the process with SIGXFSZ; the write fails with EFBIG instead.
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previousLimit);
        rlimit limit = m_previousLimit;
        limit.rlim_cur = static_cast<rlim_t>(room);
        m_limited = setrlimit(RLIMIT_FSIZE, &limit) == 0;
        return;
    }
    struct statvfs space
    {
    };
    if (::statvfs(QFile::encodeName(m_folder.Path()).constData(), &space) != 0)
        return;
    // The blocks free to an unprivileged user, times the fragment size, give the free bytes.
    const qint64 free = static_cast<qint64>(space.f_bavail) * static_cast<qint64>(space.f_frsize);
    QFile filler(m_folder.File(".filler"));
    if (free > room && filler.open(QIODevice::WriteOnly | QIODevice::Append))
        filler.write(QByteArray(free - room, 'x'));
}

// Changes a copy beside the file and only renames it over the installed one after sqlite3
// succeeds, so a failed change leaves the installed file as it was. The copy gets owner read and
// write, so it can be changed even when the installed file is read-only. Returns an empty string
// on success, otherwise the failure text.
QString InstallChangedCopy(const QString& installed, const QString& statements)
{
    const QString copy = installed + QStringLiteral(".neu");
    QFile::remove(copy);
    if (!QFile::copy(installed, copy))
        return QStringLiteral("cannot copy ") + installed;
    QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner);
    const ProcessOutcome changed = RunProcess(QStringLiteral("sqlite3"), {copy, statements}, 30000);
    if (changed.exitCode != 0)
        return QString::fromLocal8Bit(changed.output) + QStringLiteral(" (sqlite3 exit code %1)").arg(changed.exitCode);
    if (std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(installed).constData()) != 0)
        return QStringLiteral("cannot rename ") + copy;
    return {};
}

bool CopyProgram(const QString& program, const QString& target)
{
    if (!QFile::copy(program, target))
        return false;
    const QDir bin(QStringLiteral(OSR_BIN_DIR));
    const QDir folder = QFileInfo(target).absoluteDir();
    for (const QString& library : bin.entryList({QStringLiteral("lib*.so")}, QDir::Files)) {
        if (!folder.exists(library) && !QFile::copy(bin.filePath(library), folder.filePath(library)))
            return false;
    }
    return true;
}

QString TestDataPath(const char* dataDir, const QString& name)
{
    return QString::fromUtf8(dataDir) + "/" + name;
}

// Creates the parent folders, so the caller can write to the returned path at once.
QString ArtifactPath(const QString& name)
{
    const QString path = QStringLiteral(OSR_ARTIFACT_DIR "/") + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    return path;
}

namespace {

QString Env(const char* name)
{
    return qEnvironmentVariable(name);
}

} // namespace

// The name is osr_, the process id, and 16 hexadecimal digits of randomness: process 4321 gives
// osr_4321_ followed by 16 digits. m_name is set only after CREATE DATABASE has succeeded, so the
// destructor drops only a database it made. A missing host or a missing QPSQL driver sets
// serverMissing, which SetUp turns into a skip, while other errors fail the test.
CTestServerDatabase::CTestServerDatabase()
{
    if (Env("OSR_TEST_PG_HOST").isEmpty() || !QSqlDatabase::isDriverAvailable("QPSQL")) {
        m_serverMissing = true;
        m_error = "OSR_TEST_PG_HOST is not set: no PostgreSQL server for this run";
        return;
    }
    const QString name = QString("osr_%1_%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(QRandomGenerator::system()->generate64(), 16, 16, QChar('0'));
    m_error = RunOnServer(QString("CREATE DATABASE \"%1\"").arg(name));
    if (m_error.isEmpty())
        m_name = name;
}

// FORCE ends sessions still connected to the database, so the drop does not fail because of a
// connection left open.
CTestServerDatabase::~CTestServerDatabase()
{
    if (!m_name.isEmpty())
        RunOnServer(QString("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(m_name));
}

// An empty password falls back to the one in the environment.
QString CTestServerDatabase::ConnectionString(const QString& password) const
{
    CConnectionString settings;
    settings.Set("Provider", "PostgreSQL");
    settings.Set("Data Source", Env("OSR_TEST_PG_HOST"));
    settings.Set("Port", Env("OSR_TEST_PG_PORT"));
    settings.Set("Initial Catalog", m_name);
    settings.Set("User ID", Env("OSR_TEST_PG_USER"));
    settings.Set("Password", password.isEmpty() ? Env("OSR_TEST_PG_PASSWORD") : password);
    settings.Set("Connect Timeout", "20");
    return settings.ToString();
}

// Each schema is loaded from its own list of scripts separated by '|'. The data link written
// afterwards gets Mode=Read added. Returns the first failure text, or an empty string on success.
QString CTestServerDatabase::LoadSampleDatabases(const QString& dataLinkPath) const
{
#if defined(OSR_DEVICE_DATABASE_SCRIPTS) && defined(OSR_SUBSTANCE_DATABASE_SCRIPTS)
    CDatabaseConnection connection;
    if (FAILED(CDataLink::Open(ConnectionString(), connection)))
        return "cannot connect to " + m_name;
    const std::pair<const char*, const char*> databases[] = {
        {"osr32db", OSR_DEVICE_DATABASE_SCRIPTS},
        {"messstoffdatenbank", OSR_SUBSTANCE_DATABASE_SCRIPTS},
    };
    for (const auto& [schema, scripts] : databases) {
        QString failure;
        if (FAILED(LoadSqlScripts(connection.Database(), schema, QString(scripts).split('|'), &failure)))
            return failure;
    }
    if (!CDataLink::WriteFile(dataLinkPath, ConnectionString() + "Mode=Read;"))
        return "cannot write " + dataLinkPath;
    return {};
#else
    return "the sample database scripts are not known to this build";
#endif
}

// Connects to the database named in OSR_TEST_PG_DATABASE rather than the test database, since a
// database cannot be dropped while a session is using it. The inner block destroys the
// QSqlDatabase handle before removeDatabase, which Qt expects.
QString CTestServerDatabase::RunOnServer(const QString& statement)
{
    const QString name = CDatabaseConnection::NewConnectionName();
    QString error;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase("QPSQL", name);
        db.setHostName(Env("OSR_TEST_PG_HOST"));
        db.setPort(Env("OSR_TEST_PG_PORT").toInt());
        db.setUserName(Env("OSR_TEST_PG_USER"));
        db.setPassword(Env("OSR_TEST_PG_PASSWORD"));
        db.setDatabaseName(Env("OSR_TEST_PG_DATABASE"));
        if (!db.open()) {
            error = db.lastError().text();
        } else {
            QSqlQuery query(db);
            if (!query.exec(statement))
                error = query.lastError().text();
        }
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return error;
}

namespace {

// A port of 127.0.0.1 that nobody listens on now.
int FreeLocalPort()
{
    const int socket = ::socket(AF_INET, SOCK_STREAM, 0);
    if (socket < 0)
        return 0;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    int port = 0;
    if (::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    ::close(socket);
    return port;
}

// The server refuses to run as root: then its programs run as its own user.
ProcessOutcome RunAsServerUser(const QString& program, const QStringList& arguments)
{
    // The server's programs refuse to run as root, so under root they run as the postgres user
    // through runuser.
    if (::geteuid() != 0)
        return RunProcess(program, arguments, 60000);
    return RunProcess("runuser", QStringList{"-u", "postgres", "--", program} + arguments, 60000);
}

} // namespace

// The socket listens but never accepts. Connections complete in the kernel's backlog of up to 64
// and then get no answer, so a client waits for the server to speak.
CSilentServer::CSilentServer()
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_socket < 0)
        return;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    if (::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 && ::listen(m_socket, 64) == 0 &&
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        m_port = ntohs(address.sin_port);
}

CSilentServer::~CSilentServer()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

// The credentials are never checked, because nothing ever answers on this port.
QString CSilentServer::PostgresConnectionString() const
{
    CConnectionString settings;
    settings.Set("Provider", "PostgreSQL");
    settings.Set("Data Source", "127.0.0.1");
    settings.Set("Port", QString::number(m_port));
    settings.Set("Initial Catalog", "silent");
    settings.Set("User ID", "nobody");
    settings.Set("Password", "unused");
    return settings.ToString();
}

// Starts this same test binary again, filtered to one test, with the system environment plus the
// added variables. The channels are merged, so ReadUpTo sees standard error too.
void StartTestChild(QProcess& child, const QString& test, const QProcessEnvironment& added)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    for (const QString& name : added.keys())
        environment.insert(name, added.value(name));
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=") + test});
}

// Reads until the output holds start followed by a newline, or until waitForReadyRead fails
// because the process ended or 300 s passed. The result may hold more than that line.
QByteArray ReadUpTo(QProcess& process, const QByteArray& start)
{
    QByteArray output;
    const auto whole = [&] {
        const qsizetype at = output.indexOf(start);
        return at >= 0 && output.indexOf('\n', at) >= 0;
    };
    // A safety net only: the wait ends with the line or with the process.
    while (!whole() && process.waitForReadyRead(300000))
        output += process.readAll();
    return output;
}

QString LineAfter(const QByteArray& output, const QByteArray& start)
{
    const qsizetype at = output.indexOf(start);
    if (at < 0)
        return QString();
    const qsizetype from = at + start.size();
    return QString::fromLocal8Bit(output.mid(from, output.indexOf('\n', from) - from));
}

// Returns whether the process ended within guardMs by itself. If it did not, the process is killed
// and given up to 60 s to end. Either way the remaining output is appended.
bool WaitForTheEnd(QProcess& process, QByteArray& output, int guardMs)
{
    const bool ended = process.waitForFinished(guardMs);
    if (!ended) {
        process.kill();
        process.waitForFinished(60000);
    }
    output += process.readAll();
    return ended;
}

// Picks the highest numbered version under /usr/lib/postgresql that has an executable initdb: with
// 15 and 16 present it uses 16. Under root the folder is handed to the postgres user first. initdb
// uses trust authentication for the user osr_test.
CTestPostgresCluster::CTestPostgresCluster()
{
    const QStringList versions = QDir("/usr/lib/postgresql").entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& version : versions) {
        const QString bin = "/usr/lib/postgresql/" + version + "/bin";
        if (QFileInfo(bin + "/initdb").isExecutable() &&
            (m_bin.isEmpty() || version.toInt() > QFileInfo(m_bin).dir().dirName().toInt()))
            m_bin = bin;
    }
    if (m_bin.isEmpty() || !QSqlDatabase::isDriverAvailable("QPSQL")) {
        m_serverMissing = true;
        m_error = "no PostgreSQL server installed";
        return;
    }
    if (::geteuid() == 0) {
        const passwd* user = ::getpwnam("postgres");
        if (!user || ::chown(QFile::encodeName(m_folder.Path()).constData(), user->pw_uid, user->pw_gid) != 0) {
            m_error = "the folder cannot be handed to the server's user";
            return;
        }
    }
    // The port is chosen before initdb and Start, and Start passes it to the server.
    m_port = FreeLocalPort();
    const ProcessOutcome created = RunAsServerUser(
        m_bin + "/initdb", {"-D", m_folder.File("data"), "-U", "osr_test", "-A", "trust", "--no-sync", "-E", "UTF8"});
    if (!created.finished || created.exitCode != 0) {
        m_error = "initdb failed: " + QString::fromLocal8Bit(created.output);
        return;
    }
    if (!Start())
        return;
    // These exported values send CTestServerDatabase and RunOnServer to this cluster. The old
    // values are saved first, so the destructor can restore them.
    const std::pair<const char*, QByteArray> variables[] = {
        {"OSR_TEST_PG_HOST", "127.0.0.1"},    {"OSR_TEST_PG_PORT", QByteArray::number(m_port)},
        {"OSR_TEST_PG_USER", "osr_test"},     {"OSR_TEST_PG_PASSWORD", "unused"},
        {"OSR_TEST_PG_DATABASE", "postgres"},
    };
    for (const auto& [name, value] : variables) {
        m_savedVariables.append({name, qgetenv(name)});
        qputenv(name, value);
    }
}

// Resuming comes first, because a server left stopped by SIGSTOP could not shut down. Variables
// that were unset before are unset again.
CTestPostgresCluster::~CTestPostgresCluster()
{
    Resume();
    for (const auto& [name, value] : m_savedVariables) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
    if (m_running)
        Control({"-m", "immediate", "stop"});
}

// -w makes pg_ctl wait for the result, for up to 60 s. A failure keeps pg_ctl's output in m_error.
bool CTestPostgresCluster::Control(const QStringList& arguments)
{
    const ProcessOutcome outcome =
        RunAsServerUser(m_bin + "/pg_ctl", QStringList{"-D", m_folder.File("data"), "-w", "-t", "60"} + arguments);
    if (outcome.finished && outcome.exitCode == 0)
        return true;
    m_error = "pg_ctl " + arguments.join(' ') + " failed: " + QString::fromLocal8Bit(outcome.output);
    return false;
}

// The Unix socket is placed in the test folder, and the server listens only on 127.0.0.1. fsync is
// off.
bool CTestPostgresCluster::Start()
{
    m_running = Control({"-l", m_folder.File("server.log"), "-o",
                         QString("-c listen_addresses=127.0.0.1 -c port=%1 -c unix_socket_directories=%2 -c fsync=off")
                             .arg(m_port)
                             .arg(m_folder.Path()),
                         "start"});
    return m_running;
}

// Resumes first, so a second Pause does not record the same processes twice. Only the postmaster
// and its direct children are stopped. Returns true when the postmaster itself was stopped.
bool CTestPostgresCluster::Pause()
{
    Resume();
    // The postmaster's number is the first line of its lock file; its children name it as
    // their parent.
    QFile lock(m_folder.File("data/postmaster.pid"));
    if (!m_running || !lock.open(QIODevice::ReadOnly))
        return false;
    const int postmaster = lock.readLine().trimmed().toInt();
    if (postmaster <= 0)
        return false;
    QList<int> processes{postmaster};
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile stat("/proc/" + entry + "/stat");
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold blanks, the fields after it do not.
        const QByteArray line = stat.readAll();
        // After ") " come the state and the parent's number: for "123 (postgres: x) S 100 ...",
        // fields[0] is "S" and fields[1] is "100".
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 1 && fields[1].toInt() == postmaster)
            processes.append(entry.toInt());
    }
    for (const int process : processes) {
        if (::kill(process, SIGSTOP) == 0)
            m_paused.append(process);
    }
    return m_paused.contains(postmaster);
}

void CTestPostgresCluster::Resume()
{
    for (const int process : std::as_const(m_paused))
        ::kill(process, SIGCONT);
    m_paused.clear();
}

// Only the IPv4 table is read, and its header line is skipped. Example: local "0100007F:1538"
// gives port 5432, and queue "00000000:00000010" gives 16 unread bytes, so the answer is true.
bool CTestPostgresCluster::HoldsAnUnreadRequest() const
{
    // "sl local rem st tx_queue:rx_queue ...", addresses and numbers in hexadecimal: the server's
    // end of a connection has its port as the local one, and what it has not read yet counts
    // in its receive queue (also on a connection the paused server has not accepted yet).
    QFile table(QStringLiteral("/proc/net/tcp"));
    if (!table.open(QIODevice::ReadOnly))
        return false;
    table.readLine();
    while (!table.atEnd()) {
        const QList<QByteArray> fields = table.readLine().simplified().split(' ');
        if (fields.size() < 5)
            continue;
        bool valid = false;
        const int port = fields[1].mid(fields[1].indexOf(':') + 1).toInt(&valid, 16);
        if (!valid || port != m_port)
            continue;
        if (fields[4].mid(fields[4].indexOf(':') + 1).toLongLong(&valid, 16) > 0 && valid)
            return true;
    }
    return false;
}

bool CTestPostgresCluster::Stop()
{
    // m_running becomes false only when pg_ctl reports success.
    m_running = !Control({"-m", "fast", "stop"});
    return !m_running;
}
