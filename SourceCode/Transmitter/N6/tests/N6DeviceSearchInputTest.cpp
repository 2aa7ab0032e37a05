// A click or key given on a page while the window thread searches the device waits in the queue
// until the search is over: it was given for the device before, and nothing of it reaches the
// device found, against hartsim on COM 1 with its record of requests read back.

#include <QComboBox>
#include <QLineEdit>
#include <QToolBar>
#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "MainStatusBar.h"
#include "N6PageFixture.h"
#include "RecordingNotifier.h"
#include "WidgetInput.h"
#include "XInput.h"
#include "XServer.h"

namespace {

class N6DeviceSearchInputTest : public CN6PageFixture
{
protected:
    // A and B answer on the same line, one after the other: same maker and type, ids of their own.
    void Identify(std::uint8_t id)
    {
        const std::uint8_t deviceId[3] = {id, id, id};
        simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, deviceId);
    }
    // The action runs once the window thread takes its queue again: in the search that runs now,
    // a click or key the user gave meanwhile.
    void WhileTheSearchRuns(std::function<void()> action)
    {
        m_acted = false;
        QMetaObject::invokeMethod(
            qApp,
            [this, action = std::move(action)] {
                m_acted = true;
                action();
            },
            Qt::QueuedConnection);
    }
    QWidget* ToolBarButton(int id) { return Page().ToolBar()->widgetForAction(Page().ToolBar()->GetButton(id)); }

    bool m_acted = false;
};

// Runs an action once, as the first box is answered, on the window thread itself.
class CAtTheFirstBox final : public CBoxActingNotifier
{
public:
    CAtTheFirstBox(CRecordingNotifier& record, std::function<void()> action)
        : CBoxActingNotifier(record), m_action(std::move(action))
    {
    }
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override
    {
        if (const std::function<void()> action = std::exchange(m_action, nullptr))
            action();
        return m_record.MessageBox(text, caption, flags);
    }

private:
    std::function<void()> m_action;
};

TEST_F(N6DeviceSearchInputTest, InputGivenWhileTheDeviceIsSearchedReachesNoDevice)
{
    constexpr int kClick = 0;
    const struct
    {
        const char* name;
        N6PageRole page;
        int control; // 0: the tool bar's "Daten schreiben"
        int key;     // the key pressed on the control, or a click
        int command;
        int clickedOnA = 0; // a button the user clicked on A before
    } cases[] = {
        {"Test: Ein", N6_PAGE_TEST, 1398, kClick, 40},
        {"Test: zero trim", N6_PAGE_TEST, 1105, kClick, 45},
        {"Test: span trim", N6_PAGE_TEST, 1101, kClick, 46},
        {"Test: Neustart", N6_PAGE_TEST, 1353, kClick, 42},
        {"Test: Neustart by its key", N6_PAGE_TEST, 1353, Qt::Key_Space, 42},
        {"Test: the fixed output value by a key, the loop test on", N6_PAGE_TEST, 1163, Qt::Key_Down, 40, 1398},
        {"Test: Standardwerte", N6_PAGE_TEST, 1360, kClick, 138},
        {"Test: Selbsttest", N6_PAGE_TEST, 1356, kClick, 41},
        {"Test: Fehlermeldungen quittieren", N6_PAGE_TEST, 1110, kClick, 167},
        {"Werk: Werkseinstellungen", N6_PAGE_FACTORY, 1359, kClick, 139},
        {"Ausgangsgrößen: counter Reset", N6_PAGE_OUTPUT_VALUES, 1137, kClick, 137},
        {"Ausgangsgrößen: counter Stop", N6_PAGE_OUTPUT_VALUES, 1139, kClick, 136},
        {"Linearisierung: Beginn", N6_PAGE_LINEARIZATION, 1375, kClick, 143},
        {"Prozessbedingungen: Daten schreiben", N6_PAGE_PROCESS_CONDITIONS, 0, kClick, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            Restart();
        Identify(0x0A);
        ASSERT_NO_FATAL_FAILURE(StartWithN6(2));
        ReadAll();
        CN6Page* page = ShowPage<CN6Page>(c.page);
        if (c.control == 0)
            TypeInto(Child<QLineEdit>(page, kTag), QStringLiteral("FOR-A"));
        if (c.clickedOnA != 0)
            Click(Child<QAbstractButton>(page, c.clickedOnA));
        QWidget* target =
            c.control == 0 ? ToolBarButton(CPageTransmitter::ID_WRITE_ALL) : Child<QWidget>(page, c.control);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isEnabled());
        TakeBoxTexts();

        Identify(0x0B);
        simulator.ClearReceived();
        WhileTheSearchRuns([&] {
            if (c.key == kClick) {
                QTest::mouseClick(target, Qt::LeftButton);
            } else {
                target->setFocus();
                QTest::keyClick(target, static_cast<Qt::Key>(c.key));
            }
        });
        ClickToolBar(CPageTransmitter::ID_HART_INIT);
        ProcessEvents();
        ASSERT_TRUE(m_acted);
        EXPECT_EQ(simulator.ReceivedCommands({c.command}), std::vector<int>())
            << testing::PrintToString(simulator.ReceivedCommands());
        EXPECT_EQ(simulator.ReceivedCommands({0, 166}), (std::vector<int>{0, 166}));
    }
}

// The search over, the page takes clicks again, for the device it shows now.
TEST_F(N6DeviceSearchInputTest, AClickAfterTheSearchGoesToTheDeviceFound)
{
    Identify(0x0A);
    ASSERT_NO_FATAL_FAILURE(StartWithN6(2));
    CN6Page* page = ShowPage<CN6Page>(N6_PAGE_TEST);
    Identify(0x0B);
    simulator.ClearReceived();
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    TakeBoxTexts();
    Click(Child<QPushButton>(page, 1353));
    EXPECT_EQ(simulator.ReceivedCommands({42}), std::vector<int>{42});
    EXPECT_TRUE(TakeBoxTexts().empty());
}

} // namespace

namespace {

// A recording of A on the Factory page, and its button clicked while B is searched: the file
// keeps A's rows, gets none of B, and no recording runs for B.
TEST_F(N6DeviceSearchInputTest, ARecordingClickedInTheSearchKeepsTheRowsOfTheDeviceBefore)
{
    const struct
    {
        const char* name;
        bool stopBefore; // the user stopped A's recording before the change
    } cases[] = {{"Stop clicked in the search", false}, {"Start clicked in the search", true}};
    const QString file = QStringLiteral("recA.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            Restart();
        Identify(0x0A);
        simulator.SetPrimaryVariable(12.0f, 50.0f);
        ASSERT_NO_FATAL_FAILURE(StartWithN6(2));
        CN6Page* factory = ShowPage<CN6Page>(N6_PAGE_FACTORY);
        auto* record = Child<QPushButton>(factory, 1377);
        TypeInto(Child<QLineEdit>(factory, 1161), file);
        Click(record);
        ASSERT_TRUE(record->isChecked());
        WaitForLines(file, 3);
        if (c.stopBefore)
            Click(record);
        const QStringList rowsOfA = FileLines(file);
        ASSERT_GE(rowsOfA.size(), 3);
        TakeBoxTexts();

        Identify(0x0B);
        simulator.SetPrimaryVariable(7.5f, 33.0f);
        WhileTheSearchRuns([&] { QTest::mouseClick(record, Qt::LeftButton); });
        ClickToolBar(CPageTransmitter::ID_HART_INIT);
        ProcessEvents();
        ASSERT_TRUE(m_acted);
        EXPECT_FALSE(record->isChecked());
        EXPECT_EQ(record->text(), QStringLiteral("Start"));
        // B is polled for the page shown, into no file.
        WaitForPolls(2);
        const QStringList rows = FileLines(file);
        EXPECT_EQ(rows.mid(0, rowsOfA.size()), rowsOfA);
        for (const QString& row : rows.mid(1))
            EXPECT_EQ(row.split(QLatin1Char(',')).mid(1, 2), rowsOfA.value(1).split(QLatin1Char(',')).mid(1, 2))
                << row.toStdString();
    }
}

} // namespace

namespace {

// Under the box of a failed "Selbsttest" another device is found: the status read that follows
// the command was for the device before, and the new one gets none of it.
TEST_F(N6DeviceSearchInputTest, TheStatusReadAfterACommandIsOfTheDeviceItWasGivenFor)
{
    Identify(0x0A);
    ASSERT_NO_FATAL_FAILURE(StartWithN6(2));
    CN6Page* page = ShowPage<CN6Page>(N6_PAGE_TEST);
    TakeBoxTexts();
    simulator.SetResponseCodeOf(41, 9);
    CAtTheFirstBox notifier(m_notifier, [this] {
        Identify(0x0B);
        simulator.ClearReceived();
        Page().ToolBar()->GetButton(CPageTransmitter::ID_HART_INIT)->trigger();
    });
    {
        const CScopedNotifier scoped(&notifier);
        Click(Child<QPushButton>(page, 1356));
    }
    EXPECT_FALSE(TakeBoxTexts().empty());
    EXPECT_EQ(simulator.ReceivedCommands({0, 166}), (std::vector<int>{0, 166}));
    EXPECT_EQ(simulator.ReceivedCommands({41, 48}), std::vector<int>())
        << testing::PrintToString(simulator.ReceivedCommands());
}

} // namespace

namespace {

// The program on an X server of the test's own; a person's clicks and keys come by XTEST from
// another connection while the window thread waits for the new device's answer in the search.
class N6DeviceSearchDisplayTest : public N6DeviceSearchInputTest
{
protected:
    static constexpr std::uint32_t kSpace = 0x20;
    static constexpr int kZeroCurrent = 1104;

    // The main window active on the display, and the person at it.
    void AtTheDisplay()
    {
        Dialog().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog()));
        m_person = std::make_unique<CXInput>(qEnvironmentVariable("DISPLAY"));
        ASSERT_TRUE(m_person->IsOpen());
        m_sentinelAt = Centre(Dialog().StatusBar());
        m_sentinel = std::make_unique<CClickCounter>();
    }
    static QPoint Centre(const QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }
    // The input goes on the device's thread when the search asks for the command: the window
    // thread waits for the answer meanwhile.
    void WhenTheSearchAsks(int command, std::function<void(CXInput&)> input)
    {
        auto given = std::make_shared<std::atomic<bool>>(false);
        simulator.SetBeforeAnswer([this, command, given, input = std::move(input)](std::uint8_t asked) {
            if (asked == command && !given->exchange(true))
                input(*m_person);
        });
    }
    // The person clicks "HART Initialisieren"; the search has run once the new device is logged into.
    void SearchFromTheToolBar()
    {
        m_person->Click(Centre(ToolBarButton(CPageTransmitter::ID_HART_INIT)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !simulator.ReceivedCommands({166}).empty(); }, 120000));
    }
    // Everything given so far has been read: a click on the status bar, given after it, arrived.
    void AllInputRead()
    {
        simulator.SetBeforeAnswer({});
        // The status bar shows texts of the search by now: whichever part lies under the click.
        QWidget* bar = Dialog().StatusBar();
        bar->installEventFilter(m_sentinel.get());
        for (QWidget* part : bar->findChildren<QWidget*>())
            part->installEventFilter(m_sentinel.get());
        const int before = m_sentinel->clicks;
        m_person->Click(m_sentinelAt);
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_sentinel->clicks > before; }, 120000));
        ProcessEvents();
    }
    void TearDown() override
    {
        simulator.SetBeforeAnswer({});
        m_sentinel.reset();
        N6DeviceSearchInputTest::TearDown();
    }

    std::unique_ptr<CXInput> m_person;
    std::unique_ptr<CClickCounter> m_sentinel;
    QPoint m_sentinelAt;
};

TEST_F(N6DeviceSearchDisplayTest, InputGivenWhileTheDeviceIsSearchedReachesNoDevice)
{
    OSR_RUN_ON_AN_X_SERVER_OF_ITS_OWN();
    enum Input { kClick, kSpace, kSpaceHeld };
    const struct
    {
        const char* name;
        N6PageRole page;
        int control;
        Input input;
        std::initializer_list<int> commands; // what the control sends
        int askedWhenGiven = 0;              // the search's request the input is given in
        bool inTheLastBox = false;           // given as the box of discarded changes is answered
    } cases[] = {
        {"Test: Neustart", N6_PAGE_TEST, 1353, kClick, {42}},
        {"Test: Neustart, clicked while the search logs in", N6_PAGE_TEST, 1353, kClick, {42}, 166},
        {"Test: Neustart, clicked at the search's last box", N6_PAGE_TEST, 1353, kClick, {42}, 0, true},
        {"Test: Neustart by Space at the search's last box", N6_PAGE_TEST, 1353, kSpace, {42}, 0, true},
        {"Test: Neustart by Space", N6_PAGE_TEST, 1353, kSpace, {42}},
        {"Test: Space held on Neustart across the search", N6_PAGE_TEST, 1353, kSpaceHeld, {42}},
        {"Test: Standardwerte", N6_PAGE_TEST, 1360, kClick, {138}},
        {"Test: Selbsttest", N6_PAGE_TEST, 1356, kClick, {41, 48}},
        {"Test: Fehlermeldungen quittieren", N6_PAGE_TEST, 1110, kClick, {167}},
        {"Ausgangsgrößen: counter Reset", N6_PAGE_OUTPUT_VALUES, 1137, kClick, {137}},
        {"Ausgangsgrößen: counter Stop", N6_PAGE_OUTPUT_VALUES, 1139, kClick, {136}},
        {"Ausgangsgrößen: counter Stop by Space", N6_PAGE_OUTPUT_VALUES, 1139, kSpace, {136}},
        {"Linearisierung: Beginn", N6_PAGE_LINEARIZATION, 1375, kClick, {143}},
        {"Werk: Werkseinstellungen", N6_PAGE_FACTORY, 1359, kClick, {139}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            Restart();
        Identify(0x0A);
        ASSERT_NO_FATAL_FAILURE(StartWithN6(2));
        CN6Page* page = ShowPage<CN6Page>(c.page);
        ASSERT_NO_FATAL_FAILURE(AtTheDisplay());
        auto* target = Child<QAbstractButton>(page, c.control);
        ASSERT_NE(target, nullptr);
        ASSERT_TRUE(target->isEnabled());
        if (c.inTheLastBox)
            TypeInto(Child<QLineEdit>(page, kZeroCurrent), QStringLiteral("4,5"));
        target->setFocus();
        const QPoint at = Centre(target);
        TakeBoxTexts();

        Identify(0x0B);
        simulator.ClearReceived();
        const auto give = [&](CXInput& person) {
            if (c.input == kClick) {
                person.Click(at);
            } else {
                person.Key(kSpace, true);
                if (c.input == kSpace)
                    person.Key(kSpace, false);
            }
        };
        std::optional<CAtTheFirstBox> inTheBox;
        std::optional<CScopedNotifier> scoped;
        if (c.inTheLastBox) {
            // The input goes while the search's last box is answered, from another thread while
            // the window thread waits there: the program reads it only after the search's last step.
            inTheBox.emplace(m_notifier, [&] { std::thread([&] { give(*m_person); }).join(); });
            scoped.emplace(&*inTheBox);
        } else {
            WhenTheSearchAsks(c.askedWhenGiven, give);
        }
        ASSERT_NO_FATAL_FAILURE(SearchFromTheToolBar());
        scoped.reset();
        if (c.inTheLastBox) {
            EXPECT_FALSE(TakeBoxTexts().empty());
        }
        if (c.input == kSpaceHeld) {
            // The key repeats after the search, then is let go.
            m_person->Key(kSpace, true);
            m_person->Key(kSpace, true);
            m_person->Key(kSpace, false);
        }
        ASSERT_NO_FATAL_FAILURE(AllInputRead());
        EXPECT_EQ(simulator.ReceivedCommands(c.commands), std::vector<int>())
            << testing::PrintToString(simulator.ReceivedCommands());
        EXPECT_EQ(simulator.ReceivedCommands({0, 166}), (std::vector<int>{0, 166}));
    }
}

// Werk on A with its recording; the recording's button clicked on the display while B is
// searched: A's rows stay, no row of B is written, and no recording runs for B.
TEST_F(N6DeviceSearchDisplayTest, ARecordingClickedInTheSearchKeepsTheRowsOfTheDeviceBefore)
{
    OSR_RUN_ON_AN_X_SERVER_OF_ITS_OWN();
    const QString file = QStringLiteral("recA.csv");
    Identify(0x0A);
    simulator.SetPrimaryVariable(12.0f, 50.0f);
    ASSERT_NO_FATAL_FAILURE(StartWithN6(2));
    CN6Page* factory = ShowPage<CN6Page>(N6_PAGE_FACTORY);
    ASSERT_NO_FATAL_FAILURE(AtTheDisplay());
    auto* record = Child<QPushButton>(factory, 1377);
    TypeInto(Child<QLineEdit>(factory, 1161), file);
    Click(record);
    ASSERT_TRUE(record->isChecked());
    WaitForLines(file, 3);
    const QStringList rowsOfA = FileLines(file);
    const QPoint at = Centre(record);
    TakeBoxTexts();

    Identify(0x0B);
    simulator.SetPrimaryVariable(7.5f, 33.0f);
    WhenTheSearchAsks(0, [&](CXInput& person) { person.Click(at); });
    ClickToolBar(CPageTransmitter::ID_HART_INIT);
    ASSERT_NO_FATAL_FAILURE(AllInputRead());
    EXPECT_FALSE(record->isChecked());
    EXPECT_EQ(record->text(), QStringLiteral("Start"));
    // B is polled for the page shown, into no file.
    WaitForPolls(2);
    const QStringList rows = FileLines(file);
    EXPECT_EQ(rows.mid(0, rowsOfA.size()), rowsOfA);
    for (const QString& row : rows.mid(1))
        EXPECT_EQ(row.split(QLatin1Char(',')).mid(1, 2), rowsOfA.value(1).split(QLatin1Char(',')).mid(1, 2))
            << row.toStdString();
}

// Space pressed twice to close the search's box of discarded changes: the first closes the box,
// the second, given once the search is over, presses no button for the device found.
TEST_F(N6DeviceSearchDisplayTest, ASecondKeyForTheSearchsBoxPressesNoButtonForTheDeviceFound)
{
    OSR_RUN_ON_AN_X_SERVER_OF_ITS_OWN();
    Identify(0x0A);
    ASSERT_NO_FATAL_FAILURE(StartWithN6(2));
    CN6Page* page = ShowPage<CN6Page>(N6_PAGE_TEST);
    ASSERT_NO_FATAL_FAILURE(AtTheDisplay());
    TypeInto(Child<QLineEdit>(page, kZeroCurrent), QStringLiteral("4,5"));
    Child<QAbstractButton>(page, 1353)->setFocus();
    TakeBoxTexts();

    Identify(0x0B);
    simulator.ClearReceived();
    ASSERT_NO_FATAL_FAILURE(SearchFromTheToolBar());
    const std::vector<std::string> boxes = TakeBoxTexts();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("Die Änderungen für das vorige Gerät", 0), 0u) << boxes[0];
    // The box closed, the main window has the keyboard again, as a desktop gives it back.
    Dialog().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Dialog()));
    m_person->Key(kSpace, true);
    m_person->Key(kSpace, false);
    ASSERT_NO_FATAL_FAILURE(AllInputRead());
    EXPECT_EQ(simulator.ReceivedCommands({42}), std::vector<int>())
        << testing::PrintToString(simulator.ReceivedCommands());
}

// A command of a page runs on the window thread while it waits for the device's answer: a click
// given meanwhile was given on the page as it stood before, and is not carried out after it.
TEST_F(N6DeviceSearchDisplayTest, AClickGivenWhileACommandRunsIsNotCarriedOutAfterIt)
{
    OSR_RUN_ON_AN_X_SERVER_OF_ITS_OWN();
    const struct
    {
        const char* name;
        int clicked; // the button clicked first, and its command
        int command;
        int meanwhile; // the button clicked while that command waits for its answer
        std::initializer_list<int> commands;
    } cases[] = {
        {"Selbsttest clicked again while it runs", 1356, 41, 1356, {41}},
        {"Neustart clicked while Selbsttest runs", 1356, 41, 1353, {41, 42}},
        {"Standardwerte clicked while the errors are acknowledged", 1110, 167, 1360, {167, 138}},
    };
    Identify(0x0A);
    ASSERT_NO_FATAL_FAILURE(StartWithN6(2));
    CN6Page* page = ShowPage<CN6Page>(N6_PAGE_TEST);
    ASSERT_NO_FATAL_FAILURE(AtTheDisplay());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QPoint at = Centre(Child<QWidget>(page, c.meanwhile));
        simulator.ClearReceived();
        WhenTheSearchAsks(c.command, [at](CXInput& person) { person.Click(at); });
        m_person->Click(Centre(Child<QWidget>(page, c.clicked)));
        ASSERT_TRUE(QTest::qWaitFor([&] { return !simulator.ReceivedCommands({c.command}).empty(); }, 120000));
        ASSERT_NO_FATAL_FAILURE(AllInputRead());
        EXPECT_EQ(simulator.ReceivedCommands(c.commands), std::vector<int>{c.command})
            << testing::PrintToString(simulator.ReceivedCommands());
        TakeBoxTexts();
    }
}

// "Daten Lesen" with its progress window: "Abbruch" clicked on the display while a record waits
// for its answer ends the read after it.
TEST_F(N6DeviceSearchDisplayTest, TheReadsProgressWindowTakesACancelGivenWhileARecordRuns)
{
    OSR_RUN_ON_AN_X_SERVER_OF_ITS_OWN();
    Identify(0x0A);
    ASSERT_NO_FATAL_FAILURE(StartWithN6(2));
    ShowPage<CN6Page>(N6_PAGE_TEST);
    ASSERT_NO_FATAL_FAILURE(AtTheDisplay());
    // The records read, without the poll's.
    const auto reads = [&] {
        const std::vector<int> all = simulator.ReceivedCommands();
        return std::count_if(all.begin(), all.end(), [](int command) { return command != 3; });
    };
    simulator.ClearReceived();
    ReadAll();
    const auto all = reads();
    ASSERT_GT(all, 6);
    TakeBoxTexts();

    simulator.ClearReceived();
    CWhenDone cancel(2, [this](QProgressDialog& dialog) {
        const QPoint at = Centre(dialog.findChild<QPushButton*>());
        auto given = std::make_shared<std::atomic<bool>>(false);
        simulator.SetBeforeAnswer([this, at, given](std::uint8_t) {
            if (!given->exchange(true))
                m_person->Click(at);
        });
    });
    ReadAll();
    ASSERT_TRUE(cancel.done);
    ASSERT_NO_FATAL_FAILURE(AllInputRead());
    EXPECT_LT(reads(), all);
}

} // namespace
