/*
 * Helpers that the update tests use to stand up and fill real sources. CTestServer runs a server
 * script with python3 and reads the port it prints. CHeldFile keeps a file locked for its
 * lifetime. CTestFifo shares a mutex, a condition variable and two flags between Finish and a
 * guard thread, which opens the FIFO's writing end after 60 seconds. Keys and certificates come
 * from the openssl and minisign commands. WriteUpdateSource writes the list entries as XML, stores
 * each file plainly or zipped, then optionally signs the list.
 */
#include "TestServers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <tinyxml.h>
#include <unistd.h>
#include <zip.h>

#include "MD5.h"
#include "Process.h"
#include "TextCodec.h"
#include "TextScrambler.h"
#include "XmlFile.h"

QString TestHttpServerScript()
{
    return QStringLiteral(UPLIFTLIB_TEST_DATA_DIR "/update_http_server.py");
}

QString TestFtpServerScript()
{
    return QStringLiteral(UPLIFTLIB_TEST_DATA_DIR "/update_ftp_server.py");
}

// The exclusive lock is taken on the read-only descriptor and lasts until the destructor closes
// it.
CHeldFile::CHeldFile(const QString& path) : m_fd(::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC))
{
    ::flock(m_fd, LOCK_EX);
}

CHeldFile::~CHeldFile()
{
    ::close(m_fd);
}

// m_guard is the last member, so the thread it starts sees every other member already initialised;
// m_made is true only when mkfifo succeeded.
CTestFifo::CTestFifo(const QString& path)
    : m_path(path), m_made(::mkfifo(QFile::encodeName(path).constData(), 0666) == 0), m_guard([this] { Guard(); })
{
}

CTestFifo::~CTestFifo()
{
    Finish();
}

// Setting m_finished under the mutex keeps the guard from missing the notification between its
// predicate check and its wait. Joining before returning m_released makes that read come after the
// guard's last write.
bool CTestFifo::Finish()
{
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_finishedChanged.notify_all();
    if (m_guard.joinable())
        m_guard.join();
    QFile::remove(m_path);
    return m_released;
}

void CTestFifo::Guard()
{
    std::unique_lock lock(m_mutex);
    // A Finish within 60 seconds ends the guard without touching the FIFO. After that, every 50 ms
    // it tries a non-blocking open for writing. That open fails while no reader has the FIFO open
    // and succeeds once one is blocked in open. Repeating covers readers that arrive later.
    if (m_finishedChanged.wait_for(lock, std::chrono::seconds(60), [this] { return m_finished.load(); }))
        return;
    // Opening the writing end lets a blocked reader go; closing it gives that reader its end.
    while (!m_finished) {
        const int fd = ::open(QFile::encodeName(m_path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            ::close(fd);
            m_released = true;
        }
        m_finishedChanged.wait_for(lock, std::chrono::milliseconds(50), [this] { return m_finished.load(); });
    }
}

CTestServer::~CTestServer()
{
    if (m_process.state() != QProcess::NotRunning) {
        // Kills a server still running and waits up to 5 seconds for it to exit.
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

bool CTestServer::Start(const QString& script, const QStringList& arguments)
{
    // Only stderr is forwarded, so stdout stays free for the port line.
    m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_process.start(QStringLiteral("/usr/bin/python3"), QStringList{script} + arguments);
    if (!m_process.waitForStarted(10000))
        return false;
    while (!m_process.canReadLine())
        if (!m_process.waitForReadyRead(10000))
            return false;
    // The first line printed must be the port; text that is not a number gives 0, so Start returns
    // false.
    m_port = m_process.readLine().trimmed().toInt();
    return m_port > 0;
}

QByteArray ReadTestFile(const QString& path)
{
    QFile file(path);
    // A file that cannot be opened reads as empty, just like an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteTestFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write(content);
}

QString DigestOf(const QByteArray& content)
{
    // This hex digest is the hash WriteUpdateSource writes when an entry sets none.
    MD5 digest;
    digest.update(reinterpret_cast<const unsigned char*>(content.constData()),
                  static_cast<std::size_t>(content.size()));
    digest.finalize();
    return QString::fromStdString(digest.hex_digest());
}

namespace {

bool RunOpenssl(const QString& folder, const QString& name, const QStringList& arguments)
{
    QDir().mkpath(folder);
    const QString base = folder + '/' + name;
    // Builds an EC P-256 certificate with an unencrypted key (-nodes), valid for 2 days, with the
    // subject CN set to the name. Without -CA it is self-signed; the extra arguments can add
    // extensions or a signer.
    const ProcessOutcome outcome = RunProcess(
        QStringLiteral("openssl"),
        QStringList{QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
                    QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"),
                    QStringLiteral("-nodes"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                    "/CN=" + name, QStringLiteral("-keyout"), base + QStringLiteral(".key"), QStringLiteral("-out"),
                    base + QStringLiteral(".pem")} +
            arguments,
        30000);
    if (outcome.exitCode != 0)
        std::fputs(outcome.output.constData(), stderr);
    // Success needs both a finished process and exit code 0; any other exit also prints the tool's
    // output to stderr.
    return outcome.finished && outcome.exitCode == 0;
}

void WriteZip(const QString& path, const QString& memberName, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    zip_fileinfo info{};
    // The zip holds a single deflated member.
    zipOpenNewFileInZip64(zip, memberName.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                          Z_DEFAULT_COMPRESSION, 0);
    zipWriteInFileInZip(zip, content.constData(), static_cast<unsigned>(content.size()));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
}

} // namespace

bool MakeTestAuthority(const QString& folder, const QString& name)
{
    return RunOpenssl(folder, name,
                      {QStringLiteral("-addext"), QStringLiteral("basicConstraints=critical,CA:TRUE"),
                       QStringLiteral("-addext"), QStringLiteral("keyUsage=critical,keyCertSign,cRLSign")});
}

bool MakeTestServerCertificate(const QString& folder, const QString& name, const QString& authority,
                               const QString& alternativeName)
{
    // The authority's .pem and .key are looked up in the same folder as the new certificate.
    const QString signer = folder + '/' + authority;
    return RunOpenssl(folder, name,
                      {QStringLiteral("-addext"), "subjectAltName=" + alternativeName, QStringLiteral("-addext"),
                       QStringLiteral("basicConstraints=critical,CA:FALSE"), QStringLiteral("-CA"),
                       signer + QStringLiteral(".pem"), QStringLiteral("-CAkey"), signer + QStringLiteral(".key")});
}

bool RunMinisign(const QStringList& arguments)
{
    const ProcessOutcome outcome = RunProcess(QStringLiteral("minisign"), arguments, 30000);
    if (outcome.exitCode != 0)
        std::fputs(outcome.output.constData(), stderr);
    return outcome.finished && outcome.exitCode == 0;
}

bool MakeTestSigningKey(const QString& folder, const QString& name)
{
    QDir().mkpath(folder);
    const QString base = folder + '/' + name;
    // -W generates the key pair without a password, and -f overwrites an existing pair.
    return RunMinisign({QStringLiteral("-G"), QStringLiteral("-W"), QStringLiteral("-f"), QStringLiteral("-p"),
                        base + QStringLiteral(".pub"), QStringLiteral("-s"), base + QStringLiteral(".key")});
}

bool SignTestFile(const QString& file, const QString& secretKey, const QString& trustedComment)
{
    // An empty trusted comment is replaced by a fixed text.
    return RunMinisign({QStringLiteral("-S"), QStringLiteral("-s"), secretKey, QStringLiteral("-m"), file,
                        QStringLiteral("-t"),
                        trustedComment.isEmpty() ? QStringLiteral("update list of the tests") : trustedComment});
}

void WriteUpdateSource(const QString& folder, const std::vector<TestListEntry>& entries, const QString& secretKey,
                       const QString& trustedComment)
{
    TiXmlDocument document;
    TiXmlElement* root = AddXmlElement(&document, "uplift");
    for (const TestListEntry& entry : entries) {
        TiXmlElement* element = AddXmlElement(root, "updateentry");
        // The entry name is written scrambled and in CP1252, while the file on disk uses the plain
        // name.
        element->SetAttribute("name", ToCp1252(ScrambleText(entry.name)));
        element->SetAttribute("version", entry.version.toStdString());
        // Only a null hash falls back to the digest; an empty but non-null hash is written as it
        // is.
        element->SetAttribute("hash", (entry.hash.isNull() ? DigestOf(entry.content) : entry.hash).toStdString());
        element->SetAttribute("flags", entry.flags.toStdString());
        // Rounds up to whole kilobytes, e.g. 1025 bytes gives (1025+1023)/1024 = 2; empty content
        // gives 0.
        element->SetAttribute("sizekb", static_cast<int>((entry.content.size() + 1023) / 1024));
        element->SetAttribute("packages", entry.packages.toStdString());
        // Entries without FILE, or with writeFile false, appear in the list but get no file.
        if (!entry.writeFile || !entry.flags.contains(QLatin1String("FILE")))
            continue;
        // Backslashes in names become slashes, so a name like "a\b.dll" lands in subfolder a.
        const QString path = folder + '/' + QString(entry.name).replace('\\', '/');
        // A zipped entry is stored as "<path>.zip" holding one member named after the last part of
        // the path.
        if (entry.flags.contains(QLatin1String("COMPRESSION_ZIP")))
            WriteZip(path + QStringLiteral(".zip"), QFileInfo(path).fileName(), entry.content);
        else
            WriteTestFile(path, entry.content);
    }
    SaveXmlFile(folder + QStringLiteral("/UpliftList.xml"), document);
    // Removing the old signature first keeps an unsigned rewrite from leaving a stale signature
    // beside the new list.
    QFile::remove(folder + QStringLiteral("/UpliftList.xml.minisig"));
    if (!secretKey.isEmpty() && !SignTestFile(folder + QStringLiteral("/UpliftList.xml"), secretKey, trustedComment))
        std::fputs("the update list could not be signed\n", stderr);
}
