#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <limits>
#include <sys/stat.h>
#include <tinyxml.h>

#include "CommonFilesTestSupport.h"
#include "FixedText.h"
#include "MediumNormValues.h"
#include "OrderComparison.h"
#include "OrderDocument.h"
#include "RecordingNotifier.h"
#include "ScaleRun.h"
#include "ScopedTimeZone.h"
#include "TestSupport.h"
#include "UserUnits.h"
#include "XmlFile.h"

namespace {

class OrderXmlFile : public testing::Test
{
protected:
    // A minimal order file around the given pieces.
    static QByteArray OrderFile(const QByteArray& version, const QByteArray& calculations = QByteArray(),
                                bool device = true, bool security = true)
    {
        QByteArray text = "<Ostrel32" + version + ">\n<Comission SerialNo=\"S1\" />\n" + calculations;
        if (device)
            text += "<Device DeviceDataId=\"12\" TenPercentScale=\"7\" />\n";
        if (security)
            text +=
                "<Security OverrideRuMax=\"-3\"><Revision User=\"u\" Date=\"2026-01-02 03:04:05\" Version=\"1.0.0.0\"/></Security>\n";
        return text + "</Ostrel32>\n";
    }

    bool Load(const QByteArray& content)
    {
        m_folder.Write("order.xml", content);
        return m_document.LoadXml(m_folder.File("order.xml"));
    }

    CTestFolder m_folder;
    CRecordingNotifier m_notifier;
    CScopedNotifier m_scopedNotifier{&m_notifier};
    COrderDocument m_document;
};

const QByteArray kMedia =
    "<Substance Aggregate=\"1\" Name=\"Oel\"><Temperature Value=\"20.0\"/><Pressure Value=\"1\" Reference=\"2\"/>"
    "<Density Value=\"0.9\" Reference=\"1\"/><Viscosity Value=\"3\"/><MaxFlow Value=\"100\"/></Substance>"
    "<Reference Aggregate=\"5\"><Temperature/><Pressure/><Density/><Viscosity/><MaxFlow/></Reference>";

} // namespace

TEST_F(OrderXmlFile, FullOrderRoundTrip)
{
    COrderDocument original = MakeSampleOrder();
    ASSERT_TRUE(original.SaveXml(m_folder.File("full.xml"), false));

    CUserUnits units;
    m_document.UserUnits = &units;
    CopyFixedText(m_document.UserName, "keeper");
    m_document.AccessLevel = ACCESS_EXPERT;
    ASSERT_TRUE(m_document.LoadXml(m_folder.File("full.xml")));

    // The two arrays the file does not hold come back as zeros, PressureDrop is not stored.
    ExpectSameStoredOrder(original, m_document);
    EXPECT_EQ(m_document.Calculations[0].Results.FlowSubstanceCorrected, std::vector<double>(3, 0.0));
    EXPECT_EQ(FixedTextBytes(m_document.UserName), "keeper");
    EXPECT_EQ(m_document.AccessLevel, ACCESS_EXPERT);
    EXPECT_TRUE(m_notifier.boxes.empty());

    // The user-defined units of the order came along: Grad R, psi, lb/ft³, mPa.s, gal/min.
    EXPECT_EQ(units.GetCount(), 5);
    EXPECT_GE(units.FindUnit("Grad R", QuantityKind::Temperature, 1.101, 273.15, 0), 0);
    EXPECT_GE(units.FindUnit("psi", QuantityKind::Pressure, 1.102, 0.0, 1), 0);
    EXPECT_GE(units.FindUnit("gal/min", QuantityKind::MassFlow, 1.1, 0.0, 0), 0);

    // Writing what was read gives the same bytes.
    ASSERT_TRUE(m_document.SaveXml(m_folder.File("again.xml"), false));
    EXPECT_EQ(m_folder.Read("again.xml"), m_folder.Read("full.xml"));
}

// SKT values read against the results the order holds are the block's points, as ever, so
// that any reader finds them beside those flows; values read against another run go with that
// run, where a reader of the earlier layout sees none, and come back as the block's other runs.
TEST_F(OrderXmlFile, SktValuesOfAnotherRunTravelWithTheirRun)
{
    COrderDocument original = MakeSampleOrder();
    CalculationRecord& record = original.Calculations[0];
    ScaleData& block = record.Scales[0].Data[0];
    const ScaleRun results = RunOfResults(record);
    ASSERT_FALSE(results.Empty());
    ASSERT_FALSE(block.Q.empty());
    const std::vector<double> readAt = block.Q;
    const std::vector<double> skt = block.Skt;
    ScaleRun before = results;
    before.Revision = "2025.9";
    before.Points[2] += 1.5; // another float position
    // The latest values were read against a run before; those of the results are kept besides.
    std::vector<double> latest;
    for (std::size_t k = 0; k < block.Q.size(); ++k)
        latest.push_back(11.0 + double(k));
    block.SktRun = before;
    block.Skt = latest;
    block.OtherRuns = {{results, readAt, skt}};
    ASSERT_TRUE(original.SaveXml(m_folder.File("runs.xml"), false));

    TiXmlDocument file;
    ASSERT_TRUE(file.LoadFile(QFile::encodeName(m_folder.File("runs.xml")).constData()));
    const TiXmlElement* data = file.RootElement()
                                   ->FirstChildElement("Calculation")
                                   ->FirstChildElement("scales")
                                   ->FirstChildElement("scale")
                                   ->FirstChildElement("scaledata");
    ASSERT_NE(data, nullptr);
    ASSERT_NE(data->FirstChildElement("point"), nullptr);
    EXPECT_EQ(XmlDouble(data->FirstChildElement("point"), "skt"), skt[0]) << "the results' reading";
    ASSERT_NE(data->FirstChildElement("sktrun"), nullptr);
    EXPECT_STREQ(data->FirstChildElement("sktrun")->Attribute("revision"), "2025.9");

    ASSERT_TRUE(m_document.LoadXml(m_folder.File("runs.xml")));
    const ScaleData& read = m_document.Calculations[0].Scales[0].Data[0];
    EXPECT_EQ(read.Q, readAt);
    EXPECT_EQ(read.Skt, skt);
    EXPECT_TRUE(SameRun(read.SktRun, RunOfResults(m_document.Calculations[0])))
        << "read against the results the order holds";
    ASSERT_EQ(read.OtherRuns.size(), 1u);
    EXPECT_TRUE(SameRun(read.OtherRuns[0].Run, before));
    EXPECT_FALSE(SameRun(read.OtherRuns[0].Run, RunOfResults(m_document.Calculations[0])));
    EXPECT_EQ(read.OtherRuns[0].Q, readAt);
    EXPECT_EQ(read.OtherRuns[0].Skt, latest);
    EXPECT_TRUE(m_document.Calculations[0].Scales[0].Variables.at("Title").Typed);

    ASSERT_TRUE(m_document.SaveXml(m_folder.File("again.xml"), false));
    EXPECT_EQ(m_folder.Read("again.xml"), m_folder.Read("runs.xml"));

    // Results that left as not calculated: every reading goes with its run.
    CalculationResults::Free(&m_document.Calculations[0].Results);
    m_document.Calculations[0].Scales[0].Data[0].SktRun = RunOfResults(record);
    ASSERT_TRUE(m_document.SaveXml(m_folder.File("uncalculated.xml"), false));
    COrderDocument uncalculated;
    ASSERT_TRUE(uncalculated.LoadXml(m_folder.File("uncalculated.xml")));
    const ScaleData& kept = uncalculated.Calculations[0].Scales[0].Data[0];
    EXPECT_TRUE(kept.Skt.empty());
    ASSERT_EQ(kept.OtherRuns.size(), 2u);
    EXPECT_TRUE(SameRun(kept.OtherRuns[0].Run, results));
    EXPECT_EQ(kept.OtherRuns[0].Skt, skt);
    EXPECT_EQ(kept.OtherRuns[1].Skt, latest);
}

// Every reading and text of a scale is read back with its origin: a scale's own pairs and
// texts, values read against the results the file holds, values of another run and of none
// known, the year the scale was made. A file of the earlier layout said nothing of origins:
// the plain points of a scale of its own, and its texts, are its own; those of a scale that
// shows a conversion wait to be told whether the results they were read against are current.
TEST_F(OrderXmlFile, EveryReadingAndTextOfAScaleIsReadBackWithItsOrigin)
{
    COrderDocument original = MakeSampleOrder();
    CalculationRecord& record = original.Calculations[0];
    const ScaleRun results = RunOfResults(record);
    ScaleSeriesEntry& shows = record.Scales[0];
    shows.Data[0].SktRun = results;
    shows.Data[0].Own = {{}, {1000, 600}, {77, 44}};
    shows.Data[0].OtherRuns = {{{}, {300}, {12}}};
    shows.OwnVariables = {{"MEDIUM", ScaleText{"Oel"}}, {"TAG_NO", ScaleText{""}}};
    shows.Year = "2026";
    ScaleSeriesEntry& own = original.Calculations[1].Scales[0];
    own.Data[0].Calculation = -1;
    own.Data[0].Own = {{}, {900}, {90}};
    own.Data[0].SktRun = results;
    own.Data[1].Q.clear();
    own.Data[1].Skt.clear();
    own.Variables.clear();
    own.OwnVariables = {{"DENSITY", ScaleText{"0,85 kg/l"}}};
    ASSERT_TRUE(original.SaveXml(m_folder.File("origins.xml"), false));
    const QByteArray text = m_folder.Read("origins.xml");
    EXPECT_TRUE(text.contains("points=\"run\"")) << text.toStdString();
    EXPECT_TRUE(text.contains("points=\"own\""));
    EXPECT_TRUE(text.contains("<ownpoints>"));
    EXPECT_TRUE(text.contains("<ownvariables typed=\"1\">")) << "every own text typed, an emptied one too";
    // A list with copies of the earlier layout marks its typed texts one by one, with the
    // conversion a text of one was typed beside.
    EXPECT_TRUE(text.contains("<variable name=\"Title\" value=\"Gr")) << text.toStdString();
    EXPECT_TRUE(text.contains("0\" typed=\"1\" conversion=\"0\" />"));
    EXPECT_TRUE(QString::fromLatin1(text).contains(QRegularExpression(R"(<variable name="Copy" value="FI [^"]*" />)")));

    ASSERT_TRUE(m_document.LoadXml(m_folder.File("origins.xml")));
    const ScaleSeriesEntry& readShows = m_document.Calculations[0].Scales[0];
    EXPECT_EQ(readShows.Data[0].Skt, shows.Data[0].Skt);
    EXPECT_TRUE(SameRun(readShows.Data[0].SktRun, results));
    EXPECT_EQ(readShows.Data[0].Own.Q, (std::vector<double>{1000, 600}));
    EXPECT_EQ(readShows.Data[0].Own.Skt, (std::vector<double>{77, 44}));
    ASSERT_EQ(readShows.Data[0].OtherRuns.size(), 1u);
    EXPECT_TRUE(readShows.Data[0].OtherRuns[0].Run.Empty()) << "of no run known";
    EXPECT_EQ(readShows.Data[0].OtherRuns[0].Skt, std::vector<double>{12});
    EXPECT_EQ(readShows.OwnVariables, shows.OwnVariables);
    EXPECT_EQ(readShows.Variables, shows.Variables);
    EXPECT_EQ(readShows.Year, "2026");
    const ScaleSeriesEntry& readOwn = m_document.Calculations[1].Scales[0];
    EXPECT_EQ(readOwn.Data[0].Own.Skt, std::vector<double>{90});
    EXPECT_TRUE(readOwn.Data[0].Skt.empty());
    ASSERT_EQ(readOwn.Data[0].OtherRuns.size(), 1u) << "the run's values of a scale made its own";
    EXPECT_TRUE(SameRun(readOwn.Data[0].OtherRuns[0].Run, results));
    EXPECT_EQ(readOwn.OwnVariables, own.OwnVariables);
    EXPECT_TRUE(readOwn.Variables.empty());
    ASSERT_TRUE(m_document.SaveXml(m_folder.File("origins-again.xml"), false));
    EXPECT_EQ(m_folder.Read("origins-again.xml"), text);

    // This layout before texts carried their origin: typed texts beside conversions named
    // none, and a scale's own texts were every text it showed, copies of the order's too.
    QByteArray before = text;
    before.replace("<ownvariables typed=\"1\">", "<ownvariables>").replace(" typed=\"1\" conversion=\"0\"", "");
    before.replace(" conversion=\"1\"", "").replace(" typed=\"1\"", "");
    before.replace("<scalevariables>", "<scalevariables typed=\"1\">");
    m_folder.Write("before.xml", before);
    ASSERT_TRUE(m_document.LoadXml(m_folder.File("before.xml")));
    const ScaleSeriesEntry& showsBefore = m_document.Calculations[0].Scales[0];
    EXPECT_EQ(showsBefore.Variables.at("Title").Value, shows.Variables.at("Title").Value);
    EXPECT_TRUE(showsBefore.Variables.at("Title").Typed);
    EXPECT_EQ(showsBefore.Variables.at("Title").Conversion, -1) << "told by the page that shows it";
    EXPECT_EQ(showsBefore.OwnVariables.at("MEDIUM"), (ScaleText{"Oel", false})) << "a copy of what it showed";

    // The earlier layout: plain points and texts, YEAR among them, no word of origins.
    COrderDocument earlier = MakeSampleOrder();
    ScaleSeriesEntry& earlierOwn = earlier.Calculations[1].Scales[0];
    earlierOwn.Data[0].Calculation = -1;
    earlierOwn.Data[0].Own = {{}, earlierOwn.Data[0].Q, earlierOwn.Data[0].Skt};
    earlierOwn.Data[0].Q.clear();
    earlierOwn.Data[0].Skt.clear();
    earlierOwn.Variables = {{"MEDIUM", ScaleText{"Oel", false}}, {"YEAR", ScaleText{"2019", false}}};
    ASSERT_TRUE(earlier.SaveXml(m_folder.File("earlier.xml"), false));
    QByteArray earlierText = m_folder.Read("earlier.xml");
    earlierText.replace(" points=\"run\"", "").replace(" points=\"own\"", "").replace("<ownvariables />", "");
    ASSERT_FALSE(earlierText.contains("ownvariables")) << earlierText.toStdString();
    m_folder.Write("earlier.xml", earlierText);
    ASSERT_TRUE(m_document.LoadXml(m_folder.File("earlier.xml")));
    const ScaleSeriesEntry& showsThen = m_document.Calculations[0].Scales[0];
    EXPECT_EQ(showsThen.Data[0].Skt, earlier.Calculations[0].Scales[0].Data[0].Skt);
    EXPECT_TRUE(showsThen.Data[0].SktRun.Empty()) << "told by the program that opens it";
    EXPECT_TRUE(showsThen.Data[0].Own.Skt.empty());
    const ScaleSeriesEntry& ownThen = m_document.Calculations[1].Scales[0];
    EXPECT_TRUE(ownThen.Data[0].Skt.empty());
    ASSERT_FALSE(earlierOwn.Data[0].Own.Skt.empty());
    EXPECT_EQ(ownThen.Data[0].Own.Skt, earlierOwn.Data[0].Own.Skt);
    EXPECT_EQ(ownThen.Data[0].Own.Q, earlierOwn.Data[0].Own.Q);
    EXPECT_EQ(ownThen.OwnVariables, (std::map<std::string, ScaleText>{{"MEDIUM", ScaleText{"Oel", false}}}));
    EXPECT_TRUE(ownThen.Variables.empty());
    EXPECT_EQ(ownThen.Year, "2019");
}

// A number the file spells as NaN or infinity, in any spelling the number reader takes and in
// any place the reader takes a number from: a box names the value, and the order before stays,
// its user units too. Texts that read so are texts.
TEST_F(OrderXmlFile, NonFiniteNumbersRefuseTheFileNamingTheValue)
{
    COrderDocument sample = MakeSampleOrder();
    ASSERT_TRUE(sample.SaveXml(m_folder.File("sample.xml"), false));
    const QByteArray file = m_folder.Read("sample.xml");
    // The file with the first attribute of that name after the element's start set to number
    // (TinyXML quotes a value that holds a double quote with single quotes).
    const auto withNumber = [&](const char* element, const char* attribute, const QByteArray& number) {
        const qsizetype start = file.indexOf("<" + QByteArray(element) + " ");
        const QByteArray key = " " + QByteArray(attribute) + "=";
        const qsizetype value = file.indexOf(key, start);
        EXPECT_GE(start, 0) << element;
        EXPECT_GE(value, 0) << attribute;
        const qsizetype from = value + key.size() + 1;
        return QByteArray(file).replace(from, file.indexOf(file.at(from - 1), from) - from, number);
    };
    CUserUnits units;
    const COrderDocument before = MakeSampleOrder("4711-1", 2, 1, 2);
    const struct
    {
        const char* element;
        const char* attribute;
        const char* number;
    } cases[] = {
        {"Temperature", "Value", "nan"},
        {"Temperature", "Value", "NaN"},
        {"Temperature", "Value", "-nan"},
        {"Temperature", "Value", " nan(0x7)"},
        {"Temperature", "Value", "inf"},
        {"Temperature", "Value", "-inf"},
        {"Temperature", "Value", "Infinity"},
        {"Temperature", "Value", "-INFINITY"},
        {"Temperature", "Value", "infinite"},
        {"Temperature", "Value", "1e999"},
        {"Temperature", "Value", "0x1p99999"},
        {"Density", "NormValue", "nan"},
        {"MaxFlow", "ConversionFactor", "inf"},
        {"Pressure", "ConversionOffset", "nan"},
        {"Substance", "Concentration", "nan"},
        {"Reference", "CompressibilityFactor", "inf"},
        {"Reference", "Ruppel", "nan"},
        {"Substance", "AlphaM", "-inf"},
        {"ResultData", "FlowSubstance", "nan"},
        {"ResultData", "OutputMa", "inf"},
        {"point", "q", "nan"},
        {"point", "skt", "inf"},
        {"Device", "FloatDiameter", "nan"},
        {"Device", "FloatDensity", "inf"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.element) + " " + c.attribute + "=" + c.number);
        m_document = before;
        m_document.UserUnits = &units;
        m_notifier.boxes.clear();
        EXPECT_FALSE(Load(withNumber(c.element, c.attribute, c.number)));
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        // The box names the value and shows it as the file spells it.
        const QString& text = m_notifier.boxes[0].text;
        EXPECT_TRUE(text.startsWith(QStringLiteral("Der Wert \"")) && text.contains(QString::fromLatin1(c.attribute)) &&
                    text.contains(QStringLiteral("(%1)").arg(QString::fromLatin1(c.number))) &&
                    text.endsWith(QStringLiteral("Der Auftrag wurde nicht geladen.")))
            << text.toStdString();
        EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(OrderDifference(before, m_document, OrderStore::Memory), "");
        EXPECT_EQ(units.GetCount(), 0);
    }

    // The same file with finite numbers loads, and so do names that read like those numbers.
    m_notifier.boxes.clear();
    ASSERT_TRUE(Load(file));
    ExpectSameStoredOrder(sample, m_document);
    ASSERT_TRUE(Load(withNumber("Substance", "Name", "NaN-Lauge")));
    EXPECT_EQ(FixedTextBytes(m_document.Calculations[0].Media[0].Name), "NaN-Lauge");
    ASSERT_TRUE(Load(withNumber("Substance", "Formula", "Inf")));
    EXPECT_EQ(FixedTextBytes(m_document.Calculations[0].Media[0].Formula), "Inf");
    EXPECT_TRUE(m_notifier.boxes.empty());
}

// An order holding a number the reader would refuse, wherever the file would hold it, is not
// written: an error box names the place, the file there stays as it was (or is not made) and
// no revision is added. What the writers write is what the reader takes.
TEST_F(OrderXmlFile, NumbersTheReaderWouldRefuseAreNeverWritten)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    COrderDocument sample = MakeSampleOrder();
    ASSERT_TRUE(sample.SaveXml(m_folder.File("order.xml"), false));
    const QByteArray before = m_folder.Read("order.xml");
    const struct
    {
        const char* field; // the end of what the box names
        void (*spoil)(CalculationRecord&, double);
        double number;
    } cases[] = {
        {"Substance / MaxFlow / NormValue", [](CalculationRecord& r, double n) { r.Flows[0].MaxFlow.NormValue = n; },
         inf},
        {"Substance / MaxFlow / NormValue",
         [](CalculationRecord& r, double n) { r.Flows[0].MaxFlow.NormValue = n * 1e300 * 1e10; }, 1.0},
        {"Reference / Density / Value", [](CalculationRecord& r, double n) { r.Media[1].Density.Value = n; }, nan},
        {"Substance / Viscosity / ConversionFactor",
         [](CalculationRecord& r, double n) { r.Media[0].Viscosity.ConversionFactor = n; }, -inf},
        {"Substance / CompressibilityFactor",
         [](CalculationRecord& r, double n) { r.Media[0].CompressibilityFactor = n; }, inf},
        {"Reference / Ruppel", [](CalculationRecord& r, double n) { r.Results.Ruppel[1] = n; }, -nan},
        {"Substance / AlphaM", [](CalculationRecord& r, double n) { r.Results.AlphaM[0] = n; }, nan},
        {"Results / ResultData / FlowReference", [](CalculationRecord& r, double n) { r.Results.FlowReference[1] = n; },
         nan},
        {"scales / scale / scaledata / point / skt",
         [](CalculationRecord& r, double n) { r.Scales[1].Data[0].Skt[0] = n; }, inf},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        COrderDocument order = sample;
        c.spoil(order.Calculations[1], c.number);
        m_notifier.boxes.clear();
        EXPECT_FALSE(order.SaveXml(m_folder.File("order.xml"), true));
        EXPECT_FALSE(order.SaveXml(m_folder.File("new.xml"), true));
        EXPECT_EQ(order.RevisionCount(), sample.RevisionCount());
        EXPECT_EQ(m_folder.Read("order.xml"), before);
        EXPECT_FALSE(QFileInfo::exists(m_folder.File("new.xml")));
        ASSERT_EQ(m_notifier.boxes.size(), 2u);
        const QString field = QString::fromLatin1(c.field);
        EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(
            QStringLiteral("Der Wert \"") + GetFixedText(order.Calculations[1].Name) + " / " + field + "\" ist keine "))
            << qPrintable(m_notifier.boxes[0].text);
        EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(order.FindUnstorableNumber().Field, GetFixedText(order.Calculations[1].Name) + " / " + field);
    }
    COrderDocument device = sample;
    device.Device.FloatDensity = nan;
    EXPECT_EQ(device.FindUnstorableNumber().Field, QStringLiteral("Device / FloatDensity"));
    EXPECT_TRUE(sample.FindUnstorableNumber().Field.isEmpty());
}

// A medium no medium can be, though every number of it is finite: -300 °C, a gas at 0 bar abs.
// or with a factor Z of 0, a maximum flow whose standardised value no double holds. The reader
// refuses such a file with a box that names the value, and the order before stays; no writer
// writes such an order.
TEST_F(OrderXmlFile, AMediumNoMediumCanBeIsNeitherReadNorWritten)
{
    COrderDocument sample = MakeSampleOrder();
    ASSERT_TRUE(sample.SaveXml(m_folder.File("sample.xml"), false));
    const QByteArray file = m_folder.Read("sample.xml");
    // The first conversion's operating medium is a gas, its temperature in "* Grad R".
    ASSERT_EQ(sample.Calculations[0].Media[0].Aggregate, AGGREGATE_GAS);
    // The file with an attribute of the first element of that name set to text.
    const auto with = [](QByteArray text, const char* element, const char* attribute, const QByteArray& value) {
        const qsizetype start = text.indexOf("<" + QByteArray(element) + " ");
        const QByteArray key = " " + QByteArray(attribute) + "=\"";
        const qsizetype at = text.indexOf(key, start);
        EXPECT_GE(start, 0) << element;
        EXPECT_GE(at, 0) << attribute;
        const qsizetype from = at + key.size();
        return text.replace(from, text.indexOf('"', from) - from, value);
    };
    const QString conversion = GetFixedText(sample.Calculations[0].Name) + " / Substance / ";
    const struct
    {
        const char* what;
        QByteArray file;
        const char* field;
    } files[] = {
        {"-300 degrees", with(file, "Temperature", "Value", "-300"), "Temperature\" (-300"},
        {"factor Z 0", with(file, "Substance", "CompressibilityFactor", "0"), "CompressibilityFactor\" (0"},
        {"vacuum", with(with(file, "Pressure", "Reference", "2"), "Pressure", "Value", "0"), "Pressure\" (0"},
        {"overflow", with(file, "MaxFlow", "Value", "1.7e308"), "MaxFlow\" (1"},
    };
    CUserUnits units;
    const COrderDocument before = MakeSampleOrder("4711-1", 2, 1, 2);
    for (const auto& c : files) {
        SCOPED_TRACE(c.what);
        m_document = before;
        m_document.UserUnits = &units;
        m_notifier.boxes.clear();
        EXPECT_FALSE(Load(c.file));
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_TRUE(m_notifier.boxes[0].text.startsWith("Der Wert \"" + conversion + c.field))
            << qPrintable(m_notifier.boxes[0].text);
        EXPECT_TRUE(m_notifier.boxes[0].text.contains(QString::fromUtf8("für einen Messstoff nicht möglich")));
        EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(OrderDifference(before, m_document, OrderStore::Memory), "");
        EXPECT_EQ(units.GetCount(), 0);
        // The file is fuzzed as every refused input once was.
        EXPECT_FALSE(m_document.LoadXmlBuffer(c.file.toStdString()));
    }

    // Typed on a page, standardised as the page does it: not written, the file there stays.
    const struct
    {
        const char* field;
        void (*spoil)(SubstanceData&);
    } media[] = {
        {"Temperature\" (-300", [](SubstanceData& m) { m.Temperature.Value = -300.0; }},
        {"CompressibilityFactor\" (0", [](SubstanceData& m) { m.CompressibilityFactor = 0.0; }},
        {"Pressure\" (-2",
         [](SubstanceData& m) {
             m.Pressure.Value = -2.0;
             m.Pressure.ConversionFactor = 1.0;
         }},
    };
    for (const auto& c : media) {
        SCOPED_TRACE(c.field);
        COrderDocument order = sample;
        CalculationRecord& record = order.Calculations[0];
        c.spoil(record.Media[0]);
        ComputeMediumNormValues(record.Media[0], record.Flows[0]);
        m_notifier.boxes.clear();
        EXPECT_FALSE(order.SaveXml(m_folder.File("sample.xml"), true));
        EXPECT_EQ(m_folder.Read("sample.xml"), file);
        EXPECT_EQ(order.RevisionCount(), sample.RevisionCount());
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_TRUE(m_notifier.boxes[0].text.startsWith("Der Wert \"" + conversion + c.field))
            << qPrintable(m_notifier.boxes[0].text);
        EXPECT_TRUE(order.FindUnstorableNumber().Medium);
    }
}

TEST_F(OrderXmlFile, TextsThatLookLikeCharacterReferencesComeBackAsTheyWere)
{
    // Typed text, in the remarks and in attributes; saving again must not grow it.
    for (const std::string text : {"&#x41;", "a&&#x0A;b", "&#x26;#x0A;", "&#x"}) {
        SCOPED_TRACE(text);
        COrderDocument original = MakeSampleOrder();
        CopyFixedText(original.Header.Remarks, text);
        CopyFixedText(original.Header.TagNo, text);
        ASSERT_TRUE(original.SaveXml(m_folder.File("first.xml"), false));

        CUserUnits units;
        COrderDocument loaded;
        loaded.UserUnits = &units;
        ASSERT_TRUE(loaded.LoadXml(m_folder.File("first.xml")));
        EXPECT_EQ(FixedTextBytes(loaded.Header.Remarks), text);
        EXPECT_EQ(FixedTextBytes(loaded.Header.TagNo), text);
        ASSERT_TRUE(loaded.SaveXml(m_folder.File("second.xml"), false));
        EXPECT_EQ(m_folder.Read("second.xml"), m_folder.Read("first.xml"));
    }
}

TEST_F(OrderXmlFile, WritesWindows1252WithoutDeclarationAndNumbersWithPoint)
{
    COrderDocument document = MakeSampleOrder();
    // A mass too small for six decimals, which the file writes whole.
    document.Device.FloatMass = 0.0000001;
    ASSERT_TRUE(document.SaveXml(m_folder.File("order.xml"), false));
    const QByteArray bytes = m_folder.Read("order.xml");
    EXPECT_TRUE(bytes.startsWith("<Ostrel32 Version=\"0.1\">"));
    EXPECT_FALSE(bytes.contains("<?xml"));
    EXPECT_TRUE(bytes.contains("Betrieb &quot;leicht&quot; &amp; &lt;Zusatz&gt;"));
    EXPECT_TRUE(bytes.contains("UnitName=\"* lb/ft\xB3\""));
    EXPECT_TRUE(bytes.contains("Bemerkung \xC4nderung 1"));
    EXPECT_FALSE(bytes.contains("\xC3")); // no UTF-8
    EXPECT_TRUE(bytes.contains("Concentration=\"99.500000\""));
    EXPECT_TRUE(bytes.contains("Value=\"35.750000\""));
    EXPECT_TRUE(bytes.contains("Date=\"2026-01-02 08:30:15\""));
    // A factor too small for six decimals still reads back as itself.
    EXPECT_TRUE(bytes.contains("FloatMass=\"1e-07\""));
    EXPECT_FALSE(bytes.contains("PressureDrop"));
}

TEST_F(OrderXmlFile, SavingWithRevisionAppendsOneEachTime)
{
    m_document.New();
    CopyFixedText(m_document.UserName, "Anna");
    ASSERT_TRUE(m_document.SaveXml(m_folder.File("order.xml"), true));
    ASSERT_TRUE(m_document.SaveXml(m_folder.File("order.xml"), true));
    ASSERT_EQ(m_document.RevisionCount(), 2);

    COrderDocument loaded;
    ASSERT_TRUE(loaded.LoadXml(m_folder.File("order.xml")));
    ASSERT_EQ(loaded.RevisionCount(), 2);
    for (const RevisionEntry& entry : loaded.Revisions) {
        EXPECT_EQ(FixedTextBytes(entry.User), "Anna");
        EXPECT_EQ(FixedTextBytes(entry.Version), "1.0.0.0");
        EXPECT_NE(entry.Date.wYear, 0);
    }

    // A new order: one conversion with an empty scale list and no result points; only
    // Pressure and Density carry a Reference.
    TiXmlDocument file;
    ASSERT_TRUE(LoadXmlFile(m_folder.File("order.xml"), &file));
    const TiXmlElement* root = file.FirstChildElement("Ostrel32");
    const TiXmlElement* calculation = root->FirstChildElement("Calculation");
    ASSERT_NE(calculation, nullptr);
    EXPECT_EQ(calculation->NextSiblingElement("Calculation"), nullptr);
    const TiXmlElement* scales = calculation->FirstChildElement("scales");
    ASSERT_NE(scales, nullptr);
    EXPECT_EQ(scales->FirstChild(), nullptr);
    const TiXmlElement* results = calculation->FirstChildElement("Results");
    EXPECT_STREQ(results->Attribute("NumData"), "0");
    EXPECT_EQ(results->FirstChildElement("ResultData"), nullptr);
    const TiXmlElement* substance = calculation->FirstChildElement("Substance");
    EXPECT_EQ(substance->FirstChildElement("Viscosity")->Attribute("Reference"), nullptr);
    EXPECT_EQ(substance->FirstChildElement("Temperature")->Attribute("Reference"), nullptr);
    EXPECT_STREQ(substance->FirstChildElement("Pressure")->Attribute("Reference"), "1");
    EXPECT_STREQ(substance->FirstChildElement("Density")->Attribute("Reference"), "2");
}

TEST_F(OrderXmlFile, VersionsAndRequiredElements)
{
    const struct
    {
        const char* what;
        QByteArray content;
        bool loads;
    } cases[] = {
        {"0.1", OrderFile(" Version=\"0.1\""), true},
        {"0.09 is less as text", OrderFile(" Version=\"0.09\""), true},
        {"0.2", OrderFile(" Version=\"0.2\""), false},
        {"1.0", OrderFile(" Version=\"1.0\""), false},
        {"0.1 with more text", OrderFile(" Version=\"0.1a\""), false},
        {"empty version", OrderFile(" Version=\"\""), false},
        {"no version", OrderFile(""), false},
        {"other root", "<Ostrel33 Version=\"0.1\"><Comission/><Device/><Security/></Ostrel33>", false},
        {"root names are case-sensitive", "<ostrel32 Version=\"0.1\"><Comission/><Device/><Security/></ostrel32>",
         false},
        {"no Comission", "<Ostrel32 Version=\"0.1\"><Device/><Security/></Ostrel32>", false},
        {"no Device", OrderFile(" Version=\"0.1\"", "<Calculation>" + kMedia + "</Calculation>", false), false},
        {"no Security", OrderFile(" Version=\"0.1\"", QByteArray(), true, false), false},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.what);
        m_document.New();
        CopyFixedText(m_document.UserName, "kept");
        EXPECT_EQ(Load(test.content), test.loads);
        EXPECT_EQ(FixedTextBytes(m_document.UserName), "kept");
        if (test.loads) {
            EXPECT_EQ(FixedTextBytes(m_document.Header.SerialNo), "S1");
            EXPECT_EQ(m_document.Device.TenPercentScale, 1);
            EXPECT_EQ(m_document.Security.OverrideRuMax, 1);
            ASSERT_EQ(m_document.RevisionCount(), 1);
            EXPECT_EQ(FormatSystemTime(m_document.Revisions[0].Date), "2026-01-02 03:04:05");
            EXPECT_EQ(m_document.CalculationCount(), 0);
            EXPECT_EQ(m_document.CurrentCalculation, -1);
        } else {
            EXPECT_EQ(m_document.RevisionCount(), 0); // the previous order is gone
        }
    }
    // Refusals of a parsed file show no box; a missing Device keeps what was read before.
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_FALSE(Load(OrderFile(" Version=\"0.1\"", "<Calculation>" + kMedia + "</Calculation>", false)));
    EXPECT_EQ(m_document.CalculationCount(), 1);
    EXPECT_EQ(m_document.CurrentCalculation, 0);
}

TEST_F(OrderXmlFile, UnreadableFileShowsTheFormatBoxAndKeepsTheDocument)
{
    for (const QByteArray& content :
         {QByteArray("<Ostrel32 Version=\"0.1\"><Comission>"), QByteArray(""), QByteArray("no xml at all")}) {
        m_notifier.boxes.clear();
        m_document.New();
        EXPECT_FALSE(Load(content));
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].text,
                  QString::fromUtf8("Die Datei konnte nicht geladen werden, da das Dateiformat ungültig ist."));
        EXPECT_EQ(m_notifier.boxes[0].caption, "Fehler");
        EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONSTOP));
        EXPECT_EQ(m_document.CalculationCount(), 1); // unchanged
    }
    EXPECT_FALSE(m_document.LoadXml(m_folder.File("missing.xml")));
    EXPECT_EQ(m_notifier.boxes.size(), 2u);
}

TEST_F(OrderXmlFile, BrokenPartsOfConversions)
{
    const QByteArray results =
        "<Results NumData=\"3\" ScaleType=\"2\"><ResultData FlowSubstance=\"1.5\" OutputMa=\"4\"/>"
        "<ResultData FlowSubstance=\"2.5\" OutputMa=\"20\"/></Results>";
    const QByteArray scales =
        "<scales><scale scaledefinitionfile=\"a.ska\"><scalevariables><variable name=\"n\" value=\"1\"/>"
        "<variable name=\"n\" value=\"2\"/></scalevariables>"
        "<scaledata idx=\"2\" calculation=\"9\"><point q=\"9\" skt=\"9\"/></scaledata>"
        "<scaledata idx=\"1\" subdivisions=\"4\"><point q=\"1\" skt=\"10\"/><point q=\"2\"/></scaledata>"
        "</scale></scales>";
    const QByteArray broken = "<Calculation Name=\"broken\">" + kMedia.left(kMedia.indexOf("<Reference")) +
                              "<Reference><Temperature/></Reference></Calculation>";
    ASSERT_TRUE(Load(OrderFile(" Version=\"0.1\"", "<Calculation Name=\"first\">" + kMedia + results + scales +
                                                       "</Calculation>" + broken + "<Calculation Name=\"ignored\">" +
                                                       kMedia + "</Calculation>")));
    ASSERT_EQ(m_document.CalculationCount(), 2);
    const CalculationRecord& first = m_document.Calculations[0];
    // NumData 3 with two points in the file: the two that are there.
    ASSERT_EQ(first.Results.NumData, 2);
    EXPECT_EQ(first.Results.FlowSubstance, (std::vector<double>{1.5, 2.5}));
    EXPECT_EQ(first.Results.OutputMa, (std::vector<double>{4.0, 20.0}));
    EXPECT_EQ(first.Results.FlowSubstanceCorrected, std::vector<double>(2, 0.0));
    EXPECT_EQ(first.Results.ScaleType, 2);
    EXPECT_EQ(first.Media[0].PressureReference, 2);
    EXPECT_EQ(first.Media[0].DensityReference, 1);
    EXPECT_EQ(first.Media[0].Concentration, 0.0); // missing attribute
    ASSERT_EQ(first.ScaleCount(), 1);
    const ScaleSeriesEntry& scale = first.Scales[0];
    // Block 1 names no conversion: a scale of its own, whose texts and points are its own.
    EXPECT_EQ(scale.OwnVariables.at("n"), (ScaleText{"2", false}));
    EXPECT_EQ(scale.Data[0].Calculation, -1); // untouched slot keeps Init's values
    EXPECT_TRUE(scale.Data[0].Q.empty());
    EXPECT_EQ(scale.Data[1].Calculation, 0);
    EXPECT_EQ(scale.Data[1].Subdivisions, 4);
    EXPECT_EQ(scale.Data[1].Own.Q, (std::vector<double>{1.0, 2.0}));
    EXPECT_EQ(scale.Data[1].Own.Skt, (std::vector<double>{10.0, 0.0}));

    // The broken conversion stays as far as it was read; the one after it is ignored.
    const CalculationRecord& second = m_document.Calculations[1];
    EXPECT_EQ(FixedTextBytes(second.Name), "broken");
    EXPECT_EQ(second.Flows[0].MaxFlow.Value, 100.0);
    EXPECT_EQ(second.Media[1].Aggregate, 0);
    EXPECT_EQ(second.Results.NumData, 0);
}

TEST_F(OrderXmlFile, TextsAreCutToTheirFieldsAtByteBoundaries)
{
    const QByteArray longRemarks(600, 'r');
    const QByteArray umlauts(40, '\xE4');
    ASSERT_TRUE(Load("<Ostrel32 Version=\"0.1\"><Comission ComissionNo=\"" + umlauts + "\" TagNo=\"" + umlauts + "\">" +
                     longRemarks + "</Comission><Device/><Security/></Ostrel32>"));
    EXPECT_EQ(FixedTextBytes(m_document.Header.Remarks), std::string(511, 'r'));
    EXPECT_EQ(FixedTextBytes(m_document.Header.ComissionNo), std::string(31, '\xE4'));
    EXPECT_EQ(FixedTextBytes(m_document.Header.TagNo), std::string(15, '\xE4'));

    // From the screen: one byte per character, unknown characters become "?".
    SetFixedText(m_document.Header.TagNo, QString::fromUtf8("Größe³€✓ÄÖÜäöüßxyz"));
    EXPECT_EQ(FixedTextBytes(m_document.Header.TagNo), "Gr\xF6\xDF"
                                                       "e\xB3\x80?\xC4\xD6\xDC\xE4\xF6\xFC\xDF");
    EXPECT_EQ(GetFixedText(m_document.Header.TagNo), QString::fromUtf8("Größe³€?ÄÖÜäöüß"));
}

TEST_F(OrderXmlFile, ReadsAFileOfTheWindowsForm)
{
    // Written by hand as the Windows programs write it: CRLF, tab indentation, Windows-1252.
    const QByteArray content = ReadTestData("order_windows_form.xml");
    ASSERT_TRUE(content.contains("\r\n"));
    CUserUnits units;
    m_document.UserUnits = &units;
    ASSERT_TRUE(Load(content));

    EXPECT_EQ(GetFixedText(m_document.Header.ComissionNo), QString::fromUtf8("Müller-Ölwerke 4711"));
    EXPECT_EQ(FixedTextBytes(m_document.Header.Remarks), "Bitte 2\xD7 pr\xFC"
                                                         "fen.\r\nTemperatur \xB0"
                                                         "C");
    ASSERT_EQ(m_document.CalculationCount(), 1);
    const CalculationRecord& record = m_document.Calculations[0];
    EXPECT_EQ(GetFixedText(record.Media[0].Name), QString::fromUtf8("Säure"));
    EXPECT_EQ(record.Media[0].Density.Value, 1.84);
    EXPECT_EQ(GetFixedText(record.Media[0].Density.UnitName), QString::fromUtf8("g/cm³"));
    EXPECT_EQ(GetFixedText(record.Flows[0].MaxFlow.UnitName), QString::fromUtf8("* m³/h"));
    // The reference holds the standard water's "kg/h" under a volume flow: it takes the operating
    // unit, the maximum flow of water in it (1 kg/l), and its flows, calculated in litres per
    // hour, are read in that unit.
    const FlowData& reference = record.Flows[1];
    EXPECT_EQ(GetFixedText(reference.MaxFlow.UnitName), QString::fromUtf8("* m³/h"));
    EXPECT_EQ(reference.FlowType, 2);
    EXPECT_EQ(reference.VolumeReference, 2);
    EXPECT_EQ(reference.MaxFlow.Value, 1.5);
    EXPECT_EQ(reference.MaxFlow.NormValue, 1500.0);
    ASSERT_EQ(record.Results.FlowReference.size(), 2u);
    EXPECT_DOUBLE_EQ(record.Results.FlowReference[0], 0.0011);
    EXPECT_DOUBLE_EQ(record.Results.FlowReference[1], 0.0022);
    EXPECT_EQ(record.Results.NumData, 2);
    EXPECT_EQ(record.Results.Delta, (std::vector<double>{0.5, 1.25}));
    ASSERT_EQ(record.ScaleCount(), 1);
    for (const auto& [name, text] : record.Scales[0].Variables)
        EXPECT_FALSE(text.Typed) << name << ": the earlier layout stored the text of every field";
    EXPECT_EQ(m_document.Device.FloatDensity, 8.02);
    ASSERT_EQ(m_document.RevisionCount(), 2);
    EXPECT_EQ(FormatSystemTime(m_document.Revisions[0].Date), "2004-05-17 14:03:22");
    EXPECT_EQ(GetFixedText(m_document.Revisions[1].User), QString::fromUtf8("Jörg"));
    EXPECT_EQ(FormatSystemTime(m_document.Revisions[1].Date), "0000-00-00 00:00:00"); // unreadable date
    ASSERT_EQ(units.GetCount(), 1);
    EXPECT_EQ(GetFixedText(units.GetAt(0).UnitName), QString::fromUtf8("* m³/h"));
}

TEST_F(OrderXmlFile, AFailedWriteLeavesTheOldFile)
{
    COrderDocument document = MakeSampleOrder();
    ASSERT_TRUE(document.SaveXml(m_folder.File("order.xml"), false));
    const QByteArray before = m_folder.Read("order.xml");
    ASSERT_GT(before.size(), 1000);

    CopyFixedText(document.Header.SerialNo, "changed");
    {
        CFileSizeLimit limit(512);
        EXPECT_FALSE(document.SaveXml(m_folder.File("order.xml"), true));
    }
    EXPECT_EQ(document.RevisionCount(), 3); // the revision stays in the document
    EXPECT_EQ(m_folder.Read("order.xml"), before);
    EXPECT_EQ(QDir(m_folder.Path()).entryList(QDir::Files), QStringList{"order.xml"});
    EXPECT_FALSE(document.SaveXml(m_folder.File("no-such-folder/order.xml"), false));
}

TEST_F(OrderXmlFile, EveryKeptFuzzInputLoadsWithoutHarm)
{
    const QDir folder(QString::fromUtf8(OSR_TEST_DATA_DIR) + "/fuzz/orderfile");
    const QStringList files = folder.entryList(QDir::Files);
    ASSERT_FALSE(files.isEmpty());
    for (const QString& name : files) {
        SCOPED_TRACE(name.toStdString());
        CUserUnits units;
        COrderDocument document;
        document.UserUnits = &units;
        if (document.LoadXml(folder.filePath(name))) {
            EXPECT_TRUE(document.SaveXml(m_folder.File("out.xml"), true));
        }
    }
}

TEST_F(OrderXmlFile, HostileFilesAreBounded)
{
    // Nesting deeper than any order file is refused before the parser recurses into it.
    QByteArray deep = "<Ostrel32 Version=\"0.1\"><Comission>";
    for (int i = 0; i < 100000; ++i)
        deep += "<a>";
    EXPECT_FALSE(Load(deep));
    EXPECT_EQ(m_notifier.boxes.size(), 1u);
    // Closing tags before the root do not buy nesting depth back; they make the file malformed.
    QByteArray bypass;
    for (int i = 0; i < 40000; ++i)
        bypass += "</a>";
    bypass += "<Ostrel32 Version=\"0.1\">";
    for (int i = 0; i < 40000; ++i)
        bypass += "<a>";
    EXPECT_FALSE(Load(bypass));
    EXPECT_FALSE(Load("</a><Ostrel32 Version=\"0.1\"><Comission/><Device/><Security/></Ostrel32>"));
    EXPECT_FALSE(Load("<Ostrel32 Version=\"0.1\"><Comission/><Device/><Security/></Ostrel32></a>"));
    EXPECT_EQ(m_notifier.boxes.size(), 4u);

    // A point count that no order has is not allocated.
    ASSERT_TRUE(Load(OrderFile(" Version=\"0.1\"", "<Calculation>" + kMedia +
                                                       "<Results NumData=\"2000000000\" ScaleType=\"4\"><ResultData/>"
                                                       "</Results></Calculation>")));
    ASSERT_EQ(m_document.CalculationCount(), 1);
    EXPECT_EQ(m_document.Calculations[0].Results.NumData, 0);
    EXPECT_TRUE(m_document.Calculations[0].Results.FlowSubstance.empty());
    EXPECT_EQ(m_document.Calculations[0].Results.ScaleType, 4);

    // Conversions that state the largest point count but hold no point cost nothing, and
    // written again they stay as small as they came.
    QByteArray empty;
    for (int i = 0; i < 100; ++i)
        empty += "<Calculation>" + kMedia + "<Results NumData=\"100000\"/></Calculation>";
    ASSERT_TRUE(Load(OrderFile(" Version=\"0.1\"", empty)));
    ASSERT_EQ(m_document.CalculationCount(), 100);
    EXPECT_EQ(m_document.Calculations[99].Results.NumData, 0);
    ASSERT_TRUE(m_document.SaveXml(m_folder.File("empty.xml"), false));
    EXPECT_LT(QFileInfo(m_folder.File("empty.xml")).size(), 16 * OrderFile(" Version=\"0.1\"", empty).size());

    // More conversions, points or scales than an order may hold: refused, the current order stays.
    const QByteArray fullConversion = "<Calculation>" + kMedia + "<Results NumData=\"100000\">" +
                                      QByteArray("<ResultData/>").repeated(100000) + "</Results></Calculation>";
    for (const QByteArray& tooMuch :
         {QByteArray("<Calculation>" + kMedia + "</Calculation>").repeated(1001), fullConversion.repeated(11),
          "<Calculation>" + kMedia + "<scales>" + QByteArray("<scale/>").repeated(10001) + "</scales></Calculation>",
          "<Calculation>" + kMedia + "<scales><scale><scaledata idx=\"0\">" + QByteArray("<point/>").repeated(1000001) +
              "</scaledata></scale></scales></Calculation>",
          "<Calculation>" + kMedia + "<scales><scale><scalevariables>" + QByteArray("<variable/>").repeated(100001) +
              "</scalevariables></scale></scales></Calculation>",
          // Readings of other runs cost what scales and points do.
          "<Calculation>" + kMedia + "<scales><scale><scaledata idx=\"0\">" + QByteArray("<sktrun/>").repeated(10001) +
              "</scaledata></scale></scales></Calculation>",
          "<Calculation>" + kMedia + "<scales><scale><scaledata idx=\"0\"><sktrun>" +
              QByteArray("<support/>").repeated(1000001) + "</sktrun></scaledata></scale></scales></Calculation>"}) {
        const std::size_t boxes = m_notifier.boxes.size();
        EXPECT_FALSE(Load(OrderFile(" Version=\"0.1\"", tooMuch)));
        EXPECT_EQ(m_notifier.boxes.size(), boxes + 1);
        EXPECT_EQ(m_document.CalculationCount(), 100);
    }

    // A file far larger than any order is not read at all, and neither is a FIFO, which
    // would never end.
    {
        const std::size_t boxes = m_notifier.boxes.size();
        m_folder.Write("huge.xml", OrderFile(" Version=\"0.1\"", QByteArray(33 * 1024 * 1024, ' ')));
        EXPECT_FALSE(m_document.LoadXml(m_folder.File("huge.xml")));
        ASSERT_EQ(mkfifo(QFile::encodeName(m_folder.File("fifo.xml")).constData(), 0600), 0);
        EXPECT_FALSE(m_document.LoadXml(m_folder.File("fifo.xml")));
        EXPECT_EQ(m_notifier.boxes.size(), boxes + 2);
        EXPECT_EQ(m_document.CalculationCount(), 100);
    }

    // Raw line ends read as TinyXML's own file loading reads them.
    ASSERT_TRUE(Load(
        "<Ostrel32 Version=\"0.1\"><Comission TagNo=\"a\r\nb\rc\">x\r\ny</Comission><Device/><Security/></Ostrel32>"));
    EXPECT_EQ(FixedTextBytes(m_document.Header.TagNo), "a\nb\nc");
    EXPECT_EQ(FixedTextBytes(m_document.Header.Remarks), "x\ny");
}

TEST_F(OrderXmlFile, RevisionDatesKeepTheirFieldsInEveryTimeZone)
{
    // An hour the local clock skips (written where it exists) is still a date, not "unreadable".
    CScopedTimeZone zone(kZoneWithSummerTime);
    ASSERT_TRUE(Load("<Ostrel32 Version=\"0.1\"><Comission/><Device/><Security>"
                     "<Revision User=\"a\" Date=\"2026-03-29 02:30:00\"/>"
                     "<Revision User=\"b\" Date=\"2026-10-25 02:30:00\"/></Security></Ostrel32>"));
    ASSERT_EQ(m_document.RevisionCount(), 2);
    EXPECT_EQ(FormatSystemTime(m_document.Revisions[0].Date), "2026-03-29 02:30:00");
    EXPECT_EQ(m_document.Revisions[0].Date.wDayOfWeek, 0); // a Sunday
    EXPECT_EQ(FormatSystemTime(m_document.Revisions[1].Date), "2026-10-25 02:30:00");
    ASSERT_TRUE(m_document.SaveXml(m_folder.File("again.xml"), false));
    EXPECT_TRUE(m_folder.Read("again.xml").contains("Date=\"2026-03-29 02:30:00\""));
}
