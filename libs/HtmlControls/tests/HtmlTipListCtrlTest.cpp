/*
 * Tests of CHtmlTipListCtrl, a list widget that answers tooltip requests on its viewport with an
 * HTML tip window of its own. Each test fills a shown list with three items with coloured
 * pictures, sends a ToolTip help event to the viewport and checks the tip's state and text. A
 * derived list shows that overriding OnToolTipText replaces the text, and a grabbed picture checks
 * how a selected item is painted.
 */
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QPainter>
#include <gtest/gtest.h>

#include "HtmlTipListCtrl.h"
#include "ResourceStrings.h"

namespace {

QIcon Picture(const QColor& color)
{
    QPixmap pixmap(32, 32);
    pixmap.fill(color);
    return QIcon(pixmap);
}

// The results page answers with a text of its own.
class COwnTipList : public CHtmlTipListCtrl
{
protected:
    // Creates the tip window on first use, since a tip that does not exist ignores ShowTip, and
    // answers every request with one text, even over empty space.
    bool OnToolTipText(QHelpEvent* event) override
    {
        if (!ToolTip().Exists())
            ToolTip().Create(this);
        ToolTip().ShowTip({event->globalPos().x(), event->globalPos().y(), "own tip", 0});
        return true;
    }
};

bool AskForTip(CHtmlTipListCtrl& list, QPoint at)
{
    // The event carries the point in viewport and in screen coordinates; the result of sendEvent
    // tells whether the viewport accepted it.
    QHelpEvent request(QEvent::ToolTip, at, list.viewport()->mapToGlobal(at));
    return QApplication::sendEvent(list.viewport(), &request);
}

void Fill(CHtmlTipListCtrl& list)
{
    const QColor colors[] = {QColor(200, 120, 40), QColor(60, 160, 60), QColor(80, 80, 220)};
    const char* names[] = {"MA25", "MA40", "MB10"};
    for (int i = 0; i < 3; ++i)
        list.addItem(new QListWidgetItem(Picture(colors[i]), names[i]));
    list.setIconSize(QSize(32, 32));
    list.resize(360, 160);
    list.show();
}

} // namespace

TEST(HtmlTipListCtrl, TipOfTheItemUnderTheMouse)
{
    RegisterHtmlControlsStrings();
    CHtmlTipListCtrl list;
    Fill(list);
    const QPoint onSecond = list.visualItemRect(list.item(1)).center();
    EXPECT_TRUE(AskForTip(list, onSecond));
    ASSERT_TRUE(list.ToolTip().Exists());
    EXPECT_TRUE(list.ToolTip().Window()->isVisible());
    // The item's name in bold and colour, two line feeds, then a resource string.
    EXPECT_EQ(list.ToolTip().Text(), "<b><font color='#2184FF'>MA40</font></b>\n\n" + LoadResString(57415));
    EXPECT_TRUE(list.ToolTip().Text().endsWith(QString::fromUtf8("klicken Sie mit der rechen Maustaste.")));
    // The tip is anchored at the screen point of the request.
    EXPECT_EQ(list.ToolTip().Anchor(), list.viewport()->mapToGlobal(onSecond));
    list.ToolTip().HideTip();

    // Empty space shows no tip.
    AskForTip(list, QPoint(350, 150));
    EXPECT_FALSE(list.ToolTip().Window()->isVisible());
}

TEST(HtmlTipListCtrl, ADerivedListAnswersWithItsOwnText)
{
    COwnTipList list;
    Fill(list);
    EXPECT_TRUE(AskForTip(list, QPoint(350, 150)));
    EXPECT_EQ(list.ToolTip().Text(), "own tip");
}

TEST(HtmlTipListCtrl, SelectedItemKeepsTheHighlightAndADarkBlueFrame)
{
    CHtmlTipListCtrl list;
    Fill(list);
    list.item(1)->setSelected(true);
    const QImage picture = list.viewport()->grab().toImage();
    const QRect item = list.visualItemRect(list.item(1));
    int frame = 0;
    int highlight = 0;
    const QColor highlightColor = list.palette().color(QPalette::Highlight);
    for (int y = item.top(); y <= item.bottom(); ++y)
        for (int x = item.left(); x <= item.right(); ++x) {
            // Counts pixels of the dark blue frame colour and of the palette's highlight colour
            // inside the selected item.
            frame += picture.pixelColor(x, y) == QColor(0, 0, 200);
            highlight += picture.pixelColor(x, y) == highlightColor;
        }
    EXPECT_GT(frame, 4 * 28);
    EXPECT_GT(highlight, 0);
    const QRect other = list.visualItemRect(list.item(0));
    // The centre of an unselected item shows no frame colour.
    EXPECT_EQ(picture.copy(other).pixelColor(other.width() / 2, other.height() / 2) == QColor(0, 0, 200), false);
    QDir().mkpath(OSR_ARTIFACT_DIR);
    EXPECT_TRUE(picture.save(QStringLiteral(OSR_ARTIFACT_DIR "/html-tip-list.png")));
}
