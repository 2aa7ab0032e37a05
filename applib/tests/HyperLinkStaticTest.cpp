/*
 * Checks that CHyperLinkStatic looks and acts as a link only when it has a non-blank address.
 * CRecordingLink overrides ShellOpen to record each URL that a click would hand to the desktop and
 * to report success, so no browser starts.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QTest>
#include <gtest/gtest.h>

#include "HyperLinkStatic.h"

namespace {
class CRecordingLink : public CHyperLinkStatic
{
public:
    QStringList opened;

protected:
    bool ShellOpen(const QString& url) override
    {
        opened.append(url);
        return true;
    }
};
} // namespace

// A link without an address leads nowhere, so it does not look like one: plain text in the
// text colour, no hand over it, and a click hands nothing to the desktop.
TEST(HyperLinkStatic, WithoutAnAddressItIsPlainText)
{
    CRecordingLink link;
    link.setText("www.example.org");
    QFont underlined = link.font();
    underlined.setUnderline(true);
    // The test sets the underline itself, so the check below can see that a link without an
    // address drops it.
    link.setFont(underlined);
    link.resize(200, 20);
    link.show();
    // An empty address and a whitespace-only address both count as no address.
    for (const char* address : {"", "  "}) {
        SCOPED_TRACE(address);
        link.SetURL(address);
        EXPECT_FALSE(link.HasAddress());
        EXPECT_EQ(link.palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
        EXPECT_FALSE(link.font().underline());
        // A synthetic enter event stands for the mouse moving onto the link.
        QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link.mapToGlobal(QPointF(5, 5)));
        QApplication::sendEvent(&link, &enter);
        EXPECT_FALSE(link.IsHovering());
        EXPECT_NE(link.cursor().shape(), Qt::PointingHandCursor);
        QTest::mouseClick(&link, Qt::LeftButton);
    }
    EXPECT_TRUE(link.opened.isEmpty());

    link.SetURL("https://www.example.org/");
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(50, 50, 225));
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), link.mapToGlobal(QPointF(5, 5)));
    QApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.cursor().shape(), Qt::PointingHandCursor);
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(link.opened, QStringList{"https://www.example.org/"});
    EXPECT_FALSE(link.IsHovering());
}
