// The selection program's end when it is asked from outside (a signal) and when its display goes,
// each run as the program runs in a process of its own, in a binary of its own: the sanitizer
// build (scripts/test-sanitizers) runs it, so a database closed after the database layer's own
// objects went is a reported fault.

#include <gtest/gtest.h>

#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "DeviceDatabase.h"
#include "FakeCore.h"
#include "FakeCoreCreator.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "PageConfiguration.h"
#include "ProgramFolder.h"
#include "RecordingNotifier.h"
#include "ScopedTempPath.h"
#include "SelectionApp.h"
#include "SelectionDatabase.h"
#include "SelectionGlobals.h"
#include "SelectionSettings.h"
#include "SelectionWizardDlg.h"
#include "SubstanceDb.h"
#include "TestSupport.h"
#include "WidgetNotifier.h"
#include "XServer.h"

namespace {

// Set in a child run: how the program is ended ("signal" or "display").
constexpr const char* kEndChild = "OSR_DUNMERE_END_CHILD";
constexpr const char* kReady = "wizard shown";
// What the child tells when it has ended: a database open, the temporary order file there.
constexpr const char* kLeftAtTheEnd = "left at the end: ";

// The order file handed to the calibration program, for the report at the process's end.
char g_handedOrder[4096] = {};

class DunmereEndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* name : {"Dunmere.mdb", "OSR32DB.mdb", "Messstoffdatenbank.mdb", "Data", "Help", "Reports",
                                 "UserUnits.xml", "ExternalPrograms.xml"})
            ASSERT_TRUE(QFile::link(QStringLiteral(OSR_BIN_DIR "/") + name, m_work.File(name))) << name;
        OverrideExecutablePathForTesting(m_work.File("dunmere"));
        CSelectionSettings settings;
        settings.language = QStringLiteral("de");
        ASSERT_TRUE(settings.Save(m_work.File("Dunmere.cfg")));
    }
    void TearDown() override
    {
        OverrideExecutablePathForTesting(QString());
        g_orderDocument.Reset(true);
        g_selectionSettings.SetDefaults();
    }

    // The program as it runs, until its end: the wizard shown, an order handed to the
    // calibration program.
    void RunAsTheProgram(bool onTheDisplay)
    {
        // Registered before the program's exit hook, so it runs after it, when the database
        // layer's own objects have gone.
        std::atexit([] {
            std::printf("%s%d %d\n", kLeftAtTheEnd,
                        g_substanceDb.IsOpen() || g_osrDb.IsOpen() || g_dnmDb.IsOpen() ? 1 : 0,
                        ::access(g_handedOrder, F_OK) == 0 ? 1 : 0);
            std::fflush(stdout);
        });
        CWidgetNotifier widgets;
        const CScopedNotifier scoped(onTheDisplay ? static_cast<INotifier*>(&widgets) : &m_notifier);
        CSelectionApp app(m_creator);
        const QString typedPath = m_work.File("bin/ostrel");
        app.WizardShown = [&app, this, onTheDisplay, typedPath](CSelectionWizardDlg& wizard) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&wizard));
            if (!onTheDisplay) {
                // A path typed on the settings page, which is shown when the end comes.
                wizard.OnCommand(CSelectionWizardDlg::ID_PAGE_SETTINGS);
                // The page is filled once it is entered.
                QCoreApplication::processEvents();
                ASSERT_EQ(wizard.CurrentPage(), wizard.PageConfiguration());
                auto* path =
                    qobject_cast<QLineEdit*>(wizard.PageConfiguration()->Control(CPageConfiguration::IDC_OSR_PATH));
                ASSERT_NE(path, nullptr);
                path->setFocus();
                path->selectAll();
                QTest::keyClicks(path, typedPath);
            }
            const QString handed = m_work.File("OSR_Auftrag.xml");
            ASSERT_TRUE(g_orderDocument.SaveXml(handed, true));
            app.TempOrderFiles.append(handed);
            std::strncpy(g_handedOrder, QFile::encodeName(handed).constData(), sizeof g_handedOrder - 1);
            std::printf("%s\n", kReady);
            std::fflush(stdout);
        };
        app.InitInstance();
        EXPECT_FALSE(onTheDisplay) << "the program outlived its display";
        EXPECT_TRUE(app.EndRequested());
        EXPECT_TRUE(m_notifier.boxes.empty()) << "nobody is asked";
        EXPECT_EQ(app.ExitInstance(), 0);
        // The settings page kept what was typed on it.
        CSelectionSettings stored;
        ASSERT_TRUE(stored.Load(m_work.File("Dunmere.cfg")));
        EXPECT_EQ(stored.osrpath, typedPath) << stored.osrpath.toStdString();
    }

    // This test run again as a child, ended as asked; what it wrote.
    QByteArray RunChildEnded(const char* end, const QProcessEnvironment& added = {})
    {
        QProcess child;
        QProcessEnvironment environment = added;
        environment.insert(QString::fromLatin1(kEndChild), QString::fromLatin1(end));
        StartTestChild(child,
                       QStringLiteral("DunmereEndTest.") +
                           QString::fromLatin1(testing::UnitTest::GetInstance()->current_test_info()->name()),
                       environment);
        QByteArray output = ReadUpTo(child, kReady);
        if (!output.contains(kReady)) {
            ADD_FAILURE() << "the wizard was not shown: " << output.toStdString();
            return output;
        }
        if (std::strcmp(end, "signal") == 0)
            EXPECT_EQ(::kill(static_cast<pid_t>(child.processId()), SIGTERM), 0);
        else
            EXPECT_TRUE(m_server.Kill());
        // A safety net only: a program that does not end fails here.
        if (!WaitForTheEnd(child, output, 120000))
            ADD_FAILURE() << "the program did not end";
        EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output.toStdString();
        m_exitCode = child.exitCode();
        return output;
    }

    CTestFolder m_work;
    // What the program leaves in the temporary folder stays with the test.
    CScopedTempPath m_temp{m_work.File("tmp")};
    CRecordingNotifier m_notifier;
    CFakeCore m_core;
    CFakeCoreCreator m_creator{m_core};
    CXServer m_server;
    int m_exitCode = -1;
};

// SIGTERM while the wizard shows its settings page: the wizard closes without a question, the page
// keeps what was typed on it, the databases close, the order file handed to the calibration
// program goes, and the exit status is 0.
TEST_F(DunmereEndTest, ASignalEndsTheProgramInOrder)
{
    if (qEnvironmentVariableIsSet(kEndChild)) {
        RunAsTheProgram(false);
        return;
    }
    const QByteArray output = RunChildEnded("signal");
    EXPECT_EQ(m_exitCode, 0) << output.toStdString();
    EXPECT_EQ(output.indexOf("Failure"), -1) << output.toStdString();
    EXPECT_NE(output.indexOf(QByteArray(kLeftAtTheEnd) + "0 0\n"), -1) << output.toStdString();
}

// The X server goes while the wizard shows (the log-out ends it, or it fails): the toolkit ends
// the process from inside the wizard's loop. The databases close before the static objects go,
// the order file handed to the calibration program goes, and nothing crashes.
TEST_F(DunmereEndTest, TheDisplayGoneWhileTheWizardShowsEndsWithoutACrash)
{
    if (qEnvironmentVariableIsSet(kEndChild)) {
        RunAsTheProgram(true);
        return;
    }
    if (!CXServer::IsInstalled())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    ASSERT_FALSE(m_server.Start().isEmpty()) << m_server.Errors().toStdString();
    const QByteArray output = RunChildEnded("display", m_server.Environment());
    EXPECT_EQ(output.indexOf("Failure"), -1) << output.toStdString();
    EXPECT_NE(output.indexOf(QByteArray(kLeftAtTheEnd) + "0 0\n"), -1) << output.toStdString();
}

} // namespace
