// The options dialog as the user fills it in.

#include <QDateTimeEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "MonitorSchedule.h"
#include "MonitorTestSupport.h"
#include "OptionsDlg.h"
#include "RecordingNotifier.h"

namespace {

// Before each test, the schedule is due seven days and 42 s after kStart, and the dialog is shown
// and exposed. Boxes the dialog raises are recorded in m_notifier instead of shown.
class OptionsDlgTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_schedule.SetNextUpdate(m_due);
        m_dialog = std::make_unique<COptionsDlg>(m_schedule);
        m_dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_dialog.get()));
    }

    void TypeInterval(const QString& text)
    {
        // Selecting all first makes the typed text replace the whole field.
        m_dialog->IntervalEdit()->selectAll();
        QTest::keyClicks(m_dialog->IntervalEdit(), text);
    }

    void ClickOk()
    {
        // The button's text includes the mnemonic ampersand.
        for (QPushButton* button : m_dialog->findChildren<QPushButton*>())
            if (button->text() == "&OK")
                QTest::mouseClick(button, Qt::LeftButton);
    }

    CRecordingNotifier m_notifier;
    // Members are destroyed in reverse order, so the scope ends before the notifier it points at.
    // The dialog, declared last, goes before the schedule it was built from.
    CScopedNotifier m_scopedNotifier{&m_notifier};
    // Seven days ahead, with seconds the picker does not show.
    QDateTime m_due = kStart.addSecs(7 * kDay + 42);
    CMonitorSchedule m_schedule{kStart};
    std::unique_ptr<COptionsDlg> m_dialog;
};

TEST_F(OptionsDlgTest, OpensWithTheScheduleAndChecksTheInterval)
{
    EXPECT_EQ(m_dialog->IntervalEdit()->text(), "07:00:00:00");
    EXPECT_EQ(m_dialog->NextUpdatePicker()->displayFormat(), "dd.MM.yyyy HH:mm");
    // kStart 02.03.2026 08:30 plus seven days and 42 s; the minute-precision format hides the 42
    // s.
    EXPECT_EQ(m_dialog->NextUpdatePicker()->text(), "09.03.2026 08:30");
    SaveScreenshot(*m_dialog, "monitor-options");

    const struct
    {
        const char* text;
        const char* caption;
    } refused[] = {{"7:00:00:00", "Invalid value"}, {"32:00:00:00", "Invalid range"}, {"00:00:01:00", "Invalid range"}};
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        m_notifier.boxes.clear();
        TypeInterval(r.text);
        ClickOk();
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].caption, r.caption);
        EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_ICONEXCLAMATION));
        // After a refusal the dialog stays open and the schedule keeps its seven-day interval.
        EXPECT_TRUE(m_dialog->isVisible());
        EXPECT_EQ(m_schedule.IntervalSeconds(), 7 * kDay);
    }
    // After the loop, the recorded box is the last refusal's.
    EXPECT_TRUE(m_notifier.boxes[0].text.startsWith("Please enter valid values"));

    m_notifier.boxes.clear();
    TypeInterval("31:23:59:59");
    ClickOk();
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    EXPECT_EQ(m_schedule.IntervalSeconds(), 31 * kDay + 23 * 3600 + 59 * 60 + 59);
}

TEST_F(OptionsDlgTest, AChangedIntervalAloneMovesTheDueTime)
{
    TypeInterval("01:00:00:00");
    ClickOk();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    // Changing only the interval from 7 days to 1 day moves the due time by the difference.
    EXPECT_EQ(m_schedule.NextUpdate(), kStart.addSecs(kDay + 42)) << "6 days earlier, seconds kept";
}

TEST_F(OptionsDlgTest, AChangedPickerSetsTheDueTimeExactly)
{
    QDateTimeEdit* picker = m_dialog->NextUpdatePicker();
    picker->setFocus();
    // Up on the day section moves the date one day, from 09 to 10 March.
    picker->setSelectedSection(QDateTimeEdit::DaySection);
    QTest::keyClick(picker, Qt::Key_Up);
    ASSERT_EQ(picker->text(), "10.03.2026 08:30");
    TypeInterval("01:00:00:00");
    ClickOk();
    EXPECT_EQ(m_dialog->result(), QDialog::Accepted);
    // The picker differs from the stored due time, so its value is taken, and the interval change
    // does not move it.
    EXPECT_EQ(m_schedule.NextUpdate(), picker->dateTime());
    EXPECT_EQ(m_schedule.NextUpdate().date(), QDate(2026, 3, 10));
    EXPECT_EQ(m_schedule.NextUpdate().time().hour(), 8);
    EXPECT_EQ(m_schedule.NextUpdate().time().minute(), 30);
}

TEST_F(OptionsDlgTest, CancelChangesNothing)
{
    TypeInterval("01:00:00:00");
    // Rejecting closes without applying, so the typed interval is dropped.
    m_dialog->reject();
    EXPECT_EQ(m_schedule.IntervalSeconds(), 7 * kDay);
    EXPECT_EQ(m_schedule.NextUpdate(), m_due);
}

} // namespace
