// The program closed while the test module polls: the poll thread ends before the pages that
// receive its posts go, and posts still queued reach nothing. The sanitizer build runs this
// file on its own, so a post that reaches a deleted page is a reported fault.

#include <QFileInfo>
#include <QMessageBox>
#include <QProcess>
#include <QTemporaryDir>
#include <csignal>
#include <cstdio>
#include <thread>
#include <unistd.h>

#include "AboutDlg.h"
#include "CalibrationStringIds.h"
#include "DeviceDatabase.h"
#include "EndRequests.h"
#include "ExternalProgramList.h"
#include "FixedText.h"
#include "Notifier.h"
#include "OsrProductionDb.h"
#include "RecordingNotifier.h"
#include "SubstanceDb.h"
#include "TransmitterPageFixture.h"
#include "WidgetNotifier.h"
#include "XServer.h"

namespace {

// Boxes that, like real ones, let events through while they are shown; the first gets a signal then.
class CSignalWhileShownNotifier : public CRecordingNotifier
{
public:
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override
    {
        if (!m_signalled) {
            m_signalled = true;
            ::kill(::getpid(), SIGTERM);
            while (theApp && !theApp->EndRequested())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        return CRecordingNotifier::MessageBox(text, caption, flags);
    }

private:
    bool m_signalled = false;
};

using TransmitterShutdownTest = CTransmitterPageFixture;

TEST_F(TransmitterShutdownTest, ClosingWhileTheModulePollsEndsCleanly)
{
    const struct
    {
        const char* name;
        bool silent;
    } cases[] = {
        // Values arrive: their posts queue up while the window thread is busy.
        {"answering", false},
        // The device falls silent: the poll thread waits in an exchange and then reports the loss.
        {"silent", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Install({"hart"});
        ASSERT_TRUE(StartMainWindow());
        ClickCommand(kShowTransmitter);
        simulator.SetFaults({});
        ASSERT_NE(ShowPollingPage(), nullptr);

        CHartSimulator::Faults faults;
        faults.silent = c.silent;
        simulator.SetFaults(faults);
        // A few polls' worth of posts wait in the queue, none handed out yet: this thread
        // hands out nothing while it waits for the device to be asked twice more.
        const int asked = simulator.Requests();
        while (simulator.Requests() < asked + 2)
            std::this_thread::yield();
        CloseMainWindow();
        m_app->MainDialog = nullptr;
        m_dialog.reset();
        ProcessEvents();
        QTest::qWait(600);

        const QStringList calls = ModuleCalls();
        const qsizetype destroyed = calls.lastIndexOf(QStringLiteral("module destroyed"));
        ASSERT_GE(destroyed, 0) << calls.join('\n').toStdString();
        EXPECT_LT(calls.lastIndexOf(QStringLiteral("page leave")), destroyed);
        EXPECT_EQ(destroyed, calls.size() - 1) << "nothing reached the module after it was gone";
        Restart();
    }
}

TEST_F(TransmitterShutdownTest, ASignalEndsTheProgramWithoutAQuestionWhateverIsOpen)
{
    // Watched since the start-up.
    ASSERT_TRUE(StartMainWindow());
    // The signal comes while the About box runs a loop of its own: the box ends as cancelled,
    // and the main window after it.
    bool aboutShown = false;
    WhenModal<CAboutDlg>([&aboutShown](CAboutDlg*) {
        aboutShown = true;
        ::kill(::getpid(), SIGTERM);
    });
    TriggerMenu(ID_APP_ABOUT);
    EXPECT_TRUE(aboutShown);
    while (m_dialog->isVisible())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    EXPECT_TRUE(m_app->EndRequested());
    EXPECT_TRUE(m_notifier.boxes.empty()) << "nobody is asked";
    m_app->DestroyMainWindow(std::move(m_dialog));
}

TEST_F(TransmitterShutdownTest, ASignalWhileTheWindowIsBuiltEndsItBeforeItsLoopRuns)
{
    // An order file on the command line that cannot be read: its box is shown while the
    // window is set up, before the window's own loop runs.
    ASSERT_TRUE(m_app->StartUp(QStringList{ProgramFolder() + QStringLiteral("nichtda.xml")}));
    CSignalWhileShownNotifier notifier;
    const CScopedNotifier scoped(&notifier);
    m_app->RunMainWindow();
    EXPECT_TRUE(m_app->EndRequested());
    EXPECT_EQ(m_app->MainDialog, nullptr);
    // The box that follows the first (the order's load failed) is shown to nobody.
    EXPECT_EQ(notifier.Texts(),
              QStringList{QStringLiteral("Die Datei konnte nicht geladen werden, da das Dateiformat ungültig ist.")});
}

// A signal while the start-up shows a box (its production database cannot be opened): the
// start-up ends there without asking for the login, and the exit follows.
TEST_F(TransmitterShutdownTest, ASignalAtAStartUpBoxEndsTheStartUp)
{
    WriteConfig(QStringLiteral("de"), QStringLiteral("Produktion"));
    bool loginAsked = false;
    m_app->LoginPrompt = [&loginAsked](QString& user, QString&) {
        loginAsked = true;
        user = QStringLiteral("Prüfer");
        return true;
    };
    CSignalWhileShownNotifier notifier;
    const CScopedNotifier scoped(&notifier);
    EXPECT_FALSE(m_app->StartUp());
    EXPECT_TRUE(m_app->EndRequested());
    EXPECT_FALSE(loginAsked);
    EXPECT_EQ(notifier.Texts(), QStringList{LoadResString(IDS_PRODUCTION_DB_FAILED)});
}

// Set in a child run of a test below, which runs the program as it runs.
constexpr const char* kChildRun = "OSR_SHUTDOWN_CHILD";
constexpr const char* kChildReady = "ready: ";

// Starts this test binary with the test named, as a child run; the environment given is added.
void StartChild(QProcess& child, const char* test, QProcessEnvironment added = {})
{
    added.insert(QString::fromLatin1(kChildRun), QStringLiteral("1"));
    StartTestChild(child, QStringLiteral("TransmitterShutdownTest.") + QString::fromLatin1(test), added);
}

// Signals that end programs come in a storm from the moment the main window runs until the
// process has exited: the first ends the window without a question, and every later one,
// during the window's end, the extensions' return, the databases' close and the removal of the
// temporary order files, is only counted. The end runs whole and the program exits with 0.
TEST_F(TransmitterShutdownTest, ASignalStormOverTheWholeEndLeavesItWhole)
{
    if (qEnvironmentVariableIsSet(kChildRun)) {
        // The child: the program as it runs, an order file handed to another program.
        ExternalProgram entry;
        SetFixedText(entry.Name, QStringLiteral("Übergabe"));
        SetFixedText(entry.Command, QStringLiteral("/bin/true %1%"));
        SetFixedText(entry.Path, ProgramFolder());
        CExternalProgramList list;
        list.Add(entry);
        ASSERT_TRUE(list.Save(ProgramFolder() + QStringLiteral("ExternalPrograms.xml")));
        m_app->LoginPrompt = [](QString& user, QString&) {
            user = QStringLiteral("Prüfer");
            return true;
        };
        ASSERT_TRUE(m_app->StartUp());
        // Once the window's loop runs, with the program's watch of the signals.
        QTimer::singleShot(0, [this] {
            ASSERT_NE(m_app->MainDialog, nullptr);
            QAction* handOver = m_app->MainDialog->MenuAction(ID_FIRST_EXTERNAL_PROGRAM);
            ASSERT_NE(handOver, nullptr);
            handOver->trigger();
            ASSERT_EQ(m_app->TempOrderFiles.size(), 1);
            ASSERT_TRUE(QFileInfo::exists(m_app->TempOrderFiles.front()));
            std::printf("%s%s\n", kChildReady, qPrintable(m_app->TempOrderFiles.front()));
            std::fflush(stdout);
        });
        m_app->RunMainWindow();
        EXPECT_TRUE(m_app->EndRequested());
        EXPECT_EQ(m_app->ExitInstance(), 0);
        return;
    }

    QProcess child;
    StartChild(child, "ASignalStormOverTheWholeEndLeavesItWhole");
    QByteArray output = ReadUpTo(child, kChildReady);
    const QString orderFile = LineAfter(output, kChildReady);
    ASSERT_FALSE(orderFile.isEmpty()) << output.toStdString();
    const pid_t pid = static_cast<pid_t>(child.processId());
    // Rounds of 200 of each until the child has ended, its end looked for between them; it is
    // not reaped before that look, so its process id names no other.
    do {
        for (int round = 0; round < 200; ++round) {
            for (const int signal : CEndRequests::kSignals)
                ::kill(pid, signal);
        }
    } while (!child.waitForFinished(1));
    output += child.readAll();
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(orderFile)) << orderFile.toStdString();
}

// Set in the child run of the test below: the X server's display.
constexpr const char* kXDisplay = "OSR_SHUTDOWN_X_DISPLAY";

// The program on an X server of its own shows a box while its main window is being built (its
// HART descriptions are missing), and the server goes (the log-out ends it, or it fails): the
// toolkit ends the process from inside the box's loop. The exit hook ends only what exists of
// the window, and the program ends without a crash.
TEST_F(TransmitterShutdownTest, TheXServerGoneWhileTheWindowIsBuiltEndsWithoutACrash)
{
    if (qEnvironmentVariableIsSet(kChildRun)) {
        // The child: the program as it runs on the X server, its boxes real ones.
        ASSERT_TRUE(QFile::remove(ProgramFolder() + QStringLiteral("HartBase.xml")));
        CWidgetNotifier widgets;
        const CScopedNotifier scoped(&widgets);
        m_app->LoginPrompt = [](QString& user, QString&) {
            user = QStringLiteral("Prüfer");
            return true;
        };
        ASSERT_TRUE(m_app->StartUp());
        QTimer shown;
        shown.setInterval(10);
        QObject::connect(&shown, &QTimer::timeout, [&shown] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible())
                return;
            shown.stop();
            std::printf("%s%s\n", kChildReady, qPrintable(box->text()));
            std::fflush(stdout);
        });
        shown.start();
        m_app->RunMainWindow();
        ADD_FAILURE() << "the program outlived its X server";
        return;
    }

    if (!CXServer::IsInstalled())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    CXServer server;
    ASSERT_FALSE(server.Start().isEmpty()) << server.Errors().toStdString();

    QProcess child;
    StartChild(child, "TheXServerGoneWhileTheWindowIsBuiltEndsWithoutACrash", server.Environment());
    QByteArray output = ReadUpTo(child, kChildReady);
    ASSERT_EQ(LineAfter(output, kChildReady), QStringLiteral("LoadDriverData FAILED")) << output.toStdString();

    ASSERT_TRUE(server.Kill());
    ASSERT_TRUE(child.waitForFinished(120000));
    output += child.readAll();
    // The toolkit ends the program with its exit; nothing crashes on the way out.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
    EXPECT_EQ(output.indexOf("Failure"), -1) << output.toStdString();
}

// Set in the child run of the test below: the start-up's window the X server goes under.
constexpr const char* kStartWindow = "OSR_SHUTDOWN_START_WINDOW";
constexpr const char* kOpenAtTheEnd = "databases open at the end: ";

// The X server goes while the start-up shows its login dialog, its box about the production
// database, or its box asking for a user name: the toolkit ends the process from inside the
// window's loop with the device and substance databases open. They are closed before the
// static objects go, and the program ends without a crash.
TEST_F(TransmitterShutdownTest, TheXServerGoneAtAStartUpWindowClosesTheDatabasesWithoutACrash)
{
    const QByteArray window = qgetenv(kStartWindow);
    if (!window.isEmpty()) {
        // The child. Registered before the program's exit hook, so it runs after it, when the
        // database layer's own objects have gone.
        std::atexit([] {
            std::printf("%s%d\n", kOpenAtTheEnd,
                        g_osrDb.IsOpen() || g_substanceDb.IsOpen() || g_productionDb.IsOpen() ? 1 : 0);
            std::fflush(stdout);
        });
        CWidgetNotifier widgets;
        const CScopedNotifier scoped(&widgets);
        // The box's text in the language the start-up has then; none for the login dialog.
        unsigned expected = 0;
        if (window == "production-db") {
            WriteConfig(QStringLiteral("de"), QStringLiteral("Produktion"));
            expected = IDS_PRODUCTION_DB_FAILED;
        } else if (window == "user-name") {
            m_app->LoginPrompt = [](QString& user, QString&) {
                user.clear();
                return true;
            };
            expected = IDS_ENTER_USER_NAME;
        }
        // The login dialog itself otherwise.
        QTimer shown;
        shown.setInterval(10);
        QObject::connect(&shown, &QTimer::timeout, [&shown, expected] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || !modal->isVisible())
                return;
            shown.stop();
            const auto* box = qobject_cast<QMessageBox*>(modal);
            EXPECT_EQ(box ? box->text() : QString(), expected ? LoadResString(expected) : QString());
            std::printf("%s%s\n", kChildReady, box ? "box" : "dialog");
            std::fflush(stdout);
        });
        shown.start();
        m_app->StartUp();
        ADD_FAILURE() << "the program outlived its X server";
        return;
    }

    if (!CXServer::IsInstalled())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    const struct
    {
        const char* window;
        const char* shown;
    } cases[] = {{"login", "dialog"}, {"production-db", "box"}, {"user-name", "box"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        CXServer server;
        ASSERT_FALSE(server.Start().isEmpty()) << server.Errors().toStdString();
        QProcessEnvironment added = server.Environment();
        added.insert(QString::fromLatin1(kStartWindow), QString::fromLatin1(c.window));
        QProcess child;
        StartChild(child, "TheXServerGoneAtAStartUpWindowClosesTheDatabasesWithoutACrash", added);
        QByteArray output = ReadUpTo(child, kChildReady);
        ASSERT_EQ(LineAfter(output, kChildReady), QString::fromLatin1(c.shown)) << output.toStdString();

        ASSERT_TRUE(server.Kill());
        ASSERT_TRUE(child.waitForFinished(120000));
        output += child.readAll();
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(output.indexOf("Failure"), -1) << output.toStdString();
        EXPECT_NE(output.indexOf(QByteArray(kOpenAtTheEnd) + "0\n"), -1) << output.toStdString();
    }
}

} // namespace
