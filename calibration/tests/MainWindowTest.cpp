/*
 * Drives the main window through the fixture to check page switching, minimum size, help handling,
 * status bar texts, the menu, the close confirmation, the About box, the new-connection dialog and
 * the fill widget. Each test starts the window with StartMainWindow. It then acts by clicking tool
 * bar commands, triggering menu entries or sending window messages. Finally it reads the visible
 * page, control states, the message boxes recorded in m_notifier and globals such as
 * g_orderDocument. Tests that loop over languages write a configuration first and call Restart at
 * the end of each pass, so every pass starts a fresh window.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

#include "AboutDlg.h"
#include "FillStatic.h"
#include "FixedText.h"
#include "HelpWindow.h"
#include "HyperLinkStatic.h"
#include "MainStatusBar.h"
#include "MainToolBar.h"
#include "MainWindowFixture.h"
#include "NewConnectionDlg.h"
#include "OrderDocument.h"
#include "Process.h"
#include "ResourceStrings.h"
#include "ScaleSeriesDlgs.h"

namespace {

using MainWindowTest = CMainWindowFixture;

// The desktop opens documents with this program while the object lives.
class CScopedDesktopOpener
{
public:
    explicit CScopedDesktopOpener(const QString& program) { OverrideDesktopOpenerForTesting(program); }
    // An empty program is passed back when the object is destroyed. Because this runs in the
    // destructor, an ASSERT that leaves the test body early still resets the opener.
    ~CScopedDesktopOpener() { OverrideDesktopOpenerForTesting(QString()); }
};

// Walks every page command in turn and checks three things after each click: exactly one page is
// shown, it is the page paired with the command, and the command's button is checked.
TEST_F(MainWindowTest, EveryToolBarButtonShowsItsPage)
{
    ASSERT_TRUE(StartMainWindow());
    // Right after start, before any click, the order page is the one shown.
    EXPECT_EQ(Dialog().GetVisiblePage(), &Dialog().PageOrder());
    // Each entry pairs a command id with the page it must show and a screenshot name. Two ids lead
    // to the substance page. The order page comes last, so the loop ends on the page the window
    // started with.
    const struct
    {
        int commandId;
        CDialogPage* page;
        const char* screenshot;
    } cases[] = {
        {0x3F02, &Dialog().PageCalculation(), "main-window-conversion"},
        {0x3F03, &Dialog().PageSubstance(), "main-window-medium"},
        {0x3F04, &Dialog().PageSubstance(), "main-window-reference-medium"},
        {0x3F05, &Dialog().PageDevice(), "main-window-device"},
        {0x3F06, &Dialog().PageResults(), "main-window-results"},
        {0x3F07, &Dialog().PageScale(), "main-window-scale"},
        {0x3F08, &Dialog().PageTransmitter(), "main-window-transmitter"},
        {0x3F09, &Dialog().PageConfig(), "main-window-settings"},
        {0x3F01, &Dialog().PageOrder(), "main-window-order"},
    };
    // The first visit of the scale page asks what to make for the conversion.
    WhenModal<CNewScaleChoiceDlg>([](CNewScaleChoiceDlg* dialog) { dialog->OnOK(); });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screenshot);
        ClickCommand(c.commandId);
        EXPECT_EQ(Dialog().GetVisiblePage(), c.page);
        // Counts the visible pages across all pages. A switch that shows the new page without
        // hiding the old one gives visible == 2 and fails here.
        int visible = 0;
        for (CDialogPage* page : Dialog().Pages())
            visible += page->isVisible() ? 1 : 0;
        EXPECT_EQ(visible, 1);
        // The clicked command's button must show as checked while its page is shown.
        EXPECT_TRUE(Dialog().ToolBar()->GetButton(c.commandId)->isChecked());
        SaveScreenshot(c.screenshot);
    }
}

// Checks in German and in English that the window's minimum size keeps the button of command
// 0x3F08 fully in view.
TEST_F(MainWindowTest, WindowIsNoNarrowerThanTheTransmitterButtonNeeds)
{
    for (const char* language : {"de", "en"}) {
        SCOPED_TRACE(language);
        WriteConfig(QString::fromLatin1(language));
        ASSERT_TRUE(StartMainWindow());
        QWidget* button = Dialog().ToolBar()->GetButtonWidget(0x3F08);
        ASSERT_NE(button, nullptr);
        // Maps the button's right edge into dialog coordinates, so the value follows any relayout
        // of the tool bar.
        const auto rightEdge = [&] { return button->mapTo(&Dialog(), QPoint(button->width(), 0)).x(); };
        // Where the button stands when the tool bar has room for all its buttons.
        Dialog().setWindowState(Qt::WindowNoState);
        Dialog().resize(1600, 700);
        ProcessEvents();
        const int buttonRight = rightEdge();
        // The minimum width is the button's right edge plus a 10-pixel margin, so an edge at 870
        // gives 880. The minimum height is a fixed 300.
        EXPECT_EQ(Dialog().minimumWidth(), buttonRight + 10);
        EXPECT_EQ(Dialog().minimumHeight(), 300);
        // Dragged smaller, the window stops there with the button in view.
        Dialog().resize(50, 50);
        ProcessEvents();
        EXPECT_EQ(Dialog().size(), QSize(buttonRight + 10, 300));
        EXPECT_TRUE(button->isVisible());
        EXPECT_LE(rightEdge(), buttonRight);
        SaveScreenshot(QStringLiteral("ostrel-main-window-narrowest-") + language);
        // Tears the window down so that the next language's configuration is read by a fresh
        // start.
        Restart();
    }
}

TEST_F(MainWindowTest, MediumButtonsSwitchTheSubstancePageBetweenTheTwoMedia)
{
    ASSERT_TRUE(StartMainWindow());
    // Clicking 0x3F04 selects and loads medium 1, which hides the maximum-flow field. The later
    // click on 0x3F03 must load medium 0, move the checked state between the two buttons and show
    // the field again.
    ClickCommand(0x3F04);
    EXPECT_EQ(Dialog().PageSubstance().SelectedMedium, 1);
    EXPECT_EQ(Dialog().PageSubstance().LoadedMedium, 1);
    EXPECT_FALSE(Dialog().PageSubstance().Control(CPageSubstance::IDC_MAX_FLOW)->isVisible()); // the reference's flow
    ClickCommand(0x3F03);
    EXPECT_EQ(Dialog().GetVisiblePage(), &Dialog().PageSubstance());
    EXPECT_EQ(Dialog().PageSubstance().SelectedMedium, 0);
    EXPECT_TRUE(Dialog().ToolBar()->GetButton(0x3F03)->isChecked());
    EXPECT_FALSE(Dialog().ToolBar()->GetButton(0x3F04)->isChecked());
    EXPECT_EQ(Dialog().PageSubstance().LoadedMedium, 0);
    EXPECT_TRUE(Dialog().PageSubstance().Control(CPageSubstance::IDC_MAX_FLOW)->isVisible());
    EXPECT_TRUE(Dialog().PageSubstance().HoldsCurrentData());
}

TEST_F(MainWindowTest, HelpButtonKeepsThePageAndItsButton)
{
    // A desktop that shows the help; no browser of the machine is started.
    CScopedDesktopOpener opener(QStringLiteral("true"));
    ASSERT_TRUE(StartMainWindow());
    // The device page is chosen first, so the test can check that the following click leaves that
    // page shown, keeps its button checked and leaves the clicked button unchecked.
    ClickCommand(0x3F05);
    ClickCommand(0x3F0A);
    EXPECT_EQ(Dialog().GetVisiblePage(), &Dialog().PageDevice());
    EXPECT_TRUE(Dialog().ToolBar()->GetButton(0x3F05)->isChecked());
    EXPECT_FALSE(Dialog().ToolBar()->GetButton(0x3F0A)->isChecked());
}

TEST_F(MainWindowTest, HelpWithoutABrowserOpensInTheProgramsOwnWindow)
{
    // A desktop whose opener finds no browser.
    CScopedDesktopOpener opener(QStringLiteral("false"));
    for (const char* language : {"de", "en"}) {
        SCOPED_TRACE(language);
        // Boxes from the previous language pass are cleared, so the emptiness check below counts
        // only this pass.
        m_notifier.boxes.clear();
        WriteConfig(QString::fromLatin1(language));
        ASSERT_TRUE(StartMainWindow());
        ClickCommand(0x3F0A);
        // The help window may appear only after events have been processed, so it is polled for up
        // to 30 seconds before the pointer and its visibility are asserted.
        EXPECT_TRUE(QTest::qWaitFor([&] { return App().HelpWindow() && App().HelpWindow()->isVisible(); }, 30000));
        ASSERT_NE(App().HelpWindow(), nullptr);
        EXPECT_TRUE(App().HelpWindow()->isVisible());
        // The same German word is expected in both passes, so the help text shown does not follow
        // the configured language.
        EXPECT_TRUE(App().HelpWindow()->Browser()->toPlainText().contains(QStringLiteral("Seiten")));
        EXPECT_TRUE(m_notifier.boxes.empty());
        SaveScreenshot(QStringLiteral("ostrel-help-window-") + language, App().HelpWindow());

        // Without the help file the user is told so.
        QFile::remove(ProgramFolder() + "ostrel.html");
        TriggerMenu(40001);
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_TRUE(m_notifier.boxes[0].text.contains(QStringLiteral("ostrel.html")));
        Restart();
    }
}

TEST_F(MainWindowTest, StatusBarShowsUserLevelConversionAndMessages)
{
    // The second argument is the user name that part 0 of the status bar shows.
    ASSERT_TRUE(StartMainWindow({}, QStringLiteral("Anna")));
    CMainStatusBar* status = Dialog().StatusBar();
    EXPECT_EQ(status->GetPartText(0), QStringLiteral("Benutzername: Anna"));
    EXPECT_EQ(status->GetPartText(1), QStringLiteral("Zugriff: Normal"));
    EXPECT_EQ(status->GetPartText(2), QStringLiteral("Umrechnung: Standard-Umrechnung"));

    // The access level and an empty first calculation name are set directly in the document. They
    // show in parts 1 and 2 only once the WM_STATUS_TEXT message below makes the status bar
    // refresh.
    g_orderDocument.AccessLevel = ACCESS_ADMINISTRATOR;
    g_orderDocument.Calculations[0].Name[0] = 0;
    const QString first = QStringLiteral("Verbunden");
    // wParam 0 sets the main message and wParam 1 an addition. Sending two additions shows that
    // the second replaces the first, giving "main -- addition" in part 3.
    SendWindowMessage(&Dialog(), WM_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(&first));
    EXPECT_EQ(status->GetPartText(1), QStringLiteral("Zugriff: DORWIG-Admin"));
    EXPECT_EQ(status->GetPartText(2), QStringLiteral("Umrechnung Nr. 1"));
    const QString second = QStringLiteral("4,2 mA");
    const QString third = QStringLiteral("4,3 mA");
    SendWindowMessage(&Dialog(), WM_STATUS_TEXT, 1, reinterpret_cast<LPARAM>(&second));
    SendWindowMessage(&Dialog(), WM_STATUS_TEXT, 1, reinterpret_cast<LPARAM>(&third));
    EXPECT_EQ(status->GetPartText(3), QStringLiteral("Verbunden -- 4,3 mA"));
    // With the current calculation set to 5, part 2 shows the no-selection text. The lParam 0
    // message refreshes the parts and leaves the message part as it was.
    g_orderDocument.CurrentCalculation = 5;
    SendWindowMessage(&Dialog(), WM_STATUS_TEXT, 0, 0);
    EXPECT_EQ(status->GetPartText(3), QStringLiteral("Verbunden -- 4,3 mA")) << "lParam 0 only refreshes";
    EXPECT_EQ(status->GetPartText(2), QStringLiteral("keine Umrechnung ausgewählt"));
    const QString empty;
    // An empty addition drops the separator and leaves only the main message. An empty main
    // message afterwards clears part 3 entirely, addition included.
    SendWindowMessage(&Dialog(), WM_STATUS_TEXT, 1, reinterpret_cast<LPARAM>(&empty));
    EXPECT_EQ(status->GetPartText(3), QStringLiteral("Verbunden"));
    SendWindowMessage(&Dialog(), WM_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(&empty));
    EXPECT_EQ(status->GetPartText(3), QString());

    // " -- " at the very start is no addition.
    EXPECT_EQ(CMainStatusBar::CombineMessage(" -- A", "B", 1), " -- A -- B");
}

TEST_F(MainWindowTest, StatusBarTextsOfAModuleWithOtherPlacesGiveWayToTheProgramsOwn)
{
    ASSERT_TRUE(StartMainWindow({}, QStringLiteral("Anna")));
    CMainStatusBar* status = Dialog().StatusBar();
    // The string table is made the current resource module with SetCurrentResourceModule. The
    // Restore object resets the current module when the test ends, also after a failed assertion.
    CStringTable module;
    struct Restore
    {
        ~Restore() { SetCurrentResourceModule(nullptr); }
    } restore;
    // Each case gives the module's formats for strings 122 and 128 and the texts expected from
    // them. Only the first case has exactly one %s and one %d and is shown as given. Every other
    // case falls back to the program's own German texts.
    const struct
    {
        const char* user;       // 122, the user name
        const char* conversion; // 128, the conversion's number
        const char* shownUser;
        const char* shownConversion;
    } cases[] = {
        {"User: %s", "Conversion no. %d", "User: Anna", "Conversion no. 1"},
        {"User: %s %s%s%s%s%s%s", "Conversion no. %d %d", "Benutzername: Anna", "Umrechnung Nr. 1"}, // too many
        {"User:", "Conversion", "Benutzername: Anna", "Umrechnung Nr. 1"},                           // too few
        {"User: %d", "Conversion no. %s", "Benutzername: Anna", "Umrechnung Nr. 1"},                 // wrong kinds
        {"User: %n%s", "Conversion no. %n", "Benutzername: Anna", "Umrechnung Nr. 1"},               // "%n"
    };
    // With the first calculation unnamed, part 2 shows the numbered conversion text, so format 128
    // is the one exercised.
    g_orderDocument.Calculations[0].Name[0] = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        module.Set(122, QString::fromLatin1(c.user));
        module.Set(128, QString::fromLatin1(c.conversion));
        SetCurrentResourceModule(&module);
        // ShowUser and ShowConversion are called directly rather than through a window message, so
        // each case's module is read at once.
        status->ShowUser();
        status->ShowConversion();
        EXPECT_EQ(status->GetPartText(0), QString::fromLatin1(c.shownUser));
        EXPECT_EQ(status->GetPartText(2), QString::fromLatin1(c.shownConversion));
    }
}

TEST_F(MainWindowTest, MenuOffersTheExternalProgramsAndGreysTheDatabaseCommands)
{
    ASSERT_TRUE(StartMainWindow());
    const QList<QAction*> popups = Dialog().MenuBar()->actions();
    // Three popups are expected. The second is the external-programs menu, which has no entries at
    // this start.
    ASSERT_EQ(popups.size(), 3);
    EXPECT_EQ(popups[1]->text(), QStringLiteral("&Externe Programme"));
    EXPECT_TRUE(popups[1]->menu()->actions().isEmpty());
    // Both database commands are greyed at this start.
    EXPECT_FALSE(Dialog().MenuAction(ID_SAVE_TO_DATABASE)->isEnabled());
    EXPECT_FALSE(Dialog().MenuAction(ID_READ_FROM_DATABASE)->isEnabled());
    // Rebuilding the menu must replace the external-programs popup, so the count stays at three.
    Dialog().BuildMenu();
    EXPECT_EQ(Dialog().MenuBar()->actions().size(), 3) << "the popup is replaced, not added";
}

TEST_F(MainWindowTest, EscapeNeverClosesAndClosingAsksFirst)
{
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(0x3F02);
    // Escape, which closes a QDialog by default, must leave the window open.
    QTest::keyClick(&Dialog(), Qt::Key_Escape);
    ProcessEvents();
    EXPECT_TRUE(Dialog().isVisible());

    // The queued IDNO answers the close confirmation, so close() keeps the window open and on the
    // page it showed.
    m_notifier.answers.push_back(IDNO);
    Dialog().close();
    EXPECT_TRUE(Dialog().isVisible());
    EXPECT_EQ(Dialog().GetVisiblePage(), &Dialog().PageCalculation());
    ASSERT_FALSE(m_notifier.boxes.empty());
    EXPECT_EQ(m_notifier.boxes.back().text, QStringLiteral("Wollen Sie die Anwendung wirklich beenden?"));
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL: Bestätigung"));

    // Once the window is closed for real, no page counts as visible and the dialog ends as
    // Accepted.
    CloseMainWindow();
    EXPECT_FALSE(Dialog().isVisible());
    EXPECT_EQ(Dialog().GetVisiblePage(), nullptr);
    EXPECT_EQ(Dialog().result(), QDialog::Accepted);
}

TEST_F(MainWindowTest, AboutBoxShowsTheVersions)
{
    ASSERT_TRUE(StartMainWindow());
    // The core and database version texts are set on the application before the dialog is built,
    // and the dialog's labels must show them.
    App().CoreVersionText = QStringLiteral("1.0.3.2");
    App().DbVersionText = QStringLiteral("?");
    CAboutDlg about(&Dialog());
    EXPECT_EQ(about.ControlText(CAboutDlg::IDC_VERSION), QStringLiteral("Version 1.0.0.0"));
    EXPECT_EQ(about.ControlText(CAboutDlg::IDC_CORE_VERSION), QStringLiteral("Version 1.0.3.2"));
    EXPECT_EQ(about.ControlText(CAboutDlg::IDC_DB_VERSION), QStringLiteral("Version ?"));
    // The substance database revision depends on the installed file, so only the "Version " prefix
    // (8 characters) and that some text follows it are checked.
    EXPECT_TRUE(about.ControlText(CAboutDlg::IDC_SUBSTANCE_DB_VERSION).startsWith(QStringLiteral("Version ")));
    EXPECT_GT(about.ControlText(CAboutDlg::IDC_SUBSTANCE_DB_VERSION).size(), 8);
    // No address is set: the names are plain text, not links that lead nowhere.
    for (CHyperLinkStatic* link : {about.MakerLink(), about.ProgrammerLink()}) {
        EXPECT_FALSE(link->HasAddress());
        EXPECT_EQ(link->palette().color(QPalette::WindowText), QApplication::palette().color(QPalette::WindowText));
    }
    about.show();
    ProcessEvents();
    // The artifact folder is created first, because saving the image into a missing folder returns
    // false.
    QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
    EXPECT_TRUE(about.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/ostrel-about.png")));
}

// A substance database installed by a rename while the program runs: the About box shows
// its revision.
TEST_F(MainWindowTest, AboutBoxShowsTheSubstanceDatabaseInstalledMeanwhile)
{
    ASSERT_TRUE(StartMainWindow());
    // An empty returned string means the changed copy, with one more revision row, replaced the
    // database file.
    ASSERT_EQ(
        InstallChangedCopy(ProgramFolder() + "Messstoffdatenbank.mdb",
                           "INSERT INTO MDB_REVISIONS (Revision, RevisionDate) VALUES ('MDB 2026.9', '2026-12-01');"),
        QString());
    // The dialog is built after the install, so the revision must be read when the dialog is
    // built, not at program start.
    CAboutDlg about(&Dialog());
    EXPECT_EQ(about.ControlText(CAboutDlg::IDC_SUBSTANCE_DB_VERSION), QStringLiteral("Version MDB 2026.9"));
}

} // namespace

namespace {

TEST_F(MainWindowTest, NewConnectionDialogTakesTheNameOnlyOnCreate)
{
    ASSERT_TRUE(StartMainWindow());
    CNewConnectionDlg dialog(&Dialog());
    // A preset Name shows that cancelling leaves it as it was.
    dialog.Name = QStringLiteral("alt");
    // The single-shot timer fires once exec() runs its event loop, so the checks and typing act on
    // the shown dialog. The edit must hold the focus from the start.
    QTimer::singleShot(0, [&dialog] {
        EXPECT_EQ(dialog.focusWidget(), dialog.Edit());
        QTest::keyClicks(dialog.Edit(), QStringLiteral("Werk 2"));
        dialog.reject();
    });
    dialog.exec();
    EXPECT_EQ(dialog.Name, QStringLiteral("alt"));
    // In the second run, Return in the edit accepts the dialog, and only then is the edit's text
    // copied into Name.
    QTimer::singleShot(0, [&dialog] {
        dialog.Edit()->setText(QStringLiteral("Werk 2"));
        QTest::keyClick(dialog.Edit(), Qt::Key_Return);
    });
    EXPECT_EQ(dialog.exec(), QDialog::Accepted);
    EXPECT_EQ(dialog.Name, QStringLiteral("Werk 2"));
}

TEST(FillStaticTest, FillsWithTheButtonFaceOnlyWhenAsked)
{
    QWidget window;
    window.setAutoFillBackground(true);
    QPalette palette = window.palette();
    palette.setColor(QPalette::Window, Qt::red);
    palette.setColor(QPalette::Button, QColor(10, 200, 30));
    window.setPalette(palette);
    CFillStatic fill(&window);
    fill.setGeometry(0, 0, 40, 20);
    window.resize(40, 20);
    // With Fill at its default, the widget paints the palette's Button colour over the window's
    // red background. After Fill is set to 0, the same pixel shows the window's red.
    EXPECT_EQ(window.grab().toImage().pixelColor(5, 5), QColor(10, 200, 30));
    fill.Fill = 0;
    EXPECT_EQ(window.grab().toImage().pixelColor(5, 5), QColor(Qt::red));
}

} // namespace
