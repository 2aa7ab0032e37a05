#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include "AutomationObject.h"
#include "LaserMarkingStandIn.h"
#include "Scale.h"
#include "ScaleRendererFoba.h"
#include "ScaleStrings.h"
#include "TestSupport.h"

namespace {

// Counts overlapping hits too, because each search restarts one character past the last hit: "aaa"
// holds "aa" twice.
int Count(const std::string& text, const std::string& item)
{
    int count = 0;
    for (std::size_t at = text.find(item); at != std::string::npos; at = text.find(item, at + 1))
        ++count;
    return count;
}

// A scale of one printable layer, placed without alignment and offset.
class LaserCommand : public testing::Test
{
protected:
    LaserCommand()
    {
        RegisterScaleStrings();
        // Scale units are 1/100 mm and commands print mm with two decimals, so with a zero offset
        // the object at 1000 shows up as "10.00".
        m_renderer.SetOffset(0, 0);
        m_renderer.SetAlign(-1, -1);
        m_scale.SetSize(7500, 5000);
        m_layer = m_scale.CreateLayer("L");
    }

    std::string RenderOne(std::unique_ptr<CScaleObject> object)
    {
        // Clearing first makes every render hold exactly one object.
        m_layer->Clear();
        m_layer->AddObject(std::move(object), false);
        // EXPECT rather than ASSERT, because gtest's fatal assertions only compile in functions
        // that return void.
        EXPECT_TRUE(m_renderer.Render(&m_scale));
        return m_renderer.GetCommandText();
    }

    static std::unique_ptr<CScaleText> Text(const std::string& text, int orientation, int align)
    {
        // Judging by the expected lines, the text box is 300 wide and 2000 high with text size 250
        // ("ho=2.50"), and its field width "fbe" takes the width at 0 and 180 degrees and the
        // height at 90 and 270.
        auto object = std::make_unique<CScaleText>(1000, 2000, 300, 2000, 250, "Arial", text, "", "", 0);
        object->m_orientation = orientation;
        object->m_align = align;
        return object;
    }

    CScaleRendererFoba m_renderer;
    CScale m_scale;
    CScaleLayer* m_layer = nullptr;
};

} // namespace

TEST_F(LaserCommand, StrokesCoverThePenWidth)
{
    // A 20-wide pen gives three strokes 8 apart (19.92, 20.00, 20.08), and each stroke runs the
    // opposite way from the one before.
    m_renderer.AddStrokes(1000, 2000, 3000, 2000, 20, 0);
    EXPECT_EQ(m_renderer.GetCommandText(), "*po=10.00,19.92*\n*li=30.00,19.92*\n"
                                           "*po=30.00,20.00*\n*li=10.00,20.00*\n"
                                           "*po=10.00,20.08*\n*li=30.00,20.08*\n");

    // Half the pen width decides how many strokes go on each side, one per whole 8: 7.5 gives
    // none, so one stroke; 8 gives one, so three.
    EXPECT_EQ(Count(RenderOne(std::make_unique<CScaleLine>(0, 0, 1000, 1000, 0, 15)), "*po="), 1);
    const std::string sixteen = RenderOne(std::make_unique<CScaleLine>(0, 0, 1000, 1000, 0, 16));
    EXPECT_EQ(Count(sixteen, "*po="), 3);
    // A diagonal's strokes step across it: (-sin 45, cos 45) * 8.
    EXPECT_NE(sixteen.find("*po=0.06,-0.06*"), std::string::npos) << sixteen;
    // A pen width of zero still marks a single stroke.
    EXPECT_EQ(Count(RenderOne(std::make_unique<CScaleLine>(0, 0, 0, 1000, 0, 0)), "*po="), 1);

    // Seven concentric arcs 8 apart, each a stroke per segment of its 122 points.
    const std::string circle = RenderOne(std::make_unique<CScaleCircle>(5000, 5000, 1000, 0.0, 360.0, 0, 50));
    // rfind(prefix, 0) == 0 is a starts-with test; the circle's command begins at its centre
    // (5000, 5000).
    EXPECT_EQ(circle.rfind("*mi=50.00,50.00*\n", 0), 0u);
    EXPECT_EQ(Count(circle, "*po="), 7 * 121);
    // Rings at radius 1000 - 24, 1000 and 1000 + 24 start at x 5000 + 976 = 59.76, 60.00 and
    // 60.24.
    for (const char* start : {"*po=59.76,50.00*", "*po=60.00,50.00*", "*po=60.24,50.00*"})
        EXPECT_NE(circle.find(start), std::string::npos) << start;
}

TEST_F(LaserCommand, TextFields)
{
    const struct
    {
        int orientation, align;
        const char* text;
        const char* line;
    } cases[] = {
        {0, ALIGN_LEFT, "12,5", "*tt=Arial ho=2.50 fl po=10.00,20.00 fbe=3.00*12,5*fba*\n"},
        {90, ALIGN_LEFT, "12,5", "*tt=Arial ho=2.50 fl po=12.50,20.00 wi=270 fbe=20.00*12,5*fba wi=0*\n"},
        {90, ALIGN_CENTER, "x", "*tt=Arial ho=2.50 fm po=12.50,19.75 wi=270 fbe=20.00*x*fba wi=0*\n"},
        {180, ALIGN_RIGHT, "x", "*tt=Arial ho=2.50 fr po=13.00,22.50 wi=180 fbe=3.00*x*fba wi=0*\n"},
        {270, ALIGN_TOP, "x", "*tt=Arial ho=2.50 fl po=10.00,40.00 wi=90 fbe=20.00*x*fba wi=0*\n"},
        {0, ALIGN_LEFT, "1/2", "*tt=Arial ho=2.50 fl po=10.00,20.00 fbe=3.00*1//2*fba*\n"},
        {0, ALIGN_LEFT, "", ""},
    };
    // Rotated text moves its anchor by the text size (x 1000 + 250 gives 12.50), and "wi=0" after
    // the text resets the angle. A slash is doubled, and an empty text produces no line at all.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(RenderOne(Text(c.text, c.orientation, c.align)), c.line);
    }
}

TEST_F(LaserCommand, PlacementInTheMarkingField)
{
    // A renderer left at its defaults, unlike the fixture's, so the marking-field placement
    // applies.
    CScaleRendererFoba renderer; // offset (-8750, -8750), LEFT and BOTTOM
    m_layer->AddObject(std::make_unique<CScaleLine>(0, 0, 100, 0, 0, 1), false);
    ASSERT_TRUE(renderer.Render(&m_scale));
    // The first stroke of the line starts at -87.42 on both axes.
    EXPECT_EQ(renderer.GetCommandText().rfind("*po=-87.42,-87.42*", 0), 0u) << renderer.GetCommandText();
    renderer.SetAlign(ALIGN_CENTER, ALIGN_TOP);
    ASSERT_TRUE(renderer.Render(&m_scale));
    // 17500 - 7500 = 10000, half of it added; 17500 - 5000 - 8 on top.
    EXPECT_EQ(renderer.GetCommandText().rfind("*po=-37.50,37.42*", 0), 0u) << renderer.GetCommandText();
    // Hidden layers are marked as long as they are printable.
    m_layer->m_visible = false;
    // Making the layer unprintable as well removes it from the output entirely.
    m_layer->m_printable = false;
    ASSERT_TRUE(renderer.Render(&m_scale));
    EXPECT_EQ(renderer.GetCommandText(), "");
}

namespace {

class LaserOutput : public LaserCommand
{
protected:
    LaserOutput()
    {
        RegisterLaserMarkingStandIn();
        g_lastLaserParameterSet.clear();
        SetLaserStandInFile(m_folder.File("marked.txt"));
        // One line gives every transfer something to mark.
        m_layer->AddObject(std::make_unique<CScaleLine>(0, 0, 100, 0, 0, 1), false);
    }
    ~LaserOutput() override { SetLaserStandInFile(QString()); }

    // What the marking system received since the last call.
    std::string Received()
    {
        // Before the first transfer the file does not exist, and that counts as nothing received.
        const QByteArray all = QFile::exists(m_folder.File("marked.txt")) ? m_folder.Read("marked.txt") : QByteArray();
        const std::string text = all.mid(m_seen).toStdString();
        // m_seen marks how much was consumed, so the next call only returns new output.
        m_seen = all.size();
        return text;
    }

    bool Output(const std::string& parameterSet)
    {
        m_scale.SetParameterSet(parameterSet);
        return m_renderer.Output(&m_scale);
    }

    CTestFolder m_folder;
    qsizetype m_seen = 0;
};

} // namespace

TEST_F(LaserOutput, ParameterSetSentOnceAndAfterChanges)
{
    // Output refuses a renderer that has not been initialised.
    EXPECT_FALSE(m_renderer.Output(&m_scale)); // not initialised
    ASSERT_TRUE(m_renderer.Init());
    ASSERT_TRUE(Output("Stahl"));
    EXPECT_EQ(Received().rfind("#text 1\n*param=Stahl*\n*po=", 0), 0u);
    // Sending the same parameter set again leaves out "*param=" but still sends the trigger.
    ASSERT_TRUE(Output("Stahl"));
    const std::string again = Received();
    EXPECT_EQ(again.find("*param="), std::string::npos);
    EXPECT_NE(again.find("#trigger 1\n"), std::string::npos);
    ASSERT_TRUE(Output("Messing"));
    EXPECT_NE(Received().find("*param=Messing*"), std::string::npos);
    // An empty parameter set sends none and leaves the last one sent unchanged.
    ASSERT_TRUE(Output(""));
    EXPECT_EQ(Received().find("*param="), std::string::npos);
    EXPECT_EQ(g_lastLaserParameterSet, "Messing");

    // A transfer that fails leaves the parameter set to be sent next time.
    SetLaserStandInFile(m_folder.Path()); // a folder cannot be appended to
    ASSERT_TRUE(m_renderer.Init());
    EXPECT_FALSE(Output("Kupfer"));
    EXPECT_TRUE(m_renderer.LastError().contains("cannot write")) << m_renderer.LastError().toStdString();
    SetLaserStandInFile(m_folder.File("marked.txt"));
    ASSERT_TRUE(m_renderer.Init());
    // The failed "Kupfer" was not recorded as sent, so it goes out with the next successful
    // transfer.
    ASSERT_TRUE(Output("Kupfer"));
    EXPECT_NE(Received().find("*param=Kupfer*"), std::string::npos);
}

TEST_F(LaserOutput, CommandCharactersInTextsAreRefused)
{
    ASSERT_TRUE(m_renderer.Init());
    // A '*', a newline or a tab in a text could break the command framing, so the output is
    // refused, and the error names the layer in quotes.
    for (const std::string& text : {std::string("50*po=0,0"), std::string("a\nb"), std::string("tab\there")}) {
        SCOPED_TRACE(text);
        m_layer->Clear();
        m_layer->AddObject(std::make_unique<CScaleText>(0, 0, 1000, 300, 250, "Arial", text, "", "", 0), false);
        EXPECT_FALSE(Output(""));
        EXPECT_TRUE(m_renderer.LastError().contains("\"L\"")) << m_renderer.LastError().toStdString();
    }
    m_layer->Clear();
    // A '*' in a font name is refused in the same way.
    m_layer->AddObject(std::make_unique<CScaleText>(0, 0, 1000, 300, 250, "Ari*al", "ok", "", "", 0), false);
    EXPECT_FALSE(Output(""));
    m_layer->Clear();
    // A '*' in the parameter set fails even when there is nothing to mark, and none of these cases
    // sends anything.
    EXPECT_FALSE(Output("Stahl*po=0,0"));
    EXPECT_EQ(Received(), "");
    EXPECT_EQ(g_lastLaserParameterSet, "");
}

TEST(LaserStandIn, WithoutASettingThereIsNoMarkingSystem)
{
    RegisterLaserMarkingStandIn();
    SetLaserStandInFile(QString());
    CScaleRendererFoba renderer;
    EXPECT_FALSE(renderer.Init());
    EXPECT_FALSE(renderer.IsInitialized());
    EXPECT_FALSE(renderer.LastError().isEmpty());
    QString error;
    // An unknown class name gives null, and the error names that class.
    EXPECT_EQ(CreateAutomationObject("No.Such.Class", &error), nullptr);
    EXPECT_TRUE(error.contains("No.Such.Class"));
}
