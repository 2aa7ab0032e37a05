// The program closed while the test module polls: the poll thread ends before the pages that
// receive its posts go, and posts still queued reach nothing. The sanitizer build runs this
// file on its own, so a post that reaches a deleted page is a reported fault.

#include <csignal>
#include <thread>
#include <unistd.h>

#include "AboutDlg.h"
#include "EndRequests.h"
#include "Notifier.h"
#include "RecordingNotifier.h"
#include "TransmitterPageFixture.h"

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
    ASSERT_TRUE(StartMainWindow());
    const std::unique_ptr<CEndRequests> watch = m_app->WatchEndRequests();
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

} // namespace
