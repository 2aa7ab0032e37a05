/*
 * Runs the update program end to end. Each case copies the built update program and a test caller
 * into a fresh app folder, prepares an update source folder and writes settings that point at it,
 * then runs the programs as separate processes or drives the update window inside the test
 * process. Results are read from what the programs leave behind (updated files, the list of held
 * files, the restart marker "restarted.txt", the saved settings) and from the boxes a recording
 * notifier collects. Cases that update inside the test process first point the executable path at
 * the app folder's copy, so the files land there, and reset that path at their end.
 */
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include "HyperLinkStatic.h"
#include "ProgramFolder.h"
#include "RecordingNotifier.h"
#include "Registry.h"
#include "TestServers.h"
#include "TestSupport.h"
#include "Uplift.h"
#include "UpliftAboutDlg.h"
#include "UpliftApp.h"
#include "UpliftDlg.h"
#include "XmlTranslator.h"

namespace {

class UpliftProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Both folder paths end in a slash, so App and the source writers can append plain names,
        // including subfolders such as "Data/free.dat".
        m_app = m_dir.path() + QStringLiteral("/app/");
        m_source = m_dir.path() + QStringLiteral("/source/");
        QDir().mkpath(m_app);
        QDir().mkpath(m_source);
        // The programs as an installation has them: in one folder.
        ASSERT_TRUE(CopyProgram(QStringLiteral(UPLIFT_PROGRAM), App("uplift")));
        ASSERT_TRUE(CopyProgram(QStringLiteral(UPLIFT_TEST_CALLER), App("caller")));
    }

    void TearDown() override
    {
        // The programs' logs tell why a case failed.
        if (HasFailure())
            for (const QString& log : QDir(m_app).entryList({QStringLiteral("*.log")}, QDir::Files))
                std::fprintf(stderr, "--- %s\n%s\n", qPrintable(log), ReadTestFile(App(log)).constData());
    }

    QString App(const QString& name) const { return m_app + name; }

    // The update program's own texts in the given language, English where one is missing.
    static CXmlTranslator ProgramTexts(const QString& language)
    {
        // The return values go unchecked; a failed load leaves GetString answering "?", which the
        // text comparisons in the cases would then show.
        CXmlTranslator translator;
        translator.LoadFromResource(CUpliftApp::kTextsResourceId);
        translator.SetDefaultLanguage(QStringLiteral("en"));
        translator.SetLanguage(language);
        return translator;
    }

    // The next update time lies in the past and the schedule asks for an update at every start, so
    // an update is due; cases compare against this fixed time to see whether a run saved new
    // settings.
    void WriteSettings(int protocol, const QString& baseDir, const QString& publicKey = QString())
    {
        UpdateSettings settings;
        settings.protocol = protocol;
        settings.baseDir = baseDir;
        settings.publicKey = publicKey;
        settings.schedule = QStringLiteral("EVERYSTART");
        settings.nextUpdate = ParseUpdateTime(QStringLiteral("2020-01-01 00:00:00"));
        ASSERT_TRUE(CUplift().SaveSettingsToFile(settings, App("Uplift.xml")));
    }

    int RunProgram(const QString& program, const QStringList& arguments, QByteArray* errors = nullptr)
    {
        // Into files, not pipes: a program started from this one writes on after it ended.
        QProcess process;
        // One error file is shared by every run of a case and rewritten by each.
        const QString errorFile = m_dir.path() + QStringLiteral("/errors.txt");
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(errorFile);
        process.start(program, arguments);
        // A timeout after sixty seconds is reported, but the exit code is still read and returned.
        EXPECT_TRUE(process.waitForFinished(60000));
        if (errors)
            *errors = ReadTestFile(errorFile);
        // For the caller this is the update result, for example UPDATE_RESULT_HAD_SHARED.
        return process.exitCode();
    }

    bool WaitForFile(const QString& path)
    {
        // Polls every 50 ms for up to sixty seconds, for files written by a process that a process
        // of the test started, which the test cannot wait for directly.
        QElapsedTimer timer;
        timer.start();
        while (!QFileInfo::exists(path) && timer.elapsed() < 60000)
            QThread::msleep(50);
        return QFileInfo::exists(path);
    }

    QTemporaryDir m_dir;
    QString m_app;
    QString m_source;
};

} // namespace

TEST_F(UpliftProgramTest, HeldFileIsReplacedByTheUpdateProgramWhichRestartsItsCaller)
{
    CTestServer http;
    // The test HTTP server serves the source folder for this case.
    ASSERT_TRUE(http.Start(TestHttpServerScript(), {m_source}));
    WriteTestFile(App("held.dat"), "old held");
    WriteUpdateSource(m_source,
                      {{QStringLiteral("held.dat"), "new held"}, {QStringLiteral("Data/free.dat"), "new free"}});
    // The base address carries the port the test server picked.
    WriteSettings(UPDATE_PROTOCOL_HTTP, QStringLiteral("http://127.0.0.1:%1/files/").arg(http.Port()));

    // The caller's run returns HAD_SHARED: the free file is written at once, while held.dat is
    // only named in SharedFiles.tmp for the update program to replace later.
    EXPECT_EQ(RunProgram(App("caller"), {QStringLiteral("update")}), UPDATE_RESULT_HAD_SHARED);
    EXPECT_EQ(ReadTestFile(App("Data/free.dat")), "new free");
    EXPECT_EQ(ReadTestFile(App("SharedFiles.tmp")), "held.dat\n");

    // The update program replaces the held file once the caller let go and starts it again.
    ASSERT_TRUE(WaitForFile(App("restarted.txt")));
    EXPECT_EQ(ReadTestFile(App("held.dat")), "new held");
    EXPECT_EQ(ReadTestFile(App("restarted.txt")), "restarted\n");
    const UpdateSettings after = CUplift().LoadSettingsFromFile(App("Uplift.xml"));
    // A next update time other than the fixed past one shows that the restarted run saved
    // settings.
    EXPECT_NE(FormatUpdateTime(after.nextUpdate), QStringLiteral("2020-01-01 00:00:00"));
    // The list of held files is still present after the restart.
    EXPECT_TRUE(QFileInfo::exists(App("SharedFiles.tmp")));

    // The next start finds everything in place: no further hand-over.
    QFile::remove(App("restarted.txt"));
    // The second start finds nothing to hand over and returns OK.
    EXPECT_EQ(RunProgram(App("caller"), {QStringLiteral("update")}), UPDATE_RESULT_OK);
    // Half a second gives a wrongly started update program time to write the marker before the
    // check below.
    QThread::msleep(500);
    EXPECT_FALSE(QFileInfo::exists(App("restarted.txt")));
}

TEST_F(UpliftProgramTest, AFileThatCanNeverBeWrittenFailsWithoutAHandOver)
{
    // A folder in the file's place makes writing it impossible on every run.
    QDir().mkpath(App("held.dat")); // a folder where the file belongs
    WriteUpdateSource(m_source,
                      {{QStringLiteral("held.dat"), "new", QStringLiteral("FILE UPDATE_EXISTING IGNORE_VERSION")}});
    WriteSettings(UPDATE_PROTOCOL_FILE, m_source);
    // Two starts: a file that could never be written must not leave a list of held files for the
    // next start either, and must not trigger a restart.
    for (int start = 0; start < 2; ++start) {
        EXPECT_EQ(RunProgram(App("caller"), {QStringLiteral("update")}), UPDATE_RESULT_FAILED);
        EXPECT_FALSE(QFileInfo::exists(App("SharedFiles.tmp")));
    }
    QThread::msleep(300);
    EXPECT_FALSE(QFileInfo::exists(App("restarted.txt")));
}

TEST_F(UpliftProgramTest, RestartsOnlyAProgramOfItsOwnFolder)
{
    // An empty source lets an update succeed without files, so only the argument decides the
    // outcome.
    WriteUpdateSource(m_source, {});
    WriteSettings(UPDATE_PROTOCOL_FILE, m_source);
    const QByteArray settingsBefore = ReadTestFile(App("Uplift.xml"));
    // An outside program, an empty quoted name, a missing program reached through "..", and the
    // update program itself are each refused.
    for (const QStringList& arguments : {QStringList{QStringLiteral("/bin/sh")}, QStringList{QStringLiteral("\"\"")},
                                         QStringList{App("../app/missing")}, QStringList{App("uplift")}}) {
        SCOPED_TRACE(arguments.join(' ').toStdString());
        QByteArray errors;
        RunProgram(App("uplift"), arguments, &errors);
        // Either language's message is accepted, since the program picks its language from the
        // environment it inherits.
        EXPECT_TRUE(errors.contains("Error in commandline!") || errors.contains("Falscher Kommandozeilenparameter!"))
            << errors.constData();
        // A refused command line leaves the settings file byte for byte as before.
        EXPECT_EQ(ReadTestFile(App("Uplift.xml")), settingsBefore);
    }
    // A program of its folder, in quotes, is started after the update.
    RunProgram(App("uplift"), {QLatin1Char('"') + App("caller") + QLatin1Char('"')});
    EXPECT_TRUE(WaitForFile(App("restarted.txt")));
    // RestartCommand trims the surrounding quotes and spaces: "\" /opt/app/x\"  " gives
    // "/opt/app/x".
    EXPECT_EQ(CUpliftApp::RestartCommand({QStringLiteral("\" /opt/app/x\"  ")}), QStringLiteral("/opt/app/x"));
}

TEST_F(UpliftProgramTest, HelpPrintsTheUsageInTheUsersLanguage)
{
    const struct
    {
        const char* locale;
        const char* usage;
        const char* error;
    } cases[] = {{"C", "Usage: uplift", "Error in commandline!"},
                 {"de_DE.UTF-8", "Aufruf: uplift", "Falscher Kommandozeilenparameter!"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // Both LC_ALL and LANG are set, so the chosen locale applies whichever variable the
        // program reads.
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
        environment.insert(QStringLiteral("LANG"), QString::fromLatin1(c.locale));
        process.setProcessEnvironment(environment);
        process.start(App("uplift"), {QStringLiteral("--help")});
        ASSERT_TRUE(process.waitForFinished(30000));
        // Help is not an error: exit code 0 and no error text on the error stream.
        EXPECT_EQ(process.exitCode(), 0);
        const QString output = QString::fromUtf8(process.readAllStandardOutput());
        EXPECT_TRUE(output.startsWith(QString::fromLatin1(c.usage))) << qPrintable(output);
        EXPECT_EQ(QString::fromUtf8(process.readAllStandardError()).indexOf(QString::fromLatin1(c.error)), -1);

        // A wrong command line says so and how it is called, in one language.
        process.start(App("uplift"), {QStringLiteral("\"\"")});
        ASSERT_TRUE(process.waitForFinished(30000));
        const QString errors = QString::fromUtf8(process.readAllStandardError());
        // For the wrong command line both the error and the usage must appear, in the same
        // language as the help above.
        EXPECT_TRUE(errors.contains(QString::fromLatin1(c.error))) << qPrintable(errors);
        EXPECT_TRUE(errors.contains(QString::fromLatin1(c.usage))) << qPrintable(errors);
    }
}

TEST_F(UpliftProgramTest, WindowShowsProgressAndRunsAManualUpdate)
{
    // The update runs inside the test process, so the executable path is pointed at the app
    // folder's copy.
    OverrideExecutablePathForTesting(App("uplift"));
    WriteUpdateSource(m_source, {{QStringLiteral("a.txt"), QByteArray(3000, 'a')}});
    WriteSettings(UPDATE_PROTOCOL_FILE, m_source);
    CXmlTranslator translator = ProgramTexts(QStringLiteral("de"));
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    {
        CUpliftDlg dialog(translator, QStringLiteral("de"));
        dialog.show();
        SendWindowMessage(&dialog, RegisterWindowMessage("UPLIFT_DOWNLOAD_FILE"), 0,
                          reinterpret_cast<LPARAM>(new QString(QStringLiteral("Reports/A.xml"))));
        // The size is given in KB: 5 here.
        SendWindowMessage(&dialog, RegisterWindowMessage("UPLIFT_SET_FILESIZE"), 0, 5);
        for (int i = 0; i < 3; ++i)
            SendWindowMessage(&dialog, RegisterWindowMessage("UPLIFT_DOWNLOADED_1KB"));
        // Three 1-KB messages against a size of 5 KB: the German status reads "Reports/A.xml 3 von
        // 5 KB" and the bar stands at 3.
        EXPECT_EQ(dialog.GetStatusText(), QStringLiteral("Reports/A.xml 3 von 5 KB"));
        EXPECT_EQ(dialog.GetProgressBar()->value(), 3);
        QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
        // Screenshots are saved to the artifact folder for inspection.
        dialog.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/uplift-progress-de.png"));

        // A file of unknown size leaves the bar empty instead of a busy indicator.
        SendWindowMessage(&dialog, RegisterWindowMessage("UPLIFT_DOWNLOAD_FILE"), 0,
                          reinterpret_cast<LPARAM>(new QString(QStringLiteral("Reports/B.xml"))));
        // Size 0: after one 1-KB message the bar must still have a range, with its maximum above
        // its minimum, and stay at 0.
        SendWindowMessage(&dialog, RegisterWindowMessage("UPLIFT_SET_FILESIZE"), 0, 0);
        SendWindowMessage(&dialog, RegisterWindowMessage("UPLIFT_DOWNLOADED_1KB"));
        EXPECT_GT(dialog.GetProgressBar()->maximum(), dialog.GetProgressBar()->minimum());
        EXPECT_EQ(dialog.GetProgressBar()->value(), 0);

        // A click runs the whole manual update before returning, so the box it shows is already
        // recorded on the next line.
        QTest::mouseClick(static_cast<QPushButton*>(dialog.GetControl(CUpliftDlg::IDC_START_UPDATE)), Qt::LeftButton);
        ASSERT_EQ(notifier.boxes.size(), 1u);
        EXPECT_EQ(notifier.boxes[0].text, QStringLiteral("Das Update wurde erfolgreich durchgeführt."));
        EXPECT_EQ(notifier.boxes[0].caption, QStringLiteral("Uplift: Information"));
        EXPECT_EQ(dialog.GetStatusText(), QStringLiteral("Update erfolgreich abgeschlossen"));
        EXPECT_EQ(ReadTestFile(App("a.txt")), QByteArray(3000, 'a'));
        // A next update time other than the fixed past one shows that the manual run saved new
        // settings.
        EXPECT_NE(FormatUpdateTime(CUplift().LoadSettingsFromFile(App("Uplift.xml")).nextUpdate),
                  QStringLiteral("2020-01-01 00:00:00"));
        dialog.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/uplift-manual-de.png"));

        // A source that cannot be reached: box 109.
        WriteSettings(UPDATE_PROTOCOL_FILE, m_dir.path() + QStringLiteral("/nowhere/"));
        QTest::mouseClick(static_cast<QPushButton*>(dialog.GetControl(CUpliftDlg::IDC_START_UPDATE)), Qt::LeftButton);
        ASSERT_EQ(notifier.boxes.size(), 2u);
        EXPECT_TRUE(notifier.boxes[1].text.startsWith(QStringLiteral("Die Updateliste vom Server")));
        EXPECT_EQ(notifier.boxes[1].caption, QStringLiteral("Uplift: Fehler"));

        // With the publisher's key installed, the same source is still one that cannot be reached.
        ASSERT_TRUE(MakeTestSigningKey(m_dir.path() + QStringLiteral("/keys"), QStringLiteral("publisher")));
        WriteSettings(UPDATE_PROTOCOL_FILE, m_dir.path() + QStringLiteral("/nowhere/"),
                      m_dir.path() + QStringLiteral("/keys/publisher.pub"));
        QTest::mouseClick(static_cast<QPushButton*>(dialog.GetControl(CUpliftDlg::IDC_START_UPDATE)), Qt::LeftButton);
        ASSERT_EQ(notifier.boxes.size(), 3u);
        // The text of this box must equal that of the previous one, so a key in the settings
        // changes nothing about a source that cannot be reached.
        EXPECT_EQ(notifier.boxes[2].text, notifier.boxes[1].text);

        // An unsigned list is refused and the box says why.
        WriteSettings(UPDATE_PROTOCOL_FILE, m_source, m_dir.path() + QStringLiteral("/keys/publisher.pub"));
        // a.txt is reset to "old", so each refused list below can be seen to leave it untouched.
        WriteTestFile(App("a.txt"), "old");
        QTest::mouseClick(static_cast<QPushButton*>(dialog.GetControl(CUpliftDlg::IDC_START_UPDATE)), Qt::LeftButton);
        ASSERT_EQ(notifier.boxes.size(), 4u);
        EXPECT_TRUE(notifier.boxes[3].text.startsWith(QStringLiteral("Die Update-Liste trägt keine gültige Signatur")));
        EXPECT_EQ(ReadTestFile(App("a.txt")), "old");

        // A list the publisher signed before the one installed from last, and one signed a
        // year ahead of the clock: each box says so.
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // The record says that the last installed list was signed 100 seconds ago.
        WriteTestFile(App(CUplift::kListTimestampName), QByteArray::number(now - 100) + '\n');
        // Writes the source again with a list signed by the publisher's key, carrying the given
        // signing time and the list's file name.
        const auto publish = [&](qint64 signedAt) {
            WriteUpdateSource(m_source, {{QStringLiteral("a.txt"), QByteArray(3000, 'a')}},
                              m_dir.path() + QStringLiteral("/keys/publisher.key"),
                              QStringLiteral("timestamp:%1\tfile:UpliftList.xml\thashed").arg(signedAt));
        };
        // Signed 200 seconds ago, which is 100 seconds before the record: refused as older.
        publish(now - 200);
        QTest::mouseClick(static_cast<QPushButton*>(dialog.GetControl(CUpliftDlg::IDC_START_UPDATE)), Qt::LeftButton);
        ASSERT_EQ(notifier.boxes.size(), 5u);
        EXPECT_TRUE(notifier.boxes[4].text.startsWith(QStringLiteral("Die Update-Liste ist älter als die zuletzt "
                                                                     "installierte")))
            << notifier.boxes[4].text.toStdString();
        EXPECT_EQ(ReadTestFile(App("a.txt")), "old");
        // Signed a year ahead of the clock: refused as too far ahead.
        publish(now + 365 * 24 * 3600);
        QTest::mouseClick(static_cast<QPushButton*>(dialog.GetControl(CUpliftDlg::IDC_START_UPDATE)), Qt::LeftButton);
        ASSERT_EQ(notifier.boxes.size(), 6u);
        EXPECT_TRUE(notifier.boxes[5].text.contains(QStringLiteral("mehr als einen Tag nach der Uhrzeit")))
            << notifier.boxes[5].text.toStdString();
        EXPECT_EQ(ReadTestFile(App("a.txt")), "old");
        // A clock set back two days behind the recorded time: a list signed ten days before
        // the record is refused, the record stays, and the box names the cause and the remedy.
        const QByteArray ahead = QByteArray::number(now + 2 * 24 * 3600) + '\n';
        WriteTestFile(App(CUplift::kListTimestampName), ahead);
        publish(now - 8 * 24 * 3600);
        QTest::mouseClick(static_cast<QPushButton*>(dialog.GetControl(CUpliftDlg::IDC_START_UPDATE)), Qt::LeftButton);
        ASSERT_EQ(notifier.boxes.size(), 7u);
        EXPECT_TRUE(notifier.boxes[6].text.startsWith(QStringLiteral("Die zuletzt installierte Update-Liste wurde "
                                                                     "mehr als einen Tag nach der Zeit signiert")))
            << notifier.boxes[6].text.toStdString();
        EXPECT_TRUE(notifier.boxes[6].text.contains(QStringLiteral("Bitte prüfen Sie die Uhr")));
        EXPECT_TRUE(notifier.boxes[6].text.contains(QStringLiteral("Administrator die Datei UpliftList.timestamp")));
        EXPECT_EQ(ReadTestFile(App("a.txt")), "old");
        // The refused run left the record exactly as written.
        EXPECT_EQ(ReadTestFile(App(CUplift::kListTimestampName)), ahead);
        // A record that cannot be read: its own box, with the remedy.
        ASSERT_TRUE(QFile::remove(App(CUplift::kListTimestampName)));
        // A folder at the record's path makes the record unreadable.
        ASSERT_TRUE(QDir().mkpath(App(CUplift::kListTimestampName)));
        QTest::mouseClick(static_cast<QPushButton*>(dialog.GetControl(CUpliftDlg::IDC_START_UPDATE)), Qt::LeftButton);
        ASSERT_EQ(notifier.boxes.size(), 8u);
        EXPECT_TRUE(notifier.boxes[7].text.startsWith(QStringLiteral("Der Vermerk der zuletzt installierten "
                                                                     "Update-Liste")))
            << notifier.boxes[7].text.toStdString();
        EXPECT_TRUE(notifier.boxes[7].text.contains(QStringLiteral("Administrator")));
        EXPECT_EQ(ReadTestFile(App("a.txt")), "old");
        // The folder is removed, so the next step can write a readable record again.
        ASSERT_TRUE(QDir(App(CUplift::kListTimestampName)).removeRecursively());
        // The publisher's genuine next list still installs once the clock is right again.
        WriteTestFile(App(CUplift::kListTimestampName), QByteArray::number(now - 100) + '\n');
        publish(now);
        QTest::mouseClick(static_cast<QPushButton*>(dialog.GetControl(CUpliftDlg::IDC_START_UPDATE)), Qt::LeftButton);
        ASSERT_EQ(notifier.boxes.size(), 9u);
        // The success text matches the first successful run's.
        EXPECT_EQ(notifier.boxes[8].text, notifier.boxes[0].text);
        EXPECT_EQ(ReadTestFile(App("a.txt")), QByteArray(3000, 'a'));
    }
    {
        // The same translator, switched to English, gives an English window for the last
        // screenshot.
        translator.SetLanguage(QStringLiteral("en"));
        CUpliftDlg dialog(translator, QStringLiteral("en"));
        dialog.show();
        dialog.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/uplift-manual-en.png"));
    }
    OverrideExecutablePathForTesting(QString());
}

// Settings that a list installs are the settings from then on, with the next update time of
// their own schedule: the run never writes the settings it started with over them.
TEST_F(UpliftProgramTest, InstalledSettingsAreInForceAfterTheirRun)
{
    OverrideExecutablePathForTesting(App("uplift"));
    // A second source that the installed settings point at; it holds an empty update list.
    const QString newSource = m_dir.path() + QStringLiteral("/new/");
    QDir().mkpath(newSource);
    WriteUpdateSource(newSource, {});
    UpdateSettings installed;
    installed.protocol = UPDATE_PROTOCOL_FILE;
    installed.baseDir = newSource;
    installed.schedule = QStringLiteral("DAILY|06:00");
    installed.packages = QStringLiteral("de");
    // The staged settings file is later delivered as Uplift.xml through the update list, replacing
    // the app's own settings file.
    const QString staged = m_dir.path() + QStringLiteral("/staged.xml");
    ASSERT_TRUE(CUplift().SaveSettingsToFile(installed, staged));
    const CXmlTranslator translator = ProgramTexts(QStringLiteral("en"));
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    // Both the restart run and the manual run must leave the installed settings in force.
    for (const bool restartMode : {true, false}) {
        SCOPED_TRACE(restartMode ? "restart mode" : "manual update");
        WriteUpdateSource(m_source, {{QStringLiteral("Uplift.xml"), ReadTestFile(staged),
                                      QStringLiteral("FILE UPDATE_EXISTING IGNORE_VERSION")}});
        // Each pass first puts back settings that point at the old source.
        WriteSettings(UPDATE_PROTOCOL_FILE, m_source);
        if (restartMode) {
            RunProgram(App("uplift"), {QLatin1Char('"') + App("caller") + QLatin1Char('"')});
            EXPECT_TRUE(WaitForFile(App("restarted.txt")));
        } else {
            CUpliftDlg dialog(translator, QStringLiteral("en"));
            dialog.show();
            QTest::mouseClick(static_cast<QPushButton*>(dialog.GetControl(CUpliftDlg::IDC_START_UPDATE)),
                              Qt::LeftButton);
            ASSERT_EQ(notifier.boxes.size(), 1u);
            EXPECT_EQ(notifier.boxes[0].text, QStringLiteral("All files were successfully updated."));
        }
        const UpdateSettings after = CUplift().LoadSettingsFromFile(App("Uplift.xml"));
        EXPECT_EQ(after.baseDir, newSource);
        EXPECT_EQ(after.schedule, QStringLiteral("DAILY|06:00"));
        EXPECT_EQ(after.packages, QStringLiteral("de"));
        const QDateTime now = QDateTime::currentDateTime();
        // Not due now, but due a day and a minute later: the next time follows the installed
        // DAILY|06:00 schedule, not the old one.
        EXPECT_FALSE(IsUpdateDue(after, now));
        EXPECT_TRUE(IsUpdateDue(after, now.addDays(1).addSecs(60))) << "the next time of its own schedule";
    }
    OverrideExecutablePathForTesting(QString());
}

// A manual run takes the whole list, also when a hand-over run left its list of held files
// after the window opened, and says that all files were updated only then.
TEST_F(UpliftProgramTest, AManualRunAfterAHandOverConsidersEveryListedFile)
{
    OverrideExecutablePathForTesting(App("uplift"));
    WriteUpdateSource(m_source, {{QStringLiteral("a.txt"), "new a"}, {QStringLiteral("b.txt"), "new b"}});
    WriteSettings(UPDATE_PROTOCOL_FILE, m_source);
    const CXmlTranslator translator = ProgramTexts(QStringLiteral("en"));
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CUpliftDlg dialog(translator, QStringLiteral("en"));
    dialog.show();
    // Written after the window opened, so a list of held files is present when the button is
    // clicked.
    WriteTestFile(App("SharedFiles.tmp"), "a.txt\n");
    QTest::mouseClick(static_cast<QPushButton*>(dialog.GetControl(CUpliftDlg::IDC_START_UPDATE)), Qt::LeftButton);
    ASSERT_EQ(notifier.boxes.size(), 1u);
    // Success that covers all files, with both files updated, not only the one named in the list
    // of held files.
    EXPECT_EQ(notifier.boxes[0].text, QStringLiteral("All files were successfully updated."));
    EXPECT_EQ(ReadTestFile(App("a.txt")), "new a");
    EXPECT_EQ(ReadTestFile(App("b.txt")), "new b");
    OverrideExecutablePathForTesting(QString());
}

TEST_F(UpliftProgramTest, AboutBoxShowsBothVersionsAndTheMakersLinkFromTheSettings)
{
    const CXmlTranslator translator = ProgramTexts(QStringLiteral("en"));
    // Reads a label control of the about box by its id.
    auto text = [](const CUpliftAboutDlg& about, int id) { return static_cast<QLabel*>(about.GetControl(id))->text(); };
    {
        CUpliftAboutDlg about(translator);
        EXPECT_EQ(about.windowTitle(), QStringLiteral("About Uplift"));
        EXPECT_TRUE(text(about, CUpliftAboutDlg::IDC_PROGRAM_VERSION).startsWith(QStringLiteral("Version ")));
        EXPECT_EQ(text(about, CUpliftAboutDlg::IDC_LIBRARY_VERSION),
                  QStringLiteral("Version ") + CUplift::GetVersion());
        auto* link = static_cast<CHyperLinkStatic*>(about.GetControl(CUpliftAboutDlg::IDC_MAKER_LINK));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->text(), QStringLiteral("telquist"));
        // With no maker address configured the link has no URL.
        EXPECT_TRUE(link->URL().isEmpty());
        // Without an address the maker's name is plain text.
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
    }
    // Writes the maker's name and address into the local-machine settings, which the next about
    // box reads.
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, CUpliftAboutDlg::SettingsKey(),
                                       QStringLiteral("MakerName"), QStringLiteral("Telquist Updates")));
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::LocalMachine, CUpliftAboutDlg::SettingsKey(),
                                       QStringLiteral("MakerUrl"), QStringLiteral("https://updates.example/")));
    CUpliftAboutDlg about(translator);
    auto* link = static_cast<CHyperLinkStatic*>(about.GetControl(CUpliftAboutDlg::IDC_MAKER_LINK));
    EXPECT_EQ(link->text(), QStringLiteral("Telquist Updates"));
    EXPECT_EQ(link->URL(), QStringLiteral("https://updates.example/"));
    about.show();
    QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
    about.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/uplift-about-en.png"));
}

TEST(UpliftDialogTexts, ACraftedProgressTextIsNeverAFormat)
{
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"%s: %d / %d KB", "Reports/A.xml: 3 / 5 KB"},
        {"%s %d of %d KB %s%s%s%s%s%s%s%s", "Reports/A.xml 3 of 5 KB"}, // too many
        {"%s KB", "Reports/A.xml 3 of 5 KB"},                           // too few
        {"%d %s %d KB", "Reports/A.xml 3 of 5 KB"},                     // wrong kinds
        {"%s %d%n of %d KB", "Reports/A.xml 3 of 5 KB"},                // writes memory
    };
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case loads a translator holding one string, the progress text (id 114), set to the
        // crafted pattern.
        CXmlTranslator translator;
        ASSERT_TRUE(translator.LoadFromBuffer(QStringLiteral(R"(<?xml version="1.0" encoding="windows-1252"?>
<translator><en><stringtable><string id="114" text="%1"/></stringtable></en></translator>)")
                                                  .arg(QString::fromLatin1(c.text))
                                                  .toLatin1()));
        translator.SetDefaultLanguage(QStringLiteral("en"));
        translator.SetLanguage(QStringLiteral("en"));
        CUpliftDlg dialog(translator, QStringLiteral("en"));
        const QString file = QStringLiteral("Reports/A.xml");
        // Here the file name is passed as the address of a local QString.
        SendWindowMessage(&dialog, RegisterWindowMessage("UPLIFT_DOWNLOAD_FILE"), 0, reinterpret_cast<LPARAM>(&file));
        SendWindowMessage(&dialog, RegisterWindowMessage("UPLIFT_SET_FILESIZE"), 0, 5);
        for (int i = 0; i < 3; ++i)
            SendWindowMessage(&dialog, RegisterWindowMessage("UPLIFT_DOWNLOADED_1KB"));
        // The first pattern is shown as written; each of the others falls back to the form "name x
        // of y KB".
        EXPECT_EQ(dialog.GetStatusText(), QString::fromLatin1(c.shown));
    }
}

// A publisher writes the update list as README shows, with the names the tool beside the
// update program prints; the files land under their plain names.
TEST_F(UpliftProgramTest, AListWrittenWithTheToolsNamesInstallsUnderThePlainNames)
{
    QProcess tool;
    // The tool gets two plain names, one of them with a backslash path.
    tool.start(QStringLiteral(UPLIFT_SCRAMBLE), {QStringLiteral("Reports\\A.xml"), QStringLiteral("Hilfe.txt")});
    ASSERT_TRUE(tool.waitForFinished(60000));
    ASSERT_EQ(tool.exitCode(), 0);
    const QList<QByteArray> names = tool.readAllStandardOutput().split('\n');
    // One printed name per argument; the trailing newline gives a third, empty part.
    ASSERT_EQ(names.size(), 3);
    // The printed name differs from the plain one.
    EXPECT_NE(names[1], "Hilfe.txt");
    WriteTestFile(m_source + QStringLiteral("Reports/A.xml"), "<report/>");
    WriteTestFile(m_source + QStringLiteral("Hilfe.txt"), "help");
    // Each entry carries the digest of its content, the flags, a size of 1 KB and all packages.
    const auto entry = [](const QByteArray& name, const QByteArray& content) {
        return "  <updateentry name=\"" + name + "\" version=\"1.0.0.0\" hash=\"" + DigestOf(content).toLatin1() +
               "\" flags=\"FILE UPDATE_EXISTING\" sizekb=\"1\" packages=\"all\"/>\n";
    };
    WriteTestFile(m_source + QStringLiteral("UpliftList.xml"),
                  "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\n<uplift>\n" + entry(names[0], "<report/>") +
                      entry(names[1], "help") + "</uplift>\n");

    OverrideExecutablePathForTesting(App("uplift"));
    UpdateSettings settings;
    settings.protocol = UPDATE_PROTOCOL_FILE;
    settings.baseDir = m_source;
    CUplift uplift;
    // This update runs straight through CUplift, without the window: Init, LoadUpdateList, then
    // UpdateFiles.
    ASSERT_TRUE(uplift.Init(settings));
    ASSERT_TRUE(uplift.LoadUpdateList());
    EXPECT_EQ(uplift.UpdateFiles(), UPDATE_RESULT_OK);
    EXPECT_EQ(ReadTestFile(App("Reports/A.xml")), "<report/>");
    EXPECT_EQ(ReadTestFile(App("Hilfe.txt")), "help");
    OverrideExecutablePathForTesting(QString());

    // Without a name it says how it is used.
    QProcess bare;
    bare.start(QStringLiteral(UPLIFT_SCRAMBLE), {});
    ASSERT_TRUE(bare.waitForFinished(60000));
    // Called with no names, the tool exits with 2 and prints its usage line on the error stream.
    EXPECT_EQ(bare.exitCode(), 2);
    EXPECT_TRUE(bare.readAllStandardError().startsWith("usage: uplift_scramble NAME..."));
}
