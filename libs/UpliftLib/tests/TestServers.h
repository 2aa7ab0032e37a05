#pragma once
// Real update sources for the tests: a web server and an FTP server on 127.0.0.1 that serve
// a folder (tests/data/update_*_server.py), and helpers that lay out a source folder with
// its update list. Library upliftlib_test_support.

#include <QProcess>
#include <QString>
#include <QStringList>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The scripts of the web server and the FTP server, for CTestServer::Start.
QString TestHttpServerScript();
QString TestFtpServerScript();

class CTestServer
{
public:
    ~CTestServer();
    // Starts the script with the arguments and reads the port it prints; false on failure.
    bool Start(const QString& script, const QStringList& arguments);
    int Port() const { return m_port; }

private:
    QProcess m_process;
    int m_port = 0;
};

struct TestListEntry
{
    TestListEntry(QString name_, QByteArray content_, QString flags_ = QStringLiteral("FILE UPDATE_EXISTING"),
                  QString version_ = QStringLiteral("1.0.0.0"), QString hash_ = QString(),
                  QString packages_ = QString(), bool writeFile_ = true)
        : name(std::move(name_)), content(std::move(content_)), flags(std::move(flags_)), version(std::move(version_)),
          hash(std::move(hash_)), packages(std::move(packages_)), writeFile(writeFile_)
    {
    }
    QString name;
    QByteArray content; // written to the source folder (zipped when flags hold COMPRESSION_ZIP)
    QString flags;
    QString version;
    QString hash; // digest of the content unless set
    QString packages;
    bool writeFile;
};

// Holds a file the way a running program does: an exclusive lock on an open file.
class CHeldFile
{
public:
    explicit CHeldFile(const QString& path);
    ~CHeldFile();
    CHeldFile(const CHeldFile&) = delete;
    CHeldFile& operator=(const CHeldFile&) = delete;

private:
    int m_fd;
};

// A FIFO at the path, as another writer of a shared source folder can leave one in place of a
// file. A reader that blocks in opening it is let go (it reads an end of file) once the guard
// has waited a generous bound, so a test of a reader that blocks fails instead of hanging.
class CTestFifo
{
public:
    explicit CTestFifo(const QString& path);
    ~CTestFifo();
    CTestFifo(const CTestFifo&) = delete;
    CTestFifo& operator=(const CTestFifo&) = delete;

    bool Made() const { return m_made; }
    // Ends the guard and removes the FIFO; true when a reader had blocked on it.
    bool Finish();

private:
    void Guard();

    QString m_path;
    bool m_made = false;
    std::mutex m_mutex;
    std::condition_variable m_finishedChanged;
    // Atomic: GCC 12's ThreadSanitizer does not see the lock a timed wait takes back.
    std::atomic<bool> m_finished = false;
    bool m_released = false;
    std::thread m_guard;
};

// Certificates made with the openssl command, as "<name>.pem" and "<name>.key" in the folder:
// an authority of its own, and a server certificate for a subject alternative name such as
// "IP:127.0.0.1" signed by such an authority. A server started with the arguments
// {folder, "--tls", "<name>.pem", "<name>.key"} speaks HTTPS.
bool MakeTestAuthority(const QString& folder, const QString& name);
bool MakeTestServerCertificate(const QString& folder, const QString& name, const QString& authority,
                               const QString& alternativeName);

// A publisher's key pair made with the minisign tool, as "<name>.pub" and "<name>.key"
// (without a password) in the folder; and a file signed with such a key into
// "<file>.minisig", as a publisher signs the update list. An empty trusted comment gives one
// without a time.
bool MakeTestSigningKey(const QString& folder, const QString& name);
bool SignTestFile(const QString& file, const QString& secretKey, const QString& trustedComment = QString());

// Writes the files and "UpliftList.xml" into the source folder; with a secret key, also the
// list's signature "UpliftList.xml.minisig" (an earlier one is removed either way) with the
// trusted comment.
void WriteUpdateSource(const QString& folder, const std::vector<TestListEntry>& entries,
                       const QString& secretKey = QString(), const QString& trustedComment = QString());
QByteArray ReadTestFile(const QString& path);
void WriteTestFile(const QString& path, const QByteArray& content);
QString DigestOf(const QByteArray& content);
