#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <csignal>
#include <cstring>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

#include "ConnectionString.h"
#include "DataLink.h"
#include "EndRequests.h"
#include "ExternalProgramList.h"
#include "FixedText.h"
#include "LoadDataDlg.h"
#include "MainStatusBar.h"
#include "MainWindowFixture.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "OsrProductionDb.h"
#include "PageResults.h"
#include "PageSubstance.h"
#include "ProductionDbTestSupport.h"
#include "SerialNumber.h"
#include "SqlHelpers.h"
#include "UserUnits.h"

namespace {

class FileCommandsTest : public CMainWindowFixture
{
protected:
    // An order file in the test's folder.
    QString WriteOrderFile(const QString& name, COrderDocument order)
    {
        const QString path = m_files.File(name);
        EXPECT_TRUE(order.SaveXml(path, false));
        return path;
    }

    // The question of File New answered with Yes.
    void NewOrder()
    {
        m_notifier.answers.push_back(IDYES);
        TriggerMenu(ID_FILE_NEW);
    }

    QString LastBoxText() const { return m_notifier.boxes.empty() ? QString() : m_notifier.boxes.back().text; }

    // The first line of the record printed to a PDF file that starts with the label.
    QString PrintedLine(const QString& name, const QString& label)
    {
        m_notifier.fileAnswers.push_back(m_files.File(name));
        TriggerMenu(ID_FILE_PRINT);
        EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), m_files.File(name + ".pdf"), "-"});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        const QStringList lines = QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\n');
        for (const QString& line : lines)
            if (line.trimmed().startsWith(label))
                return line.simplified();
        ADD_FAILURE() << label.toStdString() << " not printed";
        return QString();
    }

    // The results page's division calculated for the current order.
    void Calculate()
    {
        ClickCommand(0x3F06);
        CPageResults& results = Dialog().PageResults();
        auto* division = Child<QAbstractButton>(&results, CPageResults::IDC_DIVISION);
        QTest::mouseClick(division->isChecked() ? Child<QAbstractButton>(&results, CPageResults::IDC_CALCULATE)
                                                : division,
                          Qt::LeftButton);
        ProcessEvents();
    }

    // The current order saved by File Save under the name, read back: its first conversion,
    // with the reference's flow as the file writes it (reading the file would take it anew).
    CalculationRecord SavedConversion(const QString& name)
    {
        const QString file = m_files.File(name + ".xml");
        m_notifier.fileAnswers.push_back(file);
        TriggerMenu(ID_FILE_SAVE);
        COrderDocument saved;
        EXPECT_TRUE(saved.LoadXml(file));
        if (saved.Calculations.empty())
            return {};
        CalculationRecord conversion = saved.Calculations.at(0);
        const QString text = QString::fromLatin1(m_files.Read(name + ".xml"));
        const qsizetype reference = text.indexOf(QStringLiteral("<Reference "));
        const qsizetype maxFlow = text.indexOf(QStringLiteral("<MaxFlow "), reference);
        const auto attribute = [&](qsizetype from, const QString& attributeName) {
            const QString key = ' ' + attributeName + "=\"";
            const qsizetype start = text.indexOf(key, from) + key.size();
            return text.mid(start, text.indexOf('"', start) - start);
        };
        FlowData& flow = conversion.Flows[1];
        flow.FlowType = attribute(reference, QStringLiteral("FlowType")).toInt();
        flow.VolumeReference = attribute(reference, QStringLiteral("VolumeReference")).toInt();
        flow.MaxFlow.Value = attribute(maxFlow, QStringLiteral("Value")).toDouble();
        flow.MaxFlow.NormValue = attribute(maxFlow, QStringLiteral("NormValue")).toDouble();
        flow.MaxFlow.ConversionFactor = attribute(maxFlow, QStringLiteral("ConversionFactor")).toDouble();
        SetFixedText(flow.MaxFlow.UnitName, attribute(maxFlow, QStringLiteral("UnitName")));
        return conversion;
    }

    // The user types the name without its extension over a file written before (`existing`),
    // answers the question about replacing it with No, then runs the command again and says
    // Yes. The file stays as it was after No.
    void AnswerNoThenYesToReplacing(int command, const QString& typed, const QString& existing)
    {
        m_files.Write(existing, "earlier");
        m_notifier.fileAnswers.push_back(m_files.File(typed));
        m_notifier.answers.push_back(IDNO);
        TriggerMenu(command);
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(LastBoxText(), QStringLiteral("Die Datei \"%1\" ist bereits vorhanden.\nWollen Sie sie ersetzen?")
                                     .arg(m_files.File(existing)));
        EXPECT_EQ(m_notifier.boxes.back().flags & 0xF0, unsigned(MB_ICONQUESTION));
        EXPECT_EQ(m_files.Read(existing), QByteArray("earlier"));

        m_notifier.fileAnswers.push_back(m_files.File(typed));
        m_notifier.answers.push_back(IDYES);
        TriggerMenu(command);
        EXPECT_EQ(m_notifier.boxes.size(), 2u);
    }

    // Save to database of the order under the number the order page composes from its data,
    // which the order keeps; the number comes back.
    QString SaveToDatabase(COrderDocument& order)
    {
        const QString serialNo =
            ComposeSerialNumber(GetFixedText(order.Header.ComissionNo), GetFixedText(order.Header.PositionNo),
                                GetFixedText(order.Header.SubPositionNo), GetFixedText(order.Header.RevisionIndex));
        SetFixedText(order.Header.SerialNo, serialNo);
        UseOrder(order);
        TriggerMenu(ID_SAVE_TO_DATABASE);
        return serialNo;
    }

    // How many times the start-up warned that the production database cannot be opened, in
    // either language.
    int ProductionDatabaseWarnings() const
    {
        int warnings = 0;
        for (const auto& box : m_notifier.boxes)
            warnings += box.text.startsWith(QStringLiteral("Die Produktionsdatenbank konnte nicht geöffnet werden.")) ||
                                box.text.startsWith(QStringLiteral("The production database could not be opened."))
                            ? 1
                            : 0;
        return warnings;
    }

    // Water denser than the float in the sample order: calculated, saved, stored in the
    // production database of the connection (empty: an SQLite file) and read back, saved again
    // and handed to another program; every file opens.
    void CalculateSaveStoreAndHandOverADenseMedium(const QString& connection);

    CTestFolder m_files;
};

TEST_F(FileCommandsTest, SavedOrderOpensAgainAsItWasWithOneMoreRevision)
{
    ASSERT_TRUE(StartMainWindow());
    const COrderDocument order = MakeSampleOrder("SN 4711", 1, 2, 3);
    UseOrder(order);
    const QString path = m_files.File("Auftrag 4711.xml");
    m_notifier.fileAnswers.push_back(m_files.File("Auftrag 4711"));
    TriggerMenu(ID_FILE_SAVE);
    ASSERT_TRUE(QFileInfo::exists(path)) << "the default extension is added";
    EXPECT_EQ(g_orderDocument.RevisionCount(), order.RevisionCount() + 1);

    NewOrder();
    EXPECT_EQ(g_orderDocument.CalculationCount(), 1);
    EXPECT_EQ(GetFixedText(g_orderDocument.Header.SerialNo), QString());
    EXPECT_EQ(GetFixedText(g_orderDocument.UserName), QStringLiteral("Prüfer")) << "New keeps the user";

    m_notifier.fileAnswers.push_back(path);
    TriggerMenu(ID_FILE_OPEN);
    COrderDocument expected = order;
    expected.AddRevision(&g_orderDocument.Revisions.back());
    EXPECT_EQ(OrderDifference(expected, g_orderDocument, OrderStore::OrderFile), "");
    EXPECT_EQ(Dialog().GetVisiblePage(), &Dialog().PageOrder());
}

// The save dialog asks about the name as typed; the file written has ".xml" added, so the
// question about replacing it is asked for that name.
TEST_F(FileCommandsTest, SaveAsksBeforeReplacingTheFileWithTheAddedExtension)
{
    ASSERT_TRUE(StartMainWindow());
    UseOrder(MakeSampleOrder("SN 4712", 1, 1, 1));
    const QString path = m_files.File("Auftrag 4712.xml");
    ASSERT_NO_FATAL_FAILURE(AnswerNoThenYesToReplacing(ID_FILE_SAVE, "Auftrag 4712", "Auftrag 4712.xml"));
    COrderDocument saved;
    ASSERT_TRUE(saved.LoadXml(path));
    EXPECT_EQ(GetFixedText(saved.Header.SerialNo), QStringLiteral("SN 4712"));

    // A name with its extension was asked about by the dialog itself; a new name asks nothing.
    m_notifier.fileAnswers.push_back(path);
    TriggerMenu(ID_FILE_SAVE);
    m_notifier.fileAnswers.push_back(m_files.File("Auftrag 4713"));
    TriggerMenu(ID_FILE_SAVE);
    EXPECT_EQ(m_notifier.boxes.size(), 2u);
    EXPECT_TRUE(QFileInfo::exists(m_files.File("Auftrag 4713.xml")));
}

// The medium page shows each order in its own units: a temperature in a unit the program does
// not list is neither taken for the previous order's unit nor saved in it.
TEST_F(FileCommandsTest, AnOrderKeepsItsOwnTemperatureUnitAfterAnotherOrder)
{
    ASSERT_TRUE(StartMainWindow());
    const auto orderAt = [this](const char* name, double value, int unitIndex, double offset, const char* unit) {
        COrderDocument order;
        EXPECT_TRUE(order.LoadXml(QStringLiteral(OSR_BIN_DIR "/SampleOrder.xml")));
        PhysicalValue& temperature = order.Calculations[0].Media[0].Temperature;
        temperature.Value = value;
        temperature.UnitIndex = unitIndex;
        temperature.ConversionFactor = 0.555556;
        temperature.ConversionOffset = offset;
        temperature.NormValue = temperature.ComputeNormValue();
        CopyFixedText(temperature.UnitName, unit);
        return WriteOrderFile(QString::fromLatin1(name), order);
    };
    const QString fahrenheit = orderAt("F.xml", 68.0, 3, 255.0, "F");
    const QString rankine = orderAt("R.xml", 527.67, 4, 0.0, "R");
    CPageSubstance& page = Dialog().PageSubstance();
    auto* unit = Child<QComboBox>(&page, CPageSubstance::IDC_TEMPERATURE_UNIT);
    auto* edit = Child<QLineEdit>(&page, CPageSubstance::IDC_TEMPERATURE);

    m_notifier.fileAnswers.push_back(fahrenheit);
    TriggerMenu(ID_FILE_OPEN);
    ClickCommand(0x3F03);
    ASSERT_EQ(unit->currentText(), QStringLiteral("F"));
    m_notifier.fileAnswers.push_back(rankine);
    TriggerMenu(ID_FILE_OPEN);
    ClickCommand(0x3F03);
    EXPECT_EQ(unit->currentText(), QStringLiteral("R"));
    EXPECT_EQ(edit->text(), QStringLiteral("527,67"));
    const QString norm = Child<QLabel>(&page, CPageSubstance::IDC_TEMPERATURE_NORM)->text();
    EXPECT_TRUE(norm.startsWith(QStringLiteral("293,15"))) << qPrintable(norm);
    SaveScreenshot(QStringLiteral("substance-page-unlisted-unit"));

    m_notifier.fileAnswers.push_back(m_files.File("saved.xml"));
    TriggerMenu(ID_FILE_SAVE);
    COrderDocument saved;
    ASSERT_TRUE(saved.LoadXml(m_files.File("saved.xml")));
    const PhysicalValue& temperature = saved.Calculations[0].Media[0].Temperature;
    EXPECT_EQ(GetFixedText(temperature.UnitName), QStringLiteral("R"));
    EXPECT_EQ(temperature.UnitIndex, 4);
    EXPECT_EQ(temperature.Value, 527.67);
    EXPECT_NEAR(temperature.NormValue, 293.15, 0.01);

    // The next order in a listed unit shows that unit, and R is no longer offered.
    m_notifier.fileAnswers.push_back(fahrenheit);
    TriggerMenu(ID_FILE_OPEN);
    ClickCommand(0x3F03);
    EXPECT_EQ(unit->currentText(), QStringLiteral("F"));
    EXPECT_EQ(unit->findText(QStringLiteral("R")), -1);
}

// The reference medium takes the operating medium's maximum flow with its unit, a listed one
// or the user's own: the record prints both in that unit, the file holds the reference's with
// its unit, factors and a standardised value that belong together, and the reference's
// results come in that unit too. A record without points names no unit after saying so.
// The reference keeps the unit, flow type and volume reference chosen for it: its maximum flow
// is the operating one in them, on the page, the record and in the file, also after a unit or
// a volume reference is chosen on the reference's page and the operating page is stored again.
TEST_F(FileCommandsTest, TheReferenceTakesTheMaximumFlowInItsOwnUnit)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    CUserUnits units;
    units.AddUnit("Lpm", QuantityKind::VolumeFlow, 60.0, 0.0, 0);
    ASSERT_TRUE(units.Save(ProgramFolder() + "UserUnits.xml"));
    ASSERT_TRUE(StartMainWindow({QStringLiteral(OSR_BIN_DIR "/SampleOrder.xml")}));
    CPageSubstance& page = Dialog().PageSubstance();
    // Water against the same water, whose flows are in l/h.
    const struct
    {
        const char* label;
        const char* operatingUnit; // picked on the operating page, "" keeps it
        const char* typed;
        const char* referenceUnit; // picked on the reference's page, "" keeps it
        QString printed;           // the reference's maximum flow as the record gives it
        double value;              // in the file
        const char* unit;
    } cases[] = {
        {"m³/h over l/h", "m³/h", "2", "", "2,0 m³/h 2000,0 l/h", 2000.0, "l/h"},
        {"a user unit", "* Lpm", "33,3", "", "33,3 * Lpm 1998,0 l/h", 1998.0, "l/h"},
        {"m³/h chosen for the reference", "", "", "m³/h", "33,3 * Lpm 1,998 m³/h", 1.998, "m³/h"},
        {"kept through the operating page", "", "30", "", "30,0 * Lpm 1,8 m³/h", 1.8, "m³/h"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ClickCommand(0x3F03);
        if (*c.operatingUnit)
            PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_FLOW_UNIT), QString::fromUtf8(c.operatingUnit));
        if (*c.typed)
            TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_MAX_FLOW), QString::fromLatin1(c.typed));
        ClickCommand(0x3F04);
        if (*c.referenceUnit)
            PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_FLOW_UNIT), QString::fromUtf8(c.referenceUnit));
        EXPECT_EQ(Child<QComboBox>(&page, CPageSubstance::IDC_FLOW_UNIT)->currentText(), QString::fromUtf8(c.unit));
        ClickCommand(0x3F01);

        const QString name = QString::number(&c - cases);
        EXPECT_EQ(PrintedLine("max" + name, QStringLiteral("Durchfluss max.")), "Durchfluss max. " + c.printed);
        const CalculationRecord conversion = SavedConversion("gespeichert" + name);
        const FlowData& reference = conversion.Flows[1];
        EXPECT_EQ(GetFixedText(reference.MaxFlow.UnitName), QString::fromUtf8(c.unit));
        // The file keeps six decimals.
        EXPECT_NEAR(reference.MaxFlow.Value, c.value, 1e-6);
        EXPECT_NEAR(reference.MaxFlow.NormValue, c.value * reference.MaxFlow.ConversionFactor * 0.9982, 1e-6);
        EXPECT_EQ(reference.FlowType, 2);
    }

    // Calculated: the reference's flows are in its unit, the same volumes as the operating ones.
    Calculate();
    ASSERT_EQ(g_orderDocument.Calculations.at(0).Results.NumData, 10);
    EXPECT_EQ(PrintedLine(QStringLiteral("gerechnet"), QStringLiteral("Messbereich")).toStdString(),
              "Messbereich 30,0 ... 3,0 * Lpm 1,8 ... 0,18 m³/h");
}

// Air at 300 m³/h: a volume reference chosen for either medium converts the reference's
// maximum flow through the reference air's densities (1.013 bar abs., 20 °C: 273/293 of the
// operating volume at normal conditions), and both choices stay.
TEST_F(FileCommandsTest, TheReferenceKeepsTheVolumeReferenceChosenForIt)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow({QStringLiteral(OSR_BIN_DIR "/SampleOrderAir.xml")}));
    CPageSubstance& page = Dialog().PageSubstance();
    const struct
    {
        const char* label;
        bool operatingPage;          // else the reference's page
        const char* volumeReference; // picked, "" keeps it
        const char* unit;            // picked, "" keeps it
        const char* typed;           // on the operating page, "" keeps it
        double value;                // the reference's maximum flow
        const char* referenceUnit;
        int referenceVolume;
    } cases[] = {
        {"operating volume of the operating air", true, "betrieb", "", "", 300.0 * 273.0 / 293.0, "m³/h", 1},
        {"operating volume and l/min for the reference", false, "betrieb", "l/min", "", 5000.0, "l/min", 2},
        {"another maximum flow", true, "", "", "250", 250000.0 / 60.0, "l/min", 2},
        {"normal volume of the operating air", true, "normal", "", "", 250000.0 / 60.0 * 293.0 / 273.0, "l/min", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        ClickCommand(c.operatingPage ? 0x3F03 : 0x3F04);
        if (*c.volumeReference)
            PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_VOLUME_REFERENCE), c.volumeReference);
        if (*c.unit)
            PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_FLOW_UNIT), QString::fromUtf8(c.unit));
        if (*c.typed)
            TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_MAX_FLOW), QString::fromLatin1(c.typed));
        ClickCommand(0x3F01);

        const QString name = QString::number(&c - cases);
        const FlowData reference = SavedConversion("luft" + name).Flows[1];
        EXPECT_NEAR(reference.MaxFlow.Value, c.value, 1e-6);
        EXPECT_EQ(GetFixedText(reference.MaxFlow.UnitName), QString::fromUtf8(c.referenceUnit));
        EXPECT_EQ(reference.VolumeReference, c.referenceVolume);
        const QString line = PrintedLine("luft" + name, QStringLiteral("Durchfluss max."));
        EXPECT_TRUE(line.endsWith(' ' + FormatDouble(c.value) + ' ' + QString::fromUtf8(c.referenceUnit)))
            << line.toStdString();
    }
}

// Orders of the earlier layout, whose reference holds the standard medium's "kg/h" under a
// volume flow, and orders with the number alone copied: opened and printed without a look at
// the operating page, the reference's maximum flow is the operating one in the reference's
// unit; calculated, its flows are in that unit on the screen, the record and in the file.
TEST_F(FileCommandsTest, AnOrderOfTheEarlierLayoutGivesTheReferenceFlowsInTheirUnit)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow());
    const auto sample = [](const char* file) {
        COrderDocument order;
        EXPECT_TRUE(order.LoadXml(QStringLiteral(OSR_BIN_DIR "/") + file));
        return order;
    };
    // The operating water at 2 m³/h.
    COrderDocument water = sample("SampleOrder.xml");
    PhysicalValue& operating = water.Calculations[0].Flows[0].MaxFlow;
    operating.Value = 2.0;
    operating.UnitIndex = 2;
    operating.ConversionFactor = 1000.0;
    CopyFixedText(operating.UnitName, "m\xB3/h");
    COrderDocument numberOnly = water;
    numberOnly.Calculations[0].Flows[1].MaxFlow.Value = 2.0;
    COrderDocument earlierWater = water;
    earlierWater.Calculations[0].Flows[1] = COrderDocument::StandardFlow(true);
    earlierWater.Calculations[0].Flows[1].MaxFlow.Value = 2.0;
    COrderDocument earlierAir = sample("SampleOrderAir.xml");
    earlierAir.Calculations[0].Flows[1] = COrderDocument::StandardFlow(false);
    earlierAir.Calculations[0].Flows[1].MaxFlow.Value = 300.0;
    const struct
    {
        const char* label;
        const COrderDocument& order;
        const char* printed;
        double perOperating; // reference flow per operating flow
        const char* unit;
    } cases[] = {
        {"number alone", numberOnly, "2,0 m³/h 2000,0 l/h", 1000.0, "l/h"},
        {"earlier layout, water", earlierWater, "2,0 m³/h 2,0 m³/h", 1.0, "m³/h"},
        {"earlier layout, air", earlierAir, "300,0 m³/h 300,0 m³/h", 0.0, "m³/h"},
    };
    // The shipped air order's reference has its m³/h at normal conditions from the start.
    std::vector<double> shippedAir;
    ASSERT_TRUE(App().LoadOrderFile(QStringLiteral(OSR_BIN_DIR "/SampleOrderAir.xml")));
    Calculate();
    shippedAir = g_orderDocument.Calculations.at(0).Results.FlowReference;
    ASSERT_EQ(shippedAir.size(), 10u);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const QString name = QString::number(&c - cases);
        ASSERT_TRUE(App().LoadOrderFile(WriteOrderFile("alt" + name + ".xml", c.order)));
        EXPECT_EQ(PrintedLine("alt" + name, QStringLiteral("Durchfluss max.")),
                  "Durchfluss max. " + QString::fromUtf8(c.printed));

        Calculate();
        CPageResults& results = Dialog().PageResults();
        const CalculationResults& calculated = g_orderDocument.Calculations.at(0).Results;
        ASSERT_EQ(calculated.NumData, 10);
        EXPECT_TRUE(results.Grid()->horizontalHeaderItem(1)->text().endsWith(
            QString::fromUtf8(" [%1]").arg(QString::fromUtf8(c.unit))))
            << results.Grid()->horizontalHeaderItem(1)->text().toStdString();
        const CalculationRecord saved = SavedConversion("alt-gerechnet" + name);
        EXPECT_EQ(GetFixedText(saved.Flows[1].MaxFlow.UnitName), QString::fromUtf8(c.unit));
        ASSERT_EQ(saved.Results.FlowReference.size(), 10u);
        for (int k = 0; k < 10; ++k) {
            const double flow = calculated.FlowReference[k];
            EXPECT_NEAR(saved.Results.FlowReference[k], flow, 1e-6) << k; // six decimals in the file
            EXPECT_EQ(results.Grid()->GetItemText(k, 1), FormatDouble(flow)) << k;
            if (c.perOperating > 0.0)
                EXPECT_NEAR(flow, calculated.FlowSubstance[k] * c.perOperating, flow * 1e-3) << k;
            else
                EXPECT_NEAR(flow, shippedAir[k], flow * 1e-9) << k;
        }
        const QString range = PrintedLine("alt-gerechnet" + name, QStringLiteral("Messbereich"));
        EXPECT_TRUE(range.endsWith(FormatDouble(calculated.FlowReference[0]) + " ... " +
                                   FormatDouble(calculated.FlowReference[9]) + ' ' + QString::fromUtf8(c.unit)))
            << range.toStdString();
    }
}

TEST_F(FileCommandsTest, NewAnsweredNoKeepsTheOrder)
{
    ASSERT_TRUE(StartMainWindow());
    UseOrder(MakeSampleOrder("SN 1", 1, 3, 2));
    ClickCommand(0x3F02);
    m_notifier.answers.push_back(IDNO);
    TriggerMenu(ID_FILE_NEW);
    EXPECT_EQ(OrderDifference(MakeSampleOrder("SN 1", 1, 3, 2), g_orderDocument, OrderStore::Memory), "");
    EXPECT_EQ(Dialog().GetVisiblePage(), &Dialog().PageCalculation());
    ASSERT_FALSE(m_notifier.boxes.empty());
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Bestätigung"));
}

TEST_F(FileCommandsTest, ABrokenFileKeepsTheCurrentOrder)
{
    ASSERT_TRUE(StartMainWindow());
    const COrderDocument order = MakeSampleOrder("SN 2", 2, 1, 2);
    UseOrder(order);
    m_files.Write("broken.xml", "<Ostrel32 Version=\"0.1\"><Header SerialNo=\"x\"");
    m_files.Write("other.xml", "<SomethingElse Version=\"0.1\"/>");
    for (const char* name : {"broken.xml", "other.xml", "missing.xml"}) {
        SCOPED_TRACE(name);
        m_notifier.boxes.clear();
        m_notifier.fileAnswers.push_back(m_files.File(name));
        TriggerMenu(ID_FILE_OPEN);
        EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht geladen werden."));
        EXPECT_EQ(OrderDifference(order, g_orderDocument, OrderStore::Memory), "");
    }
}

// Medium values at their extremes typed on the medium page, then File Save. A value no medium
// can have, or one whose standardised value is endless, is refused on the page with a box
// naming its field: the page stays, nothing is written and no endless number reaches the
// order. The others are saved and open again as they were.
TEST_F(FileCommandsTest, ExtremeMediumValuesAreRefusedOnThePageOrSavedAndOpenedEqual)
{
    using Steps = std::vector<std::pair<int, QString>>;
    const QString gas = QString::fromUtf8("gasförmig");
    const Steps air = {{CPageSubstance::IDC_TEMPERATURE, "20"},
                       {CPageSubstance::IDC_PRESSURE, "1"},
                       {CPageSubstance::IDC_DENSITY, "1,25"},
                       {CPageSubstance::IDC_VISCOSITY, "0,0176"},
                       {CPageSubstance::IDC_MAX_FLOW, "300"}};
    const Steps water = {{CPageSubstance::IDC_TEMPERATURE, "20"},
                         {CPageSubstance::IDC_PRESSURE, "1"},
                         {CPageSubstance::IDC_DENSITY, "1"},
                         {CPageSubstance::IDC_VISCOSITY, "1"},
                         {CPageSubstance::IDC_MAX_FLOW, "300"}};
    const struct
    {
        const char* what;
        QString aggregate;
        Steps typed;
        Steps picked;        // lists, after the fields
        Steps retyped;       // fields typed after the lists
        const char* refused; // the field the box names; nullptr: saved
    } cases[] = {
        {"factor 0, normal density, operating volume",
         gas,
         air,
         {{CPageSubstance::IDC_DENSITY_REFERENCE, "normal"}, {CPageSubstance::IDC_VOLUME_REFERENCE, "betrieb"}},
         {{CPageSubstance::IDC_COMPRESSIBILITY, "0"}},
         "Kompr. Faktor"},
        {"factor emptied",
         gas,
         air,
         {{CPageSubstance::IDC_DENSITY_REFERENCE, "normal"}, {CPageSubstance::IDC_VOLUME_REFERENCE, "betrieb"}},
         {{CPageSubstance::IDC_COMPRESSIBILITY, ""}},
         "Kompr. Faktor"},
        {"vacuum, operating density, normal volume",
         gas,
         air,
         {{CPageSubstance::IDC_DENSITY_REFERENCE, "betrieb"}, {CPageSubstance::IDC_VOLUME_REFERENCE, "normal"}},
         {{CPageSubstance::IDC_PRESSURE, "-1,013"}},
         "Druck"},
        {"gas at -273 C", gas, air, {}, {{CPageSubstance::IDC_TEMPERATURE, "-273"}}, "Temperatur"},
        {"liquid at -273,15 C",
         QString::fromUtf8("flüssig"),
         water,
         {},
         {{CPageSubstance::IDC_TEMPERATURE, "-273,15"}},
         "Temperatur"},
        {"huge flow unit",
         QString::fromUtf8("flüssig"),
         water,
         {{CPageSubstance::IDC_FLOW_UNIT, "* riesig"}},
         {{CPageSubstance::IDC_MAX_FLOW, "10000000000"}},
         "maximaler Durchflusswert"},
        {"gas of density 0",
         gas,
         air,
         {{CPageSubstance::IDC_DENSITY_REFERENCE, "betrieb"}},
         {{CPageSubstance::IDC_DENSITY, "0"}},
         nullptr},
        {"liquid of density 0", QString::fromUtf8("flüssig"), water, {}, {{CPageSubstance::IDC_DENSITY, "0"}}, nullptr},
        {"kinematic viscosity",
         QString::fromUtf8("flüssig"),
         water,
         {{CPageSubstance::IDC_VISCOSITY_UNIT, "cSt"}},
         {{CPageSubstance::IDC_VISCOSITY, "5"}},
         nullptr},
    };
    int number = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (number > 0)
            Restart();
        ASSERT_TRUE(StartMainWindow());
        g_userUnits.AddUnit("riesig", QuantityKind::VolumeFlow, 1e300, 0.0, 0);
        ClickCommand(0x3F03);
        CPageSubstance& page = Dialog().PageSubstance();
        PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE), c.aggregate);
        for (const auto& [id, text] : c.typed)
            TypeInto(Child<QLineEdit>(&page, id), text);
        for (const auto& [id, text] : c.picked)
            PickInList(Child<QComboBox>(&page, id), text);
        for (const auto& [id, text] : c.retyped)
            TypeInto(Child<QLineEdit>(&page, id), text);
        m_notifier.boxes.clear();
        const QString file = m_files.File(QString("medium %1.xml").arg(++number));
        m_notifier.fileAnswers.push_back(file);
        TriggerMenu(ID_FILE_SAVE);
        if (c.refused) {
            ASSERT_EQ(m_notifier.boxes.size(), 1u);
            EXPECT_EQ(LastBoxText(), QString::fromUtf8("Der Wert \"%1\" ist für einen Messstoff nicht möglich oder "
                                                       "ergibt keinen endlichen standardisierten Wert. Bitte "
                                                       "korrigieren Sie ihn.")
                                         .arg(QString::fromUtf8(c.refused)));
            EXPECT_FALSE(QFileInfo::exists(file));
            m_notifier.fileAnswers.clear();
            // Leaving the page is refused alike; the order holds nothing endless.
            ClickCommand(0x3F01);
            EXPECT_EQ(m_notifier.boxes.size(), 2u);
            EXPECT_EQ(Dialog().GetVisiblePage(), &page);
            EXPECT_TRUE(g_orderDocument.FindUnstorableNumber().Field.isEmpty());
            continue;
        }
        EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
        ASSERT_TRUE(QFileInfo::exists(file));
        const COrderDocument saved = g_orderDocument;
        NewOrder();
        m_notifier.boxes.clear();
        m_notifier.fileAnswers.push_back(file);
        TriggerMenu(ID_FILE_OPEN);
        EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
        EXPECT_EQ(OrderDifference(saved, g_orderDocument, OrderStore::OrderFile), "");
    }
}

// Water denser than the float: the run calculates no Ruppel number, which the order holds as
// none, as Alpha/M's (0). Saved, stored in the production database and read back, saved again,
// and handed to another program: every file opens.
TEST_F(FileCommandsTest, AMediumDenserThanTheFloatGivesFilesThatOpen)
{
    // The production database as an SQLite file, then on the PostgreSQL server.
    CTestServerDatabase server;
    for (const bool onServer : {false, true}) {
        SCOPED_TRACE(onServer ? "PostgreSQL" : "SQLite");
        if (onServer) {
            if (server.IsServerMissing())
                GTEST_SKIP() << server.Error().toStdString();
            ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
            Restart();
        }
        CalculateSaveStoreAndHandOverADenseMedium(onServer ? server.ConnectionString() : QString());
    }
}

void FileCommandsTest::CalculateSaveStoreAndHandOverADenseMedium(const QString& connection)
{
    CreateProductionDatabase(connection);
    const QString copy = m_files.File("handed over.xml");
    ExternalProgram entry;
    SetFixedText(entry.Name, QStringLiteral("Kopie"));
    SetFixedText(entry.Command, "/bin/cp %1% \"" + copy + "\"");
    SetFixedText(entry.Path, m_files.Path());
    CExternalProgramList list;
    list.Add(entry);
    ASSERT_TRUE(list.Save(ProgramFolder() + "ExternalPrograms.xml"));
    ASSERT_TRUE(StartMainWindow());
    ASSERT_EQ(g_productionDbConnected, 1);

    for (const char* density : {"13,5", "50"}) {
        SCOPED_TRACE(density);
        ASSERT_TRUE(App().LoadOrderFile(QStringLiteral(OSR_BIN_DIR "/SampleOrder.xml")));
        ClickCommand(0x3F03);
        TypeInto(Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_DENSITY), density);
        Calculate();
        const CalculationRecord& calculated = g_orderDocument.Calculations.at(0);
        EXPECT_EQ(calculated.Results.Ruppel[0], 0.0);
        EXPECT_GT(calculated.Results.Ruppel[1], 0.0) << "the reference medium is water as before";
        EXPECT_EQ(g_orderDocument.FindUnstorableNumber().Field.toStdString(), "");
        m_notifier.boxes.clear();

        const QString engine = connection.isEmpty() ? QStringLiteral("SQLite") : QStringLiteral("PostgreSQL");
        const CalculationRecord saved = SavedConversion(QString("dicht %1 %2").arg(density, engine));
        EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
        EXPECT_EQ(saved.Results.Ruppel[0], 0.0);

        const QString serialNo = SaveToDatabase(g_orderDocument);
        EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));
        NewOrder();
        m_notifier.boxes.clear();
        ReadFromDatabase(serialNo);
        EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
        EXPECT_EQ(g_orderDocument.Calculations.at(0).Results.Ruppel[0], 0.0);
        m_notifier.boxes.clear();
        SavedConversion(QString("wieder %1 %2").arg(density, engine));
        EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());

        QFile::remove(copy);
        TriggerMenu(ID_FIRST_EXTERNAL_PROGRAM);
        ASSERT_FALSE(App().TempOrderFiles.isEmpty());
        const qint64 size = QFileInfo(App().TempOrderFiles.back()).size();
        for (QDeadlineTimer deadline(30000); QFileInfo(copy).size() != size && !deadline.hasExpired();)
            QThread::msleep(10);
        COrderDocument received;
        EXPECT_TRUE(received.LoadXml(copy));
        EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
    }
}

// A row another program left with a number that is none (NULL, NaN, an infinity) is refused at
// Read from database with the load box; the order shown before stays.
TEST_F(FileCommandsTest, AProductionRowWithANumberThatIsNoneIsNotRead)
{
    CreateProductionDatabase();
    ASSERT_TRUE(StartMainWindow());
    ASSERT_EQ(g_productionDbConnected, 1);
    COrderDocument order = MakeSampleOrder("DB-NAN", 1, 1, 2);
    const QString serialNo = SaveToDatabase(order);
    ASSERT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));
    const COrderDocument shown = MakeSampleOrder("SHOWN", 2, 2, 3);
    for (const char* number : {"NULL", "'NaN'", "1e999"}) {
        SCOPED_TRACE(number);
        {
            QSqlDatabase direct = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
            direct.setDatabaseName(ProgramFolder() + "production.sqlite");
            ASSERT_TRUE(direct.open());
            QSqlQuery query(direct);
            ASSERT_TRUE(
                query.exec(QString(R"(UPDATE "osr_orders_result_data" SET "RuppelSubstance" = %1)").arg(number)));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("direct"));
        UseOrder(shown);
        const COrderDocument before = g_orderDocument;
        m_notifier.boxes.clear();
        ReadFromDatabase(serialNo);
        EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht geladen werden."));
        // The box before names the value.
        ASSERT_EQ(m_notifier.boxes.size(), 2u);
        EXPECT_TRUE(m_notifier.boxes[0].text.contains(" / Substance / Ruppel\" ist keine endliche Zahl"))
            << qPrintable(m_notifier.boxes[0].text);
        EXPECT_EQ(OrderDifference(before, g_orderDocument, OrderStore::Memory), "");
    }
}

// An order with a medium no medium can be comes in by no door: handed over by another program,
// opened, read from the production database. Each names the value, and the order shown stays.
// One typed so is neither saved, stored nor printed: Drucken stops at the page's box.
TEST_F(FileCommandsTest, AMediumNoMediumCanBeComesInByNoDoorAndGoesOutByNone)
{
    CreateProductionDatabase();
    const COrderDocument sample = MakeSampleOrder("COLD-1", 1, 1, 2);
    WriteOrderFile("cold.xml", sample);
    QByteArray text = m_files.Read("cold.xml");
    const QByteArray key = "<Temperature Value=\"";
    const qsizetype at = text.indexOf(key) + key.size();
    text.replace(at, text.indexOf('"', at) - at, "-300");
    m_files.Write("cold.xml", text);
    const QString named =
        "Der Wert \"" + GetFixedText(sample.Calculations[0].Name) + " / Substance / Temperature\" (-300";

    ASSERT_TRUE(StartMainWindow({m_files.File("cold.xml")}));
    ProcessEvents();
    ASSERT_FALSE(m_notifier.boxes.empty());
    EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(named)) << qPrintable(m_notifier.boxes[0].text);
    EXPECT_NE(GetFixedText(g_orderDocument.Header.SerialNo), QStringLiteral("COLD-1"));
    ASSERT_EQ(g_productionDbConnected, 1);

    const COrderDocument shown = MakeSampleOrder("SHOWN", 2, 2, 3);
    UseOrder(shown);
    m_notifier.boxes.clear();
    m_notifier.fileAnswers.push_back(m_files.File("cold.xml"));
    TriggerMenu(ID_FILE_OPEN);
    ASSERT_EQ(m_notifier.boxes.size(), 2u);
    EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(named)) << qPrintable(m_notifier.boxes[0].text);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht geladen werden."));
    EXPECT_EQ(OrderDifference(shown, g_orderDocument, OrderStore::Memory), "");

    COrderDocument stored = sample;
    const QString serialNo = SaveToDatabase(stored);
    ASSERT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));
    {
        QSqlDatabase direct = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("direct"));
        direct.setDatabaseName(ProgramFolder() + "production.sqlite");
        ASSERT_TRUE(direct.open());
        QSqlQuery query(direct);
        ASSERT_TRUE(query.exec(R"(UPDATE "osr_orders_physical_values" SET "ValueValue" = -300 WHERE "ValueId" =
            (SELECT "TemperatureId" FROM "osr_orders_physical_data" WHERE "SubstanceNo" = 0))"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("direct"));
    UseOrder(shown);
    m_notifier.boxes.clear();
    ReadFromDatabase(serialNo);
    ASSERT_EQ(m_notifier.boxes.size(), 2u);
    EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(named)) << qPrintable(m_notifier.boxes[0].text);
    EXPECT_EQ(OrderDifference(shown, g_orderDocument, OrderStore::Memory), "");

    // Typed on the medium page: the page names it, and Drucken prints nothing older instead.
    UseOrder(MakeSampleOrder("PRINT-300", 3, 1, 3));
    ClickCommand(0x3F03);
    auto* temperature = Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_TEMPERATURE);
    TypeInto(temperature, "-300");
    m_notifier.boxes.clear();
    m_notifier.fileAnswers.push_back(m_files.File("printed"));
    TriggerMenu(ID_FILE_PRINT);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(QStringLiteral("Der Wert \"Temperatur")))
        << qPrintable(m_notifier.boxes[0].text);
    EXPECT_FALSE(QFileInfo::exists(m_files.File("printed.pdf")));
    EXPECT_EQ(m_notifier.fileAnswers.size(), 1u) << "no printer was asked for";
}

TEST_F(FileCommandsTest, SaveFailureIsReported)
{
    ASSERT_TRUE(StartMainWindow());
    m_notifier.fileAnswers.push_back(m_files.File("no folder/order.xml"));
    TriggerMenu(ID_FILE_SAVE);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht gespeichert werden."));
    EXPECT_EQ(m_notifier.boxes.back().flags & 0xF0, unsigned(MB_ICONSTOP));
}

TEST_F(FileCommandsTest, ProductionDatabaseOfTheConfigurationSavesAndReads)
{
    CreateProductionDatabase();
    ASSERT_TRUE(StartMainWindow());
    EXPECT_EQ(g_productionDbConnected, 1);
    EXPECT_TRUE(Dialog().MenuAction(ID_SAVE_TO_DATABASE)->isEnabled());
    EXPECT_TRUE(Dialog().MenuAction(ID_READ_FROM_DATABASE)->isEnabled());

    COrderDocument order = MakeSampleOrder("DB-0815", 3, 2, 4);
    const QString serialNo = SaveToDatabase(order);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));
    EXPECT_EQ(g_orderDocument.RevisionCount(), order.RevisionCount()) << "no revision for the database";

    NewOrder();
    // The page shown stays and shows the order read.
    ClickCommand(0x3F02);
    EXPECT_EQ(Dialog().StatusBar()->GetPartText(2), QStringLiteral("Umrechnung: Standard-Umrechnung"));
    ReadFromDatabase(serialNo);
    EXPECT_EQ(OrderDifference(order, g_orderDocument, OrderStore::ProductionDatabase), "");
    EXPECT_EQ(Dialog().GetVisiblePage(), &Dialog().PageCalculation());
    EXPECT_EQ(Dialog().PageCalculation().List()->topLevelItemCount(), 2);
    // The status bar names the conversion read, as after New and Open.
    EXPECT_EQ(Dialog().StatusBar()->GetPartText(2),
              QStringLiteral("Umrechnung: ") + GetFixedText(g_orderDocument.Calculations[0].Name));

    // An unknown number keeps the order and the serial number.
    ReadFromDatabase(QStringLiteral("unknown"));
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht geladen werden."));
    EXPECT_EQ(OrderDifference(order, g_orderDocument, OrderStore::ProductionDatabase), "");
}

// Remarks longer than the database keeps are named before anything is saved: No saves
// nothing, Yes saves the first 255 characters.
TEST_F(FileCommandsTest, RemarksLongerThanTheDatabaseKeepsAreToldBeforeSaving)
{
    CreateProductionDatabase();
    ASSERT_TRUE(StartMainWindow());
    ASSERT_EQ(g_productionDbConnected, 1);
    COrderDocument order = MakeSampleOrder("DB-0300", 3, 1, 2);
    const QString remarks = QString(299, QLatin1Char('a')) + QChar(0xC4);
    SetFixedText(order.Header.Remarks, remarks);
    m_notifier.boxes.clear();
    m_notifier.answers.push_back(IDNO);
    const QString serialNo = SaveToDatabase(order);
    ASSERT_EQ(m_notifier.boxes.size(), 1u) << m_notifier.Texts().join(" | ").toStdString();
    EXPECT_EQ(LastBoxText(), QStringLiteral("\"Besondere Hinweise\" hat 300 Zeichen; die Datenbank speichert nur die "
                                            "ersten 255.\nTrotzdem in der Datenbank speichern?"));
    EXPECT_EQ(m_notifier.boxes.back().flags & 0xF0, unsigned(MB_ICONQUESTION));
    ReadFromDatabase(serialNo);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht geladen werden."));

    m_notifier.boxes.clear();
    m_notifier.answers.push_back(IDYES);
    SaveToDatabase(order);
    ASSERT_EQ(m_notifier.boxes.size(), 2u);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));
    NewOrder();
    ReadFromDatabase(serialNo);
    EXPECT_EQ(GetFixedText(g_orderDocument.Header.Remarks), remarks.left(255));

    // Remarks the database keeps whole: no question.
    SetFixedText(order.Header.Remarks, remarks.left(255));
    m_notifier.boxes.clear();
    SaveToDatabase(order);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));
}

// An order whose first conversion's maximum flow was typed anew after its run goes to the
// database with that conversion not calculated; the other conversion keeps its points.
TEST_F(FileCommandsTest, ResultsOfEarlierInputsGoToTheDatabaseAsNotCalculated)
{
    CreateProductionDatabase();
    ASSERT_TRUE(StartMainWindow());
    ASSERT_EQ(g_productionDbConnected, 1);
    COrderDocument order = MakeSampleOrder("DB-3000", 1, 2, 4);
    const QString serialNo = SaveToDatabase(order);
    ASSERT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));

    ClickCommand(0x3F03);
    auto* maxFlow = Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_MAX_FLOW);
    TypeInto(maxFlow, QStringLiteral("3000"));
    TriggerMenu(ID_SAVE_TO_DATABASE);
    ASSERT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));

    NewOrder();
    ReadFromDatabase(serialNo);
    ASSERT_EQ(g_orderDocument.CalculationCount(), 2);
    EXPECT_EQ(g_orderDocument.Calculations[0].Flows[0].MaxFlow.Value, 3000.0);
    EXPECT_EQ(g_orderDocument.Calculations[0].Results.NumData, 0);
    EXPECT_EQ(g_orderDocument.Calculations[1].Results.NumData, 4);
}

// Read while the results page is shown: the page shows the results that came with the order.
TEST_F(FileCommandsTest, ReadFromDatabaseOnTheResultsPageShowsTheResultsRead)
{
    CreateProductionDatabase();
    ASSERT_TRUE(StartMainWindow());
    ASSERT_EQ(g_productionDbConnected, 1);
    // Four points of the 10 % steps: 3, 103, 203 and 303.
    COrderDocument order = MakeSampleOrder("DB-4711", 3, 1, 4);
    ASSERT_EQ(order.Calculations[0].Results.ScaleType, 1);
    const QString serialNo = SaveToDatabase(order);
    ASSERT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));

    NewOrder();
    ClickCommand(0x3F06);
    CPageResults& page = Dialog().PageResults();
    ReadFromDatabase(serialNo);
    ASSERT_EQ(g_orderDocument.Calculations.at(0).Results.NumData, 4);
    EXPECT_EQ(Dialog().GetVisiblePage(), &page);
    ASSERT_EQ(page.Grid()->rowCount(), 4);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(page.Grid()->GetItemText(k, 0), FormatDouble(100.0 * k + 3)) << k;
}

TEST_F(FileCommandsTest, ProductionDatabaseThatCannotBeOpenedWarnsOnceAndGreysTheCommands)
{
    // A missing connection file, and names that are no file name in the program folder.
    for (const char* name : {"../Fehlt", "Ordner/Produktion", ".versteckt", "Fehlt"}) {
        SCOPED_TRACE(name);
        m_notifier.boxes.clear();
        WriteConfig(QStringLiteral("de"), QString::fromUtf8(name));
        ASSERT_TRUE(StartMainWindow());
        EXPECT_EQ(g_productionDbConnected, 0);
        // Shown before the configuration's language is set: in the user's language.
        EXPECT_EQ(ProductionDatabaseWarnings(), 1);
        EXPECT_FALSE(Dialog().MenuAction(ID_SAVE_TO_DATABASE)->isEnabled());
        EXPECT_FALSE(Dialog().MenuAction(ID_READ_FROM_DATABASE)->isEnabled());
        // The last start stays for the handlers below.
        if (std::strcmp(name, "Fehlt") != 0)
            Restart();
    }
    // A handler reached anyway does nothing.
    const std::size_t boxes = m_notifier.boxes.size();
    App().OnSaveToDatabase();
    App().OnReadFromDatabase();
    EXPECT_EQ(m_notifier.boxes.size(), boxes);
}

// A production database on a server that takes the connection and never answers: the start
// gives up after the default wait, warns once and goes on without the database commands.
TEST_F(FileCommandsTest, AProductionDatabaseOnASilentServerWarnsAndTheProgramStarts)
{
    if (!QSqlDatabase::isDriverAvailable("QPSQL"))
        GTEST_SKIP() << "no PostgreSQL driver";
    CSilentServer silent;
    ASSERT_NE(silent.Port(), 0);
    // A shorter default than the program's, to keep the test short; the link names none.
    CDataLink::SetDefaultConnectTimeout(2);
    ASSERT_TRUE(CDataLink::WriteFile(ProgramFolder() + "Produktion.udl", silent.PostgresConnectionString()));
    WriteConfig(QStringLiteral("de"), QStringLiteral("Produktion"));
    const bool started = StartMainWindow();
    CDataLink::SetDefaultConnectTimeout(0);
    ASSERT_TRUE(started);
    EXPECT_EQ(g_productionDbConnected, 0);
    EXPECT_EQ(ProductionDatabaseWarnings(), 1);
    EXPECT_FALSE(Dialog().MenuAction(ID_SAVE_TO_DATABASE)->isEnabled());
    EXPECT_FALSE(Dialog().MenuAction(ID_READ_FROM_DATABASE)->isEnabled());
}

// The server of the production database restarts while the program runs: what is asked of
// the database while it is away fails with its box; the first save and the first read after
// it is back succeed.
TEST_F(FileCommandsTest, TheProductionDatabaseIsSavedAndReadAgainAfterItsServerRestarted)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    CreateProductionDatabase(server.ConnectionString());
    ASSERT_TRUE(StartMainWindow());
    ASSERT_EQ(g_productionDbConnected, 1);
    COrderDocument order = MakeSampleOrder("DB-0816", 3, 2, 4);
    const QString serialNo = SaveToDatabase(order);
    ASSERT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));

    ASSERT_TRUE(cluster.Stop()) << cluster.Error().toStdString();
    TriggerMenu(ID_SAVE_TO_DATABASE);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht gespeichert werden."));
    ASSERT_TRUE(cluster.Start()) << cluster.Error().toStdString();
    TriggerMenu(ID_SAVE_TO_DATABASE);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));

    ASSERT_TRUE(cluster.Stop()) << cluster.Error().toStdString();
    NewOrder();
    ReadFromDatabase(serialNo);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht geladen werden."));
    ASSERT_TRUE(cluster.Start()) << cluster.Error().toStdString();
    ReadFromDatabase(serialNo);
    EXPECT_EQ(OrderDifference(order, g_orderDocument, OrderStore::ProductionDatabase), "");
    EXPECT_EQ(g_productionDbConnected, 1);
}

// The connection string of a server database whose link waits the given seconds.
QString WithConnectTimeout(const QString& connectionString, const char* seconds)
{
    CConnectionString settings(connectionString);
    settings.Set("Connect Timeout", seconds);
    return settings.ToString();
}

// Far above the bounds of these tests: only keeps a wait without end from holding the run.
constexpr qint64 kHangingMs = 60000;

// Every process of the production database's server stopped (the machine still takes the
// data, so nothing but our own bound ends a wait): the save and the read each end with their
// box within the link's time, the order on screen stays, the program goes on, and once the
// server goes on the next read reaches it and finds the order saved before.
TEST_F(FileCommandsTest, AProductionDatabaseWhoseServerStopsFailsWithinTheBoundAndIsReachedAgain)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    CreateProductionDatabase(WithConnectTimeout(server.ConnectionString(), "3"));
    ASSERT_TRUE(StartMainWindow());
    ASSERT_EQ(g_productionDbConnected, 1);
    COrderDocument order = MakeSampleOrder("DB-0817", 3, 2, 4);
    const QString serialNo = SaveToDatabase(order);
    ASSERT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));
    COrderDocument changed = order;
    CopyFixedText(changed.Header.TagNo, "FI-changed");
    UseOrder(changed);
    {
        CPausedCluster paused(cluster);
        ASSERT_TRUE(paused.IsPaused());
        for (int attempt = 0; attempt < 2; ++attempt) {
            SCOPED_TRACE(attempt);
            QElapsedTimer timer;
            timer.start();
            TriggerMenu(ID_SAVE_TO_DATABASE);
            EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht gespeichert werden."));
            EXPECT_LT(timer.elapsed(), kHangingMs);
            EXPECT_EQ(OrderDifference(changed, g_orderDocument, OrderStore::Memory), "");
        }
        QElapsedTimer timer;
        timer.start();
        ReadFromDatabase(serialNo);
        EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht geladen werden."));
        EXPECT_LT(timer.elapsed(), kHangingMs);
        EXPECT_EQ(OrderDifference(changed, g_orderDocument, OrderStore::Memory), "");
    }
    NewOrder();
    ReadFromDatabase(serialNo);
    EXPECT_EQ(OrderDifference(order, g_orderDocument, OrderStore::ProductionDatabase), "");
    EXPECT_EQ(g_productionDbConnected, 1);
}

// Another session holds the production tables locked: the save ends with its box once the
// server's lock timeout passes, and the order saved before stays whole.
TEST_F(FileCommandsTest, ASaveWaitingForALockAnotherSessionHoldsFailsAndKeepsTheSavedOrder)
{
    CTestServerDatabase server;
    if (server.IsServerMissing())
        GTEST_SKIP() << "no PostgreSQL server for the tests";
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    CreateProductionDatabase(WithConnectTimeout(server.ConnectionString(), "4"));
    ASSERT_TRUE(StartMainWindow());
    ASSERT_EQ(g_productionDbConnected, 1);
    COrderDocument order = MakeSampleOrder("DB-0818", 2, 2, 3);
    const QString serialNo = SaveToDatabase(order);
    ASSERT_EQ(LastBoxText(), QStringLiteral("Die Daten wurden erfolgreich gespeichert."));

    CDatabaseConnection other;
    ASSERT_EQ(CDataLink::Open(server.ConnectionString(), other), S_OK);
    QStringList tables;
    {
        QSqlQuery query(other.Database());
        ASSERT_TRUE(ExecuteBound(query, "SELECT tablename FROM pg_catalog.pg_tables WHERE schemaname = 'public'"));
        while (query.next())
            tables << QuoteIdentifier(other.Database(), query.value(0).toString());
    }
    ASSERT_FALSE(tables.isEmpty());
    QSqlQuery hold(other.Database());
    ASSERT_TRUE(ExecuteBound(hold, "BEGIN"));
    ASSERT_TRUE(ExecuteBound(hold, "LOCK TABLE " + tables.join(", ") + " IN ACCESS EXCLUSIVE MODE"));
    COrderDocument changed = order;
    CopyFixedText(changed.Header.TagNo, "FI-changed");
    UseOrder(changed);
    QElapsedTimer timer;
    timer.start();
    TriggerMenu(ID_SAVE_TO_DATABASE);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht gespeichert werden."));
    EXPECT_LT(timer.elapsed(), kHangingMs);
    ASSERT_TRUE(ExecuteBound(hold, "ROLLBACK"));

    NewOrder();
    ReadFromDatabase(serialNo);
    EXPECT_EQ(OrderDifference(order, g_orderDocument, OrderStore::ProductionDatabase), "");
}

TEST_F(FileCommandsTest, NoProductionDatabaseInEitherLanguageGivesNoMessage)
{
    for (const char* none : {"", "keine Datenbankverbindung", "no database connection"}) {
        SCOPED_TRACE(none);
        WriteConfig(QStringLiteral("de"), QString::fromUtf8(none));
        ASSERT_TRUE(StartMainWindow());
        EXPECT_EQ(g_productionDbConnected, 0);
        EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
        EXPECT_FALSE(Dialog().MenuAction(ID_SAVE_TO_DATABASE)->isEnabled());
        Restart();
    }
}

TEST_F(FileCommandsTest, PrintsTheCurrentConversionToThePrinterChosen)
{
    ASSERT_TRUE(StartMainWindow());
    TriggerMenu(ID_FILE_PRINT);
    EXPECT_TRUE(LastBoxText().startsWith(QStringLiteral("Es ist noch kein Gerät ausgewählt worden.")));

    UseOrder(MakeSampleOrder("PRINT-1", 1, 1, 3));
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    const QString pdf = QStringLiteral(OSR_ARTIFACT_DIR "/main-window-print.pdf");
    QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
    QFile::remove(pdf);
    printer->setOutputFileName(pdf);
    App().SetPrinter(std::move(printer));
    m_notifier.boxes.clear();
    TriggerMenu(ID_FILE_PRINT);
    EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
    QFile file(pdf);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));
}

TEST_F(FileCommandsTest, ExternalProgramGetsAPrivateTemporaryOrderFileAsOneArgument)
{
    // A temporary folder with a blank in its name: the path must stay one argument.
    QDir().mkpath(m_files.File("tmp dir"));
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_files.File("tmp dir").toLocal8Bit());
    const QString copy = m_files.File("copy of order.xml");
    ExternalProgram entry;
    SetFixedText(entry.Name, QStringLiteral("Kopie"));
    SetFixedText(entry.Command, "/bin/cp %1% \"" + copy + "\"");
    SetFixedText(entry.Path, m_files.Path());
    CExternalProgramList list;
    list.Add(entry);
    ASSERT_TRUE(list.Save(ProgramFolder() + "ExternalPrograms.xml"));

    ASSERT_TRUE(StartMainWindow());
    QAction* action = Dialog().MenuAction(ID_FIRST_EXTERNAL_PROGRAM);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->text(), QStringLiteral("Kopie"));
    const COrderDocument order = MakeSampleOrder("EXT-1", 1, 1, 2);
    UseOrder(order);
    TriggerMenu(ID_FIRST_EXTERNAL_PROGRAM);
    ASSERT_EQ(App().TempOrderFiles.size(), 1);
    const QString temporary = App().TempOrderFiles.front();
    EXPECT_TRUE(QFileInfo(temporary).fileName().startsWith(QStringLiteral("OSR_")));
    EXPECT_EQ(QFileInfo(temporary).absolutePath(), QDir(m_files.File("tmp dir")).absolutePath());
    struct stat status = {};
    ASSERT_EQ(stat(QFile::encodeName(temporary).constData(), &status), 0);
    EXPECT_EQ(status.st_mode & 0777, 0600u);
    // The program runs on its own: wait until its copy is whole, not only there.
    const qint64 size = QFileInfo(temporary).size();
    for (QDeadlineTimer deadline(30000); QFileInfo(copy).size() != size && !deadline.hasExpired();)
        QThread::msleep(10);
    COrderDocument received;
    ASSERT_TRUE(received.LoadXml(copy));
    COrderDocument expected = order;
    expected.AddRevision(&g_orderDocument.Revisions.back());
    EXPECT_EQ(OrderDifference(expected, received, OrderStore::OrderFile), "");

    // Each run writes a new file; all of them go at the end.
    TriggerMenu(ID_FIRST_EXTERNAL_PROGRAM);
    ASSERT_EQ(App().TempOrderFiles.size(), 2);
    const QStringList temporaries = App().TempOrderFiles;
    EXPECT_NE(temporaries[0], temporaries[1]);
    App().ExitInstance();
    for (const QString& path : temporaries)
        EXPECT_FALSE(QFileInfo::exists(path)) << qPrintable(path);
    qputenv("TMPDIR", previousTemp);
}

// An order the temporary file cannot take (a number no reader takes back) starts no program:
// the box names the number, the save box follows, and no temporary file stays. The order put
// right, the next run hands its file over.
TEST_F(FileCommandsTest, AnOrderFileThatCannotBeWrittenStartsNoProgram)
{
    QDir().mkpath(m_files.File("tmp"));
    QDir().mkpath(m_files.File("copies"));
    const QByteArray previousTemp = qgetenv("TMPDIR");
    qputenv("TMPDIR", m_files.File("tmp").toLocal8Bit());
    ExternalProgram entry;
    SetFixedText(entry.Name, QStringLiteral("Kopie"));
    SetFixedText(entry.Command, "/bin/cp %1% \"" + m_files.File("copies") + "\"");
    SetFixedText(entry.Path, m_files.Path());
    CExternalProgramList list;
    list.Add(entry);
    ASSERT_TRUE(list.Save(ProgramFolder() + "ExternalPrograms.xml"));
    ASSERT_TRUE(StartMainWindow());
    COrderDocument order = MakeSampleOrder("EXT-NAN", 1, 1, 2);
    order.Calculations[0].Results.Ruppel[0] = std::numeric_limits<double>::quiet_NaN();
    UseOrder(order);
    const int revisions = g_orderDocument.RevisionCount();
    TriggerMenu(ID_FIRST_EXTERNAL_PROGRAM);
    ASSERT_EQ(m_notifier.boxes.size(), 2u);
    EXPECT_TRUE(m_notifier.boxes[0].text.contains(QStringLiteral("Substance / Ruppel")))
        << qPrintable(m_notifier.boxes[0].text);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Die Daten konnten nicht gespeichert werden."));
    EXPECT_TRUE(App().TempOrderFiles.isEmpty());
    EXPECT_TRUE(QDir(m_files.File("tmp")).isEmpty());
    EXPECT_EQ(g_orderDocument.RevisionCount(), revisions);

    g_orderDocument.Calculations[0].Results.Ruppel[0] = 0.0;
    TriggerMenu(ID_FIRST_EXTERNAL_PROGRAM);
    ASSERT_EQ(App().TempOrderFiles.size(), 1);
    const QString copy = m_files.File("copies/" + QFileInfo(App().TempOrderFiles.front()).fileName());
    const qint64 size = QFileInfo(App().TempOrderFiles.front()).size();
    for (QDeadlineTimer deadline(30000); QFileInfo(copy).size() != size && !deadline.hasExpired();)
        QThread::msleep(10);
    EXPECT_EQ(QDir(m_files.File("copies")).entryList(QDir::Files), QStringList{QFileInfo(copy).fileName()});
    qputenv("TMPDIR", previousTemp);
}

} // namespace

TEST_F(FileCommandsTest, WithoutAPrinterTheReportGoesToAPdfFile)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow());
    UseOrder(MakeSampleOrder("PRINT-2", 1, 1, 3));

    // Cancelling the file choice is a quiet cancel.
    m_notifier.fileAnswers.push_back(QString());
    TriggerMenu(ID_FILE_PRINT);
    EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());

    // A name without extension gets ".pdf"; the file holds the report.
    m_notifier.fileAnswers.push_back(m_files.File("bericht"));
    TriggerMenu(ID_FILE_PRINT);
    EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
    const QString pdf = m_files.File("bericht.pdf");
    ASSERT_TRUE(QFileInfo::exists(pdf));
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    ASSERT_TRUE(pdftotext.waitForFinished(30000));
    EXPECT_TRUE(QString::fromUtf8(pdftotext.readAllStandardOutput()).contains(QStringLiteral("PRINT-2")));
}

// A report of the same order printed before is not replaced without a question about the
// file that is written, ".pdf" added or not.
TEST_F(FileCommandsTest, APdfPrintOverAnExistingFileAsksFirst)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow());
    UseOrder(MakeSampleOrder("PRINT-4", 1, 1, 3));
    ASSERT_NO_FATAL_FAILURE(AnswerNoThenYesToReplacing(ID_FILE_PRINT, "PRINT-4", "PRINT-4.pdf"));
    EXPECT_TRUE(m_files.Read("PRINT-4.pdf").startsWith("%PDF"));
}

// On a machine without a printer the printer set-up takes no printer at all: Print then
// offers the PDF file as without the set-up. A print that starts and fails says so.
TEST_F(FileCommandsTest, APrinterSetUpWithoutPrinterPrintsToAPdfFileAndAFailedPrintIsTold)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow());
    UseOrder(MakeSampleOrder("PRINT-3", 1, 1, 3));
    WhenModal<QPrintDialog>([](QPrintDialog* dialog) { dialog->accept(); });
    TriggerMenu(ID_FILE_PRINT_SETUP);
    ASSERT_NE(App().GetPrinter(), nullptr);

    m_notifier.fileAnswers.push_back(m_files.File("eingerichtet"));
    TriggerMenu(ID_FILE_PRINT);
    EXPECT_TRUE(m_notifier.boxes.empty()) << qPrintable(LastBoxText());
    EXPECT_TRUE(m_notifier.fileAnswers.empty()) << "the PDF file was not offered";
    QFile file(m_files.File("eingerichtet.pdf"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(5).startsWith("%PDF"));

    // A file in a folder that does not exist cannot be written.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(m_files.File("fehlt/bericht.pdf"));
    App().SetPrinter(std::move(printer));
    TriggerMenu(ID_FILE_PRINT);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(LastBoxText(), QStringLiteral("Der Bericht konnte nicht gedruckt werden."));
}
