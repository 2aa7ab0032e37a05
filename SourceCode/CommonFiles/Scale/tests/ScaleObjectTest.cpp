/*
 * Tests the HTML colour text conversion, the points and hit regions of scale objects, and how a
 * layer loads, sorts, numbers and saves its objects. Parse feeds XML text through ParseXmlBuffer,
 * and AnglesOf turns a circle's arc points back into whole-degree angles around its centre. The
 * region tests change an object's fields directly and check hits again only after UpdateRegion.
 * The id tests rely on the counter a layer keeps across AddObject, RemoveObject, Load and Clear.
 */
#include <climits>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>
#include <set>
#include <tinyxml.h>

#include "HtmlColor.h"
#include "ScaleLayer.h"
#include "XmlFile.h"

namespace {

// The returned root belongs to document, so the caller keeps document alive while it uses the
// element; a failed parse is reported with its text and leaves the root null.
const TiXmlElement* Parse(TiXmlDocument* document, const std::string& text)
{
    EXPECT_TRUE(ParseXmlBuffer(text, document)) << text;
    return document->RootElement();
}

std::vector<int> AnglesOf(const CScaleCircle& circle)
{
    // The points between both exact ends lie on whole degrees; find each one's angle.
    std::vector<int> angles;
    const auto& points = circle.ArcPoints();
    // Indexes 0 and size - 1 are the exact ends and are skipped; writing i + 1 < size rather than
    // i < size - 1 keeps the bound from wrapping when the vector is empty.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        const double degrees =
            std::atan2(static_cast<double>(points[i].y - circle.m_y), static_cast<double>(points[i].x - circle.m_x)) *
            180.0 / M_PI;
        // atan2 gives (-180, 180]; anything below -0.5 is moved up by 360, so a point at -9
        // degrees reads 351, while one at -0.4 still rounds to 0.
        angles.push_back(static_cast<int>(std::lround(degrees < -0.5 ? degrees + 360.0 : degrees)));
    }
    return angles;
}

} // namespace

TEST(HtmlColor, Texts)
{
    // Each text with the colour ParseHtmlColor should give; 0 marks a refused text such as the
    // three- and seven-digit forms or the empty string, while blanks around it or after '#', a
    // missing '#' and a doubled '#' are accepted.
    const struct
    {
        const char* text;
        COLORREF color;
    } cases[] = {
        {"#FF8000", RGB(255, 128, 0)},
        {" # 0a0b0c \t", RGB(10, 11, 12)},
        {"#fff", 0},
        {"#g0ff00", RGB(0, 255, 0)},
        {"#1234567", 0},
        {"", 0},
        {"0000ff", RGB(0, 0, 255)},
        {"##Ff0000", RGB(255, 0, 0)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ParseHtmlColor(c.text), c.color);
    }
    // Red stays in the low byte on the way to a file and back.
    EXPECT_EQ(FormatHtmlColor(RGB(255, 0, 16)), "#ff0010");
    EXPECT_EQ(ParseHtmlColor(FormatHtmlColor(RGB(1, 2, 3))), RGB(1, 2, 3));
}

TEST(ScaleObject, ArcPoints)
{
    // Each case gives the requested angles, the expected count of arc points including both ends,
    // and the rounded angles of the first interior points, which step by 3 degrees.
    const struct
    {
        double alpha1, alpha2;
        std::size_t count;
        std::vector<int> firstAngles;
    } cases[] = {
        {0.0, 360.0, 122, {0, 3, 6}},
        {350.0, 10.0, 10, {351, 354, 357, 0, 0, 3, 6, 9}},
        {90.0, 90.0, 2, {}},
        // Angles a user typed in the grid: normalised, never an endless stepping.
        {-30.0, 30.0, 23, {330, 333}},
        {720.5, 5.0, 4, {0, 3}},
        {std::numeric_limits<double>::quiet_NaN(), 9.0, 5, {0, 3, 6}},
        {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(), 2, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.alpha1 << ".." << c.alpha2);
        // Radius 1000 keeps the rounding of integer point coordinates near 0.06 degree per unit,
        // far below half a degree, so AnglesOf recovers whole degrees.
        const CScaleCircle circle(0, 0, 1000, c.alpha1, c.alpha2, 0, 20);
        // From 350 to 10 the arc wraps through 0 with ten points, two interior ones rounding to 0;
        // 90 to 90 keeps only its ends, and -30, 720.5, NaN and the infinities are brought into
        // range, NaN reading as 0.
        ASSERT_EQ(circle.ArcPoints().size(), c.count);
        const std::vector<int> angles = AnglesOf(circle);
        for (std::size_t i = 0; i < c.firstAngles.size(); ++i)
            EXPECT_EQ(angles.at(i), c.firstAngles[i]) << i;
    }
    // Even angles of ±1e300 stay within 123 points, one more than the full circle of the first
    // case.
    EXPECT_LE(CScaleCircle(0, 0, 1000, 1e300, -1e300, 0, 20).ArcPoints().size(), 123u);
    // Both exact ends are kept: 0..360 starts and ends at (1000, 0).
    const CScaleCircle full(100, 200, 1000, 0.0, 360.0, 0, 20);
    EXPECT_EQ(full.ArcPoints().front(), (ScalePoint{1100, 200}));
    EXPECT_EQ(full.ArcPoints().back(), (ScalePoint{1100, 200}));
    // (100, 1200) is the arc's point at 90 degrees; the centre (100, 200) is not hit, so the
    // region follows the arc line and does not fill the disc.
    EXPECT_TRUE(full.HitTest(100, 1200));
    EXPECT_FALSE(full.HitTest(100, 200));
}

TEST(ScaleObject, HitRegions)
{
    const CScaleLine horizontal(0, 0, 1000, 0, 0, 20);
    const auto& polygon = horizontal.Region().Polygons().at(0);
    // With a pen of 20 the band still reaches 50 past each end and 50 to each side, more than the
    // pen's half width of 10.
    EXPECT_EQ(polygon, (CScaleRegion::Polygon{{-50, 50}, {1050, 50}, {1050, -50}, {-50, -50}}));
    EXPECT_TRUE(horizontal.HitTest(-50, 0));
    EXPECT_TRUE(horizontal.HitTest(1000, 49));
    EXPECT_FALSE(horizontal.HitTest(1051, 0));
    EXPECT_FALSE(horizontal.HitTest(500, -51));

    // A wide pen widens the region by half its width; a diagonal keeps to its band.
    CScaleLine wide(0, 0, 0, 1000, 0, 300);
    // A pen of 300 gives a half width of 150: x = 149 is inside the vertical line's band, 151
    // outside.
    EXPECT_TRUE(wide.HitTest(149, 500));
    EXPECT_FALSE(wide.HitTest(151, 500));
    // The region is rebuilt from the new end by UpdateRegion; (900, 100) lies inside the
    // diagonal's bounding box but outside its band.
    wide.m_x2 = 1000;
    wide.UpdateRegion();
    EXPECT_TRUE(wide.HitTest(500, 500));
    EXPECT_FALSE(wide.HitTest(900, 100));

    // Arguments as Save writes them: position (100, 200), width 300, height 50, text size 40; the
    // right edge at x = 400 is still a hit, 401 is not.
    CScaleText text(100, 200, 300, 50, 40, "Arial", "x", "", "", 0);
    EXPECT_TRUE(text.HitTest(400, 250));
    EXPECT_FALSE(text.HitTest(401, 250));
    // Moved to x = 1000, the box spans 1000 to 1300 after UpdateRegion, so the old point misses
    // and (1200, 210) hits.
    text.m_x = 1000;
    text.UpdateRegion();
    EXPECT_FALSE(text.HitTest(400, 250));
    EXPECT_TRUE(text.HitTest(1200, 210));

    // Extreme file values do not overflow the region.
    const CScaleLine far(INT_MAX, INT_MIN, INT_MIN, INT_MAX, 0, INT_MAX);
    EXPECT_TRUE(far.HitTest(0, 0));
}

TEST(ScaleLayer, LoadCaseRulesAndIds)
{
    TiXmlDocument document;
    // Six elements, but lowercase "line" and the unknown ARROW are not loaded, leaving four;
    // visible="true" is accepted in lowercase, and alpha2 = 1e400 is beyond a double yet does not
    // fail the load.
    const TiXmlElement* element = Parse(&document, R"(<layer name="A" sortorder="7" visible="true">
        <scaleobject type="TEXT" sortorder="5" x="1" y="2" text="first" align="center" />
        <scaleobject type="line" sortorder="1" />
        <scaleobject type="LINE" sortorder="2" x="3" y="4" x2="5" y2="6" penwidth="9" color="#FF0000" />
        <scaleobject type="TEXT" sortorder="6" align="CENTER" />
        <scaleobject type="CIRCLE" sortorder="3" alpha1="12.5" alpha2="1e400" />
        <scaleobject type="ARROW" />
      </layer>)");
    CScaleLayer layer;
    ASSERT_TRUE(layer.Load(element, true));
    EXPECT_EQ(layer.m_name, "A");
    EXPECT_TRUE(layer.m_visible);
    EXPECT_FALSE(layer.m_printable); // missing attribute: off
    ASSERT_EQ(layer.Objects().size(), 4u);
    // Sorted by sortorder, ids handed out in document order.
    EXPECT_EQ(layer.Objects()[0]->GetType(), "LINE");
    EXPECT_EQ(layer.Objects()[0]->m_id, 1);
    EXPECT_EQ(layer.Objects()[1]->GetType(), "CIRCLE");
    EXPECT_EQ(layer.Objects()[1]->m_id, 3);
    const auto* first = static_cast<const CScaleText*>(layer.Objects()[2].get());
    EXPECT_EQ(first->m_id, 0);
    EXPECT_EQ(first->m_align, ALIGN_LEFT); // "center" is no keyword
    EXPECT_EQ(static_cast<const CScaleText*>(layer.Objects()[3].get())->m_align, ALIGN_CENTER);
    const auto* line = static_cast<const CScaleLine*>(layer.Objects()[0].get());
    EXPECT_EQ(line->m_color, RGB(255, 0, 0));
    EXPECT_EQ(line->m_penWidth, 9);
    EXPECT_DOUBLE_EQ(static_cast<const CScaleCircle*>(layer.Objects()[1].get())->m_alpha1, 12.5);

    // A load starts the ids afresh.
    ASSERT_TRUE(layer.Load(element, false));
    // With false as the second argument the expected ids follow the sorted positions: the LINE now
    // gets 0 and the last TEXT 3.
    EXPECT_EQ(layer.Objects()[0]->m_id, 0);
    EXPECT_EQ(layer.Objects()[3]->m_id, 3);
}

TEST(ScaleLayer, AddAndRemoveKeepIdsUnique)
{
    CScaleLayer layer;
    // A null object is refused with -1 and uses up no id, so the first line still gets 0.
    EXPECT_EQ(layer.AddObject(nullptr, false), -1);
    EXPECT_EQ(layer.AddObject(std::make_unique<CScaleLine>(0, 0, 1, 1, 0, 1), false), 0);
    EXPECT_EQ(layer.AddObject(std::make_unique<CScaleLine>(0, 0, 1, 1, 0, 1), false), 1);

    auto explicitId = std::make_unique<CScaleLine>(0, 0, 1, 1, 0, 1);
    explicitId->m_id = 2;
    EXPECT_EQ(layer.AddObject(std::move(explicitId), false), 2);
    // Taken: the next counter value is taken too (2), so the first free one after it.
    auto taken = std::make_unique<CScaleLine>(0, 0, 1, 1, 0, 1);
    taken->m_id = 0;
    EXPECT_EQ(layer.AddObject(std::move(taken), false), 3);
    auto unset = std::make_unique<CScaleLine>(0, 0, 1, 1, 0, 1);
    EXPECT_EQ(layer.AddObject(std::move(unset), false), 4);

    // Removing succeeds only once; the freed id 2 can then be given explicitly again.
    EXPECT_TRUE(layer.RemoveObject(2));
    EXPECT_FALSE(layer.RemoveObject(2));
    auto again = std::make_unique<CScaleLine>(0, 0, 1, 1, 0, 1);
    again->m_id = 2;
    EXPECT_EQ(layer.AddObject(std::move(again), false), 2);
    std::set<int> ids;
    for (const auto& object : layer.Objects())
        ids.insert(object->m_id);
    // The set collapses duplicates, so equal sizes show every id is distinct.
    EXPECT_EQ(ids.size(), layer.Objects().size());

    layer.Clear();
    EXPECT_TRUE(layer.Objects().empty());
    // Clear also resets the counter, so numbering starts again at 0.
    EXPECT_EQ(layer.AddObject(std::make_unique<CScaleLine>(0, 0, 1, 1, 0, 1), false), 0);
}

TEST(ScaleLayer, SaveWritesTheFileFormat)
{
    CScaleLayer layer;
    layer.m_name = "L";
    layer.m_printable = false;
    auto circle = std::make_unique<CScaleCircle>(10, 20, 30, 12.5, 200.0, RGB(0, 0, 255), 4);
    circle->m_sortOrder = 3;
    layer.AddObject(std::move(circle), false);
    auto text = std::make_unique<CScaleText>(1, 2, 3, 4, 5, "Arial", "a&b", "V", "Var", RGB(255, 0, 0));
    // 9 is no known alignment and is written as LEFT; the text keeps its default sortorder,
    // written as -1.
    text->m_align = 9;
    text->m_orientation = 90;
    layer.AddObject(std::move(text), false);

    TiXmlElement element("layer");
    ASSERT_TRUE(layer.Save(&element));
    TiXmlPrinter printer;
    element.Accept(&printer);
    // No id is written; angles carry six decimals, the ampersand is escaped, colours are lowercase
    // hex, and the layer's defaults appear as sortorder 0 and visible TRUE.
    EXPECT_EQ(std::string(printer.CStr()),
              "<layer name=\"L\" sortorder=\"0\" visible=\"TRUE\" printable=\"FALSE\">\n"
              "    <scaleobject type=\"CIRCLE\" sortorder=\"3\" x=\"10\" y=\"20\" accesslevel=\"0\" radius=\"30\" "
              "alpha1=\"12.500000\" alpha2=\"200.000000\" penwidth=\"4\" color=\"#0000ff\" />\n"
              "    <scaleobject type=\"TEXT\" sortorder=\"-1\" x=\"1\" y=\"2\" accesslevel=\"0\" text=\"a&amp;b\" "
              "variable=\"V\" friendlyname=\"Var\" width=\"3\" height=\"4\" textsize=\"5\" fontname=\"Arial\" "
              "align=\"LEFT\" orientation=\"90\" color=\"#ff0000\" />\n"
              "</layer>\n");
}

// An angle six decimals cannot hold is written so that it reads back as itself.
TEST(ScaleLayer, AnArcsAnglesReadBackAsThemselves)
{
    // 1/3 has no exact six-decimal form and 1e-7 would print as 0.000000, so exact equality after
    // Load shows the written text keeps the full value.
    CScaleCircle circle(10, 20, 30, 1.0 / 3.0, 1e-7, RGB(0, 0, 255), 4);
    TiXmlElement element("scaleobject");
    ASSERT_TRUE(circle.Save(&element));
    // read starts from other values, so the equalities can come only from Load.
    CScaleCircle read(0, 0, 0, 0.0, 0.0, RGB(0, 0, 0), 1);
    ASSERT_TRUE(read.Load(&element));
    EXPECT_EQ(read.m_alpha1, 1.0 / 3.0);
    EXPECT_EQ(read.m_alpha2, 1e-7);
}
