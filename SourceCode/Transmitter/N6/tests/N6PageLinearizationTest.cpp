// The Linearization page: the table typed in display form goes to the device in percent,
// comes back in display form, and currents are captured once or averaged over the poll.

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "HartCheckButton.h"
#include "HartComboBox.h"
#include "HartEdit.h"
#include "N6PageFixture.h"
#include "N6PageLinearization.h"

namespace {

class N6PageLinearizationTest : public CN6PageFixture
{
protected:
    n6::CPageLinearization* Show() { return ShowPage<n6::CPageLinearization>(N6_PAGE_LINEARIZATION); }
    template <typename T = CHartEdit>
    T* Item(int id)
    {
        return Child<T>(Module()->Page(N6_PAGE_LINEARIZATION), id);
    }
    CHartEdit* Flow(int row) { return Item(1317 + row); }
    CHartEdit* Current(int row) { return Item(1213 + row); }
    QString Nominal(int row) { return Item<QLineEdit>(1228 + row)->text(); }
    int StoredByte(const char* field)
    {
        const QByteArray bytes = simulator.StoredValue(QLatin1String(field));
        return bytes.size() == 1 ? static_cast<std::uint8_t>(bytes[0]) : -1;
    }
    QString Progress() { return Item<QLabel>(1270)->text(); }
    void SetCurrent(float milliamps) { simulator.SetPrimaryVariable(milliamps, 0.0f); }
    // The device's table unused (every x -1), read onto the page as a technician starts.
    void ReadUnusedTable()
    {
        for (int row = 0; row < 13; ++row) {
            simulator.SetStoredValue(QStringLiteral("x Value"), FloatBytes(-1.0f), row);
            simulator.SetStoredValue(QStringLiteral("y Value"), FloatBytes(0.0f), row);
        }
        ReadAll();
        ASSERT_TRUE(m_notifier.boxes.empty());
        ASSERT_EQ(Flow(0)->text(), QString());
    }
};

// Full scale 50 with setpoint 25 and current 12 mA is one row at the middle of both ranges, so a
// single percent value, 50, checks both conversions.
TEST_F(N6PageLinearizationTest, ARowGoesToTheDeviceInPercentAndComesBack)
{
    StartWithN6(0);
    ASSERT_NE(Show(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ReadUnusedTable());
    TypeInto(Item(1335), QStringLiteral("50"));
    TypeInto(Flow(0), QStringLiteral("25"));
    TypeInto(Current(0), QStringLiteral("12,00"));
    // The nominal column matches 4 + 16 × 25/50 = 12 mA, taken from the setpoint and full scale.
    // Row 1 has no setpoint, so it shows nothing.
    EXPECT_EQ(Nominal(0), QStringLiteral("12,00"));
    EXPECT_EQ(Nominal(1), QString());

    // Only the edited row goes, and the record goes to the user's command at level 0.
    const qsizetype mark = LogMark();
    WriteAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    // Only row 0 was edited, so exactly one command 147 goes out, while the twelve unused rows
    // stay unsent.
    EXPECT_EQ(SentSince(mark, 147), 1);
    EXPECT_EQ(SentSince(mark, 145), 1);
    // At level 0 the record goes out as command 203. The level-1 test below expects 201 instead,
    // so each write uses one of the two and never both.
    EXPECT_EQ(SentSince(mark, 203), 1);
    EXPECT_EQ(SentSince(mark, 201), 0);
    // Flow 25 of full scale 50 is 50 percent, and 12 mA on a 4–20 mA span is (12 − 4)/16 = 50
    // percent.
    EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), 0), 50.0f);
    EXPECT_EQ(StoredFloat(QStringLiteral("y Value"), 0), 50.0f);
    for (int row = 1; row < 13; ++row)
        EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), row), -1.0f) << row;
    // The index is the last used row. One used row gives 0, and the next tests give 12 for
    // thirteen rows and 4 for five.
    EXPECT_EQ(StoredByte("Table Index"), 0);
    EXPECT_EQ(StoredByte("Table Status"), 1);
    EXPECT_EQ(StoredByte("Configuration Status"), 0);
    // The status that ends the write goes out after the points and the configuration.
    const QString written = HartLogSince(mark);
    // Comparing against lastIndexOf of 147 makes sure 143 follows every point command, not just
    // the first one.
    EXPECT_GT(written.indexOf(QStringLiteral("Command 143")), written.lastIndexOf(QStringLiteral("Command 147")));
    EXPECT_GT(written.indexOf(QStringLiteral("Command 143")), written.indexOf(QStringLiteral("Command 145")));
    ASSERT_EQ(simulator.StoredValue(QStringLiteral("Date")).size(), 3);
    // The date is sent as three bytes, and the first one holds today's day of the month.
    EXPECT_EQ(static_cast<std::uint8_t>(simulator.StoredValue(QStringLiteral("Date"))[0]), QDate::currentDate().day());
    EXPECT_TRUE(simulator.StoredValue(QStringLiteral("Calibrator ID")).startsWith("Pr"));

    // Read back after the write: the display form again, nothing changed.
    EXPECT_EQ(Flow(0)->text(), QStringLiteral("25,0"));
    EXPECT_EQ(Current(0)->text(), QStringLiteral("12,0"));
    EXPECT_EQ(Flow(1)->text(), QString());
    EXPECT_EQ(Current(1)->text(), QString());
    EXPECT_EQ(Flow(0)->GetState(), HART_STATE_NORMAL);
    EXPECT_EQ(Nominal(0), QStringLiteral("12,00"));
    // The Skt. column is never filled nor editable.
    for (int row = 0; row < 13; ++row) {
        EXPECT_EQ(Item(1361 + row)->text(), QString()) << row;
        EXPECT_FALSE(Item(1361 + row)->IsEditable()) << row;
    }

    // Rows whose reading fails keep what they show instead of taking it for percent.
    simulator.SetResponseCodeOf(146, 32);
    ReadAll();
    simulator.SetResponseCodeOf(146, 0);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    m_notifier.boxes.clear();
    EXPECT_EQ(Flow(0)->text(), QStringLiteral("25,0"));
    EXPECT_EQ(Current(0)->text(), QStringLiteral("12,0"));
    // The failed row keeps its earlier display values and is only marked as an error, instead of
    // taking unconverted percent.
    EXPECT_EQ(Flow(0)->GetState(), HART_STATE_ERROR);
    // A read that succeeds again clears the error state and leaves the same values.
    ReadAll();
    EXPECT_EQ(Flow(0)->text(), QStringLiteral("25,0"));
    EXPECT_EQ(Flow(0)->GetState(), HART_STATE_NORMAL);

    // Nothing changed in the table: a configuration change sends 145 alone.
    auto* medium = Item<CHartComboBox>(1287);
    ASSERT_EQ(medium->count(), 2);
    // The box has two entries, so 1 − currentIndex always picks the other one, and that is a real
    // configuration change.
    PickInList(medium, medium->itemText(1 - medium->currentIndex()));
    const qsizetype second = LogMark();
    WriteAll();
    EXPECT_EQ(SentSince(second, 145), 1);
    // The table is unchanged after the read-back, so no point, record or status command goes with
    // command 145.
    for (int command : {147, 201, 203, 143})
        EXPECT_EQ(SentSince(second, command), 0) << command;
}

TEST_F(N6PageLinearizationTest, AFullTableRisesFromZeroToFullScale)
{
    StartWithN6(1);
    ASSERT_NE(Show(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ReadUnusedTable());
    TypeInto(Item(1335), QStringLiteral("200"));
    for (int row = 0; row < 13; ++row) {
        // Row r gets flow 200·r/12 and current 4 + 16·r/12. For example, row 6 gets "100,0" and
        // "12,00", with a comma as the decimal separator the page expects.
        const double flow = 200.0 * row / 12;
        TypeInto(Flow(row), QString::number(flow, 'f', 1).replace(QLatin1Char('.'), QLatin1Char(',')));
        TypeInto(Current(row),
                 QString::number(4.0 + 16.0 * row / 12, 'f', 2).replace(QLatin1Char('.'), QLatin1Char(',')));
    }
    EXPECT_EQ(Item<QLabel>(1254)->text(), QStringLiteral("RP"));
    SaveScreenshot(QStringLiteral("n6-linearization"));
    const qsizetype mark = LogMark();
    WriteAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    // At level 1 the record is the manufacturer's.
    EXPECT_EQ(SentSince(mark, 201), 1);
    EXPECT_EQ(SentSince(mark, 203), 0);
    EXPECT_EQ(StoredByte("Table Index"), 12);
    EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), 0), 0.0f);
    EXPECT_EQ(StoredFloat(QStringLiteral("y Value"), 0), 0.0f);
    // The last row at full scale and 20 mA becomes 100 percent in both columns, and row 0 becomes
    // 0.
    EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), 12), 100.0f);
    EXPECT_EQ(StoredFloat(QStringLiteral("y Value"), 12), 100.0f);
    // Each row must be strictly above the one before it, in both columns.
    for (int row = 1; row < 13; ++row) {
        EXPECT_GT(StoredFloat(QStringLiteral("x Value"), row), StoredFloat(QStringLiteral("x Value"), row - 1)) << row;
        EXPECT_GT(StoredFloat(QStringLiteral("y Value"), row), StoredFloat(QStringLiteral("y Value"), row - 1)) << row;
    }
    // The last current comes back as "20,0" in display form after the write.
    EXPECT_EQ(Current(12)->text(), QStringLiteral("20,0"));
}

TEST_F(N6PageLinearizationTest, TableIndexAndAFullScaleThatIsNoNumber)
{
    StartWithN6(0);
    ASSERT_NE(Show(), nullptr);
    ASSERT_NO_FATAL_FAILURE(ReadUnusedTable());
    TypeInto(Item(1335), QStringLiteral("10"));
    for (int row = 0; row < 5; ++row)
        TypeInto(Flow(row), QString::number(row * 2));
    WriteAll();
    EXPECT_EQ(StoredByte("Table Index"), 4);

    // An empty, zero or negative full scale gives no nominal current in any row.
    for (const char* fullScale : {"", "0", "-5"}) {
        SCOPED_TRACE(fullScale);
        TypeInto(Item(1335), QLatin1String(fullScale));
        for (int row = 0; row < 13; ++row)
            EXPECT_EQ(Nominal(row), QString()) << row;
    }
    // With full scale -5 a setpoint typed cannot be converted: the table stays back whole,
    // and no point of the device is deleted.
    const qsizetype mark = LogMark();
    m_notifier.boxes.clear();
    // With full scale -5, neither the current typed in row 2 nor the setpoint typed in row 3 can
    // be converted.
    TypeInto(Current(2), QStringLiteral("9"));
    TypeInto(Flow(3), QStringLiteral("5"));
    WriteAll();
    // The table is only sent whole. So with one row that cannot be converted, neither the points
    // nor the configuration go out.
    EXPECT_EQ(SentSince(mark, 147), 0);
    EXPECT_EQ(SentSince(mark, 145), 0);
    ASSERT_EQ(m_notifier.Texts().size(), 1);
    // The message counts rows from one, so row 3 shows as "Q(soll) 4" and row 2 as "I(cal.) 3".
    EXPECT_EQ(m_notifier.Texts()[0], QStringLiteral("Diese Werte wurden nicht an das Gerät geschickt:\nQ(soll) 4: Erst "
                                                    "\"Endwert\" setzen\nI(cal.) 3: Geht nur mit der ganzen Tabelle: "
                                                    "erst die anderen Werte berichtigen"));
    // The device's points from the earlier write stay as they were: 4/10, 6/10 and 8/10 of full
    // scale.
    EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), 2), 40.0f);
    EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), 3), 60.0f);
    EXPECT_EQ(StoredFloat(QStringLiteral("x Value"), 4), 80.0f);
    EXPECT_EQ(StoredByte("Table Index"), 4);
    // The cells keep their typed text so the user can correct it.
    EXPECT_EQ(Flow(3)->text(), QStringLiteral("5"));
    EXPECT_EQ(Current(2)->text(), QStringLiteral("9"));
}

TEST_F(N6PageLinearizationTest, AFailedTableWriteKeepsTheFlowTypeAsRead)
{
    StartWithN6(0);
    ASSERT_NE(Show(), nullptr);
    ReadAll();
    auto* flowType = Item<CHartComboBox>(1188);
    const QString read = flowType->GetLastReadValue();
    TypeInto(Item(1335), QStringLiteral("10"));
    TypeInto(Flow(0), QStringLiteral("5"));
    const qsizetype mark = LogMark();
    // Only the point command fails here, so command 145 still goes out while the flow type box
    // keeps the value last read.
    simulator.SetResponseCodeOf(147, 32);
    WriteAll();
    simulator.SetResponseCodeOf(147, 0);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    // The configuration went with the table, but the flow type is still the device's.
    EXPECT_EQ(SentSince(mark, 145), 1);
    EXPECT_EQ(flowType->GetLastReadValue(), read);
    EXPECT_EQ(flowType->GetCurrentText(), read);
    // The table keeps what the user typed.
    EXPECT_EQ(Flow(0)->text(), QStringLiteral("5"));
}

// Clicking Begin sends command 143 on its own, with table status 0 and configuration status 1.
TEST_F(N6PageLinearizationTest, BeginSendsTheStartOfALinearisation)
{
    StartWithN6(0);
    ASSERT_NE(Show(), nullptr);
    auto* begin = Item<CHartCheckButton>(1375);
    const qsizetype mark = LogMark();
    Click(begin);
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(SentSince(mark, 143), 1);
    EXPECT_EQ(StoredByte("Table Status"), 0);
    EXPECT_EQ(StoredByte("Configuration Status"), 1);
    // A read shows the device's state again.
    ReadAll();
    // After a read the check state follows the device's configuration status again.
    EXPECT_EQ(begin->isChecked(), StoredByte("Configuration Status") == 1);
}

TEST_F(N6PageLinearizationTest, ASingleReadingAndAFailedOne)
{
    StartWithN6(0);
    ASSERT_NE(Show(), nullptr);
    // The simulated current is set to 7.25 mA. The test expects the single reading in row 2, shown
    // with two decimals and marked changed, so it is not yet written.
    SetCurrent(7.25f);
    Click(Item<QPushButton>(1273));
    EXPECT_EQ(Current(2)->text(), QStringLiteral("7,25"));
    EXPECT_EQ(Current(2)->GetState(), HART_STATE_CHANGED);

    // A failed reading leaves the cell as it was, after the box.
    simulator.SetResponseCodeOf(3, 32);
    Click(Item<QPushButton>(1273));
    simulator.SetResponseCodeOf(3, 0);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(
        m_notifier.boxes[0].text.startsWith(QStringLiteral("Der Befehl hat folgenden Fehler zurückgeliefert:")));
    EXPECT_EQ(Current(2)->text(), QStringLiteral("7,25"));
}

TEST_F(N6PageLinearizationTest, AveragingOverThePoll)
{
    StartWithN6(0);
    ASSERT_NE(Show(), nullptr);
    n6::CPageLinearization* page = Show();
    PickInList(Item<QComboBox>(1284), QStringLiteral("Durchschnitt"));
    EXPECT_FALSE(page->IsCyclicRunning());
    SetCurrent(4.0f);
    // Averaging starts with 4.0 mA. Each later value is set only after the progress text has
    // appeared, so it is picked up by a later poll.
    Click(Item<QPushButton>(1271));
    EXPECT_TRUE(page->IsAveraging());
    for (float current : {4.2f, 4.4f}) {
        // Each wait allows up to 30 s, for the progress to appear and then to change after the new
        // current.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Progress().isEmpty(); }, 30000));
        const QString before = Progress();
        SetCurrent(current);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Progress() != before; }, 30000));
    }
    // Stop the poll before it reads another value.
    SetCurrent(4.2f);
    EXPECT_EQ(Progress(), QStringLiteral("3 Messwerte - Durchschnitt 4,20 mA"));
    Click(Item<QPushButton>(1275));
    EXPECT_FALSE(page->IsAveraging());
    EXPECT_FALSE(page->IsCyclicRunning());
    // Stopping writes the average into row 4 only, clears the progress and ends the poll.
    EXPECT_EQ(Current(4)->text(), QStringLiteral("4,20"));
    EXPECT_EQ(Current(0)->text(), QString());
    EXPECT_EQ(Progress(), QString());

    // A mode change or leaving the page ends an averaging and stores nothing.
    Click(Item<QPushButton>(1276));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Progress().isEmpty(); }, 30000));
    // Switching back to "Normal" stops the poll and clears the progress without storing anything.
    PickInList(Item<QComboBox>(1284), QStringLiteral("Normal"));
    EXPECT_FALSE(page->IsCyclicRunning());
    EXPECT_EQ(Progress(), QString());
    PickInList(Item<QComboBox>(1284), QStringLiteral("Durchschnitt"));
    Click(Item<QPushButton>(1276));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Progress().isEmpty(); }, 30000));
    // Leaving the page also ends averaging. Row 5 stays empty and no box appears.
    ShowPage<CN6Page>(N6_PAGE_DEVICE);
    EXPECT_FALSE(page->IsAveraging());
    EXPECT_EQ(Current(5)->text(), QString());
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(N6PageLinearizationTest, EnglishLabels)
{
    theN6App.SetLanguage(QStringLiteral("en"));
    StartWithN6(0);
    ASSERT_NE(Show(), nullptr);
    EXPECT_EQ(Item<QLabel>(1334)->text(), QStringLiteral("Q(set)"));
    EXPECT_EQ(Item<QLabel>(1336)->text(), QStringLiteral("Full scale"));
    EXPECT_EQ(Item<CHartCheckButton>(1375)->text(), QStringLiteral("Begin"));
    EXPECT_EQ(Item<QComboBox>(1284)->itemText(1), QStringLiteral("Average"));
    // The labels follow the language, but the page name stays German even when English is asked
    // for.
    EXPECT_EQ(Module()->Page(N6_PAGE_LINEARIZATION)->GetPageName(QStringLiteral("en")),
              QStringLiteral("Linearisierung"));
}

} // namespace
