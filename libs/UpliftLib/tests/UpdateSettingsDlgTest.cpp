/*
 * Drives the update settings dialog through its widgets as a user would, then reads the result
 * back with GetSettings. The fixture either embeds the dialog in a host widget or leaves it to run
 * as a modal popup. Each control is reached by its IDC_ id, and the helpers choose entries by
 * caption, type with real key events and save screenshots. The order is always
 * CreateSettingsDialog, then SetSettings, then show or DoModal. Cases cover the German and English
 * captions, a withheld FTP choice, Save and Cancel, keeping a login when only the address' slash
 * is added, and refusing a plan that can never run.
 */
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
#include "TestSupport.h"
#include "UpdateSettingsDlg.h"
#include "Uplift.h"

namespace {

// m_dialog is both what the control helpers look in and what TearDown destroys. Popup tests point
// it at the popup only while it runs and set it back to nullptr before destroying the popup
// themselves.
class UpdateSettingsDlgTest : public testing::Test
{
protected:
    void SetUp() override { m_host.resize(400, 400); }
    void TearDown() override { CUplift::DestroySettingsDialog(m_dialog); }

    // The TRUE flag makes the dialog a child of m_host, while popups pass FALSE. The host is shown
    // so that isVisible of a control reflects the dialog's own choice, since a widget whose
    // ancestor is hidden is never visible.
    CUpdateSettingsDlg* Embed(const QString& language, const UpdateSettings& settings)
    {
        m_dialog = m_uplift.CreateSettingsDialog(language, TRUE, &m_host);
        EXPECT_NE(m_dialog, nullptr);
        m_dialog->SetSettings(settings);
        m_host.show();
        return m_dialog;
    }
    // qobject_cast yields nullptr when the id belongs to a widget of another class, so each id
    // must be used with its own helper.
    QComboBox* Combo(int id) const { return qobject_cast<QComboBox*>(m_dialog->GetControl(id)); }
    QLineEdit* Edit(int id) const { return qobject_cast<QLineEdit*>(m_dialog->GetControl(id)); }
    QCheckBox* Check(int id) const { return qobject_cast<QCheckBox*>(m_dialog->GetControl(id)); }
    // The caption is the translated one, so the same schedule is "täglich" in German and "daily"
    // in English. A failed ASSERT in this void helper ends only the helper, and the test goes on.
    void Choose(int comboId, const QString& text)
    {
        QComboBox* combo = Combo(comboId);
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }
    // Key clicks send the key events and textEdited signals of real typing, which setText would
    // not.
    void Type(int editId, const QString& text)
    {
        Edit(editId)->clear();
        QTest::keyClicks(Edit(editId), text);
    }
    // Neither the folder nor the image is checked, so a missing screenshot fails no test.
    void Save(QWidget* widget, const char* name)
    {
        QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
        widget->grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/%1.png").arg(QLatin1String(name)));
    }

    QWidget m_host;
    CUplift m_uplift;
    CUpdateSettingsDlg* m_dialog = nullptr;
};

// The mask "1000010" has Sunday and Friday, and the next time lies far ahead, so a read that
// recomputed it would show.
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
    // The German schedule caption for WEEKLY.
    EXPECT_EQ(Combo(CUpdateSettingsDlg::IDC_SCHEDULE)->currentText(), QStringLiteral("wöchentlich"));
    EXPECT_EQ(Edit(CUpdateSettingsDlg::IDC_TIME)->text(), QStringLiteral("18:30"));
    // The mask starts on Sunday, and Monday to Friday have consecutive ids, so mask position 5 is
    // IDC_MONDAY + 4.
    EXPECT_TRUE(Check(CUpdateSettingsDlg::IDC_SUNDAY)->isChecked());
    EXPECT_TRUE(Check(CUpdateSettingsDlg::IDC_MONDAY + 4)->isChecked());
    EXPECT_FALSE(Check(CUpdateSettingsDlg::IDC_MONDAY)->isChecked());
    // A weekly plan shows the weekday boxes and hides the day field.
    EXPECT_TRUE(Check(CUpdateSettingsDlg::IDC_MONDAY)->isVisible());
    EXPECT_FALSE(Edit(CUpdateSettingsDlg::IDC_DAY)->isVisible());
    Save(&m_host, "update-settings-embedded-de");

    // Unchanged: the stored next time and the login stay.
    UpdateSettings read = m_dialog->GetSettings();
    // Read back without a change, every field is as set, and the 2030 time is not recomputed.
    EXPECT_EQ(read.schedule, QStringLiteral("WEEKLY|1000010|18:30"));
    EXPECT_EQ(FormatUpdateTime(read.nextUpdate), QStringLiteral("2030-01-04 18:30:00"));
    EXPECT_EQ(read.userName, QStringLiteral("updater"));
    EXPECT_EQ(read.password, QStringLiteral("pw"));
    EXPECT_EQ(read.packages, QStringLiteral("de"));

    // Monday and Friday, then daily at a time: the next time follows the new schedule.
    Check(CUpdateSettingsDlg::IDC_SUNDAY)->setChecked(false);
    // Sunday unchecked and Monday clicked turn "1000010" into "0100010" at once, without a save.
    QTest::mouseClick(Check(CUpdateSettingsDlg::IDC_MONDAY), Qt::LeftButton);
    EXPECT_EQ(m_dialog->GetSettings().schedule, QStringLiteral("WEEKLY|0100010|18:30"));
    // Daily hides the weekday boxes.
    Choose(CUpdateSettingsDlg::IDC_SCHEDULE, QStringLiteral("täglich"));
    EXPECT_FALSE(Check(CUpdateSettingsDlg::IDC_MONDAY)->isVisible());
    Type(CUpdateSettingsDlg::IDC_TIME, QStringLiteral("06:15"));
    read = m_dialog->GetSettings();
    EXPECT_EQ(read.schedule, QStringLiteral("DAILY|06:15"));
    // After a change the next time comes from the new schedule and the current clock, the same
    // computation the test repeats.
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
    // The interval is written in the same place in the schedule as a monthly day.
    EXPECT_EQ(m_dialog->GetSettings().schedule, QStringLiteral("INTERVAL|31|05:00"));
    Save(&m_host, "update-settings-embedded-interval-de");

    // A base location gets its closing "/"; an empty one stays empty.
    Type(CUpdateSettingsDlg::IDC_BASEDIR, QStringLiteral("http://h/u"));
    EXPECT_EQ(m_dialog->GetSettings().baseDir, QStringLiteral("http://h/u/"));
    Edit(CUpdateSettingsDlg::IDC_BASEDIR)->clear();
    EXPECT_EQ(m_dialog->GetSettings().baseDir, QString());
}

// FTP is withheld before the window is built, leaving three protocol entries. A stored FTP setting
// then matches none, the combo index is -1, and it reads back as protocol -1, written "NONE".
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

    // Embedding needs a host: with a null parent nothing is created.
    EXPECT_EQ(m_uplift.CreateSettingsDialog(QStringLiteral("en"), TRUE, nullptr), nullptr);
}

TEST_F(UpdateSettingsDlgTest, PopupSavesOrCancels)
{
    UpdateSettings settings = Weekly();
    settings.schedule = QStringLiteral("MANUALLY");
    // One pass saves and one cancels, each with a fresh popup.
    for (bool save : {true, false}) {
        SCOPED_TRACE(save);
        CUpdateSettingsDlg* popup = m_uplift.CreateSettingsDialog(QStringLiteral("en"), FALSE, &m_host);
        ASSERT_NE(popup, nullptr);
        popup->m_offerFolder = FALSE; // still possible: the popup's window is made when it runs
        popup->SetSettings(settings);
        // DoModal blocks in its own event loop, so the user's steps are queued with a zero-delay
        // timer that runs once that loop starts. Tying the timer to the popup drops it if the
        // popup is gone first.
        QTimer::singleShot(0, popup, [&] {
            m_dialog = popup;
            EXPECT_EQ(popup->windowTitle(), QStringLiteral("Uplift Settings"));
            EXPECT_EQ(Combo(CUpdateSettingsDlg::IDC_PROTOCOL)->count(), 3);
            Choose(CUpdateSettingsDlg::IDC_SCHEDULE, QStringLiteral("daily"));
            Type(CUpdateSettingsDlg::IDC_TIME, QStringLiteral("23:59"));
            // Escape in the time field must not close the popup, which the visibility check
            // confirms.
            QTest::keyClick(Edit(CUpdateSettingsDlg::IDC_TIME), Qt::Key_Escape); // swallowed
            EXPECT_TRUE(popup->isVisible());
            Save(popup, save ? "update-settings-popup-en" : "update-settings-popup-cancel-en");
            auto* button = qobject_cast<QPushButton*>(
                popup->GetControl(save ? CUpdateSettingsDlg::IDC_SAVE : CUpdateSettingsDlg::IDC_CANCEL));
            EXPECT_EQ(button->text(), save ? QStringLiteral("&Save") : QStringLiteral("&Cancel"));
            QTest::mouseClick(button, Qt::LeftButton);
        });
        // DoModal returns 1 for Save and 2 for Cancel.
        EXPECT_EQ(popup->DoModal(), save ? 1 : 2);
        m_dialog = nullptr;
        if (save) {
            const UpdateSettings read = popup->GetSettings();
            // The schedule keyword is stored in upper case, whatever the caption.
            EXPECT_EQ(read.schedule, QStringLiteral("DAILY|23:59"));
            EXPECT_EQ(read.nextUpdate, ComputeNextUpdateAt(read.schedule, QDateTime::currentDateTime()));
        }
        CUplift::DestroySettingsDialog(popup);
    }
}

// The dialog ends an address in "/" when it is saved: that is still the source the login of
// the settings file was given for, and the login stays with it; another address never gets it.
TEST_F(UpdateSettingsDlgTest, ATidiedAddressKeepsItsLogin)
{
    const struct
    {
        const char* typed; // nullptr: left as it was
        const char* baseDir;
        const char* userName;
    } cases[] = {
        {nullptr, "ftp://host/upd/", "updater"},
        {"ftp://host/upd/", "ftp://host/upd/", "updater"},
        {"ftp://other/upd", "ftp://other/upd/", "anonymous"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed ? c.typed : "unchanged");
        // A fresh folder per case, so no login file is left over from the one before.
        CTestFolder folder;
        const QString path = folder.File(QString::fromLatin1(CUplift::kSettingsFileName));
        folder.Write(CUplift::kSettingsFileName,
                     "<uplift><settings basedir=\"ftp://host/upd\" schedule=\"MANUALLY\" protocol=\"FTP\" "
                     "nextuplift=\"2100-12-31 00:00:00\" packages=\"all\" username=\"updater\" "
                     "password=\"secret\"/></uplift>");
        CUpdateSettingsDlg* popup = m_uplift.CreateSettingsDialog(QStringLiteral("en"), FALSE, &m_host);
        ASSERT_NE(popup, nullptr);
        popup->SetSettings(m_uplift.LoadSettingsFromFile(path));
        QTimer::singleShot(0, popup, [&] {
            m_dialog = popup;
            // The address is shown as the file holds it, without the closing slash.
            EXPECT_EQ(Edit(CUpdateSettingsDlg::IDC_BASEDIR)->text(), QStringLiteral("ftp://host/upd"));
            if (c.typed)
                Type(CUpdateSettingsDlg::IDC_BASEDIR, QString::fromLatin1(c.typed));
            QTest::mouseClick(qobject_cast<QPushButton*>(popup->GetControl(CUpdateSettingsDlg::IDC_SAVE)),
                              Qt::LeftButton);
        });
        ASSERT_EQ(popup->DoModal(), 1);
        m_dialog = nullptr;
        // Saving splits the settings: the password never goes into the settings file. The login
        // file names "updater" only when the saved address is the tidied form of the one the login
        // came with.
        ASSERT_TRUE(m_uplift.SaveSettingsToFile(popup->GetSettings(), path));
        CUplift::DestroySettingsDialog(popup);

        const UpdateSettings saved = m_uplift.LoadSettingsFromFile(path);
        EXPECT_EQ(saved.baseDir, QString::fromLatin1(c.baseDir));
        EXPECT_EQ(saved.userName, QString::fromLatin1(c.userName));
        EXPECT_FALSE(folder.Read(CUplift::kSettingsFileName).contains("secret"));
        EXPECT_EQ(folder.Read(CUplift::kLoginFileName).contains("updater"), QString(c.userName) == "updater");
    }
}

// The popup's Save takes no plan that would never run: it names the field in its box, focuses
// that field and stays open with the choice; put right, the plan is saved with its next time.
TEST_F(UpdateSettingsDlgTest, PopupRefusesAPlanThatCanNeverRun)
{
    // Each case breaks one field, clicks Save, and expects one message box naming that field,
    // focus on it, and the popup still open with the chosen schedule. It then corrects the field
    // and saves again.
    const struct
    {
        const char* schedule;
        const char* time;
        const char* day;
        bool noWeekday;
        const char* box;
        int field;
    } cases[] = {
        {"weekly", "", nullptr, false,
         "Time: the schedule \"weekly\" needs a time of the form hh:mm (for example 06:30).",
         CUpdateSettingsDlg::IDC_TIME},
        {"weekly", "06:30", nullptr, true,
         "Days of the week: the schedule \"weekly\" needs at least one day of the week.",
         CUpdateSettingsDlg::IDC_MONDAY},
        {"monthly", "25:00", "15", false,
         "Time: the schedule \"monthly\" needs a time of the form hh:mm (for example 06:30).",
         CUpdateSettingsDlg::IDC_TIME},
        {"monthly", "06:30", "32", false, "Day: the schedule \"monthly\" needs a day of the month from 1 to 31.",
         CUpdateSettingsDlg::IDC_DAY},
        {"every X days", "06:30", "4000", false,
         "Interval: the schedule \"every X days\" needs a number of days from 1 to 3650.", CUpdateSettingsDlg::IDC_DAY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.box);
        // The recording notifier stands in for message boxes while scoped, so refusals are counted
        // rather than shown.
        CRecordingNotifier notifier;
        CScopedNotifier scoped(&notifier);
        CUpdateSettingsDlg* popup = m_uplift.CreateSettingsDialog(QStringLiteral("en"), FALSE, &m_host);
        ASSERT_NE(popup, nullptr);
        popup->SetSettings(Weekly());
        QTimer::singleShot(0, popup, [&] {
            m_dialog = popup;
            Choose(CUpdateSettingsDlg::IDC_SCHEDULE, QString::fromLatin1(c.schedule));
            Type(CUpdateSettingsDlg::IDC_TIME, QString::fromLatin1(c.time));
            if (c.day)
                Type(CUpdateSettingsDlg::IDC_DAY, QString::fromLatin1(c.day));
            if (c.noWeekday) {
                // The loop relies on IDC_MONDAY to IDC_SUNDAY being one run of ids; Weekly has
                // Sunday and Friday checked, and both are cleared.
                for (int day = CUpdateSettingsDlg::IDC_MONDAY; day <= CUpdateSettingsDlg::IDC_SUNDAY; ++day)
                    if (Check(day)->isChecked())
                        QTest::mouseClick(Check(day), Qt::LeftButton);
            }
            auto* save = qobject_cast<QPushButton*>(popup->GetControl(CUpdateSettingsDlg::IDC_SAVE));
            QTest::mouseClick(save, Qt::LeftButton);
            EXPECT_TRUE(popup->isVisible());
            EXPECT_EQ(notifier.Texts(), QStringList{QString::fromLatin1(c.box)});
            EXPECT_EQ(popup->focusWidget(), popup->GetControl(c.field));
            EXPECT_EQ(Combo(CUpdateSettingsDlg::IDC_SCHEDULE)->currentText(), QString::fromLatin1(c.schedule));
            // Checking Monday gives a weekday back; otherwise a valid time, 07:05, or a valid day,
            // 5, is typed.
            if (c.field == CUpdateSettingsDlg::IDC_MONDAY)
                QTest::mouseClick(Check(c.field), Qt::LeftButton);
            else
                Type(c.field, QString::fromLatin1(c.field == CUpdateSettingsDlg::IDC_TIME ? "07:05" : "5"));
            QTest::mouseClick(save, Qt::LeftButton);
        });
        EXPECT_EQ(popup->DoModal(), 1);
        m_dialog = nullptr;
        // Only the first Save showed a box: the corrected plan passes without one.
        EXPECT_EQ(notifier.boxes.size(), 1u);
        const UpdateSettings saved = popup->GetSettings();
        EXPECT_EQ(FindScheduleFault(saved.schedule), ScheduleFault::None) << saved.schedule.toStdString();
        // A saved plan always carries a real next time.
        EXPECT_FALSE(saved.nextUpdate == NeverUpdateTime()) << saved.schedule.toStdString();
        CUplift::DestroySettingsDialog(popup);
    }
}
