// The results page in the main window, with the fake core in process: choosing the support
// points (division series, 10 % steps, manual input) and what the grid shows of a run.

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "AccessWords.h"
#include "CalculationStrings.h"
#include "GridCtrl.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "ResultsPageFixture.h"
#include "ResourceStrings.h"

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
    EXPECT_EQ(m_notifier.boxes[0].caption, LoadResString(IDS_PRODUCT) + ": " + LoadResString(IDS_FEHLER));
    EXPECT_EQ(m_notifier.boxes[0].flags & MB_ICONERROR, unsigned(MB_ICONERROR));
}

} // namespace
