// The transmitter page with the HART test plug-in, as the user drives it.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <limits>

#include "ExtensionManager.h"
#include "FixedText.h"
#include "HartConfigDlg.h"
#include "HartMessages.h"
#include "HartPort.h"
#include "HartSettings.h"
#include "NumberText.h"
#include "OrderDocument.h"
#include "TransmitterModule.h"
#include "TransmitterPageFixture.h"

namespace {

using TransmitterPageTest = CTransmitterPageFixture;

TEST_F(TransmitterPageTest, PickingHartFindsTheDeviceAndConnectsTheModule)
{
    Install({"hart", "bare", "other"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    EXPECT_EQ(ButtonIds(), QList<int>({CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON}));
    EXPECT_EQ(Page().CurrentPage(), &Protocol());
    EXPECT_TRUE(Protocol().SettingsPage()->isHidden());
    SaveScreenshot(QStringLiteral("ostrel-transmitter-protocol-de"));

    PickHart();
    EXPECT_TRUE(Protocol().SettingsPage()->isVisible());
    auto* models = Child<QComboBox>(&Protocol(), CPageTransmitterProtocol::IDC_MODEL);
    ASSERT_EQ(models->count(), 1); // "TRANSMITTER-HART-" alone names no model
    EXPECT_EQ(models->itemText(0), QStringLiteral("TEST"));
    ASSERT_NE(Protocol().Module(), nullptr);
    EXPECT_EQ(Status(), QStringLiteral("HART-Gerät Typ [230] an COM1"));
    EXPECT_EQ(sounds.played, QStringList({"DeviceConnect"}));
    const QStringList calls = ModuleCalls();
    const qsizetype pages = calls.indexOf(QStringLiteral("GetPage 0"));
    const qsizetype created = calls.indexOf(QStringLiteral("CreateModule"));
    const qsizetype connected = calls.indexOf(QStringLiteral("Connect"));
    ASSERT_GE(created, 0);
    EXPECT_TRUE(calls[created + 2].startsWith(QStringLiteral("CreatePages "))) << calls.join('\n').toStdString();
    EXPECT_LT(pages, connected);
    EXPECT_TRUE(calls.mid(connected).contains(QStringLiteral("GetPageCount")));
    EXPECT_EQ(ButtonIds(), QList<int>({CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON, 150, 151, 152, 41001}));
    // One column of buttons as wide as the widest label; the bar ends 2 pixels behind it.
    CDynamicToolBar* bar = Page().ToolBar();
    const QRect protocolButton =
        bar->widgetForAction(bar->GetButton(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON))->geometry();
    for (int id : ButtonIds())
        EXPECT_EQ(bar->widgetForAction(bar->GetButton(id))->width(), protocolButton.width()) << id;
    EXPECT_EQ(bar->width(), protocolButton.right() + 1 + 2);
    // The device search went to the module's log.
    EXPECT_TRUE(QFile::exists(ProgramFolder() + QStringLiteral("Hart.log")));
    SaveScreenshot(QStringLiteral("ostrel-transmitter-connected-de"));
}

TEST_F(TransmitterPageTest, WithoutAHartModelNothingIsCreated)
{
    Install({"bare", "other"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    PickHart();
    EXPECT_TRUE(Protocol().SettingsPage()->isVisible());
    EXPECT_EQ(Child<QComboBox>(&Protocol(), CPageTransmitterProtocol::IDC_MODEL)->count(), 0);
    EXPECT_EQ(Protocol().Module(), nullptr);
    EXPECT_EQ(ButtonIds(), QList<int>({CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON}));
    EXPECT_EQ(ModelsOfProtocol({"TRANSMITTER-HART-", "TRANSMITTER-HART-X", "OTHER-THING", "TRANSMITTER-HARTX-Y"},
                               QStringLiteral("HART")),
              QStringList({"X"}));
}

TEST_F(TransmitterPageTest, SearchFailuresEndInStatusTexts)
{
    Install({"hart"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);

    // Silent device: text 322 and the disconnect sound.
    CHartSimulator::Faults silent;
    silent.silent = true;
    simulator.SetFaults(silent);
    PickHart();
    EXPECT_EQ(Status(), QStringLiteral("Kein HART-Gerät vorhanden an COM1"));
    EXPECT_EQ(sounds.played.last(), QStringLiteral("DeviceDisconnect"));
    EXPECT_FALSE(ModuleCalls().contains(QStringLiteral("Connect")));
    simulator.SetFaults({});

    // A type the module does not serve: status 323, but no login into it.
    qputenv("OSR_TEST_HART_DEVICE_TYPES", "17");
    QFile::remove(CallLog());
    ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
    PickHart();
    EXPECT_EQ(Status(), QStringLiteral("HART-Gerät Typ [230] an COM1"));
    EXPECT_FALSE(ModuleCalls().contains(QStringLiteral("Connect")));
    EXPECT_TRUE(ModuleCalls().contains(QStringLiteral("GetSupportedDeviceTypes")));

    // A port that cannot be opened: the box, then text 320.
    MapCom(1, ProgramFolder() + QStringLiteral("no-such-device"));
    m_notifier.boxes.clear();
    PickHart();
    ASSERT_FALSE(m_notifier.boxes.empty());
    EXPECT_TRUE(m_notifier.boxes.front().text.startsWith(
        QStringLiteral("Die HART-Kommunikation konnte nicht initialisiert werden.")));
    EXPECT_EQ(Status(), QStringLiteral("Keine HART-Verbindung"));
}

TEST_F(TransmitterPageTest, PollValuesAndTheLossOfTheDeviceReachTheStatusLine)
{
    Install({"hart"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    const HartMessageIds& hart = HartMessages();
    const QString connected = QStringLiteral("Verbunden");
    SendWindowMessage(&Dialog(), WM_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(&connected));
    // The values with the screen's decimal separator, like every other number.
    SendWindowMessage(&Page(), hart.timerDataAvailable, static_cast<WPARAM>(-150), 1234);
    EXPECT_EQ(Status(), QStringLiteral("Verbunden -- Wert=-1,50  Strom=12,34 mA"));
    SendWindowMessage(&Page(), hart.timerDataAvailable, 0, 0);
    EXPECT_EQ(Status(), connected);

    // The page's label and the status line are fed by two messages of one poll; wait for both.
    ASSERT_NE(ShowPollingPage(), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Status().endsWith(QStringLiteral("Wert=12,34  Strom=7,89 mA")); }, 30000))
        << Status().toStdString();
    SaveScreenshot(QStringLiteral("ostrel-transmitter-polling-de"));
    // A value that is no number, or too large for the message, is not available.
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f}) {
        SCOPED_TRACE(value);
        simulator.SetPrimaryVariable(7.891f, value);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Status().endsWith(QStringLiteral("Wert=---  Strom=7,89 mA")); }, 30000))
            << Status().toStdString();
        simulator.SetPrimaryVariable(7.891f, 12.345f);
        EXPECT_TRUE(
            QTest::qWaitFor([&] { return Status().endsWith(QStringLiteral("Wert=12,34  Strom=7,89 mA")); }, 30000))
            << Status().toStdString();
    }

    // Silent: the loss, then the return brings a new search and a new login.
    CHartSimulator::Faults silent;
    silent.silent = true;
    simulator.SetFaults(silent);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return Status().startsWith(QStringLiteral("Kein HART-Gerät vorhanden an COM1")); }, 30000));
    EXPECT_EQ(sounds.played.last(), QStringLiteral("DeviceDisconnect"));
    const int connects = ModuleCalls().count(QStringLiteral("Connect"));
    simulator.SetFaults({});
    // One Connect for the one device found.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ModuleCalls().count(QStringLiteral("Connect")) > connects; }, 30000));
    EXPECT_TRUE(Status().startsWith(QStringLiteral("HART-Gerät Typ [230] an COM1")));
}

// An update program installs a device database by a rename while the plug-in's page is shown
// (revision 2027.1): the page, shown again, reads the file installed now through the database
// the program handed to the plug-in.
TEST_F(TransmitterPageTest, APluginPageReadsTheDeviceDatabaseInstalledMeanwhile)
{
    Install({"hart"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    ASSERT_NE(ShowPollingPage(), nullptr);
    const auto read = [this] { return ModuleCalls().filter(QStringLiteral("page data ")); };
    ASSERT_TRUE(QTest::qWaitFor([&] { return !read().isEmpty(); }, 30000));
    EXPECT_FALSE(read().contains(QStringLiteral("page data 2027.1"))) << read().join('\n').toStdString();

    ASSERT_EQ(InstallChangedCopy(ProgramFolder() + "OSR32DB.mdb", "INSERT INTO OSR_REVISIONS (Revision, RevisionDate) "
                                                                  "VALUES ('2027.1', '2027-01-15');"),
              QString());
    ClickCommand(0x3F01); // the order page
    ClickCommand(kShowTransmitter);
    EXPECT_TRUE(QTest::qWaitFor([&] { return read().last() == QStringLiteral("page data 2027.1"); }, 30000))
        << read().join('\n').toStdString();
}

TEST_F(TransmitterPageTest, APageThatRefusesToBeLeftKeepsItsButtonAndWritesNothing)
{
    Install({"hart"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    PickHart();
    ClickToolBar(41001);
    qputenv("OSR_TEST_PAGE_REFUSES_LEAVE", "1");
    ClickToolBar(152);
    EXPECT_FALSE(ModuleCalls().contains(QStringLiteral("WriteAll")));
    ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
    EXPECT_NE(Page().CurrentPage(), &Protocol());
    EXPECT_TRUE(Page().ToolBar()->GetButton(41001)->isChecked());
    EXPECT_FALSE(Page().ToolBar()->GetButton(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON)->isChecked());
    qunsetenv("OSR_TEST_PAGE_REFUSES_LEAVE");
    ClickToolBar(152);
    EXPECT_TRUE(ModuleCalls().contains(QStringLiteral("WriteAll")));
    ClickToolBar(151);
    EXPECT_TRUE(ModuleCalls().contains(QStringLiteral("ReadAll")));
}

TEST_F(TransmitterPageTest, SettingsAreStoredWhenThePageIsLeft)
{
    Install({"hart"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    PickHart();
    CHartConfigDlg* settings = Protocol().SettingsPage();
    const QString config = ProgramFolder() + QStringLiteral("Hart.cfg");
    QFile::remove(config);
    m_notifier.boxes.clear();
    // Leaving without a change: no question, the file written.
    ClickCommand(0x3F02);
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_TRUE(QFile::exists(config));

    // 2400 baud, answered No: the port holds it and the file gets it, the line stays open.
    ClickCommand(kShowTransmitter);
    TypeInto(Child<QLineEdit>(settings, CHartConfigDlg::IDC_BAUD), QStringLiteral("2400"));
    m_notifier.answers.push_back(IDNO);
    ClickCommand(0x3F02);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(m_notifier.boxes.front().text.startsWith(QStringLiteral("Die HART-Konfiguration wurde geändert.")));
    EXPECT_EQ(Protocol().Port().baud, 2400);
    EXPECT_TRUE(Protocol().Port().IsOpen());
    CHartPort stored;
    ASSERT_TRUE(stored.LoadConfig(config));
    EXPECT_EQ(stored.baud, 2400);

    // A new COM number, answered Yes: searched at once on the new port.
    CHartSimulator second;
    second.LoadDescriptions(QStringLiteral(OSR_BIN_DIR "/HartBase.xml"), false);
    ASSERT_TRUE(second.Start());
    MapCom(4, second.SlavePath());
    ClickCommand(kShowTransmitter);
    TypeInto(Child<QLineEdit>(settings, CHartConfigDlg::IDC_COM_PORT), QStringLiteral("4"));
    m_notifier.answers.push_back(IDYES);
    ClickCommand(0x3F02);
    EXPECT_EQ(Status(), QStringLiteral("HART-Gerät Typ [230] an COM4"));
    EXPECT_GT(second.Requests(), 0);

    // An empty edit reads as 0 and is a change.
    ClickCommand(kShowTransmitter);
    TypeInto(Child<QLineEdit>(settings, CHartConfigDlg::IDC_PREAMBLE_COUNT), QString());
    m_notifier.boxes.clear();
    m_notifier.answers.push_back(IDNO);
    ClickCommand(0x3F02);
    EXPECT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(Protocol().Port().preambleCount, 0);
    second.Stop();

    // A file that cannot be written: a warning when the page is left.
    ClickCommand(kShowTransmitter);
    QFile::remove(config);
    ASSERT_TRUE(QDir().mkdir(config));
    m_notifier.boxes.clear();
    ClickCommand(0x3F02);
    QDir().rmdir(config);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(m_notifier.boxes.front().text.contains(QStringLiteral("Hart.cfg")));
}

TEST_F(TransmitterPageTest, NoKeepsTheLineOpenAndSaysWhichSettingsApplyAtOnce)
{
    Install({"hart"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    PickHart();
    CHartConfigDlg* settings = Protocol().SettingsPage();
    ASSERT_EQ(Protocol().Port().preambleCount, 5);
    TypeInto(Child<QLineEdit>(settings, CHartConfigDlg::IDC_PREAMBLE_COUNT), QStringLiteral("9"));
    TypeInto(Child<QLineEdit>(settings, CHartConfigDlg::IDC_BAUD), QStringLiteral("2400"));
    m_notifier.boxes.clear();
    m_notifier.answers.push_back(IDNO);
    const int searches = ModuleCalls().count(QStringLiteral("Connect"));
    ClickCommand(0x3F02);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    const QString question = m_notifier.boxes.front().text;
    EXPECT_TRUE(question.contains(QStringLiteral("Präambeln, Timeout und Verzögerung gelten sofort")))
        << question.toStdString();
    EXPECT_TRUE(question.contains(QStringLiteral("Baud, Bits und Parität ab der nächsten Gerätesuche")))
        << question.toStdString();

    // What the box says: the line stays open without a new search, and the very next request
    // carries the new preamble count.
    simulator.ClearReceived();
    simulator.SetPrimaryVariable(7.891f, 12.345f);
    ClickCommand(kShowTransmitter);
    ClickToolBar(41001);
    auto* value = Page().findChild<QLabel*>(QStringLiteral("pvValue"));
    ASSERT_NE(value, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return value->text() == QStringLiteral("PV 12.345"); }, 30000));
    EXPECT_TRUE(Protocol().Port().IsOpen());
    const std::vector<CHartSimulator::Received> received = simulator.ReceivedRequests();
    ASSERT_FALSE(received.empty());
    EXPECT_EQ(received.front().preambles, 9);
    EXPECT_EQ(ModuleCalls().count(QStringLiteral("Connect")), searches);
}

// The transmitter page has its shown page store before it hides it: the HART settings ask
// about their change while the user still sees them. Coming back, the settings take the
// typing in their first field.
TEST_F(TransmitterPageTest, TheShownPageStoresBeforeItIsHiddenAndTakesTheFocusBack)
{
    // Answers No and notes whether the settings were on the screen when they asked.
    struct CWatchingNotifier : CRecordingNotifier
    {
        int MessageBox(const QString& text, const QString& caption, unsigned flags) override
        {
            settingsShown << (settings && settings->isVisible());
            answers.push_back(IDNO);
            return CRecordingNotifier::MessageBox(text, caption, flags);
        }
        CHartConfigDlg* settings = nullptr;
        QList<bool> settingsShown;
    };
    Install({"hart"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    PickHart();
    CHartConfigDlg* settings = Protocol().SettingsPage();
    auto* baud = Child<QLineEdit>(settings, CHartConfigDlg::IDC_BAUD);
    TypeInto(baud, QStringLiteral("2400"));
    CWatchingNotifier watching;
    watching.settings = settings;
    CScopedNotifier scoped(&watching);

    ClickToolBar(41001);
    EXPECT_EQ(watching.settingsShown, QList<bool>{true});
    EXPECT_FALSE(Protocol().isVisible());
    ASSERT_NE(Page().CurrentPage(), &Protocol());
    EXPECT_TRUE(Page().CurrentPage()->isVisible());
    EXPECT_EQ(Protocol().Port().baud, 2400);

    ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(baud->text(), QStringLiteral("2400"));
    auto* comPort = Child<QLineEdit>(settings, CHartConfigDlg::IDC_COM_PORT);
    ASSERT_EQ(QApplication::focusWidget(), comPort);
    QTest::keyClick(comPort, Qt::Key_End);
    QTest::keyClicks(comPort, QStringLiteral("2"));
    EXPECT_EQ(comPort->text(), QStringLiteral("12"));
}

// Saving the order stores the page shown in place: the HART settings take what was typed and
// stay on the screen with it, and a later switch away and back still stores and shows them.
TEST_F(TransmitterPageTest, SavingTheOrderStoresTheSettingsAndKeepsThemShown)
{
    Install({"hart"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    PickHart();
    CHartConfigDlg* settings = Protocol().SettingsPage();
    ASSERT_TRUE(settings->isVisible());
    const QString config = ProgramFolder() + QStringLiteral("Hart.cfg");
    QFile::remove(config);
    auto* baud = Child<QLineEdit>(settings, CHartConfigDlg::IDC_BAUD);
    TypeInto(baud, QStringLiteral("2400"));

    m_notifier.boxes.clear();
    m_notifier.answers.push_back(IDNO);
    const QString order = ProgramFolder() + QStringLiteral("Auftrag.xml");
    m_notifier.fileAnswers.push_back(order);
    TriggerMenu(ID_FILE_SAVE);
    EXPECT_TRUE(QFile::exists(order));
    ASSERT_EQ(m_notifier.boxes.size(), 1u) << m_notifier.Texts().join(" | ").toStdString();
    EXPECT_TRUE(m_notifier.boxes.front().text.startsWith(QStringLiteral("Die HART-Konfiguration wurde geändert.")));
    EXPECT_EQ(Protocol().Port().baud, 2400);
    CHartPort stored;
    ASSERT_TRUE(stored.LoadConfig(config));
    EXPECT_EQ(stored.baud, 2400);
    EXPECT_EQ(Page().CurrentPage(), &Protocol());
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(baud->text(), QStringLiteral("2400"));

    // Stored once: the next save asks nothing; typing goes on in the settings shown.
    TypeInto(Child<QLineEdit>(settings, CHartConfigDlg::IDC_TIMEOUT), QStringLiteral("900"));
    m_notifier.answers.push_back(IDNO);
    m_notifier.fileAnswers.push_back(order);
    TriggerMenu(ID_FILE_SAVE);
    EXPECT_EQ(Protocol().Port().rwTimeout, 900);
    EXPECT_TRUE(settings->isVisible());

    // Away to another page of the main window and back: the stored values are shown.
    ClickCommand(0x3F02);
    EXPECT_FALSE(settings->isVisible());
    ClickCommand(kShowTransmitter);
    EXPECT_TRUE(settings->isVisible());
    EXPECT_EQ(baud->text(), QStringLiteral("2400"));
    EXPECT_EQ(Child<QLineEdit>(settings, CHartConfigDlg::IDC_TIMEOUT)->text(), QStringLiteral("900"));
}

// The times take only what the settings file keeps when it is read: a time outside is set to
// the nearest bound with a box naming the field, and the session, the page and the file then
// hold the same value as the next start reads.
TEST_F(TransmitterPageTest, TheTimesTakeOnlyWhatTheSettingsFileKeeps)
{
    Install({"hart"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    PickHart();
    CHartConfigDlg* settings = Protocol().SettingsPage();
    const QString config = ProgramFolder() + QStringLiteral("Hart.cfg");
    auto* timeout = Child<QLineEdit>(settings, CHartConfigDlg::IDC_TIMEOUT);
    auto* delay = Child<QLineEdit>(settings, CHartConfigDlg::IDC_DELAY_AFTER_SEND);
    const struct
    {
        const char* timeout;
        const char* delay;
        int keptTimeout;
        int keptDelay;
        int outside;
    } cases[] = {
        {"5", "20000", 10, 10000, 2},       {"", "0", 10, 10, 2},        {"10", "10000", 10, 10000, 0},
        {"99999999999", "9", 10000, 10, 2}, {"2500", "45", 2500, 45, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.timeout) + " / " + c.delay);
        ClickCommand(kShowTransmitter);
        TypeInto(timeout, QString::fromLatin1(c.timeout));
        TypeInto(delay, QString::fromLatin1(c.delay));
        m_notifier.boxes.clear();
        m_notifier.answers = {IDOK, IDOK, IDNO};
        ClickCommand(0x3F02);
        const QStringList texts = m_notifier.Texts();
        const auto named = [&](const QString& field) {
            return std::count_if(texts.begin(), texts.end(), [&](const QString& text) {
                return text.startsWith('"' + field + '"') && text.contains(QStringLiteral("10 bis 10000 ms"));
            });
        };
        EXPECT_EQ(named(QStringLiteral("Timeout")) + named(QStringLiteral("Verzögerung nach Senden")), c.outside)
            << texts.join(" | ").toStdString();
        EXPECT_EQ(Protocol().Port().rwTimeout, c.keptTimeout);
        EXPECT_EQ(Protocol().Port().delayAfterSend, c.keptDelay);
        EXPECT_EQ(timeout->text(), QString::number(c.keptTimeout));
        EXPECT_EQ(delay->text(), QString::number(c.keptDelay));
        CHartPort stored;
        ASSERT_TRUE(stored.LoadConfig(config));
        EXPECT_EQ(stored.rwTimeout, c.keptTimeout);
        EXPECT_EQ(stored.delayAfterSend, c.keptDelay);
    }
}

// A module that throws in any call the program makes into it is dropped with a box naming its
// library; the program and the open order go on.
TEST_F(TransmitterPageTest, AModuleThatThrowsIsDroppedAndTheProgramGoesOn)
{
    const struct
    {
        const char* operation;
        int button; // clicked after HART was picked; -1 picks HART again, 0 nothing
    } cases[] = {
        {"CreateModule", 0},
        {"CreatePages", 0},
        {"GetPageCount", 0},
        {"GetPage", 0},
        {"Log", 0},
        {"GetSupportedDeviceTypes", 0},
        {"Connect", 0},
        {"ReadAll", 151},
        {"WriteAll", 152},
        {"DestroyPages", -1},
        {"DestroyModule", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.operation);
        Install({"hart"});
        ASSERT_TRUE(StartMainWindow());
        m_notifier.boxes.clear();
        ClickCommand(kShowTransmitter);
        SetFixedText(g_orderDocument.Header.ComissionNo, QStringLiteral("OFFEN-53"));
        qputenv("OSR_TEST_HART_THROWS", c.operation);
        PickHart();
        if (c.button > 0) {
            ASSERT_NE(Protocol().Module(), nullptr);
            ClickToolBar(41001);
            ClickToolBar(c.button);
        } else if (c.button < 0) {
            PickHart();
        }
        qunsetenv("OSR_TEST_HART_THROWS");
        ExpectDroppedAndGoingOn(c.operation);
        Restart();
    }

    // The module left behind by the throw in DestroyModule polls no more and holds nothing a
    // new module of the plug-in needs to poll.
    Install({"hart"});
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    PickHart();
    ASSERT_NE(Protocol().Module(), nullptr);
    ClickToolBar(41001);
    auto* value = Page().findChild<QLabel*>(QStringLiteral("pvValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return value->text() != QStringLiteral("PV -"); }, 30000));
}

// The same for what the module's pages get from the program (their messages and events, the
// slots of their fields' signals and of their timers) and what its poll thread logs, and for a
// module with an absurd page count: the plug-in is dropped with the box once the call that
// failed is over, and the program and the open order go on; the module goes back to the plug-in
// when the program ends.
TEST_F(TransmitterPageTest, APageOrPollThatThrowsDropsThePluginAndTheProgramGoesOn)
{
    enum Drive { Pick, Show, ShowAndType, ShowAndEdit, ShowAndLeave };
    const struct
    {
        const char* fault; // what the plug-in throws in, or the page count it gives
        const char* shown; // in the box
        Drive drive;
        bool pageCount = false;
    } cases[] = {
        {"enter", "DIALOGE_PAGE_ENTER", Show},
        {"set-data", "WM_PAGE_SETDATA", Show},
        {"paint", "event Paint", Show},
        {"key", "event KeyPress", ShowAndType},
        {"edit", "event KeyPress", ShowAndEdit},
        {"timer", "event Timer", Show},
        {"get-data", "WM_PAGE_GETDATA", ShowAndLeave},
        {"test-leave", "DIALOGE_PAGE_TEST_LEAVE", ShowAndLeave},
        {"leave", "DIALOGE_PAGE_LEAVE", ShowAndLeave},
        {"PollLog", "Log: test fault in PollLog", Show},
        {"2147483647", "GetPageCount: page count 2147483647", Pick, true},
        {"-1", "GetPageCount: page count -1", Pick, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        Install({"hart"});
        ASSERT_TRUE(StartMainWindow());
        m_notifier.boxes.clear();
        ClickCommand(kShowTransmitter);
        SetFixedText(g_orderDocument.Header.ComissionNo, QStringLiteral("OFFEN-53"));
        qputenv(c.pageCount ? "OSR_TEST_HART_PAGE_COUNT" : "OSR_TEST_HART_THROWS", c.fault);
        PickHart();
        if (c.drive != Pick) {
            ASSERT_NE(Protocol().Module(), nullptr);
            ClickToolBar(41001);
        }
        if (c.drive == ShowAndType) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return Page().CurrentPage() != &Protocol(); }, 30000));
            QTest::keyClick(Page().CurrentPage(), Qt::Key_A);
        } else if (c.drive == ShowAndEdit) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return Page().CurrentPage() != &Protocol(); }, 30000));
            auto* note = Page().CurrentPage()->findChild<QLineEdit*>(QStringLiteral("note"));
            ASSERT_NE(note, nullptr);
            QTest::mouseClick(note, Qt::LeftButton);
            QTest::keyClicks(note, QStringLiteral("12"));
            QTest::keyClick(note, Qt::Key_Return);
        } else if (c.drive == ShowAndLeave) {
            ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
        }
        EXPECT_TRUE(QTest::qWaitFor([&] { return !m_notifier.boxes.empty() && !Protocol().Module(); }, 30000))
            << ModuleCalls().join(QStringLiteral(" | ")).toStdString();
        qunsetenv("OSR_TEST_HART_THROWS");
        qunsetenv("OSR_TEST_HART_PAGE_COUNT");
        EXPECT_TRUE(Protocol().isVisible());
        // The dropped module stays, hidden and barred, until the program ends.
        EXPECT_FALSE(ModuleCalls().contains(QStringLiteral("DestroyPages")));
        ExpectDroppedAndGoingOn(c.shown);
        CloseMainWindow();
        m_app->DestroyMainWindow(std::move(m_dialog));
        EXPECT_TRUE(ModuleCalls().contains(QStringLiteral("DestroyModule")));
        Restart();
    }
}

TEST_F(TransmitterPageTest, InEnglish)
{
    Install({"hart"});
    WriteConfig(QStringLiteral("en"));
    ASSERT_TRUE(StartMainWindow());
    ClickCommand(kShowTransmitter);
    SaveScreenshot(QStringLiteral("ostrel-transmitter-protocol-en"));
    PickHart();
    EXPECT_EQ(Status(), QStringLiteral("HART device type [230] at COM1"));
    EXPECT_EQ(Page().ToolBar()->GetButton(150)->text(), QStringLiteral("Initialise HART"));
    SaveScreenshot(QStringLiteral("ostrel-transmitter-connected-en"));
}

TEST(HartSettingsTest, ReadsNumbersAsAtoiDoes)
{
    const std::pair<const char*, int> cases[] = {{"", 0},    {"2400", 2400}, {" 12x", 12},
                                                 {"-3", -3}, {"abc", 0},     {"99999999999", 2147483647}};
    for (const auto& [text, value] : cases)
        EXPECT_EQ(LeadingInt(text), value) << text;
    CHartPort port;
    HartSettings settings = HartSettings::FromPort(port);
    EXPECT_FALSE(settings.StoreInto(port));
    settings.preambleByte = 0x1FE;
    EXPECT_TRUE(settings.StoreInto(port));
    EXPECT_EQ(port.preambleByte, 0xFE);
}

} // namespace
