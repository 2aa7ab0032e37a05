#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FileVersion.h"
#include "ProgramFolder.h"
#include "TestServers.h"
#include "TraceLog.h"
#include "Uplift.h"
#include "WindowMessage.h"

namespace {

const QString kHttpServer = TestHttpServerScript();
const QString kFtpServer = TestFtpServerScript();

// Records the progress messages as a progress window receives them.
class CProgressRecorder : public QObject, public CMessageTarget
{
public:
    LRESULT WindowProc(UINT message, WPARAM, LPARAM lParam) override
    {
        if (message == RegisterWindowMessage("UPLIFT_DOWNLOAD_FILE")) {
            files << *reinterpret_cast<const QString*>(lParam);
            if (onFile)
                onFile(files.back());
        } else if (message == RegisterWindowMessage("UPLIFT_SET_FILESIZE"))
            sizes << static_cast<int>(lParam);
        else if (message == RegisterWindowMessage("UPLIFT_DOWNLOADED_1KB"))
            ++blocks;
        return 0;
    }
    bool event(QEvent* event) override { return DeliverPostedMessage(this, event) || QObject::event(event); }

    QStringList files;
    QList<int> sizes;
    int blocks = 0;
    // Called as a file is announced: its name is checked, its content not yet read.
    std::function<void(const QString&)> onFile;
};

// A trusted comment as the minisign tool writes it, with the signing time in our hand.
QString SignedAt(qint64 seconds)
{
    return QStringLiteral("timestamp:%1\tfile:UpliftList.xml\thashed").arg(seconds);
}

class UpliftDownloadTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_app = m_dir.path() + QStringLiteral("/app/");
        m_source = m_dir.path() + QStringLiteral("/source/");
        QDir().mkpath(m_app);
        QDir().mkpath(m_source);
        OverrideExecutablePathForTesting(m_app + QStringLiteral("ostrel"));
        ASSERT_EQ(CUplift::GetProgramFolder(), m_app);
        m_log.SetLevel(LOGLEVEL_TRACE);
        m_log.Open(QFile::encodeName(m_dir.path() + QStringLiteral("/uplift.log")).constData());
        // The publisher's key; the programs know its public half.
        ASSERT_TRUE(MakeTestSigningKey(m_dir.path() + QStringLiteral("/keys"), QStringLiteral("publisher")));
        m_publicKey = m_dir.path() + QStringLiteral("/keys/publisher.pub");
        m_secretKey = m_dir.path() + QStringLiteral("/keys/publisher.key");
    }
    void TearDown() override
    {
        OverrideExecutablePathForTesting(QString());
        m_log.Close();
        // The component's log tells why a case failed.
        if (HasFailure())
            std::fputs(ReadTestFile(m_dir.path() + QStringLiteral("/uplift.log")).constData(), stderr);
    }

    QString App(const QString& name) const { return m_app + name; }
    QString Log() const { return QString::fromUtf8(ReadTestFile(m_dir.path() + QStringLiteral("/uplift.log"))); }

    // The source with its list signed by the publisher.
    void WriteSource(const std::vector<TestListEntry>& entries) { WriteUpdateSource(m_source, entries, m_secretKey); }

    // The settings of a source: "http" + mode, "ftp" or "file".
    UpdateSettings SourceSettings(const QString& kind, const QString& mode = QStringLiteral("files"))
    {
        UpdateSettings settings;
        settings.publicKey = m_publicKey;
        settings.schedule = QStringLiteral("DAILY|07:00");
        settings.packages = QStringLiteral("de, ch");
        if (kind == QLatin1String("http")) {
            if (!m_http.Port()) {
                EXPECT_TRUE(m_http.Start(kHttpServer, {m_source}));
            }
            settings.protocol = UPDATE_PROTOCOL_HTTP;
            settings.baseDir = QStringLiteral("http://127.0.0.1:%1/%2/").arg(m_http.Port()).arg(mode);
        } else if (kind == QLatin1String("ftp")) {
            if (!m_ftp.Port()) {
                EXPECT_TRUE(m_ftp.Start(kFtpServer, {m_source, QStringLiteral("updater"), QStringLiteral("s3cret")}));
            }
            settings.protocol = UPDATE_PROTOCOL_FTP;
            settings.baseDir = QStringLiteral("ftp://127.0.0.1:%1/").arg(m_ftp.Port());
            settings.userName = QStringLiteral("updater");
            settings.password = QStringLiteral("s3cret");
        } else {
            settings.protocol = UPDATE_PROTOCOL_FILE;
            settings.baseDir = m_source;
        }
        return settings;
    }

    UpdateResult Run(const UpdateSettings& settings, CUplift* uplift = nullptr)
    {
        CUplift local;
        CUplift& component = uplift ? *uplift : local;
        component.SetTraceLog(&m_log);
        EXPECT_TRUE(component.Init(settings));
        EXPECT_TRUE(component.LoadUpdateList());
        return component.UpdateFiles();
    }

    QTemporaryDir m_dir;
    CTraceLog m_log{"uplift-test"};
    QString m_app;
    QString m_source;
    QString m_publicKey;
    QString m_secretKey;
    CTestServer m_http;
    CTestServer m_ftp;
};

} // namespace

TEST_F(UpliftDownloadTest, FullUpdateFromEachKindOfSource)
{
    const QByteArray program = QByteArray("\x7f"
                                          "ELF program ") +
                               QByteArray(5000, 'p');
    for (const QString& kind : {QStringLiteral("http"), QStringLiteral("ftp"), QStringLiteral("file")}) {
        SCOPED_TRACE(kind.toStdString());
        QDir(m_app).removeRecursively();
        QDir().mkpath(m_app);
        WriteTestFile(App("old.txt"), "old");
        WriteTestFile(App("keep.txt"), "mine");
        WriteSource({
            {QStringLiteral("ostrel2"), program},
            {QStringLiteral("Reports\\A.xml"), "<report/>"},
            {QStringLiteral("old.txt"), "new"},
            {QStringLiteral("keep.txt"), "theirs", QStringLiteral("FILE")},
            {QStringLiteral("Data/packed.txt"), QByteArray(3000, 'z'), QStringLiteral("FILE|COMPRESSION_ZIP")},
            {QStringLiteral("Logs"), {}, QStringLiteral("DIR")},
            {QStringLiteral("fr.txt"),
             "french",
             QStringLiteral("FILE"),
             QStringLiteral("1.0.0.0"),
             {},
             QStringLiteral("fr")},
            {QStringLiteral("ch.txt"),
             "swiss",
             QStringLiteral("FILE"),
             QStringLiteral("1.0.0.0"),
             {},
             QStringLiteral("at, ch")},
        });
        CProgressRecorder progress;
        CUplift uplift;
        uplift.SetProgressWindow(&progress);
        ASSERT_EQ(Run(SourceSettings(kind), &uplift), UPDATE_RESULT_OK);

        EXPECT_EQ(ReadTestFile(App("ostrel2")), program);
        EXPECT_TRUE(QFileInfo(App("ostrel2")).isExecutable());
        EXPECT_EQ(ReadTestFile(App("Reports/A.xml")), "<report/>");
        EXPECT_EQ(ReadTestFile(App("old.txt")), "new");
        EXPECT_EQ(ReadTestFile(App("keep.txt")), "mine");
        EXPECT_EQ(ReadTestFile(App("Data/packed.txt")), QByteArray(3000, 'z'));
        EXPECT_TRUE(QFileInfo(App("Logs")).isDir());
        EXPECT_FALSE(QFileInfo::exists(App("fr.txt")));
        EXPECT_EQ(ReadTestFile(App("ch.txt")), "swiss");
        EXPECT_NE(uplift.GetSettings().nextUpdate, NeverUpdateTime());
        // No temporary file stays beside the replaced ones.
        EXPECT_EQ(QDir(m_app).entryList(QDir::Files | QDir::Hidden),
                  (QStringList{"ch.txt", "keep.txt", "old.txt", "ostrel2"}));

        EXPECT_TRUE(progress.files.contains(QStringLiteral("UpliftList.xml")));
        EXPECT_TRUE(progress.files.contains(QStringLiteral("Data/packed.txt.zip")));
        EXPECT_TRUE(progress.sizes.contains(5));
        if (kind != QLatin1String("file")) {
            EXPECT_TRUE(progress.files.contains(QString()));
            EXPECT_GE(progress.blocks, 5);
        }
        // Nothing is left in the download folder: the next run starts clean.
        const UpdateResult again = Run(SourceSettings(kind));
        EXPECT_EQ(again, UPDATE_RESULT_OK);
    }
}

TEST_F(UpliftDownloadTest, BrokenDownloadsChangeNothing)
{
    const struct
    {
        const char* label;
        const char* mode;
        const char* hash; // nullptr: the right digest
        const char* flags;
    } cases[] = {
        {"wrong digest", "files", "0123456789abcdef0123456789abcdef", "FILE UPDATE_EXISTING"},
        {"no digest", "files", "", "FILE UPDATE_EXISTING"},
        {"truncated body", "truncate", nullptr, "FILE UPDATE_EXISTING"},
        {"server error", "error500", nullptr, "FILE UPDATE_EXISTING"},
        {"not-found page", "notfound", nullptr, "FILE UPDATE_EXISTING IGNORE_HASH"},
        {"redirect to another scheme", "redirect-ftp", nullptr, "FILE UPDATE_EXISTING"},
        {"broken archive", "files", nullptr, "FILE UPDATE_EXISTING COMPRESSION_ZIP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteTestFile(App("data.txt"), "old content");
        TestListEntry entry(QStringLiteral("data.txt"), QByteArray(4000, 'n'), QString::fromLatin1(c.flags));
        if (c.hash)
            entry.hash = QString::fromLatin1(c.hash);
        WriteSource({entry});
        if (QLatin1String(c.label) == QLatin1String("broken archive"))
            WriteTestFile(m_source + QStringLiteral("data.txt.zip"), "PK\x03\x04 no archive");
        EXPECT_EQ(Run(SourceSettings(QStringLiteral("http"), QString::fromLatin1(c.mode))), UPDATE_RESULT_FAILED);
        EXPECT_EQ(ReadTestFile(App("data.txt")), "old content");
    }
    // A redirect on the same web server is followed.
    WriteSource({{QStringLiteral("data.txt"), "moved"}});
    EXPECT_EQ(Run(SourceSettings(QStringLiteral("http"), QStringLiteral("redirect"))), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("data.txt")), "moved");
}

TEST_F(UpliftDownloadTest, EntriesOutsideTheProgramFolderAreRefused)
{
    for (const QString& name :
         {QStringLiteral("../outside.txt"), QStringLiteral("..\\outside.txt"),
          QStringLiteral("Reports/../../outside.txt"), m_dir.path() + QStringLiteral("/outside.txt")}) {
        SCOPED_TRACE(name.toStdString());
        WriteSource({{name, "evil", QStringLiteral("FILE"), {}, {}, {}, false}});
        WriteTestFile(m_source + QStringLiteral("outside.txt"), "evil");
        EXPECT_EQ(Run(SourceSettings(QStringLiteral("file"))), UPDATE_RESULT_FAILED);
        EXPECT_FALSE(QFileInfo::exists(m_dir.path() + QStringLiteral("/outside.txt")));
    }
}

TEST_F(UpliftDownloadTest, VersionsCompareAsNumbers)
{
    // The local file says 1.10.0.0; the list offers 1.9.0.0 without a digest test (which only
    // data files may go without).
    const QByteArray local = "local " + FileVersionBlock(QStringLiteral("1.10.0.0"));
    WriteTestFile(App("module.dat"), local);
    ASSERT_EQ(CUplift::GetFileVersionText(App("module.dat")), QStringLiteral("1.10.0.0"));
    WriteSource({{QStringLiteral("module.dat"), "older", QStringLiteral("FILE UPDATE_EXISTING IGNORE_HASH"),
                  QStringLiteral("1.9.0.0")}});
    EXPECT_EQ(Run(SourceSettings(QStringLiteral("file"))), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("module.dat")), local);

    WriteSource({{QStringLiteral("module.dat"), "newer", QStringLiteral("FILE UPDATE_EXISTING IGNORE_HASH"),
                  QStringLiteral("1.11.0.0")}});
    EXPECT_EQ(Run(SourceSettings(QStringLiteral("file"))), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("module.dat")), "newer");
}

TEST_F(UpliftDownloadTest, WithBothTestsOffAnExistingFileIsReplacedOnEveryRun)
{
    // An older list version and the local file's own digest: neither test would replace it
    // (a data file: programs and libraries never go without their digest).
    const QByteArray local = "local " + FileVersionBlock(QStringLiteral("1.10.0.0"));
    WriteTestFile(App("module.dat"), local);
    WriteSource({{QStringLiteral("module.dat"), "from the list",
                  QStringLiteral("FILE UPDATE_EXISTING IGNORE_VERSION IGNORE_HASH"), QStringLiteral("1.9.0.0"),
                  CUplift::GetFileHash(App("module.dat"))}});
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(Run(SourceSettings(QStringLiteral("file"))), UPDATE_RESULT_OK);
        EXPECT_EQ(ReadTestFile(App("module.dat")), "from the list");
        WriteTestFile(App("module.dat"), local);
    }
}

TEST_F(UpliftDownloadTest, HeldFilesAreHandedOverOnceAndFailuresAreNeverHidden)
{
    WriteTestFile(App("held.dat"), "old");
    WriteTestFile(App("free.dat"), "old");
    const std::vector<TestListEntry> entries{{QStringLiteral("held.dat"), "new held"},
                                             {QStringLiteral("free.dat"), "new free"}};
    WriteSource(entries);
    {
        CHeldFile hold(App("held.dat"));
        CUplift uplift;
        ASSERT_EQ(Run(SourceSettings(QStringLiteral("ftp")), &uplift), UPDATE_RESULT_HAD_SHARED);
        EXPECT_EQ(uplift.GetFilesInUse(), QStringList{QStringLiteral("held.dat")});
        EXPECT_EQ(ReadTestFile(App("held.dat")), "old");
        EXPECT_EQ(ReadTestFile(App("free.dat")), "new free");
        EXPECT_EQ(uplift.GetSettings().nextUpdate, NeverUpdateTime());

        // An update program that cannot be started is a failure of its own.
        EXPECT_FALSE(uplift.RestartAndUpdate(App("no-such-program"), App("ostrel"), 0));
        EXPECT_FALSE(uplift.HandOverDeclined());
        ASSERT_TRUE(uplift.RestartAndUpdate(QStringLiteral("/bin/true"), App("ostrel"), 0));
        EXPECT_FALSE(uplift.HandOverDeclined());
        EXPECT_EQ(ReadTestFile(App(CUplift::kSharedFilesName)), "held.dat\n");
        // The same list is not handed over a second time, and the caller can tell why.
        EXPECT_FALSE(uplift.RestartAndUpdate(QStringLiteral("/bin/true"), App("ostrel"), 0));
        EXPECT_TRUE(uplift.HandOverDeclined());
    }
    // The update program's part: only the files named in "SharedFiles.tmp".
    WriteTestFile(App("free.dat"), "changed here");
    CUplift second;
    ASSERT_TRUE(second.Init(SourceSettings(QStringLiteral("ftp"))));
    ASSERT_TRUE(second.LoadUpdateList());
    second.ReadSharedFiles();
    ASSERT_EQ(second.GetEntries().size(), 1u);
    EXPECT_EQ(second.UpdateFiles(), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("held.dat")), "new held");
    EXPECT_EQ(ReadTestFile(App("free.dat")), "changed here");
    second.DeleteSharedFiles();
    EXPECT_FALSE(QFileInfo::exists(App(CUplift::kSharedFilesName)));

    // A file that fails and one that is held, in either order: FAILED, no hand-over.
    for (bool failFirst : {true, false}) {
        SCOPED_TRACE(failFirst);
        WriteTestFile(App("held.dat"), "old");
        TestListEntry broken{QStringLiteral("broken.dat"),
                             "x",
                             QStringLiteral("FILE"),
                             {},
                             QStringLiteral("ffffffffffffffffffffffffffffffff")};
        TestListEntry held{QStringLiteral("held.dat"), "new held"};
        WriteSource(failFirst ? std::vector{broken, held} : std::vector{held, broken});
        CHeldFile hold(App("held.dat"));
        EXPECT_EQ(Run(SourceSettings(QStringLiteral("file"))), UPDATE_RESULT_FAILED);
        EXPECT_EQ(ReadTestFile(App("held.dat")), "old");
    }
}

// A lock another process holds on a file it could read: another user's reader, or a program
// of this user that is none of the suite's. The file is replaced all the same, the holder keeps
// what it opened, and nothing waits for a hand-over.
TEST_F(UpliftDownloadTest, ALockOfAnotherProcessKeepsNoFileFromItsUpdate)
{
    // Another user reaches the program folder and reads its files, as in an installation.
    const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), readable));
    ASSERT_TRUE(QFile::setPermissions(m_app, readable));
    const struct
    {
        const char* label;
        int lock; // LOCK_SH, LOCK_EX, or 0 for a read lock through fcntl
    } cases[] = {{"shared flock", LOCK_SH}, {"exclusive flock", LOCK_EX}, {"fcntl read lock", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteTestFile(App("shared.dat"), "old");
        ASSERT_TRUE(QFile::setPermissions(App("shared.dat"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        WriteSource({{QStringLiteral("shared.dat"), "new"}});
        int ready[2], go[2], seen[2];
        ASSERT_EQ(::pipe(ready), 0);
        ASSERT_EQ(::pipe(go), 0);
        ASSERT_EQ(::pipe(seen), 0);
        const QByteArray path = QFile::encodeName(App("shared.dat"));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            // Only what may run between fork and exit in a program with threads.
            const gid_t nobody = 65534;
            if (::getuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                ::_exit(2);
            const int fd = ::open(path.constData(), O_RDONLY);
            struct flock range
            {
            };
            range.l_type = F_RDLCK;
            range.l_whence = SEEK_SET;
            const bool locked = fd >= 0 && (c.lock ? ::flock(fd, c.lock) == 0 : ::fcntl(fd, F_SETLK, &range) == 0);
            const char state = locked ? 'L' : 'F';
            char signal = 0;
            char content[16] = {};
            if (::write(ready[1], &state, 1) != 1 || ::read(go[0], &signal, 1) < 0)
                ::_exit(3);
            const ssize_t read = ::pread(fd, content, sizeof content, 0);
            ::_exit(read > 0 && ::write(seen[1], content, static_cast<size_t>(read)) == read ? 0 : 4);
        }
        for (int fd : {ready[1], go[0], seen[1]})
            ::close(fd);
        // The holder ends once its signal pipe closes, also when a check below gives up.
        int status = -1;
        auto reap = qScopeGuard([&] {
            for (int fd : {ready[0], go[1], seen[0]})
                ::close(fd);
            ::waitpid(child, &status, 0);
        });
        char state = 0;
        EXPECT_EQ(::read(ready[0], &state, 1), 1);
        EXPECT_EQ(state, 'L');

        CUplift uplift;
        uplift.SetHeldFileWait(10000);
        const qsizetype logged = Log().size();
        EXPECT_EQ(Run(SourceSettings(QStringLiteral("http")), &uplift), UPDATE_RESULT_OK);
        EXPECT_TRUE(uplift.GetFilesInUse().isEmpty());
        EXPECT_EQ(ReadTestFile(App("shared.dat")), "new");
        EXPECT_FALSE(Log().mid(logged).contains(QStringLiteral("Datei in Gebrauch")));

        EXPECT_EQ(::write(go[1], "g", 1), 1);
        char content[16] = {};
        EXPECT_EQ(QByteArray(content, int(std::max<ssize_t>(0, ::read(seen[0], content, sizeof content)))), "old");
        reap.dismiss();
        for (int fd : {ready[0], go[1], seen[0]})
            ::close(fd);
        EXPECT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
}

// A program that runs from the program folder is one of the suite: its lock holds the file
// back for the hand-over, as the lock of the program that updates does. The same program run
// from elsewhere, or run by another user, holds nothing back.
TEST_F(UpliftDownloadTest, OnlyAProgramOfTheFolderHoldsAFileBack)
{
    ASSERT_TRUE(QFile::copy(QStringLiteral("/usr/bin/flock"), App("holder")));
    // Another user reaches the program folder and reads its files, as in an installation.
    const auto readable = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                          QFile::ReadOther | QFile::ExeOther;
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), readable));
    ASSERT_TRUE(QFile::setPermissions(m_app, readable));
    const struct
    {
        QString program;
        bool otherUser;
        bool held;
    } cases[] = {
        {App("holder"), false, true}, {QStringLiteral("/usr/bin/flock"), false, false}, {App("holder"), true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program.toStdString() + (c.otherUser ? " of another user" : ""));
        if (c.otherUser && ::geteuid() != 0) {
            std::fputs("only root runs a program as another user: case left out\n", stderr);
            continue;
        }
        WriteTestFile(App("held.dat"), "old");
        ASSERT_TRUE(QFile::setPermissions(App("held.dat"),
                                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        WriteSource({{QStringLiteral("held.dat"), "new"}});
        // The lock is taken before the command says so, and held until its input ends.
        QStringList command{c.program,
                            QStringLiteral("--shared"),
                            App("held.dat"),
                            QStringLiteral("sh"),
                            QStringLiteral("-c"),
                            QStringLiteral("echo locked; cat >/dev/null")};
        if (c.otherUser)
            command = QStringList{QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                                  QStringLiteral("--clear-groups")} +
                      command;
        QProcess holder;
        holder.start(c.otherUser ? QStringLiteral("setpriv") : command.takeFirst(), command);
        ASSERT_TRUE(holder.waitForStarted(30000));
        ASSERT_TRUE(holder.waitForReadyRead(30000));
        ASSERT_EQ(holder.readAll(), "locked\n");

        CUplift uplift;
        EXPECT_EQ(Run(SourceSettings(QStringLiteral("http")), &uplift),
                  c.held ? UPDATE_RESULT_HAD_SHARED : UPDATE_RESULT_OK);
        EXPECT_EQ(uplift.GetFilesInUse(), c.held ? QStringList{QStringLiteral("held.dat")} : QStringList());
        EXPECT_EQ(ReadTestFile(App("held.dat")), c.held ? "old" : "new");
        holder.closeWriteChannel();
        EXPECT_TRUE(holder.waitForFinished(30000));
    }
}

TEST_F(UpliftDownloadTest, AFileThatCannotBeWrittenFails)
{
    // A folder stands where the file belongs, and a file where a folder belongs.
    QDir().mkpath(App("blocked.dat"));
    WriteTestFile(App("Reports"), "a file");
    WriteSource({{QStringLiteral("blocked.dat"), "new", QStringLiteral("FILE UPDATE_EXISTING IGNORE_VERSION")},
                 {QStringLiteral("Reports/A.xml"), "new"}});
    CUplift uplift;
    EXPECT_EQ(Run(SourceSettings(QStringLiteral("file")), &uplift), UPDATE_RESULT_FAILED);
    EXPECT_TRUE(uplift.GetFilesInUse().isEmpty());
    EXPECT_TRUE(QFileInfo(App("blocked.dat")).isDir());
}

TEST_F(UpliftDownloadTest, FtpLoginAndMissingFiles)
{
    WriteSource({{QStringLiteral("a.txt"), "a"}});
    UpdateSettings settings = SourceSettings(QStringLiteral("ftp"));
    // The login saved with the settings still works after they were saved again.
    CUplift uplift;
    ASSERT_TRUE(uplift.SaveSettingsToFile(settings, App("Uplift.xml")));
    ASSERT_TRUE(uplift.SaveSettingsToFile(uplift.LoadSettingsFromFile(App("Uplift.xml")), App("Uplift.xml")));
    EXPECT_EQ(Run(uplift.LoadSettingsFromFile(App("Uplift.xml"))), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("a.txt")), "a");

    settings.password = QStringLiteral("wrong");
    CUplift refused;
    EXPECT_FALSE(refused.Init(settings));

    // An empty file on the FTP server is a failed download, one on the web server is not.
    WriteTestFile(m_source + QStringLiteral("empty.txt"), QByteArray());
    CUplift ftp;
    ASSERT_TRUE(ftp.Init(SourceSettings(QStringLiteral("ftp"))));
    EXPECT_TRUE(ftp.GetFtpFile(QStringLiteral("empty.txt"), 0).isEmpty());
    EXPECT_TRUE(ftp.GetFtpFile(QStringLiteral("missing.txt"), 0).isEmpty());
    CUplift http;
    ASSERT_TRUE(http.Init(SourceSettings(QStringLiteral("http"))));
    const QString fetched = http.GetHttpFile(QStringLiteral("empty.txt"), 0);
    EXPECT_TRUE(http.IsTempFile(fetched));
    EXPECT_TRUE(QFileInfo(fetched).isFile());
    EXPECT_TRUE(http.GetHttpFile(QStringLiteral("missing.txt"), 0).isEmpty());

    CUplift none;
    EXPECT_FALSE(none.Init(UpdateSettings()));
    EXPECT_FALSE(none.LoadUpdateList());
}

// A stored login belongs to the source it was saved for. Pointed at another server, as the
// settings window does, the settings carry the anonymous login: the other server never sees
// the user or the password, and the stored login still serves its own source.
TEST_F(UpliftDownloadTest, AStoredLoginGoesToNoOtherServer)
{
    WriteSource({{QStringLiteral("a.txt"), "a"}});
    const UpdateSettings serverA = SourceSettings(QStringLiteral("ftp"));
    const QString record = m_dir.path() + QStringLiteral("/logins-b.txt");
    CTestServer anonymousB;
    ASSERT_TRUE(anonymousB.Start(kFtpServer, {m_source, QStringLiteral("anonymous"), QString(), record}));
    const QString baseB = QStringLiteral("ftp://127.0.0.1:%1/").arg(anonymousB.Port());
    CUplift uplift;
    ASSERT_TRUE(uplift.SaveSettingsToFile(serverA, App("Uplift.xml")));

    UpdateSettings pointed = uplift.LoadSettingsFromFile(App("Uplift.xml"));
    ASSERT_EQ(pointed.userName, QStringLiteral("updater"));
    pointed.baseDir = baseB;
    {
        // Run before it is saved, and once saved and read again.
        CUplift unsaved;
        unsaved.SetTraceLog(&m_log);
        EXPECT_TRUE(unsaved.Init(pointed));
    }
    ASSERT_TRUE(uplift.SaveSettingsToFile(pointed, App("Uplift.xml")));
    const UpdateSettings readB = uplift.LoadSettingsFromFile(App("Uplift.xml"));
    EXPECT_EQ(readB.userName, QStringLiteral("anonymous"));
    EXPECT_EQ(Run(readB), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("a.txt")), "a");
    const QByteArray seen = ReadTestFile(record);
    EXPECT_TRUE(seen.contains("USER anonymous")) << seen.constData();
    EXPECT_FALSE(seen.contains("updater") || seen.contains("s3cret")) << seen.constData();

    // Back at server A, its own login is taken again.
    UpdateSettings back = readB;
    back.baseDir = serverA.baseDir;
    ASSERT_TRUE(uplift.SaveSettingsToFile(back, App("Uplift.xml")));
    const UpdateSettings readA = uplift.LoadSettingsFromFile(App("Uplift.xml"));
    EXPECT_EQ(readA.userName, QStringLiteral("updater"));
    EXPECT_EQ(readA.password, QStringLiteral("s3cret"));
    WriteTestFile(App("a.txt"), "old");
    EXPECT_EQ(Run(readA), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("a.txt")), "a");

    // A login file that names no source is sent nowhere.
    WriteTestFile(App(CUplift::kLoginFileName), "<upliftlogin username=\"updater\"/>");
    EXPECT_EQ(uplift.LoadSettingsFromFile(App("Uplift.xml")).userName, QStringLiteral("anonymous"));
}

TEST_F(UpliftDownloadTest, HttpsSourcesAreTrustedOnlyThroughTheirAuthority)
{
    const QString tls = m_dir.path() + QStringLiteral("/tls");
    ASSERT_TRUE(MakeTestAuthority(tls, QStringLiteral("authority")));
    ASSERT_TRUE(MakeTestAuthority(tls, QStringLiteral("stranger")));
    ASSERT_TRUE(MakeTestServerCertificate(tls, QStringLiteral("server"), QStringLiteral("authority"),
                                          QStringLiteral("IP:127.0.0.1")));
    ASSERT_TRUE(MakeTestServerCertificate(tls, QStringLiteral("misnamed"), QStringLiteral("authority"),
                                          QStringLiteral("DNS:update.invalid")));
    ASSERT_TRUE(MakeTestServerCertificate(tls, QStringLiteral("foreign"), QStringLiteral("stranger"),
                                          QStringLiteral("IP:127.0.0.1")));
    auto startTls = [&](CTestServer& server, const QString& name) {
        return server.Start(kHttpServer, {m_source, QStringLiteral("--tls"), tls + '/' + name + QStringLiteral(".pem"),
                                          tls + '/' + name + QStringLiteral(".key")});
    };
    CTestServer secure, misnamed, foreign;
    ASSERT_TRUE(startTls(secure, QStringLiteral("server")));
    ASSERT_TRUE(startTls(misnamed, QStringLiteral("misnamed")));
    ASSERT_TRUE(startTls(foreign, QStringLiteral("foreign")));
    const int plainPort = SourceSettings(QStringLiteral("http")).baseDir.section(':', 2).section('/', 0, 0).toInt();

    // The authority is named in "Uplift.xml", relative to the program folder.
    QFile::copy(tls + QStringLiteral("/authority.pem"), App("authority.pem"));
    UpdateSettings settings = SourceSettings(QStringLiteral("http"));
    settings.baseDir = QStringLiteral("https://127.0.0.1:%1/files/").arg(secure.Port());
    settings.caFile = QStringLiteral("authority.pem");
    CUplift store;
    ASSERT_TRUE(store.SaveSettingsToFile(settings, App("Uplift.xml")));
    settings = store.LoadSettingsFromFile(App("Uplift.xml"));
    ASSERT_EQ(settings.caFile, QStringLiteral("authority.pem"));

    WriteTestFile(App("data.txt"), "old");
    WriteSource({{QStringLiteral("data.txt"), "over https"},
                 {QStringLiteral("Data/packed.txt"), QByteArray(3000, 's'), QStringLiteral("FILE|COMPRESSION_ZIP")}});
    ASSERT_EQ(Run(settings), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("data.txt")), "over https");
    EXPECT_EQ(ReadTestFile(App("Data/packed.txt")), QByteArray(3000, 's'));

    // The list itself: from the source only when its certificate is trusted.
    const struct
    {
        const char* label;
        int port;
        QString caFile;
    } lists[] = {
        {"authority not configured", secure.Port(), QString()},
        {"certificate of another authority", foreign.Port(), settings.caFile},
        {"name not in the certificate", misnamed.Port(), settings.caFile},
    };
    for (const auto& c : lists) {
        SCOPED_TRACE(c.label);
        UpdateSettings refused = settings;
        refused.baseDir = QStringLiteral("https://127.0.0.1:%1/files/").arg(c.port);
        refused.caFile = c.caFile;
        CUplift uplift;
        ASSERT_TRUE(uplift.Init(refused));
        EXPECT_FALSE(uplift.LoadUpdateList());
    }
    UpdateSettings missingAuthority = settings;
    missingAuthority.caFile = QStringLiteral("missing.pem");
    EXPECT_FALSE(CUplift().Init(missingAuthority));

    // Files the trusted source redirects elsewhere: only to another trusted HTTPS server.
    const struct
    {
        const char* label;
        QString mode;
        UpdateResult result;
    } redirects[] = {
        {"to a trusted server", QStringLiteral("to-https-%1").arg(secure.Port()), UPDATE_RESULT_OK},
        {"to plain HTTP", QStringLiteral("to-http-%1").arg(plainPort), UPDATE_RESULT_FAILED},
        {"to a server of another authority", QStringLiteral("to-https-%1").arg(foreign.Port()), UPDATE_RESULT_FAILED},
        {"to a server of another name", QStringLiteral("to-https-%1").arg(misnamed.Port()), UPDATE_RESULT_FAILED},
    };
    for (const auto& c : redirects) {
        SCOPED_TRACE(c.label);
        WriteTestFile(App("data.txt"), "old");
        WriteSource({{QStringLiteral("data.txt"), "redirected"}});
        UpdateSettings redirected = settings;
        redirected.baseDir = QStringLiteral("https://127.0.0.1:%1/%2/").arg(secure.Port()).arg(c.mode);
        EXPECT_EQ(Run(redirected), c.result);
        EXPECT_EQ(ReadTestFile(App("data.txt")), c.result == UPDATE_RESULT_OK ? "redirected" : "old");
    }
}

// A list is taken only with the publisher's signature: a missing, foreign or stale one
// installs nothing, and the log says why.
TEST_F(UpliftDownloadTest, OnlyASignedListIsTaken)
{
    ASSERT_TRUE(MakeTestSigningKey(m_dir.path() + QStringLiteral("/keys"), QStringLiteral("stranger")));
    const QByteArray program = QByteArray("\x7f"
                                          "ELF new") +
                               QByteArray(2000, 'n');
    const struct
    {
        const char* label;
        std::function<void()> publish;
    } cases[] = {
        {"no signature",
         [&] {
             WriteUpdateSource(m_source, {{QStringLiteral("ostrel2"), program}});
         }},
        {"signed by another key",
         [&] {
             WriteUpdateSource(m_source, {{QStringLiteral("ostrel2"), program}},
                               m_dir.path() + QStringLiteral("/keys/stranger.key"));
         }},
        {"list changed after signing",
         [&] {
             WriteSource({{QStringLiteral("ostrel2"), program}});
             QByteArray list = ReadTestFile(m_source + QStringLiteral("UpliftList.xml"));
             list.replace("1.0.0.0", "9.0.0.0");
             WriteTestFile(m_source + QStringLiteral("UpliftList.xml"), list);
         }},
        {"signature no signature",
         [&] {
             WriteSource({{QStringLiteral("ostrel2"), program}});
             WriteTestFile(m_source + QStringLiteral("UpliftList.xml.minisig"), "untrusted comment: x\nRWQ=\n");
         }},
    };
    for (const QString& kind : {QStringLiteral("http"), QStringLiteral("file")}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(kind.toStdString() + ": " + c.label);
            WriteTestFile(App("ostrel2"), "old");
            c.publish();
            CUplift uplift;
            uplift.SetTraceLog(&m_log);
            ASSERT_TRUE(uplift.Init(SourceSettings(kind)));
            EXPECT_FALSE(uplift.LoadUpdateList());
            EXPECT_TRUE(uplift.GetEntries().empty());
            EXPECT_EQ(uplift.UpdateFiles(), UPDATE_RESULT_OK) << "nothing to do";
            EXPECT_EQ(ReadTestFile(App("ostrel2")), "old");
            EXPECT_TRUE(Log().contains(QStringLiteral("Signatur der Update-Liste ungültig")));
        }
    }
    // The publisher's signature, made with the minisign tool, is taken.
    WriteSource({{QStringLiteral("ostrel2"), program}});
    EXPECT_EQ(Run(SourceSettings(QStringLiteral("http"))), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("ostrel2")), program);
    // A key that cannot be read stops the update before anything is fetched.
    UpdateSettings broken = SourceSettings(QStringLiteral("http"));
    broken.publicKey = QStringLiteral("missing.pub");
    EXPECT_FALSE(CUplift().Init(broken));
}

// Without a publisher's key, programs and libraries come only over HTTPS or from a folder,
// and never without their digest; an unsigned list over plain HTTP or FTP may bring data but
// may not change where updates come from.
TEST_F(UpliftDownloadTest, ProgramsComeOnlyFromSignedListsOrTrustedConnections)
{
    const QString tls = m_dir.path() + QStringLiteral("/tls");
    ASSERT_TRUE(MakeTestAuthority(tls, QStringLiteral("authority")));
    ASSERT_TRUE(MakeTestServerCertificate(tls, QStringLiteral("server"), QStringLiteral("authority"),
                                          QStringLiteral("IP:127.0.0.1")));
    CTestServer secure;
    ASSERT_TRUE(secure.Start(kHttpServer, {m_source, QStringLiteral("--tls"), tls + QStringLiteral("/server.pem"),
                                           tls + QStringLiteral("/server.key")}));
    const QByteArray program = QByteArray("\x7f"
                                          "ELF new") +
                               QByteArray(2000, 'n');
    const QByteArray script = "#!/bin/sh\necho replaced\n";
    enum Signing { Unsigned, Signed };
    const struct
    {
        const char* label;
        const char* kind; // "http", "https", "ftp" or "file"
        Signing signing;
        const char* name;
        QByteArray content;
        const char* flags;
        bool installed;
    } cases[] = {
        {"program over HTTP", "http", Unsigned, "ostrel2", program, "FILE UPDATE_EXISTING", false},
        {"script over HTTP", "http", Unsigned, "ostrel2", script, "FILE UPDATE_EXISTING", false},
        {"zipped program over FTP", "ftp", Unsigned, "ostrel2", program, "FILE UPDATE_EXISTING COMPRESSION_ZIP", false},
        {"library by name over HTTP", "http", Unsigned, "libcore.so.1", "text", "FILE UPDATE_EXISTING", false},
        {"settings over HTTP", "http", Unsigned, "Uplift.xml", "<uplift/>", "FILE UPDATE_EXISTING", false},
        {"data over HTTP", "http", Unsigned, "Hilfe.txt", "help", "FILE UPDATE_EXISTING", true},
        {"program over HTTPS", "https", Unsigned, "ostrel2", program, "FILE UPDATE_EXISTING", true},
        {"program from a folder", "file", Unsigned, "ostrel2", program, "FILE UPDATE_EXISTING", true},
        {"program of a signed list over HTTP", "http", Signed, "ostrel2", program, "FILE UPDATE_EXISTING", true},
        {"program without digest, signed", "http", Signed, "ostrel2", program, "FILE UPDATE_EXISTING IGNORE_HASH",
         false},
        {"program without digest, folder", "file", Unsigned, "ostrel2", program, "FILE UPDATE_EXISTING IGNORE_HASH",
         false},
        {"library without digest", "file", Unsigned, "libcore.so", "text", "FILE UPDATE_EXISTING IGNORE_HASH", false},
        {"data without digest", "file", Unsigned, "Hilfe.txt", "help", "FILE UPDATE_EXISTING IGNORE_HASH", true},
        // Over a plain connection a signed list vouches for a file only through its digest.
        {"program list without digest, signed over HTTP", "http", Signed, "ExternalPrograms.xml", "<programs/>",
         "FILE UPDATE_EXISTING IGNORE_HASH", false},
        {"qt.conf without digest, signed over FTP", "ftp", Signed, "qt.conf", "[Paths]",
         "FILE UPDATE_EXISTING IGNORE_HASH", false},
        {"string module without digest, signed", "http", Signed, "ostrel_en.lng", "lng",
         "FILE UPDATE_EXISTING IGNORE_HASH", false},
        {"HART description without digest, signed", "http", Signed, "HartN6.xml", "<hart/>",
         "FILE UPDATE_EXISTING IGNORE_HASH", false},
        {"data link without digest, signed", "http", Signed, "OSR32DB.udl", "udl", "FILE UPDATE_EXISTING IGNORE_HASH",
         false},
        {"HART description without digest over HTTPS", "https", Signed, "HartN6.xml", "<hart/>",
         "FILE UPDATE_EXISTING IGNORE_HASH", true},
        {"program list without digest from a folder", "file", Signed, "ExternalPrograms.xml", "<programs/>",
         "FILE UPDATE_EXISTING IGNORE_HASH", true},
        {"data without digest, signed over HTTP", "http", Signed, "Hilfe.txt", "help",
         "FILE UPDATE_EXISTING IGNORE_HASH", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = QString::fromLatin1(c.name);
        WriteTestFile(App(name), "old");
        WriteUpdateSource(m_source, {{name, c.content, QString::fromLatin1(c.flags)}},
                          c.signing == Signed ? m_secretKey : QString());
        const QString kind = QString::fromLatin1(c.kind);
        UpdateSettings settings = SourceSettings(kind == QLatin1String("https") ? QStringLiteral("http") : kind);
        if (c.signing == Unsigned)
            settings.publicKey.clear();
        if (kind == QLatin1String("https")) {
            settings.baseDir = QStringLiteral("https://127.0.0.1:%1/files/").arg(secure.Port());
            settings.caFile = tls + QStringLiteral("/authority.pem");
        }
        EXPECT_EQ(Run(settings), c.installed ? UPDATE_RESULT_OK : UPDATE_RESULT_FAILED);
        EXPECT_EQ(ReadTestFile(App(name)), c.installed ? c.content : QByteArray("old"));
        QFile::remove(App(name));
    }
}

// The publisher's earlier lists are genuine too: once files came from a list signed at one
// time, a list signed earlier is refused like a wrong signature and nothing goes back.
TEST_F(UpliftDownloadTest, AnEarlierSignedListIsNotTakenAgain)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto publish = [&](const QByteArray& content, const QString& version, const QString& comment) {
        WriteUpdateSource(m_source,
                          {{QStringLiteral("data.txt"), content, QStringLiteral("FILE UPDATE_EXISTING"), version}},
                          m_secretKey, comment);
    };
    for (const QString& kind : {QStringLiteral("http"), QStringLiteral("ftp"), QStringLiteral("file")}) {
        SCOPED_TRACE(kind.toStdString());
        QDir(m_app).removeRecursively();
        QDir().mkpath(m_app);
        publish("release 2.0", QStringLiteral("2.0.0.0"), SignedAt(now - 100));
        ASSERT_EQ(Run(SourceSettings(kind)), UPDATE_RESULT_OK);
        ASSERT_EQ(ReadTestFile(App("data.txt")), "release 2.0");

        // The previous release, served again.
        publish("release 1.0", QStringLiteral("1.0.0.0"), SignedAt(now - 200));
        CUplift uplift;
        uplift.SetTraceLog(&m_log);
        ASSERT_TRUE(uplift.Init(SourceSettings(kind)));
        EXPECT_FALSE(uplift.LoadUpdateList());
        EXPECT_TRUE(uplift.SignatureRejected());
        EXPECT_EQ(uplift.GetListRefusal(), ListRefusal::SignedEarlier);
        EXPECT_TRUE(uplift.GetEntries().empty());
        EXPECT_EQ(uplift.UpdateFiles(), UPDATE_RESULT_OK) << "nothing to do";
        EXPECT_EQ(ReadTestFile(App("data.txt")), "release 2.0");
        EXPECT_TRUE(Log().contains(
            QStringLiteral("älter als die der zuletzt installierten (%1 < %2)").arg(now - 200).arg(now - 100)));

        // A signature without a time cannot show that it is newer.
        publish("release 1.0", QStringLiteral("1.0.0.0"), QString());
        {
            CUplift timeless;
            ASSERT_TRUE(timeless.Init(SourceSettings(kind)));
            EXPECT_FALSE(timeless.LoadUpdateList());
            EXPECT_EQ(timeless.GetListRefusal(), ListRefusal::SignedEarlier);
        }
        EXPECT_EQ(ReadTestFile(App("data.txt")), "release 2.0");

        // The same list again (the update program finishing a hand-over) and a later one are taken.
        publish("release 2.0", QStringLiteral("2.0.0.0"), SignedAt(now - 100));
        EXPECT_EQ(Run(SourceSettings(kind)), UPDATE_RESULT_OK);
        publish("release 3.0", QStringLiteral("3.0.0.0"), SignedAt(now - 99));
        EXPECT_EQ(Run(SourceSettings(kind)), UPDATE_RESULT_OK);
        EXPECT_EQ(ReadTestFile(App("data.txt")), "release 3.0");
        EXPECT_EQ(ReadTestFile(App(CUplift::kListTimestampName)).trimmed(), QByteArray::number(now - 99));
    }
}

// A list signed far ahead of the clock is refused with its own reason and leaves no mark: the
// publisher's genuine later list installs as before.
TEST_F(UpliftDownloadTest, AListSignedFarAheadIsRefusedAndLocksNothingOut)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 yearAhead = now + 365 * 24 * 3600;
    const auto publish = [&](const QByteArray& content, qint64 signedAt) {
        WriteUpdateSource(m_source, {{QStringLiteral("data.txt"), content, QStringLiteral("FILE UPDATE_EXISTING")}},
                          m_secretKey, SignedAt(signedAt));
    };
    WriteTestFile(App("data.txt"), "installed");
    // Clocks differ a little: an hour ahead is taken.
    publish("an hour ahead", now + 3600);
    ASSERT_EQ(Run(SourceSettings(QStringLiteral("http"))), UPDATE_RESULT_OK);
    ASSERT_EQ(ReadTestFile(App("data.txt")), "an hour ahead");

    publish("a year ahead", yearAhead);
    CUplift ahead;
    ahead.SetTraceLog(&m_log);
    ASSERT_TRUE(ahead.Init(SourceSettings(QStringLiteral("http"))));
    EXPECT_FALSE(ahead.LoadUpdateList());
    EXPECT_EQ(ahead.GetListRefusal(), ListRefusal::SignedAhead);
    EXPECT_TRUE(ahead.GetEntries().empty());
    EXPECT_EQ(ReadTestFile(App("data.txt")), "an hour ahead");
    EXPECT_EQ(ReadTestFile(App(CUplift::kListTimestampName)).trimmed(), QByteArray::number(now + 3600));
    EXPECT_TRUE(Log().contains(QStringLiteral("mehr als einen Tag in der Zukunft (%1 > ").arg(yearAhead)));

    publish("genuine", now + 3601);
    EXPECT_EQ(Run(SourceSettings(QStringLiteral("http"))), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("data.txt")), "genuine");
}

// A clock set back makes the recorded time lie ahead of it. The record stays as it is: no list
// is taken, neither one the publisher signed before it (a roll-back) nor a later one (signed
// ahead of the clock too), and the log names the cause and the remedy. Once the clock is right
// again, or an administrator removed the record, lists install as before.
TEST_F(UpliftDownloadTest, ARecordAheadOfTheClockIsKeptAndRefusesEveryList)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const qint64 day = 24 * 3600;
    const QByteArray record = QByteArray::number(now + 2 * day) + '\n';
    const struct
    {
        const char* label;
        qint64 signedAt;
    } cases[] = {
        {"signed ten days before the record", now - 8 * day},
        {"signed just before the record", now + 2 * day - 1},
        {"signed as the record", now + 2 * day},
        {"signed after the record", now + 3 * day},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteTestFile(App("data.txt"), "installed");
        WriteTestFile(App(CUplift::kListTimestampName), record);
        WriteUpdateSource(m_source, {{QStringLiteral("data.txt"), "rolled", QStringLiteral("FILE UPDATE_EXISTING")}},
                          m_secretKey, SignedAt(c.signedAt));
        const qsizetype logged = Log().size();
        CUplift uplift;
        uplift.SetTraceLog(&m_log);
        ASSERT_TRUE(uplift.Init(SourceSettings(QStringLiteral("http"))));
        EXPECT_FALSE(uplift.LoadUpdateList());
        EXPECT_EQ(uplift.GetListRefusal(), ListRefusal::RecordAhead);
        EXPECT_TRUE(uplift.GetEntries().empty());
        EXPECT_EQ(uplift.UpdateFiles(), UPDATE_RESULT_OK) << "nothing to do";
        EXPECT_EQ(ReadTestFile(App("data.txt")), "installed");
        EXPECT_EQ(ReadTestFile(App(CUplift::kListTimestampName)), record);
        const QString log = Log().mid(logged);
        EXPECT_TRUE(log.contains(QStringLiteral("Zeitstempel der zuletzt installierten Update-Liste liegt mehr als "
                                                "einen Tag nach der Uhr dieses Rechners (%1 > ")
                                     .arg(now + 2 * day)))
            << qPrintable(log);
        EXPECT_TRUE(log.contains(QStringLiteral("bitte die Uhr prüfen")));
        EXPECT_TRUE(log.contains(QStringLiteral("entfernt ein Administrator die Datei UpliftList.timestamp")));
    }

    // Within a day the clocks of publisher and computer may differ: such a record is no fault.
    WriteTestFile(App(CUplift::kListTimestampName), QByteArray::number(now + day - 60) + '\n');
    WriteUpdateSource(m_source, {{QStringLiteral("data.txt"), "newer", QStringLiteral("FILE UPDATE_EXISTING")}},
                      m_secretKey, SignedAt(now + day - 30));
    EXPECT_EQ(Run(SourceSettings(QStringLiteral("http"))), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("data.txt")), "newer");

    // The administrator removed the record: the current list installs and is recorded.
    WriteTestFile(App("data.txt"), "installed");
    ASSERT_TRUE(QFile::remove(App(CUplift::kListTimestampName)));
    WriteUpdateSource(m_source, {{QStringLiteral("data.txt"), "current", QStringLiteral("FILE UPDATE_EXISTING")}},
                      m_secretKey, SignedAt(now - 100));
    EXPECT_EQ(Run(SourceSettings(QStringLiteral("http"))), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("data.txt")), "current");
    EXPECT_EQ(ReadTestFile(App(CUplift::kListTimestampName)).trimmed(), QByteArray::number(now - 100));
}

// A record that is there but cannot be read as a plain number is no record of "nothing
// installed yet": it refuses every list, an earlier one above all, and stays as it is. It is
// read as itself, without following a link and without waiting for a writer.
TEST_F(UpliftDownloadTest, ARecordThatCannotBeReadRefusesEveryList)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QString record = App(CUplift::kListTimestampName);
    const QByteArray installed = QByteArray::number(now - 100) + '\n';
    WriteTestFile(App("genuine.timestamp"), installed);
    const struct
    {
        const char* label;
        std::function<void()> make;
    } cases[] = {
        {"folder", [&] { ASSERT_TRUE(QDir().mkpath(record)); }},
        {"dangling link", [&] { ASSERT_TRUE(QFile::link(App("gone.timestamp"), record)); }},
        {"link to a genuine record", [&] { ASSERT_TRUE(QFile::link(App("genuine.timestamp"), record)); }},
        {"FIFO", [&] { ASSERT_EQ(::mkfifo(QFile::encodeName(record).constData(), 0600), 0); }},
        {"longer than 64 bytes", [&] { WriteTestFile(record, installed + QByteArray(64, ' ')); }},
        {"number and letter", [&] { WriteTestFile(record, "17x\n"); }},
        {"overflowing number", [&] { WriteTestFile(record, "99999999999999999999\n"); }},
        {"byte-order mark", [&] { WriteTestFile(record, "\xEF\xBB\xBF" + installed); }},
        {"empty", [&] { WriteTestFile(record, QByteArray()); }},
    };
    const auto state = [&] {
        const QFileInfo info(record);
        return QStringLiteral("%1 %2 %3 %4")
            .arg(info.isSymLink())
            .arg(info.isDir())
            .arg(info.symLinkTarget())
            .arg(QString::fromLatin1(info.isFile() && !info.isSymLink() ? ReadTestFile(record).toHex() : ""));
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(record);
        QDir(record).removeRecursively();
        c.make();
        const QString before = state();
        WriteTestFile(App("data.txt"), "installed");
        WriteUpdateSource(m_source, {{QStringLiteral("data.txt"), "rolled", QStringLiteral("FILE UPDATE_EXISTING")}},
                          m_secretKey, SignedAt(now - 10 * 24 * 3600));
        const qsizetype logged = Log().size();
        CUplift uplift;
        uplift.SetTraceLog(&m_log);
        ASSERT_TRUE(uplift.Init(SourceSettings(QStringLiteral("http"))));
        EXPECT_FALSE(uplift.LoadUpdateList());
        EXPECT_EQ(uplift.GetListRefusal(), ListRefusal::RecordUnreadable);
        EXPECT_TRUE(uplift.GetEntries().empty());
        EXPECT_EQ(ReadTestFile(App("data.txt")), "installed");
        EXPECT_EQ(state(), before);
        EXPECT_TRUE(Log().mid(logged).contains(
            QStringLiteral("ein Administrator entfernt die Datei %1 im Programmordner").arg(record)));
    }
}

// Without the record of the list being installed, an earlier list could roll its files back:
// a record that cannot be written installs nothing. Here no file may grow beyond a few bytes,
// which the record needs and the listed file does not.
TEST_F(UpliftDownloadTest, ARecordThatCannotBeWrittenInstallsNothing)
{
    WriteTestFile(App("data.txt"), "old");
    WriteUpdateSource(m_source, {{QStringLiteral("data.txt"), "new", QStringLiteral("FILE UPDATE_EXISTING")}},
                      m_secretKey, SignedAt(QDateTime::currentSecsSinceEpoch() - 100));
    CUplift uplift;
    ASSERT_TRUE(uplift.Init(SourceSettings(QStringLiteral("file"))));
    ASSERT_TRUE(uplift.LoadUpdateList());
    struct rlimit before
    {
    };
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &before), 0);
    struct rlimit small = before;
    small.rlim_cur = 5;
    const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const UpdateResult result = uplift.UpdateFiles();
    ::setrlimit(RLIMIT_FSIZE, &before);
    std::signal(SIGXFSZ, oldHandler);
    EXPECT_EQ(result, UPDATE_RESULT_FAILED);
    EXPECT_EQ(ReadTestFile(App("data.txt")), "old");
    EXPECT_FALSE(QFileInfo::exists(App(CUplift::kListTimestampName)));
}

// A file is code when a program runs, loads, or takes commands, paths or formats from it.
TEST(UpliftCodeFileTest, KnowsTheFilesThatAreCode)
{
    const QByteArray text = "text";
    const QStringList trust{QStringLiteral("keys/publisher.pub"), QStringLiteral("authority.pem")};
    const struct
    {
        const char* path;
        QByteArray head;
        bool replacesProgram;
        bool code;
    } cases[] = {
        {"ostrel2",
         QByteArray("\x7f"
                    "ELF"),
         false, true},
        {"Reports/run.txt", "#!/b", false, true},
        {"ostrel", text, true, true},
        {"libcore.so", text, false, true},
        {"lib/libcore.so.1.2", text, false, true},
        {"ostrel_en.lng", text, false, true},
        {"Dunmere_DE.LNG", text, false, true},
        {"OSR32DB.udl", text, false, true},
        {"ExternalPrograms.xml", text, false, true},
        {"externalprograms.xml", text, false, true},
        {"qt.conf", text, false, true},
        {"Dunmere.cfg", text, false, true},
        {"Uplift.xml", text, false, true},
        {"UpliftLogin.xml", text, false, true},
        {"UpliftList.timestamp", text, false, true},
        {"keys/publisher.pub", text, false, true},
        // Keys and authorities also before the settings name them.
        {"publisher.pub", text, false, true},
        {"ca/Authority.PEM", text, false, true},
        {"authority.crt", text, false, true},
        {"authority.cer", text, false, true},
        // What the HART layer and the plug-in take access levels and command layouts from.
        {"HartBase.xml", text, false, true},
        {"HartN6.xml", text, false, true},
        {"hartn6.XML", text, false, true},
        {"N6_Aggregates.xml", text, false, true},
        {"Hart.cfg", text, false, true},
        {"Ostrel32.cfg", text, false, true},
        {"keys\\publisher.pub", text, false, true},
        {"authority.pem", text, false, true},
        {"Extensions/N6.cfg", text, false, true},
        {"Extensions/sub/readme.txt", text, false, true},
        {"extensions/x.txt", text, false, true},
        {"Hilfe.txt", text, false, false},
        {"Reports/A.xml", text, false, false},
        {"UserUnits.xml", text, false, false},
        {"Hart.log", text, false, false},
        {"N6.xml", text, false, false},
        {"Reports/Hart.txt", text, false, false},
        {"OSR32DB.mdb", text, false, false},
        {"Messstoffdatenbank.mdb", text, false, false},
        {"Data/so.txt", text, false, false},
        {"MyExtensions/x.txt", text, false, false},
        {"Extensions.txt", text, false, false},
        {"Scales/Vertical.skt", text, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(CUplift::IsCodeFile(QString::fromLatin1(c.path), c.head, c.replacesProgram, trust), c.code);
    }
}

// Without a publisher's key, a list over plain HTTP or FTP brings data only: no file that a
// program runs, loads or takes commands from. Signed, the same list installs them all.
TEST_F(UpliftDownloadTest, UnsignedListsOverPlainConnectionsInstallNoCode)
{
    QDir().mkpath(App("Extensions"));
    ASSERT_TRUE(QFile::link(QStringLiteral("Extensions"), App("plugins")));
    WriteTestFile(App("authority.pem"), "authority");
    const QStringList code{QStringLiteral("ostrel2"),           QStringLiteral("libcore.so.1"),
                           QStringLiteral("ostrel_en.lng"),     QStringLiteral("ExternalPrograms.xml"),
                           QStringLiteral("qt.conf"),           QStringLiteral("OSR32DB.udl"),
                           QStringLiteral("Dunmere.cfg"),       QStringLiteral("Uplift.xml"),
                           QStringLiteral("authority.pem"),     QStringLiteral("Extensions/N6.cfg"),
                           QStringLiteral("plugins/libN6.txt"), QStringLiteral("HartBase.xml"),
                           QStringLiteral("HartN6.xml"),        QStringLiteral("N6_Aggregates.xml"),
                           QStringLiteral("Hart.cfg"),          QStringLiteral("Ostrel32.cfg"),
                           QStringLiteral("publisher.pub")};
    // The device and substance databases are data.
    const QStringList data{QStringLiteral("Hilfe.txt"), QStringLiteral("OSR32DB.mdb"),
                           QStringLiteral("Messstoffdatenbank.mdb")};
    std::vector<TestListEntry> entries;
    for (const QString& name : code)
        entries.emplace_back(name,
                             name == QLatin1String("ostrel2") ? QByteArray("\x7f"
                                                                           "ELF new")
                                                              : ("new " + name.toUtf8()),
                             QStringLiteral("FILE UPDATE_EXISTING IGNORE_VERSION"));
    for (const QString& name : data)
        entries.emplace_back(name, "new " + name.toUtf8());
    const auto reset = [&] {
        for (const QString& name : code)
            WriteTestFile(App(name), "old");
        for (const QString& name : data)
            QFile::remove(App(name));
    };
    for (const QString& kind : {QStringLiteral("http"), QStringLiteral("ftp")}) {
        SCOPED_TRACE(kind.toStdString());
        reset();
        WriteUpdateSource(m_source, entries);
        UpdateSettings settings = SourceSettings(kind);
        settings.publicKey.clear();
        settings.caFile = QStringLiteral("authority.pem");
        EXPECT_EQ(Run(settings), UPDATE_RESULT_FAILED);
        for (const QString& name : code)
            EXPECT_EQ(ReadTestFile(App(name)), "old") << name.toStdString();
        for (const QString& name : data)
            EXPECT_EQ(ReadTestFile(App(name)), "new " + name.toUtf8());
    }
    reset();
    WriteSource(entries);
    ASSERT_EQ(Run(SourceSettings(QStringLiteral("http"))), UPDATE_RESULT_OK);
    for (const TestListEntry& entry : entries)
        EXPECT_EQ(ReadTestFile(App(entry.name)), entry.content) << entry.name.toStdString();
}

// A linked folder inside the program folder leads nowhere outside it: neither a new file nor
// an existing one behind the link is written.
TEST_F(UpliftDownloadTest, LinkedFoldersDoNotLeadOutOfTheProgramFolder)
{
    const QString outside = m_dir.path() + QStringLiteral("/outside");
    QDir().mkpath(outside);
    WriteTestFile(outside + QStringLiteral("/existing.txt"), "theirs");
    ASSERT_TRUE(QFile::link(QStringLiteral("../outside"), App("link")));
    ASSERT_TRUE(QFile::link(QStringLiteral("../nowhere"), App("dangling")));
    for (const QString& name : {QStringLiteral("link/new.txt"), QStringLiteral("link/existing.txt"),
                                QStringLiteral("link/sub/new.txt"), QStringLiteral("dangling/new.txt")}) {
        SCOPED_TRACE(name.toStdString());
        WriteSource({{name, "evil"}});
        EXPECT_EQ(Run(SourceSettings(QStringLiteral("file"))), UPDATE_RESULT_FAILED);
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/new.txt")));
        EXPECT_FALSE(QFileInfo::exists(outside + QStringLiteral("/sub")));
        EXPECT_FALSE(QFileInfo::exists(m_dir.path() + QStringLiteral("/nowhere")));
        EXPECT_EQ(ReadTestFile(outside + QStringLiteral("/existing.txt")), "theirs");
    }
    // A link that stays inside is followed.
    QDir().mkpath(App("Data"));
    ASSERT_TRUE(QFile::link(QStringLiteral("Data"), App("alias")));
    WriteSource({{QStringLiteral("alias/new.txt"), "fine"}});
    EXPECT_EQ(Run(SourceSettings(QStringLiteral("file"))), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("Data/new.txt")), "fine");
}

// A file of a shared source folder is read once into a private copy that is checked and
// installed: what another writer of the folder puts there after the check never arrives.
TEST_F(UpliftDownloadTest, AFolderSourceFileSwappedAfterItsCheckIsNotInstalled)
{
    const QString name = QStringLiteral("Extensions/libN6.so");
    const QByteArray genuine = QByteArray("\x7f"
                                          "ELF genuine") +
                               QByteArray(3000, 'g');
    WriteTestFile(App(name), "old");
    WriteSource({{name, genuine}});
    CUplift uplift;
    int swaps = 0;
    uplift.SetCheckedHookForTesting([&](const UpdateEntry& entry) {
        // An unsigned library renamed over the source file.
        const QString swap = m_source + QStringLiteral("swap.tmp");
        WriteTestFile(swap, QByteArray("\x7f"
                                       "ELF foreign"));
        EXPECT_EQ(
            std::rename(QFile::encodeName(swap).constData(), QFile::encodeName(m_source + entry.name).constData()), 0);
        ++swaps;
    });
    EXPECT_EQ(Run(SourceSettings(QStringLiteral("file")), &uplift), UPDATE_RESULT_OK);
    EXPECT_EQ(swaps, 1);
    EXPECT_EQ(ReadTestFile(App(name)), genuine);
}

// A file or folder of a folder source that another writer swaps for a link after its name was
// checked, while the progress window is served, is never read through the link: a file only
// root may read never reaches the program folder.
TEST_F(UpliftDownloadTest, AFolderSourceIsNeverReadThroughALinkSwappedIn)
{
    const QString secret = m_dir.path() + QStringLiteral("/secret");
    WriteTestFile(secret + QStringLiteral("/Hilfe.txt"), "root only");
    ASSERT_TRUE(
        QFile::setPermissions(secret + QStringLiteral("/Hilfe.txt"), QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    const struct
    {
        const char* label;
        const char* name;
        const char* swapped; // the part of the source the link takes the place of
        const char* target;
    } cases[] = {
        {"file", "Hilfe.txt", "Hilfe.txt", "/secret/Hilfe.txt"},
        {"folder", "Data/Hilfe.txt", "Data", "/secret"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = QString::fromLatin1(c.name);
        const QString swapped = m_source + QLatin1String(c.swapped);
        WriteTestFile(App(name), "old");
        WriteSource({{name, "genuine", QStringLiteral("FILE UPDATE_EXISTING IGNORE_HASH IGNORE_VERSION")}});
        CProgressRecorder progress;
        int swaps = 0;
        progress.onFile = [&](const QString& file) {
            if (file != name)
                return;
            QFile::remove(swapped);
            QDir(swapped).removeRecursively();
            EXPECT_TRUE(QFile::link(m_dir.path() + QLatin1String(c.target), swapped));
            ++swaps;
        };
        CUplift uplift;
        uplift.SetProgressWindow(&progress);
        const qsizetype logStart = Log().size();
        EXPECT_EQ(Run(SourceSettings(QStringLiteral("file")), &uplift), UPDATE_RESULT_FAILED);
        EXPECT_EQ(swaps, 1);
        EXPECT_EQ(ReadTestFile(App(name)), "old");
        EXPECT_TRUE(Log().mid(logStart).contains(
            QStringLiteral("ist keine gewöhnliche Datei: der Weg führt über einen Verweis")));
        QFile::remove(swapped);
    }
}

// A folder that a user other than root and the one running the update may change is no
// trusted source, whether through the folder, a folder above it or the file: like plain HTTP,
// it brings code only with the digest of a signed list. A sticky folder above protects the
// folders in it that are ours. Data, and code with its digest, install from any folder.
TEST_F(UpliftDownloadTest, FoldersOthersMayChangeAreNoTrustedSource)
{
    const QString above = m_dir.path() + QStringLiteral("/above/");
    const QString source = above + QStringLiteral("source/");
    const QStringList code{
        QStringLiteral("ExternalPrograms.xml"), QStringLiteral("qt.conf"),  QStringLiteral("HartN6.xml"),
        QStringLiteral("N6_DeviceTypes.xml"),   QStringLiteral("Hart.cfg"), QStringLiteral("Ostrel32.cfg"),
        QStringLiteral("ostrel_en.lng")};
    const QString data = QStringLiteral("Hilfe.txt");
    enum Signing { Unsigned, Signed };
    const struct
    {
        const char* label;
        mode_t aboveMode;
        mode_t sourceMode;
        mode_t fileMode;
        mode_t listMode;
        bool foreignSource; // the source folder belongs to another user
        Signing signing;
        bool withDigest;
        bool installed;
    } cases[] = {
        {"private folder", 0755, 0755, 0644, 0644, false, Signed, false, true},
        {"private folder, unsigned", 0755, 0755, 0644, 0644, false, Unsigned, false, true},
        {"shared folder", 0755, 0777, 0644, 0644, false, Signed, false, false},
        {"shared folder, with digests", 0755, 0777, 0644, 0644, false, Signed, true, true},
        {"shared folder, unsigned with digests", 0755, 0777, 0644, 0644, false, Unsigned, true, false},
        {"folder above shared", 0777, 0755, 0644, 0644, false, Signed, false, false},
        {"folder above shared and sticky", 01777, 0755, 0644, 0644, false, Signed, false, true},
        {"another user's folder in a sticky folder", 01777, 0755, 0644, 0644, true, Signed, false, false},
        {"folder the group may write", 0755, 0775, 0644, 0644, false, Signed, false, false},
        {"files others may write", 0755, 0755, 0666, 0644, false, Signed, false, false},
        {"files others may write, with digests", 0755, 0755, 0666, 0644, false, Signed, true, true},
        {"list others may write, unsigned with digests", 0755, 0755, 0644, 0666, false, Unsigned, true, false},
        {"list others may write, signed", 0755, 0755, 0644, 0666, false, Signed, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        if (c.foreignSource && ::geteuid() != 0) {
            std::fputs("only root gives a folder to another user: case left out\n", stderr);
            continue;
        }
        std::vector<TestListEntry> entries;
        const QString flags = QStringLiteral("FILE UPDATE_EXISTING IGNORE_VERSION") +
                              (c.withDigest ? QString() : QStringLiteral(" IGNORE_HASH"));
        for (const QString& name : code) {
            WriteTestFile(App(name), "old");
            entries.emplace_back(name, "theirs " + name.toUtf8(), flags);
        }
        QFile::remove(App(data));
        entries.emplace_back(data, "help", QStringLiteral("FILE UPDATE_EXISTING IGNORE_HASH"));
        QDir(above).removeRecursively();
        QDir().mkpath(source);
        WriteUpdateSource(source, entries, c.signing == Signed ? m_secretKey : QString());
        for (const QString& file : QDir(source).entryList(QDir::Files))
            ASSERT_EQ(::chmod(QFile::encodeName(source + file).constData(),
                              file == QLatin1String("UpliftList.xml") ? c.listMode : c.fileMode),
                      0);
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.sourceMode), 0);
        ASSERT_EQ(::chmod(QFile::encodeName(above).constData(), c.aboveMode), 0);
        if (c.foreignSource) {
            ASSERT_EQ(::chown(QFile::encodeName(source).constData(), 65534, 65534), 0);
        }
        UpdateSettings settings = SourceSettings(QStringLiteral("file"));
        settings.baseDir = source;
        if (c.signing == Unsigned)
            settings.publicKey.clear();
        const qsizetype logStart = Log().size();
        EXPECT_EQ(Run(settings), c.installed ? UPDATE_RESULT_OK : UPDATE_RESULT_FAILED);
        for (const QString& name : code)
            EXPECT_EQ(ReadTestFile(App(name)), c.installed ? "theirs " + name.toUtf8() : QByteArray("old"))
                << name.toStdString();
        EXPECT_EQ(ReadTestFile(App(data)), "help");
        EXPECT_EQ(Log().mid(logStart).contains(QStringLiteral("andere Benutzer")), !c.installed);
    }
}

// Whoever may write a source folder, sticky or not, may give it a second name of any file they
// can name, one only root may read among them: such a file is refused there. A link on the
// configured path that another user owns, or that lies in a folder others may change, lets them
// choose the folder, also when ".." follows it: the source then proves nothing, however private
// the folder it leads to, and the log names the folder the files came from.
TEST_F(UpliftDownloadTest, LinksOnTheWayToASourceAreNoTrustedPath)
{
    if (::geteuid() != 0) {
        std::fputs("only root links a root-only file and gives a link to another user: test left out\n", stderr);
        return;
    }
    const QString secret = m_dir.path() + QStringLiteral("/secret/key");
    WriteTestFile(secret, "root only");
    ASSERT_EQ(::chmod(QFile::encodeName(secret).constData(), 0600), 0);
    const QString source = m_dir.path() + QStringLiteral("/above/source/");
    const QString links = m_dir.path() + QStringLiteral("/links");
    const QString code = QStringLiteral("Hart.cfg");
    const QString data = QStringLiteral("Hilfe.txt");
    const struct
    {
        const char* label;
        mode_t sourceMode;
        bool hardLink;         // the data file is a second name of the root-only file
        mode_t linkFolderMode; // 0: the settings name the source itself; else through a link in such a folder
        uid_t linkOwner;
        bool upFromLink; // the link leads to a folder inside the source, and the settings go ".." from it
        bool dataInstalled;
        bool codeInstalled;
        const char* logged; // the reason, when something is refused
    } cases[] = {
        {"second name in a private folder", 0755, true, 0, 0, false, true, true, nullptr},
        {"second name in a shared folder", 0777, true, 0, 0, false, false, false, "hat weitere Namen"},
        {"second name in a sticky shared folder", 01777, true, 0, 0, false, false, true, "hat weitere Namen"},
        {"own link in a sticky folder", 0755, false, 01777, 0, false, true, true, nullptr},
        {"another user's link in a sticky folder", 0755, false, 01777, 65534, false, true, false,
         "ist Eigentum von Benutzer 65534"},
        {"own link in a shared folder", 0755, false, 0777, 0, false, true, false, "liegt in einem Ordner"},
        {"another user's link, then up", 0755, false, 0755, 65534, true, true, false,
         "ist Eigentum von Benutzer 65534"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QDir(m_dir.path() + QStringLiteral("/above")).removeRecursively();
        QDir(links).removeRecursively();
        QFile::remove(App(data));
        WriteTestFile(App(code), "old");
        WriteUpdateSource(source,
                          {{code, "theirs", QStringLiteral("FILE UPDATE_EXISTING IGNORE_VERSION IGNORE_HASH")},
                           {data, "help", QStringLiteral("FILE IGNORE_HASH")}},
                          m_secretKey);
        if (c.hardLink) {
            ASSERT_TRUE(QFile::remove(source + data));
            ASSERT_EQ(::link(QFile::encodeName(secret).constData(), QFile::encodeName(source + data).constData()), 0);
        }
        ASSERT_EQ(::chmod(QFile::encodeName(source).constData(), c.sourceMode), 0);
        UpdateSettings settings = SourceSettings(QStringLiteral("file"));
        settings.baseDir = source;
        if (c.linkFolderMode) {
            const QString link = links + QStringLiteral("/updates");
            const QString target = c.upFromLink ? source + QStringLiteral("deep") : QDir::cleanPath(source);
            ASSERT_TRUE(QDir().mkpath(target));
            ASSERT_TRUE(QDir().mkpath(links));
            ASSERT_TRUE(QFile::link(target, link));
            ASSERT_EQ(::lchown(QFile::encodeName(link).constData(), c.linkOwner, c.linkOwner), 0);
            ASSERT_EQ(::chmod(QFile::encodeName(links).constData(), c.linkFolderMode), 0);
            // As text, "<links>/updates/../" is the private folder of the link; the system goes up
            // from where the link leads.
            settings.baseDir = link + (c.upFromLink ? QStringLiteral("/../") : QStringLiteral("/"));
        }
        const bool failed = !c.dataInstalled || !c.codeInstalled;
        const qsizetype logStart = Log().size();
        EXPECT_EQ(Run(settings), failed ? UPDATE_RESULT_FAILED : UPDATE_RESULT_OK);
        EXPECT_EQ(ReadTestFile(App(code)), c.codeInstalled ? "theirs" : "old");
        EXPECT_EQ(QFileInfo::exists(App(data)), c.dataInstalled);
        const QString log = Log().mid(logStart);
        if (c.logged) {
            EXPECT_TRUE(log.contains(QLatin1String(c.logged))) << log.toStdString();
        }
        if (c.upFromLink) {
            EXPECT_TRUE(log.contains(source + QStringLiteral("UpliftList.xml"))) << log.toStdString();
            EXPECT_FALSE(log.contains(links + QStringLiteral("/UpliftList.xml"))) << log.toStdString();
        }
        EXPECT_EQ(::chmod(QFile::encodeName(source).constData(), 0755), 0);
    }
}

// Only regular files of a folder source are read, opened without blocking and under the cancel
// of a download. A source that cannot be read is told apart from a list without a valid
// signature, and the log says why.
TEST_F(UpliftDownloadTest, FolderSourcesThatCannotBeReadAreNoSignatureFault)
{
    const struct
    {
        const char* label;
        const char* fifo; // this file of the source is a FIFO
        bool sourceMissing;
        bool cancelled;
        const char* logLine;
    } cases[] = {
        {"list is a FIFO", "UpliftList.xml", false, false, "UpliftList.xml' ist keine gewöhnliche Datei"},
        {"signature is a FIFO", "UpliftList.xml.minisig", false, false,
         "UpliftList.xml.minisig' ist keine gewöhnliche Datei"},
        {"folder missing", nullptr, true, false, "gone/UpliftList.xml' nicht lesbar"},
        {"cancelled", nullptr, false, true, "GetFileSystemFile abgebrochen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        WriteTestFile(App("a.txt"), "old");
        WriteSource({{QStringLiteral("a.txt"), "new"}});
        std::unique_ptr<CTestFifo> fifo;
        if (c.fifo) {
            QFile::remove(m_source + QLatin1String(c.fifo));
            fifo = std::make_unique<CTestFifo>(m_source + QLatin1String(c.fifo));
            ASSERT_TRUE(fifo->Made());
        }
        UpdateSettings settings = SourceSettings(QStringLiteral("file"));
        if (c.sourceMissing)
            settings.baseDir = m_dir.path() + QStringLiteral("/gone/");
        CUplift uplift;
        uplift.SetTraceLog(&m_log);
        if (c.cancelled)
            uplift.SetCancelCheck([] { return true; });
        ASSERT_TRUE(uplift.Init(settings));
        EXPECT_FALSE(uplift.LoadUpdateList());
        if (fifo) {
            EXPECT_FALSE(fifo->Finish()) << "blocked on the FIFO";
        }
        EXPECT_FALSE(uplift.SignatureRejected());
        EXPECT_EQ(uplift.TransferAborted(), c.cancelled);
        EXPECT_TRUE(Log().contains(QString::fromUtf8(c.logLine))) << c.logLine;
        EXPECT_EQ(ReadTestFile(App("a.txt")), "old");
    }
    // A file of the list that is a FIFO fails alone.
    WriteTestFile(App("b.txt"), "old b");
    WriteSource({{QStringLiteral("a.txt"), "new"}, {QStringLiteral("b.txt"), "new b"}});
    QFile::remove(m_source + QStringLiteral("b.txt"));
    CTestFifo fifo(m_source + QStringLiteral("b.txt"));
    ASSERT_TRUE(fifo.Made());
    EXPECT_EQ(Run(SourceSettings(QStringLiteral("file"))), UPDATE_RESULT_FAILED);
    EXPECT_FALSE(fifo.Finish()) << "blocked on the FIFO";
    EXPECT_EQ(ReadTestFile(App("a.txt")), "new");
    EXPECT_EQ(ReadTestFile(App("b.txt")), "old b");
}

// A source that trickles a byte now and then ends within the transfer's deadline or at the
// lowest speed, and nothing more is fetched in that run; a cancel ends it at once.
TEST_F(UpliftDownloadTest, TricklingSourcesEndWithinTheirBounds)
{
    WriteTestFile(App("a.txt"), "old a");
    WriteTestFile(App("b.txt"), "old b");
    // One kilobyte each: a file's deadline is its floor and one second.
    WriteSource({{QStringLiteral("a.txt"), QByteArray(1000, 'a')}, {QStringLiteral("b.txt"), QByteArray(1000, 'b')}});
    const struct
    {
        const char* label;
        CUplift::TransferLimits limits;
        bool cancel;
    } cases[] = {
        {"deadline", {2, 2, 1024, 60}, false},
        {"lowest speed", {600, 600, 1024, 2}, false},
        {"cancelled", {600, 600, 1, 600}, true},
    };
    const QString trickled = m_source + QStringLiteral("trickled.log");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        QFile::remove(trickled);
        CUplift uplift;
        uplift.SetTraceLog(&m_log);
        uplift.SetTransferLimits(c.limits);
        ASSERT_TRUE(uplift.Init(SourceSettings(QStringLiteral("http"), QStringLiteral("trickle-files"))));
        ASSERT_TRUE(uplift.LoadUpdateList());
        // The person cancels once the first file has begun to come.
        if (c.cancel)
            uplift.SetCancelCheck([&trickled] { return QFile::exists(trickled); });
        EXPECT_EQ(uplift.UpdateFiles(), UPDATE_RESULT_FAILED);
        EXPECT_TRUE(uplift.TransferAborted());
        // One transfer ended the run: the other file was never asked for.
        EXPECT_EQ(ReadTestFile(trickled).count('\n'), 1) << ReadTestFile(trickled).toStdString();
        EXPECT_EQ(ReadTestFile(App("a.txt")), "old a");
        EXPECT_EQ(ReadTestFile(App("b.txt")), "old b");
    }
    // The list itself has its deadline too (a list without one would trickle on for good).
    CUplift uplift;
    uplift.SetTransferLimits({2, 2, 1024, 60});
    ASSERT_TRUE(uplift.Init(SourceSettings(QStringLiteral("http"), QStringLiteral("trickle"))));
    EXPECT_FALSE(uplift.LoadUpdateList());
    EXPECT_TRUE(uplift.TransferAborted());
}

// The minisign tool's two signature forms check out against its public key, and nothing else.
TEST(MinisignKeyTest, ChecksBothSignatureFormsOfTheTool)
{
    const QString seeds = QStringLiteral(OSR_TEST_DATA_DIR "/fuzz/minisign/");
    const auto key = CMinisignKey::Load(seeds + QStringLiteral("seed_public_key"));
    ASSERT_TRUE(key.has_value());
    for (const char* name : {"seed_signature", "seed_legacy_signature"}) {
        SCOPED_TRACE(name);
        const QByteArray signature = ReadTestFile(seeds + QString::fromLatin1(name));
        QString error;
        EXPECT_TRUE(key->Verify("hello\n", signature, &error)) << error.toStdString();
        EXPECT_FALSE(key->Verify("hello", signature));
        QByteArray comment = signature;
        comment.replace("trusted comment: ", "trusted comment: X");
        EXPECT_FALSE(key->Verify("hello\n", comment, &error));
        EXPECT_EQ(error, QStringLiteral("the trusted comment does not match"));
    }
    for (const QByteArray& text : {QByteArray(), QByteArray("untrusted comment: x\nRWQ=\n"), QByteArray(5000, 'A')})
        EXPECT_FALSE(CMinisignKey::Parse(text).has_value());

    // The signing time comes from the signed comment alone.
    QByteArray comment;
    ASSERT_TRUE(
        key->Verify("hello\n", ReadTestFile(seeds + QStringLiteral("seed_legacy_signature")), nullptr, &comment));
    EXPECT_EQ(CMinisignKey::Timestamp(comment), 1797294282);
    const struct
    {
        const char* comment;
        std::optional<qint64> seconds;
    } comments[] = {
        {"timestamp:1797294282\tfile:UpliftList.xml\thashed", 1797294282},
        {"file:UpliftList.xml\ttimestamp:5", 5},
        {"trusted x", std::nullopt},
        {"timestamp:", std::nullopt},
        {"timestamp:-5", std::nullopt},
        {"timestamp:12x", std::nullopt},
        {"timestamp:99999999999999999999", std::nullopt},
        {"file:timestamp:5", std::nullopt},
    };
    for (const auto& c : comments)
        EXPECT_EQ(CMinisignKey::Timestamp(c.comment), c.seconds) << c.comment;
}
