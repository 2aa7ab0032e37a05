/*
 * Tests of CHtmlTextRenderer that lay out small HTML texts on CFixedMetricsSurface, whose fixed
 * character widths let each test state exact pixel positions, and then read back the pieces the
 * surface recorded and the lines the renderer kept. Render with true only measures: it writes the
 * size into the rectangle and draws nothing, while false draws inside the rectangle. Most tests
 * build a fresh renderer for each text, but some reuse one renderer across renders to check what
 * carries over, such as widths, open tags and zoom. Two tests draw with real fonts through
 * CHtmlPainterSurface, and one saves a picture to the artifact folder for a person to look at.
 */
#include <QDir>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include "FixedMetricsSurface.h"
#include "HtmlPainterSurface.h"
#include "HtmlTextRenderer.h"
#include "Registry.h"

// With the fixed metrics at 96 dpi the base font is 16 pixels: characters 8 wide (9 in
// bold), lines 20 tall with the baseline 16 below their top.
namespace {

// Result of one drawing render: the pieces the surface recorded, in drawing order, and the lines
// the renderer laid out.
struct Layout
{
    std::vector<DrawnPiece> pieces;
    std::vector<HtmlTextLine> lines;
};

// A fresh surface for each call, so the pieces belong to this render only; the lines are read from
// the renderer after Render returns.
Layout Draw(CHtmlTextRenderer& renderer, HtmlRect rect)
{
    CFixedMetricsSurface surface;
    renderer.Render(&surface, rect, false);
    return {surface.pieces, renderer.Lines()};
}

// The default 400 by 300 rectangle is wide enough that the short texts of these tests stay on one
// line unless they break.
Layout Draw(const QString& text, HtmlRect rect = {0, 0, 400, 300})
{
    CHtmlTextRenderer renderer(text);
    return Draw(renderer, rect);
}

// Starts with a bottom of 0 and returns the rectangle as the renderer rewrote it; the check inside
// makes every measuring test also prove that nothing was drawn.
HtmlRect Measure(const QString& text, HtmlRect rect = {0, 0, 400, 0})
{
    CHtmlTextRenderer renderer(text);
    CFixedMetricsSurface surface;
    renderer.Render(&surface, rect, true);
    EXPECT_TRUE(surface.pieces.empty()) << "measuring draws nothing";
    return rect;
}

QStringList Texts(const std::vector<DrawnPiece>& pieces)
{
    QStringList texts;
    for (const DrawnPiece& piece : pieces)
        texts << piece.text;
    return texts;
}

} // namespace

TEST(HtmlTextRenderer, BoldWordBetweenPlainWordsIsOneLineOfThreePieces)
{
    const Layout layout = Draw("one <b>two </b>three");
    ASSERT_EQ(layout.lines.size(), 1u);
    ASSERT_EQ(Texts(layout.pieces), (QStringList{"one ", "two ", "three"}));
    EXPECT_EQ(layout.pieces[0].font.weight, 400);
    EXPECT_EQ(layout.pieces[1].font.weight, 700);
    EXPECT_EQ(layout.pieces[2].font.weight, 400);
    // "one " is four characters of 8, so the bold piece starts at 32, and its four bold characters
    // of 9 put "three" at 32 + 36 = 68.
    EXPECT_EQ(layout.pieces[1].x, 32);
    EXPECT_EQ(layout.pieces[2].x, 32 + 36);
    for (const DrawnPiece& piece : layout.pieces)
        EXPECT_EQ(piece.baseline, 16);
    // The measure is 32 + 36 + 5 × 8 = 108 wide and one 20-pixel line tall.
    EXPECT_EQ(Measure("one <b>two </b>three"), (HtmlRect{0, 0, 108, 20}));
}

TEST(HtmlTextRenderer, WordsWrapAtBlanksAndOverWideWordsSplit)
{
    // Each blank stays with the word before it; a line is ended before the word that does not fit.
    Layout layout = Draw("aaa bbb ccc", {0, 0, 70, 300});
    // "aaa bbb " fills 64 of the 70 pixels; "ccc" would need 24 more, so it starts the second
    // line, whose baseline is 20 + 16 = 36.
    EXPECT_EQ(Texts(layout.pieces), (QStringList{"aaa ", "bbb ", "ccc"}));
    EXPECT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.pieces[2].x, 0);
    EXPECT_EQ(layout.pieces[2].baseline, 36);

    // 35 pixels hold four characters of eight.
    layout = Draw("abcdefghij", {0, 0, 35, 300});
    EXPECT_EQ(Texts(layout.pieces), (QStringList{"abcd", "efgh", "ij"}));
    EXPECT_EQ(layout.lines.size(), 3u);

    // Narrower than one character: still one character per line.
    layout = Draw("abc", {5, 5, 8, 300});
    EXPECT_EQ(Texts(layout.pieces), (QStringList{"a", "b", "c"}));
    ASSERT_EQ(layout.lines.size(), 3u);
    // The rectangle is 3 pixels wide, less than one character, yet each line still takes one; the
    // third line's top is 5 + 40, so its baseline is 61.
    EXPECT_EQ(layout.pieces[2].x, 5);
    EXPECT_EQ(layout.pieces[2].baseline, 5 + 40 + 16);
    // The measured width is that of one character, 8, wider than the 3 asked for; three lines give
    // a height of 60.
    EXPECT_EQ(Measure("abc", {0, 0, 3, 0}), (HtmlRect{0, 0, 8, 60}));
}

TEST(HtmlTextRenderer, NewlinesAndRepeatedBreaks)
{
    // A carriage return followed by a line feed counts as one break.
    Layout layout = Draw("one\r\ntwo");
    EXPECT_EQ(Texts(layout.pieces), (QStringList{"one", "two"}));
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[1].top, 20);

    // The second break makes an empty line as tall as the one before it.
    layout = Draw("<font size='7'>one</font><br><br>two");
    // The empty line between the two breaks is not kept in Lines, yet it takes up its height: a
    // line is its font height plus a quarter, 34 + 8 = 42, so "two" starts at 84.
    ASSERT_EQ(layout.lines.size(), 2u);
    const int firstHeight = layout.lines[0].bottom - layout.lines[0].top;
    EXPECT_EQ(firstHeight, 34 + 34 / 4);
    EXPECT_EQ(layout.lines[1].top, 2 * firstHeight);
    // Three lines of 20 in the base font: "one", the empty line and "two".
    EXPECT_EQ(Measure("one<br><br>two").bottom, 60);
    // A break before any line adds nothing.
    EXPECT_EQ(Measure("<br>one").bottom, 20);
}

TEST(HtmlTextRenderer, ParagraphAlignmentOnlyFromSingleQuotedValues)
{
    // Only single-quoted values are read, so the double-quoted and unquoted centres stay left, and
    // the unknown "justify" stays left too; tag, attribute and value match in either case. "ab" is
    // 16 wide, so centring gives (100 − 16) / 2 = 42 and right alignment 84.
    const struct
    {
        const char* text;
        int left;
    } cases[] = {
        {"<p align='center'>ab</p>", (100 - 16) / 2}, {"<p align=\"center\">ab</p>", 0}, {"<p align=center>ab</p>", 0},
        {"<P ALIGN='RIGHT'>ab</p>", 100 - 16},        {"<p align='justify'>ab</p>", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Layout layout = Draw(c.text, {0, 0, 100, 100});
        ASSERT_EQ(layout.lines.size(), 1u);
        EXPECT_EQ(layout.lines[0].left, c.left);
        ASSERT_EQ(layout.pieces.size(), 1u);
        EXPECT_EQ(layout.pieces[0].x, c.left);
    }
    // The closing tag restores the alignment of the text after it.
    const Layout layout = Draw("<p align='right'>ab</p>cd", {0, 0, 100, 100});
    ASSERT_EQ(layout.lines.size(), 2u);
    EXPECT_EQ(layout.lines[1].left, 0);
}

TEST(HtmlTextRenderer, FontColourSizeAndFace)
{
    // The colour of a renderer that has read no text, the expected result of every case whose
    // colour must be ignored.
    const COLORREF plain = CHtmlTextRenderer().State().color;
    // A colour is read from # and six hex digits in either case; names and unquoted values are
    // ignored. Size 1 gives 10 pixels, 3 the base 16, and "9pt" at 96 dpi 12; size 9 and a bare
    // "pt" leave the base size. A face is stored in lower case, and the one-letter face is
    // ignored.
    const struct
    {
        const char* text;
        COLORREF color;
        int height;
        const char* face;
    } cases[] = {
        {"<font color='#ff0000'>x</font>", RGB(255, 0, 0), -16, "Arial"},
        {"<font color='#FF8000'>x</font>", RGB(255, 128, 0), -16, "Arial"},
        {"<font color='red'>x</font>", plain, -16, "Arial"},
        {"<font color=red>x</font>", plain, -16, "Arial"},
        {"<font size='3'>x</font>", plain, -16, "Arial"},
        {"<font size='1'>x</font>", plain, -10, "Arial"},
        {"<font size='9pt'>x</font>", plain, -12, "Arial"},
        {"<font size='9'>x</font>", plain, -16, "Arial"},
        {"<font size='pt'>x</font>", plain, -16, "Arial"},
        {"<font face='Courier New'>x</font>", plain, -16, "courier new"},
        {"<font face='c'>x</font>", plain, -16, "Arial"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Layout layout = Draw(c.text);
        ASSERT_EQ(layout.pieces.size(), 1u);
        EXPECT_EQ(layout.pieces[0].color, c.color);
        EXPECT_EQ(layout.pieces[0].font.height, c.height);
        EXPECT_EQ(layout.pieces[0].font.faceName, QString(c.face));
    }
    // Closing the font tag brings the colour back within the line.
    const Layout layout = Draw("<font color='#00ff00'>a</font>b");
    ASSERT_EQ(layout.pieces.size(), 2u);
    EXPECT_EQ(layout.pieces[1].color, plain);
}

TEST(HtmlTextRenderer, TextIsLiteralWhenAGreaterSignComesFirst)
{
    // The ">" before the first "<" makes the whole string text: the tags are drawn as characters
    // and nothing turns bold.
    const Layout layout = Draw("a>b <b>c</b>");
    EXPECT_EQ(Texts(layout.pieces).join(QString()), "a>b <b>c</b>");
    for (const DrawnPiece& piece : layout.pieces)
        EXPECT_EQ(piece.font.weight, 400);
    // A "<" that is never closed is text as well.
    EXPECT_EQ(Texts(Draw("x <b").pieces).join(QString()), "x <b");
}

TEST(HtmlTextRenderer, StrayClosingAndUnknownTagsChangeNothing)
{
    // The stray closings, the unknown tag and the empty "<>" draw nothing and change nothing, and
    // the extra "</b>" after "c" cannot take the weight below plain.
    const Layout layout = Draw("a</b></i><blink><>b<b>c</b></b>d");
    EXPECT_EQ(Texts(layout.pieces), (QStringList{"a", "b", "c", "d"}));
    EXPECT_EQ(layout.pieces[0].font, HtmlFontDescription({-16, 400, false, false, false, "Arial"}));
    EXPECT_EQ(layout.pieces[2].font.weight, 700);
    EXPECT_EQ(layout.pieces[3].font.weight, 400);
}

TEST(HtmlTextRenderer, TagsLeftOpenDoNotReachTheNextRender)
{
    // The bold and the large font are never closed; after SetText the next render must start again
    // from the default font.
    CHtmlTextRenderer renderer("<b><font size='7'>open");
    Draw(renderer, {0, 0, 400, 300});
    renderer.SetText("plain");
    const Layout layout = Draw(renderer, {0, 0, 400, 300});
    ASSERT_EQ(layout.pieces.size(), 1u);
    EXPECT_EQ(layout.pieces[0].font.weight, 400);
    EXPECT_EQ(layout.pieces[0].font.height, -16);
}

// Widths are kept from one render to the next; a surface that measures differently must
// not get the widths of the one before.
TEST(HtmlTextRenderer, WidthsKeptBetweenRendersFollowTheSurface)
{
    // Twice the fixed widths, under a metrics key of its own.
    class CWideSurface : public CFixedMetricsSurface
    {
    public:
        int TextWidth(const QString& text) const override { return 2 * CFixedMetricsSurface::TextWidth(text); }
        QString MetricsKey() const override { return QStringLiteral("fixed, twice as wide"); }
    };
    CHtmlTextRenderer renderer("one two three");
    HtmlRect narrow{0, 0, 100, 0};
    CFixedMetricsSurface surface;
    // "one two " is 64 wide; adding "three" would make 104, over 100, so it wraps: 64 wide over
    // two lines.
    renderer.Render(&surface, narrow, true);
    EXPECT_EQ(narrow, (HtmlRect{0, 0, 64, 40})) << "\"one two \" and \"three\"";

    HtmlRect wide{0, 0, 100, 0};
    CWideSurface wideSurface;
    // At double width "one " and "two " are 64 each and "three" 80, so no two words fit one line:
    // 80 wide over three lines.
    renderer.Render(&wideSurface, wide, true);
    EXPECT_EQ(wide, (HtmlRect{0, 0, 80, 60})) << "one word a line";
    // Back on the first surface the result must again be that of the single widths.
    renderer.Render(&surface, narrow = {0, 0, 100, 0}, true);
    EXPECT_EQ(narrow, (HtmlRect{0, 0, 64, 40}));
}

TEST(HtmlTextRenderer, MeasuredWidthOfALinkIsItsDrawnWidth)
{
    // Four characters of 8: the link's underline adds no width.
    EXPECT_EQ(Measure("<a href='x'>link</a>"), (HtmlRect{0, 0, 32, 20}));
    // Leaving italic adds the italic font's overhang.
    EXPECT_EQ(Measure("<i>link</i>").right, 32 + 2);
    EXPECT_EQ(Measure("<i>link").right, 32 + 2);
    // (0, 0, 0, 0) lays out against the whole device.
    EXPECT_EQ(Measure(QString(200, u'x'), {}).right, 1600);
}

TEST(HtmlTextRenderer, HitTestFindsTheLinkUnderThePoint)
{
    // The first target is read back in lower case, as GetLink shows below.
    CHtmlTextRenderer renderer("go <a href='Http://Example.COM/Page'>here</a> <a href='second'>and here</a>");
    HtmlRect rect{10, 10, 400, 300};
    CFixedMetricsSurface surface;
    renderer.Render(&surface, rect, false);
    // Drawing sets one clip, the given rectangle itself, and restores it once.
    ASSERT_EQ(surface.clips, std::vector<HtmlRect>{rect});
    EXPECT_EQ(surface.restoredClips, 1);

    // "here" is drawn from x 34 to 66, its characters from y 10 to 30.
    const int first = renderer.HitTestLink(40, 20);
    ASSERT_GE(first, 0);
    EXPECT_EQ(renderer.GetLink(first).target, "http://example.com/page");
    // A link's box holds its left and top edges, but not x 66, where "here" ends, nor y 30, where
    // its line ends.
    EXPECT_EQ(renderer.HitTestLink(34, 10), first);
    EXPECT_EQ(renderer.HitTestLink(65, 29), first);
    // " and here" begins after the blank at 66 + 8 = 74, so x 110 lies inside the second link.
    const int second = renderer.HitTestLink(110, 20);
    ASSERT_GE(second, 0);
    EXPECT_EQ(renderer.GetLink(second).target, "second");
    // Points on "go ", at the right and bottom edges, above the line and beyond the text hit no
    // link.
    for (const auto& [x, y] : {std::pair{20, 20}, {66, 20}, {40, 30}, {40, 9}, {500, 20}}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(renderer.HitTestLink(x, y), -1);
    }
    // Indexes out of range give a link with an empty target rather than failing.
    EXPECT_TRUE(renderer.GetLink(-1).target.isEmpty());
    EXPECT_TRUE(renderer.GetLink(renderer.LinkCount()).target.isEmpty());

    // Links are underlined in the anchor colour.
    const DrawnPiece& link = surface.pieces[1];
    EXPECT_EQ(link.text, "here");
    EXPECT_TRUE(link.font.underline);
    EXPECT_EQ(link.color, renderer.AnchorColor());
}

TEST(HtmlTextRenderer, AnchorColourFromTheUserSetting)
{
    // Three numbers separated by commas, with blanks allowed around them; four numbers give (1, 2,
    // 4), while fewer than three or none give the default (255, 0, 255).
    const struct
    {
        const char* text;
        COLORREF color;
    } cases[] = {
        {"0,0,255", RGB(0, 0, 255)}, {"10, 20 ,30", RGB(10, 20, 30)}, {"1,2,3,4", RGB(1, 2, 4)},
        {"12,34", RGB(255, 0, 255)}, {"", RGB(255, 0, 255)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CHtmlTextRenderer::ParseAnchorColor(c.text), c.color);
    }

    const QString key = "Software\\Microsoft\\Internet Explorer\\Settings";
    // The value is removed first to get the default; a renderer made after it is written takes the
    // new colour, and it is removed again so no later test sees it.
    CRegistry::DeleteValue(RegistryRoot::CurrentUser, key, "Anchor Color");
    EXPECT_EQ(CHtmlTextRenderer().AnchorColor(), RGB(255, 0, 255));
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, key, "Anchor Color", "0,128,64"));
    EXPECT_EQ(CHtmlTextRenderer().AnchorColor(), RGB(0, 128, 64));
    CRegistry::DeleteValue(RegistryRoot::CurrentUser, key, "Anchor Color");
}

TEST(HtmlTextRenderer, ZoomAndPhysicalResolutionScaleTheFont)
{
    CHtmlTextRenderer renderer("x");
    // Zoom 2 doubles the 16-pixel base font to 32.
    renderer.SetZoom(2.0);
    EXPECT_EQ(renderer.GetZoom(), 2.0);
    Layout layout = Draw(renderer, {0, 0, 400, 300});
    ASSERT_EQ(layout.pieces.size(), 1u);
    EXPECT_EQ(layout.pieces[0].font.height, -32);

    // 1080 pixels over 286 mm are 95.9 pixels per inch.
    renderer.SetZoom(1.0);
    // With physical resolution the font follows the surface's real pixels per inch: 16 × 95.9 / 96
    // is 15.98, and the expected height is 15.
    renderer.SetPhysicalResolution(true);
    layout = Draw(renderer, {0, 0, 400, 300});
    EXPECT_EQ(layout.pieces[0].font.height, -15);
}

TEST(HtmlTextRenderer, NothingHappensWithoutASurface)
{
    CHtmlTextRenderer renderer("x");
    HtmlRect rect{1, 2, 3, 4};
    // With a null surface Render returns at once, leaving the rectangle as it was even when
    // measuring.
    renderer.Render(nullptr, rect, true);
    EXPECT_EQ(rect, (HtmlRect{1, 2, 3, 4}));
}

TEST(HtmlTextRenderer, DrawsWithRealFonts)
{
    // Every tag once, for a person to look at.
    CHtmlTextRenderer renderer(
        "<b>Bold</b> <i>italic</i> <u>underlined</u> <s>struck</s><br>"
        "<font color='#c00000' size='4'>red, larger</font> <font face='Courier New'>courier</font> "
        "<font size='8pt'>8 points</font><br><br>"
        "<p align='center'>centred paragraph</p><p align='right'>right-aligned</p>"
        "A long sentence that has to wrap at the right edge of the rectangle, then a "
        "<a href='http://example.com/'>link</a> to click.");
    QImage image(320, 200, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    CHtmlPainterSurface surface(painter);
    HtmlRect measured{0, 0, 300, 0};
    renderer.Render(&surface, measured, true);
    // Drawn in a rectangle as tall as the measure found, 10 pixels in from the image's edges.
    HtmlRect rect{10, 10, 310, 10 + measured.bottom};
    renderer.Render(&surface, rect, false);
    painter.end();
    EXPECT_LE(measured.right, 300);
    EXPECT_GE(renderer.Lines().size(), 7u);
    ASSERT_LE(measured.bottom, image.height() - 10);

    // The link's area holds link-coloured pixels.
    int link = -1;
    // Scans pixel by pixel from the rectangle's top left until a point hits a link; the text holds
    // only one.
    for (int y = 10; y < rect.bottom && link < 0; ++y)
        for (int x = 10; x < rect.right && link < 0; ++x)
            link = renderer.HitTestLink(x, y);
    ASSERT_GE(link, 0);
    EXPECT_EQ(renderer.GetLink(link).target, "http://example.com/");
    const QRect area = renderer.GetLink(link).region.boundingRect();
    const QColor anchor(GetRValue(renderer.AnchorColor()), GetGValue(renderer.AnchorColor()),
                        GetBValue(renderer.AnchorColor()));
    bool anchorPixel = false;
    // At least one pixel in the link's box must have exactly the anchor colour.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            anchorPixel = anchorPixel || image.pixelColor(x, y) == anchor;
    EXPECT_TRUE(anchorPixel);

    // OSR_ARTIFACT_DIR is a string literal macro, joined with the file name at compile time.
    QDir().mkpath(OSR_ARTIFACT_DIR);
    EXPECT_TRUE(image.save(QStringLiteral(OSR_ARTIFACT_DIR "/html-text-renderer.png")));
}

// A painter that draws one text again and again (a label's repaints) shows the same
// picture each time, as one that draws it once.
TEST(HtmlTextRenderer, RepeatedRendersOnOnePainterDrawTheSamePicture)
{
    // Each pass fills the image white first, so only the last render shows, and any difference
    // from a single pass can come only from what earlier renders left in the painter or renderer;
    // the painter starts with a font of its own.
    auto draw = [](int times) {
        QImage image(200, 40, QImage::Format_RGB32);
        QPainter painter(&image);
        painter.setFont(QFont(QStringLiteral("Courier New"), 30));
        CHtmlPainterSurface surface(painter);
        CHtmlTextRenderer renderer("plain words");
        for (int i = 0; i < times; ++i) {
            image.fill(Qt::white);
            HtmlRect rect{0, 0, 200, 40};
            renderer.Render(&surface, rect, false);
        }
        return image;
    };
    EXPECT_EQ(draw(3), draw(1));
}
