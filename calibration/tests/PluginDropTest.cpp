// A plug-in dropped while its own code is still on the stack (a loop or a dialog of its own),
// in a binary of its own: the sanitizer build (scripts/test-sanitizers) runs it, so a module or
// page freed under the code that uses it is a reported fault.

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <memory>

#include "HartDriver.h"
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
class CAnsweredNotifier final : public INotifier
{
public:
    explicit CAnsweredNotifier(CRecordingNotifier& record) : m_record(record) {}

    int MessageBox(const QString& text, const QString& caption, unsigned flags) override
    {
        m_record.MessageBox(text, caption, flags);
        // Runs in the box's own loop.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [this, text] { Answer(text); }, Qt::QueuedConnection);
        return m_widgets.MessageBox(text, caption, flags);
    }
    QString GetOpenFileName(const QString& title, const QString& folder, const QString& filter) override
    {
        return m_record.GetOpenFileName(title, folder, filter);
    }
    QString GetSaveFileName(const QString& title, const QString& path, const QString& filter) override
    {
        return m_record.GetSaveFileName(title, path, filter);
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

    CRecordingNotifier& m_record;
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

    // The box was answered and the module went back to its plug-in.
    void WaitForTheModuleToGo()
    {
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                return !m_notifier.boxes.empty() && !Protocol().Module() &&
                       ModuleCalls().contains(QStringLiteral("module destroyed"));
            },
            30000))
            << ModuleCalls().join(QStringLiteral(" | ")).toStdString();
        qunsetenv("OSR_TEST_HART_THROWS");
        qunsetenv("OSR_TEST_HART_NULL_WHAT");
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
// hidden at once, and its module and page go back to it only once its code has returned.
TEST_F(PluginDropTest, APluginThatFailsUnderItsOwnCodeIsFreedAfterIt)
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
        WaitForTheModuleToGo();
        SaveScreenshot(QStringLiteral("ostrel-transmitter-dropped-") + QString::fromLatin1(c.fault));
        const qsizetype ended = CallIndex(QString::fromLatin1(c.ended));
        EXPECT_GE(ended, 0) << ModuleCalls().join('\n').toStdString();
        EXPECT_LT(ended, CallIndex(QStringLiteral("DestroyPages")));
        ExpectDroppedAndGoingOn(c.shown);
        Restart();
    }
}

// The plug-in fails while a modal dialog of its page runs its loop (opened from a timer Qt makes
// of its own, from a timer of the page, failing in a timer of its own or of the page), or a box of
// its page does, or while its poll thread logs; the program's box about it runs its own loop until
// the user clicks it. The plug-in's window is closed and its poll thread stopped before the box
// is up, which belongs to the main window; a box the plug-in's code opens after its dialog is
// closed too; the page and module go back to the plug-in only once its code after the dialog
// has run, and no window is left behind.
TEST_F(PluginDropTest, APluginThatFailsUnderItsOwnDialogIsClosedAndFreedAfterIt)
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
        WaitForTheModuleToGo();
        const BoxSeen seen = m_answered.seen;
        EXPECT_TRUE(seen.shown);
        EXPECT_EQ(seen.owner, &Dialog());
        EXPECT_EQ(seen.pollThreads, 0);
        EXPECT_FALSE(seen.pluginWindowShown);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(VisibleWindows(), QWidgetList({&Dialog()}));
        if (c.dialog) {
            const qsizetype ended = CallIndex(QStringLiteral("page dialog ended"));
            EXPECT_GE(ended, 0) << ModuleCalls().join('\n').toStdString();
            EXPECT_LT(ended, CallIndex(QStringLiteral("DestroyPages")));
        }
        SaveScreenshot(QStringLiteral("ostrel-transmitter-dropped-") + QString::fromLatin1(c.fault));
        ExpectDroppedAndGoingOn(c.shown);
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
    WaitForTheModuleToGo();
    ExpectDroppedAndGoingOn("DIALOGE_PAGE_ENTER: unknown exception");
    Restart();

    ASSERT_NO_FATAL_FAILURE(StartWithFault("ParentWindow"));
    PickHart();
    WaitForTheModuleToGo();
    EXPECT_FALSE(ModuleCalls().contains(QStringLiteral("Connect")));
    ExpectDroppedAndGoingOn("ParentWindow: test fault in ParentWindow");
}

} // namespace
