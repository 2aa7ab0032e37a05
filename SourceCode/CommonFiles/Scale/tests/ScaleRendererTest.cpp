/*
 * Checks how scales are drawn on screen and on paper. Screen pictures come from RenderScaleImage,
 * paper from PrintScaleToPdf, whose PDF is turned back into an image at 50 dpi by the external
 * pdftoppm; pixel counts and row positions near a colour then decide each check. Further tests
 * cover the renderer's coordinate mapping and zoom limits, the sample definitions with their
 * dynamic layers, variables and laser command text, and the scale-render tool run as a separate
 * process. Pictures and PDFs are kept as files under ArtifactPath.
 */
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <algorithm>
#include <gtest/gtest.h>

#include "FontHeight.h"
#include "LaserCommandDrawing.h"
#include "Scale.h"
#include "ScaleObject.h"
#include "ScaleOutput.h"
#include "ScaleRendererGdi.h"
#include "ScaleStrings.h"
#include "ScaleTestSupport.h"
#include "TestSupport.h"
#include "TextCodec.h"

namespace {

// Counts pixels close to a colour.
int PixelsOf(const QImage& image, QColor color, int tolerance = 40)
{
    // A pixel counts only if every channel differs by less than tolerance, so a tolerance of 3
    // allows at most 2 per channel.
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            if (std::abs(pixel.red() - color.red()) < tolerance &&
                std::abs(pixel.green() - color.green()) < tolerance &&
                std::abs(pixel.blue() - color.blue()) < tolerance)
                ++count;
        }
    return count;
}

// The first page of a PDF file as an image (poppler's pdftoppm).
QImage PdfPage(const QString& pdf, const QString& pngBase)
{
    QProcess process;
    // -r 50 renders at 50 dots per inch, -f 1 -l 1 limits it to the first page, and -singlefile
    // drops the page number so the file is pngBase plus ".png".
    process.start("pdftoppm", {"-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf, pngBase});
    // Waits up to 60 seconds; a failure is reported but the function still returns, and the image
    // is then null if no file was written.
    EXPECT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QImage(pngBase + ".png");
}

// A scale with a red line on a layer that is printed but not shown.
void AddPrintOnlyLine(CScale* scale)
{
    // Units are 1/100 mm, so the scale is 100 by 50 mm and each line is 80 mm long and 2 mm thick.
    scale->SetSize(10000, 5000);
    CScaleLayer* shown = scale->CreateLayer("shown");
    shown->AddObject(std::make_unique<CScaleLine>(1000, 1000, 9000, 1000, RGB(0, 0, 255), 200), false);
    CScaleLayer* printed = scale->CreateLayer("printed");
    // Hidden only on screen; the tests expect this layer's red line on paper.
    printed->m_visible = false;
    printed->AddObject(std::make_unique<CScaleLine>(1000, 4000, 9000, 4000, RGB(255, 0, 0), 200), false);
}

// The middle row of the pixels close to a colour; -1 when there are none.
int MiddleRowOf(const QImage& image, QColor color)
{
    // Every channel must lie within 60; taking the midpoint of the first and last matching rows
    // gives a thick line's centre rather than its top edge.
    int first = -1, last = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAbs(image.pixelColor(x, y).red() - color.red()) < 60 &&
                qAbs(image.pixelColor(x, y).blue() - color.blue()) < 60 &&
                qAbs(image.pixelColor(x, y).green() - color.green()) < 60) {
                first = first < 0 ? y : first;
                last = y;
            }
    return first < 0 ? -1 : (first + last) / 2;
}

} // namespace

TEST(ScaleRenderer, PrintedPlacement)
{
    CScale scale;
    AddPrintOnlyLine(&scale);
    // A4 with 10 mm margins: 277 mm printable. The scale's y = 0 lies 277 mm below the printable
    // area's top, raised by the 10 mm top margin and the printer offset: the blue line at
    // y = 10 mm is 267 mm below the page's top, 10 mm higher with an offset of 1000.
    const struct
    {
        int offsetY;
        double millimetresFromTop;
    } cases[] = {{0, 267.0}, {1000, 257.0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offsetY);
        const QString pdf = ArtifactPath("scale/placement.pdf");
        // The same PDF path is written again for each case.
        ASSERT_TRUE(PrintScaleToPdf(scale, pdf, 0, c.offsetY));
        const QImage page = PdfPage(pdf, ArtifactPath("scale/placement-page"));
        // At 50 dots per inch, 267 mm gives 267 / 25.4 * 50, about 525.6 rows, with 3 rows of
        // slack.
        EXPECT_NEAR(MiddleRowOf(page, Qt::blue), c.millimetresFromTop / 25.4 * 50, 3);
    }
}

TEST(ScaleRenderer, MapsAndZoomLimits)
{
    CScaleRendererGdi renderer;
    renderer.SetPageOrigin(500, 700);
    renderer.SetOffset(10, 20);
    renderer.SetZoom(2.0);
    // (100 + 10) * 2 + 500 = 1220: the offset is added before the zoom, the page origin after it.
    EXPECT_EQ(renderer.MapX(100), 1220);
    for (int height : {0, -1}) {
        renderer.SetScaleSize(1000, height);
        // A height of 0 or -1 is not subtracted: (100 + 20) * 2 + 700 = 940.
        EXPECT_EQ(renderer.MapY(100), 240 + 700);
    }
    renderer.SetScaleSize(1000, 300);
    // A positive height of 300 is subtracted once, without zoom: 940 - 300 = 640.
    EXPECT_EQ(renderer.MapY(100), 240 + 700 - 300);

    CScale scale;
    AddPrintOnlyLine(&scale);
    QImage image(200, 100, QImage::Format_RGB32);
    QPainter painter(&image);
    // Render needs an attached painter and a scale; zoom 1000 is still accepted, while 1000.5 and
    // 0.0009 are refused.
    EXPECT_FALSE(renderer.Render(&scale)); // no painter
    renderer.AttachDC(&painter, false);
    renderer.SetZoom(1000);
    EXPECT_TRUE(renderer.Render(&scale));
    renderer.SetZoom(1000.5);
    EXPECT_FALSE(renderer.Render(&scale));
    renderer.SetZoom(0.0009);
    EXPECT_FALSE(renderer.Render(&scale));
    EXPECT_FALSE(renderer.Render(nullptr));
    // Detaching leaves the renderer without a pointer to painter, which is declared after it and
    // destroyed first.
    renderer.AttachDC(nullptr, false);
}

TEST(ScaleRenderer, ScreenShowsVisibleLayersAndPaperPrintableOnes)
{
    CScale scale;
    AddPrintOnlyLine(&scale);
    const QImage screen = RenderScaleImage(scale, 4);
    SaveArtifact(screen, "print-only-screen.png");
    EXPECT_GT(PixelsOf(screen, Qt::blue), 500); // blue stays blue: red is the low byte
    EXPECT_EQ(PixelsOf(screen, Qt::red), 0);
    // More than half the screen is the pale background (255, 255, 200), matched within a tolerance
    // of 3.
    EXPECT_GT(PixelsOf(screen, QColor(255, 255, 200), 3), screen.width() * screen.height() / 2);

    const QString pdf = ArtifactPath("scale/print-only.pdf");
    ASSERT_TRUE(PrintScaleToPdf(scale, pdf));
    const QImage paper = PdfPage(pdf, ArtifactPath("scale/print-only-page"));
    EXPECT_GT(PixelsOf(paper, Qt::red), 100);
    EXPECT_GT(PixelsOf(paper, Qt::blue), 100);
    // Paper shows both lines but none of the screen background.
    EXPECT_EQ(PixelsOf(paper, QColor(255, 255, 200), 3), 0);
}

TEST(ScaleRenderer, ThinPensAndSelectionMarkers)
{
    CScale scale;
    scale.SetSize(2000, 2000);
    CScaleLayer* layer = scale.CreateLayer("L");
    layer->AddObject(std::make_unique<CScaleLine>(0, 1000, 2000, 1000, 0, 0), false);
    // 1/100 mm per pixel: a line of pen width 0 is drawn one unit wide, so at most two rows.
    const QImage thin = RenderScaleImage(scale, 100);
    int darkRows = 0;
    for (int y = 0; y < thin.height(); ++y)
        darkRows += qGray(thin.pixel(thin.width() / 2, y)) < 200 ? 1 : 0;
    EXPECT_GE(darkRows, 1);
    EXPECT_LE(darkRows, 2);

    const QImage unselected = RenderScaleImage(scale, 4);
    // Selects the line by layer and object id; the marker colour (200, 30, 30) must appear only
    // after this, and never on paper.
    scale.SetSelection(layer->m_id, layer->Objects()[0]->m_id);
    const QImage selected = RenderScaleImage(scale, 4);
    EXPECT_EQ(PixelsOf(unselected, QColor(200, 30, 30)), 0);
    EXPECT_GT(PixelsOf(selected, QColor(200, 30, 30)), 20);
    const QString pdf = ArtifactPath("scale/selected.pdf");
    ASSERT_TRUE(PrintScaleToPdf(scale, pdf));
    EXPECT_EQ(PixelsOf(PdfPage(pdf, ArtifactPath("scale/selected-page")), QColor(200, 30, 30)), 0);
}

TEST(ScaleRenderer, SampleArtifacts)
{
    RegisterScaleStrings();
    // German display language for this test, restored when language leaves scope.
    CScopedDisplayLanguage language("de");
    for (const QString& sample : SampleDefinitions()) {
        SCOPED_TRACE(sample.toStdString());
        const QString name = QFileInfo(sample).baseName();
        CScale scale;
        ASSERT_TRUE(scale.LoadFile(sample));
        for (int block = 1; block <= 2; ++block) {
            // Block 1 gets 10 subdivisions and full-size reference points, block 2 gets 4 and
            // flows scaled by 0.06.
            scale.DynamicData(block).subdivisions = block == 1 ? 10 : 4;
            SetReferencePoints(&scale, block, SampleOrderPoints(block == 1 ? 1.0 : 0.06));
        }
        const std::pair<const char*, const char*> values[] = {
            {"TYPE", "RA 87/2 K"},      {"KOM_NO", "6/4711.003"}, {"TAG_NO", "FI-1024"}, {"MEDIUM", "Wasser"},
            {"DENSITY", "998,2 kg/m³"}, {"FLOW_DIM", "l/h"},      {"FLOW_DIM2", "m³/h"}, {"YEAR", "2026"}};
        for (const auto& [variable, value] : values)
            scale.SetVariable(variable, ToCp1252(QString::fromUtf8(value)));
        ASSERT_TRUE(scale.BuildDynamicLayers(true));
        scale.UpdateVariableTexts();
        const CScaleLayer& first = *scale.Layers().front();
        // Selecting the last object of the first layer puts a selection marker into each screen
        // artifact.
        scale.SetSelection(first.m_id, first.Objects().back()->m_id);

        const QImage screen = RenderScaleImage(scale, 8);
        SaveArtifact(screen, "sample-" + name + ".png");
        const QString pdf = ArtifactPath("scale/sample-" + name + ".pdf");
        ASSERT_TRUE(PrintScaleToPdf(scale, pdf));
        EXPECT_FALSE(PdfPage(pdf, ArtifactPath("scale/sample-" + name + "-page")).isNull());
        QString error;
        const std::string commands = LaserCommandText(scale, &error);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // Every sample's laser text is expected to contain a "*po=" command.
        EXPECT_NE(commands.find("*po="), std::string::npos);
        SaveArtifact(DrawLaserCommandText(commands), "sample-" + name + "-laser.png");
        // Only the Static sample is checked for both red and blue drawing.
        if (name == "Static") {
            EXPECT_GT(PixelsOf(screen, Qt::red), 100);
            EXPECT_GT(PixelsOf(screen, Qt::blue), 100);
        }
    }
}

TEST(ScaleRenderer, FixedTextsOfTheSamplesFitTheirBoxesInEveryOrientation)
{
    // A text longer than its box is cut at the box's end: the samples must not show that.
    CQtTextMeasure measure;
    for (const QString& sample : SampleDefinitions()) {
        SCOPED_TRACE(sample.toStdString());
        CScale scale;
        ASSERT_TRUE(scale.LoadFile(sample));
        for (const auto& layer : scale.Layers()) {
            for (const auto& object : layer->Objects()) {
                const auto* text = dynamic_cast<const CScaleText*>(object.get());
                // Only fixed texts are checked: non-text objects, texts bound to a variable and
                // empty texts are skipped.
                if (!text || !text->m_variable.empty() || text->m_text.empty())
                    continue;
                SCOPED_TRACE(text->m_text);
                // The height comes from FitFontHeight for a size of at least 100, passed negative,
                // and the angle 3600 - 10 * orientation; for orientation 90 that angle is 2700.
                const int height = FitFontHeight(&measure, -std::max(100, text->m_textSize),
                                                 3600 - 10 * text->m_orientation, text->m_fontName);
                const int along =
                    text->m_orientation == 90 || text->m_orientation == 270 ? text->m_height : text->m_width;
                EXPECT_LE(measure.TextWidth(text->m_fontName, height, text->m_text), along);
            }
        }
    }
}

TEST(ScaleRenderTool, WritesAllOutputsAndDrawsCommandTexts)
{
    CTestFolder folder;
    // OSR_BIN_DIR is fixed at build time, so the tool and its sample scale come from the build
    // folder.
    const QString tool = QStringLiteral(OSR_BIN_DIR "/scale-render");
    QProcess process;
    // Two blocks of reference points, subdivisions 10:4, one variable, overlap fixing, a selection
    // and all four outputs in a single run.
    process.start(tool, {QStringLiteral(OSR_BIN_DIR "/Scales/Arc.ska"),
                         "--point",
                         "100:20",
                         "--point",
                         "300:90",
                         "--point2",
                         "5:20",
                         "--point2",
                         "15:90",
                         "--subdivisions",
                         "10:4",
                         "--var",
                         "TYPE=RA 87",
                         "--fix-overlaps",
                         "--select",
                         "0:4",
                         "--png",
                         folder.File("arc.png"),
                         "--pdf",
                         folder.File("arc.pdf"),
                         "--laser",
                         folder.File("arc.txt"),
                         "--laser-png",
                         folder.File("laser.png")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_FALSE(QImage(folder.File("arc.png")).isNull());
    EXPECT_FALSE(QImage(folder.File("laser.png")).isNull());
    EXPECT_TRUE(folder.Read("arc.pdf").startsWith("%PDF"));
    const QByteArray commands = folder.Read("arc.txt");
    // The laser text must carry the Arial text command and the TYPE value given with --var.
    EXPECT_TRUE(commands.contains("*tt=Arial ho=2.20 fl po=")) << commands.left(300).toStdString();
    EXPECT_TRUE(commands.contains("*RA 87*fba*"));

    process.start(tool, {"--draw-commands", folder.File("arc.txt"), folder.File("drawn.png")});
    ASSERT_TRUE(process.waitForFinished(60000));
    EXPECT_EQ(process.exitCode(), 0);
    // Drawing the written command file again must give exactly the picture written by --laser-png.
    EXPECT_EQ(QImage(folder.File("drawn.png")), QImage(folder.File("laser.png")));

    process.start(tool, {folder.File("missing.ska"), "--png", folder.File("x.png")});
    ASSERT_TRUE(process.waitForFinished(60000));
    // A missing input file ends with exit code 1.
    EXPECT_EQ(process.exitCode(), 1);

    // A picture beyond any screen is refused before it is drawn.
    for (const char* resolution : {"1000", "-8"}) {
        SCOPED_TRACE(resolution);
        process.start(tool, {QStringLiteral(OSR_BIN_DIR "/Scales/Arc.ska"), "--pixels-per-mm", resolution, "--png",
                             folder.File("huge.png")});
        ASSERT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 1);
        EXPECT_TRUE(process.readAllStandardError().contains("pixels")) << resolution;
        // The refusal comes before any file is written.
        EXPECT_FALSE(QFile::exists(folder.File("huge.png")));
    }
}
