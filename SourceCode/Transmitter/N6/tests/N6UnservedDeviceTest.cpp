// A device of a type the plug-in does not serve (99) takes the place of one it serves, while a
// box of a device change is open or while the poll runs: that device gets nothing but the
// identification (command 0), against hartsim on COM 1 with its record of requests read back.

#include <QDeadlineTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <functional>

#include "HartMessages.h"
#include "N6PageFixture.h"
#include "RecordingNotifier.h"
#include "WindowMessage.h"

namespace {

constexpr std::uint8_t kUnservedType = 99;
constexpr std::uint8_t kIdA[3] = {0x01, 0x02, 0x03};
constexpr std::uint8_t kIdB[3] = {0x0B, 0x0B, 0x0B};
constexpr std::uint8_t kIdC[3] = {0x0C, 0x0C, 0x0C};
constexpr int kLoopOn = 1398, kLoopOff = 1397;
constexpr const char* kNotServed = "gerät wird vom aktuellen modul nicht unterstützt!";

// Records every box; while the first box that begins with the text is open, the action runs.
class CAtTheBoxNotifier final : public CBoxActingNotifier
{
public:
    CAtTheBoxNotifier(CRecordingNotifier& record, QString begins, std::function<void()> action)
        : CBoxActingNotifier(record), m_begins(std::move(begins)), m_action(std::move(action))
    {
    }
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override
    {
        const int answer = m_record.MessageBox(text, caption, flags);
        if (m_action && text.startsWith(m_begins))
            std::exchange(m_action, nullptr)();
        return answer;
    }
    bool Done() const { return !m_action; }

private:
    QString m_begins;
    std::function<void()> m_action;
};

class N6UnservedDeviceTest : public CN6PageFixture
{
protected:
    QPushButton* TestButton(int id) { return Child<QPushButton>(Module()->Page(N6_PAGE_TEST), id); }
    // C takes the line; its record begins now.
    void PutCOnTheLine()
    {
        simulator.SetIdentity(0x26, kUnservedType, kIdC);
        simulator.ClearReceived();
    }
    int BoxesBeginning(const char* text) const
    {
        const QStringList texts = m_notifier.Texts();
        return static_cast<int>(std::count_if(
            texts.begin(), texts.end(), [&](const QString& box) { return box.startsWith(QString::fromUtf8(text)); }));
    }
    // What C took, by command.
    std::string RecordOfC() const { return testing::PrintToString(simulator.ReceivedCommands()); }
    bool OnlyIdentified() const
    {
        const std::vector<int> commands = simulator.ReceivedCommands();
        return std::all_of(commands.begin(), commands.end(), [](int command) { return command == 0; });
    }
    // Test "Ein" at 11 mA, as the user presses it, once the change to C is done.
    void PressLoopTestOn()
    {
        ShowPage<CN6Page>(N6_PAGE_TEST);
        auto* level = Child<QComboBox>(Module()->Page(N6_PAGE_TEST), 1163);
        TypeInto(level->lineEdit(), QStringLiteral("11"));
        Click(TestButton(kLoopOn));
    }
};

// B takes A's place, and the change to B shows its box (changes dropped, or the loop test left
// on at A); while it is open C takes B's place, and the poll thread's news of it comes through.
// After OK on every box and Test "Ein", C has taken nothing but command 0: no login, no poll, no
// loop test.
TEST_F(N6UnservedDeviceTest, ADeviceNotServedThatAnswersUnderABoxOfADeviceChangeGetsOnlyCommandZero)
{
    const struct
    {
        const char* name;
        bool typed;    // "XY" typed into Kennzeichen
        bool loopTest; // "Ein" at A
        const char* box;
    } cases[] = {
        {"changes dropped", true, false, "Die Änderungen für das vorige Gerät wurden nicht geschickt"},
        {"loop test left on", false, true, "Der Schleifentest konnte nicht beendet werden"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name != cases[0].name)
            Restart();
        simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, kIdA);
        ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_PROCESS_CONDITIONS, kProcessConditionsButton));
        ReadAll();
        ASSERT_TRUE(TakeBoxTexts().empty());
        if (c.typed)
            TypeInto(Control<QLineEdit>(kTag), QStringLiteral("XY"));
        if (c.loopTest) {
            ShowPage<CN6Page>(N6_PAGE_TEST);
            Click(TestButton(kLoopOn));
            ASSERT_TRUE(TestButton(kLoopOn)->isChecked());
        }
        ASSERT_TRUE(TakeBoxTexts().empty());

        simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, kIdB);
        CAtTheBoxNotifier notifier(m_notifier, QString::fromUtf8(c.box), [this] {
            PutCOnTheLine();
            PostWindowMessage(&Page(), HartMessages().deviceReconnect, kUnservedType, 0);
            ProcessEvents();
        });
        {
            const CScopedNotifier scoped(&notifier);
            ClickToolBar(CPageTransmitter::ID_HART_INIT);
            ASSERT_TRUE(notifier.Done()) << m_notifier.Texts().join(" | ").toStdString();
            ASSERT_TRUE(QTest::qWaitFor([&] { return BoxesBeginning(kNotServed) > 0; }, 30000))
                << m_notifier.Texts().join(" | ").toStdString();
        }
        EXPECT_EQ(BoxesBeginning(kNotServed), 1);
        EXPECT_EQ(Module()->driver, nullptr);
        EXPECT_TRUE(Status().startsWith(QStringLiteral("HART-Gerät Typ [99] an COM1"))) << Status().toStdString();
        TakeBoxTexts();

        PressLoopTestOn();
        EXPECT_EQ(TakeBoxTexts(), std::vector<std::string>{"Dar HART-Modul ist nicht initialisiert."});
        EXPECT_FALSE(TestButton(kLoopOn)->isChecked());
        EXPECT_FALSE(simulator.ReceivedCommands().empty());
        EXPECT_TRUE(OnlyIdentified()) << RecordOfC();
    }
}

// The loop test is on at B when C takes its place: the poll thread that finds C sends it
// nothing but command 0 from then on, also while the window thread has not yet heard of it;
// after the change, Test "Ein" sends C nothing either.
TEST_F(N6UnservedDeviceTest, APollThatFindsADeviceNotServedSendsItOnlyCommandZero)
{
    simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, kIdB);
    ASSERT_NO_FATAL_FAILURE(StartWithN6(0));
    ShowPage<CN6Page>(N6_PAGE_TEST);
    Click(TestButton(kLoopOn));
    ASSERT_TRUE(TestButton(kLoopOn)->isChecked());
    ASSERT_TRUE(TakeBoxTexts().empty());

    // Between two polls.
    Module()->driver->LockCyclic(TRUE);
    PutCOnTheLine();
    Module()->driver->LockCyclic(FALSE);
    // The window thread is busy elsewhere: the poll thread finds C by itself and goes on
    // alone, for three requests to C.
    const QDeadlineTimer bound(30000);
    while (simulator.ReceivedCommands().size() < 3 && !bound.hasExpired())
        QThread::msleep(10);
    ASSERT_GE(simulator.ReceivedCommands().size(), 3u);
    EXPECT_TRUE(OnlyIdentified()) << RecordOfC();
    // "Aus" pressed before the window thread heard of C: meant for B, it does not go to C.
    QTest::mouseClick(TestButton(kLoopOff), Qt::LeftButton);
    const std::vector<std::string> refused = TakeBoxTexts();
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("ein anderes Gerät ist verbunden"), std::string::npos) << refused[0];
    EXPECT_TRUE(OnlyIdentified()) << RecordOfC();

    // The window thread hears of C: the module serves it not.
    ASSERT_TRUE(QTest::qWaitFor([&] { return BoxesBeginning(kNotServed) > 0; }, 30000))
        << m_notifier.Texts().join(" | ").toStdString();
    EXPECT_EQ(BoxesBeginning(kNotServed), 1);
    EXPECT_EQ(BoxesBeginning("Der Schleifentest konnte nicht beendet werden"), 1);
    EXPECT_EQ(Module()->driver, nullptr);
    TakeBoxTexts();
    PressLoopTestOn();
    EXPECT_EQ(TakeBoxTexts().size(), 1u);
    EXPECT_TRUE(OnlyIdentified()) << RecordOfC();
}

} // namespace
