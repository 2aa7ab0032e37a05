/*
 * Exercises CDynamicToolBar, which builds its actions from a list of ToolBarButtonInfo
 * descriptors, and a demo page that puts such a bar next to numeric fields and a CGridCtrl. The
 * helpers make descriptors with generated square icons and read the bar's actions back as text,
 * with "|" for a separator. Each SetButtons call takes the descriptors, two ids that bracket the
 * descriptors' command ids, and a flag that the tests pair with a vertical bar. The demo test
 * writes two screenshots into OSR_ARTIFACT_DIR: one before an in-place cell edit and one during
 * it.
 */
#include <QAction>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include "DialogPage.h"
#include "DynamicToolBar.h"
#include "GridCellEdit.h"
#include "GridCtrl.h"
#include "NumberFormatting.h"
#include "NumericEdit.h"

namespace {

// Draws a rounded square with a darker outline on a transparent 32 by 32 pixmap, so each button
// gets a non-null icon of a known size.
QIcon SquareIcon(QColor color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(color);
    painter.setPen(QPen(color.darker(150), 2));
    painter.drawRoundedRect(QRectF(3, 3, 26, 26), 5, 5);
    return QIcon(pixmap);
}

ToolBarButtonInfo Button(int commandId, const QString& label, bool separator = false, bool check = true)
{
    ToolBarButtonInfo info;
    info.commandId = commandId;
    info.label = label;
    info.text = label + " page";
    // The hue spreads the ids around the colour wheel: id 101 gives 101 * 47 = 4747, and 4747 %
    // 360 = 67.
    info.icon = SquareIcon(QColor::fromHsv((commandId * 47) % 360, 160, 220));
    // A checkGroup of 1 makes the button checkable, and 0 leaves it a plain push button, as with
    // button 102 in the first test.
    info.checkGroup = check ? 1 : 0;
    info.separatorBefore = separator ? 1 : 0;
    return info;
}

// Lists the bar's actions in order, with "|" for each separator, so one expectation can compare
// the whole layout.
QStringList Shown(const CDynamicToolBar& bar)
{
    QStringList items;
    for (QAction* action : bar.actions())
        items.append(action->isSeparator() ? QStringLiteral("|") : action->text());
    return items;
}

} // namespace

TEST(DynamicToolBar, ButtonsComeFromTheDescriptors)
{
    CDynamicToolBar bar;
    bar.show();
    QSignalSpy commands(&bar, &CDynamicToolBar::CommandTriggered);
    bar.SetButtons({Button(100, "Device", true), Button(101, "Output"), Button(102, "Output", true, false)}, 100, 199,
                   false);
    // Separators come from separatorBefore: Device and the second Output each get one in front of
    // them, and the first Output gets none.
    EXPECT_EQ(Shown(bar), (QStringList{"|", "Device", "Output", "|", "Output"}));
    // The same label is added once and shown on both buttons.
    EXPECT_EQ(bar.GetLabels(), (QStringList{"Device", "Output"}));
    EXPECT_EQ(bar.iconSize(), QSize(32, 34));

    // The clicks reach the real button widgets, so the recorded CommandTriggered signals follow
    // the order of the clicks, with 101 first.
    QTest::mouseClick(bar.widgetForAction(bar.GetButton(101)), Qt::LeftButton);
    QTest::mouseClick(bar.widgetForAction(bar.GetButton(100)), Qt::LeftButton);
    EXPECT_EQ(commands.count(), 2);
    EXPECT_EQ(commands.at(0).at(0).toInt(), 101);
    // One of the check group stays pressed; a plain button does not check.
    EXPECT_TRUE(bar.GetButton(100)->isChecked());
    EXPECT_FALSE(bar.GetButton(101)->isChecked());
    EXPECT_FALSE(bar.GetButton(102)->isCheckable());
    // Checking another button of the group from code unchecks the one that the click pressed.
    bar.CheckButton(101);
    EXPECT_FALSE(bar.GetButton(100)->isChecked());

    // A second call with fewer descriptors leaves only the new buttons.
    bar.SetButtons({Button(200, "Log")}, 200, 299, true);
    EXPECT_EQ(Shown(bar), QStringList{"Log"});
    // The last argument, true, turns this second layout vertical.
    EXPECT_EQ(bar.orientation(), Qt::Vertical);
    EXPECT_EQ(bar.GetButton(100), nullptr);
    // The old buttons are gone, not only hidden from the bar.
    EXPECT_EQ(bar.findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly).size(), bar.actions().size() + 1);
}

TEST(DynamicToolBar, ButtonRectsStandWhereTheBarHasRoomBeforeItIsShown)
{
    // Not shown yet and squeezed: the rectangles are those of the bar at its own size.
    CDynamicToolBar bar;
    bar.resize(10, 10);
    bar.SetButtons({Button(1, "Device"), Button(2, "Output with a long label"), Button(3, "Log")}, 1, 3, true);
    const QRect first = bar.GetButtonRect(1);
    const QRect second = bar.GetButtonRect(2);
    ASSERT_TRUE(first.isValid());
    // One column of one width, the widest label's.
    EXPECT_EQ(first.left(), second.left());
    EXPECT_EQ(first.width(), second.width());
    EXPECT_GE(first.width(), bar.widgetForAction(bar.GetButton(2))->sizeHint().width());
    EXPECT_GT(second.top(), first.top());
    // An id that has no button yields an invalid rect.
    EXPECT_FALSE(bar.GetButtonRect(99).isValid());
    bar.show();
    QTest::qWait(1);
    // Once the bar is shown, the layout matches the one worked out before, so a rect asked for
    // early is still right.
    EXPECT_EQ(bar.GetButtonRect(2), second);
}

TEST(DynamicToolBar, ButtonsPastTheImageStripHaveNoImage)
{
    CDynamicToolBar bar;
    QList<ToolBarButtonInfo> buttons;
    // There are 22 buttons: the test expects icons on ids 300 to 319 and none on the last two, 320
    // and 321, even though every descriptor carries an icon.
    for (int i = 0; i < 22; ++i)
        buttons.append(Button(300 + i, QString::number(i)));
    bar.SetButtons(buttons, 300, 399, false);
    EXPECT_FALSE(bar.GetButton(300)->icon().isNull());
    EXPECT_FALSE(bar.GetButton(319)->icon().isNull());
    EXPECT_TRUE(bar.GetButton(320)->icon().isNull());
    EXPECT_TRUE(bar.GetButton(321)->icon().isNull());
}

// A page as the pages of the programs will look: tool bar, numeric fields and a grid.
// Saved as a picture for a person to look at.
TEST(DemoPage, ScreenshotWithGridToolBarAndNumericFields)
{
    // The German language makes numbers use a decimal comma, and the expected texts below rely on
    // it.
    SetDisplayLanguage("de");
    CDialogPage page;
    page.setWindowTitle("Demo");
    auto* layout = new QGridLayout(&page);
    auto* toolBar = new CDynamicToolBar(&page);
    toolBar->SetButtons({Button(1, "Gerät"), Button(2, "Ausgang"), Button(3, "Linear", true), Button(4, "Test")}, 1, 4,
                        false);
    toolBar->CheckButton(1);
    layout->addWidget(toolBar, 0, 0, 1, 2);

    auto* flowLabel = new QLabel("Durchfluss max. [l/h]", &page);
    auto* flow = new CNumericEdit(&page);
    flow->SetDecimalMode(true);
    flow->setText("1250,5");
    auto* pointsLabel = new QLabel("Stützpunkte", &page);
    auto* points = new CNumericEdit(&page);
    points->SetIntegerMode(true);
    points->SetMaxLength(2);
    points->setText("10");
    layout->addWidget(flowLabel, 1, 0);
    layout->addWidget(flow, 1, 1);
    layout->addWidget(pointsLabel, 2, 0);
    layout->addWidget(points, 2, 1);

    auto* grid = new CGridCtrl(5, 3, &page);
    grid->SetColumnTitles({"Skala [%]", "Durchfluss [l/h]", "Strom [mA]"});
    for (int row = 0; row < 5; ++row) {
        const double percent = 25.0 * row;
        grid->SetItemText(row, 0, FormatDouble(percent));
        // Row 4 has a percent of 100, so 12.505 * 100 = 1250.5, which is shown as "1250,5" and
        // checked after the screenshot.
        grid->SetItemText(row, 1, FormatDouble(12.505 * percent));
        // The current runs from 4 at 0 % to 4 + 0.16 * 100 = 20 at 100 %.
        grid->SetItemText(row, 2, FormatDouble(4 + 0.16 * percent));
        for (int column = 0; column < 3; ++column)
            grid->GetCell(row, column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->GetCell(row, 1)->SetDecimalMode(true);
        grid->SetReadOnly(row, 2, true);
    }
    grid->resizeColumnsToContents();
    layout->addWidget(grid, 3, 0, 1, 2);
    page.resize(460, 380);
    page.show();
    // Making the page the active window lets the key clicks below reach the grid.
    QApplication::setActiveWindow(&page);
    QCoreApplication::processEvents();

    const QImage shot = page.grab().toImage();
    ASSERT_FALSE(shot.isNull());
    ASSERT_TRUE(QDir().mkpath(OSR_ARTIFACT_DIR));
    EXPECT_TRUE(shot.save(QStringLiteral(OSR_ARTIFACT_DIR "/demo-page.png")));
    EXPECT_EQ(grid->GetItemText(4, 1), "1250,5");

    // The same page while a cell is being edited in place.
    grid->setFocus();
    grid->setCurrentCell(2, 1);
    // A printable key on the current cell opens the editor, with that key as its first character.
    QTest::keyClicks(grid, "6");
    auto* editor = grid->findChild<CGridCellEdit*>();
    ASSERT_NE(editor, nullptr);
    // A typed "." ends up as "," in the decimal-mode cell, so "6" followed by "25.5" reads
    // "625,5".
    QTest::keyClicks(editor, "25.5");
    EXPECT_EQ(editor->text(), "625,5");
    // The editor keeps the right alignment that the loop above gave the cell.
    EXPECT_EQ(editor->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(page.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/demo-page-editing.png")));
}
