// A plug-in dropped while its own code is still on the stack, in a binary of its own: the
// sanitizer build (scripts/test-sanitizers) runs it, so a module or page freed under the code
// that uses it is a reported fault.

#include <QTest>

#include "TransmitterPageFixture.h"

namespace {

class PluginDropTest : public CTransmitterPageFixture
{
protected:
    void TearDown() override
    {
        qunsetenv("OSR_TEST_HART_THROWS");
        qunsetenv("OSR_TEST_HART_NULL_WHAT");
        CTransmitterPageFixture::TearDown();
    }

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
