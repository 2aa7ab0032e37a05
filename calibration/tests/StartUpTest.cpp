/*
 * Tests the program's start and exit through CMainWindowFixture. The cases cover plug-in libraries
 * copied into the Extensions folder, access words and their levels and status texts, and the login
 * prompt and system user name hooks. They also cover order files given on the command line,
 * missing databases and language modules, the splash screen, the login dialog and the skinned
 * frame. Boxes the program shows are recorded in m_notifier, which also supplies the replies
 * queued in its answers list. Tests that start the program more than once call Restart between
 * starts.
 */
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <QTimer>

#include "AccessWords.h"
#include "ExtensionManager.h"
#include "FixedText.h"
#include "LoginDlg.h"
#include "MainStatusBar.h"
#include "MainToolBar.h"
#include "MainWindowFixture.h"
#include "OrderDocument.h"
#include "ProductionDbTestSupport.h"
#include "ResourceStrings.h"
#include "SplashScreen.h"
#include "TraceLog.h"

namespace {

using StartUpTest = CMainWindowFixture;

// Succeeds as soon as one recorded box text begins with start, since boxes can add details after
// it. On failure it lists every box text joined by " | ".
testing::AssertionResult HasBox(const CRecordingNotifier& notifier, const QString& start)
{
    QStringList shown;
    for (const auto& box : notifier.boxes) {
        if (box.text.startsWith(start))
            return testing::AssertionSuccess();
        shown.append(box.text);
    }
    return testing::AssertionFailure() << "boxes: " << shown.join(" | ").toStdString();
}

// Three test libraries are copied in and made executable for their owner, but only two end up
// loaded. OSR_TEST_EXTENSION_LOG names the file the test libraries write their calls to.
TEST_F(StartUpTest, ExtensionsAreLoadedAtStartAndGoBeforeTheDatabasesAtExit)
{
    const QString extensions = ProgramFolder() + QStringLiteral("Extensions/");
    ASSERT_TRUE(QDir().mkpath(extensions));
    for (const char* variant : {"hart", "other", "debug"}) {
        const QString name = QStringLiteral("libtest_extension_%1.so").arg(QString::fromLatin1(variant));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_EXTENSION_DIR "/") + name, extensions + name));
        QFile::setPermissions(extensions + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    const QString callLog = ProgramFolder() + QStringLiteral("events.log");
    qputenv("OSR_TEST_EXTENSION_LOG", callLog.toLocal8Bit());
    ASSERT_TRUE(StartMainWindow());
    EXPECT_EQ(g_extensionManager.GetCount(), 2);

    // The main dialog is dropped and ExitInstance is called by hand while m_app still exists. This
    // lets the test check that the plug-ins are gone before the application object itself is
    // destroyed.
    m_app->MainDialog = nullptr;
    m_dialog.reset();
    m_app->ExitInstance();
    // Gone at the exit, while the document and the databases still exist.
    EXPECT_EQ(g_extensionManager.GetCount(), 0);
    m_app.reset();
    qunsetenv("OSR_TEST_EXTENSION_LOG");
    QFile log(callLog);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'));
    // Each loaded plug-in writes a line with its identifier and "destroy" to the call log.
    EXPECT_TRUE(lines.contains(QStringLiteral("TRANSMITTER-HART-TEST destroy")));
    EXPECT_TRUE(lines.contains(QStringLiteral("OTHER-THING destroy")));
}

// Plug-ins that throw while they are loaded, or lack their exports, cost a box each at most:
// the program starts, and its trace names every library it opened.
TEST_F(StartUpTest, PlugInsThatThrowOrLackExportsDoNotStopTheStart)
{
    const QString extensions = ProgramFolder() + QStringLiteral("Extensions/");
    ASSERT_TRUE(QDir().mkpath(extensions));
    // Only "hart" loads. The two throwing libraries cost one box each, and the library without
    // exports costs none, so two boxes are shown in all.
    const char* variants[] = {"createthrows", "hart", "identifierthrows", "noexports"};
    for (const char* variant : variants) {
        const QString name = QStringLiteral("libtest_extension_%1.so").arg(QString::fromLatin1(variant));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TEST_EXTENSION_DIR "/") + name, extensions + name));
        QFile::setPermissions(extensions + name, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    qputenv("OSR_TEST_EXTENSION_LOG", (ProgramFolder() + QStringLiteral("events.log")).toLocal8Bit());
    const QString trace = ProgramFolder() + QStringLiteral("trace.log");
    // The trace is expected to hold a "loading" line for all four libraries, even with its level
    // set to LOGLEVEL_OFF.
    g_traceLog.SetLevel(LOGLEVEL_OFF);
    ASSERT_TRUE(g_traceLog.Open(trace.toLocal8Bit().constData()));

    ASSERT_TRUE(StartMainWindow());
    qunsetenv("OSR_TEST_EXTENSION_LOG");
    EXPECT_EQ(g_extensionManager.GetCount(), 1);
    EXPECT_EQ(m_notifier.boxes.size(), 2u) << m_notifier.Texts().join(" | ").toStdString();
    // Each box is resource string 330, a blank line, then the full path of the library.
    EXPECT_TRUE(HasBox(m_notifier, LoadResString(330) + QStringLiteral("\n\n") + extensions +
                                       QStringLiteral("libtest_extension_createthrows.so")));
    EXPECT_TRUE(HasBox(m_notifier, LoadResString(330) + QStringLiteral("\n\n") + extensions +
                                       QStringLiteral("libtest_extension_identifierthrows.so")));
    g_traceLog.Close();
    QFile log(trace);
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QString lines = QString::fromUtf8(log.readAll());
    for (const char* variant : variants)
        EXPECT_TRUE(lines.contains(
            QStringLiteral("loading %1libtest_extension_%2.so").arg(extensions, QString::fromLatin1(variant))))
            << variant << "\n"
            << lines.toStdString();
}

TEST_F(StartUpTest, EachAccessWordGivesItsLevel)
{
    // Word 1 gives level 1 and word 2 gives level 2. A word that differs only in case, a wrong
    // word or an empty word gives level 0.
    ASSERT_TRUE(CAccessWords::SetWord(1, QStringLiteral("Experte!7")));
    ASSERT_TRUE(CAccessWords::SetWord(2, QStringLiteral("Verwalter#9")));
    const struct
    {
        const char* password;
        int level;
        const char* status;
    } cases[] = {
        {"Experte!7", 1, "Zugriff: Experte"}, {"Verwalter#9", 2, "Zugriff: DORWIG-Admin"},
        {"experte!7", 0, "Zugriff: Normal"},  {"falsch", 0, "Zugriff: Normal"},
        {"", 0, "Zugriff: Normal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        ASSERT_TRUE(StartMainWindow({}, QStringLiteral("Meier"), QString::fromUtf8(c.password)));
        EXPECT_EQ(g_orderDocument.AccessLevel, c.level);
        // Status bar part 1 shows the access level and part 0 shows the user name.
        EXPECT_EQ(Dialog().StatusBar()->GetPartText(1), QString::fromUtf8(c.status));
        EXPECT_EQ(Dialog().StatusBar()->GetPartText(0), QStringLiteral("Benutzername: Meier"));
        // Restart gives each password a fresh start.
        Restart();
    }
}

// A user who points the registry at a folder of their own, with a digest of their own word
// planted as the machine's, logs in as a normal user.
TEST_F(StartUpTest, ARegistryMovedByTheEnvironmentGivesNoLevel)
{
    // A level-2 digest of "selbst" is written into an INI file of the test's own folder, and
    // OSR_REGISTRY_ROOT is pointed there. Logging in with that word still gives level 0.
    CTestFolder own;
    QDir().mkpath(own.File("machine"));
    QSettings planted(own.File("machine/HKEY_LOCAL_MACHINE.ini"), QSettings::IniFormat);
    planted.setValue("software/dorwig/ostrel/access/level2digest", QString::fromLatin1(CAccessWords::Digest("selbst")));
    planted.sync();
    qputenv("OSR_REGISTRY_ROOT", own.Path().toLocal8Bit());
    ASSERT_TRUE(StartMainWindow({}, QStringLiteral("Meier"), QStringLiteral("selbst")));
    EXPECT_EQ(g_orderDocument.AccessLevel, 0);
    EXPECT_EQ(Dialog().StatusBar()->GetPartText(1), QStringLiteral("Zugriff: Normal"));
}

TEST_F(StartUpTest, AnOrderFileArgumentSkipsTheLoginAndIsOpened)
{
    ASSERT_TRUE(CAccessWords::SetWord(1, QStringLiteral("geheim")));
    const COrderDocument order = MakeSampleOrder("ARG-1", 1, 2, 2);
    COrderDocument written = order;
    ASSERT_TRUE(written.SaveXml(ProgramFolder() + "Auftrag ARG.xml", false));
    bool asked = false;
    // The prompt only records that it was called. With an order file as argument it never is, and
    // the user name comes from GetWindowsUserName.
    App().LoginPrompt = [&asked](QString&, QString&) { return asked = true; };
    ASSERT_TRUE(App().StartUp(QStringList{ProgramFolder() + "Auftrag ARG.xml"}));
    EXPECT_FALSE(asked);
    EXPECT_EQ(g_orderDocument.AccessLevel, 0);
    EXPECT_EQ(GetFixedText(g_orderDocument.UserName), CLoginDlg::GetWindowsUserName());
    // StartUp alone does not build the main window. The test creates CMainDlg, sets it as
    // MainDialog and runs OnInitDialog. Only then does it compare the document with the order
    // written, over the fields that OrderStore::OrderFile covers.
    m_dialog = std::make_unique<CMainDlg>(CoreCreator());
    App().MainDialog = m_dialog.get();
    m_dialog->OnInitDialog();
    ProcessEvents();
    EXPECT_EQ(OrderDifference(order, g_orderDocument, OrderStore::OrderFile), "");
}

// Started with arguments, the program takes the system's user name untyped: a name the order
// keeps goes in as it is (composed), one it cannot keep is asked for with a box naming the
// field, the dialog preset with it, and what the user gives then is what every revision holds.
TEST_F(StartUpTest, ASystemUserNameTheOrderCannotKeepIsAskedFor)
{
    const COrderDocument order = MakeSampleOrder("ARG-2", 1, 1, 1);
    COrderDocument written = order;
    ASSERT_TRUE(written.SaveXml(ProgramFolder() + "Auftrag ARG.xml", false));
    const QStringList arguments{ProgramFolder() + "Auftrag ARG.xml"};
    const struct
    {
        const char* system;
        const char* kept; // empty: asked for
    } cases[] = {
        {"Müller", "Müller"}, {"Mu\u0308ller", "Müller"}, {"Łukasz Żak", ""}, {"Ω", ""}, {"Zoë 😀", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.system);
        m_notifier.boxes.clear();
        const QString system = QString::fromUtf8(c.system);
        App().SystemUserName = [system] { return system; };
        QStringList presets;
        App().LoginPrompt = [&presets](QString& user, QString&) {
            presets.append(user);
            user = QStringLiteral("Lukasz Zak");
            return true;
        };
        ASSERT_TRUE(App().StartUp(arguments));
        if (*c.kept) {
            EXPECT_TRUE(presets.isEmpty());
            EXPECT_TRUE(m_notifier.boxes.empty());
            EXPECT_EQ(GetFixedText(g_orderDocument.UserName), QString::fromUtf8(c.kept));
        } else {
            EXPECT_EQ(presets, QStringList{system});
            ASSERT_EQ(m_notifier.boxes.size(), 1u);
            EXPECT_TRUE(m_notifier.boxes[0].text.startsWith(QString::fromUtf8("\"Benutzername\" kann nur Zeichen")))
                << m_notifier.boxes[0].text.toStdString();
            EXPECT_EQ(GetFixedText(g_orderDocument.UserName), "Lukasz Zak");
        }
        EXPECT_EQ(g_orderDocument.AccessLevel, 0);
        Restart();
    }

    // A user who cancels the dialog then ends the start.
    App().SystemUserName = [] { return QString::fromUtf8("Łukasz"); };
    // Cancelling the prompt makes StartUp return false.
    App().LoginPrompt = [](QString&, QString&) { return false; };
    EXPECT_FALSE(App().StartUp(arguments));
}

TEST_F(StartUpTest, CommandLineThatIsNoOrderGivesANewOrder)
{
    // A missing order file shows the load-failure box and leaves a new order with one calculation.
    // Two arguments show the command-line box under the caption "OSTREL".
    ASSERT_TRUE(StartMainWindow({ProgramFolder() + "missing.xml"}));
    EXPECT_TRUE(HasBox(m_notifier, QStringLiteral("Die Daten konnten nicht geladen werden.")));
    EXPECT_EQ(g_orderDocument.CalculationCount(), 1);
    Restart();
    ASSERT_TRUE(StartMainWindow({QStringLiteral("a"), QStringLiteral("b")}));
    ASSERT_FALSE(m_notifier.boxes.empty());
    EXPECT_EQ(m_notifier.boxes.back().text,
              QStringLiteral("Die beim Programmstart übergebene Kommandozeile konnte nicht verarbeitet werden."));
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("OSTREL"));
    EXPECT_EQ(g_orderDocument.CalculationCount(), 1);
}

TEST_F(StartUpTest, CancelledLoginEndsQuietlyAndAnEmptyNameIsAskedAgain)
{
    // Cancelling the first login ends the start with no box.
    App().LoginPrompt = [](QString&, QString&) { return false; };
    EXPECT_FALSE(App().StartUp(QStringList()));
    EXPECT_TRUE(m_notifier.boxes.empty());

    int prompts = 0;
    App().LoginPrompt = [&prompts](QString& user, QString&) {
        // The first prompt gives an empty name, which brings a "Warnung" box and a second prompt.
        // The second gives 80 characters, stored cut to 63.
        user = ++prompts == 1 ? QString() : QString(80, QChar('x'));
        return true;
    };
    ASSERT_TRUE(App().StartUp(QStringList()));
    EXPECT_EQ(prompts, 2);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].caption, QStringLiteral("Warnung"));
    EXPECT_EQ(GetFixedText(g_orderDocument.UserName), QString(63, QChar('x')));
}

TEST_F(StartUpTest, MissingDatabasesEndTheStart)
{
    // Each missing database ends the start with its own resource text, 137 or 147.
    QFile::remove(ProgramFolder() + "Messstoffdatenbank.mdb");
    EXPECT_FALSE(StartMainWindow());
    // Before the configuration is read the texts follow the user's language.
    EXPECT_TRUE(HasBox(m_notifier, LoadResString(137)));
    Restart();
    QFile::remove(ProgramFolder() + "OSR32DB.mdb");
    EXPECT_FALSE(StartMainWindow());
    EXPECT_TRUE(HasBox(m_notifier, LoadResString(147)));
    // No database is created where OSR32DB.mdb was missing.
    EXPECT_FALSE(QFile::exists(ProgramFolder() + "OSR32DB.mdb")) << "no empty database in its place";
}

TEST_F(StartUpTest, EnglishFromTheConfigurationAndAQuestionWhenItsModuleIsMissing)
{
    // With "en" in the configuration, the toolbar button 0x3F05, the status text and the File Open
    // menu entry are English.
    WriteConfig(QStringLiteral("en"));
    ASSERT_TRUE(StartMainWindow());
    EXPECT_EQ(Dialog().ToolBar()->GetButton(0x3F05)->text(), QStringLiteral("Device"));
    EXPECT_EQ(Dialog().StatusBar()->GetPartText(1), QStringLiteral("Access: Normal"));
    EXPECT_EQ(Dialog().MenuAction(ID_FILE_OPEN)->text(), QStringLiteral("&Open XML file"));
    SaveScreenshot(QStringLiteral("main-window-english"));
    Restart();

    // Without ostrel_en.lng, a bilingual question box appears. IDNO ends the start, while IDYES
    // goes on in German, as "Gerät" on the same button shows.
    QFile::remove(ProgramFolder() + "ostrel_en.lng");
    WriteConfig(QStringLiteral("en"));
    m_notifier.answers.push_back(IDNO);
    EXPECT_FALSE(StartMainWindow());
    ASSERT_FALSE(m_notifier.boxes.empty());
    EXPECT_EQ(m_notifier.boxes.back().caption, QStringLiteral("Warnung/Warning"));
    EXPECT_TRUE(m_notifier.boxes.back().text.contains(QStringLiteral("für die Sprache \"en\" konnte nicht geladen")));
    Restart();

    QFile::remove(ProgramFolder() + "ostrel_en.lng");
    WriteConfig(QStringLiteral("en"));
    m_notifier.answers.push_back(IDYES);
    ASSERT_TRUE(StartMainWindow());
    EXPECT_EQ(Dialog().ToolBar()->GetButton(0x3F05)->text(), QStringLiteral("Gerät"));
}

TEST_F(StartUpTest, SplashShowsTheStartUpSteps)
{
    // The splash screen stays visible after StartUp, 330 by 178, showing both start-up steps.
    // Running the main dialog's OnInitDialog hides it.
    ASSERT_TRUE(App().StartUp(QStringList{QStringLiteral("x")}));
    CSplashScreen* splash = App().GetSplash();
    EXPECT_EQ(splash->GetBitmap().size(), QSize(330, 178));
    EXPECT_EQ(splash->GetStatusText(0), QStringLiteral("Starte Anwendung..."));
    EXPECT_EQ(splash->GetStatusText(1), QStringLiteral("Lade Daten..."));
    EXPECT_TRUE(splash->isVisible());
    QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
    EXPECT_TRUE(splash->grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/ostrel-splash.png")));
    m_dialog = std::make_unique<CMainDlg>(CoreCreator());
    App().MainDialog = m_dialog.get();
    m_dialog->OnInitDialog();
    EXPECT_FALSE(splash->isVisible()) << "the main window hides it";
}

TEST_F(StartUpTest, LoginDialogAsTheUserSeesIt)
{
    ASSERT_TRUE(CAccessWords::SetWord(1, QStringLiteral("Experte!7")));
    // StartUp runs first, and the dialog is then set up with the splash bitmap, the version
    // position and the version colour.
    App().StartUp(QStringList{QStringLiteral("x")});
    CLoginDlg dialog;
    dialog.SetBitmap(CMainApp::IDB_SPLASH);
    dialog.SetVersionPos(160, 56);
    dialog.SetVersionColor(CMainApp::kVersionColor);
    // The zero timer fires inside the dialog's own event loop once Run starts. It types a user
    // name and a password, saves a picture of the dialog, then clicks OK.
    QTimer::singleShot(0, [&dialog] {
        EXPECT_EQ(dialog.size(), QSize(330, 178));
        EXPECT_FALSE(dialog.UserNameEdit()->text().isEmpty()) << "preset with the system's user";
        dialog.UserNameEdit()->selectAll();
        QTest::keyClicks(dialog.UserNameEdit(), QStringLiteral("Schmidt"));
        QTest::keyClicks(dialog.PasswordEdit(), QStringLiteral("Experte!7"));
        EXPECT_EQ(dialog.PasswordEdit()->echoMode(), QLineEdit::Password);
        QDir().mkpath(QStringLiteral(OSR_ARTIFACT_DIR));
        EXPECT_TRUE(dialog.grab().save(QStringLiteral(OSR_ARTIFACT_DIR "/ostrel-login.png")));
        QTest::mouseClick(dialog.OkButton(), Qt::LeftButton);
    });
    QString user;
    QString password;
    // OK makes Run return 1 and hand back the typed user and password. The password gives level 1.
    ASSERT_EQ(dialog.Run(user, password), 1);
    EXPECT_EQ(user, QStringLiteral("Schmidt"));
    EXPECT_EQ(CAccessWords::LevelOf(password), 1);

    // Escape makes Run return 0 and empties both strings, even though they held text before the
    // call.
    QTimer::singleShot(0, [&dialog] { QTest::keyClick(&dialog, Qt::Key_Escape); });
    user = QStringLiteral("Schmidt");
    password = QStringLiteral("x");
    EXPECT_EQ(dialog.Run(user, password), 0);
    EXPECT_TRUE(user.isEmpty());
    EXPECT_TRUE(password.isEmpty());
}

} // namespace

// The program frames its main window with the built-in skin; the pages stay inside the frame.
TEST_F(StartUpTest, TheMainWindowWearsTheBuiltInSkin)
{
    ASSERT_TRUE(StartMainWindow());
    // The skin makes the main window frameless. Every visible direct child must then fit inside
    // contentsRect, so no page reaches under the skin's frame.
    ASSERT_TRUE(App().SkinWindow(&Dialog(), QStringLiteral("XpBlue"), true, true));
    Dialog().setWindowTitle(QStringLiteral("OSTREL"));
    ProcessEvents();
    EXPECT_TRUE(Dialog().windowFlags().testFlag(Qt::FramelessWindowHint));
    for (QWidget* child : Dialog().findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isVisible()) {
            EXPECT_TRUE(Dialog().contentsRect().contains(child->geometry())) << qPrintable(child->objectName());
        }
    SaveScreenshot(QStringLiteral("main-window-skinned"));
}
