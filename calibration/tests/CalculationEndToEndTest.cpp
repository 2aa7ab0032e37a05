// The calibration program's main task from end to end, with the real core on a bus of the
// test's own: open the sample order, choose the device and the media, calculate on the
// results page, read the document and the grid, save and reload the order.

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QTreeWidget>
#include <cmath>
#include <cstdio>
#include <functional>

#include "ConnectionString.h"
#include "CoreClient.h"
#include "CoreConnection.h"
#include "CoreTexts.h"
#include "DataLink.h"
#include "DatabaseConnection.h"
#include "DeviceFigures.h"
#include "FixedText.h"
#include "GridCtrl.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "MainStatusBar.h"
#include "MediumNormValues.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "OsrReport.h"
#include "PageCalculation.h"
#include "PageDevice.h"
#include "PageScale.h"
#include "PageScaleScale.h"
#include "PageSubstance.h"
#include "PrivateBus.h"
#include "ResultsPageFixture.h"
#include "ScaleSeriesDlgs.h"
#include "SerialNumber.h"
#include "SqlCallBound.h"
#include "SqlHelpers.h"
#include "SubstanceDb.h"
#include "SubstanceDlg.h"
#include "TestSupport.h"

namespace {

class CalculationEndToEndTest : public CResultsPageFixture
{
protected:
    static constexpr int kCalculationPage = 0x3F02;
    static constexpr int kSettingsPage = 0x3F09;

    // Asked once the registry has moved, so the core the bus starts reads the same one.
    IOstrel32_CoreCreator& MakeCoreCreator() override
    {
        m_bus = std::make_unique<CPrivateBus>();
        // The program registers the core from its own folder.
        m_coreLinked = QFile::link(QStringLiteral(OSR_BIN_DIR "/Ostrel32_Core"), m_programFolder.File("Ostrel32_Core"));
        m_creator = std::make_unique<CCoreClientCreator>(m_bus->Connect());
        return *m_creator;
    }

    // The record printed through Datei > Drucken into a PDF file of the program folder, as
    // text (in columns as on paper with layout); no box on the way.
    QString PrintedRecord(const QString& name, bool layout = false)
    {
        m_notifier.boxes.clear();
        m_notifier.fileAnswers.push_back(m_programFolder.File(name));
        TriggerMenu(ID_FILE_PRINT);
        EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
        QStringList arguments = {m_programFolder.File(name + ".pdf"), QStringLiteral("-")};
        if (layout)
            arguments.prepend(QStringLiteral("-layout"));
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), arguments);
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    }

    void SetUp() override
    {
        CResultsPageFixture::SetUp();
        ASSERT_TRUE(m_bus->IsRunning());
        ASSERT_TRUE(m_coreLinked);
        m_orderPath = m_programFolder.File("Muster.xml");
        ASSERT_TRUE(QFile::copy(SampleOrder(), m_orderPath));
        QFile::setPermissions(m_orderPath, QFile::ReadOwner | QFile::WriteOwner);
    }

    // A 1:10 division of the maximum flow with the same medium on both sides: flows in ten steps
    // down from the maximum, the reference flows equal to them, 20 mA down in 1.6 mA steps.
    void ExpectSameMediumDivision(double maxFlow, double tolerance)
    {
        const CalculationResults& results = Results();
        ASSERT_EQ(results.NumData, 10);
        for (int k = 0; k < 10; ++k) {
            SCOPED_TRACE(k);
            EXPECT_NEAR(results.FlowSubstance[k], maxFlow - maxFlow / 10.0 * k, tolerance);
            EXPECT_EQ(results.FlowReference[k], RoundSignificant(results.FlowSubstance[k], 4));
            EXPECT_NEAR(results.OutputMa[k], 20.0 - 1.6 * k, 1e-9);
        }
    }

    // The grid holds what the document holds, row by row.
    void ExpectGridShowsResults()
    {
        const CalculationResults& results = Results();
        ASSERT_EQ(Page().Grid()->rowCount(), results.NumData);
        for (int k = 0; k < results.NumData; ++k) {
            SCOPED_TRACE(k);
            EXPECT_TRUE(Cell(k, 0).startsWith(FormatDouble(results.FlowSubstance[k]))) << Cell(k, 0).toStdString();
            EXPECT_TRUE(Cell(k, 1).startsWith(FormatDouble(results.FlowReference[k]))) << Cell(k, 1).toStdString();
            EXPECT_EQ(Cell(k, 2), QString::number(results.OutputMa[k], 'f', 2).replace('.', ','));
        }
    }

    static double Number(const QString& text) { return QString(text).replace(',', '.').toDouble(); }
    // The flow of a text such as "402,1 m³/h".
    static double FlowOf(const QString& text) { return Number(text.section(' ', 0, 0)); }

    // Chooses a device on the device page by the texts of its lists.
    void ChooseDevice(const QString& type, const QString& cone, const QString& floatShape, const QString& material,
                      const QString& indicator)
    {
        ClickCommand(kDevicePage);
        CPageDevice& device = Dialog().PageDevice();
        auto* types = Child<QListWidget>(&device, CPageDevice::IDC_TYPES);
        const QList<QListWidgetItem*> found = types->findItems(type, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << type.toStdString();
        QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(found.front()).center());
        ProcessEvents();
        PickInList(Child<QComboBox>(&device, CPageDevice::IDC_CONE), cone);
        PickInList(Child<QComboBox>(&device, CPageDevice::IDC_FLOAT), floatShape);
        PickInList(Child<QComboBox>(&device, CPageDevice::IDC_FLOAT_MATERIAL), material);
        PickInList(Child<QComboBox>(&device, CPageDevice::IDC_INDICATOR), indicator);
    }

    // A shipped sample order opened, calculated in its stored series and kept as a test
    // artifact: every point has its flows and no error text, and the full scale lies within
    // the device's q max.
    void CalculateSampleOrder(const QString& sample, const QString& artifact)
    {
        const QString path = m_programFolder.File(QFileInfo(sample).fileName());
        QFile::remove(path);
        ASSERT_TRUE(QFile::copy(sample, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(App().LoadOrderFile(path));

        // The order data compose the serial number the order carries.
        const OrderHeader& header = g_orderDocument.Header;
        bool numeric = false;
        GetFixedText(header.ComissionNo).toLongLong(&numeric);
        EXPECT_TRUE(numeric) << GetFixedText(header.ComissionNo).toStdString();
        EXPECT_EQ(ComposeSerialNumber(GetFixedText(header.ComissionNo), GetFixedText(header.PositionNo),
                                      GetFixedText(header.SubPositionNo), GetFixedText(header.RevisionIndex)),
                  GetFixedText(header.SerialNo));
        ClickCommand(kOrderPage);
        ClickCommand(kResultsPage);
        EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();

        // The 10 % steps.
        m_notifier.boxes.clear();
        if (Control<QCheckBox>(CPageResults::IDC_MANUAL)->isChecked())
            Click(CPageResults::IDC_MANUAL);
        Click(Control<QCheckBox>(CPageResults::IDC_DIVISION)->isChecked() ? CPageResults::IDC_CALCULATE
                                                                          : CPageResults::IDC_DIVISION);
        EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
        const CalculationResults& results = Results();
        ASSERT_EQ(results.NumData, 10);
        const double fullScale = g_orderDocument.Calculations[0].Flows[0].MaxFlow.Value;
        // The order file keeps a gas density in kg/l to six decimals only.
        EXPECT_NEAR(results.FlowSubstance[0], fullScale, fullScale * 1e-3);
        for (int k = 0; k < results.NumData; ++k) {
            SCOPED_TRACE(k);
            EXPECT_GT(results.FlowReference[k], 0.0);
            EXPECT_NE(Page().Grid()->item(k, 0)->background().color(), QColor(255, 20, 20)) << Cell(k, 0).toStdString();
            EXPECT_EQ(Cell(k, 0), FormatDouble(results.FlowSubstance[k]));
        }
        EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MESSAGE_OPERATING)->text(), "");
        EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MESSAGE_REFERENCE)->text(), "");
        EXPECT_LE(fullScale, FlowOf(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text()));

        m_notifier.fileAnswers.push_back(m_programFolder.File(artifact));
        Click(CPageResults::IDC_SAVE);
        ASSERT_TRUE(QFile::exists(m_programFolder.File(artifact)));
        QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
        QFile::remove(QStringLiteral(OSR_ARTIFACT_DIR "/") + artifact);
        EXPECT_TRUE(QFile::copy(m_programFolder.File(artifact), QStringLiteral(OSR_ARTIFACT_DIR "/") + artifact));
    }

    // A column of the grid as one text, row by row.
    std::string ColumnText(int column)
    {
        QStringList texts;
        for (const QString& text : Column(column))
            texts << text;
        return texts.join(QStringLiteral(" | ")).toStdString();
    }

    // Every page of the order a person looks at without typing, then the results page again.
    void ViewThePages()
    {
        for (int page : {kOrderPage, kCalculationPage, kOperatingMediumPage, kReferenceMediumPage, kDevicePage,
                         kSettingsPage, kOperatingMediumPage, kResultsPage})
            ClickCommand(page);
    }

    // Water at 20 °C and 1 bar taken from the substance dialog on the medium page shown.
    void TakeWaterFromTheDialog()
    {
        CPageSubstance& substance = Dialog().PageSubstance();
        TypeInto(Child<QLineEdit>(&substance, CPageSubstance::IDC_NAME), "Was");
        WhenModal<CSubstanceDlg>([](CSubstanceDlg* dialog) {
            TypeInto(dialog->Control(CSubstanceDlg::IDC_TEMPERATURE), "20");
            TypeInto(dialog->Control(CSubstanceDlg::IDC_PRESSURE), "1");
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(CSubstanceDlg::IDC_CALCULATE)),
                              Qt::LeftButton);
            QTest::mouseClick(qobject_cast<QPushButton*>(dialog->Control(IDOK)), Qt::LeftButton);
            if (dialog->isVisible()) {
                ADD_FAILURE() << dialog->StatusText().toStdString();
                dialog->reject();
            }
        });
        QTest::mouseClick(Child<QPushButton>(&substance, CPageSubstance::IDC_SELECT_BY_NAME), Qt::LeftButton);
        ProcessEvents();
        EXPECT_EQ(Child<QLineEdit>(&substance, CPageSubstance::IDC_NAME)->text(), "Wasser");
    }

    // A new order as a person fills it in: water for both media from the substance dialog,
    // 2 m³/h typed, and device 201 chosen through its cascade.
    void FillWaterOrderOnThePages()
    {
        CPageSubstance& substance = Dialog().PageSubstance();
        for (int command : {kOperatingMediumPage, kReferenceMediumPage}) {
            ClickCommand(command);
            // A new order's reference medium is the standard water; this one is chosen.
            PickInList(Child<QComboBox>(&substance, CPageSubstance::IDC_AGGREGATE), QString::fromUtf8("flüssig"));
            TakeWaterFromTheDialog();
            if (command == kOperatingMediumPage)
                TypeInto(Child<QLineEdit>(&substance, CPageSubstance::IDC_MAX_FLOW), "2"); // m³/h
        }

        ClickCommand(kDevicePage);
        CPageDevice& device = Dialog().PageDevice();
        auto* types = Child<QListWidget>(&device, CPageDevice::IDC_TYPES);
        QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(types->item(1)).center());
        ProcessEvents();
        PickInList(Child<QComboBox>(&device, CPageDevice::IDC_CONE), "Messkonus K25-1");
        PickInList(Child<QComboBox>(&device, CPageDevice::IDC_FLOAT), QString::fromUtf8("Schwebekörper S25 schwer"));
        PickInList(Child<QComboBox>(&device, CPageDevice::IDC_FLOAT_MATERIAL), "Edelstahl 1.4404");
        PickInList(Child<QComboBox>(&device, CPageDevice::IDC_INDICATOR), "Zeigeranzeige");
        ASSERT_EQ(g_orderDocument.Device.DeviceDataId, 201);
        EXPECT_EQ(Child<QComboBox>(&device, CPageDevice::IDC_TRANSMITTER)->currentText(), "Transmitter 4-20 mA HART");
    }

    std::unique_ptr<CPrivateBus> m_bus;
    std::unique_ptr<CCoreClientCreator> m_creator;
    bool m_coreLinked = false;
    QString m_orderPath;
};

// The core copied into the program folder, as an installation holds it: core and program read
// the one device database file there.
class InstalledDatabaseEndToEndTest : public CalculationEndToEndTest
{
protected:
    IOstrel32_CoreCreator& MakeCoreCreator() override
    {
        m_bus = std::make_unique<CPrivateBus>();
        m_coreLinked = CopyProgram(QStringLiteral(OSR_BIN_DIR "/Ostrel32_Core"), m_programFolder.File("Ostrel32_Core"));
        m_creator = std::make_unique<CCoreClientCreator>(m_bus->Connect());
        return *m_creator;
    }

    // Berechnen in the 1:10 division, which goes through without a box.
    void CalculateTheDivision()
    {
        m_notifier.boxes.clear();
        Click(Control<QCheckBox>(CPageResults::IDC_DIVISION)->isChecked() ? CPageResults::IDC_CALCULATE
                                                                          : CPageResults::IDC_DIVISION);
        EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
        EXPECT_EQ(Results().NumData, 10);
    }

    // The sample order calculated, then the device database's floats made twice as heavy by
    // doubleTheFloats (what went wrong, else empty), without a new revision, and calculated
    // again: the run, its record and the order saved are of the heavier float.
    void ExpectTheRunTakesTheFloatsDoubled(const std::function<QString()>& doubleTheFloats)
    {
        ASSERT_TRUE(StartMainWindow({m_orderPath}));
        ClickCommand(kResultsPage);
        const CalculationRecord& calculation = g_orderDocument.Calculations[0];
        CalculateTheDivision();
        EXPECT_EQ(calculation.Float.FloatMass, 31.0);
        const std::vector<double> positionsBefore = Results().Delta;

        ASSERT_EQ(doubleTheFloats(), QString());
        CalculateTheDivision();
        EXPECT_EQ(GetFixedText(calculation.DbVersion), "2026.2");
        EXPECT_EQ(calculation.Float.FloatMass, 62.0);
        // The heavier float stands lower at the same flows.
        EXPECT_LT(Results().Delta[0], positionsBefore[0] - 1.0);
        const QString record = PrintedRecord(QStringLiteral("ohne-revision"), true);
        EXPECT_TRUE(record.contains(QStringLiteral("62,0 g"))) << record.toStdString();
        EXPECT_FALSE(record.contains(QStringLiteral("31,0 g"))) << record.toStdString();

        m_notifier.fileAnswers.push_back(m_programFolder.File("ohne-revision.xml"));
        Click(CPageResults::IDC_SAVE);
        COrderDocument saved;
        ASSERT_TRUE(saved.LoadXml(m_programFolder.File("ohne-revision.xml")));
        EXPECT_EQ(saved.Calculations.at(0).Float.FloatMass, 62.0);
        EXPECT_NEAR(saved.Calculations.at(0).Results.Delta.at(0), Results().Delta[0], 1e-4);
    }

    // The sample order (device 205, alpha-Ru table ARU_MA25_K1) calculated, then its table changed
    // in place under the same revision by change (the statements, SQLite's spelling; what went
    // wrong, else empty): first the table's flow coefficients a quarter higher, then devices 205
    // and 203 swap their tables (names of one length). Each next run calculates with the new
    // figures, and its record and the order saved name the table they came from.
    void ExpectTheRunFollowsTheAlphaRuTable(const std::function<QString(const QString&)>& change)
    {
        ASSERT_TRUE(StartMainWindow({m_orderPath}));
        ClickCommand(kResultsPage);
        const CalculationRecord& calculation = g_orderDocument.Calculations[0];
        CalculateTheDivision();
        std::vector<double> positions = Results().Delta;
        const struct
        {
            const char* statements;
            const char* table;
        } steps[] = {
            {"UPDATE ARU_MA25_K1 SET \"001\" = \"001\" * 1.25, \"002\" = \"002\" * 1.25, \"003\" = \"003\" * 1.25, "
             "\"004\" = \"004\" * 1.25, \"005\" = \"005\" * 1.25, \"006\" = \"006\" * 1.25, \"007\" = \"007\" * 1.25, "
             "\"008\" = \"008\" * 1.25 WHERE Delta > 0",
             "ARU_MA25_K1"},
            {"UPDATE OSR_DEVICE_DATA SET ARU_Table = CASE WHEN Id = 205 THEN 'ARU_MA25_K2' ELSE 'ARU_MA25_K1' END "
             "WHERE Id IN (203, 205)",
             "ARU_MA25_K2"},
        };
        for (const auto& step : steps) {
            SCOPED_TRACE(step.statements);
            ASSERT_EQ(change(QString::fromLatin1(step.statements)), QString());
            CalculateTheDivision();
            EXPECT_EQ(GetFixedText(calculation.DbVersion), "2026.2");
            EXPECT_EQ(GetFixedText(calculation.Float.AlphaRuTable), step.table);
            EXPECT_GT(std::abs(Results().Delta[0] - positions[0]), 0.5) << Results().Delta[0];
            positions = Results().Delta;
            const QString name = QStringLiteral("tabelle-%1").arg(&step - steps);
            const QString record = PrintedRecord(name, true);
            EXPECT_TRUE(record.contains(QString::fromLatin1(step.table))) << record.toStdString();
            m_notifier.fileAnswers.push_back(m_programFolder.File(name + ".xml"));
            Click(CPageResults::IDC_SAVE);
            COrderDocument saved;
            ASSERT_TRUE(saved.LoadXml(m_programFolder.File(name + ".xml")));
            EXPECT_EQ(GetFixedText(saved.Calculations.at(0).Float.AlphaRuTable), step.table);
            EXPECT_NEAR(saved.Calculations.at(0).Results.Delta.at(0), positions[0], 1e-4);
        }
    }

    // An order of the earlier layout (standard data, no float data of its own, as the shipped
    // sample orders) with results, then its float made 45 g by an update (newRevision: the
    // statements that add a revision, or none): its record prints no float figures beside the
    // results, neither zeros nor the float of the database installed now, also after a look at
    // the device page, and the order saved then keeps none for them.
    void ExpectTheEarlierLayoutPrintsNoFloat(const char* newRevision)
    {
        ASSERT_TRUE(StartMainWindow({m_orderPath}));
        ClickCommand(kResultsPage);
        CalculateTheDivision();
        const QString calculated = m_programFolder.File("berechnet.xml");
        m_notifier.fileAnswers.push_back(calculated);
        Click(CPageResults::IDC_SAVE);
        // The earlier layout: the results alone, the device without float data.
        QString text = QString::fromLatin1(m_programFolder.Read("berechnet.xml"));
        text.remove(QRegularExpression(QStringLiteral("<Float [^>]*/>")));
        text.replace(QRegularExpression(QStringLiteral("AlphaRuTable=\"[^\"]*\"")),
                     QStringLiteral("AlphaRuTable=\"\""));
        for (const char* figure : {"FloatDiameter", "FloatMass", "FloatDensity"})
            text.replace(QRegularExpression(QString::fromLatin1(figure) + QStringLiteral("=\"[^\"]*\"")),
                         QString::fromLatin1(figure) + QStringLiteral("=\"0.000000\""));
        const QString earlier = m_programFolder.File("frueher.xml");
        {
            QFile file(earlier);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(text.toLatin1());
        }
        ASSERT_EQ(InstallChangedCopy(m_programFolder.File("OSR32DB.mdb"),
                                     QStringLiteral("UPDATE OSR_FLOAT_DATA SET FloatMass = 45 WHERE Float = 21 AND "
                                                    "FloatMaterial = 4;") +
                                         QString::fromLatin1(newRevision)),
                  QString());

        ASSERT_TRUE(App().LoadOrderFile(earlier));
        ClickCommand(kResultsPage);
        const auto expectNoFloat = [](const QString& record) {
            for (const char* text : {"2026.2", "5,60"})
                EXPECT_TRUE(record.contains(QString::fromUtf8(text))) << text << "\n" << record.toStdString();
            for (const char* text : {"0,0 g", "0,0 mm", "0,0 kg/l", "45,0 g", "31,0 g", "2027.1"})
                EXPECT_FALSE(record.contains(QString::fromUtf8(text))) << text << "\n" << record.toStdString();
        };
        expectNoFloat(PrintedRecord(QStringLiteral("frueher"), true));
        ClickCommand(kDevicePage);
        EXPECT_EQ(Child<QLineEdit>(&Dialog().PageDevice(), CPageDevice::IDC_FLOAT_MASS)->text(), "45");
        ShowResultsPageAgain();
        expectNoFloat(PrintedRecord(QStringLiteral("frueher-geraet"), true));

        m_notifier.fileAnswers.push_back(m_programFolder.File("frueher-gespeichert.xml"));
        Click(CPageResults::IDC_SAVE);
        COrderDocument saved;
        ASSERT_TRUE(saved.LoadXml(m_programFolder.File("frueher-gespeichert.xml")));
        EXPECT_EQ(saved.Calculations.at(0).Results.NumData, 10);
        EXPECT_FALSE(saved.Calculations.at(0).Float.Known);
        ASSERT_TRUE(App().LoadOrderFile(m_programFolder.File("frueher-gespeichert.xml")));
        expectNoFloat(PrintedRecord(QStringLiteral("frueher-wieder"), true));
    }

    // The device database files that descriptors of this process hold.
    static QStringList HeldDeviceDatabases()
    {
        QStringList held;
        const QDir descriptors(QStringLiteral("/proc/self/fd"));
        for (const QFileInfo& descriptor :
             descriptors.entryInfoList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
            const QString target = descriptor.symLinkTarget();
            if (target.contains(QStringLiteral("OSR32DB.mdb")))
                held << target;
        }
        return held;
    }
};

// An update program installs a new device database by a rename while the program runs beside
// the core (float 31 -> 45 g, output signal 4...20 -> 0...20 mA, revision 2027.1): the next run
// calculates with it, and its results, record and saved order hold its float, its currents and
// its revision; the program no longer holds the old file.
TEST_F(InstalledDatabaseEndToEndTest, TheNextRunTakesEverythingFromTheDatabaseInstalledMeanwhile)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    ClickCommand(kResultsPage);
    const auto saved = [&](const QString& name) {
        m_notifier.fileAnswers.push_back(m_programFolder.File(name));
        Click(CPageResults::IDC_SAVE);
        return QString::fromLatin1(m_programFolder.Read(name));
    };
    const CalculationRecord& calculation = g_orderDocument.Calculations[0];

    CalculateTheDivision();
    const QString maxFlowBefore = Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text();
    EXPECT_EQ(GetFixedText(calculation.DbVersion), "2026.2");
    EXPECT_NEAR(Results().OutputMa[9], 5.6, 1e-9);
    const QString before = PrintedRecord(QStringLiteral("vorher"), true);
    EXPECT_TRUE(before.contains(QStringLiteral("31,0 g"))) << before.toStdString();

    // The update program's way: a changed copy renamed over the installed file.
    const QString installed = m_programFolder.File("OSR32DB.mdb");
    const QString copy = m_programFolder.File("OSR32DB.mdb.neu");
    ASSERT_TRUE(QFile::copy(installed, copy));
    ASSERT_EQ(MakeTheSampleOrdersDeviceNew(copy), QString());
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(installed).constData()), 0);

    CalculateTheDivision();
    // What the core gives on the new file: a heavier float, a larger q max.
    EXPECT_NE(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text(), maxFlowBefore);
    EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text().toStdString(), "2453,9 l/h");
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(Results().OutputMa[k], 20.0 - 2.0 * k, 1e-9) << k;
    EXPECT_EQ(Cell(9, 2), "2,00");
    EXPECT_EQ(GetFixedText(calculation.DbVersion), "2027.1");
    EXPECT_EQ(App().DbVersionText, "2027.1");

    const QString record = PrintedRecord(QStringLiteral("nachher"), true);
    QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
    QFile::remove(QStringLiteral(OSR_ARTIFACT_DIR "/record-after-the-database-update.pdf"));
    QFile::copy(m_programFolder.File("nachher.pdf"),
                QStringLiteral(OSR_ARTIFACT_DIR "/record-after-the-database-update.pdf"));
    for (const char* text : {"45,0 g / 8,9 kg/l", "2027.1", "2,00"})
        EXPECT_TRUE(record.contains(QString::fromUtf8(text))) << text << "\n" << record.toStdString();
    for (const char* text : {"31,0 g", "2026.2", "5,60"})
        EXPECT_FALSE(record.contains(QString::fromUtf8(text))) << text << "\n" << record.toStdString();

    const QString order = saved(QStringLiteral("nachher.xml"));
    for (const char* text : {"DbVersion=\"2027.1\"", "FloatMass=\"45.000000\""})
        EXPECT_TRUE(order.contains(QString::fromLatin1(text))) << text << "\n" << order.toStdString();
    COrderDocument reloaded;
    ASSERT_TRUE(reloaded.LoadXml(m_programFolder.File("nachher.xml")));
    EXPECT_NEAR(reloaded.Calculations.at(0).Results.OutputMa.at(9), 2.0, 1e-6);

    // The program reads the installed file (the fixture's fake core in this process holds the
    // build's).
    EXPECT_TRUE(HeldDeviceDatabases().contains(QFileInfo(installed).canonicalFilePath()))
        << HeldDeviceDatabases().join(' ').toStdString();
}

// An update that adds a revision and leaves the device as it was (the same flows and float
// positions at every support point): the SKT values read before stay beside their flows, on
// screen, on the plate and in the saved order.
TEST_F(InstalledDatabaseEndToEndTest, ARevisionThatLeavesTheDeviceAsItWasKeepsTheSktValues)
{
    QDir().mkpath(ProgramFolder() + "Scales");
    ASSERT_TRUE(
        QFile::copy(QStringLiteral(OSR_BIN_DIR "/Scales/Vertical.ska"), ProgramFolder() + "Scales/Vertical.ska"));
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    ClickCommand(kResultsPage);
    CalculateTheDivision();
    EXPECT_EQ(GetFixedText(g_orderDocument.Calculations[0].DbVersion), "2026.2");
    WhenModal<CNewScaleChoiceDlg>([](CNewScaleChoiceDlg* dialog) { dialog->OnOK(); });
    ClickCommand(0x3F07);
    CPageScaleScale& scale = Dialog().PageScale().EditorPage();
    PickInList(Child<QComboBox>(&scale, CPageScaleScale::IDC_DEFINITION), QStringLiteral("Vertical"));
    PickInList(Child<QComboBox>(&scale, CPageScaleScale::IDC_CONVERSION1),
               GetFixedText(g_orderDocument.Calculations.at(0).Name));
    const auto column = [&scale](int c) {
        QStringList texts;
        for (int row = 0; row < scale.PointGrid()->rowCount(); ++row)
            texts << scale.PointGrid()->GetItemText(row, c);
        return texts;
    };
    for (int row = 0; row < 10; ++row)
        TypeIntoCell(scale.PointGrid(), row, 1, QString::number(100 - 10 * row));
    const QStringList flows = column(0);
    QStringList skt;
    for (int row = 0; row < scale.PointGrid()->rowCount(); ++row)
        skt << (row < 10 ? QString::number(100 - 10 * row) + QStringLiteral(",0") : QString());

    ASSERT_EQ(InstallChangedCopy(m_programFolder.File("OSR32DB.mdb"),
                                 "INSERT INTO OSR_REVISIONS (Revision, RevisionDate) VALUES ('2027.1', '2027-01-15');"),
              QString());
    ClickCommand(kResultsPage);
    CalculateTheDivision();
    EXPECT_EQ(GetFixedText(g_orderDocument.Calculations[0].DbVersion), "2027.1");
    ClickCommand(0x3F07);
    EXPECT_EQ(column(0), flows);
    EXPECT_EQ(column(1), skt) << "the same run";
    EXPECT_TRUE(Child<QLabel>(&scale, CPageScaleScale::IDC_POINTS_NOTICE)->text().isEmpty());

    ClickCommand(kResultsPage);
    m_notifier.fileAnswers.push_back(m_programFolder.File("revision.xml"));
    Click(CPageResults::IDC_SAVE);
    COrderDocument saved;
    ASSERT_TRUE(saved.LoadXml(m_programFolder.File("revision.xml")));
    ASSERT_EQ(saved.Calculations[0].ScaleCount(), 1);
    EXPECT_EQ(saved.Calculations[0].Scales[0].Data[0].Skt.size(), 10u);
    EXPECT_TRUE(saved.Calculations[0].Scales[0].Data[0].OtherRuns.empty());
}

// A saved order opened again after a newer device database was installed (float 31 -> 45 g,
// revision 2027.1), its results printed without a new run, also after a look at the device
// page: the record holds the float and the revision its results were calculated with.
TEST_F(InstalledDatabaseEndToEndTest, AReprintTakesTheFloatDataOfTheOrdersResults)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    ClickCommand(kResultsPage);
    CalculateTheDivision();
    EXPECT_EQ(g_orderDocument.Device.FloatMass, 31.0);
    const QString saved = m_programFolder.File("berechnet.xml");
    m_notifier.fileAnswers.push_back(saved);
    Click(CPageResults::IDC_SAVE);
    ASSERT_TRUE(QFile::exists(saved));

    const QString installed = m_programFolder.File("OSR32DB.mdb");
    const QString copy = m_programFolder.File("OSR32DB.mdb.neu");
    ASSERT_TRUE(QFile::copy(installed, copy));
    ASSERT_EQ(MakeTheSampleOrdersDeviceNew(copy), QString());
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(installed).constData()), 0);

    ASSERT_TRUE(App().LoadOrderFile(saved));
    ClickCommand(kDevicePage);
    EXPECT_EQ(Child<QLineEdit>(&Dialog().PageDevice(), CPageDevice::IDC_FLOAT_MASS)->text(), "31");
    ShowResultsPageAgain();
    m_notifier.boxes.clear();
    const QString record = PrintedRecord(QStringLiteral("nachgedruckt"), true);
    for (const char* text : {"31,0 g", "2026.2", "5,60"})
        EXPECT_TRUE(record.contains(QString::fromUtf8(text))) << text << "\n" << record.toStdString();
    for (const char* text : {"45,0 g", "2027.1"})
        EXPECT_FALSE(record.contains(QString::fromUtf8(text))) << text << "\n" << record.toStdString();
}

// The device database on a PostgreSQL server, as README loads it: the device page lists the
// devices; then an update changes the server in place, in one transaction (every float 1.5
// times as heavy, the order's output signal 0...20 mA, revision 2027.1): the next run takes its
// positions, currents, float and revision from the changed data.
TEST_F(InstalledDatabaseEndToEndTest, ADeviceDatabaseOnAServerChangedInPlace)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    CTestServerDatabase server;
    if (server.IsServerMissing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    const QString loaded = server.LoadSampleDatabases(m_programFolder.File("OSR32DB.udl"));
    ASSERT_TRUE(loaded.isEmpty()) << loaded.toStdString();

    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
    ClickCommand(kDevicePage);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
    CPageDevice& device = Dialog().PageDevice();
    EXPECT_GE(Child<QListWidget>(&device, CPageDevice::IDC_TYPES)->count(), 2);
    for (int list : {CPageDevice::IDC_CONE_SIZE, CPageDevice::IDC_CONE, CPageDevice::IDC_FLOAT,
                     CPageDevice::IDC_FLOAT_MATERIAL, CPageDevice::IDC_INDICATOR, CPageDevice::IDC_TRANSMITTER}) {
        auto* combo = Child<QComboBox>(&device, list);
        EXPECT_GE(combo->count(), 1) << list;
        EXPECT_FALSE(combo->currentText().isEmpty()) << list;
    }
    SaveScreenshot(QStringLiteral("device-page-on-a-server"));
    EXPECT_EQ(g_orderDocument.Device.DeviceDataId, 205);

    ClickCommand(kResultsPage);
    const CalculationRecord& calculation = g_orderDocument.Calculations[0];
    CalculateTheDivision();
    EXPECT_EQ(GetFixedText(calculation.DbVersion), "2026.2");
    EXPECT_NEAR(Results().OutputMa[9], 5.6, 1e-9);
    EXPECT_EQ(g_orderDocument.Device.FloatMass, 31.0);
    const QString maxFlowBefore = Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text();
    const std::vector<double> deltaBefore = Results().Delta;

    CDatabaseConnection writer;
    ASSERT_EQ(CDataLink::Open(server.ConnectionString(), writer), S_OK);
    for (const char* statement :
         {"BEGIN", "UPDATE OSR_FLOAT_DATA SET FloatMass = FloatMass * 1.5",
          "UPDATE OSR_ElectricOutputSignal_Extra_Data SET mA_Min = 0 WHERE OSR_ID = 2",
          "INSERT INTO OSR_REVISIONS (Revision, RevisionDate) VALUES ('2027.1', '2027-01-15')", "COMMIT"}) {
        QSqlQuery query(writer.Database());
        ASSERT_TRUE(query.exec(QString::fromLatin1(statement))) << query.lastError().text().toStdString();
    }

    CalculateTheDivision();
    EXPECT_EQ(GetFixedText(calculation.DbVersion), "2027.1");
    EXPECT_EQ(App().DbVersionText, "2027.1");
    // The heavier float stands lower at the same flows, and reaches a larger q max.
    EXPECT_NE(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text(), maxFlowBefore);
    EXPECT_GT(FlowOf(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text()), FlowOf(maxFlowBefore));
    EXPECT_LT(Results().Delta[0], deltaBefore[0]);
    for (int k = 0; k < 10; ++k)
        EXPECT_NEAR(Results().OutputMa[k], 20.0 - 2.0 * k, 1e-9) << k;
    EXPECT_EQ(g_orderDocument.Device.FloatMass, 46.5);

    const QString record = PrintedRecord(QStringLiteral("server"), true);
    for (const char* text : {"46,5 g", "2027.1", "2,00"})
        EXPECT_TRUE(record.contains(QString::fromUtf8(text))) << text << "\n" << record.toStdString();
    for (const char* text : {"31,0 g", "2026.2", "5,60"})
        EXPECT_FALSE(record.contains(QString::fromUtf8(text))) << text << "\n" << record.toStdString();
}

// A device database changed without a new revision (every float twice as heavy): as a copy
// renamed over the installed file, and on a server in place without a revision row. The next
// run has the core reload: the float the record prints and saves is the one whose positions it
// lists, of the one state the database holds now.
TEST_F(InstalledDatabaseEndToEndTest, AFloatChangedInAFileWithoutANewRevisionIsTheOneTheRunCalculatesWith)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ExpectTheRunTakesTheFloatsDoubled([this] {
        return InstallChangedCopy(m_programFolder.File("OSR32DB.mdb"),
                                  QStringLiteral("UPDATE OSR_FLOAT_DATA SET FloatMass = FloatMass * 2;"));
    });
}

TEST_F(InstalledDatabaseEndToEndTest, AFloatChangedOnAServerWithoutANewRevisionIsTheOneTheRunCalculatesWith)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    CTestServerDatabase server;
    if (server.IsServerMissing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    ASSERT_EQ(server.LoadSampleDatabases(m_programFolder.File("OSR32DB.udl")), QString());
    ExpectTheRunTakesTheFloatsDoubled([&server] {
        CDatabaseConnection writer;
        if (CDataLink::Open(server.ConnectionString(), writer) != S_OK)
            return QStringLiteral("no connection to the server");
        QSqlQuery query(writer.Database());
        return query.exec(QStringLiteral("UPDATE OSR_FLOAT_DATA SET FloatMass = FloatMass * 2"))
                   ? QString()
                   : query.lastError().text();
    });
}

TEST_F(InstalledDatabaseEndToEndTest, AnAlphaRuTableChangedInAFileWithoutANewRevisionIsTheOneTheRunCalculatesWith)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ExpectTheRunFollowsTheAlphaRuTable([this](const QString& statements) {
        return InstallChangedCopy(m_programFolder.File("OSR32DB.mdb"), statements + QLatin1Char(';'));
    });
}

TEST_F(InstalledDatabaseEndToEndTest, AnAlphaRuTableChangedOnAServerWithoutANewRevisionIsTheOneTheRunCalculatesWith)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    CTestServerDatabase server;
    if (server.IsServerMissing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    ASSERT_EQ(server.LoadSampleDatabases(m_programFolder.File("OSR32DB.udl")), QString());
    ExpectTheRunFollowsTheAlphaRuTable([&server](const QString& statements) {
        CDatabaseConnection writer;
        if (CDataLink::Open(server.ConnectionString(), writer) != S_OK)
            return QStringLiteral("no connection to the server");
        QSqlQuery query(writer.Database());
        return ExecuteBound(query, statements) ? QString() : query.lastError().text();
    });
}

// The core serves every client: the floats made twice as heavy in place, another client has the
// core reload, and the change is withdrawn. The program's next run has the core reload (it
// compares the database with what the core says it holds, not with what it asked for last):
// its positions are those of the 31 g float its record prints.
TEST_F(InstalledDatabaseEndToEndTest, AnotherClientsReloadIsFollowedByTheNextRun)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    ClickCommand(kResultsPage);
    const CalculationRecord& calculation = g_orderDocument.Calculations[0];
    CalculateTheDivision();
    EXPECT_EQ(calculation.Float.FloatMass, 31.0);
    const std::vector<double> positions = Results().Delta;

    const QString installed = m_programFolder.File("OSR32DB.mdb");
    ASSERT_EQ(InstallChangedCopy(installed, QStringLiteral("UPDATE OSR_FLOAT_DATA SET FloatMass = FloatMass * 2;")),
              QString());
    {
        CCoreClientCreator otherCreator(m_bus->Connect());
        CCoreConnection other(otherCreator);
        ASSERT_TRUE(other.Connect(m_programFolder.Path()));
    }
    ASSERT_EQ(InstallChangedCopy(installed, QStringLiteral("UPDATE OSR_FLOAT_DATA SET FloatMass = FloatMass / 2;")),
              QString());

    CalculateTheDivision();
    EXPECT_EQ(calculation.Float.FloatMass, 31.0);
    ASSERT_EQ(Results().Delta.size(), positions.size());
    for (std::size_t k = 0; k < positions.size(); ++k)
        EXPECT_NEAR(Results().Delta[k], positions[k], 1e-9) << k;
    const QString record = PrintedRecord(QStringLiteral("anderer-client"), true);
    EXPECT_TRUE(record.contains(QStringLiteral("31,0 g"))) << record.toStdString();
}

// Water taken from the substance dialog of the shipped substance database; an update installs
// another revision of it before the run: the conversion and its record name the revision the
// medium's values came from, not the one installed at the run.
TEST_F(InstalledDatabaseEndToEndTest, TheSubstanceRevisionTravelsWithTheMediumValues)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    ClickCommand(kOperatingMediumPage);
    TakeWaterFromTheDialog();
    ASSERT_EQ(g_substanceDb.GetRevision(), "MDB 2026.3");
    ASSERT_EQ(InstallChangedCopy(m_programFolder.File("Messstoffdatenbank.mdb"),
                                 QStringLiteral("INSERT INTO MDB_REVISIONS (Revision, RevisionDate) VALUES ('MDB "
                                                "2027.1', '2027-01-15');")),
              QString());
    ClickCommand(kResultsPage);
    CalculateTheDivision();
    EXPECT_EQ(g_substanceDb.GetRevision(), "MDB 2027.1") << "the program follows the installed file";
    const CalculationRecord& calculation = g_orderDocument.Calculations[0];
    EXPECT_EQ(GetFixedText(calculation.SubstDbVersion), "MDB 2026.3");
    const QString record = PrintedRecord(QStringLiteral("stoff"), true);
    EXPECT_TRUE(record.contains(QStringLiteral("MDB 2026.3"))) << record.toStdString();
    EXPECT_FALSE(record.contains(QStringLiteral("MDB 2027.1"))) << record.toStdString();
}

// Another client has the core reload a new revision with floats twice as heavy after the run
// found the core holding the program's state and before it calculated: the run calculates
// again, with the state the core now holds, and names it; its positions and float are those a
// run of that state alone gives.
TEST_F(InstalledDatabaseEndToEndTest, AReloadBetweenTheStateCheckAndTheCalculationIsCalculatedAgain)
{
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    ClickCommand(kResultsPage);
    const CalculationRecord& calculation = g_orderDocument.Calculations[0];
    CalculateTheDivision();
    ASSERT_EQ(calculation.Float.FloatMass, 31.0);
    const std::vector<double> lighter = Results().Delta;

    const auto reset = qScopeGuard([] { CCoreConnection::SetAfterFollowForTesting({}); });
    int reloads = 0;
    CCoreConnection::SetAfterFollowForTesting([&] {
        if (reloads++ > 0)
            return;
        ASSERT_EQ(InstallChangedCopy(m_programFolder.File("OSR32DB.mdb"),
                                     QStringLiteral("UPDATE OSR_FLOAT_DATA SET FloatMass = FloatMass * 2; INSERT INTO "
                                                    "OSR_REVISIONS (Revision, RevisionDate) VALUES ('2027.1', "
                                                    "'2027-01-15');")),
                  QString());
        CCoreClientCreator otherCreator(m_bus->Connect());
        CCoreConnection other(otherCreator);
        ASSERT_TRUE(other.Connect(m_programFolder.Path()));
    });
    CalculateTheDivision();
    EXPECT_EQ(reloads, 2) << "followed and calculated once more";
    EXPECT_EQ(GetFixedText(calculation.DbVersion), "2027.1");
    EXPECT_EQ(calculation.Float.FloatMass, 62.0);
    const std::vector<double> calculated = Results().Delta;
    EXPECT_LT(calculated.at(0), lighter.at(0) - 1.0);

    CalculateTheDivision();
    ASSERT_EQ(Results().Delta.size(), calculated.size());
    for (std::size_t k = 0; k < calculated.size(); ++k)
        EXPECT_NEAR(Results().Delta[k], calculated[k], 1e-9) << k;
}

// The update with a new revision, and one in place under the revision the results name.
TEST_F(InstalledDatabaseEndToEndTest, AnOrderOfTheEarlierLayoutPrintsNoFloatOfAnotherState)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ExpectTheEarlierLayoutPrintsNoFloat(
        "INSERT INTO OSR_REVISIONS (Revision, RevisionDate) VALUES ('2027.1', '2027-01-15');");
}

TEST_F(InstalledDatabaseEndToEndTest, AnOrderOfTheEarlierLayoutPrintsNoFloatAfterAnInPlaceChange)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ExpectTheEarlierLayoutPrintsNoFloat("");
}

// Two conversions calculated on revision 2026.2 (float 31 g); then an update to 2027.1 (45 g)
// installed while the program runs, and the first calculated again: Speichern keeps the
// second's ten points under 2026.2 with its float, and each conversion's record prints its own
// float and revision. The same after opening the order saved before the update anew.
TEST_F(InstalledDatabaseEndToEndTest, TwoConversionsOnTwoRevisionsKeepTheirResultsAndFloats)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    const auto showConversion = [this](int conversion) {
        ClickCommand(kConversionsPage);
        QTreeWidget* list = Dialog().PageCalculation().List();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(conversion)).center());
        ProcessEvents();
        ASSERT_EQ(g_orderDocument.CurrentCalculation, conversion);
        ClickCommand(kResultsPage);
    };
    ClickCommand(kResultsPage);
    CalculateTheDivision();
    ClickCommand(kConversionsPage);
    QTest::mouseClick(Dialog().PageCalculation().NewButton(), Qt::LeftButton);
    ProcessEvents();
    ASSERT_EQ(g_orderDocument.CurrentCalculation, 1);
    ClickCommand(kResultsPage);
    CalculateTheDivision();
    const std::vector<double> secondsPositions = Results().Delta;
    const QString both = m_programFolder.File("beide.xml");
    m_notifier.fileAnswers.push_back(both);
    Click(CPageResults::IDC_SAVE);

    const QString installed = m_programFolder.File("OSR32DB.mdb");
    const QString copy = m_programFolder.File("OSR32DB.mdb.neu");
    ASSERT_TRUE(QFile::copy(installed, copy));
    ASSERT_EQ(MakeTheSampleOrdersDeviceNew(copy), QString());
    ASSERT_EQ(std::rename(QFile::encodeName(copy).constData(), QFile::encodeName(installed).constData()), 0);

    const auto expectBothKept = [&](const QString& name) {
        showConversion(0);
        CalculateTheDivision();
        EXPECT_EQ(GetFixedText(g_orderDocument.Calculations[0].DbVersion), "2027.1");
        m_notifier.boxes.clear();
        m_notifier.fileAnswers.push_back(m_programFolder.File(name + ".xml"));
        Click(CPageResults::IDC_SAVE);
        EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
        COrderDocument saved;
        ASSERT_TRUE(saved.LoadXml(m_programFolder.File(name + ".xml")));
        const CalculationRecord& first = saved.Calculations.at(0);
        const CalculationRecord& second = saved.Calculations.at(1);
        EXPECT_EQ(GetFixedText(first.DbVersion), "2027.1");
        EXPECT_EQ(first.Float.FloatMass, 45.0);
        EXPECT_EQ(GetFixedText(second.DbVersion), "2026.2");
        ASSERT_EQ(second.Results.NumData, 10);
        EXPECT_EQ(second.Float.FloatMass, 31.0);
        for (int k = 0; k < 10; ++k)
            EXPECT_NEAR(second.Results.Delta[k], secondsPositions[k], 1e-4) << k;

        const QString firstRecord = PrintedRecord(name + "-0", true);
        for (const char* text : {"45,0 g", "2027.1"})
            EXPECT_TRUE(firstRecord.contains(QString::fromUtf8(text))) << text << "\n" << firstRecord.toStdString();
        showConversion(1);
        const QString secondRecord = PrintedRecord(name + "-1", true);
        for (const char* text : {"31,0 g", "2026.2", "5,60"})
            EXPECT_TRUE(secondRecord.contains(QString::fromUtf8(text))) << text << "\n" << secondRecord.toStdString();
        for (const char* text : {"45,0 g", "2027.1"})
            EXPECT_FALSE(secondRecord.contains(QString::fromUtf8(text))) << text << "\n" << secondRecord.toStdString();
    };
    {
        SCOPED_TRACE("the update installed in the session");
        expectBothKept(QStringLiteral("in-der-sitzung"));
    }
    {
        SCOPED_TRACE("the order opened anew after the update");
        ASSERT_TRUE(App().LoadOrderFile(both));
        expectBothKept(QStringLiteral("neu-geoeffnet"));
    }
}

// Every process of the server holding the device database stopped (the machine still takes the
// data, so only the program's own bound ends a wait): Berechnen ends with its box within the
// link's time (one bound for the whole use) and the results shown stay; the program goes on,
// and once the server goes on the next run reaches it and calculates with the core again.
TEST_F(InstalledDatabaseEndToEndTest, ARunOnAServerThatStopsFailsWithinTheBoundAndTheNextOneCalculates)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    const QString link = m_programFolder.File("OSR32DB.udl");
    ASSERT_EQ(server.LoadSampleDatabases(link), QString());
    QString connectionString;
    ASSERT_EQ(CDataLink::ReadFile(link, &connectionString), S_OK);
    CConnectionString settings(connectionString);
    settings.Set(QStringLiteral("Connect Timeout"), QStringLiteral("3"));
    ASSERT_TRUE(CDataLink::WriteFile(link, settings.ToString()));

    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    ClickCommand(kResultsPage);
    CalculateTheDivision();
    const std::vector<QString> shown = Column(0);
    // A medium page followed both databases while the server answered: they stay open.
    ClickCommand(kOperatingMediumPage);
    ClickCommand(kResultsPage);
    {
        CPausedCluster paused(cluster);
        ASSERT_TRUE(paused.IsPaused());
        // Far above the bounds: only keeps a wait without end from holding the run.
        constexpr qint64 kHangingMs = 60000;
        QElapsedTimer timer;
        timer.start();
        const int passed = CSqlCallBound::PassedOnThisThread();
        Click(CPageResults::IDC_CALCULATE);
        EXPECT_LT(timer.elapsed(), kHangingMs);
        EXPECT_EQ(CSqlCallBound::PassedOnThisThread() - passed, 1) << "one use waits for the silent server once";
        EXPECT_EQ(
            m_notifier.Texts(),
            QStringList{QStringLiteral("Beim Initialisieren der Umrechnung ist im Kernmodul ein Fehler aufgetreten.")});
        EXPECT_EQ(Column(0), shown);
        // The program answers: another page, and back.
        ClickCommand(kOrderPage);
        EXPECT_EQ(Dialog().GetVisiblePage(), &Dialog().PageOrder());
        ClickCommand(kResultsPage);
        EXPECT_EQ(Dialog().GetVisiblePage(), &Dialog().PageResults());
    }
    CalculateTheDivision();
    EXPECT_EQ(Column(0), shown);
    EXPECT_EQ(GetFixedText(g_orderDocument.Calculations[0].DbVersion), "2026.2");
}

// The substance database on a PostgreSQL server whose server restarts while a medium page
// shows: a value typed and a unit picked then read their units from the server again, and
// every unit of both media stays what it was (none written with an empty name and factor 0).
// A unit withdrawn on the server while the page shows, then picked, keeps the unit the order
// holds and says so.
TEST_F(InstalledDatabaseEndToEndTest, TheMediumPagesKeepEveryUnitAcrossAServerRestart)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    ASSERT_EQ(server.LoadSampleDatabases(m_programFolder.File("OSR32DB.udl")), QString());
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    CPageSubstance& substance = Dialog().PageSubstance();
    const auto units = [](const CalculationRecord& record) {
        QStringList texts;
        for (int m = 0; m < 2; ++m) {
            const SubstanceData& medium = record.Media[m];
            for (const PhysicalValue* value :
                 {&medium.Temperature, &medium.Pressure, &medium.Density, &medium.Viscosity, &record.Flows[m].MaxFlow})
                texts << QString("%1 %2 %3 %4")
                             .arg(value->UnitIndex)
                             .arg(GetFixedText(value->UnitName))
                             .arg(value->ConversionFactor)
                             .arg(value->ConversionOffset);
        }
        return texts;
    };
    const QStringList before = units(g_orderDocument.Calculations[0]);
    ASSERT_FALSE(before.filter(QRegularExpression(" 0 0$")).size() > 0) << before.join('|').toStdString();
    const double referenceMaxFlow = g_orderDocument.Calculations[0].Flows[1].MaxFlow.Value;

    ClickCommand(kOperatingMediumPage);
    ASSERT_TRUE(cluster.Stop() && cluster.Start()) << cluster.Error().toStdString();
    m_notifier.boxes.clear();
    TypeInto(Child<QLineEdit>(&substance, CPageSubstance::IDC_TEMPERATURE), "25");
    ClickCommand(kReferenceMediumPage);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
    EXPECT_EQ(g_orderDocument.Calculations[0].Media[0].Temperature.Value, 25.0);
    EXPECT_EQ(units(g_orderDocument.Calculations[0]), before);
    EXPECT_EQ(g_orderDocument.Calculations[0].Flows[1].MaxFlow.Value, referenceMaxFlow);

    // A unit picked on the reference page after the next restart.
    ASSERT_TRUE(cluster.Stop() && cluster.Start()) << cluster.Error().toStdString();
    PickInList(Child<QComboBox>(&substance, CPageSubstance::IDC_PRESSURE_UNIT), "mbar");
    ClickCommand(kOperatingMediumPage);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
    const PhysicalValue& referencePressure = g_orderDocument.Calculations[0].Media[1].Pressure;
    EXPECT_EQ(GetFixedText(referencePressure.UnitName), "mbar");
    EXPECT_EQ(referencePressure.ConversionFactor, 0.001);

    // Withdrawn on the server while the page shows, then picked.
    const PhysicalValue operatingPressure = g_orderDocument.Calculations[0].Media[0].Pressure;
    ASSERT_NE(GetFixedText(operatingPressure.UnitName), "kPa");
    CDatabaseConnection writer;
    ASSERT_EQ(CDataLink::Open(server.ConnectionString(), writer), S_OK);
    QSqlQuery withdraw(writer.Database());
    ASSERT_TRUE(withdraw.exec("UPDATE messstoffdatenbank.Key_MDB_Factor_UPressure SET Ostrel = FALSE WHERE ID = 3"))
        << withdraw.lastError().text().toStdString();
    PickInList(Child<QComboBox>(&substance, CPageSubstance::IDC_PRESSURE_UNIT), "kPa");
    ClickCommand(kReferenceMediumPage);
    EXPECT_EQ(m_notifier.Texts(),
              QStringList{QStringLiteral("Die Einheit konnte in der Datenbank nicht gefunden werden.")});
    const PhysicalValue& kept = g_orderDocument.Calculations[0].Media[0].Pressure;
    EXPECT_EQ(kept.UnitIndex, operatingPressure.UnitIndex);
    EXPECT_EQ(GetFixedText(kept.UnitName), GetFixedText(operatingPressure.UnitName));
    EXPECT_EQ(kept.ConversionFactor, operatingPressure.ConversionFactor);
}

// The device database on a PostgreSQL server that restarts while the device page shows: the
// next picks read the lists from the server reached anew and keep the device, without a box.
TEST_F(InstalledDatabaseEndToEndTest, TheDevicePageKeepsTheDeviceAcrossAServerRestart)
{
    OSR_OWN_SERVER_DATABASE(cluster, server);
    ASSERT_EQ(server.LoadSampleDatabases(m_programFolder.File("OSR32DB.udl")), QString());
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    ClickCommand(kDevicePage);
    CPageDevice& device = Dialog().PageDevice();
    const int deviceDataId = g_orderDocument.Device.DeviceDataId;
    ASSERT_GT(deviceDataId, 0);
    ASSERT_TRUE(cluster.Stop() && cluster.Start()) << cluster.Error().toStdString();
    m_notifier.boxes.clear();
    for (int list : {CPageDevice::IDC_FLOAT_MATERIAL, CPageDevice::IDC_INDICATOR, CPageDevice::IDC_TRANSMITTER}) {
        SCOPED_TRACE(list);
        auto* combo = Child<QComboBox>(&device, list);
        PickInList(combo, combo->currentText());
        EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.Texts().join(" | ").toStdString();
        EXPECT_EQ(g_orderDocument.Device.DeviceDataId, deviceDataId);
    }
}

TEST_F(CalculationEndToEndTest, WaterThroughTheSampleDeviceSavedAndReloaded)
{
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    ASSERT_NE(Page().Core(), nullptr) << "the core is registered and connected while the main window starts: "
                                      << m_creator->LastError().toStdString();
    EXPECT_EQ(App().CoreVersionText.count('.'), 3);
    EXPECT_NE(App().DbVersionText, "?");
    EXPECT_NE(App().DbVersionText, "0.0.0.0");

    ClickCommand(kResultsPage);
    ASSERT_EQ(Dialog().GetVisiblePage(), &Page());
    // 1:10 divides the maximum flow in ten steps and calculates at once.
    Click(CPageResults::IDC_DIVISION);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();

    const CalculationResults& results = Results();
    ASSERT_EQ(results.NumData, 10);
    EXPECT_EQ(results.ScaleType, 1);
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_NEAR(results.FlowSubstance[k], 2000.0 - 200.0 * k, 1e-6);
        if (k > 0) {
            EXPECT_LT(results.Delta[k], results.Delta[k - 1]);
        }
        EXPECT_NEAR(results.OutputMa[k], 20.0 - 1.6 * k, 1e-9);
        // Water on both sides: the reference flows are the operating flows.
        EXPECT_EQ(results.FlowReference[k], RoundSignificant(results.FlowSubstance[k], 4));
    }
    ExpectGridShowsResults();
    EXPECT_EQ(Cell(0, 0), "2000,0");
    EXPECT_EQ(Cell(0, 2), "20,00");
    EXPECT_EQ(Cell(9, 2), "5,60");
    const CalculationRecord& calculation = g_orderDocument.Calculations[0];
    EXPECT_EQ(GetFixedText(calculation.CoreVersion), App().CoreVersionText);
    EXPECT_EQ(GetFixedText(calculation.DbVersion), App().DbVersionText.left(15));
    EXPECT_TRUE(Control<QLabel>(CPageResults::IDC_MESSAGE_OPERATING)->text().isEmpty());
    SaveScreenshot("results-page-water");

    // Saved through the order file and read back: the results come along.
    const QString saved = m_programFolder.File("Muster-berechnet.xml");
    m_notifier.fileAnswers.push_back(saved);
    Click(CPageResults::IDC_SAVE);
    ASSERT_TRUE(QFile::exists(saved));
    QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
    QFile::remove(QStringLiteral(OSR_ARTIFACT_DIR "/sample-order-after-run.xml"));
    QFile::copy(saved, QStringLiteral(OSR_ARTIFACT_DIR "/sample-order-after-run.xml"));

    COrderDocument reloaded;
    ASSERT_TRUE(reloaded.LoadXml(saved));
    const CalculationResults& back = reloaded.Calculations.at(0).Results;
    ASSERT_EQ(back.NumData, 10);
    EXPECT_EQ(back.ScaleType, 1);
    for (int k = 0; k < 10; ++k) {
        EXPECT_NEAR(back.FlowSubstance[k], results.FlowSubstance[k], 1e-6);
        EXPECT_NEAR(back.FlowReference[k], results.FlowReference[k], 1e-6);
        EXPECT_NEAR(back.OutputMa[k], results.OutputMa[k], 1e-6);
        EXPECT_NEAR(back.Delta[k], results.Delta[k], 1e-6);
    }

    // Opened again, the page shows the stored results in the stored series.
    ASSERT_TRUE(App().LoadOrderFile(saved));
    ShowResultsPageAgain();
    EXPECT_EQ(Page().SeriesType(), 1);
    EXPECT_TRUE(Control<QCheckBox>(CPageResults::IDC_DIVISION)->isChecked());
    ExpectGridShowsResults();
}

// Results belong to the inputs they were calculated from: after the maximum flow changed
// without a new run, the print and the saved file hold none of the earlier flow's points,
// and the file opened again has its conversion not calculated until the next run.
TEST_F(CalculationEndToEndTest, ResultsOfAnEarlierMaximumFlowLeaveAsNotCalculated)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow());
    // The sample's 1:10 steps of 2000 l/h, then 1500 typed on the medium's page.
    const auto calculatedThenChanged = [this] {
        ASSERT_TRUE(App().LoadOrderFile(m_orderPath));
        ClickCommand(kResultsPage);
        Click(CPageResults::IDC_DIVISION);
        ASSERT_EQ(Results().NumData, 10);
        ASSERT_EQ(Cell(0, 0), "2000,0");
        ClickCommand(kOperatingMediumPage);
        TypeInto(Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_MAX_FLOW), "1500");
    };
    const auto pdfText = [this](const QString& name) {
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {m_programFolder.File(name), QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        return QString::fromUtf8(pdftotext.readAllStandardOutput());
    };

    calculatedThenChanged();
    m_notifier.boxes.clear();
    m_notifier.fileAnswers.push_back(m_programFolder.File("Bericht-1500"));
    TriggerMenu(ID_FILE_PRINT);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
    const QString printed = pdfText(QStringLiteral("Bericht-1500.pdf"));
    EXPECT_TRUE(printed.contains(QStringLiteral("1500,0 l/h"))) << printed.toStdString();
    EXPECT_TRUE(printed.contains(QStringLiteral("keine Stützpunkte"))) << printed.toStdString();
    for (const char* earlier : {"2000,0", "1800", "20,00", "5,60"})
        EXPECT_FALSE(printed.contains(QString::fromLatin1(earlier))) << earlier << "\n" << printed.toStdString();

    calculatedThenChanged();
    const QString saved = m_programFolder.File("Muster-1500.xml");
    m_notifier.fileAnswers.push_back(saved);
    TriggerMenu(ID_FILE_SAVE);
    COrderDocument file;
    ASSERT_TRUE(file.LoadXml(saved));
    EXPECT_EQ(file.Calculations.at(0).Flows[0].MaxFlow.Value, 1500.0);
    EXPECT_EQ(file.Calculations.at(0).Results.NumData, 0);
    EXPECT_EQ(file.Calculations.at(0).Results.Ruppel[0], 0.0);

    // Opened again: the points to calculate, none of the earlier results; a run gives the
    // new flow's points, and those are saved.
    ASSERT_TRUE(App().LoadOrderFile(saved));
    ClickCommand(kResultsPage);
    EXPECT_EQ(Results().NumData, 0);
    EXPECT_EQ(Control<QLabel>(CPageResults::IDC_RUPPEL_OPERATING)->text(), "");
    Click(CPageResults::IDC_DIVISION);
    ASSERT_EQ(Results().NumData, 10);
    EXPECT_EQ(Cell(0, 0), "1500,0");
    m_notifier.fileAnswers.push_back(saved);
    m_notifier.answers.push_back(IDYES);
    TriggerMenu(ID_FILE_SAVE);
    ASSERT_TRUE(file.LoadXml(saved));
    ASSERT_EQ(file.Calculations.at(0).Results.NumData, 10);
    EXPECT_NEAR(file.Calculations.at(0).Results.FlowSubstance[0], 1500.0, 1e-6);
}

// A new order as a person fills it in, then the 10 % steps.
TEST_F(CalculationEndToEndTest, MediaAndDeviceChosenOnThePages)
{
    ASSERT_TRUE(StartMainWindow());
    FillWaterOrderOnThePages();
    ASSERT_FALSE(HasFatalFailure());
    ClickCommand(kResultsPage);
    Click(CPageResults::IDC_DIVISION);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
    ExpectSameMediumDivision(2.0, 1e-9);
    EXPECT_TRUE(Control<QLabel>(CPageResults::IDC_MESSAGE_OPERATING)->text().isEmpty());
    ExpectGridShowsResults();
    SaveScreenshot("results-page-chosen-on-the-pages");
}

// Every order is calculated and saved with its own device's data, whatever the device page
// showed before: an order with a float of its own, then one the selection program handed over
// (its device not complete, its file from before the selection said so saying "own float
// data" with all zeros), then a new order.
TEST_F(CalculationEndToEndTest, EveryOrderIsCalculatedWithItsOwnDevicesData)
{
    COrderDocument own;
    ASSERT_TRUE(own.LoadXml(SampleOrderAir()));
    own.Device.UseStandardData = 0;
    CopyFixedText(own.Device.AlphaRuTable, "ARU_MG50");
    own.Device.FloatDiameter = 40.0;
    own.Device.FloatMass = 170.0;
    own.Device.FloatDensity = 8.0;
    ASSERT_TRUE(own.SaveXml(m_orderPath, false));
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    // The device page looked at (an indicator chosen where the order has none), then the 10 %
    // steps.
    const auto calculate = [&](const QString& indicator) {
        ClickCommand(kDevicePage);
        if (!indicator.isEmpty())
            PickInList(Child<QComboBox>(&Dialog().PageDevice(), CPageDevice::IDC_INDICATOR), indicator);
        ClickCommand(kResultsPage);
        m_notifier.boxes.clear();
        Click(Control<QCheckBox>(CPageResults::IDC_DIVISION)->isChecked() ? CPageResults::IDC_CALCULATE
                                                                          : CPageResults::IDC_DIVISION);
        EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
        EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MESSAGE_OPERATING)->text().toStdString(), "");
    };
    // The device data of the order file saved from the results page, as written.
    const auto savedDevice = [&](const QString& name) {
        m_notifier.fileAnswers.push_back(m_programFolder.File(name));
        Click(CPageResults::IDC_SAVE);
        const QString text = QString::fromLatin1(m_programFolder.Read(name));
        const qsizetype start = text.indexOf(QStringLiteral("UseStandardData="));
        return text.mid(start, text.indexOf(QStringLiteral("/>"), start) - start).trimmed();
    };
    calculate(QString());
    EXPECT_EQ(savedDevice(QStringLiteral("eigene.xml")),
              "UseStandardData=\"0\" AlphaRuTable=\"ARU_MG50\" FloatDiameter=\"40.000000\" "
              "FloatMass=\"170.000000\" FloatDensity=\"8.000000\"");

    const QString handed = m_programFolder.File("SelectionOrderAir.xml");
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_TEST_DATA_DIR "/SelectionOrderAir.xml"), handed));
    QFile::setPermissions(handed, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(App().LoadOrderFile(handed));
    // The selection program chooses no indicator; the engineer does here.
    calculate(QStringLiteral("Zeigeranzeige"));
    EXPECT_NEAR(FlowOf(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text()), 402.09, 402.09e-3);
    EXPECT_EQ(savedDevice(QStringLiteral("uebergeben.xml")),
              "UseStandardData=\"1\" AlphaRuTable=\"ARU_MG50\" FloatDiameter=\"48.000000\" "
              "FloatMass=\"170.000000\" FloatDensity=\"8.000000\"");

    m_notifier.answers.push_back(IDYES);
    TriggerMenu(ID_FILE_NEW);
    FillWaterOrderOnThePages();
    ASSERT_FALSE(HasFatalFailure());
    calculate(QString());
    ExpectSameMediumDivision(2.0, 1e-9);
    EXPECT_EQ(savedDevice(QStringLiteral("neu.xml")),
              "UseStandardData=\"1\" AlphaRuTable=\"ARU_MA25_K1\" FloatDiameter=\"23.500000\" "
              "FloatMass=\"28.000000\" FloatDensity=\"8.000000\"");
}

TEST_F(CalculationEndToEndTest, AirThroughTheGasDevice)
{
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    DeviceSelection& device = g_orderDocument.Device;
    device.DeviceTypeId = 3;
    device.ConeSize = 3;
    device.ConeId = 5;
    device.FloatId = 31;
    device.FloatMaterialId = 3;
    device.IndicatorId = 2;
    device.OutputSignalId = 3;
    device.DeviceDataId = 301;
    CalculationRecord& calculation = g_orderDocument.Calculations[0];
    for (int medium = 0; medium < 2; ++medium) {
        COrderDocument::SetStandardGasDefaults(&calculation, medium);
        FlowData& flow = calculation.Flows[medium];
        flow.FlowType = 2;
        flow.VolumeReference = 1;
        flow.MaxFlow.Value = 180.0;
        flow.MaxFlow.UnitIndex = 7;
        flow.MaxFlow.ConversionFactor = 1000.0;
        CopyFixedText(flow.MaxFlow.UnitName, "m\xB3/h");
        ComputeMediumNormValues(calculation.Media[medium], flow);
    }

    ClickCommand(kResultsPage);
    Click(CPageResults::IDC_DIVISION);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
    ExpectSameMediumDivision(180.0, 1e-6);
    ExpectGridShowsResults();
    EXPECT_TRUE(Page().Grid()->horizontalHeaderItem(0)->text().endsWith(QString::fromUtf8("[m³/h]")));
    SaveScreenshot("results-page-air");
}

// Air at 300 m³/h in the operating state lies above the gas device's range: the core refuses
// the largest points of the first division series. They are no results: the record lists the
// others and names why, and saved and opened again the page shows them refused.
TEST_F(CalculationEndToEndTest, PointsTheCoreRefusedAreNoResultsOnPaperNorAfterReopening)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    const QString order = m_programFolder.File("Luft.xml");
    ASSERT_TRUE(QFile::copy(SampleOrderAir(), order));
    QFile::setPermissions(order, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(StartMainWindow({order}));
    ClickCommand(kOperatingMediumPage);
    PickInList(Child<QComboBox>(&Dialog().PageSubstance(), CPageSubstance::IDC_VOLUME_REFERENCE), "betrieb");
    ClickCommand(kResultsPage);
    m_notifier.boxes.clear();
    Page().SeriesList()->setCurrentRow(0);
    ProcessEvents();
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();

    const QString refusal = GetCoreErrorText(15, QStringLiteral("de"));
    ASSERT_EQ(refusal, "Alpha-Max ausserhalb der ARU-Tabellen-Grenze");
    const std::vector<QString> refused = {"300,0 " + refusal, "275,0 " + refusal, "250,0 " + refusal};
    // The refused rows show the flow asked for and why, on red, and no values of a result.
    const auto expectRefusedRows = [&] {
        ASSERT_GT(Page().Grid()->rowCount(), 4);
        for (int row = 0; row < Page().Grid()->rowCount(); ++row) {
            SCOPED_TRACE(row);
            const bool red = Page().Grid()->item(row, 0)->background().color() == QColor(255, 20, 20);
            if (row < 3) {
                EXPECT_EQ(Cell(row, 0), refused[std::size_t(row)]);
                EXPECT_TRUE(red);
                for (int column = 1; column <= 5; ++column)
                    EXPECT_EQ(Cell(row, column), "") << column;
            } else {
                EXPECT_EQ(Cell(row, 0), FormatDouble(Results().FlowSubstance[std::size_t(row)]));
                EXPECT_FALSE(red);
                EXPECT_GT(Results().FlowReference[std::size_t(row)], 0.0);
            }
        }
    };
    expectRefusedRows();
    EXPECT_EQ(Cell(3, 0), "225,0");
    const QString firstReference = FormatDouble(Results().FlowReference[3]);
    const QString lastFlow = FormatDouble(Results().FlowSubstance[std::size_t(Results().NumData - 1)]);
    const QString lastReference = FormatDouble(Results().FlowReference[std::size_t(Results().NumData - 1)]);

    // The record: the points from 225 down, the range from there, and the core's word.
    const QString printed = PrintedRecord(QStringLiteral("Bericht-Luft"));
    const QString unit = QString::fromUtf8(" m³/h");
    for (const QString& range : {QStringLiteral("225,0 ... ") + lastFlow + unit,
                                 firstReference + QStringLiteral(" ... ") + lastReference + unit,
                                 QString::fromUtf8("Bitte Prüfen: ") + refusal})
        EXPECT_TRUE(printed.contains(range)) << range.toStdString() << "\n" << printed.toStdString();
    const QStringList lines = printed.split(QLatin1Char('\n'));
    for (const char* point : {"300", "275", "250", "0,0"})
        EXPECT_FALSE(lines.contains(QString::fromLatin1(point))) << point << "\n" << printed.toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("225"))) << printed.toStdString();

    // Saved and opened again: the same refusals.
    const QString saved = m_programFolder.File("Luft-berechnet.xml");
    m_notifier.fileAnswers.push_back(saved);
    Click(CPageResults::IDC_SAVE);
    EXPECT_EQ(QString::fromLatin1(m_programFolder.Read("Luft-berechnet.xml")).count("ErrorSubstance=\"15\""), 3);
    ASSERT_TRUE(App().LoadOrderFile(saved));
    ShowResultsPageAgain();
    expectRefusedRows();
    SaveScreenshot("results-page-refused-points-reopened");
}

// Oil at 50 °C through the sample device: the temperature correction refuses every point of
// the 1:10 division, keeping the flow, the float position and the reference flow. Saved to the
// production database and read back, the points stay refused as they do through the order
// file: on the results page, in the record and on the scale page.
class RefusalThroughTheProductionDatabaseTest : public CalculationEndToEndTest
{
protected:
    // What the record states of the current conversion: its ranges, its word on the run and
    // how many points it lists.
    static QStringList RecordLines()
    {
        COsrReport report;
        report.SetDocument(&g_orderDocument);
        report.SetLanguage(QStringLiteral("de"));
        const CalculationRecord& calculation = *g_orderDocument.GetCurrentCalculation();
        QStringList lines;
        for (const char* text : {"$SUB_FLOW_RANGE $SUB_FLOW_RANGE_UNI", "$REF_FLOW_RANGE $REF_FLOW_RANGE_UNI",
                                 "$WARNING_CAPTION $ERROR_MSG", "$WARNING_MSG"})
            lines << report.ExpandVariables(QString::fromLatin1(text), calculation).trimmed();
        lines << QString::number(COsrReport::PointsWithFlow(calculation.Results).size());
        return lines;
    }

    void ExpectRefusedRows(const QString& refusal)
    {
        ASSERT_EQ(Page().Grid()->rowCount(), 10);
        for (int row = 0; row < 10; ++row) {
            SCOPED_TRACE(row);
            EXPECT_EQ(Cell(row, 0), FormatDouble(Results().FlowSubstance[std::size_t(row)]) + ' ' + refusal);
            EXPECT_EQ(Page().Grid()->item(row, 0)->background().color(), QColor(255, 20, 20));
        }
    }

    // The flows the scale page offers a scale of the first conversion.
    QStringList OfferedToAScale()
    {
        WhenModal<CNewScaleChoiceDlg>([](CNewScaleChoiceDlg* dialog) { dialog->OnOK(); });
        ClickCommand(kScalePage);
        CPageScaleScale& scale = Dialog().PageScale().EditorPage();
        PickInList(Child<QComboBox>(&scale, CPageScaleScale::IDC_DEFINITION), QStringLiteral("Vertical"));
        PickInList(Child<QComboBox>(&scale, CPageScaleScale::IDC_CONVERSION1),
                   GetFixedText(g_orderDocument.Calculations.at(0).Name));
        QStringList offered;
        for (int row = 0; row < scale.PointGrid()->rowCount(); ++row)
            if (const QString flow = scale.PointGrid()->GetItemText(row, 0); !flow.isEmpty())
                offered << flow;
        ClickCommand(kResultsPage);
        return offered;
    }

    void RunThroughTheDatabase(const QString& connection)
    {
        CreateProductionDatabase(connection);
        QDir().mkpath(ProgramFolder() + "Scales");
        ASSERT_TRUE(
            QFile::copy(QStringLiteral(OSR_BIN_DIR "/Scales/Vertical.ska"), ProgramFolder() + "Scales/Vertical.ska"));
        ASSERT_TRUE(StartMainWindow({m_orderPath}));
        ASSERT_EQ(g_productionDbConnected, 1);
        ClickCommand(kOperatingMediumPage);
        CPageSubstance& medium = Dialog().PageSubstance();
        const std::pair<int, const char*> typed[] = {{CPageSubstance::IDC_NAME, "Oel"},
                                                     {CPageSubstance::IDC_TEMPERATURE, "50"},
                                                     {CPageSubstance::IDC_DENSITY, "0,85"},
                                                     {CPageSubstance::IDC_VISCOSITY, "5"},
                                                     {CPageSubstance::IDC_MAX_FLOW, "1500"}};
        for (const auto& [id, text] : typed)
            TypeInto(Child<QLineEdit>(&medium, id), QString::fromUtf8(text));
        ClickCommand(kResultsPage);
        m_notifier.boxes.clear();
        Click(Control<QCheckBox>(CPageResults::IDC_DIVISION)->isChecked() ? CPageResults::IDC_CALCULATE
                                                                          : CPageResults::IDC_DIVISION);
        const QString refusal = GetCoreErrorText(17, QStringLiteral("de"));
        ASSERT_EQ(refusal, "Delta-Min ausserhalb der TC-Tabellen-Grenze");
        ExpectRefusedRows(refusal);
        ASSERT_GT(Results().FlowReference[0], 0.0) << "the core keeps the reference flow of the refused point";
        const QStringList record = RecordLines();
        EXPECT_EQ(record.mid(0, 3),
                  (QStringList{"keine Stützpunkte", "keine Stützpunkte", "Bitte Prüfen: " + refusal}));
        EXPECT_EQ(record.back(), "0");
        EXPECT_EQ(OfferedToAScale(), QStringList());

        // Through the order file.
        const QString saved = m_programFolder.File("Oel-50.xml");
        m_notifier.fileAnswers.push_back(saved);
        Click(CPageResults::IDC_SAVE);
        ASSERT_TRUE(App().LoadOrderFile(saved));
        ShowResultsPageAgain();
        ExpectRefusedRows(refusal);
        EXPECT_EQ(RecordLines(), record);

        // Through the production database.
        const QString serialNo = GetFixedText(g_orderDocument.Header.SerialNo);
        ASSERT_FALSE(serialNo.isEmpty());
        TriggerMenu(ID_SAVE_TO_DATABASE);
        ASSERT_EQ(m_notifier.boxes.back().text, QStringLiteral("Die Daten wurden erfolgreich gespeichert."));
        m_notifier.answers.push_back(IDYES);
        TriggerMenu(ID_FILE_NEW);
        ReadFromDatabase(serialNo);
        ASSERT_EQ(Results().NumData, 10);
        ShowResultsPageAgain();
        ExpectRefusedRows(refusal);
        EXPECT_EQ(RecordLines(), record);
        EXPECT_EQ(OfferedToAScale(), QStringList());
    }

    static constexpr int kScalePage = 0x3F07;
};

TEST_F(RefusalThroughTheProductionDatabaseTest, OnSQLite)
{
    RunThroughTheDatabase({});
}

TEST_F(RefusalThroughTheProductionDatabaseTest, OnPostgreSQL)
{
    CTestServerDatabase server;
    if (server.IsServerMissing())
        GTEST_SKIP() << server.Error().toStdString();
    ASSERT_TRUE(server.Error().isEmpty()) << server.Error().toStdString();
    RunThroughTheDatabase(server.ConnectionString());
}

TEST_F(CalculationEndToEndTest, ARuppelNumberOutOfRangeShowsItsErrorText)
{
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    // A thick oil: the Ruppel number lies above the device's range.
    SubstanceData& oil = g_orderDocument.Calculations[0].Media[0];
    CopyFixedText(oil.Name, "Hydraulikoel");
    oil.Density.Value = 0.9;
    oil.Viscosity.Value = 200.0;
    ComputeMediumNormValues(oil, g_orderDocument.Calculations[0].Flows[0]);

    ClickCommand(kResultsPage);
    Click(CPageResults::IDC_DIVISION);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();

    const QString error = GetCoreErrorText(6, QStringLiteral("de"));
    ASSERT_FALSE(error.isEmpty());
    EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MESSAGE_OPERATING)->text(), error);
    ASSERT_EQ(Results().NumData, 10);
    // Each point keeps its flow whole beside the error text, on red.
    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Cell(k, 0), FormatDouble(Results().FlowSubstance[k]) + " " + error);
        EXPECT_EQ(Page().Grid()->item(k, 0)->background().color(), QColor(255, 20, 20));
    }
    EXPECT_EQ(Cell(9, 0).left(5), "200,0");
    SaveScreenshot("results-page-ruppel-out-of-range");
}

} // namespace

namespace {

// Air from the substance dialog at 20 °C and 1 bar gauge: the dialog gives the density at
// these conditions, so the page takes it as the operating density and the normal density
// follows from it.
TEST_F(CalculationEndToEndTest, AirFromTheDialogIsTakenAtItsOperatingDensity)
{
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    ClickCommand(kOperatingMediumPage);
    CPageSubstance& page = Dialog().PageSubstance();
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE), QString::fromUtf8("gasförmig"));
    TakeOverSubstance(page, "Luft", "20", "1");
    const double operating = Number(Child<QLineEdit>(&page, CPageSubstance::IDC_DENSITY)->text()); // kg/m³
    const double z = Number(Child<QLineEdit>(&page, CPageSubstance::IDC_COMPRESSIBILITY)->text());
    EXPECT_NEAR(operating, 2.3936, 1e-4) << "air at 2.013 bar abs. and 20 °C";
    EXPECT_EQ(Child<QComboBox>(&page, CPageSubstance::IDC_DENSITY_REFERENCE)->currentData().toInt(), 2);
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_FLOW_UNIT), QString::fromUtf8("m³/h"));
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_MAX_FLOW), "10");
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_VOLUME_REFERENCE), "normal");

    // By hand, the ideal gas with its compressibility factor: from 2.013 bar abs. and 293 K
    // to 1.013 bar and 273 K; 10 m³/h at normal conditions then weigh 12.92 kg/h.
    const double normal = operating * (1.013 / (1.0 + 1.013)) * ((20.0 + 273.0) / 273.0) * z;
    EXPECT_NEAR(normal, 1.2919, 1.2919e-3);
    EXPECT_NEAR(10.0 * normal, 12.92, 12.92e-3);
    EXPECT_NEAR(Number(Child<QLabel>(&page, CPageSubstance::IDC_DENSITY_NORM)->text()) * 1000.0, normal, 1e-3)
        << "the normal density is shown beside the operating one";
    EXPECT_NEAR(Number(Child<QLabel>(&page, CPageSubstance::IDC_FLOW_NORM)->text()), 10.0 * normal, 1e-5);
    SaveScreenshot("ostrel-medium-air");
    // The device's range lies far above 10 m³/h: calculated at a full scale within it.
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_MAX_FLOW), "300");

    // The reference, air at normal conditions (the standard gas), is chosen before the
    // device, whose features a change of state resets.
    ClickCommand(kReferenceMediumPage);
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE), QString::fromUtf8("gasförmig (Standard)"));
    ChooseDevice(QString::fromUtf8("Metall-Schwebekörper-Durchflussmesser MG für Gase"), "Messkonus K50",
                 "Schwebekörper S50 Gas", "Edelstahl 1.4404", "Zeigeranzeige");
    ASSERT_EQ(g_orderDocument.Device.DeviceDataId, 302);
    const SubstanceData& air = g_orderDocument.Calculations[0].Media[0];
    EXPECT_EQ(air.DensityReference, 2);
    EXPECT_NEAR(air.Density.NormValue, operating / 1000.0, 1e-12);
    EXPECT_NEAR(g_orderDocument.Calculations[0].Flows[0].MaxFlow.NormValue, 300.0 * normal, 1e-4);

    ClickCommand(kResultsPage);
    m_notifier.boxes.clear();
    Click(CPageResults::IDC_DIVISION);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
    ASSERT_EQ(Results().NumData, 10);
    const double qMax = FlowOf(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text());
    EXPECT_NEAR(qMax, 402.0, 402.0 * 0.002) << "the device's q max in m³/h at normal conditions";
    EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MESSAGE_OPERATING)->text(), "");
    EXPECT_EQ(Cell(0, 0), FormatDouble(Results().FlowSubstance[0])) << "no error text";
    EXPECT_NEAR(Results().FlowSubstance[0], 300.0, 1e-6);
    SaveScreenshot("ostrel-results-air");

    // Choosing the reference's state emptied its maximum flow, which storing the operating
    // page fills again: the results stay, as no input of the run changed.
    const std::string flows = ColumnText(0);
    ViewThePages();
    EXPECT_EQ(ColumnText(0), flows);
    EXPECT_NEAR(FlowOf(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text()), qMax, 1e-9);
}

// One air order, 300 m³/h at operating conditions through device 302, typed here and made by
// the selection program (its test writes SelectionOrderAirOperatingVolume.xml): the reference,
// the standard air, keeps its normal volume; its maximum flow is 300 m³/h of it at its own
// operating conditions, 300 · 273/293 = 279,522184 m³/h at normal conditions; and both orders
// give the same reference flows on the screen, on the record and in the file.
TEST_F(CalculationEndToEndTest, AnAirOrderTypedHereHasTheReferenceFlowsOfTheSelectionProgramsOrder)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow({m_orderPath}));
    struct Seen
    {
        QStringList screen;
        QString maxFlow, range; // lines of the record
        QString fileMaxFlow;    // the reference's maximum flow element of the file
        std::vector<double> fileFlows;
    };
    const auto calculated = [&](const QString& name) {
        Seen seen;
        ClickCommand(kResultsPage);
        m_notifier.boxes.clear();
        Click(Control<QCheckBox>(CPageResults::IDC_DIVISION)->isChecked() ? CPageResults::IDC_CALCULATE
                                                                          : CPageResults::IDC_DIVISION);
        EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
        EXPECT_EQ(Results().NumData, 10);
        for (int k = 0; k < Results().NumData; ++k)
            seen.screen << Cell(k, 1);
        m_notifier.fileAnswers.push_back(m_programFolder.File(name));
        TriggerMenu(ID_FILE_PRINT);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"),
                        {QStringLiteral("-layout"), m_programFolder.File(name + ".pdf"), QStringLiteral("-")});
        EXPECT_TRUE(pdftotext.waitForFinished(30000));
        for (const QString& line : QString::fromUtf8(pdftotext.readAllStandardOutput()).split('\n')) {
            if (line.trimmed().startsWith(QStringLiteral("Durchfluss max.")))
                seen.maxFlow = line.simplified();
            if (line.trimmed().startsWith(QStringLiteral("Messbereich")))
                seen.range = line.simplified();
        }
        m_notifier.fileAnswers.push_back(m_programFolder.File(name + ".xml"));
        Click(CPageResults::IDC_SAVE);
        const QString text = QString::fromLatin1(m_programFolder.Read(name + ".xml"));
        const qsizetype element =
            text.indexOf(QStringLiteral("<MaxFlow "), text.indexOf(QStringLiteral("<Reference ")));
        seen.fileMaxFlow = text.mid(element, text.indexOf(QStringLiteral("/>"), element) - element);
        COrderDocument saved;
        EXPECT_TRUE(saved.LoadXml(m_programFolder.File(name + ".xml")));
        if (!saved.Calculations.empty())
            seen.fileFlows = saved.Calculations[0].Results.FlowReference;
        return seen;
    };

    ClickCommand(kOperatingMediumPage);
    CPageSubstance& page = Dialog().PageSubstance();
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE), QString::fromUtf8("gasförmig"));
    TakeOverSubstance(page, "Luft", "20", "1");
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_FLOW_UNIT), QString::fromUtf8("m³/h"));
    TypeInto(Child<QLineEdit>(&page, CPageSubstance::IDC_MAX_FLOW), "300");
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_VOLUME_REFERENCE), "betrieb");
    ClickCommand(kReferenceMediumPage);
    PickInList(Child<QComboBox>(&page, CPageSubstance::IDC_AGGREGATE), QString::fromUtf8("gasförmig (Standard)"));
    ChooseDevice(QString::fromUtf8("Metall-Schwebekörper-Durchflussmesser MG für Gase"), "Messkonus K50",
                 "Schwebekörper S50 Gas", "Edelstahl 1.4404", "Zeigeranzeige");
    ASSERT_EQ(g_orderDocument.Device.DeviceDataId, 302);
    const Seen typed = calculated(QStringLiteral("getippt"));
    EXPECT_TRUE(typed.maxFlow.endsWith(QString::fromUtf8("300,0 m³/h 279,522184 m³/h"))) << typed.maxFlow.toStdString();
    EXPECT_TRUE(typed.fileMaxFlow.startsWith(
        QStringLiteral("<MaxFlow Value=\"279.5221843003413\" NormValue=\"361.42218430034126\"")))
        << typed.fileMaxFlow.toStdString();

    const QString path = m_programFolder.File("SelectionOrderAirOperatingVolume.xml");
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_TEST_DATA_DIR "/SelectionOrderAirOperatingVolume.xml"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(App().LoadOrderFile(path));
    // The selection program chooses no indicator; the engineer does here.
    ClickCommand(kDevicePage);
    PickInList(Child<QComboBox>(&Dialog().PageDevice(), CPageDevice::IDC_INDICATOR), "Zeigeranzeige");
    ASSERT_EQ(g_orderDocument.Device.DeviceDataId, 302);
    const Seen handed = calculated(QStringLiteral("uebergeben"));
    EXPECT_EQ(handed.screen, typed.screen);
    EXPECT_EQ(handed.maxFlow, typed.maxFlow);
    EXPECT_EQ(handed.range, typed.range);
    EXPECT_EQ(handed.fileMaxFlow, typed.fileMaxFlow);
    EXPECT_EQ(handed.fileFlows, typed.fileFlows);
    EXPECT_FALSE(typed.range.isEmpty());
}

// The air order the selection program hands over for device 302 (its test checks that it
// writes this file and shows this q max): opened here it names its conversion as this program
// names a new one, and with the indicator chosen the device's q max is the one the selection
// program showed.
TEST_F(CalculationEndToEndTest, AirFromTheSelectionProgramGivesTheDevicesQMaxItShowed)
{
    const QString path = m_programFolder.File("SelectionOrderAir.xml");
    ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_TEST_DATA_DIR "/SelectionOrderAir.xml"), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(StartMainWindow({path}));
    EXPECT_EQ(Dialog().StatusBar()->GetPartText(2), "Umrechnung: Standard-Umrechnung");
    EXPECT_EQ(g_orderDocument.Device.DeviceDataId, 302);
    EXPECT_EQ(g_orderDocument.Calculations[0].Media[0].DensityReference, 2) << "the operating density";
    // The selection program chooses no indicator; the engineer does here.
    ClickCommand(kDevicePage);
    PickInList(Child<QComboBox>(&Dialog().PageDevice(), CPageDevice::IDC_INDICATOR), "Zeigeranzeige");
    ASSERT_EQ(g_orderDocument.Device.DeviceDataId, 302);
    EXPECT_GT(g_orderDocument.Device.OutputSignalId, 0);

    ClickCommand(kResultsPage);
    m_notifier.boxes.clear();
    Click(Control<QCheckBox>(CPageResults::IDC_DIVISION)->isChecked() ? CPageResults::IDC_CALCULATE
                                                                      : CPageResults::IDC_DIVISION);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
    ASSERT_EQ(Results().NumData, 10);
    EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MESSAGE_OPERATING)->text(), "");
    EXPECT_NEAR(FlowOf(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text()), 402.09, 402.09e-3)
        << "m³/h at normal conditions";
    EXPECT_NEAR(Results().FlowSubstance[0], 300.0, 300.0e-3);
}

TEST_F(CalculationEndToEndTest, TheShippedSampleOrdersCalculateWithoutAnErrorRow)
{
    ASSERT_TRUE(StartMainWindow());
    {
        SCOPED_TRACE("water");
        CalculateSampleOrder(SampleOrder(), QStringLiteral("sample-order-calculated.xml"));
    }
    {
        SCOPED_TRACE("air");
        CalculateSampleOrder(SampleOrderAir(), QStringLiteral("sample-order-air-calculated.xml"));
        EXPECT_TRUE(Page().Grid()->horizontalHeaderItem(0)->text().endsWith(QString::fromUtf8("[m³/h]")));
    }
}

// Calculated orders, a gas and a liquid: looking at the pages without typing leaves the
// results shown, also after the calculated order was saved and opened again.
TEST_F(CalculationEndToEndTest, ResultsStayWhenThePagesAreOnlyLookedAt)
{
    ASSERT_TRUE(StartMainWindow());
    // The air order as choosing the reference's state leaves it: without a maximum flow of
    // the reference.
    COrderDocument air;
    ASSERT_TRUE(air.LoadXml(SampleOrderAir()));
    air.Calculations[0].Flows[1].MaxFlow.Value = air.Calculations[0].Flows[1].MaxFlow.NormValue = 0.0;
    QDir(m_programFolder.Path()).mkdir(QStringLiteral("in"));
    const QString airPath = m_programFolder.File("in/SampleOrderAirReferenceChosen.xml");
    ASSERT_TRUE(air.SaveXml(airPath, false));
    // Water at 14.5 psi gauge: the file keeps the unit's factor 0.0689476 to six decimals.
    COrderDocument psi;
    ASSERT_TRUE(psi.LoadXml(SampleOrder()));
    PhysicalValue& pressure = psi.Calculations[0].Media[0].Pressure;
    pressure.Value = 14.5;
    pressure.UnitIndex = 5;
    pressure.ConversionFactor = 0.0689476;
    SetFixedText(pressure.UnitName, QStringLiteral("psi"));
    psi.ComputeNormValues();
    const QString psiPath = m_programFolder.File("in/SampleOrderPsi.xml");
    ASSERT_TRUE(psi.SaveXml(psiPath, false));
    const struct
    {
        QString sample;
        QString artifact;
    } orders[] = {
        {airPath, QStringLiteral("sample-order-air-calculated.xml")},
        {SampleOrder(), QStringLiteral("sample-order-calculated.xml")},
        {psiPath, QStringLiteral("sample-order-psi-calculated.xml")},
    };
    for (const auto& order : orders) {
        SCOPED_TRACE(order.artifact.toStdString());
        CalculateSampleOrder(order.sample, order.artifact);
        const std::string flows = ColumnText(0);
        const std::string references = ColumnText(1);
        ASSERT_EQ(Page().Grid()->rowCount(), 10);
        const QString qMax = Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text();
        ASSERT_FALSE(qMax.isEmpty());

        ViewThePages();
        EXPECT_EQ(ColumnText(0), flows);
        EXPECT_EQ(ColumnText(1), references);
        EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text(), qMax);

        // The saved order opened again shows its results, before and after the pages are seen.
        ASSERT_TRUE(App().LoadOrderFile(m_programFolder.File(order.artifact)));
        ClickCommand(kResultsPage);
        EXPECT_EQ(ColumnText(0), flows);
        EXPECT_EQ(ColumnText(1), references);
        ViewThePages();
        EXPECT_EQ(ColumnText(0), flows);
        EXPECT_EQ(ColumnText(1), references);
    }
}

// The order file keeps the air's standardised density to six decimals in kg/l: 0.002394 for
// 2.3936 kg/m³. Opened, the order is standardised from its values, units and states as the
// medium page standardises it, so it calculates alike before and after that page is shown.
TEST_F(CalculationEndToEndTest, AnOpenedAirOrderGivesOneAnswerBeforeAndAfterItsMediumPage)
{
    ASSERT_TRUE(StartMainWindow());
    const QString path = m_programFolder.File("Luft.xml");
    ASSERT_TRUE(QFile::copy(SampleOrderAir(), path));
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    ASSERT_TRUE(App().LoadOrderFile(path));

    // By hand: 2.3936 kg/m³ are 0.0023936 kg/l; at normal conditions (from 1 bar gauge, so
    // 2.013 bar abs., and 293 K to 1.013 bar and 273 K, Z 0.999295)
    // 0.0023936 × 1.013 / 2.013 × 293 / 273 × 0.999295 = 0.00129186 kg/l, and 300 m³/h normal
    // weigh 300000 l/h × 0.00129186 kg/l = 387.558 kg/h.
    const CalculationRecord& air = g_orderDocument.Calculations[0];
    EXPECT_DOUBLE_EQ(air.Media[0].Density.NormValue, 0.0023936);
    EXPECT_NEAR(air.Flows[0].MaxFlow.NormValue, 387.558, 1e-3);
    EXPECT_DOUBLE_EQ(air.Media[1].Density.NormValue, 0.001293) << "the standard air at normal conditions";

    ClickCommand(kResultsPage);
    m_notifier.boxes.clear();
    Click(CPageResults::IDC_DIVISION);
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();
    ASSERT_EQ(Results().NumData, 10);
    const QString qMax = Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text();
    const QString qMin = Control<QLabel>(CPageResults::IDC_MIN_FLOW_OPERATING)->text();
    const CalculationResults first = Results();
    EXPECT_NEAR(first.FlowSubstance[0], 300.0, 1e-6);

    ClickCommand(kOperatingMediumPage);
    ClickCommand(kResultsPage);
    Click(CPageResults::IDC_CALCULATE);
    EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text(), qMax);
    EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MIN_FLOW_OPERATING)->text(), qMin);
    for (int k = 0; k < first.NumData; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(Results().Delta[k], first.Delta[k]);
        EXPECT_EQ(Results().FlowReference[k], first.FlowReference[k]);
    }
}

// The air sample uses the device's standard data and holds zeros in their place, and so does
// the order the selection program handed over (its device says "own float data", all zero, and
// its conversion keeps the float its range was selected with): each print shows the device's
// float and alpha-Ru table, also while the device page was never shown, and the same as after a
// look at that page.
TEST_F(CalculationEndToEndTest, APrintWithTheStandardDataShowsTheDevicesFloat)
{
    if (!QPrinterInfo::availablePrinters().isEmpty())
        GTEST_SKIP() << "this machine has a printer";
    ASSERT_TRUE(StartMainWindow());
    const QStringList deviceFloat = {QStringLiteral("48,0 mm"), QStringLiteral("170,0 g / 8,0 kg/l"),
                                     QStringLiteral("ARU_MG50")};

    for (const QString& sample : {SampleOrderAir(), QStringLiteral(OSR_TEST_DATA_DIR "/SelectionOrderAir.xml")}) {
        SCOPED_TRACE(sample.toStdString());
        const QString name = QFileInfo(sample).completeBaseName();
        const QString path = m_programFolder.File(name + ".xml");
        ASSERT_TRUE(QFile::copy(sample, path));
        QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
        ASSERT_TRUE(App().LoadOrderFile(path));
        ClickCommand(kResultsPage);
        // The handed-over order has no transmitter yet, so it is printed without a run.
        if (g_orderDocument.Device.OutputSignalId > 0) {
            Click(Control<QCheckBox>(CPageResults::IDC_DIVISION)->isChecked() ? CPageResults::IDC_CALCULATE
                                                                              : CPageResults::IDC_DIVISION);
            ASSERT_EQ(Results().NumData, 10);
        }
        // A run keeps the float it calculated with; the handed-over order, printed without one,
        // holds none in its device, and its print takes the one its conversion keeps.
        EXPECT_EQ(g_orderDocument.Device.FloatDiameter, g_orderDocument.Device.OutputSignalId > 0 ? 48.0 : 0.0)
            << "the device page was not shown";
        const QString unseen = PrintedRecord(name + "-ohne-Geraeteseite");
        QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
        const QString artifact = QStringLiteral(OSR_ARTIFACT_DIR "/%1-print-standard-data.pdf").arg(name);
        QFile::remove(artifact);
        QFile::copy(m_programFolder.File(name + "-ohne-Geraeteseite.pdf"), artifact);
        for (const QString& text : deviceFloat)
            EXPECT_TRUE(unseen.contains(text)) << text.toStdString() << "\n" << unseen.toStdString();

        // After a look at the device page the order holds the same data and the print says the same.
        ClickCommand(kDevicePage);
        ClickCommand(kResultsPage);
        EXPECT_EQ(g_orderDocument.Device.FloatDiameter, 48.0);
        const QString seen = PrintedRecord(name + "-mit-Geraeteseite");
        for (const QString& text : deviceFloat)
            EXPECT_TRUE(seen.contains(text)) << text.toStdString();
    }
}

} // namespace
