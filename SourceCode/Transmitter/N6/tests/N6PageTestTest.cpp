// The Test page sends the loop test, the trims and the service commands from its buttons and
// shows the additional device status.

#include <QAbstractItemView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/types.h>
#include <unistd.h>

#include "HartControl.h"
#include "N6PageFixture.h"
#include "N6PageTest.h"
#include "NumberFormatting.h"
#include "RecordingNotifier.h"
#include "WidgetNotifier.h"

namespace {

// The boxes are recorded; the one about a loop test left on is a real one that waits for a click,
// and the signal comes while it is open. A box nobody closes fails the test after a while.
class CSignalAtTheLoopTestBoxNotifier final : public CBoxActingNotifier
{
public:
    explicit CSignalAtTheLoopTestBoxNotifier(CRecordingNotifier& record) : CBoxActingNotifier(record) {}

    int MessageBox(const QString& text, const QString& caption, unsigned flags) override
    {
        const int answer = m_record.MessageBox(text, caption, flags);
        if (!text.startsWith(QStringLiteral("Der Schleifentest konnte nicht beendet werden")))
            return answer;
        QTimer::singleShot(0, [] { ::kill(::getpid(), SIGTERM); });
        QTimer safety;
        safety.setSingleShot(true);
        QObject::connect(&safety, &QTimer::timeout, [] {
            ADD_FAILURE() << "the box stayed open after the signal";
            if (QWidget* box = QApplication::activeModalWidget())
                box->hide();
        });
        safety.start(60000);
        return m_widgets.MessageBox(text, caption, flags);
    }

private:
    CWidgetNotifier m_widgets;
};

class N6PageTestTest : public CN6PageFixture
{
protected:
    n6::CPageTest* Show() { return ShowPage<n6::CPageTest>(N6_PAGE_TEST); }
    QPushButton* ButtonOf(int id) { return Child<QPushButton>(Module()->Page(N6_PAGE_TEST), id); }
    QStringList Lines(int id)
    {
        return Child<QPlainTextEdit>(Module()->Page(N6_PAGE_TEST), id)
            ->toPlainText()
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
};

TEST_F(N6PageTestTest, TheLoopTestSendsTheChosenLevelOnlyWhileOn)
{
    StartWithN6(0);
    n6::CPageTest* page = Show();
    ASSERT_NE(page, nullptr);
    QPushButton* on = ButtonOf(1398);
    QPushButton* off = ButtonOf(1397);
    auto* level = Child<QComboBox>(page, 1163);
    ASSERT_EQ(level->count(), 13);
    EXPECT_EQ(level->itemText(1), QStringLiteral("5,6"));
    EXPECT_EQ(level->itemText(12), QStringLiteral("22,0"));
    EXPECT_FALSE(on->isChecked() || off->isChecked());

    simulator.SetStoredValue(QStringLiteral("Fixed PV Current Level"), QByteArray::fromHex("41400000"));
    Click(off);
    EXPECT_EQ(StoredFloat(QStringLiteral("Fixed PV Current Level")), 0.0f);

    // A level typed that the list does not hold goes out with "Ein".
    level->setFocus();
    level->lineEdit()->selectAll();
    QTest::keyClicks(level->lineEdit(), QStringLiteral("12,5"));
    Click(on);
    EXPECT_EQ(StoredFloat(QStringLiteral("Fixed PV Current Level")), 12.5f);

    // While "Ein" is checked a list choice is sent at once; while "Aus" is, nothing is.
    PickInList(level, QStringLiteral("7,2"));
    EXPECT_FLOAT_EQ(StoredFloat(QStringLiteral("Fixed PV Current Level")), 7.2f);
    Click(off);
    const qsizetype mark = LogMark();
    PickInList(level, QStringLiteral("8,8"));
    EXPECT_EQ(SentSince(mark, 40), 0);
    EXPECT_EQ(StoredFloat(QStringLiteral("Fixed PV Current Level")), 0.0f);
    EXPECT_TRUE(m_notifier.boxes.empty());
    // Leaving the page keeps the loop test as it is.
    EXPECT_TRUE(off->isChecked());
}

// The current typed is the current sent: the list completes nothing ("8" is not 8,8 mA, nor
// "1" 10,4 mA), in German as in English; a choice from the open list still goes out at once.
TEST_F(N6PageTestTest, TheLoopTestSendsTheCurrentAsTyped)
{
    for (const char* language : {"de", "en"}) {
        SCOPED_TRACE(language);
        if (language != std::string_view("de"))
            Restart();
        theN6App.SetLanguage(QString::fromLatin1(language));
        StartWithN6(0);
        n6::CPageTest* page = Show();
        ASSERT_NE(page, nullptr);
        auto* level = Child<QComboBox>(page, 1163);
        const struct
        {
            const char* typed;
            float sent;
        } cases[] = {{"8", 8.0f}, {"5", 5.0f}, {"10", 10.0f}, {"1", 1.0f}};
        for (const auto& c : cases) {
            SCOPED_TRACE(c.typed);
            TypeInto(level->lineEdit(), QString::fromLatin1(c.typed));
            EXPECT_EQ(level->currentText(), QString::fromLatin1(c.typed));
            simulator.ClearReceived();
            Click(ButtonOf(1398));
            // The page's poll (command 3) may run beside it; only command 40 counts here.
            std::vector<CHartSimulator::Received> record = simulator.ReceivedRequests();
            std::erase_if(record, [](const CHartSimulator::Received& request) { return request.command != 40; });
            ASSERT_EQ(record.size(), 1u);
            EXPECT_EQ(record[0].data, FloatBytes(c.sent));
            EXPECT_EQ(StoredFloat(QStringLiteral("Fixed PV Current Level")), c.sent);
        }
        // Chosen from the open list with the keyboard: the entry goes out.
        level->setFocus();
        level->showPopup();
        level->view()->setCurrentIndex(level->model()->index(3, 0));
        simulator.ClearReceived();
        QTest::keyClick(level->view(), Qt::Key_Return);
        ProcessEvents();
        EXPECT_EQ(level->currentText(), FormatFixedForScreen(8.8, 1));
        EXPECT_EQ(simulator.ReceivedCommands({40}), std::vector<int>{40});
        EXPECT_FLOAT_EQ(StoredFloat(QStringLiteral("Fixed PV Current Level")), 8.8f);
        EXPECT_TRUE(TakeBoxTexts().empty());
    }
}

TEST_F(N6PageTestTest, EinStaysPressedOnlyWhileTheDeviceIsInLoopTest)
{
    StartWithN6(0);
    n6::CPageTest* page = Show();
    ASSERT_NE(page, nullptr);
    QPushButton* on = ButtonOf(1398);
    QPushButton* off = ButtonOf(1397);
    auto* level = Child<QComboBox>(page, 1163);
    const auto typeLevel = [&](const QString& text) {
        level->setFocus();
        level->lineEdit()->selectAll();
        QTest::keyClicks(level->lineEdit(), text);
    };

    // A level the screen's format refuses: nothing sent, nothing pressed.
    typeLevel(QStringLiteral("19.95"));
    simulator.ClearReceived();
    Click(on);
    EXPECT_TRUE(simulator.ReceivedCommands({40}).empty());
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    EXPECT_FALSE(on->isChecked() || off->isChecked());
    // A current the device refuses (below 4 mA): the same.
    typeLevel(QStringLiteral("3,0"));
    simulator.SetResponseCodeOf(40, 4);
    Click(on);
    simulator.SetResponseCodeOf(40, 0);
    EXPECT_EQ(simulator.ReceivedCommands({40}).size(), 1u);
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    EXPECT_FALSE(on->isChecked() || off->isChecked());
    SaveScreenshot(QStringLiteral("n6-test-loop-refused"), page);

    // On at 12 mA; an "Aus" the device refuses leaves it on, and so does a refused level.
    typeLevel(QStringLiteral("12,0"));
    Click(on);
    EXPECT_TRUE(on->isChecked());
    simulator.SetResponseCodeOf(40, 32);
    Click(off);
    simulator.SetResponseCodeOf(40, 0);
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    EXPECT_TRUE(on->isChecked());
    EXPECT_FALSE(off->isChecked());
    typeLevel(QStringLiteral("19.95"));
    simulator.ClearReceived();
    Click(on);
    EXPECT_TRUE(simulator.ReceivedCommands({40}).empty());
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    EXPECT_TRUE(on->isChecked());

    // Another device is identified: its loop test is not known, and nothing goes to it; a box
    // says that the one before may still hold its current.
    const std::uint8_t other[3] = {0x0A, 0x0B, 0x0C};
    simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, other);
    simulator.ClearReceived();
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    EXPECT_FALSE(on->isChecked() || off->isChecked());
    EXPECT_TRUE(simulator.ReceivedCommands({40}).empty());
    const std::vector<std::string> boxes = TakeBoxTexts();
    EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                            [](const std::string& box) {
                                return box.rfind("Der Schleifentest konnte nicht beendet werden: ", 0) == 0;
                            }),
              1)
        << ::testing::PrintToString(boxes);
    // Nor when the module ends.
    ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
    PickHart();
    EXPECT_TRUE(simulator.ReceivedCommands({40}).empty());
}

// The clips go from the device in loop test to another one, which the plug-in serves or not:
// the pages forget the device before, and a box, the trace log and the module's log say that it
// may still drive its fixed current, in the plug-in's language. A loop test that was off, or
// never confirmed, is no news.
TEST_F(N6PageTestTest, ALoopTestLeftOnAtTheDeviceBeforeIsTold)
{
    const struct
    {
        const char* name;
        const char* language;
        std::uint8_t deviceType; // of the device that answers next
        bool on;
        const char* box; // its beginning; null: none about the loop test
    } cases[] = {
        {"served, German", "de", CN6Transmitter::kDeviceType, true,
         "Der Schleifentest konnte nicht beendet werden: ein anderes Gerät ist verbunden.\nDas Gerät hält womöglich "
         "noch den festen Strom"},
        {"served, English", "en", CN6Transmitter::kDeviceType, true,
         "The loop test could not be ended: another device is connected.\nThe device may still hold the fixed "
         "current"},
        {"not served", "de", 99, true,
         "Der Schleifentest konnte nicht beendet werden: ein anderes Gerät ist verbunden."},
        {"off", "de", CN6Transmitter::kDeviceType, false, nullptr},
    };
    const char* logged =
        "Schleifentest nicht beendet: ein anderes Gerät antwortet; das Gerät davor hält den festen Strom";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name != cases[0].name)
            Restart();
        theN6App.SetLanguage(QString::fromLatin1(c.language));
        const std::uint8_t first[3] = {0x01, 0x02, 0x03};
        simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, first);
        StartWithN6(0);
        n6::CPageTest* page = Show();
        ASSERT_NE(page, nullptr);
        auto* level = Child<QComboBox>(page, 1163);
        PickInList(level, level->itemText(5));
        Click(ButtonOf(1398));
        if (!c.on)
            Click(ButtonOf(1397));
        ASSERT_EQ(ButtonOf(1398)->isChecked(), c.on);
        ASSERT_TRUE(TakeBoxTexts().empty());
        const qsizetype mark = LogMark();
        QFile trace(TraceLogPath());
        ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
        const qint64 traceMark = trace.size();

        const std::uint8_t other[3] = {0x0A, 0x0B, 0x0C};
        simulator.SetIdentity(0x26, c.deviceType, other);
        simulator.ClearReceived();
        ClickToolBar(CPageTransmitter::ID_HART_INIT);
        EXPECT_TRUE(simulator.ReceivedCommands({40}).empty());
        EXPECT_FALSE(ButtonOf(1398)->isChecked() || ButtonOf(1397)->isChecked());
        const std::vector<std::string> boxes = TakeBoxTexts();
        const auto told = std::count_if(boxes.begin(), boxes.end(),
                                        [&](const std::string& box) { return c.box && box.rfind(c.box, 0) == 0; });
        EXPECT_EQ(told, c.box ? 1 : 0) << ::testing::PrintToString(boxes);
        EXPECT_EQ(HartLogSince(mark).contains(QString::fromUtf8(logged)), c.on) << HartLogSince(mark).toStdString();
        trace.seek(traceMark);
        EXPECT_EQ(trace.readAll().contains(logged), c.on);
    }
}

// Set in the child run of the loop test's end with a signal at its box.
constexpr const char* kBoxChild = "OSR_N6_SIGNAL_AT_THE_BOX_CHILD";

TEST_F(N6PageTestTest, TheLoopTestEndsWithTheModule)
{
    // How the module ends: the user quits, the program gets a signal, or the protocol is
    // chosen again, which makes a new module; or the user quits and the signal comes while the
    // box about the loop test left on is open, which ends with the program.
    enum class End { Quit, Signal, Protocol, SignalAtTheBox };
    const struct
    {
        const char* name;
        bool on;
        End end;
        int signal;
        bool portGone; // the modem was unplugged before the end
    } cases[] = {
        {"on, program ends", true, End::Quit, 0, false},
        {"on, protocol chosen", true, End::Protocol, 0, false},
        {"off, program ends", false, End::Quit, 0, false},
        {"on, SIGTERM", true, End::Signal, SIGTERM, false},
        {"on, SIGHUP", true, End::Signal, SIGHUP, false},
        {"on, SIGINT", true, End::Signal, SIGINT, false},
        {"off, SIGTERM", false, End::Signal, SIGTERM, false},
        {"on, port gone, program ends", true, End::Quit, 0, true},
        {"on, port gone, SIGTERM", true, End::Signal, SIGTERM, true},
        {"on, port gone, program ends, SIGTERM at its box", true, End::SignalAtTheBox, SIGTERM, true},
    };
    // The signal at the box ends the program: that row runs in a process of its own, whose
    // exit status is the program's.
    const bool boxChild = qEnvironmentVariableIsSet(kBoxChild);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (boxChild != (c.end == End::SignalAtTheBox))
            continue;
        if (c.end == End::SignalAtTheBox && !boxChild) {
            QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
            environment.insert(QString::fromLatin1(kBoxChild), QStringLiteral("1"));
            QProcess child;
            child.setProcessEnvironment(environment);
            child.setProcessChannelMode(QProcess::MergedChannels);
            child.start(QCoreApplication::applicationFilePath(),
                        {QStringLiteral("--gtest_filter=N6PageTestTest.TheLoopTestEndsWithTheModule")});
            ASSERT_TRUE(child.waitForFinished(300000)) << child.readAll().toStdString();
            const std::string output = child.readAll().toStdString();
            EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << output;
            EXPECT_EQ(child.exitCode(), 0) << output;
            // The text of the box the signal closed went to the standard error stream.
            EXPECT_NE(output.find("Der Schleifentest konnte nicht beendet werden: "), std::string::npos) << output;
            continue;
        }
        if (c.name != cases[0].name)
            Restart();
        StartWithN6(0);
        n6::CPageTest* page = Show();
        ASSERT_NE(page, nullptr);
        PickInList(Child<QComboBox>(page, 1163), QStringLiteral("12,0"));
        Click(ButtonOf(1398));
        if (!c.on)
            Click(ButtonOf(1397));
        // Leaving the page keeps the loop test.
        ShowPage<CN6Page>(N6_PAGE_DEVICE);
        EXPECT_EQ(StoredFloat(QStringLiteral("Fixed PV Current Level")), c.on ? 12.0f : 0.0f);
        simulator.ClearReceived();
        if (c.portGone)
            simulator.Stop();
        switch (c.end) {
        case End::Quit:
            CloseMainWindow();
            m_app->DestroyMainWindow(std::move(m_dialog));
            break;
        case End::Signal: {
            // The program's own watch, since its start-up; the signal is real.
            ASSERT_EQ(::kill(::getpid(), c.signal), 0);
            while (m_dialog->isVisible())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            EXPECT_TRUE(m_app->EndRequested());
            m_app->DestroyMainWindow(std::move(m_dialog));
            break;
        }
        case End::Protocol:
            ClickToolBar(CPageTransmitter::IDC_TRANSMITTER_TOOLBAR_BUTTON);
            PickHart();
            break;
        case End::SignalAtTheBox: {
            CSignalAtTheLoopTestBoxNotifier notifier(m_notifier);
            const CScopedNotifier scoped(&notifier);
            CloseMainWindow();
            m_app->DestroyMainWindow(std::move(m_dialog));
            EXPECT_TRUE(m_app->EndRequested());
            EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
            break;
        }
        }
        ProcessEvents();
        std::vector<QByteArray> loopTests;
        for (const CHartSimulator::Received& request : simulator.ReceivedRequests()) {
            if (request.command == 40)
                loopTests.push_back(request.data);
        }
        // Quitting asks whether to quit; a signal asks nothing. A loop test that could not
        // be ended is told to the user who quit.
        const std::vector<std::string> boxes = TakeBoxTexts();
        const bool quit = c.end == End::Quit || c.end == End::SignalAtTheBox;
        const bool told = c.portGone && quit;
        ASSERT_EQ(boxes.size(), (quit ? 1u : 0u) + (told ? 1u : 0u));
        if (told) {
            EXPECT_EQ(boxes.back().rfind("Der Schleifentest konnte nicht beendet werden: ", 0), 0u) << boxes.back();
        }
        QFile trace(TraceLogPath());
        ASSERT_TRUE(trace.open(QIODevice::ReadOnly));
        const QByteArray traced = trace.readAll();
        const bool logged = traced.contains("Schleifentest beendet (Befehl 40 mit 0)");
        // A box the signal closed says its text in the trace log (and on the standard error stream).
        EXPECT_EQ(traced.contains("Meldung ohne Antwort geschlossen: Der Schleifentest konnte nicht beendet werden: "),
                  c.end == End::SignalAtTheBox);
        if (c.portGone) {
            EXPECT_TRUE(traced.contains("Schleifentest beim Ende des Moduls nicht beendet"));
        } else if (c.on) {
            EXPECT_EQ(loopTests, std::vector<QByteArray>{FloatBytes(0.0f)});
            EXPECT_EQ(StoredFloat(QStringLiteral("Fixed PV Current Level")), 0.0f);
            EXPECT_TRUE(logged);
        } else {
            EXPECT_TRUE(loopTests.empty());
            EXPECT_FALSE(logged);
        }
    }
}

// Set in the child run of the X server test: the path of the device's terminal.
constexpr const char* kXChildDevice = "OSR_N6_X_CHILD_DEVICE";
constexpr const char* kXChildReady = "loop test on";
constexpr const char* kXChildPortOpen = "port open at the end: ";

// The first line a process writes, without its end; empty when it ended first.
QByteArray FirstLine(QProcess& process)
{
    QByteArray output;
    while (!output.contains('\n') && process.waitForReadyRead(60000))
        output += process.readAllStandardOutput();
    return output.contains('\n') ? output.left(output.indexOf('\n')) : QByteArray();
}

// The program on an X server of its own, and the server dies (the log-out ends it, or it
// fails): the toolkit ends the process from inside its event handling. The loop test still
// ends on the device, which hartsim, a program of its own, records.
TEST_F(N6PageTestTest, TheLoopTestEndsWhenTheXServerGoes)
{
    const QByteArray device = qgetenv(kXChildDevice);
    if (!device.isEmpty()) {
        // The child: the program as it runs on the X server, the loop test on, until its end.
        // Registered before the program's exit hook, so it runs after it: the port it left.
        static CHartPort* port = nullptr;
        std::atexit([] {
            std::printf("%s%d\n", kXChildPortOpen, port && port->IsOpen() ? 1 : 0);
            std::fflush(stdout);
        });
        // The program's exit hook comes with its start-up, after this one, and the port is first
        // used after it.
        MapCom(1, QString::fromLocal8Bit(device));
        StartWithN6(0);
        port = &Protocol().Port();
        n6::CPageTest* page = Show();
        ASSERT_NE(page, nullptr);
        PickInList(Child<QComboBox>(page, 1163), QStringLiteral("12,0"));
        Click(ButtonOf(1398));
        ASSERT_TRUE(ButtonOf(1398)->isChecked());
        std::printf("%s\n", kXChildReady);
        std::fflush(stdout);
        for (;;)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }

    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
    // Everything the child leaves behind lies in here.
    const QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {"-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp"});
    const QByteArray display = FirstLine(server);
    ASSERT_FALSE(display.isEmpty()) << server.readAllStandardError().toStdString();

    const QString record = home.filePath(QStringLiteral("requests.txt"));
    const auto code = [](int level, std::uint32_t value) {
        return QStringLiteral("0x%1=%2").arg(level, 0, 16).arg(value);
    };
    QProcess hartsim;
    hartsim.start(QStringLiteral(OSR_BIN_DIR "/hartsim"),
                  {"--access-code", code(CN6Transmitter::kLogoutProtection, kLevel0Code), "--access-code",
                   code(0x7C, kLevel0Code), "--access-code", code(0x7D, kLevel1Code), "--access-code",
                   code(0x7E, kLevel2Code), "--float", "FS Calibration Value=100", "--record", record});
    const QByteArray terminal = FirstLine(hartsim);
    ASSERT_FALSE(terminal.isEmpty()) << hartsim.readAllStandardError().toStdString();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":") + QString::fromLatin1(display));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    environment.insert(QStringLiteral("TMPDIR"), home.path());
    environment.remove(QStringLiteral("OSR_REGISTRY_ROOT"));
    environment.insert(QString::fromLatin1(kXChildDevice), QString::fromLocal8Bit(terminal));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=N6PageTestTest.TheLoopTestEndsWhenTheXServerGoes")});
    QByteArray output;
    while (!output.contains(kXChildReady) && child.waitForReadyRead(300000))
        output += child.readAllStandardOutput();
    ASSERT_TRUE(output.contains(kXChildReady)) << output.toStdString() << child.readAllStandardError().toStdString();

    server.kill();
    ASSERT_TRUE(server.waitForFinished(60000));
    ASSERT_TRUE(child.waitForFinished(120000));
    const std::string errors = child.readAllStandardError().toStdString();
    // The toolkit ends the program with its exit; nothing crashes on the way out, and the port
    // is closed before the process's own end.
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << errors;
    output += child.readAllStandardOutput();
    EXPECT_TRUE(output.contains(QByteArray(kXChildPortOpen) + '0')) << output.toStdString() << errors;

    // The loop test's requests: "Ein" at 12 mA, then the end, 0.
    QFile requests(record);
    ASSERT_TRUE(requests.open(QIODevice::ReadOnly));
    QStringList loopTests;
    for (const QByteArray& line : requests.readAll().split('\n')) {
        const QList<QByteArray> parts = line.split('|');
        if (parts.size() >= 4 && parts.front().trimmed().split(' ').front() == "40")
            loopTests << QString::fromLatin1(parts[3]).remove(QLatin1Char(' '));
    }
    EXPECT_EQ(loopTests, (QStringList{QStringLiteral("41400000"), QStringLiteral("00000000")})) << errors;
    hartsim.terminate();
    EXPECT_TRUE(hartsim.waitForFinished(60000));
}

TEST_F(N6PageTestTest, TrimsSendTheTypedCurrents)
{
    StartWithN6(1);
    n6::CPageTest* page = Show();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Child<QLineEdit>(page, 1104)->text(), QStringLiteral("4,0"));
    EXPECT_EQ(Child<QLineEdit>(page, 1100)->text(), QStringLiteral("20,0"));
    TypeInto(Child<QLineEdit>(page, 1104), QStringLiteral("4,02"));
    Click(ButtonOf(1105));
    EXPECT_FLOAT_EQ(StoredFloat(QStringLiteral("Current Level")), 4.02f);
    TypeInto(Child<QLineEdit>(page, 1100), QStringLiteral("19,97"));
    const qsizetype mark = LogMark();
    Click(ButtonOf(1101));
    EXPECT_EQ(SentSince(mark, 46), 1);
    EXPECT_FLOAT_EQ(StoredFloat(QStringLiteral("Current Level")), 19.97f);

    // Restart and factory defaults send their command alone.
    const qsizetype services = LogMark();
    Click(ButtonOf(1353));
    Click(ButtonOf(1360));
    EXPECT_EQ(SentSince(services, 42), 1);
    EXPECT_EQ(SentSince(services, 138), 1);
    EXPECT_EQ(SentSince(services, 48), 0);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(N6PageTestTest, ATypedCurrentThatIsNoNumberSendsNothingAndIsNamed)
{
    StartWithN6(1);
    n6::CPageTest* page = Show();
    ASSERT_NE(page, nullptr);
    auto* level = Child<QComboBox>(page, 1163);
    const struct
    {
        QLineEdit* field;
        QPushButton* button;
        int command;
        const char* label;
    } fields[] = {
        {Child<QLineEdit>(page, 1104), ButtonOf(1105), 45, "Abgleich Nullpunkt 4 mA"},
        {Child<QLineEdit>(page, 1100), ButtonOf(1101), 46, "Abgleich Endwert 20 mA"},
        {level->lineEdit(), ButtonOf(1398), 40, "Vorgabe fester Ausgangswert"},
    };
    simulator.SetStoredValue(QStringLiteral("Current Level"), FloatBytes(7.0f));
    simulator.SetStoredValue(QStringLiteral("Fixed PV Current Level"), FloatBytes(7.0f));
    for (const auto& field : fields) {
        // In German "19.95" would be a span trim 5 % off, "10.5" a loop current of 10 mA.
        for (const char* text : {"19.95", "10.5", "zwei", "", "12abc", "1e999"}) {
            SCOPED_TRACE(std::string(field.label) + " \"" + text + "\"");
            TypeInto(field.field, QString::fromLatin1(text));
            simulator.ClearReceived();
            Click(field.button);
            EXPECT_TRUE(simulator.ReceivedCommands({field.command}).empty());
            const std::vector<std::string> boxes = TakeBoxTexts();
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].rfind(
                          std::string("Diese Werte wurden nicht an das Gerät geschickt:\n") + field.label + ": ", 0),
                      0u)
                << boxes[0];
            EXPECT_EQ(field.field->text(), QString::fromLatin1(text));
            EXPECT_EQ(field.field->palette().color(QPalette::Base), CHartControl::StateColor(HART_STATE_ERROR, true));
        }
    }
    EXPECT_EQ(StoredFloat(QStringLiteral("Current Level")), 7.0f);
    EXPECT_EQ(StoredFloat(QStringLiteral("Fixed PV Current Level")), 7.0f);
    SaveScreenshot(QStringLiteral("n6-test-page-refused-currents"), page);
    // Typed again, the field loses its mark, and a number in the screen's format goes out.
    TypeInto(fields[1].field, QStringLiteral("19,95"));
    EXPECT_NE(fields[1].field->palette().color(QPalette::Base), CHartControl::StateColor(HART_STATE_ERROR, true));
    Click(fields[1].button);
    EXPECT_TRUE(TakeBoxTexts().empty());
    EXPECT_FLOAT_EQ(StoredFloat(QStringLiteral("Current Level")), 19.95f);
}

TEST_F(N6PageTestTest, SelfTestAndAcknowledgeShowTheStatus)
{
    StartWithN6(0);
    n6::CPageTest* page = Show();
    ASSERT_NE(page, nullptr);
    simulator.SetAdditionalStatus(0, 0x03);
    Click(ButtonOf(1356));
    EXPECT_EQ(Lines(1440), QStringList({QStringLiteral("Nullpunkt nicht abgeglichen"),
                                        QStringLiteral("Endwert nicht abgeglichen")}));
    EXPECT_TRUE(Lines(1157).isEmpty());

    simulator.SetAdditionalStatus(0, 0x80);
    simulator.SetAdditionalStatus(2, 0xF1); // bits 4 to 7 of the switch bytes show nothing
    const qsizetype mark = LogMark();
    Click(ButtonOf(1110));
    EXPECT_EQ(SentSince(mark, 167), 1);
    EXPECT_EQ(Lines(1157), QStringList({QStringLiteral("Das Gerät wurde neu gestartet")}));
    EXPECT_EQ(Lines(1440), QStringList({QStringLiteral("Grenzwert B1 aktiv")}));
    // A read-all shows it as well.
    simulator.SetAdditionalStatus(0, 0);
    simulator.SetAdditionalStatus(1, 0x40);
    simulator.SetAdditionalStatus(2, 0);
    ReadAll();
    EXPECT_EQ(Lines(1157), QStringList({QStringLiteral("Der erste Stützpunkt liegt nicht bei 0 %")}));
    EXPECT_TRUE(Lines(1440).isEmpty());
    EXPECT_TRUE(m_notifier.boxes.empty());
    SaveScreenshot(QStringLiteral("n6-test"));

    // A status that cannot be read is unknown, not the last one and not a healthy device.
    simulator.SetAdditionalStatus(0, 0x01);
    Click(ButtonOf(1356));
    ASSERT_FALSE(Lines(1440).isEmpty());
    simulator.SetResponseCodeOf(48, 32);
    ReadAll();
    simulator.SetResponseCodeOf(48, 0);
    EXPECT_EQ(m_notifier.boxes.size(), 1u);
    const QStringList unknown = {QStringLiteral("Status unbekannt (Lesen fehlgeschlagen)")};
    EXPECT_EQ(Lines(1440), unknown);
    EXPECT_EQ(Lines(1157), unknown);
}

TEST_F(N6PageTestTest, ASelfTestWhoseStatusReadFailsShowsTheStatusUnknown)
{
    const struct
    {
        const char* language;
        const char* unknown;
    } cases[] = {{"de", "Status unbekannt (Lesen fehlgeschlagen)"}, {"en", "Status unknown (read failed)"}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.language);
        if (row.language != cases[0].language)
            Restart();
        theN6App.SetLanguage(QString::fromLatin1(row.language));
        StartWithN6(0);
        ASSERT_NE(Show(), nullptr);
        simulator.SetAdditionalStatus(0, 0x00);
        simulator.SetResponseCodeOf(48, 32);
        const qsizetype mark = LogMark();
        Click(ButtonOf(1356));
        simulator.SetResponseCodeOf(48, 0);
        EXPECT_EQ(SentSince(mark, 41), 1);
        EXPECT_EQ(SentSince(mark, 48), 1);
        const QStringList unknown = {QString::fromUtf8(row.unknown)};
        EXPECT_EQ(Lines(1440), unknown);
        EXPECT_EQ(Lines(1157), unknown);
        if (row.language == cases[1].language)
            SaveScreenshot(QStringLiteral("n6-test-status-unknown"));
        m_notifier.boxes.clear();
    }
}

TEST_F(N6PageTestTest, AFailedSelfTestStillShowsTheStatus)
{
    StartWithN6(0);
    // The device finds a fault in its self test.
    simulator.SetResponseCodeOf(41, 9);
    n6::CPageTest* page = Show();
    ASSERT_NE(page, nullptr);
    simulator.SetAdditionalStatus(0, 0x04);
    const qsizetype mark = LogMark();
    Click(ButtonOf(1356));
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_TRUE(
        m_notifier.boxes[0].text.startsWith(QStringLiteral("Der Befehl hat folgenden Fehler zurückgeliefert:\n")));
    EXPECT_TRUE(m_notifier.boxes[0].text.contains(QStringLiteral("Selbsttest")))
        << m_notifier.boxes[0].text.toStdString();
    EXPECT_EQ(m_notifier.boxes[0].caption, QStringLiteral("Fehler"));
    EXPECT_EQ(SentSince(mark, 48), 1);
    EXPECT_EQ(Lines(1157), QStringList({QStringLiteral("Keine Temperaturkompensation")}));
}

TEST_F(N6PageTestTest, ButtonsFollowTheCommandsAccessLevels)
{
    // The shipped description gives the trims and the factory defaults level 1.
    const struct
    {
        int level;
        bool trims;
    } cases[] = {{0, false}, {1, true}};
    for (const auto& row : cases) {
        SCOPED_TRACE(row.level);
        if (row.level > 0)
            Restart();
        StartWithN6(row.level);
        ASSERT_NE(Show(), nullptr);
        for (int id : {1105, 1101, 1360})
            EXPECT_EQ(ButtonOf(id)->isEnabled(), row.trims) << id;
        for (int id : {1398, 1397, 1353, 1356, 1110})
            EXPECT_TRUE(ButtonOf(id)->isEnabled()) << id;
    }
}

TEST_F(N6PageTestTest, WithoutADriverEveryButtonSaysSo)
{
    ASSERT_NO_FATAL_FAILURE(StartWithSilentDevice(0));
    n6::CPageTest* page = Show();
    ASSERT_NE(page, nullptr);
    for (int id : {1398, 1397, 1105, 1101, 1353, 1356, 1360, 1110}) {
        SCOPED_TRACE(id);
        Click(ButtonOf(id));
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        EXPECT_EQ(m_notifier.boxes[0].text, QStringLiteral("Dar HART-Modul ist nicht initialisiert."));
        EXPECT_EQ(m_notifier.boxes[0].caption, QStringLiteral("Fehler"));
        m_notifier.boxes.clear();
    }
    EXPECT_TRUE(Lines(1440).isEmpty());
    EXPECT_TRUE(Lines(1157).isEmpty());
}

TEST_F(N6PageTestTest, EnglishLabels)
{
    theN6App.SetLanguage(QStringLiteral("en"));
    StartWithN6(1);
    ASSERT_NE(Show(), nullptr);
    EXPECT_EQ(ButtonOf(1398)->text(), QStringLiteral("On"));
    EXPECT_EQ(ButtonOf(1356)->text(), QStringLiteral("Self test"));
    EXPECT_EQ(Child<QLabel>(Module()->Page(N6_PAGE_TEST), 1158)->text(), QStringLiteral("Error messages:"));
    EXPECT_EQ(Module()->Page(N6_PAGE_TEST)->GetPageName(QStringLiteral("en")), QStringLiteral("Test"));
    SaveScreenshot(QStringLiteral("n6-test-en"));
    // A value held back is named in English too.
    TypeInto(Child<QLineEdit>(Module()->Page(N6_PAGE_TEST), 1100), QStringLiteral("two"));
    Click(ButtonOf(1101));
    const std::vector<std::string> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("These values were not sent to the device:\nSpan trim 20 mA: Not a number: type a number "
                             "such as 12",
                             0),
              0u)
        << boxes[0];
}

} // namespace
