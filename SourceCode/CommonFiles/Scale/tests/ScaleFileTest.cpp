/*
 * Tests of reading and writing scale definition files: the top-level attributes, layers, variables
 * and dynamic blocks, and how decimals follow the interface language. They also cover where a
 * failed read stops, how variable names resolve to text, how numbers are formatted, saving and
 * reloading the sample files, and a save that fails. The fixture writes the given bytes to a file
 * in a test folder and loads it, with German as the interface language.
 */
#include <QDate>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <gtest/gtest.h>
#include <tinyxml.h>

#include "CommonFilesTestSupport.h"
#include "NumberFormatting.h"
#include "Scale.h"
#include "ScaleTestSupport.h"
#include "TestSupport.h"
#include "TextCodec.h"
#include "XmlFile.h"

namespace {

// A definition around the given dynamic block(s), with one layer holding a text variable.
QByteArray Definition(const QByteArray& dynamic, const QByteArray& rest = QByteArray())
{
    // The two layers are numbered 99 and -4 so the test can see renumbering, and the two text
    // objects share variable TYPE with sort orders 1 and 0.
    return "<scale width=\"12000\" height=\"5000\" offsetx=\"5\" offsety=\"6\" language=\"german\">\n"
           "<layer name=\"fix\" sortorder=\"99\" visible=\"TRUE\" printable=\"TRUE\">"
           "<scaleobject type=\"TEXT\" sortorder=\"1\" variable=\"TYPE\" friendlyname=\"Typ\" accesslevel=\"3\"/>"
           "<scaleobject type=\"TEXT\" sortorder=\"0\" variable=\"TYPE\" friendlyname=\"Geraetetyp\" accesslevel=\"2\"/>"
           "</layer>\n<layer name=\"second\" sortorder=\"-4\"/>\n" +
           dynamic + rest + "</scale>\n";
}

// Keywords come in mixed case ("in", "Top", "TRUE", "True"), and sktmin and sktmax differ only in
// "." against ",", so a single block exercises case handling and decimal parsing.
const QByteArray kLineBlock =
    "<scaledata1 type=\"line\" linealign=\"in\" textposx=\"right\" textposy=\"Top\" "
    "textcorrectionscheme=\"jump_down\">"
    "<linebase xmin=\"1000\" ymin=\"1500\" xmax=\"9000\" ymax=\"1500\" sktmin=\"12.5\" sktmax=\"12,5\"/>"
    "<rp type=\"fixed\" skt=\"2,5\" isvisible=\"true\" linelength=\"300\" linecangrow=\"TRUE\"/>"
    "<bigline length=\"400\" offset=\"50\" width=\"30\" cangrow=\"True\"/>"
    "<mediumline length=\"300\"/><smallline length=\"200\"/>"
    "<qtext textsize=\"250\" fontname=\"Arial\" align=\"right\" orientation=\"90\"/>"
    "</scaledata1>";

class ScaleFile : public testing::Test
{
protected:
    bool Load(const QByteArray& content)
    {
        m_folder.Write("test.ska", content);
        return m_scale.LoadFile(m_folder.File("test.ska"));
    }

    CTestFolder m_folder;
    // German interface: "," is the decimal separator when SKT values are read.
    CScopedDisplayLanguage m_language{"de"};
    CScale m_scale;
};

} // namespace

TEST_F(ScaleFile, ReadsTheDefinition)
{
    ASSERT_TRUE(
        Load(Definition("<dynamicdata>" + kLineBlock + "</dynamicdata>", "<fobaextras parameterset=\"Stahl\"/>")));
    EXPECT_EQ(m_scale.GetWidth(), 12000);
    EXPECT_EQ(m_scale.GetOffsetY(), 6);
    EXPECT_EQ(m_scale.GetLanguage(), "german");
    EXPECT_EQ(m_scale.GetParameterSet(), "Stahl");
    EXPECT_FALSE(m_scale.HasSecondBlock());

    // Layer ids and sort orders renumbered in file order; objects sorted.
    ASSERT_EQ(m_scale.Layers().size(), 2u);
    EXPECT_EQ(m_scale.Layers()[0]->m_sortOrder, 0);
    EXPECT_EQ(m_scale.Layers()[1]->m_id, 1);
    EXPECT_EQ(m_scale.Layers()[1]->m_sortOrder, 1);
    EXPECT_EQ(m_scale.Layers()[0]->Objects()[0]->m_sortOrder, 0);

    // One variable per name; the later text object's record wins.
    ASSERT_EQ(m_scale.Variables().size(), 1u);
    EXPECT_EQ(m_scale.Variables()[0], (ScaleVariable{"TYPE", "", "Geraetetyp", 2}));

    const ScaleDynamicData& data = m_scale.DynamicData(1);
    EXPECT_EQ(data.baseType, SCALE_BASE_LINE);
    EXPECT_EQ(data.lineAlign, ALIGN_IN); // keywords are upper-cased
    EXPECT_EQ(data.textPosX, ALIGN_RIGHT);
    EXPECT_EQ(data.textPosY, ALIGN_TOP);
    EXPECT_EQ(data.textCorrectionScheme, JUMP_DOWN);
    EXPECT_EQ(data.restPointType, REST_POINT_FIXED);
    EXPECT_TRUE(data.restPointVisible);
    EXPECT_TRUE(data.restPointTick.cangrow);
    // "2,5" reads as 2.5 under the German interface.
    EXPECT_DOUBLE_EQ(data.restPointSkt, 2.5);
    EXPECT_TRUE(data.bigTick.cangrow);
    EXPECT_EQ(data.bigTick.offset, 50);
    EXPECT_EQ(data.label.align, ALIGN_LEFT); // qtext "align" is compared exactly
    EXPECT_EQ(data.label.orientation, 90);
    // Without an attribute, subdivisions stays at 1, and points the file does not fill carry a
    // flow of -1.
    EXPECT_EQ(data.subdivisions, 1);
    EXPECT_EQ(data.points[19].flow, -1.0);
}

TEST_F(ScaleFile, DecimalNumbersFollowTheInterfaceLanguage)
{
    const struct
    {
        const char* language;
        double withPoint, withComma;
    } cases[] = {{"de", 12.0, 12.5}, {"en", 12.5, 12.0}};
    // Under German "12.5" reads as 12 and "12,5" as 12.5; under English it is the other way round.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        CScopedDisplayLanguage language(c.language);
        ASSERT_TRUE(Load(Definition("<dynamicdata>" + kLineBlock + "</dynamicdata>")));
        EXPECT_DOUBLE_EQ(m_scale.DynamicData(1).sktmin, c.withPoint);
        EXPECT_DOUBLE_EQ(m_scale.DynamicData(1).sktmax, c.withComma);
    }
    // Circle angles are always read with ".".
    ASSERT_TRUE(
        Load(Definition("<dynamicdata><scaledata1 type=\"CIRCLE\"><circlebase alphamin=\"22.5\" alphamax=\"-45,5\"/>"
                        "<bigline/><mediumline/><smallline/><qtext/></scaledata1></dynamicdata>")));
    EXPECT_DOUBLE_EQ(m_scale.DynamicData(1).alphamin, 22.5);
    // With "." fixed, "-45,5" stops at the comma and reads as -45.
    EXPECT_DOUBLE_EQ(m_scale.DynamicData(1).alphamax, -45.0);
}

TEST_F(ScaleFile, StopRulesKeepWhatWasRead)
{
    const struct
    {
        const char* label;
        QByteArray dynamic;
        bool result;
        int baseType;
    } cases[] = {
        {"no dynamic data", "", true, SCALE_BASE_UNDEFINED},
        {"LINE without linebase", "<scaledata1 type=\"LINE\"><bigline/><mediumline/><smallline/><qtext/></scaledata1>",
         false, SCALE_BASE_UNDEFINED},
        {"unknown type", "<scaledata1 type=\"ARC\"/>", false, SCALE_BASE_UNDEFINED},
        {"bad rest point", "<scaledata1 type=\"LINE\"><linebase/><rp type=\"MOVING\"/></scaledata1>", false,
         SCALE_BASE_LINE},
        {"no qtext", "<scaledata1 type=\"LINE\"><linebase/><bigline/><mediumline/><smallline/></scaledata1>", false,
         SCALE_BASE_LINE},
        {"block 2 broken", kLineBlock + "<scaledata2 type=\"CIRCLE\"><circlebase/></scaledata2>", false,
         SCALE_BASE_LINE},
    };
    // Whatever was read before the stop is kept: both layers, the one variable, and the base type
    // if it had been set ("bad rest point" and "no qtext" keep LINE).
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // An empty case writes no dynamicdata element at all, and that read succeeds.
        const QByteArray dynamic = c.dynamic.isEmpty() ? QByteArray() : "<dynamicdata>" + c.dynamic + "</dynamicdata>";
        EXPECT_EQ(Load(Definition(dynamic, "<fobaextras parameterset=\"P\"/>")), c.result);
        EXPECT_EQ(m_scale.Layers().size(), 2u);
        EXPECT_EQ(m_scale.Variables().size(), 1u);
        EXPECT_EQ(m_scale.DynamicData(1).baseType, c.baseType);
        // The parameter set comes last: a stopped read never reaches it.
        EXPECT_EQ(m_scale.GetParameterSet(), c.result ? "P" : "");
    }
    // This reflects the last case: a scaledata2 element that fails to read still marks a second
    // block as present.
    EXPECT_TRUE(m_scale.HasSecondBlock());

    // A wrong root element, truncated XML and an empty file all fail.
    for (const QByteArray& broken : {QByteArray("<other/>"), QByteArray("<scale"), QByteArray()}) {
        EXPECT_FALSE(Load(broken));
    }
    EXPECT_FALSE(m_scale.LoadFile(m_folder.File("missing.ska")));
}

TEST_F(ScaleFile, VariableTexts)
{
    // Only the first four flows of block 1 and the first flow of block 2 are set; every other
    // point keeps -1.
    m_scale.DynamicData(1).points[0].flow = 100;
    m_scale.DynamicData(1).points[1].flow = 62.5;
    m_scale.DynamicData(1).points[2].flow = 25;
    m_scale.DynamicData(1).points[3].flow = 12.25;
    m_scale.DynamicData(2).points[0].flow = 7;
    m_scale.PutVariable("Q1", ScaleVariable{"", "plain", "", 0});
    m_scale.PutVariable("TYPE", ScaleVariable{"", "RA 87", "", 0});

    const struct
    {
        const char* name;
        const char* text;
    } cases[] = {
        {"Q1_2", "25,00"}, {"Q1_0", "100,00"}, {"Q1_5", "-1,00"}, {"Q1_002", "25,00"}, {"Q2_0", "7"}, {"Q3_0", "?"},
        {"Q1_20", "?"},    {"Q1_x", "?"},      {"Q1", "plain"},   {"TYPE", "RA 87"},   {"", "?"},     {"NONE", "?"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_scale.GetVariableText(c.name), c.text);
    }
    // DATE is today's date in the system locale's short format, converted to CP1252.
    EXPECT_EQ(m_scale.GetVariableText("DATE"),
              ToCp1252(QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat)));

    // The scale's language decides the separator, whatever the interface shows.
    m_scale.SetLanguage("english");
    // With the scale's language empty the interface's "," applied; "english" gives "62.50".
    EXPECT_EQ(m_scale.GetVariableText("Q1_1"), "62.50");

    // SetVariable only changes variables that exist and returns false for a new or empty name.
    EXPECT_TRUE(m_scale.SetVariable("TYPE", "RB 2"));
    EXPECT_EQ(m_scale.ResolveVariable("TYPE"), "RB 2");
    EXPECT_FALSE(m_scale.SetVariable("NEW", "x"));
    EXPECT_FALSE(m_scale.SetVariable("", "x"));
    EXPECT_FALSE(m_scale.FindVariable("NEW", nullptr));
}

TEST(ScaleNumber, FormatScaleNumber)
{
    CScopedDisplayLanguage interface("de");
    const struct
    {
        double value;
        const char* language;
        int decimals;
        const char* text;
        int count;
    } cases[] = {
        {-0.5, "english", -1, "-0.5", 1},
        {100, "german", -1, "100", 0},
        {12.5, "german", -1, "12,5", 1},
        {12.5, "english", -1, "12.5", 1},
        {12.0, "english", -1, "12", 0},
        {0.125, "english", -1, "0.125", 3},
        {1.0000004, "english", -1, "1", 0},
        {0.5, "", -1, "0,5", 1},
        {2.0, "english", 3, "2,000", 3}, // fixed decimals take the interface's separator
        {std::numeric_limits<double>::quiet_NaN(), "english", -1, "NaN", 0},
        {std::numeric_limits<double>::infinity(), "english", -1, "INF", 0},
        {-std::numeric_limits<double>::infinity(), "german", 2, "-INF", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.value << " " << c.language << " " << c.decimals);
        int count = -1;
        // With decimals -1 the shortest form is written, and count receives how many decimals were
        // used: 0.125 gives 3, 1.0000004 prints "1" with 0, and NaN and infinities give 0. An
        // empty language falls back to the interface's separator.
        EXPECT_EQ(CScale::FormatScaleNumber(c.value, c.language, c.decimals, &count), c.text);
        EXPECT_EQ(count, c.count);
    }
}

TEST_F(ScaleFile, SamplesRoundTrip)
{
    for (const QString& sample : SampleDefinitions()) {
        SCOPED_TRACE(sample.toStdString());
        CScale original;
        ASSERT_TRUE(original.LoadFile(sample));
        // Every sample except Static.ska has a dynamic block 1.
        EXPECT_EQ(original.DynamicData(1).baseType != SCALE_BASE_UNDEFINED, !sample.endsWith("Static.ska"));
        ASSERT_TRUE(original.SaveFile(m_folder.File("saved.skl")));
        CScale again;
        ASSERT_TRUE(again.LoadFile(m_folder.File("saved.skl")));
        ExpectSameDrawing(original, again);
        // A saved scale is a static drawing.
        EXPECT_EQ(again.DynamicData(1).baseType, SCALE_BASE_UNDEFINED);
        EXPECT_FALSE(again.HasSecondBlock());
        // Saving drops the dynamic blocks, the second block and the parameter set.
        EXPECT_EQ(again.GetParameterSet(), "");
    }
}

TEST_F(ScaleFile, FailedSaveKeepsTheOldFile)
{
    ASSERT_TRUE(m_scale.LoadFile(SampleDefinitions().at(0)));
    m_folder.Write("old.ska", "old content");
    {
        // While a 512-byte limit is in force the write cannot finish.
        CFileSizeLimit limit(512);
        EXPECT_FALSE(m_scale.SaveFile(m_folder.File("old.ska")));
    }
    EXPECT_EQ(m_folder.Read("old.ska"), "old content");
    // The old file keeps its content and no other file is left in the folder.
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files), QStringList{"old.ska"});
    // Saving into a folder that does not exist fails.
    EXPECT_FALSE(m_scale.SaveFile(m_folder.File("no/such/folder/x.ska")));
}
