/*
 * Tests that generate the dynamic layers "_DYNAMIC1_" and "_DYNAMIC2_" from reference points,
 * covering ticks and labels on a line and on an arc, rest points, and stops for equal flows.
 * Further tests check points outside the SKT range, the common flow step behind subdivision ticks,
 * the overlap correction schemes, and font height fitting. The fixture uses a fixed text measure,
 * a German interface, and a recording notifier that captures message boxes instead of showing
 * them. HorizontalBlock maps SKT 0..100 onto x 1000..9000, which is 80 units per SKT.
 */
#include <QFileInfo>
#include <QImage>
#include <array>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "FontHeight.h"
#include "RecordingNotifier.h"
#include "Scale.h"
#include "ScaleOutput.h"
#include "ScaleStrings.h"
#include "ScaleTestSupport.h"

namespace {

class ScaleGeneration : public testing::Test
{
protected:
    ScaleGeneration()
    {
        RegisterScaleStrings();
        // Fitted font heights are cached, so clearing the cache stops heights measured in another
        // test from carrying over.
        ClearFontHeightCache();
        m_scale.SetTextMeasure(&m_measure);
        m_scale.SetSize(10000, 5000);
    }

    // Horizontal base 1000..9000 at y 1000 for SKT 0..100, ticks upward, labels above.
    ScaleDynamicData& HorizontalBlock(int block = 1)
    {
        ScaleDynamicData& data = m_scale.DynamicData(block);
        data.baseType = SCALE_BASE_LINE;
        // 80 per SKT: SKT 25 lands at 1000 + 25 * 80 = 3000.
        data.xmin = 1000, data.xmax = 9000, data.ymin = data.ymax = 1000;
        data.sktmin = 0, data.sktmax = 100;
        data.lineAlign = ALIGN_TOP;
        // The fields are length, pen width, offset and cangrow, as the SKT-25 tick shows: it runs
        // from 1000 + 50 to 1050 + 400 with a pen of 30.
        data.bigTick = {400, 30, 50, false};
        data.mediumTick = {300, 20, 50, false};
        data.smallTick = {200, 15, 50, false};
        data.label.textsize = 250;
        data.label.fontname = "Arial";
        data.label.offsety = 50;
        data.textPosX = ALIGN_CENTER;
        data.textPosY = ALIGN_TOP;
        return data;
    }

    // Dereferences without a check, so it needs a generation to have created the layer first.
    const CScaleLayer& Layer(int block) const { return *m_scale.FindLayer(block == 1 ? "_DYNAMIC1_" : "_DYNAMIC2_"); }

    template <class T>
    std::vector<const T*> ObjectsOf(int block, const char* type) const
    {
        std::vector<const T*> objects;
        for (const auto& object : Layer(block).Objects())
            if (object->GetType() == type)
                objects.push_back(static_cast<const T*>(object.get()));
        return objects;
    }

    const CScaleText* Label(int block, const std::string& variable) const
    {
        for (const CScaleText* text : ObjectsOf<CScaleText>(block, "TEXT"))
            if (text->m_variable == variable)
                return text;
        return nullptr;
    }

    CRecordingNotifier m_notifier;
    CScopedNotifier m_scopedNotifier{&m_notifier};
    CScopedDisplayLanguage m_language{"de"};
    CFixedTextMeasure m_measure;
    CScale m_scale;
};

} // namespace

TEST_F(ScaleGeneration, TicksAndLabelsOnALine)
{
    HorizontalBlock();
    // Pairs are (flow, SKT); generation sorts the points by descending flow, which puts flow 50 at
    // index 0.
    SetReferencePoints(&m_scale, 1, {{25, 25}, {50, 50}});
    ASSERT_TRUE(m_scale.BuildDynamicLayers(false));

    const auto ticks = ObjectsOf<CScaleLine>(1, "LINE");
    ASSERT_EQ(ticks.size(), 2u);
    // Sorted descending: Q1_0 is the larger flow, sortorder 0, and its label sits before it.
    EXPECT_EQ(Layer(1).Objects()[0]->GetType(), "TEXT");
    EXPECT_EQ(Layer(1).Objects()[0]->m_sortOrder, -1);
    EXPECT_EQ(Layer(1).Objects()[0]->m_id, ticks[0]->m_id + 1000);
    EXPECT_EQ(m_scale.DynamicData(1).points[0].flow, 50);
    const CScaleLine* tick25 = ticks[1];
    // A tick's sort order is 1000 times its point index and its label's is one less: index 1 gives
    // 1000 and 999.
    EXPECT_EQ(tick25->m_sortOrder, 1000);
    EXPECT_EQ((std::array{tick25->m_x, tick25->m_y, tick25->m_x2, tick25->m_y2}), (std::array{3000, 1050, 3000, 1450}));
    EXPECT_EQ(tick25->m_penWidth, 30);
    EXPECT_TRUE(tick25->HitTest(3000, 1300));

    // Label width from the measured text (819) plus 10 %; box centred above the tick end.
    EXPECT_EQ(m_scale.DynamicData(1).labelWidth, 900);
    const CScaleText* label = Label(1, "Q1_1");
    ASSERT_NE(label, nullptr);
    // The box centred on x 3000 spans 3000 +/- 450, and it rises from the tick end 1450 plus
    // offsety 50 to 1500 + 250.
    EXPECT_EQ((std::array{label->m_x, label->m_x + label->m_width, label->m_y, label->m_y + label->m_height}),
              (std::array{2550, 3450, 1500, 1750}));
    EXPECT_EQ(label->m_text, "25");
    EXPECT_EQ(label->m_sortOrder, 999);
    ScaleVariable variable;
    ASSERT_TRUE(m_scale.FindVariable("Q1_1", &variable));
    // The friendly name counts from one, so index 1 is "2.".
    EXPECT_EQ(variable.friendlyname, "2. Durchflusswert");

    // Regeneration rebuilds the layer and keeps what the variables hold.
    m_scale.SetVariable("Q1_1", "kept");
    ASSERT_TRUE(m_scale.BuildDynamicLayers(false));
    EXPECT_EQ(ObjectsOf<CScaleLine>(1, "LINE").size(), 2u);
    ASSERT_TRUE(m_scale.FindVariable("Q1_1", &variable));
    EXPECT_EQ(variable.value, "kept");
    // Regeneration replaces the layer rather than adding a second one.
    EXPECT_EQ(std::count_if(m_scale.Layers().begin(), m_scale.Layers().end(),
                            [](const auto& layer) { return layer->m_name == "_DYNAMIC1_"; }),
              1);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(ScaleGeneration, TicksOnAnArcAndGrowingTicks)
{
    ScaleDynamicData& data = HorizontalBlock();
    data.baseType = SCALE_BASE_CIRCLE;
    data.cx = 5000, data.cy = 5000, data.radius = 4000;
    data.alphamin = 225, data.alphamax = -45;
    data.lineAlign = ALIGN_OUT;
    data.bigTick = {300, 30, 0, false};
    SetReferencePoints(&m_scale, 1, {{50, 50}});
    ASSERT_TRUE(m_scale.BuildDynamicLayers(false));
    const CScaleLine* tick = ObjectsOf<CScaleLine>(1, "LINE").at(0);
    // SKT 50 sits halfway between 225 and -45, at 90 degrees, so the tick starts at (5000, 5000 +
    // 4000) and an outward tick of 300 ends at 9300.
    EXPECT_EQ((std::array{tick->m_x, tick->m_y, tick->m_x2, tick->m_y2}), (std::array{5000, 9000, 5000, 9300}));

    // Inward with offset 100, the tick starts at 9000 - 100; cangrow stretches it to the length
    // given below.
    data.lineAlign = ALIGN_IN;
    data.bigTick = {300, 30, 100, true};
    ASSERT_TRUE(m_scale.BuildDynamicLayers(false));
    tick = ObjectsOf<CScaleLine>(1, "LINE").at(0);
    EXPECT_EQ(tick->m_y, 8900);
    EXPECT_EQ(tick->m_y - tick->m_y2, 1150); // label width 900 + text size 250
}

TEST_F(ScaleGeneration, RestPoints)
{
    ScaleDynamicData& data = HorizontalBlock();
    data.restPointVisible = true;
    data.restPointType = REST_POINT_VARIABLE;
    data.restPointTick = {250, 20, 0, false};
    SetReferencePoints(&m_scale, 1, {{10, 40}});
    ASSERT_TRUE(m_scale.BuildDynamicLayers(false));
    ScaleVariable variable;
    // A variable rest point creates the variable "_RP1_SKT_" with "0" and its friendly name.
    ASSERT_TRUE(m_scale.FindVariable("_RP1_SKT_", &variable));
    EXPECT_EQ(variable, (ScaleVariable{"_RP1_SKT_", "0", "Ruhepunkt-SKT 1", 0}));
    const CScaleText* label = Label(1, "RP1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->m_text, "RP");
    // 19999 places the rest-point label after the labels of all 20 points.
    EXPECT_EQ(label->m_sortOrder, 19999);
    ASSERT_TRUE(m_scale.FindVariable("RP1", &variable));
    EXPECT_EQ(variable.friendlyname, "Ruhepunkt 1");
    // The rest-point tick is the last line; SKT 0 gives x 1000.
    EXPECT_EQ(ObjectsOf<CScaleLine>(1, "LINE").back()->m_x, 1000); // SKT 0

    // The user's texts survive; a German "12,5" places it at SKT 12.5.
    m_scale.SetVariable("RP1", "Null");
    m_scale.SetVariable("_RP1_SKT_", "12,5");
    ASSERT_TRUE(m_scale.BuildDynamicLayers(false));
    EXPECT_EQ(Label(1, "RP1")->m_text, "Null");
    // 12.5 SKT is 1000 + 12.5 * 80 = 2000.
    EXPECT_EQ(ObjectsOf<CScaleLine>(1, "LINE").back()->m_x, 2000);

    data.restPointType = REST_POINT_FIXED;
    data.restPointSkt = 100;
    ASSERT_TRUE(m_scale.BuildDynamicLayers(false));
    // A fixed rest point uses restPointSkt and ignores the variable: SKT 100 gives x 9000.
    EXPECT_EQ(ObjectsOf<CScaleLine>(1, "LINE").back()->m_x, 9000);
}

TEST_F(ScaleGeneration, EqualFlowsStopWithTheMessage)
{
    HorizontalBlock(1);
    HorizontalBlock(2);
    SetReferencePoints(&m_scale, 1, {{30, 30}, {60, 60}});
    // Block 2 holds flow 20 twice, which stops the build with a single warning after block 1 has
    // already been generated.
    SetReferencePoints(&m_scale, 2, {{10, 10}, {20, 20}, {20, 30}});
    EXPECT_FALSE(m_scale.BuildDynamicLayers(false));
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(m_notifier.boxes[0].text.startsWith("Die Durchflusswerte und die entsprechenden SKT-Werte"));
    EXPECT_EQ(m_notifier.boxes[0].caption, "OSTREL: Warnung");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONWARNING));
    EXPECT_EQ(ObjectsOf<CScaleLine>(1, "LINE").size(), 2u); // block 1 stays generated
    EXPECT_TRUE(Layer(2).Objects().empty());
}

TEST_F(ScaleGeneration, UndefinedBaseAndPointsOutsideTheRange)
{
    HorizontalBlock();
    // SKT -5 and 100.5 fall outside 0..100 and get no tick; only SKT 50 is placed.
    SetReferencePoints(&m_scale, 1, {{10, -5}, {20, 50}, {30, 100.5}});
    ASSERT_TRUE(m_scale.BuildDynamicLayers(false));
    EXPECT_EQ(ObjectsOf<CScaleLine>(1, "LINE").size(), 1u);
    EXPECT_TRUE(Layer(2).Objects().empty()); // block 2 has no base: only logged

    // A base that is neither horizontal nor vertical places nothing.
    m_scale.DynamicData(1).ymax = 2000;
    // The build still succeeds and simply leaves the layer empty.
    ASSERT_TRUE(m_scale.BuildDynamicLayers(false));
    EXPECT_TRUE(Layer(1).Objects().empty());
}

TEST(ScaleSubdivisions, CommonFlowStep)
{
    const struct
    {
        const char* label;
        std::vector<double> flows;
        double unit;
    } cases[] = {
        {"three 20 against one 15", {100, 80, 60, 40, 25}, 20},
        {"scaled to whole steps", {1.5, 1.0, 0.5}, 0.5},
        {"5 beats 10", {100, 95, 90, 80, 70}, 5},
        {"20 beats 10", {100, 90, 80, 60, 40}, 20},
        {"single point", {100}, 0},
        {"halves", {62.5, 25, 12.5}, 12.5},
        {"mixed scales", {10, 9, 8, 7.5}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Only the listed flows are set; the remaining points keep their default.
        ScaleDynamicData data;
        for (std::size_t i = 0; i < c.flows.size(); ++i)
            data.points[i].flow = c.flows[i];
        // A single point has no step and gives 0; ties such as 5 against 10 and 20 against 10 are
        // settled as the cases show.
        EXPECT_NEAR(CScale::CommonFlowStep(data), c.unit, 1e-9);
    }
}

TEST(ScaleSubdivisions, UnroundedFlowsGiveAStepOrNone)
{
    const struct
    {
        const char* label;
        double first, step;
        double lowest, highest; // acceptable unit
    } cases[] = {
        {"12 steps of 1000/3", 12 * 1000.0 / 3, 1000.0 / 3, 333.3, 333.34},
        {"10 % steps of 1000/3", 1000.0 / 3, 100.0 / 3, 33.3, 33.34},
        {"awkward decimals", 17.3456789, 1.23456789, 0.0, 1.24},
        {"tiny flows", 1e-7, 1e-9, 0.0, 1e-8},
        {"huge flows", 1e12, 3.3e10, 0.0, 4e10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ScaleDynamicData data;
        for (int i = 0; i < 12; ++i)
            data.points[i].flow = c.first - i * c.step;
        const double unit = CScale::CommonFlowStep(data);
        EXPECT_GE(unit, c.lowest);
        EXPECT_LE(unit, c.highest);
    }
}

TEST_F(ScaleGeneration, SubdivisionTicks)
{
    ScaleDynamicData& data = HorizontalBlock();
    data.subdivisions = 4;
    SetReferencePoints(&m_scale, 1, {{100, 100}, {80, 80}, {60, 60}, {40, 40}, {25, 25}});
    ASSERT_TRUE(m_scale.BuildDynamicLayers(false));
    std::vector<std::pair<int, int>> subdivisions; // SKT and tick length
    for (const CScaleLine* tick : ObjectsOf<CScaleLine>(1, "LINE")) {
        // Reference ticks have sort orders that are multiples of 1000, so any remainder marks a
        // subdivision tick.
        if (tick->m_sortOrder % 1000 != 0)
            subdivisions.emplace_back((tick->m_x - 1000) / 80, tick->m_y2 - tick->m_y);
    }
    // With a common step of 20 split into 4, ticks fall every 5 between points. Those on multiples
    // of 10 that are not multiples of 20 (90, 70, 50, 30) are medium (300) and the rest small
    // (200); the 15-wide gap from 40 to 25 gets 35 and 30.
    const std::vector<std::pair<int, int>> expected = {{85, 200}, {90, 300}, {95, 200}, {75, 200}, {70, 300}, {65, 200},
                                                       {55, 200}, {50, 300}, {45, 200}, {35, 200}, {30, 300}};
    EXPECT_EQ(subdivisions, expected);

    // With one subdivision only the five reference ticks remain.
    data.subdivisions = 1;
    ASSERT_TRUE(m_scale.BuildDynamicLayers(false));
    EXPECT_EQ(ObjectsOf<CScaleLine>(1, "LINE").size(), 5u);
}

TEST_F(ScaleGeneration, OverlapCorrectionSchemes)
{
    const struct
    {
        int scheme;
        int ax, ay, bx, by;
    } cases[] = {
        {SCHEME_SPREAD_Y, 1000, 1000 + 175, 1000, 1000 - 175}, // (250 + 500 / 5) / 2 = 175
        {SCHEME_SPREAD_X, 1000 - 500, 1000, 1000 + 500, 1000}, // (900 + 500 / 5) / 2 = 500
        {JUMP_UP, 1000, 1000, 1000, 1000 + 250 + 2 * 50},
        {JUMP_DOWN, 1000, 1000, 1000, 1000 - 250 - 2 * 50},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scheme);
        ScaleDynamicData& data = HorizontalBlock();
        data.textCorrectionScheme = c.scheme;
        // Nothing has been generated yet, so the first case has to create the layer.
        CScaleLayer* layer =
            m_scale.FindLayer("_DYNAMIC1_") ? m_scale.FindLayer("_DYNAMIC1_") : m_scale.CreateLayer("_DYNAMIC1_");
        layer->Clear();
        for (int i = 0; i < 2; ++i)
            layer->AddObject(std::make_unique<CScaleText>(1000, 1000, 900, 250, 250, "Arial", "", "", "", 0), false);
        EXPECT_TRUE(m_scale.CheckTextOverlaps(0));
        EXPECT_TRUE(m_scale.FixTextOverlaps(0));
        const auto* a = static_cast<const CScaleText*>(layer->Objects()[0].get());
        const auto* b = static_cast<const CScaleText*>(layer->Objects()[1].get());
        EXPECT_EQ((std::array{a->m_x, a->m_y, b->m_x, b->m_y}), (std::array{c.ax, c.ay, c.bx, c.by}));
        EXPECT_FALSE(m_scale.CheckTextOverlaps(0));
        // The moved text's hit test follows its new position.
        EXPECT_TRUE(b->HitTest(c.bx + 1, c.by + 1));
    }
    EXPECT_FALSE(m_scale.CheckTextOverlaps(1)); // no layer
}

TEST(FontHeight, FitsTheAscentAndCachesIt)
{
    ClearFontHeightCache();
    CFixedTextMeasure measure(0.8);
    // Ascent 0.8 h: the search grows in steps of 3 from 250 until 0.8 h reaches 250 or passes it.
    const int height = FitFontHeight(&measure, 250, 0, "Arial");
    EXPECT_NEAR(height * 0.8, 250, 3);
    const int negative = FitFontHeight(&measure, -200, 0, "Arial");
    // Negative sizes search downwards, and -251 is the first height whose truncated ascent reaches
    // 200.
    EXPECT_EQ(negative, -251); // the first height of the search whose ascent truncates to 200
    const int measured = measure.measured;
    EXPECT_EQ(FitFontHeight(&measure, 250, 0, "Arial"), height);
    // The repeated request is served from the cache without measuring again.
    EXPECT_EQ(measure.measured, measured);
    // No measure, a zero size, or a size at either end of the int range gives 0 without a search.
    EXPECT_EQ(FitFontHeight(nullptr, 250, 0, "Arial"), 0);
    EXPECT_EQ(FitFontHeight(&measure, 0, 0, "Arial"), 0);
    // Sizes a file may give beyond any plate, down to the most negative int: no search.
    EXPECT_EQ(FitFontHeight(&measure, std::numeric_limits<int>::min(), 0, "Arial"), 0);
    EXPECT_EQ(FitFontHeight(&measure, std::numeric_limits<int>::max(), 0, "Arial"), 0);

    // Real fonts of the same size get heights of their own.
    CQtTextMeasure screen;
    const int liberation = FitFontHeight(&screen, -1000, 0, "Liberation Sans");
    const int dejavu = FitFontHeight(&screen, -1000, 0, "DejaVu Serif");
    EXPECT_NE(liberation, dejavu);
    for (const auto& [name, fitted] : {std::pair{"Liberation Sans", liberation}, std::pair{"DejaVu Serif", dejavu}}) {
        int ascent = 0;
        ASSERT_TRUE(screen.FontAscent(name, fitted, 0, &ascent));
        // Each fitted height gives an ascent within 3 of the requested 1000.
        EXPECT_NEAR(ascent, 1000, 3) << name;
    }
}

TEST_F(ScaleGeneration, SampleDefinitionsGenerate)
{
    CQtTextMeasure screen;
    for (const QString& sample : SampleDefinitions()) {
        SCOPED_TRACE(sample.toStdString());
        CScale scale;
        ASSERT_TRUE(scale.LoadFile(sample));
        scale.SetTextMeasure(&screen);
        for (int block = 1; block <= 2; ++block) {
            scale.DynamicData(block).subdivisions = block == 1 ? 10 : 4;
            // Block 2's order points are scaled by 0.06, so the two blocks get different flow
            // ranges.
            SetReferencePoints(&scale, block, SampleOrderPoints(block == 1 ? 1.0 : 0.06));
        }
        ASSERT_TRUE(scale.BuildDynamicLayers(true));
        const QString name = QFileInfo(sample).baseName();
        // The rendered image is saved as a test artifact for inspection; it is not compared with
        // anything.
        SaveArtifact(RenderScaleImage(scale, 8), "generated-" + name + ".png");
        if (scale.DynamicData(1).baseType != SCALE_BASE_UNDEFINED) {
            // A sample with a dynamic block must end up with no overlapping labels and more than
            // 40 objects on layer 1.
            EXPECT_FALSE(scale.CheckTextOverlaps(0)) << "labels still overlap";
            EXPECT_GT(scale.FindLayer("_DYNAMIC1_")->Objects().size(), 40u);
        }
    }
}
