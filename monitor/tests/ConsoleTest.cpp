// The console: against the real core on a bus of the test's own with the sample device
// database, and with the fake core for the failures.

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <gtest/gtest.h>

#include "ConsoleDlg.h"
#include "CoreClient.h"
#include "FakeCore.h"
#include "MonitorTestSupport.h"
#include "PrivateBus.h"
#include "Process.h"
#include "RecordingNotifier.h"

namespace {

// Shared helpers for both console fixtures: OpenConsole must run before any other helper, since
// each one reads m_dialog. Every box the dialog raises is recorded in m_notifier.boxes, which the
// tests inspect.
class ConsoleFixture : public testing::Test
{
protected:
    void OpenConsole(IOstrel32_CoreBase* core)
    {
        m_dialog = std::make_unique<CConsoleDlg>(core, 0, 1);
        m_dialog->show();
        // A fatal assertion here only leaves this helper, so the SetUp that calls it goes on; the
        // wait makes sure clicks and key presses reach a shown window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    // The cast assumes the id names a button; nothing checks it.
    void Click(int id) { QTest::mouseClick(static_cast<QAbstractButton*>(m_dialog->Control(id)), Qt::LeftButton); }
    void Type(int id, const QString& text)
    {
        auto* edit = static_cast<QLineEdit*>(m_dialog->Control(id));
        // Cleared first, so the typed text replaces the field instead of being appended to it.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
    QString Text(int id) const
    {
        QWidget* control = m_dialog->Control(id);
        // Line edits give their text; any other control is taken to be a label.
        if (auto* edit = qobject_cast<QLineEdit*>(control))
            return edit->text();
        return static_cast<QLabel*>(control)->text();
    }
    int Rows() const { return m_dialog->List()->topLevelItemCount(); }
    QString Cell(int row, int column) const { return m_dialog->List()->topLevelItem(row)->text(column); }
    // Joins all recorded box texts with " | " for failure messages, e.g. two boxes "A" and "B"
    // give "A | B".
    QString BoxTexts() const
    {
        QStringList texts;
        for (const auto& box : m_notifier.boxes)
            texts << box.text;
        return texts.join(" | ");
    }

    // Members are destroyed in reverse order: m_dialog first, then the scoped notifier, and
    // m_notifier last, so the dialog never outlives the notifier that records its boxes.
    CRecordingNotifier m_notifier;
    CScopedNotifier m_scopedNotifier{&m_notifier};
    std::unique_ptr<CConsoleDlg> m_dialog;
};

class ConsoleOnTheBusTest : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_bus.IsRunning());
        // The core program is registered on the private bus before any object is created; a
        // non-zero exit code fails the test and prints its output.
        const ProcessOutcome registration = RunProcess(QStringLiteral(CORE_PROGRAM), {"-RegServer"}, 30000);
        ASSERT_EQ(registration.exitCode, 0) << registration.output.constData();
        m_creator = std::make_unique<CCoreClientCreator>(m_bus.Connect());
        m_core = m_creator->Create();
        // On a null core the creator's last error explains why.
        ASSERT_NE(m_core, nullptr) << m_creator->LastError().toStdString();
        Variant var;
        // The database is loaded before the console opens, so the dialog starts with the status
        // "Initialized".
        ASSERT_EQ(m_core->UpdateDatabase(var), S_OK);
        OpenConsole(m_core.get());
    }

    void TearDown() override
    {
        // The dialog got the core's raw pointer and lives in the base class, whose members are
        // destroyed after this class's members, so it is reset here before the core.
        m_dialog.reset();
        m_core.reset();
    }

    CPrivateBus m_bus;
    std::unique_ptr<CCoreClientCreator> m_creator;
    std::unique_ptr<IOstrel32_CoreBase> m_core;
};

TEST_F(ConsoleOnTheBusTest, WaterThroughTheDefaultFamilyThenRoundConvertAndFilter)
{
    EXPECT_EQ(Text(CConsoleDlg::IDC_DEVICE_ID), m_dialog->Fields().deviceId);
    // The console starts with its default fields: Q-Max 693, T 293 and the float material
    // Edelstahl.
    EXPECT_EQ(Text(CConsoleDlg::IDC_QMAX), "693");
    EXPECT_EQ(Text(CConsoleDlg::IDC_T), "293");
    EXPECT_EQ(Text(CConsoleDlg::IDC_FLOAT_MATERIAL), "Edelstahl");
    EXPECT_EQ(Text(CConsoleDlg::IDC_DATABASE_STATUS), "Initialized");

    Click(CConsoleDlg::IDC_CALCULATE);
    EXPECT_TRUE(m_notifier.boxes.empty()) << BoxTexts().toStdString();
    const int rows = Rows();
    ASSERT_GT(rows, 0);
    EXPECT_TRUE(Text(CConsoleDlg::IDC_LAST_CALCULATION).contains(QRegularExpression("^Last Calculation: \\d+ ms$")));
    // Without Test/Debug, each row's first column ends in a bracketed number, column 5 has six
    // decimals, the row's user data is its position counted from 1, and columns 8 onward stay
    // empty.
    for (int r = 0; r < rows; ++r) {
        SCOPED_TRACE(r);
        EXPECT_TRUE(Cell(r, 0).contains(QRegularExpression("^\\S.* \\[\\d+\\]$"))) << Cell(r, 0).toStdString();
        EXPECT_TRUE(Cell(r, 5).contains(QRegularExpression("^\\d+\\.\\d{6}$"))) << Cell(r, 5).toStdString();
        EXPECT_EQ(m_dialog->List()->topLevelItem(r)->data(0, Qt::UserRole).toInt(), r + 1);
        for (int c = 8; c < kConsoleColumnCount; ++c)
            EXPECT_TRUE(Cell(r, c).isEmpty()) << c;
    }

    // Test/Debug fills the extra columns.
    static_cast<QCheckBox*>(m_dialog->Control(CConsoleDlg::IDC_TEST_DEBUG))->setChecked(true);
    Click(CConsoleDlg::IDC_CALCULATE);
    EXPECT_TRUE(m_notifier.boxes.empty()) << BoxTexts().toStdString();
    // Test/Debug changes the columns, not the number of rows.
    ASSERT_EQ(Rows(), rows);
    for (int c = 8; c < kConsoleColumnCount; ++c)
        EXPECT_FALSE(Cell(0, c).isEmpty()) << c;
    SaveScreenshot(*m_dialog, "monitor-console-results");

    // Each step works on the rows of the one before and never adds any.
    int before = Rows();
    // Each filter step may shrink the list but never grow it; before keeps the count from the
    // previous step.
    for (const int button : {CConsoleDlg::IDC_ROUND, CConsoleDlg::IDC_CONVERT, CConsoleDlg::IDC_FILTER,
                             CConsoleDlg::IDC_TEMPERATURE_CORRECTION}) {
        SCOPED_TRACE(button);
        Click(button);
        EXPECT_TRUE(m_notifier.boxes.empty()) << BoxTexts().toStdString();
        EXPECT_LE(Rows(), before);
        before = Rows();
    }

    // Refresh reads the core again.
    Click(CConsoleDlg::IDC_REFRESH);
    EXPECT_EQ(Text(CConsoleDlg::IDC_ACTIVE_CALCULATIONS), "0");
    EXPECT_EQ(Text(CConsoleDlg::IDC_DATABASE_STATUS), "Initialized");
}

TEST_F(ConsoleOnTheBusTest, RoundBeforeAnyCalculationShowsAnEmptyListAndUpdateReports)
{
    // Rounding with no results raises no box and leaves the list empty.
    Click(CConsoleDlg::IDC_ROUND);
    EXPECT_TRUE(m_notifier.boxes.empty()) << BoxTexts().toStdString();
    EXPECT_EQ(Rows(), 0);

    Click(CConsoleDlg::IDC_UPDATE_DATABASE);
    // Updating the database raises exactly one information box.
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "The Database-Update was successfull!");
    EXPECT_EQ(m_notifier.boxes[0].caption, "Database-Update Status");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_ICONINFORMATION));
}

class ConsoleWithFakeCoreTest : public ConsoleFixture
{
protected:
    void SetUp() override
    {
        Variant var;
        // The fake core must report a loaded database before the console opens.
        ASSERT_EQ(m_core.UpdateDatabase(var), S_OK);
        OpenConsole(&m_core);
    }

    // The value the last calculation sent for an input.
    Variant SentInput(const QString& name) const
    {
        // Scans every recorded call and keeps the last matching one, so a later calculation
        // overrides an earlier one; an empty Variant means the input was never sent.
        Variant sent;
        for (const FakeCoreCall& call : m_core.Calls())
            if (call.operation == "SetInputVariable" && call.arguments.value(0).toString() == name)
                sent = call.varIn;
        return sent;
    }

    CFakeCore m_core;
};

TEST_F(ConsoleWithFakeCoreTest, AFieldThatHoldsNoNumberStopsTheTakingButTheCalculationRuns)
{
    Type(CConsoleDlg::IDC_ETA, "2.5"); // taken before Q-Max
    // A field that holds no number stops the taking: eta gets 2.5, but Q-Max and rho keep their
    // stored 693 and 1.0. All 13 inputs are still sent.
    Type(CConsoleDlg::IDC_QMAX, "viel");
    Type(CConsoleDlg::IDC_RHO, "0.8"); // taken after Q-Max
    Click(CConsoleDlg::IDC_CALCULATE);
    ASSERT_GE(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "Geben Sie bitte eine Zahl ein.");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_ICONEXCLAMATION));
    EXPECT_EQ(SentInput("eta"), Variant::FromDouble(2.5));
    EXPECT_EQ(SentInput("Qmax"), Variant::FromDouble(693.0));
    EXPECT_EQ(SentInput("rho"), Variant::FromDouble(1.0));
    EXPECT_EQ(SentInput("IsLiquid"), Variant::FromBool(1));
    EXPECT_EQ(SentInput("DeviceId").vt(), VT_BSTR);
    EXPECT_EQ(m_core.CallNames().filter("SetInputVariable").size(), 13);
    // CallNames and Calls share indices, so lastIndexOf picks the latest CalculateRaw record.
    const FakeCoreCall& raw = m_core.Calls()[m_core.CallNames().lastIndexOf("CalculateRaw")];
    // Without Test/Debug, CalculateRaw receives an empty Variant.
    EXPECT_TRUE(raw.varIn.IsEmpty());
    // The shown fields come back from the stored values.
    EXPECT_EQ(Text(CConsoleDlg::IDC_QMAX), "693");
    EXPECT_EQ(Text(CConsoleDlg::IDC_RHO), "1");
}

TEST_F(ConsoleWithFakeCoreTest, FailedCallsAreReportedAndLeaveTheList)
{
    Click(CConsoleDlg::IDC_CALCULATE);
    const int rows = Rows();
    ASSERT_GT(rows, 0) << BoxTexts().toStdString();

    // Each filter button with its core operation and the box it must raise: Round and Convert
    // report "Error", while the two filters report "Warning".
    const struct
    {
        int button;
        const char* operation;
        const char* text;
        const char* caption;
    } cases[] = {
        {CConsoleDlg::IDC_ROUND, "RoundResults", "Call to 'RoundResults' was not successful.", "Error"},
        {CConsoleDlg::IDC_CONVERT, "ConvertToCustom", "Call to 'ConvertToCustom' was not successful.", "Error"},
        {CConsoleDlg::IDC_FILTER, "ApplyMaxDeviation", "Call to 'ApplyMaxDeviation' was not successful.", "Warning"},
        {CConsoleDlg::IDC_TEMPERATURE_CORRECTION, "FilterResults",
         "Call to 'FilterResults(TemperatureCorrection)' was not successful.", "Warning"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        m_notifier.boxes.clear();
        // Once means only the next call fails, so each case starts again with a core that answers.
        m_core.RefuseOperation(c.operation, E_FAIL, CFakeCore::Times::Once);
        Click(c.button);
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].text, c.text);
        EXPECT_EQ(m_notifier.boxes[0].caption, c.caption);
        // A failed step leaves the list as it was.
        EXPECT_EQ(Rows(), rows);
    }
    // The filters take the maximum deviation as a double.
    m_core.ClearCalls();
    Type(CConsoleDlg::IDC_MAX_DEVIATION, "12.5");
    Click(CConsoleDlg::IDC_FILTER);
    Click(CConsoleDlg::IDC_TEMPERATURE_CORRECTION);
    const std::vector<FakeCoreCall>& calls = m_core.Calls();
    const auto filter = std::find_if(calls.begin(), calls.end(),
                                     [](const FakeCoreCall& call) { return call.operation == "ApplyMaxDeviation"; });
    const auto correction = std::find_if(calls.begin(), calls.end(),
                                         [](const FakeCoreCall& call) { return call.operation == "FilterResults"; });
    ASSERT_TRUE(filter != calls.end() && correction != calls.end());
    EXPECT_EQ(filter->varIn, Variant::FromDouble(12.5));
    EXPECT_EQ(correction->varIn, Variant::FromDouble(12.5));
    // Both filters send 12.5 as a double; the temperature correction also names its filter in the
    // first argument.
    EXPECT_EQ(correction->arguments.value(0).toString(), "TemperatureCorrection");
}

TEST_F(ConsoleWithFakeCoreTest, FailuresOfTheCalculationAndOfSingleValues)
{
    // An input the core refuses and a value it cannot give: a warning each, the run goes on.
    m_core.RefuseOperation("SetInputVariable", E_INVALIDARG, CFakeCore::Times::Once);
    m_core.RefuseOperation("GetResultVariable", E_INVALIDARG, CFakeCore::Times::Once);
    Click(CConsoleDlg::IDC_CALCULATE);
    ASSERT_EQ(m_notifier.boxes.size(), 2u) << BoxTexts().toStdString();
    EXPECT_EQ(m_notifier.boxes[0].text, "Input parameter 'DeviceId' was not set.");
    EXPECT_EQ(m_notifier.boxes[1].text, "Could not get Value for 'DeviceName'.");
    EXPECT_EQ(m_notifier.boxes[1].caption, "Warning");
    ASSERT_GT(Rows(), 0);
    EXPECT_TRUE(Cell(0, 0).startsWith("? [")) << Cell(0, 0).toStdString();

    // A failed run: the error, an empty list.
    m_notifier.boxes.clear();
    // A failed CalculateRaw raises an error box and empties the list.
    m_core.RefuseOperation("CalculateRaw", E_FAIL, CFakeCore::Times::Once);
    Click(CConsoleDlg::IDC_CALCULATE);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "Call to 'CalculateRaw' was not successful.");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_ICONERROR));
    EXPECT_EQ(Rows(), 0);

    // Test/Debug asks the core for its extra values.
    static_cast<QCheckBox*>(m_dialog->Control(CConsoleDlg::IDC_TEST_DEBUG))->setChecked(true);
    Click(CConsoleDlg::IDC_CALCULATE);
    const FakeCoreCall& raw = m_core.Calls()[m_core.CallNames().lastIndexOf("CalculateRaw")];
    // With Test/Debug checked, CalculateRaw gets the integer 1, sent as VT_INT.
    EXPECT_EQ(raw.varIn, Variant::FromInt(1));
    EXPECT_EQ(raw.varIn.vt(), VT_INT);

    // The state: an error code in place of the value.
    m_notifier.boxes.clear();
    // After the transport is lost, every later call fails with this code. The code appears as
    // eight hex digits, 80010108, in the box and in both status labels.
    m_core.LoseTransport(RPC_E_DISCONNECTED);
    Click(CConsoleDlg::IDC_UPDATE_DATABASE);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "The Database-Update returned an error!\nError-Code: 80010108");
    EXPECT_EQ(Text(CConsoleDlg::IDC_ACTIVE_CALCULATIONS), "Error 80010108");
    EXPECT_EQ(Text(CConsoleDlg::IDC_DATABASE_STATUS), "Error 80010108");
}

} // namespace
