/*
 * Checks that a skin description file yields a record of its parsed values and defaults, and that
 * frame pieces are cut from the side bitmaps along their magenta background. Each case gets a
 * fresh temporary folder in which SetUp draws four bitmaps; WriteSkin then writes Blue.cey into
 * the same folder, and CCeySkin::SetUp reads it by skin name and folder. A second case covers
 * loads that must fail and the colour parser's answers for too few and too many parts.
 */
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "CeySkin.h"

namespace {

// A frame image of two versions with magenta outside a band of the given thickness.
void WriteFrameImage(const QString& path, QSize size, bool sideBySide)
{
    // With sideBySide, an 8 by 40 image has a half-width of 4, so columns 0, 1, 4 and 5 are dark
    // blue and the rest magenta; stacked, a 60 by 24 image has a half-height of 12 and dark rows
    // 0, 1, 12 and 13.
    QImage image(size, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            if ((sideBySide ? x % (size.width() / 2) : y % (size.height() / 2)) < 2)
                image.setPixel(x, y, qRgb(0, 0, 128));
    image.save(path, "BMP");
}

class CeySkinTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Left and right are drawn as two versions side by side, top and bottom as two stacked;
        // the first case expects sizes of half of each, 4 by 40 for the left and 60 by 12 for the
        // top.
        WriteFrameImage(Path("left.bmp"), QSize(8, 40), true);
        WriteFrameImage(Path("right.bmp"), QSize(8, 40), true);
        WriteFrameImage(Path("top.bmp"), QSize(60, 24), false);
        WriteFrameImage(Path("bottom.bmp"), QSize(60, 8), false);
    }
    QString Path(const char* name) const { return m_dir.path() + '/' + QLatin1String(name); }
    void WriteSkin(const QByteArray& content)
    {
        // An ASSERT inside this void helper ends only the helper when it fails, so the calling
        // case goes on.
        QFile file(Path("Blue.cey"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(content);
    }

    QTemporaryDir m_dir;
};

// The four side images that every skin here names; a file that lacks one of them fails, as the
// noTop case shows.
const QByteArray kFrames =
    "[Window]\nLeftImage=left.bmp\nTopImage=top.bmp\nRightImage=right.bmp\nBottomImage=bottom.bmp\n";

} // namespace

TEST_F(CeySkinTest, SkinFileWithItsDefaultsAndFramePieces)
{
    // InactiveColor has only two parts, so the record must hold the default grey 128,128,128
    // instead.
    WriteSkin(kFrames + "LeftBegin=5\nTopStyle=tile\nMaxTop=7\n[Title]\nActiveColor=10,20,30\nInactiveColor=1,2\n"
                        "Alignment=top\nBold=no\nItalic=yes\n[Close]\nAlignment=bottomright\n[Icon]\nStyle=noicon\n");
    CCeySkin skin;
    // Constructing a skin is expected to make it the instance that CCeySkin::Instance returns.
    EXPECT_EQ(CCeySkin::Instance(), &skin);
    ASSERT_TRUE(skin.SetUp(QStringLiteral("Blue"), m_dir.path()));
    const CeySkinRecord* record = skin.Skin();
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->fontName, QStringLiteral("MS Sans Serif"));
    EXPECT_EQ(record->fontSize, 8);
    EXPECT_EQ(record->activeColor, QColor(10, 20, 30));
    EXPECT_EQ(record->inactiveColor, QColor(128, 128, 128));
    EXPECT_EQ(record->titleAlignment, 1);
    EXPECT_FALSE(record->bold);
    EXPECT_TRUE(record->italic);
    EXPECT_FALSE(record->underline);
    EXPECT_EQ(record->sideStyle[CEY_SIDE_TOP], 0);
    EXPECT_EQ(record->sideStyle[CEY_SIDE_LEFT], 1);
    EXPECT_EQ(record->buttons[CEY_BUTTON_CLOSE].alignment, 4);
    EXPECT_EQ(record->iconStyle, 0);
    EXPECT_EQ(record->begin[CEY_SIDE_LEFT], 5);
    EXPECT_EQ(record->end[CEY_SIDE_LEFT], 2);
    EXPECT_EQ(record->leftSize, QSize(4, 40));
    EXPECT_EQ(record->topSize, QSize(60, 12));
    EXPECT_EQ(record->maxLeft, 4);
    EXPECT_EQ(record->maxTop, 7);
    EXPECT_EQ(record->maxBottom, 4);
    // These values match half of the drawn heights: 4 from the 8-pixel bottom image and 12 from
    // the 24-pixel top image.
    EXPECT_EQ(record->rollupHeight, 4 + 12);
    // Left begin piece: 4 x 5 pixels of which the first two columns are not magenta.
    EXPECT_EQ(skin.PartRegion(0).boundingRect(), QRect(0, 0, 2, 5));
    // The height of 2 is the two dark rows 0 and 1 of the top image.
    EXPECT_EQ(skin.PartRegion(4).boundingRect(), QRect(0, 0, 56, 2));
    // A skin is loaded once.
    EXPECT_FALSE(skin.LoadSkinFile(QStringLiteral("Blue"), m_dir.path()));
}

TEST_F(CeySkinTest, FailedLoads)
{
    CCeySkin builtIn;
    EXPECT_FALSE(builtIn.SetUp()); // the update program has no built-in skin
    EXPECT_FALSE(builtIn.LoadBuiltInSkin());

    // The same frames without TopImage: the load must fail.
    WriteSkin("[Window]\nLeftImage=left.bmp\nRightImage=right.bmp\nBottomImage=bottom.bmp\n");
    CCeySkin noTop;
    EXPECT_FALSE(noTop.SetUp(QStringLiteral("Blue"), m_dir.path()));

    // Bitmaps come from the skin's folder only.
    WriteSkin("[Window]\nLeftImage=../left.bmp\nTopImage=/etc/passwd\nRightImage=right.bmp\nBottomImage=bottom.bmp\n");
    // One name reaches the parent folder through "..", the other is an absolute path outside the
    // folder; the load must fail rather than read either.
    CCeySkin outside;
    EXPECT_FALSE(outside.SetUp(QStringLiteral("Blue"), m_dir.path()));

    // Two parts give back the fallback colour; with four parts the fourth is ignored.
    EXPECT_EQ(CCeySkin::ParseColor(QStringLiteral("1,2"), Qt::red), QColor(Qt::red));
    EXPECT_EQ(CCeySkin::ParseColor(QStringLiteral("10,20,30,40"), Qt::red), QColor(10, 20, 30));
}
