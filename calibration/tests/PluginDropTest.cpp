// A plug-in dropped while its own code is still on the stack (a loop, a pump, a menu or a dialog
// of its own), in a binary of its own: the sanitizer build (scripts/test-sanitizers) runs it, so a
// module or page freed under the code that uses it is a reported fault. What a dropped plug-in
// made stays until the program ends.

#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <unistd.h>

#include "DeviceDatabase.h"
#include "FixedText.h"
#include "HartDriver.h"
#include "HartPort.h"
#include "OsrProductionDb.h"
#include "SubstanceDb.h"
#include "TransmitterPageFixture.h"
#include "WidgetNotifier.h"

namespace {

// What the screen held when the program's first box was up.
struct BoxSeen
{
    bool shown = false;
    QWidget* owner = nullptr;
    int pollThreads = -1;
    bool pluginWindowShown = false;
};

// The program's own boxes, each running its loop until the user clicks its button, as the
// program shows them; noted as the recording notifier notes them.
class CAnsweredNotifier final : public CBoxActingNotifier
{
public:
    explicit CAnsweredNotifier(CRecordingNotifier& record) : CBoxActingNotifier(record) {}

    int MessageBox(const QString& text, const QString& caption, unsigned flags) override
    {
        m_record.MessageBox(text, caption, flags);
        // Runs in the box's own loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this, text] { Answer(text); }, Qt::QueuedConnection);
        return m_widgets.MessageBox(text, caption, flags);
    }
    BoxSeen seen;
    // The picture of the first box.
    QString shotName = QStringLiteral("ostrel-transmitter-drop-box");

private:
    static bool IsPluginWindow(const QWidget* window)
    {
        const auto* box = qobject_cast<const QMessageBox*>(window);
        return window->objectName() == QStringLiteral("pluginDialog") ||
               (box && box->text() == QStringLiteral("Frage des Moduls"));
    }

    // The user clicks the box's button. A box that takes no click would hold the test for
    // good: then every modal window is closed, and the test fails.
    void Answer(const QString& text)
    {
        QMessageBox* box = nullptr;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            auto* candidate = qobject_cast<QMessageBox*>(window);
            if (candidate && candidate->isVisible() && candidate->text() == text)
                box = candidate;
        }
        ASSERT_NE(box, nullptr) << text.toStdString();
        if (!seen.shown) {
            seen.shown = true;
            seen.owner = box->parentWidget();
            seen.pollThreads = CHartDriver::PollThreads();
            seen.pluginWindowShown = std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
                return window->isVisible() && IsPluginWindow(window);
            });
            box->grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/") + shotName + QStringLiteral(".png"));
        }
        QTest::mouseClick(box->defaultButton(), Qt::LeftButton);
        if (box->isVisible()) {
            ADD_FAILURE() << "the box takes no click: " << text.toStdString();
            for (int i = 0; i < 10 && QApplication::activeModalWidget(); ++i)
                QApplication::activeModalWidget()->hide();
        }
    }

    CWidgetNotifier m_widgets;
};

class PluginDropTest : public CTransmitterPageFixture
{
protected:
    void TearDown() override
    {
        m_answeredScope.reset();
        qunsetenv("OSR_TEST_HART_THROWS");
        qunsetenv("OSR_TEST_HART_NULL_WHAT");
        CTransmitterPageFixture::TearDown();
    }

    // From now on the program's boxes run their own loops until answered.
    void ShowRealBoxes()
    {
        m_answered.seen = BoxSeen();
        m_answeredScope = std::make_unique<CScopedNotifier>(&m_answered);
    }
    // The visible top-level windows.
    static QWidgetList VisibleWindows()
    {
        QWidgetList visible;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget* window : windows) {
            if (window->isVisible())
                visible << window;
        }
        return visible;
    }

    CAnsweredNotifier m_answered{m_notifier};
    std::unique_ptr<CScopedNotifier> m_answeredScope;

    // HART picked with the fault asked for from then on, as the user drives the page after.
    void StartWithFault(const char* fault)
    {
        Install({"hart"});
        ASSERT_TRUE(StartMainWindow());
        m_notifier.boxes.clear();
        ClickCommand(kShowTransmitter);
        SetFixedText(g_orderDocument.Header.ComissionNo, QStringLiteral("OFFEN-53"));
        qputenv("OSR_TEST_HART_THROWS", fault);
    }

    // The box was answered, the module let go and the plug-in's code that was on the stack has
    // returned (it notes ended, when given); the module stays with the program until its end.
    void WaitForTheDrop(const char* ended = nullptr)
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !m_notifier.boxes.empty() && !Protocol().Module() &&
                       (!ended || CallIndex(QString::fromLatin1(ended)) >= 0);
            },
            30000))
            << ModuleCalls().join(QStringLiteral(" | ")).toStdString();
        qunsetenv("OSR_TEST_HART_THROWS");
        qunsetenv("OSR_TEST_HART_NULL_WHAT");
        EXPECT_LT(CallIndex(QStringLiteral("DestroyPages")), 0) << "freed during the run";
    }

    // The user quits: the dropped module and its pages go back to the plug-in once the window's
    // run is over, after the plug-in's code noted ended (when given).
    void QuitAndExpectTheModuleFreed(const char* ended = nullptr)
    {
        CloseMainWindow();
        m_app->DestroyMainWindow(std::move(m_dialog));
        const qsizetype pages = CallIndex(QStringLiteral("DestroyPages"));
        EXPECT_GE(pages, 0) << ModuleCalls().join('\n').toStdString();
        EXPECT_LT(pages, CallIndex(QStringLiteral("DestroyModule")));
        EXPECT_GE(CallIndex(QStringLiteral("module destroyed")), 0);
        if (ended) {
            EXPECT_LT(CallIndex(QString::fromLatin1(ended)), pages);
        }
    }

    // An order file handed to another program, kept by the program until its end.
    QString HandOverOrderFile()
    {
        const QString path = ProgramFolder() + QStringLiteral("OSR_Auftrag.xml");
        EXPECT_TRUE(g_orderDocument.SaveXml(path, true));
        App().TempOrderFiles.append(path);
        return path;
    }

    // The index of the first call noted that begins so, or -1.
    qsizetype CallIndex(const QString& begin) const
    {
        const QStringList calls = ModuleCalls();
        for (qsizetype i = 0; i < calls.size(); ++i) {
            if (calls[i].startsWith(begin))
                return i;
        }
        return -1;
    }
};

// The plug-in fails while a read of all values lets messages through under its progress window,
// or while its page runs an event loop of its own: it is dropped with the box, its page is
// hidden at once, and its module and page go back to it only when the program ends.
TEST_F(PluginDropTest, APluginThatFailsUnderItsOwnCodeIsFreedAtTheEnd)
{
    const struct
    {
        const char* fault;
        const char* shown; // in the box
        bool readAll;      // the page shown, then "Daten Lesen"; else the page shown only
        const char* ended; // what the plug-in notes when its code returns
    } cases[] = {
        {"read-all-log", "Log: test fault in read-all-log", true, "ReadAll done"},
        {"read-all-timer", "event Timer: test fault in read-all-timer", true, "ReadAll done"},
        {"nested-loop", "event Timer: test fault in nested-loop", false, "page loop ended"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_NO_FATAL_FAILURE(StartWithFault(c.fault));
        PickHart();
        ASSERT_NE(Protocol().Module(), nullptr);
        ClickToolBar(41001);
        if (c.readAll)
            ClickToolBar(CPageTransmitter::ID_READ_ALL);
        WaitForTheDrop(c.ended);
        SaveScreenshot(QStringLiteral("ostrel-transmitter-dropped-") + QString::fromLatin1(c.fault));
        ExpectDroppedAndGoingOn(c.shown);
        QuitAndExpectTheModuleFreed(c.ended);
        Restart();
    }
}

// The plug-in fails while a modal dialog of its page runs its loop (opened from a timer Qt makes
// of its own, from a timer of the page, failing in a timer of its own or of the page), or a box of
// its page does, or while its poll thread logs; the program's box about it runs its own loop until
// the user clicks it. The plug-in's window is closed and its poll thread stopped before the box
// is up, which belongs to the main window; a box the plug-in's code opens after its dialog is
// closed too; its code after the dialog runs, no window is left behind, and the page and module
// go back to the plug-in when the program ends.
TEST_F(PluginDropTest, APluginThatFailsUnderItsOwnDialogIsClosedAndFreedAtTheEnd)
{
    const struct
    {
        const char* fault;
        const char* shown; // in the box
        bool dialog;       // the plug-in's code after its dialog runs before the page goes
    } cases[] = {
        {"dialog-single-shot", "event Timer: test fault in dialog-single-shot", true},
        {"dialog-page-timer", "event Timer: test fault in dialog-page-timer", true},
        {"dialog-own-timer", "event Timer: test fault in dialog-own-timer", true},
        {"message-box", "event Timer: test fault in message-box", true},
        {"dialog-twice", "event Timer: test fault in dialog-twice", true},
        {"PollLog", "Log: test fault in PollLog", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ASSERT_NO_FATAL_FAILURE(StartWithFault(c.fault));
        ShowRealBoxes();
        m_answered.shotName = QStringLiteral("ostrel-transmitter-drop-box-") + QString::fromLatin1(c.fault);
        PickHart();
        ASSERT_NE(Protocol().Module(), nullptr);
        ClickToolBar(41001);
        const char* ended = c.dialog ? "page dialog ended" : nullptr;
        WaitForTheDrop(ended);
        const BoxSeen seen = m_answered.seen;
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.owner, &Dialog());
        EXPECT_EQ(seen.pollThreads, 0);
        EXPECT_FALSE(seen.pluginWindowShown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(VisibleWindows(), QWidgetList({&Dialog()}));
        SaveScreenshot(QStringLiteral("ostrel-transmitter-dropped-") + QString::fromLatin1(c.fault));
        ExpectDroppedAndGoingOn(c.shown);
        QuitAndExpectTheModuleFreed(ended);
        Restart();
    }
}

// A fault whose what() gives no text, and one in ParentWindow, which the program asks while it
// searches the device when HART is picked: each drops the plug-in the same way.
TEST_F(PluginDropTest, AFaultWithoutTextOrInParentWindowDropsThePlugin)
{
    // A page's fault without text.
    ASSERT_NO_FATAL_FAILURE(StartWithFault("enter"));
    qputenv("OSR_TEST_HART_NULL_WHAT", "1");
    PickHart();
    ASSERT_NE(Protocol().Module(), nullptr);
    ClickToolBar(41001);
    WaitForTheDrop();
    ExpectDroppedAndGoingOn("DIALOGE_PAGE_ENTER: unknown exception");
    Restart();

    ASSERT_NO_FATAL_FAILURE(StartWithFault("ParentWindow"));
    PickHart();
    WaitForTheDrop();
    EXPECT_FALSE(ModuleCalls().contains(QStringLiteral("Connect")));
    ExpectDroppedAndGoingOn("ParentWindow: test fault in ParentWindow");
}

// Set in a child run of the test below: the case it runs, "<fault>:<end>".
constexpr const char* kEndChildCase = "OSR_TEST_DROP_END_CASE";
// What the child tells of its end when the plug-in's code never returned: the port open, a
// database open, the temporary order file there, the poll threads, the order's commission.
constexpr const char* kLeftAtTheEnd = "left at the end: ";

// The plug-in's code that runs from a timer Qt makes of its own (nothing outside the plug-in
// sees it) pumps events under a progress window or plainly, or runs a menu of its own (from
// such a timer or from the page's), and the page's timer throws in it. Each run is the program
// as it runs, its window's own loop and the end in a process of its own: the plug-in is
// dropped, its code goes on to its end without a crash, the order is kept, and the program
// ends by Datei > Beenden and by SIGTERM with exit status 0, its port closed, the module freed
// after the plug-in's code returned. Also a menu of a plug-in that did not fail, open when the
// signal comes: the loop it runs is left, and the program ends. A pump that waits for the
// dropped plug-in's own timer never returns: the program ends without it once the work with the
// device, the port and the databases have ended and the temporary order files are gone.
TEST_F(PluginDropTest, APluginsOwnPumpOrMenuKeepsNothingFromEnding)
{
    enum class End { Quit, Signal };
    const struct
    {
        const char* fault;
        const char* ended; // what the plug-in notes when its code returns; null: it never does
        bool dropped;      // else the plug-in does not fail, and its menu is open at the end
    } cases[] = {
        {"progress-single-shot", "page pump ended", true}, {"pump-single-shot", "page pump ended", true},
        {"menu-single-shot", "page menu ended", true},     {"menu-page-timer", "page menu ended", true},
        {"menu-kept", "page menu ended", false},           {"pump-own-timer", nullptr, true},
    };
    const QByteArray child = qgetenv(kEndChildCase);
    if (!child.isEmpty()) {
        const QList<QByteArray> parts = child.split(':');
        ASSERT_EQ(parts.size(), 2);
        const auto found =
            std::find_if(std::begin(cases), std::end(cases), [&](const auto& c) { return parts[0] == c.fault; });
        ASSERT_NE(found, std::end(cases));
        const End end = parts[1] == "quit" ? End::Quit : End::Signal;
        const QString ended = QString::fromLatin1(found->ended ? found->ended : "page pump");

        ASSERT_NO_FATAL_FAILURE(StartWithFault(found->fault));
        // The end that leaves the plug-in's code behind goes by quick_exit: what it left is
        // told then. An order file was handed to another program.
        static CHartPort* usedPort = nullptr;
        static QString orderFile;
        usedPort = &Protocol().Port();
        orderFile = HandOverOrderFile();
        if (!found->ended)
            std::at_quick_exit([] {
                std::printf("%s%d %d %d %d %s\n", kLeftAtTheEnd, usedPort->IsOpen() ? 1 : 0,
                            g_osrDb.IsOpen() || g_substanceDb.IsOpen() || g_productionDb.IsOpen() ? 1 : 0,
                            QFileInfo::exists(orderFile) ? 1 : 0, CHartDriver::PollThreads(),
                            qPrintable(GetFixedText(g_orderDocument.Header.ComissionNo)));
                std::fflush(stdout);
            });
        // From here on the window's own loop runs, as in the program: HART is picked and the page
        // shown in it, and the end comes once the plug-in was dropped and its code has returned,
        // or once its menu is open.
        QTimer::singleShot(0, &Dialog(), [this] {
            PickHart();
            ASSERT_NE(Protocol().Module(), nullptr);
            Page().ToolBar()->GetButton(41001)->trigger();
        });
        QTimer watch;
        watch.setInterval(10);
        bool endAsked = false;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            const QWidgetList windows = QApplication::topLevelWidgets();
            const bool menuOpen = std::any_of(windows.begin(), windows.end(), [](const QWidget* window) {
                return window->isVisible() && qobject_cast<const QMenu*>(window);
            });
            const bool ready =
                found->dropped ? !m_notifier.boxes.empty() && !Protocol().Module() && CallIndex(ended) >= 0 : menuOpen;
            if (!ready)
                return;
            watch.stop();
            endAsked = true;
            EXPECT_EQ(GetFixedText(g_orderDocument.Header.ComissionNo), QStringLiteral("OFFEN-53"));
            if (end == End::Quit) {
                m_notifier.answers.push_back(IDYES);
                Dialog().MenuAction(ID_APP_EXIT)->trigger();
            } else {
                ::kill(::getpid(), SIGTERM);
            }
        });
        watch.start();
        // Watched since the start-up, as the program does.
        m_dialog->exec();
        m_app->DestroyMainWindow(std::move(m_dialog));
        ASSERT_NE(found->ended, nullptr) << "the window's loop returned under the plug-in's pump";
        EXPECT_TRUE(endAsked);
        EXPECT_EQ(m_app->EndRequested(), end == End::Signal);
        const QStringList boxes = m_notifier.Texts();
        ASSERT_EQ(boxes.size(), (found->dropped ? 1 : 0) + (end == End::Quit ? 1 : 0))
            << boxes.join(" | ").toStdString();
        if (found->dropped) {
            EXPECT_TRUE(boxes.front().contains(QStringLiteral("test fault in ") + QString::fromLatin1(found->fault)))
                << boxes.front().toStdString();
        }
        EXPECT_EQ(GetFixedText(g_orderDocument.Header.ComissionNo), QStringLiteral("OFFEN-53"));
        // The plug-in's code returned, then its page and module went back to it.
        const qsizetype pages = CallIndex(QStringLiteral("DestroyPages"));
        EXPECT_GE(CallIndex(ended), 0) << ModuleCalls().join('\n').toStdString();
        EXPECT_LT(CallIndex(ended), pages);
        EXPECT_LT(pages, CallIndex(QStringLiteral("module destroyed")));
        // The port, which the program held for itself alone, is free.
        CHartPort port;
        port.SetDefaults(TRUE);
        port.LoadConfig(ProgramFolder() + QString::fromLatin1(kHartPortConfigFile));
        EXPECT_TRUE(port.Open());
        port.Close();
        return;
    }

    for (const auto& c : cases) {
        for (const End end : {End::Quit, End::Signal}) {
            // A menu that is open holds the input: only a signal ends the program then.
            if (!c.dropped && end == End::Quit)
                continue;
            const QByteArray name = QByteArray(c.fault) + (end == End::Quit ? ":quit" : ":signal");
            SCOPED_TRACE(name.constData());
            QProcess run;
            QProcessEnvironment added;
            added.insert(QString::fromLatin1(kEndChildCase), QString::fromLatin1(name));
            StartTestChild(run, QStringLiteral("PluginDropTest.APluginsOwnPumpOrMenuKeepsNothingFromEnding"), added);
            // A safety net only: a program that does not end fails here.
            QByteArray written;
            if (!WaitForTheEnd(run, written, 300000)) {
                ADD_FAILURE() << "the program did not end: " << written.toStdString();
                continue;
            }
            const std::string output = written.toStdString();
            EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output;
            EXPECT_EQ(run.exitCode(), 0) << output;
            // Left behind by quick_exit, nothing of the test reports: no check failed before,
            // and the port, the databases and the order file were closed and removed, the poll
            // stopped and the order kept.
            if (!c.ended) {
                EXPECT_EQ(output.find("Failure"), std::string::npos) << output;
                const QByteArray nothingLeft = QByteArray(kLeftAtTheEnd) + "0 0 0 0 OFFEN-53\n";
                EXPECT_NE(output.find(nothingLeft.toStdString()), std::string::npos) << output;
            }
        }
    }
}

// Set in a child run of the test below: the fault of the plug-in it runs.
constexpr const char* kBlockedChildCase = "OSR_TEST_BLOCKED_CASE";
constexpr const char* kBlocked = "TRANSMITTER-HART-TEST page blocked";

// The plug-in's code blocks the window thread for good without handling any event (a read that
// never gets anything, a busy loop): no window repaints and no event of the program runs. A
// SIGTERM still ends the program, in a process of its own, within the end's grace: the
// temporary order file handed to another program is gone and the port closed, and the exit
// status is 0.
TEST_F(PluginDropTest, APluginThatBlocksTheWindowThreadKeepsNothingFromEnding)
{
    const QByteArray child = qgetenv(kBlockedChildCase);
    if (!child.isEmpty()) {
        ASSERT_NO_FATAL_FAILURE(StartWithFault(child.constData()));
        // The end that leaves the plug-in's code behind goes by quick_exit: what it left is told
        // then.
        static CHartPort* usedPort = nullptr;
        static QString orderFile;
        usedPort = &Protocol().Port();
        orderFile = HandOverOrderFile();
        std::at_quick_exit([] {
            std::printf("%s%d %d\n", kLeftAtTheEnd, usedPort->IsOpen() ? 1 : 0, QFileInfo::exists(orderFile) ? 1 : 0);
            std::fflush(stdout);
        });
        // In the window's own loop, as in the program: HART is picked and the page shown.
        QTimer::singleShot(0, &Dialog(), [this] {
            PickHart();
            ASSERT_NE(Protocol().Module(), nullptr);
            Page().ToolBar()->GetButton(41001)->trigger();
        });
        m_dialog->exec();
        ADD_FAILURE() << "the window's loop returned under the plug-in's block";
        return;
    }

    for (const char* fault : {"block-read", "block-busy"}) {
        SCOPED_TRACE(fault);
        QProcess run;
        QProcessEnvironment added;
        added.insert(QString::fromLatin1(kBlockedChildCase), QString::fromLatin1(fault));
        StartTestChild(run, QStringLiteral("PluginDropTest.APluginThatBlocksTheWindowThreadKeepsNothingFromEnding"),
                       added);
        QByteArray output = ReadUpTo(run, kBlocked);
        ASSERT_TRUE(output.contains(kBlocked)) << output.toStdString();
        ASSERT_EQ(::kill(static_cast<pid_t>(run.processId()), SIGTERM), 0);
        // A safety net only, well beyond the grace: a program that does not end fails here.
        if (!WaitForTheEnd(run, output, 60000)) {
            ADD_FAILURE() << "the program did not end: " << output.toStdString();
            continue;
        }
        EXPECT_EQ(run.exitStatus(), QProcess::NormalExit) << output.toStdString();
        EXPECT_EQ(run.exitCode(), 0) << output.toStdString();
        EXPECT_EQ(output.indexOf("Failure"), -1) << output.toStdString();
        // The port closed and the order file gone.
        EXPECT_NE(output.indexOf(QByteArray(kLeftAtTheEnd) + "0 0\n"), -1) << output.toStdString();
    }
}

} // namespace
