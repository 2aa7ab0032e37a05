#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include "RecordingNotifier.h"
#include "UpdateSettingsDlg.h"
#include "Uplift.h"

namespace {

class UpdateSettingsDlgTest : public testing::Test
{
protected:
    void SetUp() override { m_host.resize(400, 400); }
    void TearDown() override { CUplift::DestroySettingsDialog(m_dialog); }

    CUpdateSettingsDlg* Embed(const QString& language, const UpdateSettings& settings)
    {
        m_dialog = m_uplift.CreateSettingsDialog(language, TRUE, &m_host);
        EXPECT_NE(m_dialog, nullptr);
        m_dialog->SetSettings(settings);
        m_host.show();
        return m_dialog;
    }
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(m_dialog->GetControl(id)); }
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(m_dialog->GetControl(id)); }
    QCheckBox* Check(int id) const { return qobject_cast<QCheckBox*>(m_dialog->GetControl(id)); }
    void Choose(int comboId, const QString& text)
    {
        QComboBox* combo = Combo(comboId);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }
    void Type(int editId, const QString& text)
    {
        Edit(editId)->clear();
        QTest::keyClicks(Edit(editId), text);
    }
    void Save(QWidget* widget, const char* name)
    {
        QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
        widget->grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/%1.png").arg(QLatin1String(name)));
    }

    QWidget m_host;
    CUplift m_uplift;
    CUpdateSettingsDlg* m_dialog = nullptr;
};

UpdateSettings Weekly()
{
    UpdateSettings settings;
    settings.protocol = UPDATE_PROTOCOL_HTTP;
    settings.baseDir = QStringLiteral("http://updates.example/ostrel/");
    settings.schedule = QStringLiteral("WEEKLY|1000010|18:30");
    settings.nextUpdate = ParseUpdateTime(QStringLiteral("2030-01-04 18:30:00"));
    settings.userName = QStringLiteral("updater");
    settings.password = QStringLiteral("pw");
    settings.packages = QStringLiteral("de");
    return settings;
}

} // namespace

TEST_F(UpdateSettingsDlgTest, EmbeddedShowsTheSettingsAndReadsThemBack)
{
    Embed(QStringLiteral("de"), Weekly());
    EXPECT_EQ(Combo(CUpdateSettingsDlg::IDC_PROTOCOL)->currentText(), QStringLiteral("HTTP"));
    EXPECT_EQ(Combo(CUpdateSettingsDlg::IDC_SCHEDULE)->currentText(), QStringLiteral("wöchentlich"));
    EXPECT_EQ(Edit(CUpdateSettingsDlg::IDC_TIME)->text(), QStringLiteral("18:30"));
    EXPECT_TRUE(Check(CUpdateSettingsDlg::IDC_SUNDAY)->isChecked());
    EXPECT_TRUE(Check(CUpdateSettingsDlg::IDC_MONDAY + 4)->isChecked());
    EXPECT_FALSE(Check(CUpdateSettingsDlg::IDC_MONDAY)->isChecked());
    EXPECT_TRUE(Check(CUpdateSettingsDlg::IDC_MONDAY)->isVisible());
    EXPECT_FALSE(Edit(CUpdateSettingsDlg::IDC_DAY)->isVisible());
    Save(&m_host, "update-settings-embedded-de");

    // Unchanged: the stored next time and the login stay.
    UpdateSettings read = m_dialog->GetSettings();
    EXPECT_EQ(read.schedule, QStringLiteral("WEEKLY|1000010|18:30"));
    EXPECT_EQ(FormatUpdateTime(read.nextUpdate), QStringLiteral("2030-01-04 18:30:00"));
    EXPECT_EQ(read.userName, QStringLiteral("updater"));
    EXPECT_EQ(read.password, QStringLiteral("pw"));
    EXPECT_EQ(read.packages, QStringLiteral("de"));

    // Monday and Friday, then daily at a time: the next time follows the new schedule.
    Check(CUpdateSettingsDlg::IDC_SUNDAY)->setChecked(false);
    QTest::mouseClick(Check(CUpdateSettingsDlg::IDC_MONDAY), Qt::LeftButton);
    EXPECT_EQ(m_dialog->GetSettings().schedule, QStringLiteral("WEEKLY|0100010|18:30"));
    Choose(CUpdateSettingsDlg::IDC_SCHEDULE, QStringLiteral("täglich"));
    EXPECT_FALSE(Check(CUpdateSettingsDlg::IDC_MONDAY)->isVisible());
    Type(CUpdateSettingsDlg::IDC_TIME, QStringLiteral("06:15"));
    read = m_dialog->GetSettings();
    EXPECT_EQ(read.schedule, QStringLiteral("DAILY|06:15"));
    EXPECT_EQ(read.nextUpdate, ComputeNextUpdateAt(read.schedule, QDateTime::currentDateTime()));
    // A time of four characters is stored as typed and gives no next time.
    Type(CUpdateSettingsDlg::IDC_TIME, QStringLiteral("7:00"));
    read = m_dialog->GetSettings();
    EXPECT_EQ(read.schedule, QStringLiteral("DAILY|7:00"));
    EXPECT_EQ(read.nextUpdate, NeverUpdateTime());

    // Monthly and every X days share the day field; only the label changes.
    Choose(CUpdateSettingsDlg::IDC_SCHEDULE, QStringLiteral("monatlich"));
    Type(CUpdateSettingsDlg::IDC_DAY, QStringLiteral("31"));
    auto* dayLabel = qobject_cast<QLabel*>(m_dialog->GetControl(CUpdateSettingsDlg::IDC_DAY_LABEL));
    EXPECT_EQ(dayLabel->text(), QStringLiteral("Tag:"));
    Choose(CUpdateSettingsDlg::IDC_SCHEDULE, QStringLiteral("alle X Tage"));
    EXPECT_EQ(dayLabel->text(), QStringLiteral("Intervall:"));
    EXPECT_EQ(Edit(CUpdateSettingsDlg::IDC_DAY)->text(), QStringLiteral("31"));
    Type(CUpdateSettingsDlg::IDC_TIME, QStringLiteral("05:00"));
    EXPECT_EQ(m_dialog->GetSettings().schedule, QStringLiteral("INTERVAL|31|05:00"));
    Save(&m_host, "update-settings-embedded-interval-de");

    // A base location gets its closing "/"; an empty one stays empty.
    Type(CUpdateSettingsDlg::IDC_BASEDIR, QStringLiteral("http://h/u"));
    EXPECT_EQ(m_dialog->GetSettings().baseDir, QStringLiteral("http://h/u/"));
    Edit(CUpdateSettingsDlg::IDC_BASEDIR)->clear();
    EXPECT_EQ(m_dialog->GetSettings().baseDir, QString());
}

TEST_F(UpdateSettingsDlgTest, AWithheldSourceSwitchesUpdatesOff)
{
    UpdateSettings settings = Weekly();
    settings.protocol = UPDATE_PROTOCOL_FTP;
    m_dialog = new CUpdateSettingsDlg;
    m_dialog->SetLanguage(QStringLiteral("en"));
    m_dialog->m_offerFtp = FALSE;
    ASSERT_TRUE(m_dialog->CreateFromTemplate(TRUE, &m_host));
    m_dialog->SetSettings(settings);
    QComboBox* protocol = Combo(CUpdateSettingsDlg::IDC_PROTOCOL);
    EXPECT_EQ(protocol->count(), 3);
    EXPECT_EQ(protocol->currentIndex(), -1);
    const UpdateSettings read = m_dialog->GetSettings();
    EXPECT_EQ(read.protocol, -1);
    EXPECT_EQ(UpdateProtocolWord(read.protocol), QStringLiteral("NONE"));

    EXPECT_EQ(m_uplift.CreateSettingsDialog(QStringLiteral("en"), TRUE, nullptr), nullptr);
}

TEST_F(UpdateSettingsDlgTest, PopupSavesOrCancels)
{
    UpdateSettings settings = Weekly();
    settings.schedule = QStringLiteral("MANUALLY");
    for (bool save : {true, false}) {
        SCOPED_TRACE(save);
        CUpdateSettingsDlg* popup = m_uplift.CreateSettingsDialog(QStringLiteral("en"), FALSE, &m_host);
        ASSERT_NE(popup, nullptr);
        popup->m_offerFolder = FALSE; // still possible: the popup's window is made when it runs
        popup->SetSettings(settings);
        QTimer::singleShot(0, popup, [&] {
            m_dialog = popup;
            EXPECT_EQ(popup->windowTitle(), QStringLiteral("Uplift Settings"));
            EXPECT_EQ(Combo(CUpdateSettingsDlg::IDC_PROTOCOL)->count(), 3);
            Choose(CUpdateSettingsDlg::IDC_SCHEDULE, QStringLiteral("daily"));
            Type(CUpdateSettingsDlg::IDC_TIME, QStringLiteral("23:59"));
            QTest::keyClick(Edit(CUpdateSettingsDlg::IDC_TIME), Qt::Key_Escape); // swallowed
            EXPECT_TRUE(popup->isVisible());
            Save(popup, save ? "update-settings-popup-en" : "update-settings-popup-cancel-en");
            auto* button = qobject_cast<QPushButton*>(
                popup->GetControl(save ? CUpdateSettingsDlg::IDC_SAVE : CUpdateSettingsDlg::IDC_CANCEL));
            EXPECT_EQ(button->text(), save ? QStringLiteral("&Save") : QStringLiteral("&Cancel"));
            QTest::mouseClick(button, Qt::LeftButton);
        });
        EXPECT_EQ(popup->DoModal(), save ? 1 : 2);
        m_dialog = nullptr;
        if (save) {
            const UpdateSettings read = popup->GetSettings();
            EXPECT_EQ(read.schedule, QStringLiteral("DAILY|23:59"));
            EXPECT_EQ(read.nextUpdate, ComputeNextUpdateAt(read.schedule, QDateTime::currentDateTime()));
        }
        CUplift::DestroySettingsDialog(popup);
    }
}

// The popup's Save takes no weekly plan without its time: it names the field and stays open
// with the choice; with a time it saves.
TEST_F(UpdateSettingsDlgTest, PopupRefusesAWeeklyPlanWithoutATime)
{
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    CUpdateSettingsDlg* popup = m_uplift.CreateSettingsDialog(QStringLiteral("en"), FALSE, &m_host);
    ASSERT_NE(popup, nullptr);
    popup->SetSettings(Weekly());
    QTimer::singleShot(0, popup, [&] {
        m_dialog = popup;
        Type(CUpdateSettingsDlg::IDC_TIME, QString());
        auto* save = qobject_cast<QPushButton*>(popup->GetControl(CUpdateSettingsDlg::IDC_SAVE));
        QTest::mouseClick(save, Qt::LeftButton);
        EXPECT_TRUE(popup->isVisible());
        EXPECT_EQ(notifier.Texts(),
                  QStringList{"Time: the schedule \"weekly\" needs a time of the form hh:mm (for example 06:30)."});
        EXPECT_EQ(Combo(CUpdateSettingsDlg::IDC_SCHEDULE)->currentText(), QStringLiteral("weekly"));
        Type(CUpdateSettingsDlg::IDC_TIME, QStringLiteral("07:05"));
        QTest::mouseClick(save, Qt::LeftButton);
    });
    EXPECT_EQ(popup->DoModal(), 1);
    m_dialog = nullptr;
    EXPECT_EQ(notifier.boxes.size(), 1u);
    EXPECT_TRUE(popup->GetSettings().schedule.endsWith(QStringLiteral("|07:05")));
    CUplift::DestroySettingsDialog(popup);
}

TEST(UpdateSettingsTime, OnlyHoursAndMinutesOfTheDayCount)
{
    for (const char* time : {"00:00", "06:30", "23:59"})
        EXPECT_TRUE(CUpdateSettingsDlg::IsTimeOfDay(QString::fromLatin1(time))) << time;
    for (const char* time : {"", "6:30", "06:3", "24:00", "06:60", "0630", "06.30", " 06:30", "06:30 ", "ab:cd"})
        EXPECT_FALSE(CUpdateSettingsDlg::IsTimeOfDay(QString::fromLatin1(time))) << time;
}
