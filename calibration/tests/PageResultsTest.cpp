// The results page in the main window, with the fake core in process: choosing the support
// points (division series, 10 % steps, manual input) and what the grid shows of a run.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPrinterInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <functional>
#include <thread>

#include "AccessWords.h"
#include "CalibrationStringIds.h"
#include "GridCtrl.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "PageCalculation.h"
#include "PageDevice.h"
#include "PageSubstance.h"
#include "ResourceStrings.h"
#include "ResultsPageFixture.h"
#include "WidgetInput.h"
#include "XInput.h"
#include "XServer.h"

namespace {

class PageResultsTest : public CResultsPageFixture
{
protected:
    void SetUp() override
    {
        CResultsPageFixture::SetUp();
        ASSERT_TRUE(StartMainWindow({SampleOrder()}));
        ClickCommand(kResultsPage);
        ASSERT_EQ(Dialog().GetVisiblePage(), &Page());
    }
    // Types a flow into a row of the grid as the user does: the editor opens on the first key.
    void TypeFlow(int row, const QString& text)
    {
        CGridCtrl* grid = Page().Grid();
        grid->setCurrentCell(row, 0);
        grid->editItem(grid->item(row, 0));
        QWidget* editor = grid->focusWidget();
        ASSERT_NE(editor, nullptr);
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Delete);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        ProcessEvents();
    }
};

TEST_F(PageResultsTest, DivisionSeriesArePicturesThatCalculateWhenChosen)
{
    // 2000 l/h gives three series: steps of 200, 250 and 500.
    QListWidget* list = Page().SeriesList();
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(1)->text(), "2");
    const QImage picture = Page().DrawSeriesPreview(3, 120, 200);
    EXPECT_EQ(picture.pixelColor(2, 2), QColor(210, 225, 255));
    EXPECT_TRUE(Page().DrawSeriesPreview(5, 120, 200).isNull()) << "there is no fourth series";

    list->setCurrentRow(1);
    ProcessEvents();
    EXPECT_EQ(Page().SeriesType(), 3);
    ASSERT_EQ(Results().NumData, 9);
    EXPECT_EQ(Results().ScaleType, 3);
    EXPECT_EQ(Column(0).front(), "2000,0");
    EXPECT_EQ(Column(0).back(), "200,0");
    EXPECT_EQ(Cell(1, 0), "1750,0");
    SaveScreenshot("results-page-division-series");
}

TEST_F(PageResultsTest, ManualInputTakesTheShownFlowsAndReadsTypedOnes)
{
    // The 10 % steps lock the other choices.
    Click(CPageResults::IDC_DIVISION);
    ASSERT_EQ(Results().NumData, 10);
    EXPECT_FALSE(Page().SeriesList()->isEnabled());
    EXPECT_FALSE(Control<QCheckBox>(CPageResults::IDC_MANUAL)->isEnabled());
    Click(CPageResults::IDC_DIVISION);
    EXPECT_EQ(Page().SeriesType(), -1);
    EXPECT_TRUE(Page().SeriesList()->isEnabled());

    // The first division series of 2000 l/h has the ten flows of the 10 % steps; switching
    // manual input on makes the flows shown the manual points, and two rows stay free.
    Page().SeriesList()->setCurrentRow(0);
    ProcessEvents();
    ASSERT_EQ(Results().ScaleType, 2);
    Click(CPageResults::IDC_MANUAL);
    EXPECT_EQ(Page().SeriesType(), 0);
    ASSERT_EQ(Page().Grid()->rowCount(), 12);
    EXPECT_EQ(Cell(0, 0), "2000,0");
    EXPECT_EQ(Cell(9, 0), "200,0");
    EXPECT_EQ(Cell(10, 0), "");
    EXPECT_EQ(Results().NumData, 10) << "no calculation yet";

    // A flow typed with the decimal comma the screen shows, in a free row.
    TypeFlow(10, "1500,5");
    Click(CPageResults::IDC_CALCULATE);
    ASSERT_EQ(Results().NumData, 12);
    EXPECT_EQ(Results().ScaleType, 0);
    EXPECT_DOUBLE_EQ(Results().FlowSubstance[1], 1800.0);
    EXPECT_NEAR(Results().FlowSubstance[3], 1500.5, 1e-9) << "sorted in among the others";
    EXPECT_EQ(Results().FlowSubstance[11], 0.0);
    EXPECT_EQ(Cell(11, 0), "");
    EXPECT_EQ(Cell(11, 2), "") << "no current without a flow";
}

// Manual points of more decimals than the grid shows: calculated again after another page,
// they are the points typed (as the run gives them back), not the six decimals shown.
TEST_F(PageResultsTest, ManualPointsShownAgainAreCalculatedAsTyped)
{
    Click(CPageResults::IDC_MANUAL);
    TypeFlow(0, "1234,5678912");
    TypeFlow(1, "987,65432109");
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        Click(CPageResults::IDC_CALCULATE);
        ASSERT_GE(Results().NumData, 2);
        EXPECT_NEAR(Results().FlowSubstance[0], 1234.5678912, 1e-9);
        EXPECT_NEAR(Results().FlowSubstance[1], 987.65432109, 1e-9);
        ClickCommand(kOperatingMediumPage);
        ClickCommand(kResultsPage);
        EXPECT_EQ(Cell(0, 0), "1234,567891");
    }
}

TEST_F(PageResultsTest, AStoppedRunShowsOneBoxAndKeepsTheShownResults)
{
    Click(CPageResults::IDC_DIVISION);
    ASSERT_EQ(Results().NumData, 10);
    const std::vector<QString> before = Column(0);

    m_notifier.boxes.clear();
    m_fakeCore->LoseTransport(RPC_E_DISCONNECTED, 30);
    Click(CPageResults::IDC_CALCULATE);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, LoadResString(IDS_CORE_LOST));
    EXPECT_EQ(Results().NumData, 10);
    EXPECT_EQ(Column(0), before);
}

// Manual points are what the engineer typed, not a result: they stay through a page switch,
// a save and reopening, and a changed input drops only what was calculated from them.
TEST_F(PageResultsTest, TypedManualPointsStayUntilTheyAreCalculated)
{
    const auto flows = [this](int count) {
        std::vector<QString> texts = Column(0);
        texts.resize(static_cast<std::size_t>(count));
        return texts;
    };
    const std::vector<QString> typed = {"300,0", "200,0", "100,0"};
    const auto reopen = [this](const QString& path) {
        m_notifier.fileAnswers.push_back(path);
        TriggerMenu(ID_FILE_OPEN);
        ClickCommand(kResultsPage);
    };
    const auto saveAs = [this](const QString& name) {
        const QString path = m_programFolder.File(name);
        m_notifier.fileAnswers.push_back(path);
        Click(CPageResults::IDC_SAVE);
        COrderDocument saved;
        EXPECT_TRUE(saved.LoadXml(path));
        return saved.Calculations.at(0).Results;
    };
    const auto expectTypedNotCalculated = [&](const CalculationResults& results) {
        ASSERT_EQ(results.NumData, 3);
        EXPECT_EQ(results.ScaleType, 0);
        EXPECT_EQ(results.FlowSubstance, (std::vector<double>{300, 200, 100}));
        EXPECT_EQ(results.FlowReference, std::vector<double>(3, 0.0));
        EXPECT_EQ(results.Ruppel[0], 0.0);
    };
    const auto expectShownToCalculate = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_TRUE(Control<QCheckBox>(CPageResults::IDC_MANUAL)->isChecked());
        EXPECT_EQ(flows(4), (std::vector<QString>{"300,0", "200,0", "100,0", ""}));
        EXPECT_EQ(Cell(0, 1), "") << "nothing calculated";
        EXPECT_EQ(Control<QLabel>(CPageResults::IDC_RUPPEL_OPERATING)->text(), "");
    };

    // Typed on an order without results, then another page and back.
    Click(CPageResults::IDC_MANUAL);
    TypeFlow(0, "300");
    TypeFlow(1, "100");
    TypeFlow(2, "200");
    ClickCommand(kOperatingMediumPage);
    ClickCommand(kResultsPage);
    expectShownToCalculate("a page switch");
    SaveScreenshot("results-page-typed-manual-points");

    // Saved and opened again: the file holds the typed flows, nothing calculated.
    expectTypedNotCalculated(saveAs("getippt.xml"));
    reopen(m_programFolder.File("getippt.xml"));
    expectShownToCalculate("reopening");

    // Calculated, then the maximum flow changed: the results of the earlier input go, the
    // typed flows stay, on the page, in the file and in the order opened again.
    Click(CPageResults::IDC_CALCULATE);
    ASSERT_EQ(Results().NumData, 12);
    ASSERT_FALSE(Cell(0, 1).isEmpty());
    ClickCommand(kOperatingMediumPage);
    TypeInto(Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_MAX_FLOW), "3000");
    ClickCommand(kResultsPage);
    expectShownToCalculate("a changed maximum flow");
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        // The record lists no point that was not calculated.
        m_notifier.fileAnswers.push_back(m_programFolder.File("bericht"));
        Click(CPageResults::IDC_PRINT);
        QProcess pdftotext;
        pdftotext.start(QStringLiteral("pdftotext"), {m_programFolder.File("bericht.pdf"), QStringLiteral("-")});
        ASSERT_TRUE(pdftotext.waitForFinished(30000));
        const QString printed = QString::fromUtf8(pdftotext.readAllStandardOutput());
        EXPECT_EQ(printed.count(QString::fromUtf8("keine Stützpunkte")), 2) << printed.toStdString();
        EXPECT_FALSE(printed.contains(QRegularExpression(QStringLiteral("\\b300\\b")))) << printed.toStdString();
    }
    expectTypedNotCalculated(saveAs("geaendert.xml"));
    expectTypedNotCalculated(Results());
    reopen(m_programFolder.File("geaendert.xml"));
    expectShownToCalculate("reopening the changed order");

    // The next run calculates them for the new maximum flow.
    Click(CPageResults::IDC_CALCULATE);
    ASSERT_EQ(Results().NumData, 12);
    EXPECT_NEAR(Results().FlowSubstance[0], 300.0, 1e-6);
    EXPECT_FALSE(Cell(0, 1).isEmpty());
    for (int row = 0; row < 3; ++row)
        EXPECT_TRUE(Cell(row, 0).startsWith(typed[row])) << Cell(row, 0).toStdString();
}

// The flow column takes typing only with "Manuelle Eingabe" ticked: in any other series a
// typed flow would go nowhere.
TEST_F(PageResultsTest, TheFlowColumnTakesTypingOnlyInManualInput)
{
    CGridCtrl* grid = Page().Grid();
    // A key on the cell as a person presses it, then the flow and Enter.
    const auto typeOver = [this, grid](int row, const QString& text) {
        QApplication::setActiveWindow(grid->window());
        grid->setFocus();
        grid->setCurrentCell(row, 0);
        QTest::keyClick(grid, Qt::Key_F2);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Delete);
        QTest::keyClicks(QApplication::focusWidget(), text);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ProcessEvents();
    };
    const struct
    {
        const char* mode;
        std::function<void()> choose;
    } cases[] = {
        {"nothing ticked", [] {}},
        {"1:10 ticked", [this] { Click(CPageResults::IDC_DIVISION); }},
        {"1:10 switched off again", [this] { Click(CPageResults::IDC_DIVISION); }},
        {"a division series",
         [this] {
             Page().SeriesList()->setCurrentRow(1);
             ProcessEvents();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        c.choose();
        const QString before = grid->rowCount() > 0 ? Cell(0, 0) : QString();
        if (grid->rowCount() > 0) {
            EXPECT_FALSE(grid->GetCell(0, 0)->flags() & Qt::ItemIsEditable);
            typeOver(0, "4711");
            EXPECT_EQ(Cell(0, 0), before);
        }
        EXPECT_FALSE(grid->findItems("4711", Qt::MatchContains).size() > 0);
    }

    // Manual input takes it: the flows shown and one typed over them.
    Click(CPageResults::IDC_MANUAL);
    typeOver(0, "1900");
    EXPECT_EQ(ReadScreenNumber(Cell(0, 0)), 1900.0);
    Click(CPageResults::IDC_CALCULATE);
    EXPECT_EQ(Results().ScaleType, 0);
    EXPECT_NEAR(Results().FlowSubstance[0], 1900.0, 1e-6);
}

// Every field beside the grid shows the values of the inputs as they are now, or nothing;
// after a stop the message line says what stopped the run.
TEST_F(PageResultsTest, AStoppedRunNamesTheStopInsteadOfShowingTheTextsOfAnEarlierRun)
{
    Click(CPageResults::IDC_DIVISION);
    ASSERT_EQ(Results().NumData, 10);
    const QString maxFlow = Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text();
    EXPECT_TRUE(maxFlow.endsWith(" l/h")) << maxFlow.toStdString();
    EXPECT_FALSE(Control<QLabel>(CPageResults::IDC_MAX_FLOW_REFERENCE)->text().isEmpty());

    // The core refuses the device: nothing of the earlier run's texts stays; the results
    // still belong to the inputs and stay in the grid.
    m_fakeCore->RefuseOperation("CalculateSingleDevice", E_FAIL);
    Click(CPageResults::IDC_CALCULATE);
    m_fakeCore->ClearSwitches();
    const QString flowFailed = LoadResString(IDS_FLOW_FAILED).replace('\n', ' ');
    for (int id : {CPageResults::IDC_MIN_FLOW_OPERATING, CPageResults::IDC_MAX_FLOW_OPERATING,
                   CPageResults::IDC_MIN_FLOW_REFERENCE, CPageResults::IDC_MAX_FLOW_REFERENCE,
                   CPageResults::IDC_MESSAGE_REFERENCE})
        EXPECT_EQ(Control<QLabel>(id)->text(), "") << id;
    EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MESSAGE_OPERATING)->text(), flowFailed);
    EXPECT_EQ(Results().NumData, 10);
    EXPECT_FALSE(Cell(0, 1).isEmpty());

    // Standard water through a standard device, chosen on the pages: the operating values
    // of this device, the stop named, and no results of the other device.
    ClickCommand(kOperatingMediumPage);
    CPageSubstance& substance = Dialog().PageSubstance();
    PickInList(Child<QComboBox>(&substance, CPageSubstance::IDC_AGGREGATE), QString::fromUtf8("flüssig (Standard)"));
    PickInList(Child<QComboBox>(&substance, CPageSubstance::IDC_FLOW_UNIT), "l/h");
    TypeInto(Child<QLineEdit>(&substance, CPageSubstance::IDC_MAX_FLOW), "2000");
    ClickCommand(kDevicePage);
    CPageDevice& device = Dialog().PageDevice();
    auto* types = Child<QListWidget>(&device, CPageDevice::IDC_TYPES);
    const QList<QListWidgetItem*> type =
        types->findItems(QString::fromUtf8("Metall-Schwebekörper-Durchflussmesser MA"), Qt::MatchExactly);
    ASSERT_EQ(type.size(), 1);
    QTest::mouseClick(types->viewport(), Qt::LeftButton, {}, types->visualItemRect(type.front()).center());
    ProcessEvents();
    PickInList(Child<QComboBox>(&device, CPageDevice::IDC_CONE), "Messkonus K25-2");
    PickInList(Child<QComboBox>(&device, CPageDevice::IDC_FLOAT), QString::fromUtf8("Schwebekörper S25 schwer"));
    PickInList(Child<QComboBox>(&device, CPageDevice::IDC_FLOAT_MATERIAL), "Edelstahl 1.4404");
    PickInList(Child<QComboBox>(&device, CPageDevice::IDC_INDICATOR), "Zeigeranzeige");
    ASSERT_EQ(g_orderDocument.Device.DeviceDataId, 203);
    ClickCommand(kResultsPage);
    EXPECT_TRUE(Cell(0, 1).isEmpty()) << "the results of the other device are not shown";
    EXPECT_EQ(Control<QLabel>(CPageResults::IDC_RUPPEL_OPERATING)->text(), "");
    m_notifier.boxes.clear();
    Click(CPageResults::IDC_CALCULATE);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, LoadResString(IDS_STANDARD_DEVICE));
    EXPECT_NE(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text(), maxFlow);
    EXPECT_TRUE(Control<QLabel>(CPageResults::IDC_MESSAGE_OPERATING)
                    ->text()
                    .endsWith(LoadResString(IDS_STANDARD_DEVICE).replace('\n', ' ')));
    EXPECT_EQ(Control<QLabel>(CPageResults::IDC_MAX_FLOW_REFERENCE)->text(), "");
    EXPECT_TRUE(Cell(0, 1).isEmpty());
    SaveScreenshot("results-page-standard-device");
}

// Results of a maximum flow that was changed since are not shown as those of the new one;
// put back, the flow has its results again.
TEST_F(PageResultsTest, ResultsOfAnotherMaximumFlowAreNotShown)
{
    Click(CPageResults::IDC_DIVISION);
    ASSERT_EQ(Results().NumData, 10);
    const QString fullScale = FormatDouble(g_orderDocument.Calculations[0].Flows[0].MaxFlow.Value);
    ASSERT_EQ(Cell(0, 0), fullScale);

    ClickCommand(kOperatingMediumPage);
    auto* maxFlow = Child<QLineEdit>(&Dialog().PageSubstance(), CPageSubstance::IDC_MAX_FLOW);
    TypeInto(maxFlow, "1000");
    ClickCommand(kResultsPage);
    EXPECT_EQ(Results().NumData, 10) << "the order keeps its results until the next run";
    EXPECT_EQ(Column(0).front(), "1000,0") << "the support points of the new maximum flow";
    EXPECT_EQ(Column(0).back(), "100,0");
    EXPECT_TRUE(Cell(0, 1).isEmpty());
    for (int id : {CPageResults::IDC_RUPPEL_OPERATING, CPageResults::IDC_ALPHA_M_OPERATING,
                   CPageResults::IDC_MAX_FLOW_OPERATING, CPageResults::IDC_MIN_FLOW_OPERATING,
                   CPageResults::IDC_MAX_FLOW_REFERENCE, CPageResults::IDC_MESSAGE_OPERATING})
        EXPECT_EQ(Control<QLabel>(id)->text(), "") << id;

    ClickCommand(kOperatingMediumPage);
    TypeInto(maxFlow, fullScale);
    ClickCommand(kResultsPage);
    EXPECT_EQ(Cell(0, 0), fullScale);
    EXPECT_FALSE(Cell(0, 1).isEmpty());
    EXPECT_FALSE(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text().isEmpty());
}

// Another order opened: nothing of the previous order's manual points or texts, the grid
// in the new order's unit.
TEST_F(PageResultsTest, AnotherOrderShowsNothingOfThePreviousOne)
{
    Page().SeriesList()->setCurrentRow(0);
    ProcessEvents();
    Click(CPageResults::IDC_MANUAL);
    TypeFlow(10, "1500,5");
    Click(CPageResults::IDC_CALCULATE);
    ASSERT_EQ(Results().NumData, 12);
    ASSERT_FALSE(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text().isEmpty());

    m_notifier.fileAnswers.push_back(SampleOrderAir());
    TriggerMenu(ID_FILE_OPEN);
    ASSERT_EQ(Results().NumData, 0);
    ClickCommand(kResultsPage);
    EXPECT_FALSE(Control<QCheckBox>(CPageResults::IDC_MANUAL)->isChecked()) << "an order without results starts afresh";
    EXPECT_TRUE(Page().Grid()->horizontalHeaderItem(0)->text().endsWith(QString::fromUtf8("[m³/h]")));
    ASSERT_EQ(Page().Grid()->rowCount(), 12);
    for (int row = 0; row < 12; ++row)
        EXPECT_EQ(Cell(row, 0), "") << row;
    for (int id : {CPageResults::IDC_MAX_FLOW_OPERATING, CPageResults::IDC_MIN_FLOW_OPERATING,
                   CPageResults::IDC_MESSAGE_OPERATING, CPageResults::IDC_MAX_FLOW_REFERENCE,
                   CPageResults::IDC_RUPPEL_OPERATING})
        EXPECT_EQ(Control<QLabel>(id)->text(), "") << id;

    // The 10 % steps of this order's maximum flow.
    Click(CPageResults::IDC_DIVISION);
    const double fullScale = g_orderDocument.Calculations[0].Flows[0].MaxFlow.Value;
    ASSERT_EQ(Results().NumData, 10);
    // The order file keeps the gas density in kg/l to six decimals.
    EXPECT_NEAR(QString(Cell(0, 0)).replace(',', '.').toDouble(), fullScale, fullScale * 1e-3);
    EXPECT_TRUE(Control<QLabel>(CPageResults::IDC_MAX_FLOW_OPERATING)->text().endsWith(QString::fromUtf8(" m³/h")));
}

// Every order and its device set the series controls: a device with a 10 % scale fixes the
// 10 % steps, and the next order, opened or new, has every control to choose with; an order
// with manual results shows its manual input ticked and usable.
TEST_F(PageResultsTest, EachOrderSetsTheSeriesControlsFromItselfAndItsDevice)
{
    COrderDocument order;
    ASSERT_TRUE(order.LoadXml(SampleOrder()));
    order.Device.TenPercentScale = 1;
    const QString tenPercent = m_programFolder.File("Zehnprozent.xml");
    ASSERT_TRUE(order.SaveXml(tenPercent, false));
    order.Device.TenPercentScale = 0;
    CalculationResults& results = order.Calculations[0].Results;
    ASSERT_TRUE(results.Allocate(3));
    results.ScaleType = 0;
    results.FlowSubstance = results.FlowReference = {1500, 1000, 500};
    const QString manual = m_programFolder.File("Manuell.xml");
    ASSERT_TRUE(order.SaveXml(manual, false));

    auto* manualBox = Control<QCheckBox>(CPageResults::IDC_MANUAL);
    auto* divisionBox = Control<QCheckBox>(CPageResults::IDC_DIVISION);
    QListWidget* list = Page().SeriesList();
    const auto open = [this](const QString& path) {
        m_notifier.fileAnswers.push_back(path);
        TriggerMenu(ID_FILE_OPEN);
        ClickCommand(kResultsPage);
    };
    const auto expectFree = [&](const char* after) {
        SCOPED_TRACE(after);
        EXPECT_FALSE(manualBox->isChecked());
        EXPECT_FALSE(divisionBox->isChecked());
        EXPECT_TRUE(manualBox->isEnabled());
        EXPECT_TRUE(divisionBox->isEnabled());
        EXPECT_TRUE(list->isEnabled());
    };
    for (const char* next : {"sample", "new", "manual"}) {
        SCOPED_TRACE(next);
        open(tenPercent);
        EXPECT_TRUE(divisionBox->isChecked());
        EXPECT_EQ(Page().SeriesType(), 1);
        for (QWidget* control : std::initializer_list<QWidget*>{manualBox, divisionBox, list})
            EXPECT_FALSE(control->isEnabled());

        if (QByteArray(next) == "sample") {
            open(SampleOrder());
            expectFree("the sample order");
            SaveScreenshot("results-page-after-a-ten-percent-order");
            // A series chosen from the list calculates and is the one the order keeps.
            list->setCurrentRow(0);
            ProcessEvents();
            EXPECT_EQ(Results().NumData, 10);
            EXPECT_EQ(Results().ScaleType, 2);
            EXPECT_EQ(g_orderDocument.Device.TenPercentScale, 0);
        } else if (QByteArray(next) == "new") {
            m_notifier.answers.push_back(IDYES);
            TriggerMenu(ID_FILE_NEW);
            ClickCommand(kResultsPage);
            expectFree("a new order");
        } else {
            open(manual);
            EXPECT_TRUE(manualBox->isChecked());
            EXPECT_TRUE(manualBox->isEnabled());
            EXPECT_FALSE(divisionBox->isEnabled());
            EXPECT_FALSE(list->isEnabled());
            EXPECT_EQ(Cell(0, 0), "1500,0");
            // Switched off, the order's manual input leaves every other choice open.
            Click(CPageResults::IDC_MANUAL);
            expectFree("manual input switched off");
        }
    }
}

// The per-point verdicts belong to the conversion whose run gave them: after switching
// conversions each shows its own out-of-range marks, and none of the other's.
TEST_F(PageResultsTest, EachConversionShowsItsOwnOutOfRangeMarks)
{
    const auto marked = [this] {
        std::vector<int> rows;
        for (int row = 0; row < Page().Grid()->rowCount(); ++row)
            if (!Page().Grid()->GetCell(row, 0)->toolTip().isEmpty())
                rows.push_back(row);
        return rows;
    };
    const auto calculate = [this](const QStringList& flows) {
        for (int row = 0; row < Page().Grid()->rowCount(); ++row)
            TypeFlow(row, flows.value(row));
        Click(CPageResults::IDC_CALCULATE);
    };
    const auto showConversion = [this](int conversion) {
        ClickCommand(kConversionsPage);
        QTreeWidget* list = Dialog().PageCalculation().List();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->topLevelItem(conversion)).center());
        ProcessEvents();
        ASSERT_EQ(g_orderDocument.CurrentCalculation, conversion);
        ClickCommand(kResultsPage);
    };

    // The first conversion: a flow far above the device's range, the largest first.
    Page().SeriesList()->setCurrentRow(0);
    ProcessEvents();
    Click(CPageResults::IDC_MANUAL);
    calculate({"50000", "1000"});
    ASSERT_EQ(marked(), std::vector<int>{0});
    const QString verdict = Cell(0, 0);

    // A second conversion of the same medium: its flow below the range is the third point.
    ClickCommand(kConversionsPage);
    QTest::mouseClick(Dialog().PageCalculation().NewButton(), Qt::LeftButton);
    ProcessEvents();
    ASSERT_EQ(g_orderDocument.CurrentCalculation, 1);
    ClickCommand(kResultsPage);
    Click(CPageResults::IDC_MANUAL);
    calculate({"1000", "800", "1"});
    ASSERT_EQ(marked(), std::vector<int>{2});

    showConversion(0);
    EXPECT_EQ(marked(), std::vector<int>{0});
    EXPECT_EQ(Cell(0, 0), verdict);
    EXPECT_FALSE(Cell(2, 0).contains(Page().Grid()->GetCell(0, 0)->toolTip()));
    SaveScreenshot("results-page-marks-of-the-conversion-shown");
    showConversion(1);
    EXPECT_EQ(marked(), std::vector<int>{2});
    EXPECT_EQ(Cell(0, 0), FormatDouble(1000.0));
}

TEST_F(PageResultsTest, RuOptionsTravelWithTheOrder)
{
    EXPECT_FALSE(Control<QCheckBox>(CPageResults::IDC_RU_MIN)->isVisibleTo(&Page())) << "for experts only";
    EXPECT_TRUE(Control<QCheckBox>(CPageResults::IDC_RU_TABLE_MIN)->isVisibleTo(&Page()));
    EXPECT_EQ(Page().ColumnIndex(CPageResults::COLUMN_OPERATING_CORRECTED), -1);
    Click(CPageResults::IDC_RU_TABLE_MIN);
    ClickCommand(0x3F01);
    EXPECT_EQ(g_orderDocument.Security.OverrideRuTableMin, 1) << "stored when the page is left";
}

} // namespace

namespace {

using ExpertResultsPageTest = CResultsPageFixture;

TEST_F(ExpertResultsPageTest, ExpertsSeeTheRuOptionsAndBothTemperatureColumns)
{
    ASSERT_TRUE(CAccessWords::SetWord(1, QStringLiteral("Schwimmer-7")));
    ASSERT_TRUE(StartMainWindow({}, QStringLiteral("Meister"), QStringLiteral("Schwimmer-7")));
    ASSERT_EQ(g_orderDocument.AccessLevel, ACCESS_EXPERT);
    ASSERT_TRUE(App().LoadOrderFile(SampleOrder()));
    ClickCommand(kResultsPage);
    EXPECT_TRUE(Control<QCheckBox>(CPageResults::IDC_RU_MIN)->isVisible());
    EXPECT_TRUE(Control<QCheckBox>(CPageResults::IDC_RU_MAX)->isVisible());
    ASSERT_EQ(Page().Grid()->columnCount(), 8);
    EXPECT_TRUE(Page().Grid()->horizontalHeaderItem(6)->text().endsWith("[l/h]"));

    // Ru-Max ignored: the option goes into the order and to the core when the run starts.
    Click(CPageResults::IDC_RU_MAX);
    Click(CPageResults::IDC_DIVISION);
    ASSERT_EQ(Results().NumData, 10);
    EXPECT_EQ(g_orderDocument.Security.OverrideRuMax, 1);
    bool sent = false;
    for (const FakeCoreCall& call : m_fakeCore->Calls())
        if (call.operation == "SetInputVariable" && call.arguments.at(0) == "OverrideRuMax")
            sent = call.varIn == Variant::FromBool(1);
    EXPECT_TRUE(sent);
    for (int k = 0; k < 10; ++k) {
        EXPECT_EQ(Cell(k, 6), FormatDouble(Results().FlowSubstanceCorrected[k]));
        EXPECT_EQ(Cell(k, 7), FormatDouble(Results().FlowReferenceUncorrected[k]));
    }
    SaveScreenshot("results-page-expert");
}

} // namespace

namespace {

TEST_F(PageResultsTest, EnterInTheGridMovesOnAndEscapeKeepsThePage)
{
    CGridCtrl* grid = Page().Grid();
    QApplication::setActiveWindow(grid->window());
    grid->setFocus();
    grid->setCurrentCell(0, 0);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_FALSE(grid->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(Page().isVisible());
    EXPECT_EQ(Dialog().GetVisiblePage(), &Page());
}

} // namespace

namespace {

using CorelessResultsPageTest = CResultsPageFixture;

TEST_F(CorelessResultsPageTest, ACoreThatCannotBeRegisteredIsToldOnceAtStart)
{
    m_fakeCoreCreator->SetRegistration(CFakeCoreCreator::Registration::Fails);
    ASSERT_TRUE(StartMainWindow({SampleOrder()}));
    EXPECT_EQ(Page().Core(), nullptr);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, LoadResString(IDS_CORE_NOT_INITIALISED));
    EXPECT_EQ(m_notifier.boxes[0].caption, LoadResString(IDS_PRODUCT) + ": " + LoadResString(IDS_ERROR));
    EXPECT_EQ(m_notifier.boxes[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
}

using ResultsPageStartTest = CResultsPageFixture;

TEST_F(ResultsPageStartTest, TheWindowIsBuiltWithoutWaitingForTheCoreAndConnectsItOnceOnScreen)
{
    m_app->LoginPrompt = [](QString& user, QString&) {
        user = QStringLiteral("Prüfer");
        return true;
    };
    ASSERT_TRUE(m_app->StartUp(QStringList()));
    m_dialog = std::make_unique<CMainDlg>(*m_coreCreator);
    m_app->MainDialog = m_dialog.get();
    m_dialog->OnInitDialog();
    EXPECT_FALSE(m_fakeCoreCreator->Events().contains(QStringLiteral("Create")));

    m_dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    ProcessEvents();
    EXPECT_EQ(m_fakeCoreCreator->Events().count(QStringLiteral("Create")), 1);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_FALSE(App().CoreVersionText.isEmpty());
    ASSERT_NE(Page().Core(), nullptr);
    EXPECT_EQ(m_fakeCoreCreator->Events().count(QStringLiteral("Create")), 1);
}

// On an X server of the test's own: "Berechnen" clicked again on the display while the core
// calculates (the window thread waits for its answer) starts no second run after the first.
TEST_F(PageResultsTest, ACalculateClickGivenWhileTheCoreCalculatesIsNotCarriedOut)
{
    OSR_RUN_ON_AN_X_SERVER_OF_ITS_OWN();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Dialog()));
    auto* calculate = Child<QPushButton>(&Page(), CPageResults::IDC_CALCULATE);
    ASSERT_NE(calculate, nullptr);
    const QPoint at = calculate->mapToGlobal(calculate->rect().center());
    CXInput person(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(person.IsOpen());
    // One run's calls, as a click given after the run has them.
    const auto runs = [this] { return m_fakeCore->CallNames().count(QStringLiteral("ClearResults")); };
    m_fakeCore->ClearCalls();
    person.Click(at);
    ASSERT_TRUE(QTest::qWaitFor([&] { return runs() > 0; }, 120000));
    ProcessEvents();
    const auto oneRun = runs();

    m_fakeCore->ClearCalls();
    bool given = false;
    m_fakeCore->BeforeEachCall([&](const QString&) {
        if (!std::exchange(given, true))
            std::thread([&] { person.Click(at); }).join();
    });
    Click(CPageResults::IDC_CALCULATE);
    m_fakeCore->BeforeEachCall({});
    ASSERT_TRUE(given);
    // Input is read in the order it was given: once this one is carried out, the click before it was read.
    QLabel* label = nullptr;
    for (QLabel* candidate : Page().findChildren<QLabel*>()) {
        if (candidate->isVisible() &&
            QApplication::widgetAt(candidate->mapToGlobal(candidate->rect().center())) == candidate)
            label = candidate;
    }
    ASSERT_NE(label, nullptr);
    CClickCounter counter;
    label->installEventFilter(&counter);
    person.Click(label->mapToGlobal(label->rect().center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.clicks == 1; }, 120000));
    ProcessEvents();
    EXPECT_EQ(runs(), oneRun);
}

} // namespace
