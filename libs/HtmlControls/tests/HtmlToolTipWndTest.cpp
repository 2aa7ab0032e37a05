/*
 * Tests of CHtmlToolTipWnd, the HTML tip window: where ShowTip places it, how wide it grows and
 * which owner events hide it. The fixture shows an 800 by 600 owner and creates the tip on it
 * before each test, since a tip that was never created ignores ShowTip. Mouse, click and key
 * events are sent to the owner, and each test then reads the tip window's visibility and geometry.
 */
#include <QApplication>
#include <QDir>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "HtmlToolTipWnd.h"

namespace {

class HtmlToolTipWndTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_owner.setGeometry(0, 0, 800, 600);
        m_owner.show();
        ASSERT_TRUE(m_tip.Create(&m_owner));
    }

    QWidget* Tip() const { return m_tip.Window(); }

    // A mouse move over the owner, the cursor at a screen position.
    void MoveMouse(QPoint screen)
    {
        // The local position is derived from the screen point, so both describe the same place.
        QMouseEvent move(QEvent::MouseMove, m_owner.mapFromGlobal(QPointF(screen)), QPointF(screen), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(&m_owner, &move);
    }

    QWidget m_owner;
    CHtmlToolTipWnd m_tip;
};

} // namespace

TEST_F(HtmlToolTipWndTest, NothingShowsBeforeTheWindowExists)
{
    // Never created: each call returns without effect, RelayEvent even with a null event.
    CHtmlToolTipWnd tip;
    tip.ShowTip({100, 100, "text", 0});
    EXPECT_FALSE(tip.Exists());
    EXPECT_TRUE(tip.Text().isEmpty());
    tip.HideTip();
    tip.RelayEvent(nullptr);
}

TEST_F(HtmlToolTipWndTest, LowerRightCornerSitsAtTheMouseButNeverOffScreen)
{
    m_tip.ShowTip({400, 300, "<b>Tip</b> text", 7});
    ASSERT_TRUE(Tip()->isVisible());
    EXPECT_EQ(m_tip.Extra(), 7u);
    const QRect placed = Tip()->geometry();
    // The lower-right corner of the window lands exactly on the requested point.
    EXPECT_EQ(placed.x() + placed.width(), 400);
    EXPECT_EQ(placed.y() + placed.height(), 300);
    EXPECT_GT(placed.width(), 2 * CHtmlToolTipWnd::Margin);
    EXPECT_FALSE(Tip()->isActiveWindow());
    EXPECT_TRUE(Tip()->windowFlags() & Qt::WindowStaysOnTopHint);

    // At (20, 20) the window would reach past the top and left of the screen, so it is moved to
    // the top left and keeps its size.
    m_tip.ShowTip({20, 20, "<b>Tip</b> text", 0});
    EXPECT_EQ(Tip()->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(Tip()->geometry().size(), placed.size());
}

TEST_F(HtmlToolTipWndTest, LongTextWrapsAtTheTipWidth)
{
    m_tip.ShowTip({700, 700, QString("word ").repeated(100), 0});
    // Wraps at the text limit plus a margin on each side, and a hundred words fill it nearly to
    // that width over enough lines to pass 100 pixels in height.
    EXPECT_LE(Tip()->width(), CHtmlToolTipWnd::MaxTextWidth + 2 * CHtmlToolTipWnd::Margin);
    EXPECT_GT(Tip()->width(), CHtmlToolTipWnd::MaxTextWidth - 60);
    EXPECT_GT(Tip()->height(), 100);
}

TEST_F(HtmlToolTipWndTest, MouseMovesOfMoreThanThreePixelsHide)
{
    // A move of 3 pixels on both axes keeps the tip; 4 on either axis, in any direction, hides it.
    const struct
    {
        QPoint offset;
        bool stays;
    } cases[] = {
        {{3, 3}, true}, {{-3, -3}, true}, {{4, 0}, false}, {{0, 4}, false}, {{-4, 0}, false}, {{0, -4}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.x() << "," << c.offset.y());
        m_tip.ShowTip({300, 300, "tip", 0});
        MoveMouse(QPoint(300, 300) + c.offset);
        EXPECT_EQ(Tip()->isVisible(), c.stays);
    }
}

TEST_F(HtmlToolTipWndTest, ClicksAndKeysHideUntilTheNextRequest)
{
    // Presses, double clicks and presses outside the client area all hide the tip.
    const QEvent::Type types[] = {QEvent::MouseButtonPress, QEvent::MouseButtonDblClick,
                                  QEvent::NonClientAreaMouseButtonPress};
    for (QEvent::Type type : types) {
        SCOPED_TRACE(type);
        m_tip.ShowTip({300, 300, "tip", 0});
        QMouseEvent press(type, QPointF(10, 10), QPointF(300, 300), Qt::RightButton, Qt::RightButton, Qt::NoModifier);
        QApplication::sendEvent(&m_owner, &press);
        EXPECT_FALSE(Tip()->isVisible());
    }

    m_tip.ShowTip({300, 300, "tip", 0});
    QTest::keyClick(&m_owner, Qt::Key_A);
    EXPECT_FALSE(Tip()->isVisible());
    // Moving back to the point where the tip was shown does not bring it back; only a new ShowTip
    // does.
    MoveMouse({300, 300});
    EXPECT_FALSE(Tip()->isVisible());
    m_tip.ShowTip({300, 300, "tip", 0});
    EXPECT_TRUE(Tip()->isVisible());
    // A key with Alt hides it as well.
    QTest::keyClick(&m_owner, Qt::Key_F, Qt::AltModifier);
    EXPECT_FALSE(Tip()->isVisible());
}

TEST_F(HtmlToolTipWndTest, PictureOfATipWithEveryTag)
{
    m_tip.ShowTip({500, 400,
                   "<b><font color='#2184FF'>MA25-K1</font></b>\n\n"
                   "Messbereich <b>10 - 100 l/h</b>, <i>Kegel</i> aus <u>Edelstahl</u>, <s>alt</s><br>"
                   "<font size='2'>klein</font> <font size='5'>groß</font> <font face='Courier New'>courier</font><br>"
                   "<p align='center'>zentriert</p><p align='right'>rechts</p>"
                   "Datenblatt: <a href='http://example.com/'>öffnen</a>",
                   0});
    const QImage picture = Tip()->grab().toImage();
    EXPECT_LE(picture.width(), 332);
    QDir().mkpath(OSR_ARTIFACT_DIR);
    EXPECT_TRUE(picture.save(QStringLiteral(OSR_ARTIFACT_DIR "/html-tooltip.png")));
}
