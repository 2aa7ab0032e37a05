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

TEST(HyperLinkStatic, ClickOpensTheAddressEvenWhenEmpty)
{
    CRecordingLink link;
    link.setText("www.example.org");
    link.resize(200, 20);
    link.show();
    QTest::mouseClick(&link, Qt::LeftButton);
    link.SetURL("https://www.example.org/");
    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(link.opened, (QStringList{QString(), "https://www.example.org/"}));
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(50, 50, 225));
    EXPECT_FALSE(link.IsHovering());
}
