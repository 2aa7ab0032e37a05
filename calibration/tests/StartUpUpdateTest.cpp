#include <QApplication>
#include <QDateTime>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocale>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <memory>

#include "MainWindowFixture.h"
#include "ResourceStrings.h"
#include "SplashScreen.h"
#include "TestServers.h"
#include "Uplift.h"

namespace {

// The update at start against a real web server that serves a source folder.
class StartUpUpdateTest : public CMainWindowFixture
{
protected:
    void SetUp() override
    {
        CMainWindowFixture::SetUp();
        m_notifier.boxes.clear();
        // Boxes before the configuration is read follow the user's language: the
        // configuration keeps it, so the texts can be compared after the start.
        WriteConfig(CWinAppBase::LanguageCodeFor(QLocale::languageToString(QLocale::system().language())));
        WriteTestFile(ProgramFolder() + "Hilfe.txt", "old help");
    }

    QString Source() const { return m_source.path() + '/'; }
    QString HttpSource()
    {
        if (!m_http.Port()) {
            EXPECT_TRUE(m_http.Start(TestHttpServerScript(), {Source()}));
        }
        return QStringLiteral("http://127.0.0.1:%1/files/").arg(m_http.Port());
    }
    // "Uplift.xml" of the program folder; the bytes written.
    std::string WriteUpdateSettings(int protocol, const QString& baseDir, const SYSTEMTIME& nextUpdate)
    {
        UpdateSettings settings;
        settings.protocol = protocol;
        settings.baseDir = baseDir;
        settings.schedule = QStringLiteral("DAILY|07:00");
        settings.nextUpdate = nextUpdate;
        EXPECT_TRUE(CUplift().SaveSettingsToFile(settings, SettingsPath()));
        return Text("Uplift.xml");
    }
    QString SettingsPath() const { return ProgramFolder() + "Uplift.xml"; }
    std::string Log() const { return Text("ostrel.log"); }
    std::string Text(const QString& name) const { return ReadTestFile(ProgramFolder() + name).toStdString(); }

    QTemporaryDir m_source;
    CTestServer m_http;
};

// A moment that has passed: the update is due.
SYSTEMTIME Yesterday()
{
    const QDateTime yesterday = QDateTime::currentDateTime().addDays(-1);
    return ToSystemTime(yesterday.date(), yesterday.time());
}

TEST_F(StartUpUpdateTest, EachOutcomeLetsTheProgramStart)
{
    const struct
    {
        const char* label;
        int protocol;
        const char* source; // "http", "closed": a port nobody listens on
        bool due;
        const char* digest; // nullptr: the file's own
        unsigned box;       // 0: none
        const char* help;   // "Hilfe.txt" afterwards
        bool settingsRewritten;
        const char* logLine;
    } cases[] = {
        {"no updates", UPDATE_PROTOCOL_NONE, "http", true, nullptr, 0, "old help", false, nullptr},
        {"not yet due", UPDATE_PROTOCOL_HTTP, "http", false, nullptr, 0, "old help", false,
         "Update not scheduled nextUplift=2100-12-31 00:00:00"},
        {"due", UPDATE_PROTOCOL_HTTP, "http", true, nullptr, 0, "new help", true, "CUplift::UpdateFiles OK"},
        {"server unreachable", UPDATE_PROTOCOL_HTTP, "closed", true, nullptr, 254, "old help", false,
         "CUplift::LoadUpdateList FAILED"},
        {"a file fails", UPDATE_PROTOCOL_HTTP, "http", true, "0123456789abcdef0123456789abcdef", 251, "old help", false,
         "CUplift::UpdateFiles FAILED"},
        {"no connection", UPDATE_PROTOCOL_FTP, "closed", true, nullptr, 255, "old help", false, "CUplift::Init FAILED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        TestListEntry help(QStringLiteral("Hilfe.txt"), "new help");
        if (c.digest)
            help.hash = QString::fromLatin1(c.digest);
        WriteUpdateSource(Source(), {help});
        const QString scheme = c.protocol == UPDATE_PROTOCOL_FTP ? QStringLiteral("ftp") : QStringLiteral("http");
        const QString baseDir = QLatin1String(c.source) == QLatin1String("http")
                                    ? HttpSource()
                                    : QStringLiteral("%1://127.0.0.1:1/").arg(scheme);
        const std::string settings = WriteUpdateSettings(c.protocol, baseDir, c.due ? Yesterday() : NeverUpdateTime());

        ASSERT_TRUE(StartMainWindow());
        EXPECT_EQ(Text("Hilfe.txt"), c.help);
        if (c.box) {
            ASSERT_EQ(m_notifier.boxes.size(), 1u);
            EXPECT_EQ(m_notifier.boxes[0].text, LoadResString(c.box));
            EXPECT_EQ(m_notifier.boxes[0].caption, LoadResString(225) + ": " + LoadResString(138));
        } else {
            EXPECT_TRUE(m_notifier.boxes.empty());
        }
        const std::string log = Log();
        if (c.logLine)
            EXPECT_TRUE(log.find(c.logLine) != std::string::npos) << log;
        else
            EXPECT_TRUE(log.find("CUplift") == std::string::npos && log.find("Update not") == std::string::npos) << log;
        if (c.settingsRewritten) {
            // The next time of the schedule, no longer due.
            const UpdateSettings stored = CUplift().LoadSettingsFromFile(SettingsPath());
            EXPECT_EQ(FormatUpdateTime(stored.nextUpdate),
                      FormatUpdateTime(CUplift::ComputeNextUpdate(QStringLiteral("DAILY|07:00"))));
            EXPECT_FALSE(IsUpdateDue(stored, QDateTime::currentDateTime()));
        } else {
            EXPECT_EQ(Text("Uplift.xml"), settings);
        }
        Restart();
    }
}

// A source that trickles without end does not hold the start: the splash offers a cancel,
// and the program starts and reports the failed update once.
TEST_F(StartUpUpdateTest, ASlowSourceIsCancelledFromTheSplash)
{
    WriteUpdateSource(Source(), {{QStringLiteral("Hilfe.txt"), "new help"}});
    WriteUpdateSettings(UPDATE_PROTOCOL_HTTP,
                        HttpSource().replace(QStringLiteral("/files/"), QStringLiteral("/trickle/")), Yesterday());
    bool clicked = false;
    QString label;
    QTimer cancel;
    cancel.setInterval(200);
    QObject::connect(&cancel, &QTimer::timeout, [&clicked, &label, &cancel] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            auto* splash = dynamic_cast<CSplashScreen*>(widget);
            if (splash && splash->CancelButton() && !splash->CancelButton()->isHidden()) {
                splash->grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/ostrel-splash-update.png"));
                label = splash->CancelButton()->text();
                if (splash->CancelButton()->isVisible())
                    QTest::mouseClick(splash->CancelButton(), Qt::LeftButton);
                else
                    splash->CancelButton()->click();
                clicked = true;
                cancel.stop();
            }
        }
    });
    cancel.start();
    ASSERT_TRUE(StartMainWindow());
    EXPECT_TRUE(clicked);
    EXPECT_EQ(label, QStringLiteral("Cancel"));
    // The cancel ended the transfer, not the list's deadline.
    const std::string log = Log();
    EXPECT_NE(log.find("abgebrochen"), std::string::npos) << log;
    EXPECT_EQ(log.find("Zeit "), std::string::npos) << log;
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, LoadResString(254));
    EXPECT_EQ(Text("Hilfe.txt"), "old help");
}

// With the publisher's key installed, a list without its signature installs nothing and the
// user is told why; the signed list is taken, and after it no list signed earlier.
TEST_F(StartUpUpdateTest, OnlyTheSignedListIsTaken)
{
    CTestFolder keys;
    ASSERT_TRUE(MakeTestSigningKey(keys.Path(), QStringLiteral("publisher")));
    ASSERT_TRUE(QFile::copy(keys.File("publisher.pub"), ProgramFolder() + "publisher.pub"));
    UpdateSettings settings;
    settings.protocol = UPDATE_PROTOCOL_HTTP;
    settings.baseDir = HttpSource();
    settings.schedule = QStringLiteral("DAILY|07:00");
    settings.nextUpdate = Yesterday();
    settings.publicKey = QStringLiteral("publisher.pub");
    ASSERT_TRUE(CUplift().SaveSettingsToFile(settings, SettingsPath()));

    WriteUpdateSource(Source(), {{QStringLiteral("Hilfe.txt"), "new help"}});
    ASSERT_TRUE(StartMainWindow());
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, LoadResString(326));
    EXPECT_EQ(Text("Hilfe.txt"), "old help");
    Restart();

    m_notifier.boxes.clear();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const auto signedAt = [](qint64 seconds) {
        return QStringLiteral("timestamp:%1\tfile:UpliftList.xml\thashed").arg(seconds);
    };
    WriteUpdateSource(Source(), {{QStringLiteral("Hilfe.txt"), "new help"}}, keys.File("publisher.key"),
                      signedAt(now - 100));
    ASSERT_TRUE(StartMainWindow());
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(Text("Hilfe.txt"), "new help");
    Restart();

    // The publisher's previous list served again, and a list signed a year ahead of the
    // clock: each has its own box, and nothing is installed.
    const struct
    {
        qint64 signedAt;
        unsigned box;
    } refused[] = {{now - 200, 329}, {now + 365 * 24 * 3600, 328}};
    for (const auto& c : refused) {
        SCOPED_TRACE(c.box);
        m_notifier.boxes.clear();
        ASSERT_TRUE(CUplift().SaveSettingsToFile(settings, SettingsPath()));
        WriteUpdateSource(Source(), {{QStringLiteral("Hilfe.txt"), "other help"}}, keys.File("publisher.key"),
                          signedAt(c.signedAt));
        ASSERT_TRUE(StartMainWindow());
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].text, LoadResString(c.box));
        EXPECT_EQ(Text("Hilfe.txt"), "old help") << "as the restart left it";
        Restart();
    }

    // A clock set back two days behind the recorded time: the publisher's list of ten days
    // before the record is refused with a box that names the cause and the remedy, and the
    // record stays.
    m_notifier.boxes.clear();
    ASSERT_TRUE(CUplift().SaveSettingsToFile(settings, SettingsPath()));
    const std::string ahead = std::to_string(now + 2 * 24 * 3600) + '\n';
    WriteTestFile(ProgramFolder() + CUplift::kListTimestampName, QByteArray::fromStdString(ahead));
    WriteUpdateSource(Source(), {{QStringLiteral("Hilfe.txt"), "rolled back help"}}, keys.File("publisher.key"),
                      signedAt(now - 8 * 24 * 3600));
    ASSERT_TRUE(StartMainWindow());
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, LoadResString(327));
    EXPECT_TRUE(m_notifier.boxes[0].text.contains(QStringLiteral("UpliftList.timestamp")));
    EXPECT_EQ(Text("Hilfe.txt"), "old help");
    EXPECT_EQ(Text(CUplift::kListTimestampName), ahead);
}

// A folder source that is gone, or whose list is a FIFO, is reported as a source that cannot
// be reached, not as a list without the publisher's signature, and the start goes on at once.
TEST_F(StartUpUpdateTest, AnUnreadableFolderSourceIsReportedAsUnreachable)
{
    CTestFolder keys;
    ASSERT_TRUE(MakeTestSigningKey(keys.Path(), QStringLiteral("publisher")));
    ASSERT_TRUE(QFile::copy(keys.File("publisher.pub"), ProgramFolder() + "publisher.pub"));
    const struct
    {
        const char* label;
        bool missing; // else the list is a FIFO
        const char* logLine;
    } cases[] = {
        {"folder missing", true, "gone/UpliftList.xml' nicht lesbar"},
        {"list is a FIFO", false, "UpliftList.xml' ist keine gewöhnliche Datei"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        m_notifier.boxes.clear();
        WriteUpdateSource(Source(), {{QStringLiteral("Hilfe.txt"), "new help"}}, keys.File("publisher.key"));
        std::unique_ptr<CTestFifo> fifo;
        if (!c.missing) {
            QFile::remove(Source() + "UpliftList.xml");
            fifo = std::make_unique<CTestFifo>(Source() + "UpliftList.xml");
            ASSERT_TRUE(fifo->Made());
        }
        UpdateSettings settings;
        settings.protocol = UPDATE_PROTOCOL_FILE;
        settings.baseDir = c.missing ? Source() + "gone/" : Source();
        settings.schedule = QStringLiteral("DAILY|07:00");
        settings.nextUpdate = Yesterday();
        settings.publicKey = QStringLiteral("publisher.pub");
        ASSERT_TRUE(CUplift().SaveSettingsToFile(settings, SettingsPath()));

        ASSERT_TRUE(StartMainWindow());
        if (fifo) {
            EXPECT_FALSE(fifo->Finish()) << "the start blocked on the FIFO";
        }
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].text, LoadResString(254));
        EXPECT_EQ(Text("Hilfe.txt"), "old help");
        const std::string log = Log();
        EXPECT_NE(log.find(c.logLine), std::string::npos) << log;
        EXPECT_NE(log.find("CUplift::LoadUpdateList FAILED"), std::string::npos) << log;
        Restart();
    }
}

TEST_F(StartUpUpdateTest, AFileTheProgramHoldsEndsTheStartForTheUpdateProgram)
{
    WriteUpdateSource(Source(), {{QStringLiteral("Hilfe.txt"), "new help"}, {QStringLiteral("Neu.txt"), "new file"}});
    const std::string settings = WriteUpdateSettings(UPDATE_PROTOCOL_HTTP, HttpSource(), Yesterday());
    CHeldFile held(ProgramFolder() + "Hilfe.txt");

    // Without the update program the start goes on after a box.
    ASSERT_TRUE(StartMainWindow());
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, LoadResString(253));
    EXPECT_NE(Log().find("CUplift::RestartAndUpdate FAILED"), std::string::npos);
    Restart();

    // A stand-in for the update program notes its arguments.
    const QString arguments = ProgramFolder() + "uplift-arguments.txt";
    WriteTestFile(
        ProgramFolder() + "uplift",
        "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$0-arguments.tmp\" && mv \"$0-arguments.tmp\" \"$0-arguments.txt\"\n");
    QFile::setPermissions(ProgramFolder() + "uplift", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_FALSE(StartMainWindow());
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(App().GetSplash()->GetStatusText(0), LoadResString(252));
    EXPECT_NE(Log().find("CUplift::UpdateFiles HAD_SHARED"), std::string::npos);
    for (QDeadlineTimer deadline(10000); !QFile::exists(arguments) && !deadline.hasExpired();)
        QThread::msleep(20);
    EXPECT_EQ(Text("uplift-arguments.txt"), (ProgramFolder() + "ostrel\n").toStdString());
    // The free file is in place, the held one waits for the update program.
    EXPECT_EQ(Text("Neu.txt"), "new file");
    EXPECT_EQ(Text("Hilfe.txt"), "old help");
    EXPECT_EQ(Text(CUplift::kSharedFilesName), "Hilfe.txt\n");
    EXPECT_EQ(Text("Uplift.xml"), settings);
    const QString picture = QStringLiteral(OSR_ARTIFACT_DIR "/start-up-update-hand-over.png");
    EXPECT_TRUE(App().GetSplash()->grab().save(picture));

    // The update program had this list once: the next start does not hand it over again and
    // starts normally, without blaming the update program.
    Restart();
    m_notifier.boxes.clear();
    ASSERT_TRUE(StartMainWindow());
    EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(m_notifier.boxes.front().text);
    EXPECT_NE(Log().find("CUplift::RestartAndUpdate DECLINED"), std::string::npos);
    EXPECT_EQ(Log().find("CUplift::RestartAndUpdate FAILED", Log().find("DECLINED")), std::string::npos);
}

} // namespace
