// The results page as a person uses it, with the real core on a bus of the test's own:
// water through every sample family, the class colours, hiding the rows that are not
// preferred, the tips, choosing a row and coming back.

#include <QCheckBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <algorithm>
#include <csignal>
#include <set>
#include <thread>

#include "CoreBusContract.h"
#include "CoreOnPrivateBus.h"
#include "ResourceStrings.h"
#include "ResultListCtrl.h"
#include "ResultTable.h"
#include "SelectionPageFixture.h"
#include "SelectionPageResults.h"
#include "SelectionRun.h"
#include "SelectionStringIds.h"
#include "WidgetInput.h"
#include "XInput.h"
#include "XServer.h"

namespace {

// Reads a Windows COLORREF, laid out as 0x00BBGGRR, byte by byte: red from the low byte, green
// from the next, blue from the third. So RGB(255, 190, 190) becomes QColor(255, 190, 190) and can
// be compared with a tree item's background.
QColor ToColor(COLORREF color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

// Every row built here shares one family, cone, float and a 120 to 1200 flow range. The tests vary
// only what decides class and hiding: the error code, the warning code and whether the row is
// preferred (1 unless stated).
SelectionRow Row(int errorCode, int warningCode, int preferred = 1)
{
    SelectionRow row;
    row.FamilyName = "MA25 Metallmessrohr";
    row.ConeName = "K1";
    row.FloatName = "S1";
    row.MinFlow = 120.0;
    row.MaxFlow = 1200.0;
    row.ErrorCode = errorCode;
    row.WarningCode = warningCode;
    row.Preferred = preferred;
    return row;
}

// Each case is checked twice, by ClassOf and by the background Fill writes into the row, so class
// and colour cannot part. The table expects warning 0x02 or 0x40 to ask for a check, and 0x08 to
// make a row not usable, also when combined with 0x02 in 0x0A. It expects 0x100 to leave a row
// usable, and either error code given, with no warnings, to make it not usable.
TEST(ResultTableTest, ClassColoursByErrorAndWarningCodes)
{
    const struct
    {
        int error;
        int warning;
        SelectionRowClass rowClass;
        COLORREF color;
    } cases[] = {
        {0, 0x00, SelectionRowClass::Usable, RGB(190, 255, 190)},
        {0, 0x02, SelectionRowClass::UsableAfterCheck, RGB(255, 255, 190)},
        {0, 0x40, SelectionRowClass::UsableAfterCheck, RGB(255, 255, 190)},
        {0, 0x08, SelectionRowClass::NotUsable, RGB(255, 190, 190)},
        {0, 0x0A, SelectionRowClass::NotUsable, RGB(255, 190, 190)},
        {0, 0x100, SelectionRowClass::Usable, RGB(190, 255, 190)},
        {3, 0x00, SelectionRowClass::NotUsable, RGB(255, 190, 190)},
        {kUnreadCodesError, 0x00, SelectionRowClass::NotUsable, RGB(255, 190, 190)},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.warning);
        std::vector<SelectionRow> rows{Row(entry.error, entry.warning)};
        EXPECT_EQ(ClassOf(rows[0]), entry.rowClass);
        CResultTable::Fill(rows, false, true);
        EXPECT_EQ(rows[0].BackgroundColor, entry.color);
    }
}

TEST(ResultTableTest, RowsThatAreNotPreferredAreHiddenUnlessARunWouldHideThemAll)
{
    // Of three rows only the middle one is preferred. Fill lists index 1 alone, counts the other
    // two as hidden and leaves the show-all tick off, although its last argument is true.
    std::vector<SelectionRow> rows{Row(0, 0, 0), Row(0, 2, 1), Row(0, 8, 0)};
    CResultTable::Filling filling = CResultTable::Fill(rows, true, true);
    EXPECT_EQ(filling.Shown, std::vector<int>{1});
    EXPECT_EQ(filling.Hidden, 2);
    EXPECT_EQ(filling.Total, 3);
    EXPECT_FALSE(filling.ShowAllTicked);

    // With no row preferred, hiding would leave the list empty, so Fill shows all three and
    // reports the tick as set.
    rows[1].Preferred = 0;
    filling = CResultTable::Fill(rows, true, true);
    EXPECT_EQ(filling.Shown, (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(filling.Hidden, 0);
    EXPECT_TRUE(filling.ShowAllTicked);
    // Unticked by the user afterwards: all hidden, and the status says so.
    filling = CResultTable::Fill(rows, true, false);
    EXPECT_TRUE(filling.Shown.empty());
    EXPECT_EQ(filling.Hidden, 3);
    EXPECT_FALSE(filling.ShowAllTicked);
    EXPECT_EQ(CResultTable::StatusText(filling.Total, filling.Hidden), "Insgesamt 3 Ergebnisse (3 sind versteckt)");
    // No rows: nothing to tick.
    std::vector<SelectionRow> none;
    EXPECT_FALSE(CResultTable::Fill(none, true, true).ShowAllTicked);
}

TEST(ResultTableTest, AStatusTextOfAModuleWithOtherPlacesGivesWayToTheProgramsOwn)
{
    CStringTable module;
    // Puts the built-in string table back when the test ends, however it ends, so later tests read
    // the program's own texts and not this module's.
    struct Restore
    {
        ~Restore() { SetCurrentResourceModule(nullptr); }
    } restore;
    const struct
    {
        const char* text;
        const char* shown;
    } cases[] = {
        {"%d results (%d hidden)", "3 results (2 hidden)"},
        {"%d results", "Insgesamt 3 Ergebnisse (2 sind versteckt)"},                    // too few
        {"Results", "Insgesamt 3 Ergebnisse (2 sind versteckt)"},                       // none
        {"%d results (%d hidden) %s%s%s", "Insgesamt 3 Ergebnisse (2 sind versteckt)"}, // too many
        {"%s results (%d hidden)", "Insgesamt 3 Ergebnisse (2 sind versteckt)"},        // wrong kind
        {"%d results (%n hidden)", "Insgesamt 3 Ergebnisse (2 sind versteckt)"},        // "%n"
    };
    // Each text is set as resource 202 of the module. The cases expect it to be used only when its
    // placeholders are two %d. Too few, too many, another kind or %n fall back to the built-in
    // German text, filled with the same 3 and 2.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        module.Set(202, QString::fromLatin1(c.text)); // the status text of the results
        SetCurrentResourceModule(&module);
        EXPECT_EQ(CResultTable::StatusText(3, 2), QString::fromLatin1(c.shown));
    }
}

TEST(ResultTableTest, ColumnsShareTheWidthAboveTheirMinimum)
{
    // The nine numbers are the widths of columns 1 to 9, and column 0 stays 25 wide, as the
    // narrow-page test shows. The minimums add up to 800. The expected values fit the 25 of column
    // 0 being set aside first: 824 leaves 799, less than 800, so the minimums hold. 1625 leaves
    // 1600, twice 800, so every column doubles.
    const std::array<int, 9> minimum{80, 60, 60, 80, 120, 80, 120, 120, 80};
    EXPECT_EQ(CResultTable::ColumnWidths(824), minimum);
    EXPECT_EQ(CResultTable::ColumnWidths(400), minimum);
    EXPECT_EQ(CResultTable::ColumnWidths(1625), (std::array<int, 9>{160, 120, 120, 160, 240, 160, 240, 240, 160}));
}

class PageResultsTest : public CSelectionPageFixture
{
protected:
    // Each test starts from a core reachable only on the test's own bus, the sample families
    // ticked and water at 1200 in the current calculation. A core that is not ready, or families
    // that cannot be ticked, stop the test at once.
    void SetUp() override
    {
        CSelectionPageFixture::SetUp();
        m_core = std::make_unique<CCoreOnPrivateBus>();
        ASSERT_TRUE(m_core->IsReady());
        ASSERT_TRUE(TickSampleFamilies());
        SetWater(*g_orderDocument.GetCurrentCalculation(), 1200.0);
    }
    // The page is built from the core's client creator, so the host holding the page is released
    // before the core, and both before the fixture's own teardown.
    void TearDown() override
    {
        m_host.reset();
        m_core.reset();
        CSelectionPageFixture::TearDown();
    }
    // Builds the page in the fixture's host, 1100 by 560 unless told otherwise. It checks that the
    // page finished initialising and keeps its result list for the helpers below.
    void Show(QSize size = QSize(1100, 560))
    {
        CCoreClientCreator& creator = m_core->Creator();
        m_page = ShowPage<CPageResults>([&](QWidget* host) { return new CPageResults(creator, host); }, size);
        ASSERT_TRUE(m_page->Initialised());
        m_list = m_page->ResultList();
    }
    // Sends the message a page gets when it is entered; here that runs the core again and refills
    // the list, and 0 is expected back.
    void Enter() { EXPECT_EQ(SendWindowMessage(m_page, WM_PAGE_SETDATA), 0); }
    QCheckBox* ShowAll() const { return qobject_cast<QCheckBox*>(m_page->Control(CPageResults::IDC_SHOW_ALL)); }
    QString Status() const { return qobject_cast<QLabel*>(m_page->Control(CPageResults::IDC_STATUS))->text(); }
    // Collects the row behind each listed item, in list order. This holds only the items shown,
    // whereas m_list->Rows() is used by the tests as every row of the run.
    std::vector<const SelectionRow*> ListedRows() const
    {
        std::vector<const SelectionRow*> rows;
        for (int index = 0; index < m_list->topLevelItemCount(); ++index)
            rows.push_back(m_list->RowOf(m_list->topLevelItem(index)));
        return rows;
    }
    // Returns the first listed item whose row falls into the class, or nullptr when none is shown;
    // callers assert against that before use.
    QTreeWidgetItem* ItemOfClass(SelectionRowClass rowClass) const
    {
        for (int index = 0; index < m_list->topLevelItemCount(); ++index) {
            QTreeWidgetItem* item = m_list->topLevelItem(index);
            if (ClassOf(*m_list->RowOf(item)) == rowClass)
                return item;
        }
        return nullptr;
    }
    // Scrolls the item into view first, so the centre of its rectangle lies inside the viewport
    // and the click lands on the item.
    void Click(QTreeWidgetItem* item, Qt::MouseButton button = Qt::LeftButton)
    {
        m_list->scrollToItem(item);
        QTest::mouseClick(m_list->viewport(), button, Qt::NoModifier, m_list->visualItemRect(item).center());
    }
    // Asks for the tip as Qt does on hover: a ToolTip help event at the item's centre goes to the
    // viewport. The text is then read from the list's own tool tip.
    QString TipOf(QTreeWidgetItem* item)
    {
        const QPoint position = m_list->visualItemRect(item).center();
        QHelpEvent help(QEvent::ToolTip, position, m_list->viewport()->mapToGlobal(position));
        QApplication::sendEvent(m_list->viewport(), &help);
        return m_list->ToolTip().Text();
    }

    std::unique_ptr<CCoreOnPrivateBus> m_core;
    CPageResults* m_page = nullptr;
    CResultListCtrl* m_list = nullptr;
};

TEST_F(PageResultsTest, WaterGivesRowsOfAllThreeClassesInTheirColours)
{
    Show();
    // Shown but not yet entered, the page already holds a run connected to the core.
    ASSERT_NE(m_page->Run().Core(), nullptr);
    Enter();
    EXPECT_EQ(BoxTexts(), QStringList());
    // The tick's starting state depends on the rows Fill was given, so it is clicked only while
    // off. A click on a ticked box would hide rows instead.
    if (!ShowAll()->isChecked())
        QTest::mouseClick(ShowAll(), Qt::LeftButton);
    ASSERT_TRUE(ShowAll()->isChecked());
    // Rows() holds every row of the run, shown or hidden. It is read once here and used again
    // after unticking, when fewer items are listed than it holds.
    const std::vector<SelectionRow>& rows = m_list->Rows();
    ASSERT_EQ(m_list->topLevelItemCount(), static_cast<int>(rows.size()));
    EXPECT_EQ(Status(), QStringLiteral("Insgesamt %1 Ergebnisse (0 sind versteckt)").arg(rows.size()));
    std::set<SelectionRowClass> classes;
    for (int index = 0; index < m_list->topLevelItemCount(); ++index) {
        const QTreeWidgetItem* item = m_list->topLevelItem(index);
        const SelectionRow& row = *m_list->RowOf(item);
        SCOPED_TRACE(row.DeviceName.toStdString());
        classes.insert(ClassOf(row));
        // Every column of an item carries its class colour; column 0 holds the icon and column 2
        // the device name.
        for (int column = 0; column < CResultTable::kColumnCount; ++column)
            EXPECT_EQ(item->background(column).color(), ToColor(CResultTable::ClassColor(ClassOf(row))));
        EXPECT_EQ(item->text(2), row.DeviceName);
        EXPECT_FALSE(item->icon(0).isNull());
    }
    EXPECT_EQ(classes, (std::set<SelectionRowClass>{SelectionRowClass::Usable, SelectionRowClass::UsableAfterCheck,
                                                    SelectionRowClass::NotUsable}));
    EXPECT_EQ(m_list->headerItem()->text(6), "Q-Min [l/h]");
    EXPECT_EQ(m_list->headerItem()->text(7), "Q-Max [l/h]");
    EXPECT_EQ(m_list->headerItem()->text(8), "Druckverlust [mbar]");
    SaveScreenshot("dunmere-results");

    // A tip with the warnings of a row to check, and the error texts of one not usable.
    ASSERT_NE(ItemOfClass(SelectionRowClass::UsableAfterCheck), nullptr);
    ASSERT_NE(ItemOfClass(SelectionRowClass::NotUsable), nullptr);
    const QString checkTip = TipOf(ItemOfClass(SelectionRowClass::UsableAfterCheck));
    // A row to check gets a tip that opens in bold blue and lists its warnings under "Achtung:".
    EXPECT_TRUE(checkTip.startsWith("<b><font color='#2184FF'>")) << checkTip.toStdString();
    EXPECT_TRUE(checkTip.contains("Achtung:\n")) << checkTip.toStdString();
    const SelectionRow& notUsable = *m_list->RowOf(ItemOfClass(SelectionRowClass::NotUsable));
    const QString notUsableTip = TipOf(ItemOfClass(SelectionRowClass::NotUsable));
    // The tip shown equals TipText of the row in German. It names errors under "Fehler:" when the
    // row has an error code and warnings otherwise, with no newline after the last line.
    EXPECT_EQ(notUsableTip, CResultTable::TipText(notUsable, "de"));
    EXPECT_TRUE(notUsableTip.contains(notUsable.ErrorCode != 0 ? "Fehler:</font></b>\n" : "Achtung:\n"));
    EXPECT_FALSE(notUsableTip.endsWith('\n'));

    // Unticked: only the preferred rows, and the status counts the others.
    QTest::mouseClick(ShowAll(), Qt::LeftButton);
    // Counted over Rows(), which still holds the hidden rows after unticking. The list therefore
    // shows the preferred count, and the status names the rest as hidden.
    const auto preferred =
        std::count_if(rows.begin(), rows.end(), [](const SelectionRow& row) { return row.Preferred != 0; });
    EXPECT_EQ(m_list->topLevelItemCount(), preferred);
    EXPECT_EQ(
        Status(),
        QStringLiteral("Insgesamt %1 Ergebnisse (%2 sind versteckt)").arg(rows.size()).arg(rows.size() - preferred));
}

TEST_F(PageResultsTest, ChoosingARowFillsTheOrderAndReturningForgetsIt)
{
    Show();
    Enter();
    if (!ShowAll()->isChecked())
        QTest::mouseClick(ShowAll(), Qt::LeftButton);
    QTreeWidgetItem* item = ItemOfClass(SelectionRowClass::Usable);
    ASSERT_NE(item, nullptr);
    // Copied, so the row's ids stay at hand for the checks after the click, whatever the list does
    // with its rows.
    const SelectionRow row = *m_list->RowOf(item);
    // A left click chooses the row: the order's device takes the row's device, type, cone size,
    // cone, float and float material ids.
    Click(item);
    const DeviceSelection& device = g_orderDocument.Device;
    EXPECT_EQ(device.DeviceDataId, row.DeviceId);
    EXPECT_EQ(device.DeviceTypeId, row.DeviceTypeId);
    EXPECT_EQ(device.ConeSize, row.ConeSizeId);
    EXPECT_EQ(device.ConeId, row.ConeId);
    EXPECT_EQ(device.FloatId, row.FloatId);
    EXPECT_EQ(device.FloatMaterialId, row.FloatMaterialId);
    EXPECT_GT(device.ConeId, 0);
    const CalculationRecord& calculation = *g_orderDocument.GetCurrentCalculation();
    // The calculation holds two flow points, the row's minimum and maximum, two reference flows
    // and no corrected flows. It records the run's core and database version texts, and a program
    // version of four dot-separated parts.
    EXPECT_EQ(calculation.Results.NumData, 2);
    EXPECT_EQ(calculation.Results.FlowSubstance, (std::vector<double>{row.MinFlow, row.MaxFlow}));
    EXPECT_EQ(calculation.Results.FlowReference.size(), 2u);
    EXPECT_TRUE(calculation.Results.FlowSubstanceCorrected.empty());
    EXPECT_EQ(QString(calculation.CoreVersion), m_page->Run().CoreVersionText());
    EXPECT_EQ(QString(calculation.DbVersion), m_page->Run().DbVersionText());
    EXPECT_EQ(QString(calculation.Version).count('.'), 3);

    // Leaving forgets the row; coming back calculates again and nothing is chosen.
    EXPECT_EQ(SendWindowMessage(m_page, WM_PAGE_GETDATA), 0);
    // Leaving clears the selection. Entering again recalculates, keeps the selection empty and
    // resets the order's cone and device ids to 0, while rows are listed again.
    EXPECT_TRUE(m_list->selectedItems().isEmpty());
    Enter();
    EXPECT_TRUE(m_list->selectedItems().isEmpty());
    EXPECT_EQ(device.ConeId, 0);
    EXPECT_EQ(device.DeviceDataId, 0);
    EXPECT_GT(m_list->topLevelItemCount(), 0);

    // A right click opens the row's family page.
    const QString address = ViewerAddressOf([&] { Click(m_list->topLevelItem(0), Qt::RightButton); });
    EXPECT_TRUE(address.startsWith(QStringLiteral(OSR_BIN_DIR "/Data/"))) << address.toStdString();
}

TEST_F(PageResultsTest, ARunThatStopsLeavesNoRowsOfTheRunBefore)
{
    Show();
    Enter();
    ASSERT_FALSE(m_list->Rows().empty());
    // A viscosity of 0 in the first medium makes the next run stop. Boxes of the earlier entry are
    // cleared so only this entry's box is compared.
    g_orderDocument.GetCurrentCalculation()->Media[0].Viscosity.NormValue = 0.0;
    m_notifier.boxes.clear();
    Enter();
    // The stopped run shows one box with resource 200. It leaves neither listed items nor stored
    // rows of the run before, and the status counts zero.
    EXPECT_EQ(BoxTexts(), QStringList{LoadResString(200)});
    EXPECT_EQ(m_list->topLevelItemCount(), 0);
    EXPECT_TRUE(m_list->Rows().empty());
    EXPECT_EQ(Status(), "Insgesamt 0 Ergebnisse (0 sind versteckt)");
}

// While the core calculates the page says so: the list it paints is empty and its status
// names the calculation, not the rows of the run before.
TEST_F(PageResultsTest, TheWaitForTheCoreShowsACalculationAndNoRowsBefore)
{
    // On each paint, records the status label's text or, for any other watched object, how many
    // items the list holds at that moment. Returning false lets the paint go ahead.
    class CPaintRecord final : public QObject
    {
    public:
        CPaintRecord(QLabel* status, CResultListCtrl* list) : m_status(status), m_list(list) {}
        QStringList statuses;
        std::vector<int> listRows;

    protected:
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                if (watched == m_status)
                    statuses << m_status->text();
                else
                    listRows.push_back(m_list->topLevelItemCount());
            }
            return false;
        }

    private:
        QLabel* m_status;
        CResultListCtrl* m_list;
    };
    Show();
    Enter();
    ASSERT_GT(m_list->topLevelItemCount(), 0);
    auto* status = qobject_cast<QLabel*>(m_page->Control(CPageResults::IDC_STATUS));
    CPaintRecord record(status, m_list);
    // Installed after the first entry, so only paints from the second entry on are recorded. The
    // list's items are painted by its viewport, so the filter watches that rather than the list.
    status->installEventFilter(&record);
    m_list->viewport()->installEventFilter(&record);
    Enter();
    ASSERT_FALSE(record.statuses.isEmpty());
    // The first status painted has to be the calculating text and the first list painted has to be
    // empty; once Enter returns, the new rows are there.
    EXPECT_EQ(record.statuses.front(), LoadResString(IDS_CALCULATING))
        << record.statuses.join(QLatin1Char('|')).toStdString();
    ASSERT_FALSE(record.listRows.empty());
    EXPECT_EQ(record.listRows.front(), 0);
    EXPECT_GT(m_list->topLevelItemCount(), 0);
}

// On an X server of the test's own, the core stopped while the page calculates again: a click
// on the list's first row, given on the display by another connection meanwhile, chooses no
// row of the list built after it; what the person then chooses is what is chosen.
TEST_F(PageResultsTest, AClickGivenWhileTheCoreCalculatesChoosesNothing)
{
    OSR_RUN_ON_AN_X_SERVER_OF_ITS_OWN();
    Show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page->window()));
    Enter();
    ASSERT_GT(m_list->topLevelItemCount(), 1);
    QTreeWidgetItem* first = m_list->topLevelItem(0);
    // The first row's centre in screen coordinates, taken from the list of the first run, is where
    // the person clicks while the core is stopped.
    const QPoint row = m_list->viewport()->mapToGlobal(m_list->visualItemRect(first).center());
    auto* status = m_page->Control(CPageResults::IDC_STATUS);
    // The status label's centre serves as a sentinel: its clicks are counted, and it is clicked
    // after the row.
    const QPoint sentinel = status->mapToGlobal(status->rect().center());
    CClickCounter counter;
    status->installEventFilter(&counter);
    // A second connection to the same display, so the clicks arrive as input from the server, not
    // as Qt events sent inside the process.
    CXInput person(qEnvironmentVariable("DISPLAY"));
    ASSERT_TRUE(person.IsOpen());
    // The process owning the core's service name on the test's bus; a positive id is needed to
    // stop it.
    const qint64 core = m_core->Bus().OwnerProcess(CoreBus::ServiceName);
    ASSERT_GT(core, 0);

    // Stopping the core holds the next run open. Enter below waits for the core on the GUI thread,
    // so the click has to come from another thread. The core resumes only after the click is
    // given, so the click is queued before the run can finish and the new list can exist.
    ASSERT_EQ(::kill(static_cast<pid_t>(core), SIGSTOP), 0);
    std::thread atTheDisplay([&] {
        person.Click(row);
        ::kill(static_cast<pid_t>(core), SIGCONT);
    });
    Enter();
    atTheDisplay.join();
    // Input is read in the order it was given: once this click arrived, the one before it has.
    person.Click(sentinel);
    // Up to 120000 ms for the sentinel's click. After it, no row may be selected and the order
    // must still have no device.
    ASSERT_TRUE(QTest::qWaitFor([&] { return counter.clicks == 1; }, 120000));
    EXPECT_TRUE(m_list->selectedItems().isEmpty());
    EXPECT_EQ(g_orderDocument.Device.DeviceDataId, 0);

    // A click given after the wait chooses the row the person sees.
    const SelectionRow* seen = m_list->RowOf(m_list->topLevelItem(0));
    ASSERT_NE(seen, nullptr);
    // Read after the wait, the first item belongs to the list the person now sees; a click on it
    // chooses that row's device.
    person.Click(m_list->viewport()->mapToGlobal(m_list->visualItemRect(m_list->topLevelItem(0)).center()));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !m_list->selectedItems().isEmpty(); }, 120000));
    EXPECT_EQ(g_orderDocument.Device.DeviceDataId, seen->DeviceId);
}

TEST_F(PageResultsTest, ANarrowPageGivesEveryColumnItsMinimum)
{
    // At 800 by 400 the list is too narrow for more, so columns 1 to 9 get the same minimums
    // ColumnWidths gives and column 0 keeps 25.
    Show(QSize(800, 400));
    const int minimum[] = {80, 60, 60, 80, 120, 80, 120, 120, 80};
    for (int column = 1; column < CResultTable::kColumnCount; ++column)
        EXPECT_EQ(m_list->columnWidth(column), minimum[column - 1]) << column;
    EXPECT_EQ(m_list->columnWidth(0), 25);
}

} // namespace
