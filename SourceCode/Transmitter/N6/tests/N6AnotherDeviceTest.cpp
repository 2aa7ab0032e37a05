// Another device identified where one was read, served by the plug-in or not: nothing any page
// showed or collected of the one before stays, against hartsim on COM 1 with its record of
// requests read back.

#include <QLabel>
#include <QPlainTextEdit>
#include <algorithm>

#include "HartEdit.h"
#include "HartMultiLineEdit.h"
#include "N6PageFixture.h"
#include "N6PageLinearization.h"

namespace {

// The status of B1 and B2 on the Output limits page, by flow and counter.
constexpr int kLimitStatus[] = {1174, 1182, 1124, 1132};
constexpr int kWarnings = 1440, kErrors = 1157, kLinearizationFullScale = 1335, kCaptureMode = 1284, kProgress = 1270;
// Every command of the description that changes the device.
const std::initializer_list<int> kDeviceWrites = {6,   17,  18,  34,  44,  53,  59,  135, 143, 145, 147,
                                                  150, 152, 154, 155, 157, 159, 164, 166, 201, 203};

struct Swap
{
    const char* name;
    std::uint8_t type;
};
constexpr Swap kSwaps[] = {{"another device of the type", CN6Transmitter::kDeviceType}, {"a device not served", 99}};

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
        TakeBoxTexts();
    }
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
        auto* fullScale = On<CHartEdit>(N6_PAGE_LINEARIZATION, kLinearizationFullScale);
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
        EXPECT_TRUE(simulator.ReceivedCommands(kDeviceWrites).empty())
            << testing::PrintToString(simulator.ReceivedCommands());
    }
}

} // namespace
