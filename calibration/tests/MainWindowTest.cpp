#include <QLabel>
#include <QTest>

#include "FixedText.h"
#include "MainStatusBar.h"
#include "MainToolBar.h"
#include "MainWindowFixture.h"
#include "OrderDocument.h"

namespace {

using MainWindowTest = CMainWindowFixture;

TEST_F(MainWindowTest, EveryToolBarButtonShowsItsPage)
{
    ASSERT_TRUE(StartMainWindow());
    EXPECT_EQ(Dialog().GetVisiblePage(), &Dialog().PageOrder());
    const struct
    {
        int commandId;
        CDialogPage* page;
        const char* screenshot;
    } cases[] = {
        {0x3F02, &Dialog().PageCalculation(), "main-window-conversion"},
        {0x3F03, &Dialog().PageSubstance(), "main-window-medium"},
        {0x3F04, &Dialog().PageSubstance(), "main-window-reference-medium"},
        {0x3F05, &Dialog().PageDevice(), "main-window-device"},
        {0x3F06, &Dialog().PageResults(), "main-window-results"},
        {0x3F07, &Dialog().PageScale(), "main-window-scale"},
        {0x3F08, &Dialog().PageTransmitter(), "main-window-transmitter"},
        {0x3F09, &Dialog().PageConfig(), "main-window-settings"},
        {0x3F01, &Dialog().PageOrder(), "main-window-order"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenshot);
        ClickCommand(c.commandId);
        EXPECT_EQ(Dialog().GetVisiblePage(), c.page);
        int visible = 0;
        for (CDialogPage* page : Dialog().Pages())
            visible += page->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, 1);
        EXPECT_TRUE(Dialog().ToolBar()->GetButton(c.commandId)->isChecked());
        SaveScreenshot(c.screenshot);
    }
}

} // namespace
