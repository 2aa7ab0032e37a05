/*
 * Drives the selection program's configuration page through a real Qt host dialog and checks what
 * it shows, what it stores when left, and which boxes it raises. Before each test, the fixture
 * points the executable path at a temporary folder, sets the global settings and writes an
 * update-settings file there. ShowPage creates the page and fills it with WM_PAGE_SETDATA. Tests
 * then edit controls with keys and clicks and send WM_PAGE_GETDATA through Leave, which makes the
 * page store its values. Message boxes and file dialogs go through the recording notifier, whose
 * boxes the tests inspect and whose fileAnswers queue supplies the chosen files.
 */
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

#include "NumberFormatting.h"
#include "PageConfiguration.h"
#include "ProgramFolder.h"
#include "RecordingNotifier.h"
#include "ResourceStrings.h"
#include "SelectionGlobals.h"
#include "SelectionSettings.h"
#include "StringModule.h"
#include "TestSupport.h"
#include "UpdateSettingsDlg.h"

namespace {

// The page on a wizard-like host dialog, in a program folder of its own with settings of
// its own; boxes and file dialogs answered by the test.
class PageConfigurationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The strings are registered before any page is made, because the page reads its texts
        // when it is created.
        RegisterSelectionStrings();
        // The settings files (Dunmere.cfg, Uplift.xml) are resolved next to this path, so every
        // test reads and writes inside its own folder; TearDown clears the override.
        OverrideExecutablePathForTesting(m_folder.File("dunmere"));
        g_maxDeviation = kDefaultMaxDeviation;
        // With language "de" the page shows German texts and the language combo starts on
        // "Deutsch".
        g_selectionSettings.language = "de";
        g_selectionSettings.osrpath = "/opt/osr/ostrel";
        // The stored update source is HTTP with a weekly plan; several tests check that these
        // values survive leaving the page.
        UpdateSettings update;
        update.protocol = UPDATE_PROTOCOL_HTTP;
        update.baseDir = "http://updates.example/dunmere/";
        update.schedule = "WEEKLY|0100010|18:30";
        update.nextUpdate = ParseUpdateTime("2031-01-06 18:30:00");
        // If the file cannot be written, the test stops here instead of running against a missing
        // update file.
        ASSERT_TRUE(m_uplift.SaveSettingsToFile(update, UpliftPath()));
    }
    void TearDown() override
    {
        // Destroying the host also deletes the page, its Qt child, so m_page dangles until the
        // next ShowPage; this must happen before the globals are reset.
        m_host.reset();
        OverrideExecutablePathForTesting(QString());
        g_maxDeviation = kDefaultMaxDeviation;
        // Restores the defaults so values stored by one test do not leak into the next.
        g_selectionSettings.SetDefaults();
    }

    // Made once the language of the test is current: the page takes its texts at creation.
    void ShowPage()
    {
        m_host = std::make_unique<QDialog>();
        // The host owns the page as its Qt parent, so the page is never deleted on its own.
        m_page = new CPageConfiguration(m_host.get());
        m_host->resize(700, 520);
        // The page gets the host's full size so the group-box geometry checks see a stable layout.
        m_page->resize(m_host->size());
        m_host->show();
        // Waits until the window is exposed so that focus and key clicks reach the widgets.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_host.get()));
        // SETDATA fills the controls from the globals and the settings files.
        EXPECT_EQ(SendWindowMessage(m_page, WM_PAGE_SETDATA), 0);
    }
    // GETDATA stores the page's values; 0 lets the page be left and a non-zero result refuses
    // leaving, as in the plan test.
    LRESULT Leave() { return SendWindowMessage(m_page, WM_PAGE_GETDATA); }

    template <typename T>
    T* Control(int id) const
    {
        // qobject_cast returns null if the control has another type, and callers dereference the
        // result directly.
        return qobject_cast<T*>(m_page->Control(id));
    }
    template <typename T>
    T* UpdateControl(int id) const
    {
        // Controls of the embedded update dialog are reached through that dialog, not through the
        // page.
        return qobject_cast<T*>(m_page->UpdateSettingsDialog()->GetControl(id));
    }
    void TypeInto(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Delete);
        // Real keystrokes pass through the field's input checks, unlike setText; this is why typed
        // letters can be blocked while pasted text arrives.
        QTest::keyClicks(edit, text);
    }
    void SaveScreenshot(const char* name)
    {
        ASSERT_TRUE(QDir().mkpath(OSR_ARTIFACT_DIR));
        // The screenshot grabs the whole host, including the embedded update dialog.
        EXPECT_TRUE(m_host->grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/%1.png").arg(QLatin1String(name))));
    }
    QString UpliftPath() const { return m_folder.File("Uplift.xml"); }

    CTestFolder m_folder;
    CRecordingNotifier m_notifier;
    // Declared after m_notifier, so the recording notifier exists before boxes are routed to it
    // and outlives the routing.
    CScopedNotifier m_scopedNotifier{&m_notifier};
    CUplift m_uplift;
    std::unique_ptr<QDialog> m_host;
    CPageConfiguration* m_page = nullptr;
};

} // namespace

TEST_F(PageConfigurationTest, ShowsTheSettingsAndStoresThemWhenLeft)
{
    ShowPage();
    // The default deviation set in SetUp appears as "30".
    EXPECT_EQ(Control<QLineEdit>(CPageConfiguration::IDC_MAX_DEVIATION)->text(), "30");
    EXPECT_EQ(Control<QLineEdit>(CPageConfiguration::IDC_OSR_PATH)->text(), "/opt/osr/ostrel");
    EXPECT_EQ(Control<QComboBox>(CPageConfiguration::IDC_LANGUAGE)->currentText(), "Deutsch");
    EXPECT_TRUE(Control<QLineEdit>(CPageConfiguration::IDC_MAX_DEVIATION)->hasFocus());

    // The embedded update dialog sits inside its group box and offers no FTP source.
    CUpdateSettingsDlg* update = m_page->UpdateSettingsDialog();
    ASSERT_NE(update, nullptr);
    EXPECT_TRUE(update->isVisible());
    auto* group = Control<QGroupBox>(CPageConfiguration::IDC_UPLIFT_GROUP);
    // The group box inset by fixed margins; the embedded dialog must lie inside this rectangle and
    // touch its left and bottom edges.
    const QRect inside = group->geometry().adjusted(5, 17, -5, -5);
    EXPECT_TRUE(inside.contains(update->geometry())) << inside.y() << " " << update->geometry().y();
    EXPECT_EQ(update->geometry().left(), inside.left());
    EXPECT_EQ(update->geometry().bottom(), inside.bottom());
    auto* protocol = UpdateControl<QComboBox>(CUpdateSettingsDlg::IDC_PROTOCOL);
    EXPECT_EQ(protocol->currentText(), "HTTP");
    EXPECT_EQ(protocol->findText("FTP"), -1);
    // Three protocols are offered and FTP is not among them; HTTP is current because of the file
    // written in SetUp.
    EXPECT_EQ(protocol->count(), 3);
    SaveScreenshot("selection-settings-page-de");

    TypeInto(Control<QLineEdit>(CPageConfiguration::IDC_MAX_DEVIATION), "12.5");
    TypeInto(Control<QLineEdit>(CPageConfiguration::IDC_OSR_PATH), "/opt/ostrel neu/ostrel");
    protocol->setFocus();
    // One step up from HTTP reaches the file-system entry, which is later stored as
    // UPDATE_PROTOCOL_FILE.
    QTest::keyClick(protocol, Qt::Key_Up);
    ASSERT_EQ(protocol->currentText(), "Dateisystem");
    // Typed without a trailing slash; the stored base directory gains one ("/srv/updates/").
    TypeInto(UpdateControl<QLineEdit>(CUpdateSettingsDlg::IDC_BASEDIR), "/srv/updates");
    // The language takes effect at the next start; choosing it says so once.
    auto* language = Control<QComboBox>(CPageConfiguration::IDC_LANGUAGE);
    language->setFocus();
    // Moving from Deutsch to English raises the notice immediately, before anything is stored.
    QTest::keyClick(language, Qt::Key_Down);
    ASSERT_EQ(language->currentText(), "English");
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "Die Spracheinstellung wird beim nächsten Programmstart übernommen.");
    EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Achtung");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONINFORMATION));
    // Neither the global setting nor the display language changes until the page is left.
    EXPECT_EQ(g_selectionSettings.language, "de"); // stored only when the page is left
    EXPECT_EQ(DisplayLanguage(), "de");

    EXPECT_EQ(Leave(), 0);
    EXPECT_EQ(m_notifier.boxes.size(), 1u);
    // "12.5" typed with a dot is stored as 12.5, but it is shown again as "12,5" once the page is
    // refilled.
    EXPECT_EQ(g_maxDeviation, 12.5);
    EXPECT_EQ(g_selectionSettings.language, "en");
    EXPECT_EQ(g_selectionSettings.osrpath, "/opt/ostrel neu/ostrel");
    // Leaving hides the embedded dialog; the next SETDATA shows it again.
    EXPECT_FALSE(update->isVisible());
    CSelectionSettings stored;
    // Reads back the settings file written on leaving, proving the values reached disk and not
    // only the globals.
    ASSERT_TRUE(stored.Load());
    EXPECT_EQ(stored.language, "en");
    EXPECT_EQ(stored.osrpath, "/opt/ostrel neu/ostrel");
    const UpdateSettings storedUpdate = m_uplift.LoadSettingsFromFile(UpliftPath());
    EXPECT_EQ(storedUpdate.protocol, UPDATE_PROTOCOL_FILE);
    EXPECT_EQ(storedUpdate.baseDir, "/srv/updates/");
    EXPECT_EQ(storedUpdate.schedule, "WEEKLY|0100010|18:30");

    // Shown again: the stored values; the same language again shows nothing.
    EXPECT_EQ(SendWindowMessage(m_page, WM_PAGE_SETDATA), 0);
    EXPECT_TRUE(update->isVisible());
    EXPECT_EQ(Control<QLineEdit>(CPageConfiguration::IDC_MAX_DEVIATION)->text(), "12,5");
    EXPECT_EQ(language->currentText(), "English");
    QTest::keyClick(language, Qt::Key_Up);
    QTest::keyClick(language, Qt::Key_Down);
    // Up moves to Deutsch, which differs from the stored "en" and raises a box; Down returns to
    // English, equal to the setting, and stays silent, so the total is 2.
    EXPECT_EQ(m_notifier.boxes.size(), 2u); // only "Deutsch" differs from the settings now
}

TEST_F(PageConfigurationTest, AnEntryThatIsNoNumberKeepsThePreviousValue)
{
    ShowPage();
    auto* edit = Control<QLineEdit>(CPageConfiguration::IDC_MAX_DEVIATION);
    // Rows run in order and each stored value carries into the next row. "-" and "," keep 30 with
    // a box, "-5" stores -5 silently, and "", the pasted "nan", "-inf" and "1e999" each keep -5
    // with a box. "0,25" is read with the decimal comma as 0.25.
    const struct
    {
        const char* typed;
        double stored;
        size_t boxes;
        bool pasted = false; // the field lets no letter be typed, but takes what is pasted
    } entries[] = {{"-", 30.0, 1},         {",", 30.0, 1},          {"-5", -5.0, 0},          {"", -5.0, 1},
                   {"nan", -5.0, 1, true}, {"-inf", -5.0, 1, true}, {"1e999", -5.0, 1, true}, {"0,25", 0.25, 0}};
    for (const auto& entry : entries) {
        SCOPED_TRACE(entry.typed);
        m_notifier.boxes.clear();
        if (entry.pasted) {
            // Pasting bypasses the keystroke filter; the assertion confirms the text actually
            // reached the field.
            QGuiApplication::clipboard()->setText(entry.typed);
            edit->setFocus();
            edit->selectAll();
            QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
            ASSERT_EQ(edit->text(), entry.typed);
        } else {
            TypeInto(edit, entry.typed);
        }
        // A different path on each row shows that the other settings are stored even when the
        // number is refused.
        TypeInto(Control<QLineEdit>(CPageConfiguration::IDC_OSR_PATH),
                 QStringLiteral("/opt/%1/ostrel").arg(entry.typed));
        EXPECT_EQ(Leave(), 0); // leaving is never refused
        EXPECT_EQ(g_maxDeviation, entry.stored);
        ASSERT_EQ(m_notifier.boxes.size(), entry.boxes);
        if (entry.boxes) {
            EXPECT_EQ(m_notifier.boxes[0].text, "Geben Sie eine Zahl ein.");
            EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Achtung");
        }
        // The rest is stored all the same.
        EXPECT_EQ(g_selectionSettings.osrpath, QStringLiteral("/opt/%1/ostrel").arg(entry.typed));
        // Compared as bytes read from the file; the paths in this table are plain ASCII.
        EXPECT_TRUE(
            m_folder.Read("Dunmere.cfg").contains(QStringLiteral("/opt/%1/ostrel").arg(entry.typed).toLatin1()));
        // Refills the controls from what was stored, so the next row starts from that value.
        SendWindowMessage(m_page, WM_PAGE_SETDATA);
    }
}

TEST_F(PageConfigurationTest, PathButtonTakesTheChosenProgram)
{
    ShowPage();
    auto* path = Control<QLineEdit>(CPageConfiguration::IDC_OSR_PATH);
    // One queued answer; the second click finds the queue empty, which the notifier answers as a
    // cancelled dialog.
    m_notifier.fileAnswers.push_back("/opt/other/ostrel");
    QTest::mouseClick(Control<QPushButton>(CPageConfiguration::IDC_BROWSE_OSR_PATH), Qt::LeftButton);
    EXPECT_EQ(path->text(), "/opt/other/ostrel");
    // Cancelled: the path stays.
    QTest::mouseClick(Control<QPushButton>(CPageConfiguration::IDC_BROWSE_OSR_PATH), Qt::LeftButton);
    EXPECT_EQ(path->text(), "/opt/other/ostrel");
    EXPECT_EQ(Leave(), 0);
    EXPECT_EQ(g_selectionSettings.osrpath, "/opt/other/ostrel");
}

TEST_F(PageConfigurationTest, EnterMovesOnAndEscapeDoesNotCloseTheHost)
{
    ShowPage();
    auto* deviation = Control<QLineEdit>(CPageConfiguration::IDC_MAX_DEVIATION);
    deviation->setFocus();
    QTest::keyClick(deviation, Qt::Key_Return);
    EXPECT_TRUE(Control<QLineEdit>(CPageConfiguration::IDC_OSR_PATH)->hasFocus());
    // Escape goes to whichever widget has focus; a plain QDialog would reject on it, but here the
    // host stays open with result 0.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(m_host->isVisible());
    EXPECT_EQ(m_host->result(), 0);
}

// An update source set up by another program of the folder with a protocol this page does
// not offer survives a visit; a protocol the user picks is stored.
TEST_F(PageConfigurationTest, AProtocolThePageDoesNotOfferIsKept)
{
    // The file is rewritten with FTP before the page is shown, so SETDATA meets a protocol the
    // combo does not list.
    UpdateSettings ftp = m_uplift.LoadSettingsFromFile(UpliftPath());
    ftp.protocol = UPDATE_PROTOCOL_FTP;
    ftp.baseDir = "ftp://updates.example/dunmere/";
    ASSERT_TRUE(m_uplift.SaveSettingsToFile(ftp, UpliftPath()));
    ShowPage();
    auto* protocol = UpdateControl<QComboBox>(CUpdateSettingsDlg::IDC_PROTOCOL);
    // No entry matches FTP, so the combo shows no selection.
    EXPECT_EQ(protocol->currentIndex(), -1);
    EXPECT_EQ(Leave(), 0);
    UpdateSettings stored = m_uplift.LoadSettingsFromFile(UpliftPath());
    EXPECT_EQ(stored.protocol, UPDATE_PROTOCOL_FTP);
    EXPECT_EQ(stored.baseDir, "ftp://updates.example/dunmere/");
    EXPECT_EQ(stored.schedule, "WEEKLY|0100010|18:30");

    SendWindowMessage(m_page, WM_PAGE_SETDATA);
    // Once a listed protocol is picked explicitly, it replaces the kept FTP source.
    protocol->setCurrentIndex(protocol->findText("HTTP"));
    EXPECT_EQ(Leave(), 0);
    EXPECT_EQ(m_uplift.LoadSettingsFromFile(UpliftPath()).protocol, UPDATE_PROTOCOL_HTTP);
}

// Files that cannot be written are named to the user; the page may be left all the same.
TEST_F(PageConfigurationTest, FailedWritesWarnTheUser)
{
    ShowPage();
    // A directory at the settings file's path makes writing that file fail while Uplift.xml can
    // still be written.
    ASSERT_TRUE(QDir().mkpath(m_folder.File("Dunmere.cfg/inside")));
    EXPECT_EQ(Leave(), 0);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text,
              "Die Einstellungen konnten nicht gespeichert werden:\n" + m_folder.File("Dunmere.cfg"));
    EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Achtung");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONWARNING));

    // A full disk: neither file can be written.
    QDir(m_folder.File("Dunmere.cfg")).removeRecursively();
    m_notifier.boxes.clear();
    SendWindowMessage(m_page, WM_PAGE_SETDATA);
    CSmallFileSystem disk;
    // Points the settings files onto the filled small file system, so that both writes fail.
    OverrideExecutablePathForTesting(disk.File("dunmere"));
    disk.Fill(0);
    EXPECT_EQ(Leave(), 0);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    // Both failed paths appear in one box, one per line, with Uplift.xml first.
    EXPECT_EQ(m_notifier.boxes[0].text, "Die Einstellungen konnten nicht gespeichert werden:\n" +
                                            disk.File("Uplift.xml") + "\n" + disk.File("Dunmere.cfg"));
}

TEST_F(PageConfigurationTest, EnglishTextsComeFromTheStringModule)
{
    CStringTable english;
    // Loads the English texts from the string module file; 0 means success.
    ASSERT_EQ(CStringModule::Load(OSR_BIN_DIR "/dunmere_en.lng", english), 0);
    // The module and language are set before ShowPage because the page takes its texts at
    // creation.
    SetCurrentResourceModule(&english);
    SetDisplayLanguage("en");
    ShowPage();
    EXPECT_EQ(Control<QGroupBox>(CPageConfiguration::IDC_LANGUAGE_GROUP)->title(), "Language");
    EXPECT_EQ(UpdateControl<QComboBox>(CUpdateSettingsDlg::IDC_SCHEDULE)->currentText(), "weekly");
    EXPECT_EQ(Control<QLineEdit>(CPageConfiguration::IDC_MAX_DEVIATION)->text(), "30");
    SaveScreenshot("selection-settings-page-en");
    // The setting is still "de", so moving down to English differs from it and raises the English
    // notice.
    QTest::keyClick(Control<QComboBox>(CPageConfiguration::IDC_LANGUAGE), Qt::Key_Down);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "The language setting takes effect at the next start of the program.");
    EXPECT_EQ(m_notifier.boxes[0].caption, "DUNMERE: Attention");
    // The host is destroyed while the local string table still exists; then the module and
    // language are restored for later tests.
    m_host.reset();
    SetCurrentResourceModule(nullptr);
    SetDisplayLanguage("de");
}

// A plan that would never run (no time of the form hh:mm, a weekly plan without a weekday, a
// day of the month past 31) is refused: the page names the field first in its box, focuses it
// and stays with the user's choice; the stored plan stays.
TEST_F(PageConfigurationTest, APlanThatCanNeverRunIsRefused)
{
    ShowPage();
    auto* schedule = UpdateControl<QComboBox>(CUpdateSettingsDlg::IDC_SCHEDULE);
    auto* time = UpdateControl<QLineEdit>(CUpdateSettingsDlg::IDC_TIME);
    // Each row gives the plan, the time, the day, whether to clear every weekday, the label the
    // box must start with, and the control that must get focus. For example, "monatlich" with
    // "25:00" and day "15" is refused on the time first.
    const struct
    {
        const char* plan;
        const char* time;
        const char* day;
        bool noWeekday;
        const char* field;
        int fieldId;
    } refused[] = {
        {"täglich", "", "", false, "Uhrzeit:", CUpdateSettingsDlg::IDC_TIME},
        {"täglich", "7:30", "", false, "Uhrzeit:", CUpdateSettingsDlg::IDC_TIME},
        {"täglich", "25:00", "", false, "Uhrzeit:", CUpdateSettingsDlg::IDC_TIME},
        {"wöchentlich", "", "", false, "Uhrzeit:", CUpdateSettingsDlg::IDC_TIME},
        {"wöchentlich", "06:30", "", true, "Wochentage:", CUpdateSettingsDlg::IDC_MONDAY},
        {"monatlich", "25:00", "15", false, "Uhrzeit:", CUpdateSettingsDlg::IDC_TIME},
        {"monatlich", "06:30", "32", false, "Tag:", CUpdateSettingsDlg::IDC_DAY},
    };
    for (const auto& entry : refused) {
        SCOPED_TRACE(entry.plan + std::string(" ") + entry.time + " " + entry.day);
        m_notifier.boxes.clear();
        schedule->setCurrentIndex(schedule->findText(QString::fromUtf8(entry.plan)));
        // Times and days are ASCII, while the plan names with umlauts need fromUtf8.
        TypeInto(time, QString::fromLatin1(entry.time));
        TypeInto(UpdateControl<QLineEdit>(CUpdateSettingsDlg::IDC_DAY), QString::fromLatin1(entry.day));
        if (entry.noWeekday) {
            // Walks the IDs from Monday to Sunday as a contiguous range and clicks each checked
            // box to clear it.
            for (int day = CUpdateSettingsDlg::IDC_MONDAY; day <= CUpdateSettingsDlg::IDC_SUNDAY; ++day)
                if (UpdateControl<QCheckBox>(day)->isChecked())
                    QTest::mouseClick(UpdateControl<QCheckBox>(day), Qt::LeftButton);
        }
        // A refused plan makes GETDATA return non-zero, so the host keeps the page.
        EXPECT_NE(Leave(), 0);
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(QString::fromLatin1(entry.field)))
            << m_notifier.boxes[0].text.toStdString();
        EXPECT_EQ(schedule->currentText(), QString::fromUtf8(entry.plan));
        EXPECT_EQ(time->text(), QString::fromLatin1(entry.time));
        EXPECT_TRUE(UpdateControl<QWidget>(entry.fieldId)->hasFocus());
        EXPECT_TRUE(m_page->UpdateSettingsDialog()->isVisible());
        // After a refusal, the plan on disk is still the one written in SetUp.
        EXPECT_EQ(m_uplift.LoadSettingsFromFile(UpliftPath()).schedule, "WEEKLY|0100010|18:30");
    }

    m_notifier.boxes.clear();
    schedule->setCurrentIndex(schedule->findText(QStringLiteral("täglich")));
    TypeInto(time, QStringLiteral("06:30"));
    EXPECT_EQ(Leave(), 0);
    EXPECT_TRUE(m_notifier.boxes.empty());
    // A valid daily plan is stored in its own form, with no box.
    EXPECT_EQ(m_uplift.LoadSettingsFromFile(UpliftPath()).schedule, "DAILY|06:30");
}

// The path goes into the settings file of Windows-1252 text, where a character outside it
// would come back as "?" and the hand-over would name a program that does not exist: such a
// character is refused as it is typed, with a tip naming the field, or as it is chosen, with a
// box.
TEST_F(PageConfigurationTest, APathOutsideWindows1252IsRefusedWhenTypedOrChosen)
{
    ShowPage();
    auto* path = Control<QLineEdit>(CPageConfiguration::IDC_OSR_PATH);
    path->setFocus();
    path->selectAll();
    QTest::keyClick(path, Qt::Key_Delete);
    for (const QChar character : QString::fromUtf8("/opt/\u0416")) {
        // Each character is sent as a raw key press with key code 0 and the character as the event
        // text, so it passes through the field's input check.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
        QCoreApplication::sendEvent(path, &press);
    }
    EXPECT_TRUE(QToolTip::isVisible());
    EXPECT_EQ(QToolTip::text(),
              "\"Speicherort von OSTREL\" kann nur Zeichen des Zeichensatzes Windows-1252 "
              "(Westeuropa) aufnehmen.\nDas Zeichen, das gerade eingegeben wurde, gehört nicht dazu.");
    QTest::keyClicks(path, QStringLiteral("/ostrel"));
    EXPECT_TRUE(m_notifier.boxes.empty());
    // The refused character is dropped, so the remaining keystrokes leave a double slash; typing
    // raises a tip, not a box.
    EXPECT_EQ(path->text(), "/opt//ostrel");

    m_notifier.fileAnswers.push_back(QString::fromUtf8("/opt/\u0416/ostrel"));
    // A chosen file outside the character set raises a box and leaves the path unchanged.
    QTest::mouseClick(Control<QPushButton>(CPageConfiguration::IDC_BROWSE_OSR_PATH), Qt::LeftButton);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(m_notifier.boxes[0].text.startsWith("\"Speicherort von OSTREL\" kann nur Zeichen"));
    EXPECT_EQ(path->text(), "/opt//ostrel");
    // This path holds only characters of Windows-1252, so it is accepted without a box and stored
    // on leaving.
    m_notifier.fileAnswers.push_back(QString::fromUtf8("/opt/Größe/ostrel"));
    QTest::mouseClick(Control<QPushButton>(CPageConfiguration::IDC_BROWSE_OSR_PATH), Qt::LeftButton);
    EXPECT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(Leave(), 0);
    EXPECT_EQ(g_selectionSettings.osrpath, QString::fromUtf8("/opt/Größe/ostrel"));
}
