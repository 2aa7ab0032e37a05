// Another device identified where one was read, served by the plug-in or not: nothing any page
// showed or collected of the one before stays, against hartsim on COM 1 with its record of
// requests read back.

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <algorithm>
#include <functional>

#include "HartEdit.h"
#include "HartMultiLineEdit.h"
#include "N6DialogItems.h"
#include "N6PageFixture.h"
#include "N6PageLinearization.h"
#include "RecordingNotifier.h"

namespace {

// The status of B1 and B2 on the Output limits page, by flow and counter.
constexpr int kLimitStatus[] = {1174, 1182, 1124, 1132};
constexpr int kWarnings = 1440, kErrors = 1157, kCaptureMode = 1284, kProgress = 1270;

struct Swap
{
    const char* name;
    std::uint8_t type;
};
constexpr Swap kSwaps[] = {{"another device of the type", CN6Transmitter::kDeviceType}, {"a device not served", 99}};

// The boxes are recorded, and the pages are looked at while each one is open.
class CLookUnderBoxNotifier final : public CBoxActingNotifier
{
public:
    CLookUnderBoxNotifier(CRecordingNotifier& record, std::function<void()> look)
        : CBoxActingNotifier(record), m_look(std::move(look))
    {
    }
    int MessageBox(const QString& text, const QString& caption, unsigned flags) override
    {
        m_look();
        return m_record.MessageBox(text, caption, flags);
    }

private:
    std::function<void()> m_look;
};

class N6AnotherDeviceTest : public CN6PageFixture
{
protected:
    template <typename T>
    T* On(N6PageRole role, int id)
    {
        return Child<T>(Module()->Page(role), id);
    }
    std::string List(int id) { return On<QPlainTextEdit>(N6_PAGE_TEST, id)->toPlainText().toStdString(); }
    std::string LimitStatus(int id)
    {
        return On<CHartMultiLineEdit>(N6_PAGE_OUTPUT_LIMITS, id)->toPlainText().toStdString();
    }
    // B answers at A's place: same maker, the type of the case, an id of its own.
    void IdentifyB(std::uint8_t type)
    {
        const std::uint8_t other[3] = {0x0B, 0x0B, 0x0B};
        simulator.SetIdentity(0x26, type, other);
        ClickToolBar(CPageTransmitter::ID_HART_INIT);
        m_lastBoxes = TakeBoxTexts();
    }
    // The boxes of the last IdentifyB.
    std::vector<std::string> m_lastBoxes;
};

TEST_F(N6AnotherDeviceTest, NothingAPageShowedOfTheDeviceBeforeStays)
{
    for (const Swap& swap : kSwaps) {
        SCOPED_TRACE(swap.name);
        if (&swap != kSwaps)
            Restart();
        // A: zero and FRAM, ROM and table errors; B1 a flow limit above its limit, B2 a counter
        // limit over it; a full scale that is no number.
        simulator.SetAdditionalStatus(0, 0x61);
        simulator.SetAdditionalStatus(1, 0x01);
        simulator.SetAdditionalStatus(2, 0x03);
        simulator.SetAdditionalStatus(3, 0x09);
        simulator.SetStoredValue(QStringLiteral("Function"), QByteArray(1, 1), 1);
        simulator.SetStoredValue(QStringLiteral("Function"), QByteArray(1, 2), 2);
        simulator.SetStoredValue(QStringLiteral("FS Calibration Value"), QByteArray::fromHex("7fc00000"));
        ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_OUTPUT_LIMITS, kOutputLimitsButton));
        ReadAll();
        ASSERT_TRUE(TakeBoxTexts().empty());
        const std::string errors = List(kErrors);
        ASSERT_EQ(std::count(errors.begin(), errors.end(), '\n'), 3) << errors;
        ASSERT_NE(List(kWarnings).find("Grenzwert B1 aktiv"), std::string::npos) << List(kWarnings);
        ASSERT_EQ(LimitStatus(1174).rfind("Grenzwert B1 aktiv", 0), 0u) << LimitStatus(1174);
        ASSERT_EQ(LimitStatus(1132).rfind("Grenzwert B2 aktiv", 0), 0u) << LimitStatus(1132);
        auto* fullScale = On<CHartEdit>(N6_PAGE_LINEARIZATION, kFullScale);
        ASSERT_EQ(fullScale->placeholderText(), QStringLiteral("Nicht verfügbar"));
        ShowPage<CN6Page>(N6_PAGE_TEST);

        // B: no status bit, both switches counter limits, a full scale of 50.
        for (int byte = 0; byte < 4; ++byte)
            simulator.SetAdditionalStatus(byte, 0);
        simulator.SetStoredValue(QStringLiteral("Function"), QByteArray(1, 2), 1);
        simulator.SetStoredValue(QStringLiteral("FS Calibration Value"), FloatBytes(50.0f));
        IdentifyB(swap.type);
        SaveScreenshot(QStringLiteral("n6-test-after-another-device"), Module()->Page(N6_PAGE_TEST));
        const auto nothingOfA = [&] {
            EXPECT_EQ(List(kWarnings), "");
            EXPECT_EQ(List(kErrors), "");
            for (int id : kLimitStatus) {
                EXPECT_EQ(LimitStatus(id), "") << id;
                EXPECT_EQ(On<CHartMultiLineEdit>(N6_PAGE_OUTPUT_LIMITS, id)->GetState(), HART_STATE_NORMAL) << id;
            }
            EXPECT_EQ(fullScale->placeholderText().toStdString(), "");
        };
        nothingOfA();
        EXPECT_EQ(fullScale->text(), QString());

        // Read, B shows its own: nothing set, its full scale.
        ReadAll();
        EXPECT_TRUE(TakeBoxTexts().empty());
        nothingOfA();
        EXPECT_EQ(fullScale->text(), swap.type == CN6Transmitter::kDeviceType ? QStringLiteral("50,0") : QString());
    }
}

// An average taken on the Linearization page when B takes A's place ends without a value: a
// "*" clicked then starts afresh, and nothing of A's currents reaches B's table or B.
TEST_F(N6AnotherDeviceTest, AnAverageRunningWhenAnotherDeviceIsIdentifiedEndsWithoutAValue)
{
    for (const Swap& swap : kSwaps) {
        SCOPED_TRACE(swap.name);
        if (&swap != kSwaps)
            Restart();
        ASSERT_NO_FATAL_FAILURE(StartWithPage(1, N6_PAGE_LINEARIZATION, kLinearizationButton));
        auto* page = static_cast<n6::CPageLinearization*>(&CurrentPage());
        ReadAll();
        ASSERT_TRUE(TakeBoxTexts().empty());
        auto* row3 = Control<CHartEdit>(1213 + 2);
        auto* capture = Control<QPushButton>(1271 + 2);
        auto* progress = Control<QLabel>(kProgress);
        PickInList(Control<QComboBox>(kCaptureMode), QStringLiteral("Durchschnitt"));
        simulator.SetPrimaryVariable(20.0f, 0.0f);
        Click(capture);
        ASSERT_TRUE(page->IsAveraging());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !progress->text().isEmpty(); }, 30000));

        simulator.SetPrimaryVariable(4.0f, 0.0f);
        IdentifyB(swap.type);
        EXPECT_FALSE(page->IsAveraging());
        EXPECT_FALSE(page->IsCyclicRunning());
        EXPECT_EQ(progress->text(), QString());
        ProcessEvents();
        EXPECT_EQ(progress->text(), QString());

        Click(capture);
        EXPECT_EQ(row3->text(), QString());
        EXPECT_EQ(row3->GetState(), HART_STATE_NORMAL);
        // The average begun on B ends unused.
        PickInList(Control<QComboBox>(kCaptureMode), QStringLiteral("Normal"));
        EXPECT_FALSE(page->IsAveraging());
        simulator.ClearReceived();
        WriteAll();
        EXPECT_EQ(TakeBoxTexts().size(), 1u);
        EXPECT_TRUE(simulator.ReceivedCommands(kChangingCommands).empty())
            << testing::PrintToString(simulator.ReceivedCommands());
    }
}

// The loop test left on at A, and A's values recorded on the Factory page or averaged on the
// Linearization page: when B answers, the recording is closed, the average ended and every poll
// halted before the loop-test note opens, and no row or reading of B reaches the file or the
// screen, under the note or after it. B is searched for, or found by the poll that lost A.
TEST_F(N6AnotherDeviceTest, TheWorkOfTheDeviceBeforeEndsBeforeAnyBoxOfTheChange)
{
    const struct
    {
        const char* name;
        N6PageRole page;
        std::uint8_t type;
        bool foundByThePoll;
    } cases[] = {
        {"recording, B served", N6_PAGE_FACTORY, CN6Transmitter::kDeviceType, false},
        {"recording, B not served", N6_PAGE_FACTORY, 99, false},
        {"recording, B found by the poll", N6_PAGE_FACTORY, CN6Transmitter::kDeviceType, true},
        {"average, B served", N6_PAGE_LINEARIZATION, CN6Transmitter::kDeviceType, false},
        {"average, B not served", N6_PAGE_LINEARIZATION, 99, false},
        {"average, B found by the poll", N6_PAGE_LINEARIZATION, CN6Transmitter::kDeviceType, true},
    };
    const auto isLoopTestNote = [](const QString& box) {
        return box.startsWith(QStringLiteral("Der Schleifentest konnte nicht beendet werden: "));
    };
    const QString file = QStringLiteral("recA.csv");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            Restart();
        const std::uint8_t a[3] = {0x0A, 0x0A, 0x0A};
        simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, a);
        simulator.SetPrimaryVariable(12.0f, 50.0f);
        ASSERT_NO_FATAL_FAILURE(StartWithN6(2));
        CN6Page* test = ShowPage<CN6Page>(N6_PAGE_TEST);
        auto* level = Child<QComboBox>(test, 1163);
        PickInList(level, level->itemText(5));
        auto* loopOn = Child<QPushButton>(test, 1398);
        Click(loopOn);
        ASSERT_TRUE(loopOn->isChecked());
        CN6Page* factory = Module()->Page(N6_PAGE_FACTORY);
        auto* record = Child<QPushButton>(factory, 1377);
        auto* linearization = static_cast<n6::CPageLinearization*>(Module()->Page(N6_PAGE_LINEARIZATION));
        auto* progress = Child<QLabel>(linearization, kProgress);
        ShowPage<CN6Page>(c.page);
        if (c.page == N6_PAGE_FACTORY) {
            TypeInto(Child<QLineEdit>(factory, 1161), file);
            Click(record);
            ASSERT_TRUE(record->isChecked());
            WaitForLines(file, 3);
        } else {
            PickInList(Child<QComboBox>(linearization, kCaptureMode), QStringLiteral("Durchschnitt"));
            Click(Child<QPushButton>(linearization, 1271 + 2));
            ASSERT_TRUE(linearization->IsAveraging());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !progress->text().isEmpty(); }, 30000));
        }
        ASSERT_TRUE(TakeBoxTexts().empty());
        // A's values as recorded: B's differ in both.
        const QStringList rowsOfA = FileLines(file);
        const auto nothingOfB = [&](const char* when) {
            SCOPED_TRACE(when);
            const QStringList rows = FileLines(file);
            EXPECT_EQ(rows.mid(0, rowsOfA.size()), rowsOfA);
            for (const QString& row : rows.mid(1))
                EXPECT_EQ(row.split(QLatin1Char(',')).mid(1, 2), rowsOfA.value(1).split(QLatin1Char(',')).mid(1, 2))
                    << row.toStdString();
            EXPECT_EQ(progress->text(), QString());
            EXPECT_FALSE(linearization->IsAveraging());
        };

        int boxesSeen = 0;
        CLookUnderBoxNotifier notifier(m_notifier, [&] {
            ++boxesSeen;
            EXPECT_FALSE(record->isChecked());
            EXPECT_EQ(record->text(), QStringLiteral("Start"));
            for (int role = 0; role < N6_PAGE_ROLES; ++role) {
                const CN6Page* page = Module()->Page(static_cast<N6PageRole>(role));
                EXPECT_TRUE(!page || !page->IsCyclicRunning()) << role;
            }
            // What was posted meanwhile arrives, as under a box that waits for a click.
            ProcessEvents();
            nothingOfB("under a box");
        });
        const CScopedNotifier scoped(&notifier);
        const std::uint8_t other[3] = {0x0B, 0x0B, 0x0B};
        simulator.SetIdentity(0x26, c.type, other);
        simulator.SetPrimaryVariable(7.5f, 33.0f);
        if (c.foundByThePoll)
            ASSERT_TRUE(QTest::qWaitFor(
                [&] {
                    return std::any_of(m_notifier.boxes.begin(), m_notifier.boxes.end(),
                                       [&](const auto& box) { return isLoopTestNote(box.text); });
                },
                60000));
        else
            ClickToolBar(CPageTransmitter::ID_HART_INIT);
        ProcessEvents();
        const std::vector<std::string> boxes = TakeBoxTexts();
        EXPECT_EQ(std::count_if(boxes.begin(), boxes.end(),
                                [&](const std::string& box) { return isLoopTestNote(QString::fromStdString(box)); }),
                  1)
            << testing::PrintToString(boxes);
        EXPECT_EQ(boxesSeen, static_cast<int>(boxes.size()));
        // B served is polled for the page shown once the change is done, into no file.
        if (c.type == CN6Transmitter::kDeviceType && c.page == N6_PAGE_FACTORY)
            WaitForPolls(2);
        nothingOfB("after the boxes");
    }
}

// Nothing typed, read or not, at every level, B served or not: the change names no change, in
// German or English. A value typed is named, and it alone, also after a click on "Beginn",
// which went out at once.
TEST_F(N6AnotherDeviceTest, ADeviceChangeWithNothingTypedNamesNoChange)
{
    const struct
    {
        const char* name;
        const char* language;
        int level;
        bool read;
        std::uint8_t type;
        const char* dropped; // the beginning of the box of changes dropped
        const char* tag;     // the label of the tag
    } cases[] = {
        {"German, nothing read", "de", 2, false, CN6Transmitter::kDeviceType,
         "Die Änderungen für das vorige Gerät wurden nicht geschickt und sind verworfen:\n", "Kennzeichen"},
        {"English, nothing read", "en", 2, false, CN6Transmitter::kDeviceType,
         "The changes for the previous device were not sent and have been discarded:\n", "Tag"},
        {"German, read, level 1", "de", 1, true, CN6Transmitter::kDeviceType,
         "Die Änderungen für das vorige Gerät wurden nicht geschickt und sind verworfen:\n", "Kennzeichen"},
        {"English, read, level 0, not served", "en", 0, true, 99,
         "The changes for the previous device were not sent and have been discarded:\n", "Tag"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            Restart();
        theN6App.SetLanguage(QString::fromLatin1(c.language));
        const std::uint8_t a[3] = {0x01, 0x02, 0x03};
        simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, a);
        ASSERT_NO_FATAL_FAILURE(StartWithN6(c.level));
        if (c.read)
            ReadAll();
        // The user looks at every page.
        for (int role = 0; role < N6_PAGE_ROLES; ++role) {
            if (Module()->Page(static_cast<N6PageRole>(role)))
                ShowPage<CN6Page>(static_cast<N6PageRole>(role));
        }
        ASSERT_TRUE(TakeBoxTexts().empty());
        const auto droppedBoxes = [&] {
            std::vector<std::string> dropped;
            for (const std::string& box : TakeBoxTexts()) {
                if (box.rfind(c.dropped, 0) == 0)
                    dropped.push_back(box);
            }
            return dropped;
        };

        const std::uint8_t b[3] = {0x0B, 0x0B, 0x0B};
        simulator.SetIdentity(0x26, c.type, b);
        ClickToolBar(CPageTransmitter::ID_HART_INIT);
        EXPECT_EQ(droppedBoxes(), std::vector<std::string>());

        // Back at A, which is read; "Beginn" is clicked and the tag typed.
        simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, a);
        ClickToolBar(CPageTransmitter::ID_HART_INIT);
        EXPECT_EQ(droppedBoxes(), std::vector<std::string>());
        ReadAll();
        ShowPage<CN6Page>(N6_PAGE_LINEARIZATION);
        Click(Child<QAbstractButton>(Module()->Page(N6_PAGE_LINEARIZATION), 1375));
        ShowPage<CN6Page>(N6_PAGE_PROCESS_CONDITIONS);
        TypeInto(Child<QLineEdit>(Module()->Page(N6_PAGE_PROCESS_CONDITIONS), kTag), QStringLiteral("XY"));
        TakeBoxTexts();
        simulator.SetIdentity(0x26, c.type, b);
        ClickToolBar(CPageTransmitter::ID_HART_INIT);
        EXPECT_EQ(droppedBoxes(), std::vector<std::string>{std::string(c.dropped) + c.tag});
    }
}

} // namespace

// The Test page's fixed output value and its external readings were typed for the device before:
// another device found empties them, the change names those typed and not sent, and a click
// sends none of them to the new device.
TEST_F(N6AnotherDeviceTest, TheTestPagesTypedValuesGoWithTheDevice)
{
    constexpr int kLevel = 1163, kZeroReading = 1104, kSpanReading = 1100, kLoopOn = 1398, kZeroTrim = 1105,
                  kSpanTrim = 1101;
    const QString droppedBox =
        QStringLiteral("Die Änderungen für das vorige Gerät wurden nicht geschickt und sind verworfen:\n");
    const struct
    {
        const char* name;
        std::uint8_t type;
        bool typeLevel, typeZero, typeSpan;
        bool sendZero; // the zero trim clicked on A, which took it
    } cases[] = {
        {"nothing typed", CN6Transmitter::kDeviceType, false, false, false, false},
        {"all typed", CN6Transmitter::kDeviceType, true, true, true, false},
        {"the zero reading typed and sent, the span typed", CN6Transmitter::kDeviceType, false, true, true, true},
        {"all typed, B not served", 99, true, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (&c != cases)
            Restart();
        const std::uint8_t a[3] = {0x0A, 0x0A, 0x0A};
        simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, a);
        ASSERT_NO_FATAL_FAILURE(StartWithN6(1));
        CN6Page* test = ShowPage<CN6Page>(N6_PAGE_TEST);
        auto* level = Child<QComboBox>(test, kLevel);
        auto* zero = Child<QLineEdit>(test, kZeroReading);
        auto* span = Child<QLineEdit>(test, kSpanReading);
        QStringList expected;
        if (c.typeLevel) {
            TypeInto(level, QStringLiteral("14,0"));
            expected << n6::FieldLabel(level);
        }
        if (c.typeZero)
            TypeInto(zero, QStringLiteral("4,07"));
        if (c.sendZero) {
            Click(Child<QPushButton>(test, kZeroTrim));
            ASSERT_EQ(simulator.ReceivedCommands({45}), std::vector<int>{45});
        } else if (c.typeZero) {
            expected << n6::FieldLabel(zero);
        }
        if (c.typeSpan) {
            TypeInto(span, QStringLiteral("19,93"));
            expected << n6::FieldLabel(span);
        }
        ASSERT_TRUE(TakeBoxTexts().empty());

        IdentifyB(c.type);
        const std::vector<std::string> boxes = m_lastBoxes;
        std::vector<std::string> dropped;
        for (const std::string& box : boxes) {
            if (QString::fromStdString(box).startsWith(droppedBox))
                dropped.push_back(box);
        }
        EXPECT_EQ(dropped,
                  expected.isEmpty()
                      ? std::vector<std::string>()
                      : std::vector<std::string>{(droppedBox + expected.join(QLatin1Char('\n'))).toStdString()})
            << testing::PrintToString(boxes);
        EXPECT_EQ(level->currentText(), QString());
        EXPECT_EQ(zero->text(), QString());
        EXPECT_EQ(span->text(), QString());

        // Nothing typed for A goes to B.
        simulator.ClearReceived();
        for (int button : {kLoopOn, kZeroTrim, kSpanTrim})
            Click(Child<QPushButton>(test, button));
        TakeBoxTexts();
        EXPECT_EQ(simulator.ReceivedCommands({40, 45, 46}), std::vector<int>());
        // A change with nothing typed since names nothing.
        simulator.SetIdentity(0x26, CN6Transmitter::kDeviceType, a);
        ClickToolBar(CPageTransmitter::ID_HART_INIT);
        for (const std::string& box : TakeBoxTexts())
            EXPECT_FALSE(QString::fromStdString(box).startsWith(droppedBox)) << box;
    }
}
