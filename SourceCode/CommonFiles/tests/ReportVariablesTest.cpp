/*
 * Checks COsrReport's variable lookup and `$` expansion against the sample report order, which the
 * fixture rebuilds for each test inside a program folder of its own. The fixture's Get sets the
 * report language before every lookup and always reads the order's first conversion, so calls can
 * switch languages freely. Most tests change one field of that conversion or its results and then
 * read the variables that depend on it. The report's language is kept apart from the program's
 * display language and strings, which the first test checks after running in both languages.
 * WrapText and the language setter are tested without the fixture.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QLocale>

#include "DeviceDatabase.h"
#include "FixedText.h"
#include "NumberFormatting.h"
#include "OsrReport.h"
#include "ReportTestSupport.h"
#include "ResourceStrings.h"

namespace {

// Gives each test a fresh sample order set on a fresh report, inside a program folder of its own.
class ReportVariablesTest : public testing::Test
{
protected:
    // SetUp runs after the members are constructed, so the folder with its templates and language
    // module already exists when the order is built.
    void SetUp() override
    {
        m_document = MakeSampleReportOrder();
        // The report keeps a pointer to m_document; m_report is declared after it and so is
        // destroyed first, which keeps the pointer valid for the report's whole life.
        m_report.SetDocument(&m_document);
    }

    // Sets the language on each call because GetVariable reads the report's current language;
    // alternating "en" and "de" lookups therefore need no further setup.
    QString Get(const char* name, const char* language)
    {
        m_report.SetLanguage(QString::fromLatin1(language));
        // The calculation is passed apart from the document, so every lookup here reads the first
        // conversion of the order.
        return m_report.GetVariable(QString::fromLatin1(name), m_document.Calculations.at(0));
    }
    // Returns a reference so that tests can change the sample conversion in place before calling
    // Get.
    CalculationRecord& Calculation() { return m_document.Calculations.at(0); }

    // Members are constructed in declaration order, so the folder exists before the document and
    // report and is removed after them.
    CReportProgramFolder m_folder;
    COrderDocument m_document;
    COsrReport m_report;
};

} // namespace

// Every variable name, with its English and German text for the sample order; German uses a
// decimal comma and its own wording.
TEST_F(ReportVariablesTest, EveryVariableInBothLanguages)
{
    // DATE rows hold nullptr and stand for today's date in the system locale's short format, in
    // both languages.
    const QString today = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat);
    // Each row gives a variable name with its expected English and German text; nullptr marks the
    // date.
    const struct
    {
        const char* name;
        const char* english;
        const char* german;
    } cases[] = {
        {"CALC_PROG_VERSION", "1.0.0.0", "1.0.0.0"},
        {"CALC_CORE_VERSION", "2.3.1.7", "2.3.1.7"},
        {"CALC_DB_VERSION", "2026.11", "2026.11"},
        {"CALC_SUBST_DB_VERSION", "4.2", "4.2"},
        {"CALC_NAME", "Ethanol, Stützpunkte 1-6", "Ethanol, Stützpunkte 1-6"},
        {"DATE", nullptr, nullptr},
        {"DEVICETYPE", "Metal tube variable-area flowmeter MA", "Metall-Schwebekörper-Durchflussmesser MA"},
        {"CONE_SIZE", "DN25", "DN25"},
        {"CONE_TYPE", "Metering cone K25-1", "Messkonus K25-1"},
        {"FLOAT_SHAPE", "Float S25 heavy", "Schwebekörper S25 schwer"},
        {"FLOAT_MATERIAL", "Stainless steel 1.4404", "Edelstahl 1.4404"},
        {"PRESSURE_DROP", "12.5", "12,5"},
        {"SERIAL_NO", "SN-2026-004711", "SN-2026-004711"},
        {"USER", "M. Weber", "M. Weber"},
        {"SUB_NAME", "Ethanol (C2H5OH) 96.0 %", "Ethanol (C2H5OH) 96,0 %"},
        {"REF_NAME", "Wasser (H2O)", "Wasser (H2O)"},
        {"SUB_TEMP_VAL", "40.0", "40,0"},
        {"REF_TEMP_VAL", "20.0", "20,0"},
        {"SUB_TEMP_UNI", "°C", "°C"},
        {"REF_TEMP_UNI", "°C", "°C"},
        {"SUB_PRESS_VAL", "6.5", "6,5"},
        {"REF_PRESS_VAL", "1.01325", "1,01325"},
        {"SUB_PRESS_UNI", "bar", "bar"},
        {"REF_PRESS_UNI", "bar", "bar"},
        {"SUB_PRESS_REF", "gauge", "über"},
        {"REF_PRESS_REF", "abs.", "abs."},
        {"SUB_DENS_VAL", "0.7893", "0,7893"},
        {"REF_DENS_VAL", "0.9982", "0,9982"},
        {"SUB_DENS_UNI", "kg/l", "kg/l"},
        {"REF_DENS_UNI", "kg/l", "kg/l"},
        {"SUB_DENS_REF", "operating", "betrieb"},
        {"REF_DENS_REF", "normal", "normal"},
        {"SUB_VISC_VAL", "1.2", "1,2"},
        {"REF_VISC_VAL", "1.0", "1,0"},
        {"SUB_VISC_UNI", "mPa s", "mPa s"},
        {"REF_VISC_UNI", "mPa s", "mPa s"},
        {"SUB_RUPPEL", "12.5", "12,5"},
        {"REF_RUPPEL", "9.75", "9,75"},
        {"SUB_ALPHAM", "0.0321", "0,0321"},
        {"REF_ALPHAM", "0.0298", "0,0298"},
        {"FLOAT_DENS", "8.0", "8,0"},
        {"FLOAT_DIAMETER", "23.5", "23,5"},
        {"FLOAT_MASS", "28.0", "28,0"},
        {"ALPHA_RU_TABLE", "ARU-25-1", "ARU-25-1"},
        {"SUB_FLOW_MAX", "1600.0", "1600,0"},
        {"REF_FLOW_MAX", "1600.0", "1600,0"},
        {"SUB_FLOW_RANGE", "160.0 ... 1600.0", "160,0 ... 1600,0"},
        {"REF_FLOW_RANGE", "141.5 ... 1415.0", "141,5 ... 1415,0"},
        {"SUB_FLOW_UNI", "l/h", "l/h"},
        {"REF_FLOW_UNI", "l/h", "l/h"},
        {"SUB_FLOW_RANGE_UNI", "l/h", "l/h"},
        {"REF_FLOW_RANGE_UNI", "l/h", "l/h"},
        {"SUB_FLOW_TYPE", "Volume flow", "Volumendurchfluss"},
        {"REF_FLOW_TYPE", "Volume flow", "Volumendurchfluss"},
        {"SUB_FLOW_REF", "", ""}, // a liquid, whatever its volume reference
        {"REF_FLOW_REF", "", ""},
        {"WARNING_CAPTION", "Please check:", "Bitte Prüfen:"},
        {"ERROR_MSG", "", ""},
        {"WARNING_MSG", "Temperature too low\nTemperature possibly too high",
         "Temperatur zu niedrig\nTemperatur möglicherweise zu hoch"},
    };
    // Guards the table's size: adding or dropping a variable without updating this count fails
    // here.
    EXPECT_EQ(std::size(cases), 59u);
    // The display language is German while the report is asked in English, so any leak of the
    // report's language into the program's shows up below.
    SetDisplayLanguage(QStringLiteral("de"));
    for (const auto& c : cases) {
        // A nullptr entry means the expected text is today's date.
        const QString english = c.english ? QString::fromUtf8(c.english) : today;
        const QString german = c.german ? QString::fromUtf8(c.german) : today;
        EXPECT_EQ(Get(c.name, "en"), english) << c.name;
        EXPECT_EQ(Get(c.name, "de"), german) << c.name;
        // "EN" must give the English text, so the language code is matched without regard to case.
        EXPECT_EQ(Get(c.name, "EN"), english) << c.name << " with an upper-case language";
    }
    // The program's own language and strings stay as they were.
    EXPECT_EQ(DisplayLanguage(), "de");
    // String 317 is the German warning caption; after the English lookups it must still come back
    // in German.
    EXPECT_EQ(LoadResString(317), QString::fromUtf8("Bitte Prüfen:"));
    // Number formatting outside the report keeps the German comma.
    EXPECT_EQ(FormatDouble(1.5), "1,5");
}

// Variable names match in any case; unknown names, and names missing the SUB_/REF_ prefix or
// carrying one they don't take, give an empty text.
TEST_F(ReportVariablesTest, NamesAreCompared)
{
    EXPECT_EQ(Get("serial_no", "en"), "SN-2026-004711");
    EXPECT_EQ(Get("Sub_Temp_Val", "de"), "40,0");
    EXPECT_EQ(Get("NOTHING", "en"), "");
    EXPECT_EQ(Get("TEMP_VAL", "en"), "") << "the media's names need their prefix";
    EXPECT_EQ(Get("SUB_SERIAL_NO", "en"), "");
    // A report that was never given a document returns empty even when it is handed a calculation.
    COsrReport withoutDocument;
    EXPECT_EQ(withoutDocument.GetVariable("SERIAL_NO", Calculation()), "");
}

// Expands `$NAME` in text: `$$` gives one `$`, a `$` with no name after it is dropped, and an
// unknown name disappears with its `$`.
TEST_F(ReportVariablesTest, ExpandVariables)
{
    // Set once here, because ExpandVariables uses the report's current language for every case.
    m_report.SetLanguage("en");
    const struct
    {
        const char* text;
        const char* expanded;
    } cases[] = {
        {"No. $SERIAL_NO by $USER.", "No. SN-2026-004711 by M. Weber."},
        {"$$", "$"},
        {"costs 5$", "costs 5"},
        {"a$NOTHING b", "a b"},
        {"$serial_no", "SN-2026-004711"},
        {"$SERIAL_NO$USER", "SN-2026-004711$USER"},
        {"$SERIAL_NO2", "SN-2026-0047112"},
        {"$SUB_FLOW_RANGE $SUB_FLOW_UNI", "160.0 ... 1600.0 l/h"},
        {"$\n", "\n"},
        {"plain text", "plain text"},
        {"", ""},
    };
    // Per the table, a digit ends a name ("$SERIAL_NO2" keeps its 2), and a `$` that directly
    // follows an expanded name is copied as text.
    for (const auto& c : cases) {
        EXPECT_EQ(m_report.ExpandVariables(QString::fromUtf8(c.text), Calculation()), QString::fromUtf8(c.expanded))
            << c.text;
    }
}

// The designation is the name, then the formula in parentheses; the formula stands alone when
// there is no name. The concentration is added with one decimal and " %" only when a formula is
// given and the value is not 100.
TEST_F(ReportVariablesTest, MediumDesignation)
{
    // Media[0] is the operating medium, which is the one SUB_NAME reads.
    SubstanceData& medium = Calculation().Media[0];
    const struct
    {
        const char* name;
        const char* formula;
        double concentration;
        const char* english;
        const char* german;
    } cases[] = {
        {"Ethanol", "C2H5OH", 100.0, "Ethanol (C2H5OH)", "Ethanol (C2H5OH)"},
        {"Ethanol", "C2H5OH", 50.0, "Ethanol (C2H5OH) 50.0 %", "Ethanol (C2H5OH) 50,0 %"},
        {"Ethanol", "", 50.0, "Ethanol", "Ethanol"},
        {"", "C2H5OH", 100.0, "C2H5OH", "C2H5OH"},
        {"", "C2H5OH", 12.5, "C2H5OH 12.5 %", "C2H5OH 12,5 %"},
    };
    for (const auto& c : cases) {
        SetFixedText(medium.Name, QString::fromUtf8(c.name));
        SetFixedText(medium.Formula, QString::fromUtf8(c.formula));
        medium.Concentration = c.concentration;
        EXPECT_EQ(Get("SUB_NAME", "en"), c.english);
        EXPECT_EQ(Get("SUB_NAME", "de"), c.german);
    }
}

// A volume reference is printed only for gases: 1 gives "normal", 2 gives "operating" and 3 gives
// nothing. A liquid gets no reference even with 1; flow type 1 is mass flow, and 0 has no text.
TEST_F(ReportVariablesTest, FlowReferenceOnlyForGases)
{
    CalculationRecord& calculation = Calculation();
    calculation.Media[0].Aggregate = AGGREGATE_GAS;
    calculation.Flows[0].VolumeReference = 1;
    EXPECT_EQ(Get("SUB_FLOW_REF", "en"), "normal");
    calculation.Media[0].Aggregate = AGGREGATE_STANDARD_GAS;
    calculation.Flows[0].VolumeReference = 2;
    EXPECT_EQ(Get("SUB_FLOW_REF", "en"), "operating");
    EXPECT_EQ(Get("SUB_FLOW_REF", "de"), "betrieb");
    calculation.Flows[0].VolumeReference = 3;
    EXPECT_EQ(Get("SUB_FLOW_REF", "en"), "");
    calculation.Media[1].Aggregate = AGGREGATE_LIQUID;
    calculation.Flows[1].VolumeReference = 1;
    EXPECT_EQ(Get("REF_FLOW_REF", "en"), "");
    calculation.Flows[0].FlowType = 1;
    EXPECT_EQ(Get("SUB_FLOW_TYPE", "de"), "Massedurchfluss");
    calculation.Flows[0].FlowType = 0;
    EXPECT_EQ(Get("SUB_FLOW_TYPE", "de"), "");
}

// Caption and message are empty when both codes are 0; an error code alone brings the caption, and
// an unknown error code gives no message.
TEST_F(ReportVariablesTest, ErrorsAndWarnings)
{
    CalculationResults& results = Calculation().Results;
    results.WarningCode = 0;
    results.ErrorCode = 0;
    EXPECT_EQ(Get("WARNING_CAPTION", "en"), "");
    EXPECT_EQ(Get("WARNING_MSG", "en"), "");

    results.ErrorCode = 5;
    EXPECT_EQ(Get("WARNING_CAPTION", "en"), "Please check:");
    EXPECT_EQ(Get("ERROR_MSG", "en"), "Ru-Min too small");
    EXPECT_EQ(Get("ERROR_MSG", "de"), "Ru-Min zu klein");
    results.ErrorCode = 99;
    EXPECT_EQ(Get("ERROR_MSG", "en"), "");

    // The long pressure warning is wrapped at 40 characters.
    results.WarningCode = 0x20;
    // Warning 0x20 is longer than 40 characters and comes back wrapped.
    const QString wrapped = Get("WARNING_MSG", "en");
    EXPECT_TRUE(wrapped.startsWith("Pressure too low (Please check with your \n")) << wrapped.toStdString();
    // A line may reach 41 characters because the break keeps the blank before the newline, as in
    // "your \n".
    for (const QString& line : wrapped.split('\n'))
        EXPECT_LE(line.size(), 41) << line.toStdString();
    // Joining the lines with spaces gives the whole warning back, so wrapping only inserts line
    // breaks.
    EXPECT_EQ(QString(wrapped).replace('\n', ' ').simplified(),
              "Pressure too low (Please check with your local DORWIG sales representative, if an application of "
              "the device is possible by taking adequate actions)");
}

// The range runs over the points that have a flow, the rows the record lists, and its unit
// follows it; without any the record says so, and names no unit. Flows asked for and not
// calculated (the selection's range of a device) are the operating medium's range only: the
// reference has no flow there, and no figure of the core's is printed as 0.
TEST_F(ReportVariablesTest, FlowRangeOfThePointsWithAFlow)
{
    // Each case lists the operating and reference flows per point, with the expected texts in the
    // order operating, reference.
    const struct
    {
        std::vector<double> operating;
        std::vector<double> reference;
        const char* english[2];
        const char* german[2];
    } cases[] = {
        {{1.35, 0.139}, {}, {"1.35 ... 0.139", "no support points"}, {"1,35 ... 0,139", "keine Stützpunkte"}},
        {{}, {}, {"no support points", "no support points"}, {"keine Stützpunkte", "keine Stützpunkte"}},
        {{1, 2, 3}, {1.5, 2.5, 3.5}, {"1.0 ... 3.0", "1.5 ... 3.5"}, {"1,0 ... 3,0", "1,5 ... 3,5"}},
        // Manual input: three of twelve rows typed, the rest left empty.
        {{300, 150, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {212.7, 106.4, 21.3, 0, 0, 0, 0, 0, 0, 0, 0, 0},
         {"300.0 ... 30.0", "212.7 ... 21.3"},
         {"300,0 ... 30,0", "212,7 ... 21,3"}},
        {{0, 0, 0}, {0, 0, 0}, {"no support points", "no support points"}, {"keine Stützpunkte", "keine Stützpunkte"}},
    };
    for (const auto& c : cases) {
        CalculationResults& results = Calculation().Results;
        // Allocate sizes the results to the operating points; zero points leaves no rows at all.
        ASSERT_TRUE(results.Allocate(static_cast<int>(c.operating.size())));
        // Flows are copied only when there are points, and the reference only when it has values
        // too. In the first case the reference keeps what Allocate made, which must count as no
        // flow.
        if (!c.operating.empty())
            results.FlowSubstance = c.operating;
        if (!c.operating.empty() && !c.reference.empty())
            results.FlowReference = c.reference;
        // Labels a failure with the case's point count.
        SCOPED_TRACE(c.operating.size());
        // The expected range unit is "l/h" exactly when the range has a "..." in it, and empty
        // otherwise.
        const auto unit = [](const char* range) {
            return QString::fromUtf8(range).contains("...") ? QStringLiteral("l/h") : QString();
        };
        EXPECT_EQ(Get("SUB_FLOW_RANGE_UNI", "en"), unit(c.english[0]));
        // The unit doesn't depend on the language, so the English range text also decides the
        // German unit.
        EXPECT_EQ(Get("REF_FLOW_RANGE_UNI", "de"), unit(c.english[1]));
        EXPECT_EQ(Get("SUB_FLOW_UNI", "de"), "l/h") << "the maximum flow keeps its unit";
        // The range runs from the first to the last point with a nonzero flow, in list order (1.35
        // ... 0.139, not sorted), and skips trailing zero rows (300 ... 30). Whole numbers get one
        // decimal, as in 1 giving "1.0".
        EXPECT_EQ(Get("SUB_FLOW_RANGE", "en"), QString::fromUtf8(c.english[0]));
        EXPECT_EQ(Get("REF_FLOW_RANGE", "en"), QString::fromUtf8(c.english[1]));
        EXPECT_EQ(Get("SUB_FLOW_RANGE", "de"), QString::fromUtf8(c.german[0]));
        EXPECT_EQ(Get("REF_FLOW_RANGE", "de"), QString::fromUtf8(c.german[1]));
    }
}

// The Ruppel number and alpha M of a conversion not calculated are left blank.
TEST_F(ReportVariablesTest, FiguresNotCalculatedAreBlank)
{
    // SetUncalculatedFlows stands for a conversion with flows but no calculation; its Ruppel
    // numbers and alpha M must print blank.
    CalculationResults& results = Calculation().Results;
    results.SetUncalculatedFlows({1.35, 0.139});
    for (const char* name : {"SUB_RUPPEL", "REF_RUPPEL", "SUB_ALPHAM", "REF_ALPHAM"})
        EXPECT_EQ(Get(name, "de"), "") << name;
    // Giving one figure a value afterwards makes that one print again.
    results.Ruppel[1] = 0.5;
    EXPECT_EQ(Get("REF_RUPPEL", "de"), "0,5");
}

TEST_F(ReportVariablesTest, LookupsThatFindNothing)
{
    // Device type 99 is not in the sample database, so its description is empty.
    m_document.Device.DeviceTypeId = 99;
    EXPECT_EQ(Get("DEVICETYPE", "en"), "");
    // A language the database has no texts for.
    EXPECT_EQ(Get("CONE_TYPE", "fr"), "");
}

// The record prints the float data the conversion's results were calculated with: those it
// keeps of its run, whatever the order's device or the database installed now hold. A
// conversion of the earlier layout keeps none: with its own float data the order's are the
// run's inputs; with the standard data they are not known, not even from a database installed
// under the revision its results name (it may have changed in place since), and the device's
// (which the device page fills from the database installed now) never give them: blank.
// A conversion without results prints the order's device.
TEST_F(ReportVariablesTest, FloatDataOfTheStateTheResultsWereCalculatedWith)
{
    // Device 205 comes from the sample database; its standard data and revision are read so the
    // cases can compare against the state installed now.
    constexpr int kDevice = 205;
    StandardDeviceData installed;
    ASSERT_TRUE(g_osrDb.GetStandardData(kDevice, &installed));
    const QString installedRevision = g_osrDb.Revision();
    // "?" would mean the database reports no revision, and the cases need a real one.
    ASSERT_NE(installedRevision, "?");
    const QString other = QStringLiteral("2025.1");
    DeviceSelection& device = m_document.Device;
    device.DeviceDataId = kDevice;
    const double kept = 31.0;
    // The device's float mass is 1.5 times the installed one, so a printed mass shows whether it
    // came from the device or the database.
    const double devices = installed.FloatMass * 1.5;
    const struct
    {
        const char* what;
        bool keptByTheConversion;
        int useStandardData;
        QString revision;
        QString mass;
        QString alphaRuTable;
    } cases[] = {
        {"kept, another state installed", true, 1, other, QStringLiteral("31.0"), QStringLiteral("ARU-KEPT")},
        {"kept, the same state installed", true, 1, installedRevision, QStringLiteral("31.0"),
         QStringLiteral("ARU-KEPT")},
        {"kept, own float data", true, 0, other, QStringLiteral("31.0"), QStringLiteral("ARU-KEPT")},
        {"none kept, the revision installed", false, 1, installedRevision, QString(), QString()},
        {"none kept, another state installed", false, 1, other, QString(), QString()},
        {"none kept, no revision", false, 1, QString(), QString(), QString()},
        {"none kept, own float data", false, 0, other, FormatDouble(devices, '.'), QStringLiteral("ARU-DEVICE")},
    };
    for (const auto& c : cases) {
        // Names the case in any failure.
        SCOPED_TRACE(c.what);
        // What the device page leaves in the order: the float data of some state or its own.
        device.UseStandardData = c.useStandardData;
        // The order's device is reset on each pass, since a case changes UseStandardData.
        SetFixedText(device.AlphaRuTable, QStringLiteral("ARU-DEVICE"));
        device.FloatDiameter = 23.5;
        device.FloatMass = devices;
        device.FloatDensity = 8.0;
        CalculatedFloat& calculated = Calculation().Float;
        // The kept float data is cleared first, so nothing carries over from the case before.
        calculated = CalculatedFloat{};
        if (c.keptByTheConversion) {
            calculated.Known = true;
            CopyFixedText(calculated.AlphaRuTable, "ARU-KEPT");
            calculated.FloatDiameter = 20.0;
            calculated.FloatMass = kept;
            calculated.FloatDensity = 7.9;
        }
        // The revision the conversion's results name; with kept data it changes nothing, and
        // without kept data and with standard data the mass stays blank for any revision.
        SetFixedText(Calculation().DbVersion, c.revision);
        EXPECT_EQ(Get("FLOAT_MASS", "en"), c.mass);
        EXPECT_EQ(Get("ALPHA_RU_TABLE", "en"), c.alphaRuTable);
        // Diameter and density are blank in exactly the cases where the mass is blank.
        EXPECT_EQ(Get("FLOAT_DIAMETER", "en").isEmpty(), c.mass.isEmpty());
        EXPECT_EQ(Get("FLOAT_DENS", "en").isEmpty(), c.mass.isEmpty());
    }

    // Without results: the order's device as it stands.
    device.UseStandardData = 1;
    Calculation().Float = CalculatedFloat{};
    SetFixedText(Calculation().DbVersion, other);
    // With its results freed, the conversion prints the order's device even under standard data.
    CalculationResults::Free(&Calculation().Results);
    // The dot separator matches the English report.
    EXPECT_EQ(Get("FLOAT_MASS", "en"), FormatDouble(devices, '.'));
    EXPECT_EQ(Get("ALPHA_RU_TABLE", "en"), "ARU-DEVICE");
}

// With the English module gone, texts fall back to the built-in German ("über") while numbers
// still use the English dot, and the log names the missing file.
TEST_F(ReportVariablesTest, MissingLanguageModuleKeepsTheBuiltInStrings)
{
    ASSERT_TRUE(QFile::remove(m_folder.Path() + "ostrel_en.lng"));
    EXPECT_EQ(Get("SUB_PRESS_REF", "en"), QString::fromUtf8("über"));
    EXPECT_EQ(Get("SUB_PRESS_VAL", "en"), "6.5");
    EXPECT_TRUE(m_folder.LogText().contains("ostrel_en.lng")) << m_folder.LogText().toStdString();
}

// Breaks after a blank and keeps that blank at the line's end, cuts a word longer than the width
// hard at the width, starts counting again at each existing newline, and drops trailing blanks and
// newlines. A word exactly as wide as the width stays whole.
TEST(ReportWrapText, Cases)
{
    const QString sixty(60, 'x');
    const struct
    {
        QString text;
        int width;
        QString wrapped;
    } cases[] = {
        {sixty, 40, QString(40, 'x') + '\n' + QString(20, 'x')},
        {"short text  \n ", 40, "short text"},
        {"one two three four", 8, "one two \nthree \nfour"},
        {"one\ntwo three four five", 10, "one\ntwo three \nfour five"},
        {"abcdefghij", 10, "abcdefghij"},
        {"", 40, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(COsrReport::WrapText(c.text, c.width), c.wrapped) << c.text.toStdString();
}

// The default language is "de"; SetLanguage keeps the first two characters, and a shorter code is
// kept as given.
TEST(ReportLanguage, TakesTwoCharacters)
{
    COsrReport report;
    EXPECT_EQ(report.GetLanguage(), "de");
    report.SetLanguage("english");
    EXPECT_EQ(report.GetLanguage(), "en");
    report.SetLanguage("e");
    EXPECT_EQ(report.GetLanguage(), "e");
}
