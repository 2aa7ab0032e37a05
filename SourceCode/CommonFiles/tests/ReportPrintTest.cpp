/*
 * Tests COsrReport, which loads an XML report template and draws it through a QPainter, as well as
 * CReportPrinter's PDF and printer output and CPrintTarget's choice of output. Drawing tests bind
 * a painter to a white page, where one template unit is one pixel, with SetDC, call Print, then
 * check pixels, log lines or the parsed fonts and texts. Each test starts with the sample order
 * document and the language "en", and writes its template into the folder's Reports path under the
 * name TemplatePath expects. PDF tests read the text back with PdfText and match it with regular
 * expressions, whose decimal separator depends on the language.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "AtomicFile.h"
#include "CommonFilesStringIds.h"
#include "DeviceDatabase.h"
#include "DibSection.h"
#include "OsrReport.h"
#include "PrintTarget.h"
#include "Process.h"
#include "RecordingNotifier.h"
#include "ReportPrinter.h"
#include "ReportTestSupport.h"
#include "ResourceStrings.h"
#include "TestSupport.h"

namespace {

// These are the five sections a template needs. EverySectionMustBePresent removes one at a time.
const QByteArray kAllSections = "<Fonts/><Bitmaps/><Lines/><Texts/><Columns/>";

QByteArray Template(const QByteArray& body)
{
    // With both borders at 0, template coordinates land on the same page pixels.
    return "<Ostrel32-Report Version=\"0.1\" LeftBorder=\"0\" TopBorder=\"0\">" + body + "</Ostrel32-Report>";
}

// A page where one pixel is one tenth of a millimetre.
QImage TenthMillimetrePage()
{
    // 10000 dots per metre is 10 per millimetre, so this page measures 200 mm by 120 mm.
    QImage page(2000, 1200, QImage::Format_RGB32);
    page.setDotsPerMeterX(10000);
    page.setDotsPerMeterY(10000);
    // A white fill lets the tests tell drawn pixels from untouched ones.
    page.fill(Qt::white);
    return page;
}

bool PrintOn(QImage& page, COsrReport& report, int calcIdx)
{
    QPainter painter(&page);
    report.SetDC(&painter);
    const bool printed = report.Print(calcIdx);
    // Ending the painter flushes the drawing into the image. Clearing the DC afterwards means the
    // report keeps no pointer to a painter destroyed on return.
    painter.end();
    report.SetDC(nullptr);
    return printed;
}

class ReportPrintTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // SetDocument keeps the document's address. The document is declared before the report, so
        // the report is destroyed first.
        m_document = MakeSampleReportOrder();
        m_report.SetDocument(&m_document);
        m_report.SetLanguage("en");
    }

    // Writes the template the report of language "en" opens.
    void WriteTemplate(const QByteArray& content) { m_folder.WriteReport("ostrel_Report_en.xml", content); }
    QString Log() const { return m_folder.LogText(); }

    // The order of these fields fixes their destruction order: report, then document, then folder.
    CReportProgramFolder m_folder;
    COrderDocument m_document;
    COsrReport m_report;
};

} // namespace

TEST_F(ReportPrintTest, TemplatePathFollowsProgramAndLanguage)
{
    // The path is the Reports folder plus "ostrel_Report_", the language and ".xml".
    EXPECT_EQ(m_report.TemplatePath(), m_folder.ReportsPath() + "ostrel_Report_en.xml");
    m_report.SetLanguage("de");
    EXPECT_EQ(m_report.TemplatePath(), m_folder.ReportsPath() + "ostrel_Report_de.xml");
}

TEST_F(ReportPrintTest, EverySectionMustBePresent)
{
    const struct
    {
        const char* section;
        const char* logLine;
    } cases[] = {
        {"<Lines/>", "COsrReport::LoadLines() FAILED"},     {"<Texts/>", "COsrReport::LoadTexts() FAILED"},
        {"<Columns/>", "COsrReport::LoadColumns() FAILED"}, {"<Fonts/>", "COsrReport::LoadFonts() FAILED"},
        {"<Bitmaps/>", "COsrReport::LoadBitmaps() FAILED"},
    };
    for (const auto& c : cases) {
        // replace removes exactly the one tag from the full list, leaving the other four.
        WriteTemplate(Template(QByteArray(kAllSections).replace(c.section, "")));
        QImage page = TenthMillimetrePage();
        EXPECT_FALSE(PrintOn(page, m_report, 0)) << c.section;
        EXPECT_TRUE(Log().contains(c.logLine)) << c.logLine;
        // A failed section load leaves the report closed and its font list empty, so nothing from
        // the partial read remains.
        EXPECT_FALSE(m_report.IsReportOpen());
        EXPECT_TRUE(m_report.Fonts().empty());
    }
    // Empty sections in any order print.
    WriteTemplate(Template("<Columns/><Texts/><Lines/><Bitmaps/><Fonts/>"));
    QImage page = TenthMillimetrePage();
    EXPECT_TRUE(PrintOn(page, m_report, 0));
}

TEST_F(ReportPrintTest, UnreadableTemplateShowsTheParserError)
{
    // While scoped exists, message boxes go to the recording notifier instead of the screen.
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    WriteTemplate("<Ostrel32-Report><Fonts></Ostrel32-Report>");
    QImage page = TenthMillimetrePage();
    EXPECT_FALSE(PrintOn(page, m_report, 0));
    ASSERT_EQ(notifier.boxes.size(), 1u);
    const auto& box = notifier.boxes[0];
    EXPECT_EQ(box.caption, "OSTREL: Fehler");
    EXPECT_EQ(box.flags, unsigned(MB_OK | MB_ICONSTOP));
    EXPECT_TRUE(box.text.startsWith(QString::fromUtf8("Der Bericht konnte nicht geladen werden")));
    // The text holds the message, a blank line, the template path, a blank line and then the
    // parser's error.
    EXPECT_TRUE(box.text.contains("\n\n" + m_report.TemplatePath() + "\n\n")) << box.text.toStdString();
    EXPECT_TRUE(box.text.contains("Error")) << box.text.toStdString();
    EXPECT_TRUE(Log().contains("OpenReport('" + m_report.TemplatePath() + "')="));
    EXPECT_TRUE(Log().contains("COsrReport::OpenReport() FAILED"));
    EXPECT_FALSE(m_report.IsReportOpen());

    // A missing template is the same; a file of another root element fails without a box.
    m_report.SetLanguage("fr");
    // There is no "fr" template, so opening fails and a second box appears. A parsable file with
    // another root fails without one.
    EXPECT_FALSE(PrintOn(page, m_report, 0));
    EXPECT_EQ(notifier.boxes.size(), 2u);
    m_report.SetLanguage("en");
    WriteTemplate("<Other/>");
    EXPECT_FALSE(PrintOn(page, m_report, 0));
    EXPECT_EQ(notifier.boxes.size(), 2u);
}

TEST_F(ReportPrintTest, ConversionIndexOutsideTheDocument)
{
    // The sample document has only calculation 0, so 1 and -1 are refused with a log line.
    WriteTemplate(Template(kAllSections));
    QImage page = TenthMillimetrePage();
    EXPECT_FALSE(PrintOn(page, m_report, 1));
    EXPECT_TRUE(Log().contains("COsrReport::Print(1) wrong calcIdx"));
    EXPECT_FALSE(PrintOn(page, m_report, -1));
    EXPECT_TRUE(Log().contains("COsrReport::Print(-1) wrong calcIdx"));
    // Without SetDC there is no painter, and Print fails even for a valid index.
    COsrReport withoutPainter;
    withoutPainter.SetDocument(&m_document);
    EXPECT_FALSE(withoutPainter.Print(0));
}

TEST_F(ReportPrintTest, LineColours)
{
    // Only six hex digits give a colour, in either case. Three digits or a non-hex character give
    // black.
    WriteTemplate(Template("<Fonts/><Bitmaps/><Texts/><Columns/><Lines>"
                           "<Line x1=\"100\" y1=\"100\" x2=\"600\" y2=\"100\" Thickness=\"20\" Color=\"FF0000\"/>"
                           "<Line x1=\"100\" y1=\"200\" x2=\"600\" y2=\"200\" Thickness=\"20\" Color=\"F00\"/>"
                           "<Line x1=\"100\" y1=\"300\" x2=\"600\" y2=\"300\" Thickness=\"20\" Color=\"GG00FF\"/>"
                           "<Line x1=\"100\" y1=\"400\" x2=\"600\" y2=\"400\" Thickness=\"20\" Color=\"00a0ff\"/>"
                           "</Lines>"));
    QImage page = TenthMillimetrePage();
    ASSERT_TRUE(PrintOn(page, m_report, 0));
    EXPECT_EQ(page.pixel(300, 100), qRgb(255, 0, 0));
    // y 130 lies between the lines at 100 and 200. x 50 lies left of where the lines start at 100.
    EXPECT_EQ(page.pixel(300, 200), qRgb(0, 0, 0)) << "three digits";
    EXPECT_EQ(page.pixel(300, 300), qRgb(0, 0, 0)) << "not hexadecimal";
    EXPECT_EQ(page.pixel(300, 400), qRgb(0, 0xa0, 0xff));
    EXPECT_EQ(page.pixel(300, 130), qRgb(255, 255, 255));
    EXPECT_EQ(page.pixel(50, 100), qRgb(255, 255, 255));
}

TEST_F(ReportPrintTest, BordersMoveThePage)
{
    WriteTemplate("<Ostrel32-Report Version=\"7\" LeftBorder=\"200\" TopBorder=\"150\"><Fonts/><Bitmaps/><Texts/>"
                  "<Columns/><Lines><Line x1=\"0\" y1=\"0\" x2=\"100\" y2=\"0\" Thickness=\"10\" Color=\"0000FF\"/>"
                  "</Lines></Ostrel32-Report>");
    QImage page = TenthMillimetrePage();
    ASSERT_TRUE(PrintOn(page, m_report, 0));
    // The line from x 0 to 100 is shifted by LeftBorder 200 to x 200 to 300, and by TopBorder 150
    // downward.
    EXPECT_EQ(page.pixel(250, 150), qRgb(0, 0, 255));
    EXPECT_EQ(page.pixel(50, 0), qRgb(255, 255, 255));
    // ToPageY counts from the page's bottom edge: 1200 - 100 - 150 = 950. Line coordinates, by
    // contrast, run downward from the top border.
    EXPECT_EQ(m_report.ToPageY(100), 1200 - 100 - 150);
}

// Numbers at the ends of int in a template are brought into a page's range as they are read,
// so that no sum of them overflows.
TEST_F(ReportPrintTest, ExtremeTemplateNumbersStayInThePagesRange)
{
    const QByteArray max = "2147483647";
    const QByteArray min = "-2147483648";
    // Every number in this template is INT_MAX or INT_MIN, so any sum of two of them would
    // overflow.
    WriteTemplate("<Ostrel32-Report Version=\"0.1\" LeftBorder=\"" + max + "\" TopBorder=\"" + max +
                  "\">"
                  "<Fonts><Font FontName=\"f\" TypeFace=\"DejaVu Sans\" Size=\"" +
                  max +
                  "\"/></Fonts>"
                  "<Bitmaps><Bitmap FileName=\"none.bmp\" DPI=\"" +
                  min + "\" x=\"" + max + "\" y=\"" + min +
                  "\"/></Bitmaps>"
                  "<Lines><Line x1=\"" +
                  min + "\" y1=\"" + max + "\" x2=\"" + max + "\" y2=\"" + min + "\" Thickness=\"" + max +
                  "\"/></Lines>"
                  "<Texts><Text x=\"" +
                  max + "\" y=\"" + min +
                  "\" FontName=\"f\" Text=\"x\"/></Texts>"
                  "<Columns><Column x=\"" +
                  min + "\" y1=\"" + max + "\" y2=\"" + min + "\" LineHeight=\"" + min +
                  "\" FontName=\"f\" Text=\"x\"/></Columns>"
                  "</Ostrel32-Report>");
    QImage page = TenthMillimetrePage();
    PrintOn(page, m_report, 0);
    // Print's result is not checked, only that it returned. The TopBorder of INT_MAX was brought
    // down to 100000, as 1200 - 100000 - 100000 shows.
    EXPECT_EQ(m_report.ToPageY(100000), 1200 - 100000 - 100000);
}

TEST_F(ReportPrintTest, BitmapsInsideTheReportsFolderOnly)
{
    // This 300 by 150 pixel green bitmap is saved inside Reports, in its subfolder logos and
    // outside Reports.
    QImage green(300, 150, QImage::Format_RGB32);
    green.fill(qRgb(0, 160, 0));
    CDibSection bitmap;
    ASSERT_TRUE(bitmap.SetBitmapFromImage(green));
    ASSERT_TRUE(bitmap.SaveBmpFile(m_folder.ReportsPath() + "green.bmp"));
    ASSERT_TRUE(bitmap.SaveBmpFile(m_folder.Path() + "outside.bmp"));
    QDir().mkpath(m_folder.ReportsPath() + "logos");
    ASSERT_TRUE(bitmap.SaveBmpFile(m_folder.ReportsPath() + "logos/small.bmp"));

    // The first bitmap is anchored by its bottom-right corner and the second by its top-left. The
    // third path goes through ".." but stays inside Reports. nothing.bmp does not exist, and the
    // last three lead out of Reports.
    WriteTemplate(Template(
        "<Fonts/><Lines/><Texts/><Columns/><Bitmaps>"
        "<Bitmap FileName=\"green.bmp\" DPI=\"300\" x=\"1900\" y=\"400\" AlignX=\"Right\" AlignY=\"BOTTOM\"/>"
        "<Bitmap FileName=\"green.bmp\" DPI=\"0\" x=\"0\" y=\"500\" AlignX=\"left\" AlignY=\"top\"/>"
        "<Bitmap FileName=\"logos/../logos/small.bmp\" DPI=\"600\" x=\"1500\" y=\"800\" AlignX=\"center\" AlignY=\"center\"/>"
        "<Bitmap FileName=\"nothing.bmp\" DPI=\"300\" x=\"1200\" y=\"1000\"/>"
        "<Bitmap FileName=\"../outside.bmp\" DPI=\"300\" x=\"1200\" y=\"600\"/>"
        "<Bitmap FileName=\"..\\outside.bmp\" DPI=\"300\" x=\"1200\" y=\"600\"/>"
        "<Bitmap FileName=\"" +
        m_folder.Path().toUtf8() +
        "outside.bmp\" DPI=\"300\" x=\"1200\" y=\"600\"/>"
        "</Bitmaps>"));
    QImage page = TenthMillimetrePage();
    ASSERT_TRUE(PrintOn(page, m_report, 0));
    const QRgb green160 = qRgb(0, 160, 0);
    const QRgb white = qRgb(255, 255, 255);
    // 25.4 mm x 12.7 mm with the bottom-right corner at (1900, 400).
    EXPECT_EQ(page.pixel(1900 - 250, 400 - 125), green160);
    EXPECT_EQ(page.pixel(1898, 398), green160);
    // At 300 DPI, 300 pixels is one inch, or 254 page pixels. 1900 - 258 therefore lies left of
    // the left edge at 1646, and 400 - 131 lies above the top edge at 273.
    EXPECT_EQ(page.pixel(1900 - 258, 380), white);
    EXPECT_EQ(page.pixel(1880, 400 - 131), white);
    EXPECT_EQ(page.pixel(1905, 405), white);
    // DPI 0 draws as 72 dots per inch: 105.8 mm x 52.9 mm from (0, 500).
    EXPECT_EQ(page.pixel(1050, 1020), green160);
    // At 72 DPI the image spans 1058 by 529 pixels, so x 1066 lies right of it and y 1035 lies
    // below its bottom at 1029.
    EXPECT_EQ(page.pixel(1066, 700), white);
    EXPECT_EQ(page.pixel(500, 1035), white);
    // Centred on (1500, 800): 12.7 mm x 6.35 mm.
    EXPECT_EQ(page.pixel(1500 - 60, 800 - 28), green160);
    // At 600 DPI the image spans 127 by about 64 pixels around (1500, 800), so x 1570 lies outside
    // it.
    EXPECT_EQ(page.pixel(1500 + 70, 800), white);
    // Nothing from outside the folder.
    EXPECT_EQ(page.pixel(1300, 650), white);
    // Only the three paths outside Reports get the refusal message. The missing nothing.bmp is
    // logged by name instead.
    EXPECT_EQ(Log().count("liegt nicht im Berichtsordner"), 3) << Log().toStdString();
    EXPECT_TRUE(Log().contains("nothing.bmp"));
}

TEST(ReportBitmapPath, ResolvesInsideTheFolderOnly)
{
    CReportProgramFolder folder;
    // Backslashes become slashes and ".." segments are folded. A path that ends outside Reports,
    // is absolute, is a share or drive path, or names no file gives an empty QString.
    const struct
    {
        const char* name;
        const char* resolved; // relative to Reports/, nullptr: refused
    } cases[] = {
        {"logo.bmp", "logo.bmp"},
        {"sub\\logo.bmp", "sub/logo.bmp"},
        {"sub/../logo.bmp", "logo.bmp"},
        {"../logo.bmp", nullptr},
        {"sub/../../logo.bmp", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\share\\logo.bmp", nullptr},
        {"C:\\logo.bmp", nullptr},
        {"", nullptr},
        {".", nullptr},
    };
    for (const auto& c : cases) {
        const QString path = COsrReport::ResolveBitmapPath(QString::fromUtf8(c.name));
        EXPECT_EQ(path, c.resolved ? folder.ReportsPath() + c.resolved : QString()) << c.name;
    }
    // A link inside the folder that leads out of it.
    ASSERT_TRUE(QFile::link("/etc/hostname", folder.ReportsPath() + "link.bmp"));
    EXPECT_EQ(COsrReport::ResolveBitmapPath("link.bmp"), QString());
}

TEST_F(ReportPrintTest, FontsAndTextsFromTheTemplate)
{
    // "Big" and "big" are two fonts, since names are case-sensitive. Align words are matched
    // without regard to case. An unknown Align word gives TA_LEFT, and a missing Color gives
    // black.
    WriteTemplate(Template("<Bitmaps/><Lines/><Columns/><Fonts>"
                           "<Font FontName=\"Big\" TypeFace=\"DejaVu Sans\" Size=\"80\" Bold=\"1\" Italic=\"2\"/>"
                           "<Font FontName=\"big\" TypeFace=\"DejaVu Serif\" Size=\"40\" Bold=\"0\"/></Fonts>"
                           "<Texts><Text x=\"1\" y=\"2\" FontName=\"Big\" Text=\"a\" Align=\"RIGHT\" Color=\"123456\"/>"
                           "<Text x=\"3\" y=\"4\" Text=\"b\" Align=\"Center\"/><Text Align=\"middle\"/></Texts>"));
    QImage page = TenthMillimetrePage();
    QPainter painter(&page);
    m_report.SetDC(&painter);
    // The template is opened and the two sections are loaded step by step, without Print.
    ASSERT_TRUE(m_report.OpenReport());
    ASSERT_TRUE(m_report.LoadFonts());
    ASSERT_TRUE(m_report.LoadTexts());
    ASSERT_EQ(m_report.Fonts().size(), 2u);
    const ReportFont* big = m_report.FindFont("Big");
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(big->Font.bold());
    EXPECT_TRUE(big->Font.italic());
    EXPECT_EQ(m_report.FindFont("big")->Font.family(), "DejaVu Serif");
    // Font lookup is exact, so "BIG" matches neither font.
    EXPECT_EQ(m_report.FindFont("BIG"), nullptr);
    // The cell height (ascent and descent) is the template's size.
    EXPECT_NEAR(QFontMetricsF(big->Font).height(), 80, 2);
    // The third Text, which has only an Align attribute, is still kept.
    ASSERT_EQ(m_report.Texts().size(), 3u);
    EXPECT_EQ(m_report.Texts()[0].Alignment, TA_RIGHT);
    EXPECT_EQ(m_report.Texts()[0].Color, qRgb(0x12, 0x34, 0x56));
    EXPECT_EQ(m_report.Texts()[1].Alignment, TA_CENTER);
    EXPECT_EQ(m_report.Texts()[1].Color, qRgb(0, 0, 0));
    EXPECT_EQ(m_report.Texts()[2].Alignment, TA_LEFT);
    m_report.CloseReport();
    // After CloseReport there is no open template to read texts from.
    EXPECT_FALSE(m_report.LoadTexts()) << "needs a template";
}

TEST_F(ReportPrintTest, TextsAndColumnsInThePdf)
{
    // The twelve points alternate the substance flow between 12 and 12.5, so both number formats
    // appear.
    CalculationResults& results = m_document.Calculations[0].Results;
    ASSERT_TRUE(results.Allocate(12));
    for (int k = 0; k < 12; ++k) {
        results.FlowSubstance[k] = k % 2 ? 12.5 : 12;
        results.FlowReference[k] = 12;
        results.Delta[k] = k + 0.5;
        results.OutputMa[k] = 4 + k;
        results.AlphaSubstance[k] = 0.4123377;
        results.AlphaReference[k] = 0.4054718;
    }
    // In the template, $NAME is replaced by a document value, and an unknown name such as $NOTHING
    // disappears. "\n" in a Text starts a new line. A Column whose text carries "&" (written &amp;
    // in XML) prints one row per point from y1 down to y2, every LineHeight units. A Column
    // without "&" prints nothing.
    const QByteArray body =
        "<Bitmaps/><Lines/><Fonts><Font FontName=\"F\" TypeFace=\"DejaVu Sans\" Size=\"35\"/></Fonts>"
        "<Texts><Text x=\"0\" y=\"0\" FontName=\"F\" Text=\"Serial $SERIAL_NO $NOTHING!\"/>"
        "<Text x=\"0\" y=\"100\" FontName=\"F\" Text=\"First line\\nSecond line\"/></Texts>"
        "<Columns>"
        "<Column x=\"0\" y1=\"500\" y2=\"1000\" LineHeight=\"50\" FontName=\"F\" Text=\"S=&amp;SUB_FLOW\"/>"
        "<Column x=\"400\" y1=\"500\" y2=\"1000\" LineHeight=\"50\" FontName=\"F\" Text=\"R=&amp;REF_FLOW $SUB_FLOW_UNI\"/>"
        "<Column x=\"1000\" y1=\"500\" y2=\"1000\" LineHeight=\"50\" FontName=\"F\" Text=\"D=&amp;DELTA\"/>"
        "<Column x=\"1500\" y1=\"500\" y2=\"1000\" LineHeight=\"50\" FontName=\"F\" Text=\"M=&amp;ESK_MA\" Align=\"right\"/>"
        "<Column x=\"1600\" y1=\"500\" y2=\"600\" LineHeight=\"50\" FontName=\"F\" Text=\"A=&amp;SUB_ALPHA\"/>"
        "<Column x=\"1600\" y1=\"600\" y2=\"700\" LineHeight=\"50\" FontName=\"F\" Text=\"B=&amp;REF_ALPHA\"/>"
        "<Column x=\"1500\" y1=\"1100\" y2=\"2000\" LineHeight=\"50\" FontName=\"F\" Text=\"no placeholder\"/>"
        "</Columns>";
    // The same template is written under each language's name, so only number formatting differs
    // between the two prints.
    for (const char* language : {"en", "de"}) {
        m_folder.WriteReport(QStringLiteral("ostrel_Report_%1.xml").arg(language), Template(body));
        const QString pdf = m_folder.Path() + "columns.pdf";
        ASSERT_TRUE(CReportPrinter::PrintToPdf(pdf, m_document, 0, language));
        const QString text = PdfText(pdf);
        const bool german = QByteArray(language) == "de";
        const auto has = [&text](const QString& token) {
            // A token must stand between whitespace or the text's ends, so has("S=12") does not
            // match inside "S=12.5".
            return text.contains(QRegularExpression("(^|\\s)" + QRegularExpression::escape(token) + "(\\s|$)"));
        };
        EXPECT_TRUE(has("Serial SN-2026-004711 !")) << text.toStdString();
        EXPECT_TRUE(text.contains(QRegularExpression("First line\\s*\\n\\s*Second line"))) << text.toStdString();
        EXPECT_TRUE(has("S=12"));
        EXPECT_TRUE(has(german ? "S=12,5" : "S=12.5"));
        EXPECT_TRUE(has(german ? "R=12,0 l/h" : "R=12.0 l/h"));
        EXPECT_TRUE(has(german ? "M=4,00" : "M=4.00"));
        EXPECT_FALSE(text.contains("no placeholder"));
        EXPECT_TRUE(has(german ? "A=0,412338" : "A=0.412338")) << text.toStdString();
        EXPECT_TRUE(has(german ? "B=0,405472" : "B=0.405472")) << text.toStdString();
        // Rows 500, 550, ... 950: ten of the twelve points.
        for (int k = 0; k < 12; ++k) {
            const QString delta = "D=" + QString::number(k) + (german ? ',' : '.') + "5000";
            EXPECT_EQ(has(delta), k < 10) << delta.toStdString();
        }
        // Ten rows fit, and "S=12" also matches inside "S=12.5", so the count is one per printed
        // row.
        EXPECT_EQ(text.count(QRegularExpression("S=12")), 10);
    }
}

TEST_F(ReportPrintTest, ShippedTemplatesPrintTheSampleOrder)
{
    // No template is written here, so the print uses the templates the folder already holds.
    const struct
    {
        const char* language;
        std::vector<const char*> expected;
    } cases[] = {
        {"de",
         {"Kalibrierprotokoll",
          "SN-2026-004711",
          "M. Weber",
          "Metall-Schwebekörper-Durchflussmesser MA",
          "Messkonus K25-1",
          "Schwebekörper S25 schwer",
          "Edelstahl 1.4404",
          "23,5 mm",
          "28,0 g / 8,0 kg/l",
          "ARU-25-1",
          "Ethanol (C2H5OH) 96,0 %",
          "Wasser (H2O)",
          "40,0 °C",
          "6,5 bar über",
          "1,01325 bar abs.",
          "0,7893 kg/l betrieb",
          "Volumendurchfluss",
          "160,0 ... 1600,0 l/h",
          "12,5 / 0,0321",
          "Bitte Prüfen:",
          "Temperatur zu niedrig",
          "Temperatur möglicherweise zu hoch",
          "2.3.1.7",
          "2026.11",
          "Ethanol, Stützpunkte 1-6"}},
        {"en",
         {"Calibration Report",
          "SN-2026-004711",
          "M. Weber",
          "Metal tube variable-area flowmeter MA",
          "Metering cone K25-1",
          "Float S25 heavy",
          "Stainless steel 1.4404",
          "23.5 mm",
          "28.0 g / 8.0 kg/l",
          "Ethanol (C2H5OH) 96.0 %",
          "40.0 °C",
          "6.5 bar gauge",
          "1.01325 bar abs.",
          "0.7893 kg/l operating",
          "Volume flow",
          "141.5 ... 1415.0 l/h",
          "9.75 / 0.0298",
          "Please check:",
          "Temperature too low",
          "Temperature possibly too high",
          "2.3.1.7",
          "4.2"}},
    };
    // The PDFs and their pictures are kept in OSR_ARTIFACT_DIR after the test.
    const QString artifacts = QStringLiteral(OSR_ARTIFACT_DIR);
    ASSERT_TRUE(QDir().mkpath(artifacts));
    for (const auto& c : cases) {
        const QString pdf = artifacts + QStringLiteral("/report-sample-%1.pdf").arg(c.language);
        ASSERT_TRUE(CReportPrinter::PrintToPdf(pdf, m_document, 0, c.language)) << c.language;
        const QString text = PdfText(pdf);
        for (const char* value : c.expected)
            EXPECT_TRUE(text.contains(QString::fromUtf8(value))) << c.language << ": " << value << "\n"
                                                                 << text.toStdString();
        // The support points, one row each: flows, float position and current, every column
        // with the same number of decimals in each row.
        const bool german = QByteArray(c.language) == "de";
        // Each row lists two flows, the float position with four decimals and the current with
        // two.
        const char* const rows[] = {"160 141.5 0.1000 4.00",  "400 353.8 0.2500 6.40",    "640 566.0 0.4000 10.40",
                                    "960 849.1 0.6000 13.60", "1280 1132.0 0.8000 16.80", "1600 1415.0 1.0000 20.00"};
        for (const char* row : rows) {
            // Escaped spaces become \s+, so any run of whitespace between columns matches. For
            // German, every escaped point becomes a comma, which works because the rows contain no
            // other dots.
            QString pattern = QRegularExpression::escape(QString::fromLatin1(row)).replace("\\ ", "\\s+");
            if (german)
                pattern.replace("\\.", ",");
            EXPECT_TRUE(text.contains(QRegularExpression("(^|\\n)\\s*" + pattern + "\\s*(\\n|$)")))
                << c.language << ": " << row << "\n"
                << text.toStdString();
        }
        // One page, and its picture for a person to look at.
        const ProcessOutcome png = RunProcess(
            "pdftoppm",
            {"-png", "-r", "80", "-singlefile", pdf, artifacts + QStringLiteral("/report-sample-%1").arg(c.language)},
            30000);
        EXPECT_EQ(png.exitCode, 0) << png.output.toStdString();
        const QImage first(artifacts + QStringLiteral("/report-sample-%1.png").arg(c.language));
        // A4 at 80 DPI is 210 / 25.4 * 80 ≈ 661 by 297 / 25.4 * 80 ≈ 935 pixels.
        EXPECT_NEAR(first.width(), 661, 2); // A4 at 80 dots per inch
        EXPECT_NEAR(first.height(), 935, 2);
    }
    // Neither language's print may have logged a failed load.
    EXPECT_FALSE(Log().contains("FAILED")) << Log().toStdString();
}

// Manual input with three of its twelve rows typed: the record lists the three points and
// their range, and no row of a point nobody calibrated; with no point it says there is none.
TEST_F(ReportPrintTest, TheRecordListsOnlyThePointsWithAFlow)
{
    CalculationResults& results = m_document.Calculations[0].Results;
    ASSERT_TRUE(results.Allocate(12));
    results.ScaleType = 0;
    const double operating[] = {300, 150, 30}, reference[] = {212.7, 106.4, 21.3}, delta[] = {0.9, 0.45, 0.09},
                 current[] = {20, 12, 5.6};
    for (int k = 0; k < 3; ++k) {
        results.FlowSubstance[k] = operating[k];
        results.FlowReference[k] = reference[k];
        results.Delta[k] = delta[k];
        results.OutputMa[k] = current[k];
    }
    // A current of 4 mA would stand beside every empty row.
    for (int k = 3; k < 12; ++k)
        results.OutputMa[k] = 4;
    ASSERT_TRUE(QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR)));
    const QString pdf = QStringLiteral(OSR_ARTIFACT_DIR "/report-manual-points.pdf");
    ASSERT_TRUE(CReportPrinter::PrintToPdf(pdf, m_document, 0, "de"));
    QString text = PdfText(pdf);
    for (const char* row : {"300 212,7 0,9000 20,00", "150 106,4 0,4500 12,00", "30 21,3 0,0900 5,60"}) {
        const QString pattern = QRegularExpression::escape(QString::fromLatin1(row)).replace("\\ ", "\\s+");
        EXPECT_TRUE(text.contains(QRegularExpression("(^|\\n)\\s*" + pattern + "\\s*(\\n|$)"))) << row << "\n"
                                                                                                << text.toStdString();
    }
    // There is no 4,00 current and no 0,0000 position, so only the three typed points have rows.
    EXPECT_FALSE(text.contains(QStringLiteral("4,00"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("0,0000"))) << text.toStdString();
    // Each range runs from the first listed point to the last, here 300 down to 30.
    EXPECT_TRUE(text.contains(QStringLiteral("300,0 ... 30,0 l/h"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("212,7 ... 21,3 l/h"))) << text.toStdString();

    // With the arrays freed there are no points at all. The record says so in both places and
    // prints no unit after that text.
    CalculationResults::Free(&results);
    const QString none = QStringLiteral(OSR_ARTIFACT_DIR "/report-no-points.pdf");
    ASSERT_TRUE(CReportPrinter::PrintToPdf(none, m_document, 0, "en"));
    text = PdfText(none);
    EXPECT_EQ(text.count(QStringLiteral("no support points")), 2) << text.toStdString();
    EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("no support points\\s+l/h")))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("0.0000"))) << text.toStdString();
}

// Points the core refused are no results: the record lists the others, its ranges run from
// the first of them to the last, and it names the refusal where the order kept its code. An
// order that kept no codes (the earlier file layout, the production database) tells the
// refusal by the point's values. The selection's range, flows alone, is the operating range
// and no point: nothing calculated is printed as 0.
TEST_F(ReportPrintTest, TheRecordLeavesOutThePointsTheCoreRefused)
{
    const auto rowPattern = [](const char* row) {
        return QRegularExpression("(^|\\n)\\s*" +
                                  QRegularExpression::escape(QString::fromLatin1(row)).replace("\\ ", "\\s+") +
                                  "\\s*(\\n|$)");
    };
    CalculationResults& results = m_document.Calculations[0].Results;
    results.WarningCode = 0;
    ASSERT_TRUE(results.Allocate(5));
    // 300 refused with its code kept; 275 as the earlier layout keeps a refusal: an alpha
    // without a float position; 250 a position without a reference flow.
    results.FlowSubstance = {300, 275, 250, 225, 30};
    // A point counts as refused here if it has no reference flow. Point 1 also has no position,
    // and point 2 keeps a position of 0.8.
    results.Delta = {0, 0, 0.8, 0.7, 0.1};
    results.AlphaSubstance = {1.2, 1.1, 0.9, 0.8, 0.2};
    results.FlowReference = {0, 0, 0, 159.2, 21.3};
    results.OutputMa = {20, 18.7, 17.3, 16, 5.6};
    // This nonzero code on the first point is what lets the record name the refusal. Each loop run
    // sets it again.
    results.PointErrors[0][0] = 15;
    const struct
    {
        const char* name;
        bool codeKept;
    } cases[] = {{"code kept", true}, {"earlier layout", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        results.PointErrors[0][0] = c.codeKept ? 15 : 0;
        const QString pdf = QStringLiteral(OSR_ARTIFACT_DIR "/report-refused-points-%1.pdf").arg(c.codeKept);
        ASSERT_TRUE(QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR)));
        ASSERT_TRUE(CReportPrinter::PrintToPdf(pdf, m_document, 0, "de"));
        const QString text = PdfText(pdf);
        for (const char* row : {"225 159,2 0,7000 16,00", "30 21,3 0,1000 5,60"})
            EXPECT_TRUE(text.contains(rowPattern(row))) << row << "\n" << text.toStdString();
        // None of the three refused points gets a row, whichever way it was recognised.
        for (const char* row : {"300 0,0 0,0000 20,00", "275 0,0 0,0000 18,70", "250 0,0 0,8000 17,30"})
            EXPECT_FALSE(text.contains(rowPattern(row))) << row << "\n" << text.toStdString();
        // Ranges start at the first listed point (225 and 159.2), never at a refused point's 0.
        EXPECT_FALSE(text.contains(QStringLiteral("0,0 ..."))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("225,0 ... 30,0 l/h"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("159,2 ... 21,3 l/h"))) << text.toStdString();
        EXPECT_EQ(text.contains(QString::fromUtf8("Bitte Prüfen: Alpha-Max ausserhalb der ARU-Tabellen-Grenze")),
                  c.codeKept)
            << text.toStdString();
    }

    // The selection's two flows of a device's range.
    results.SetUncalculatedFlows({23.5, 234});
    m_report.SetLanguage("de");
    // With only the selection's two flows, the range variable comes from them, formatted with one
    // decimal.
    EXPECT_EQ(m_report.GetVariable(QStringLiteral("SUB_FLOW_RANGE"), m_document.Calculations[0]), "23,5 ... 234,0");
    const QString pdf = QStringLiteral(OSR_ARTIFACT_DIR "/report-range-only.pdf");
    ASSERT_TRUE(CReportPrinter::PrintToPdf(pdf, m_document, 0, "de"));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("23,5 ... 234,0 l/h"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("keine Stützpunkte"))) << text.toStdString();
    // No calculated value is printed as zero: not a range start, position, current or float value.
    for (const char* zero : {"0,0 ...", "0,0000", "0,00\n", "0,0 /"})
        EXPECT_FALSE(text.contains(QString::fromLatin1(zero))) << zero << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(rowPattern("234 0,0 0,0000 0,00"))) << text.toStdString();
}

// An update program installs a device database by a rename while the program runs (the float
// material renamed): the next print names the device as the file installed now does.
TEST_F(ReportPrintTest, APrintNamesTheDeviceAsTheDatabaseInstalledMeanwhile)
{
    // The global database is closed so the next Open reads the copy placed in the test folder.
    g_osrDb.Close();
    const QString installed = m_folder.Path() + "OSR32DB.mdb";
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/OSR32DB.mdb"), installed));
    ASSERT_EQ(g_osrDb.Open(), S_OK);
    const QString pdf = m_folder.Path() + "record.pdf";
    ASSERT_TRUE(CReportPrinter::PrintToPdf(pdf, m_document, 0, "de"));
    EXPECT_TRUE(PdfText(pdf).contains("Edelstahl 1.4404")) << PdfText(pdf).toStdString();

    // An empty QString means the changed copy was installed. The second print runs without closing
    // or reopening g_osrDb.
    ASSERT_EQ(InstallChangedCopy(installed, "UPDATE Mas_FloatMaterial SET Description = 'Edelstahl 1.4571' WHERE ID = "
                                            "1; INSERT INTO OSR_REVISIONS (Revision, RevisionDate) VALUES ('2027.1', "
                                            "'2027-01-15');"),
              QString());
    ASSERT_TRUE(CReportPrinter::PrintToPdf(pdf, m_document, 0, "de"));
    const QString text = PdfText(pdf);
    EXPECT_TRUE(text.contains("Edelstahl 1.4571")) << text.toStdString();
    EXPECT_FALSE(text.contains("Edelstahl 1.4404")) << text.toStdString();
    // The other tests print with the shipped database.
    g_osrDb.Close();
}

// Printing to a PDF file on a full disk fails and leaves the earlier file as it was.
TEST_F(ReportPrintTest, PdfOnAFullDiskFailsAndKeepsTheEarlierFile)
{
    // The file system is small enough for Fill to leave no room for a second PDF.
    CSmallFileSystem disk;
    const QString pdf = disk.File("report.pdf");
    ASSERT_TRUE(CReportPrinter::PrintToPdf(pdf, m_document, 0, "en"));
    const QByteArray before = ReadWholeFile(pdf).value_or(QByteArray());
    ASSERT_FALSE(before.isEmpty());
    disk.Fill(2048);
    EXPECT_FALSE(CReportPrinter::PrintToPdf(pdf, m_document, 0, "en"));
    EXPECT_EQ(ReadWholeFile(pdf).value_or(QByteArray()), before);
    // Only report.pdf is listed, so no partly written file is left beside it.
    EXPECT_EQ(QDir(disk.Path()).entryList({"report.pdf*"}, QDir::Files), QStringList{"report.pdf"});
}

TEST_F(ReportPrintTest, PrinterJobAndFailures)
{
    const QString pdf = m_folder.Path() + "printer.pdf";
    {
        // The printer lives in this block, so its destructor finishes the PDF before PdfText reads
        // it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        ASSERT_TRUE(CReportPrinter::PrintToPrinter(printer, m_document, 0, "en"));
    }
    const QString printed = PdfText(pdf);
    EXPECT_TRUE(printed.contains("Metal tube variable-area flowmeter MA")) << printed.toStdString();

    // A failing report aborts the job and leaves an earlier PDF file as it was.
    const QByteArray before = [&] {
        QFile file(pdf);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Index 5 is outside the document, so the print fails before replacing the file.
    EXPECT_FALSE(CReportPrinter::PrintToPdf(pdf, m_document, 5, "en"));
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    EXPECT_EQ(QDir(m_folder.Path()).entryList({"*.pdf*"}, QDir::Files), QStringList{"printer.pdf"});

    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(m_folder.Path() + "aborted.pdf");
    // A failing index also makes PrintToPrinter return false on a printer it was given.
    EXPECT_FALSE(CReportPrinter::PrintToPrinter(printer, m_document, 1, "en"));
}

namespace {
// Writes down what the file dialog was asked.
class CFileDialogNotifier : public CRecordingNotifier
{
public:
    // Each call records title, proposed path and filter joined by "|". The base class then
    // supplies the next queued answer.
    QString GetSaveFileName(const QString& title, const QString& path, const QString& filter) override
    {
        asked << title + QLatin1Char('|') + path + QLatin1Char('|') + filter;
        return CRecordingNotifier::GetSaveFileName(title, path, filter);
    }
    QStringList asked;
};
} // namespace

TEST(PrintTarget, WithoutAnInstalledPrinterThePrintGoesToANamedPdfFile)
{
    // With an installed printer, Choose would not go straight to the file dialog this test
    // expects.
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    // The filter is stored in the "|"-separated form and reaches the dialog unchanged.
    BuiltinStringTable().Set(IDS_PDF_FILTER, QStringLiteral("PDF (*.pdf)|*.pdf||"));
    BuiltinStringTable().Set(IDS_REPLACE_FILE, QStringLiteral("\"%1\" ersetzen?"));
    CFileDialogNotifier notifier;
    CScopedNotifier scoped(&notifier);
    PrintTargetRequest request;
    request.pdfTitle = QStringLiteral("Kein Drucker");
    request.pdfName = QStringLiteral("4711");
    // Choose stores any QPrinter it creates in owned and returns that same pointer.
    std::unique_ptr<QPrinter> owned;

    // Cancelling the file choice cancels the print. The name proposed is that of the file
    // written, so the dialog's own question about replacing it concerns that file.
    notifier.fileAnswers.push_back(QString());
    // An empty dialog answer returns nullptr. The dialog was asked once, with pdfName plus ".pdf"
    // as the proposed name.
    EXPECT_EQ(CPrintTarget::Choose(request, &owned), nullptr);
    EXPECT_EQ(notifier.asked, QStringList{"Kein Drucker|4711.pdf|PDF (*.pdf)|*.pdf||"});

    // Asking or not: without a printer the file dialog comes, and a name gets ".pdf".
    const QTemporaryDir dir;
    // askForPrinter makes no difference without a printer, and ".pdf" is appended to a bare name.
    for (const bool ask : {true, false}) {
        request.askForPrinter = ask;
        notifier.fileAnswers.push_back(dir.filePath(QStringLiteral("bericht")));
        QPrinter* printer = CPrintTarget::Choose(request, &owned);
        ASSERT_NE(printer, nullptr);
        EXPECT_EQ(printer, owned.get());
        EXPECT_EQ(printer->outputFormat(), QPrinter::PdfFormat);
        EXPECT_EQ(printer->outputFileName(), dir.filePath(QStringLiteral("bericht.pdf")));
    }
    // A name with its own extension keeps it.
    notifier.fileAnswers.push_back(dir.filePath(QStringLiteral("bericht.PDF")));
    // An extension in any case is kept and not doubled.
    EXPECT_EQ(CPrintTarget::Choose(request, &owned)->outputFileName(), dir.filePath(QStringLiteral("bericht.PDF")));
    EXPECT_TRUE(notifier.boxes.empty());

    // The file written exists: asked first under the request's caption. No goes back to the
    // dialog, and cancelling it cancels the print; Yes takes the file.
    QFile earlier(dir.filePath(QStringLiteral("bericht.pdf")));
    // The target file now exists, so the replace question comes before a printer is returned.
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    earlier.close();
    request.replaceCaption = QStringLiteral("OSTREL - Bestätigung");
    notifier.fileAnswers = {dir.filePath(QStringLiteral("bericht")), QString()};
    // IDNO reopens the dialog, and the queued empty answer then cancels the whole choice.
    notifier.answers = {IDNO};
    EXPECT_EQ(CPrintTarget::Choose(request, &owned), nullptr);
    ASSERT_EQ(notifier.boxes.size(), 1u);
    EXPECT_TRUE(notifier.boxes[0].text.contains(QDir::toNativeSeparators(dir.filePath(QStringLiteral("bericht.pdf")))))
        << qPrintable(notifier.boxes[0].text);
    EXPECT_EQ(notifier.boxes[0].caption, request.replaceCaption);
    EXPECT_EQ(notifier.boxes[0].flags, unsigned(MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2));
    notifier.fileAnswers = {dir.filePath(QStringLiteral("bericht"))};
    notifier.answers = {IDYES};
    // IDYES accepts the existing file. The question was asked again, so there are now two boxes.
    QPrinter* replacing = CPrintTarget::Choose(request, &owned);
    ASSERT_NE(replacing, nullptr);
    EXPECT_EQ(replacing->outputFileName(), dir.filePath(QStringLiteral("bericht.pdf")));
    EXPECT_EQ(notifier.boxes.size(), 2u);
    notifier.boxes.clear();

    // A printer of the printer set-up that can print is taken as it is, without a question.
    QPrinter setUp;
    // A set-up printer that can print is returned as is, and the dialog count stays the same.
    setUp.setOutputFormat(QPrinter::PdfFormat);
    setUp.setOutputFileName(dir.filePath(QStringLiteral("eingerichtet.pdf")));
    request.setUpPrinter = &setUp;
    const qsizetype asked = notifier.asked.size();
    EXPECT_EQ(CPrintTarget::Choose(request, &owned), &setUp);
    EXPECT_EQ(notifier.asked.size(), asked);

    // A set-up that took no printer (none installed) goes the way of a print without set-up.
    QPrinter empty;
    // A default QPrinter counts as no set-up, so the file dialog runs once more and a new owned
    // printer is returned.
    request.setUpPrinter = &empty;
    notifier.fileAnswers.push_back(dir.filePath(QStringLiteral("ohne")));
    QPrinter* printer = CPrintTarget::Choose(request, &owned);
    ASSERT_NE(printer, nullptr);
    EXPECT_NE(printer, &empty);
    EXPECT_EQ(printer->outputFileName(), dir.filePath(QStringLiteral("ohne.pdf")));
    EXPECT_EQ(notifier.asked.size(), asked + 1);
}
