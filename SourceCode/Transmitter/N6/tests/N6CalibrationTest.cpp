// The N6 plug-in in the calibration program: installed in the program folder's
// "Extensions/", its device simulated on a pseudo-terminal that "COM 1" names, driven from
// the transmitter page as the user does.

#include <QPlainTextEdit>
#include <QRegularExpression>

#include "ExtensionManager.h"
#include "HartEdit.h"
#include "N6Extension.h"
#include "N6PageFixture.h"

namespace {

class N6CalibrationTest : public CN6PageFixture
{
protected:
    // Hart.log and the trace log, where an access code must never show.
    QString Logs() const
    {
        QFile trace(TraceLogPath());
        return HartLog() + (trace.open(QIODevice::ReadOnly) ? QString::fromLatin1(trace.readAll()) : QString());
    }
    // The log from the last line that names the command on.
    QString HartLogAfter(const QString& line) const
    {
        const QString log = HartLog();
        const qsizetype at = log.lastIndexOf(line);
        return at < 0 ? QString() : log.mid(at);
    }
    // A field the device page writes with command 59, changed by the user.
    CHartEdit* BindChangedEdit(const QString& value)
    {
        CN6Page* device = Module()->Page(N6_PAGE_DEVICE);
        auto* edit = new CHartEdit(device);
        for (std::size_t i = 0; i < device->writeCommandNumbers.size(); ++i) {
            if (device->writeCommandNumbers[i] == 59)
                device->writeBindings[i]->push_back({edit, QString(), QStringLiteral("NumPreambles")});
        }
        edit->SetReadValue(QStringLiteral("5"));
        edit->setText(value);
        return edit;
    }
};

TEST_F(N6CalibrationTest, ConnectingLogsInWithTheCodeOfTheAccessLevel)
{
    const struct
    {
        int level;
        char protection;
        QByteArray password; // on the wire, most significant byte first
        QList<int> buttons;
    } cases[] = {
        {0, 0x7C, "DCBA", {150, 151, 152, 123, 127, 125, 126, 124, 128}},
        {1, 0x7D, QByteArray::fromHex("11223344"), {150, 151, 152, 123, 127, 125, 126, 124, 128, 130, 129}},
        {2, 0x7E, QByteArray::fromHex("55667788"), {150, 151, 152, 123, 127, 125, 126, 124, 128, 130, 129}},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.level);
        if (row.level > 0)
            Restart();
        StartWithN6(row.level);
        auto* models = Child<QComboBox>(&Protocol(), CPageTransmitterProtocol::IDC_MODEL);
        ASSERT_EQ(models->count(), 1);
        EXPECT_EQ(models->itemText(0), QStringLiteral("N6"));
        ASSERT_NE(Module(), nullptr);
        EXPECT_EQ(Status(), QStringLiteral("HART-Gerät Typ [230] an COM1"));
        EXPECT_NE(Module()->driver, nullptr);
        // The login is the last request so far; the device took the code.
        EXPECT_EQ(simulator.LastRequestData(), QByteArray(1, row.protection) + row.password);
        EXPECT_EQ(simulator.StoredValue(QStringLiteral("Write Protect Code")), QByteArray(1, row.protection));
        EXPECT_EQ(ButtonIds().mid(1), row.buttons);

        // No code in the logs, in either byte order or as text; the login's frames are masked.
        EXPECT_TRUE(HartLog().contains(QStringLiteral("Command 166")));
        EXPECT_TRUE(HartLog().contains(QStringLiteral("** ** ** **")));
        const QString log = Logs();
        EXPECT_TRUE(log.contains(QStringLiteral("#TraceLog gestartet")));
        for (const char* code :
             {"41 42 43 44", "44 43 42 41", "ABCD", "DCBA", "11 22 33 44", "44 33 22 11", "55 66 77 88", "88 77 66 55"})
            EXPECT_FALSE(log.contains(QLatin1String(code))) << code;
    }
    SaveScreenshot(QStringLiteral("n6-transmitter"));
}

TEST_F(N6CalibrationTest, PagesByAccessLevel)
{
    StartWithN6(0);
    CN6Transmitter* module = Module();
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->GetPageCount(), 7);
    EXPECT_EQ(module->GetPage(6), nullptr);
    EXPECT_EQ(module->GetPage(-1), nullptr);
    EXPECT_EQ(module->GetPage(8), nullptr);
    QList<int> templates;
    for (int i = 0; i < 6; ++i)
        templates << module->GetPage(i)->GetTemplateId();
    EXPECT_EQ(templates, QList<int>({1000, 1006, 1005, 1004, 1007, 1002}));
    EXPECT_EQ(module->GetPage(0)->GetPageName(QStringLiteral("en")), QStringLiteral("Gerät"));

    g_orderDocument.AccessLevel = 1;
    EXPECT_EQ(module->GetPageCount(), 8);
    // The pages themselves follow the level only when they are made again.
    EXPECT_EQ(module->GetPage(6), nullptr);
    module->CreatePages(&Page(), 0, 0, 100, 100);
    EXPECT_EQ(module->GetPage(6)->GetTemplateId(), 1001);
    EXPECT_EQ(module->GetPage(7)->GetTemplateId(), 1003);
    EXPECT_EQ(module->GetPage(7)->GetPageName(QStringLiteral("de")), QStringLiteral("Log"));
}

TEST_F(N6CalibrationTest, ReadingWithoutADeviceSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(StartWithSilentDevice(0));
    ClickToolBar(kDeviceButton);
    const int requests = simulator.Requests();
    ReadAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(simulator.Requests(), requests);
    EXPECT_FALSE(HartLog().contains(QStringLiteral("Command 015")));

    // On the protocol page a read-all only beeps.
    ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
    ReadAll();
    EXPECT_EQ(sounds.played.count(QStringLiteral("SystemHand")), 1);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(N6CalibrationTest, ReadAllReadsEveryPage)
{
    StartWithN6(1);
    ClickToolBar(kDeviceButton);
    const qsizetype before = HartLog().size();
    ReadAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    // A command of each page: device, process conditions, output values, limits, test,
    // linearization, factory.
    const QString log = HartLog().mid(before);
    for (const char* command :
         {"Command 163", "Command 156", "Command 134", "Command 153", "Command 048", "Command 204", "Command 206"})
        EXPECT_TRUE(log.contains(QLatin1String(command))) << command;
    EXPECT_EQ(log.count(QStringLiteral("Command 146")), 13);
}

// The device's end of the line goes halfway through a read: the read stops at the record that
// met the hung-up line, the records after it count as not run, and the box says first that
// the connection was lost.
TEST_F(N6CalibrationTest, AReadWhoseLineIsHungUpStopsAndSaysTheConnectionIsLost)
{
    const struct
    {
        const char* language;
        const char* lost;
        const char* counts;
    } cases[] = {
        {"de", "Die Verbindung zum Gerät ist abgebrochen. Nach dem Wiederanschließen \"HART Initialisieren\" wählen.\n",
         "Von 39 HART-Befehlen haben 1 einen Fehlercode zurückgeliefert, 28 wurden nicht ausgeführt"},
        {"en", "The connection to the device was lost. After connecting it again, choose \"Initialise HART\".\n",
         "Of 39 HART commands, 1 returned an error code and 28 were not run"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        if (&c != cases)
            Restart();
        theN6App.SetLanguage(QLatin1String(c.language));
        ASSERT_NO_FATAL_FAILURE(StartWithN6(0));
        // A page without a poll: every line logged after the mark is the read's.
        ClickToolBar(kLinearizationButton);
        simulator.ClearReceived();
        const qsizetype mark = LogMark();
        {
            CWhenDone pulled(10, [this](QProgressDialog&) { simulator.Stop(); });
            ReadAll();
            ASSERT_TRUE(pulled.done);
        }
        // Ten records answered; the eleventh met the line hung up once, and nothing after it went.
        EXPECT_EQ(simulator.ReceivedCommands().size(), 10u);
        const QStringList lines = HartLogSince(mark).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^Command \\d{3} "))).size(), 11);
        EXPECT_EQ(lines.filter(QRegularExpression(QStringLiteral("^TX: "))).size(), 11);
        const std::vector<std::string> boxes = TakeBoxTexts();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].rfind(c.lost, 0), 0u) << boxes[0];
        EXPECT_NE(boxes[0].find(c.counts), std::string::npos) << boxes[0];
    }
}

TEST_F(N6CalibrationTest, WriteAllSendsChangesAndReadsBackAfterSuccess)
{
    // An expert: the preambles are written at level 1.
    StartWithN6(1);
    ASSERT_NE(Module(), nullptr);
    if (!m_sameLibrary)
        GTEST_SKIP() << "the test folder cannot hold a second name of the library";
    ClickToolBar(kDeviceButton);
    // A linearisation table never read counts as changed.
    ReadAll();

    // Nothing changed: the note, nothing sent.
    WriteAll();
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text,
              QStringLiteral("Da keine Änderungen gefunden wurden,\nwerden auch keine Daten an das Gerät geschickt."));
    EXPECT_EQ(m_notifier.boxes[0].caption, QStringLiteral("Hinweis"));
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONINFORMATION));
    m_notifier.boxes.clear();

    // One change: the command goes out, then every page is read again.
    CHartEdit* edit = BindChangedEdit(QStringLiteral("7"));
    WriteAll();
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("NumPreambles")), QByteArray(1, 7));
    const QString afterWrite = HartLogAfter(QStringLiteral("Command 059"));
    EXPECT_TRUE(afterWrite.contains(QStringLiteral("Command 163")));
    EXPECT_TRUE(afterWrite.contains(QStringLiteral("Command 204")));

    // The device refuses: the summary box, the control marked, nothing read back.
    edit->setText(QStringLiteral("8"));
    simulator.SetResponseCode(7);
    WriteAll();
    simulator.SetResponseCode(0);
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, QStringLiteral("Von 1 HART-Befehlen haben 1 einen Fehlercode zurückgeliefert.\n"
                                                       "Details sind in der Karteikarte 'Log' zu sehen."));
    EXPECT_EQ(m_notifier.boxes[0].caption, QStringLiteral("Kommunikationsfehler"));
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_OK | MB_ICONEXCLAMATION));
    EXPECT_EQ(edit->GetState(), HART_STATE_ERROR);
    EXPECT_TRUE(edit->GetStateText().startsWith(QStringLiteral("Fehler beim Senden: <b>")));
    EXPECT_FALSE(HartLogAfter(QStringLiteral("Command 059")).contains(QStringLiteral("Command 163")));
}

TEST_F(N6CalibrationTest, LogoutAndTheEnglishTexts)
{
    StartWithN6(2);
    ASSERT_NE(Module(), nullptr);
    Module()->Logout();
    EXPECT_EQ(simulator.LastRequestData(), QByteArray("\x7B"
                                                      "DCBA"));
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Write Protect Code")), QByteArray(1, 0x7B));

    theN6App.SetLanguage(QStringLiteral("en"));
    ClickToolBar(kDeviceButton);
    ReadAll();
    WriteAll();
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].caption, QStringLiteral("Note"));
    for (unsigned id = 1017; id <= 1035; ++id) {
        if (id == 1022 || id == 1027)
            continue;
        theN6App.SetLanguage(QStringLiteral("en"));
        const QString english = theN6App.LoadString(id);
        theN6App.SetLanguage(QStringLiteral("de"));
        EXPECT_NE(english, QStringLiteral("?")) << id;
        EXPECT_NE(theN6App.LoadString(id), QStringLiteral("?")) << id;
    }
}

TEST_F(N6CalibrationTest, AMissingOrPublicCodeFileSendsNoLogin)
{
    WriteCodes("Level1=1\n");
    QFile::setPermissions(ProgramFolder() + QStringLiteral("Extensions/N6.cfg"),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
    const QByteArray protection = simulator.StoredValue(QStringLiteral("Write Protect Code"));
    StartWithN6(1);
    ASSERT_NE(Module(), nullptr);
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Write Protect Code")), protection);
    EXPECT_TRUE(HartLog().contains(QStringLiteral("Keine Anmeldung: kein Zugangscode für Stufe 1 in N6.cfg")));
    EXPECT_FALSE(HartLog().contains(QStringLiteral("Command 166")));
    EXPECT_TRUE(Logs().contains(QStringLiteral("Datei darf nur für ihren Besitzer lesbar sein")));
}

TEST_F(N6CalibrationTest, AWrongCodeIsRefusedByTheDevice)
{
    WriteCodes("Level0=WXYZ\n");
    const QByteArray protection = simulator.StoredValue(QStringLiteral("Write Protect Code"));
    StartWithN6(0);
    ASSERT_NE(Module(), nullptr);
    const QString login = HartLogAfter(QStringLiteral("Command 166"));
    EXPECT_TRUE(login.contains(QStringLiteral("Der Zugangscode ist falsch"))) << login.toStdString();
    EXPECT_EQ(simulator.StoredValue(QStringLiteral("Write Protect Code")), protection);
    for (const char* code : {"57 58 59 5A", "5A 59 58 57", "WXYZ", "ZYXW"})
        EXPECT_FALSE(Logs().contains(QLatin1String(code))) << code;
}

// Counts the window messages posted to a page.
class CPostedMessages : public QObject
{
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QVariant type = QCoreApplication::instance()->property("osr.windowMessageEventType");
        if (type.isValid() && event->type() == type.toInt())
            ++count;
        return false;
    }
    int count = 0;
};

TEST_F(N6CalibrationTest, TheLogPageHearsOfNewLinesAndKeepsItsText)
{
    StartWithN6(1);
    CN6Transmitter* module = Module();
    ASSERT_NE(module, nullptr);
    CN6Page* log = module->Page(N6_PAGE_LOG);
    ASSERT_NE(log, nullptr);
    ClickToolBar(129);
    // Neither reading nor writing works from the Log page: only the error beep.
    ReadAll();
    WriteAll();
    EXPECT_EQ(sounds.played.count(QStringLiteral("SystemHand")), 2);
    EXPECT_TRUE(m_notifier.boxes.empty());

    CPostedMessages posted;
    log->installEventFilter(&posted);
    module->Log(QStringLiteral("eine Zeile"));
    ProcessEvents();
    EXPECT_EQ(posted.count, 1);
    log->removeEventFilter(&posted);

    // The page's text is shown again on the page made next, and logged once more.
    auto* edit = Child<QPlainTextEdit>(log, 1259);
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(QStringLiteral("gesehene Zeilen"));
    ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
    module->CreatePages(&Page(), 0, 0, 100, 100);
    EXPECT_NE(module->Page(N6_PAGE_LOG), nullptr);
    EXPECT_TRUE(module->keptLogText.isEmpty());
    EXPECT_TRUE(HartLog().endsWith(QStringLiteral("gesehene Zeilen\n")));
}

TEST(N6ExtensionTest, ExportsAndExtension)
{
    // A module writes "Hart.log" into the current folder.
    CTestFolder folder;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(folder.Path());
    CProgramExtension* extension = CreateExtension();
    ASSERT_NE(extension, nullptr);
    EXPECT_STREQ(extension->GetVersion(0), "0.1.0.0");
    EXPECT_STREQ(extension->GetInterfaceVersion(0), "0.1.0.0");
    EXPECT_STREQ(extension->GetIdentifier(0), "TRANSMITTER-HART-N6");
    // No order document, no module.
    EXPECT_EQ(extension->CreateModule(0), nullptr);
    COrderDocument document;
    extension->SetOrderDocument(&document);
    CTransmitterModule* module = extension->CreateModule(0);
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(module->orderDocument, &document);
    int count = 0;
    EXPECT_TRUE(module->GetSupportedDeviceTypes(nullptr, &count));
    EXPECT_EQ(count, 1);
    const std::uint8_t* types = nullptr;
    module->GetSupportedDeviceTypes(&types, &count);
    ASSERT_NE(types, nullptr);
    EXPECT_EQ(types[0], 230);
    extension->DestroyModule(module);
    extension->DestroyModule(nullptr);
    DestroyExtension(extension);
    DestroyExtension(nullptr);
    QDir::setCurrent(previous);
}

} // namespace
