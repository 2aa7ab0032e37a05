/*
 * Tests the lookup tables and the module state that keeps database updates and calculations apart.
 * The table tests fill the vectors directly and check every lookup twice: first by linear search,
 * then after Reindex. They also show that a vector grown after indexing is searched again until
 * the next Reindex. The state tests drive BeginUpdate/EndUpdate and
 * BeginCalculation/EndCalculation from one or several threads, using promises to fix the order in
 * which each thread reaches its call. After each step they check ActiveCalculationsCount,
 * UpdateRunningCount and DatabaseStatus.
 */
#include <atomic>
#include <chrono>
#include <future>
#include <gtest/gtest.h>
#include <thread>

#include "CoreModuleState.h"
#include "CoreTables.h"

TEST(CoreTablesTest, LookupsReturnTheFirstMatchByPosition)
{
    CCoreTables tables;
    // Positions 1 and 2 share Id 7 but differ in ConeId, so the ConeId of the returned record
    // shows which one the lookup chose: the first by position.
    tables.Devices.resize(3);
    tables.Devices[0].Id = 5;
    tables.Devices[1].Id = 7;
    tables.Devices[1].ConeId = 1;
    tables.Devices[2].Id = 7;
    tables.Devices[2].ConeId = 2;
    tables.AruTables.resize(2);
    // The two names differ only in case. The lookups below expect "ARU_METAL" to find position 1
    // and "aru_metal" to find nothing, so name matching is case-sensitive.
    tables.AruTables[0].TableName = "Aru_Metal";
    tables.AruTables[1].TableName = "ARU_METAL";
    tables.DeviceFamilies.resize(1);
    tables.DeviceFamilies[0].DeviceFamily = 3;
    tables.Curves.resize(1);
    tables.Curves[0].TemperatureCorrectionTypeId = 2;

    // Appends a copy of position 1, which creates a duplicate name at position 2. FindAruTable
    // must still return position 1.
    tables.AruTables.push_back(tables.AruTables[1]);
    // Only device 1 is linked to an ARU table and a family. Devices 0 and 2 keep their defaults,
    // so AruTableOf and FamilyOf return nullptr for them.
    tables.Devices[1].ARU_Table = "ARU_METAL";
    tables.Devices[1].DeviceFamily = 3;

    // The same answers by search and, once indexed, from the index.
    for (const bool indexed : {false, true}) {
        SCOPED_TRACE(indexed ? "indexed" : "searched");
        // Reindex runs only on the second pass, so the first pass exercises the plain search with
        // no index built.
        if (indexed)
            tables.Reindex();
        ASSERT_NE(tables.FindDevice(7), nullptr);
        EXPECT_EQ(tables.FindDevice(7)->ConeId, 1);
        EXPECT_EQ(tables.FindDevice(8), nullptr);
        EXPECT_EQ(tables.FindAruTable("ARU_METAL"), &tables.AruTables[1]);
        EXPECT_EQ(tables.FindAruTable("aru_metal"), nullptr);
        EXPECT_EQ(tables.FindDeviceFamily(3), &tables.DeviceFamilies[0]);
        EXPECT_EQ(tables.FindCurve(2), &tables.Curves[0]);
        EXPECT_EQ(tables.FindCurve(1), nullptr);
        EXPECT_EQ(tables.AruTableOf(tables.Devices[1]), &tables.AruTables[1]);
        EXPECT_EQ(tables.AruTableOf(tables.Devices[0]), nullptr);
        EXPECT_EQ(tables.FamilyOf(tables.Devices[1]), &tables.DeviceFamilies[0]);
        EXPECT_EQ(tables.FamilyOf(tables.Devices[2]), nullptr);
    }
    // Family 3's position list holds only device 1; a family without devices gives a non-null
    // empty list, not nullptr.
    ASSERT_NE(tables.DevicePositionsOfFamily(3), nullptr);
    EXPECT_EQ(*tables.DevicePositionsOfFamily(3), std::vector<int>{1});
    EXPECT_TRUE(tables.DevicePositionsOfFamily(4)->empty());

    // A table that grows is searched again until it is indexed anew.
    tables.Devices.push_back(tables.Devices[0]);
    tables.Devices.back().Id = 8;
    // The index is stale after the push_back, yet FindDevice still finds the new device at the
    // back, so lookups do not trust an index whose table has grown.
    EXPECT_EQ(tables.FindDevice(8), &tables.Devices.back());
    // Unlike FindDevice, DevicePositionsOfFamily has no search fallback and returns nullptr until
    // the next Reindex.
    EXPECT_EQ(tables.DevicePositionsOfFamily(3), nullptr);

    // Clear empties all four tables and drops the index, so Id 5, found before, is gone.
    tables.Clear();
    EXPECT_EQ(tables.DeviceCount() + tables.AruTableCount() + tables.DeviceFamilyCount() + tables.CurveCount(), 0);
    EXPECT_EQ(tables.FindDevice(5), nullptr);
}

TEST(CoreModuleStateTest, RefusalRulesKeepUpdatesAndCalculationsApart)
{
    CCoreModuleState state;
    // Before any update has completed, a calculation is refused with the reason and is not
    // counted.
    EXPECT_EQ(state.BeginCalculation(), CCoreModuleState::DatabaseNotInitialized);
    EXPECT_EQ(state.ActiveCalculationsCount(), 0);

    ASSERT_TRUE(state.BeginUpdate());
    // Only one update may run at a time; the second BeginUpdate is refused while the first is
    // open.
    EXPECT_FALSE(state.BeginUpdate());
    EXPECT_EQ(state.BeginCalculation(), CCoreModuleState::DatabaseUpdateInProgress);
    // EndUpdate(true) marks the tables as loaded, so DatabaseStatus becomes 1 and calculations are
    // accepted from then on.
    state.EndUpdate(true);
    EXPECT_EQ(state.DatabaseStatus(), 1);

    ASSERT_EQ(state.BeginCalculation(), CCoreModuleState::CalculationCounted);
    EXPECT_EQ(state.ActiveCalculationsCount(), 1);
    // An update is refused while a calculation is counted.
    EXPECT_FALSE(state.BeginUpdate());
    state.EndCalculation();
    EXPECT_EQ(state.ActiveCalculationsCount(), 0);

    ASSERT_TRUE(state.BeginUpdate());
    // Beginning an update sets DatabaseStatus to 0 at once. A failed EndUpdate leaves it at 0 and
    // still releases the update slot.
    EXPECT_EQ(state.DatabaseStatus(), 0);
    state.EndUpdate(false);
    EXPECT_EQ(state.DatabaseStatus(), 0);
    EXPECT_EQ(state.UpdateRunningCount(), 0);
}

TEST(CoreTablesTest, TheFirstFamilyWhoseMaskMatchesAVNumber)
{
    CCoreTables tables;
    const std::pair<std::int32_t, const char*> families[] = {
        {1, "GA2?-K*"}, {0, "GA25*"}, {2, "GA25*"}, {3, "GA*"}, {4, "?A*"}, {5, "MA25"}, {6, ""},
    };
    for (const auto& [id, mask] : families) {
        DeviceFamilyRecord& family = tables.DeviceFamilies.emplace_back();
        family.DeviceFamily = id;
        family.VNumberMask = QString::fromLatin1(mask);
    }
    const std::pair<const char*, int> cases[] = {
        {"GA25-K1", 0}, {"GA25-W1", 2}, {"GA2", 3}, {"GA", 3}, {"MA25", 4}, {"XB", 6}, {"", 6},
    };
    for (const bool indexed : {false, true}) {
        if (indexed)
            tables.Reindex();
        for (const auto& [vNumber, position] : cases)
            EXPECT_EQ(tables.FindFamilyPositionForVNumber(QString::fromLatin1(vNumber)), position)
                << vNumber << (indexed ? " indexed" : " searched");
    }
}

// Calls of different clients run at the same time: an update waits for the calculations that
// run in other threads when it comes (none starts meanwhile) and is refused only when they
// outlast the wait.
TEST(CoreModuleStateTest, AnUpdateWaitsForTheCalculationsOfOtherThreads)
{
    CCoreModuleState state;
    ASSERT_TRUE(state.BeginUpdate());
    state.EndUpdate(true);
    std::promise<void> counted;
    std::promise<void> ending;
    // The calculation thread stays counted until `ending` is set, which keeps an active
    // calculation in place for the update checks below.
    std::thread calculation([&] {
        EXPECT_EQ(state.BeginCalculation(), CCoreModuleState::CalculationCounted);
        counted.set_value();
        ending.get_future().wait();
        state.EndCalculation();
    });
    counted.get_future().wait();
    // CountsOwnCalculation is per thread: the main thread has counted nothing, although a
    // calculation is active.
    EXPECT_FALSE(CCoreModuleState::CountsOwnCalculation()) << "counted by the other thread";
    // The 1 ms wait expires while the other thread's calculation runs, so the update is refused,
    // frees its slot and leaves the loaded status at 1.
    EXPECT_FALSE(state.BeginUpdate(std::chrono::milliseconds(1))) << "the calculation outlasts the wait";
    EXPECT_EQ(state.UpdateRunningCount(), 0);
    EXPECT_EQ(state.DatabaseStatus(), 1);

    std::atomic<bool> began = false;
    std::thread update([&] { began = state.BeginUpdate(std::chrono::minutes(5)); });
    // Spins until the update thread has registered, so the calls below see an update that is
    // already waiting.
    while (state.UpdateRunningCount() == 0)
        std::this_thread::yield();
    // With this 1 ms wait the calculation below gives up rather than blocking the test. The
    // pending update, begun with its own five-minute wait, still begins once the calculation ends.
    state.SetUpdateWait(std::chrono::milliseconds(1));
    EXPECT_EQ(state.BeginCalculation(), CCoreModuleState::DatabaseUpdateInProgress) << "none starts meanwhile";
    EXPECT_EQ(state.DatabaseStatus(), 1);
    ending.set_value();
    calculation.join();
    update.join();
    EXPECT_TRUE(began);
    // The update has begun, so status is 0 until EndUpdate completes it.
    EXPECT_EQ(state.DatabaseStatus(), 0);
    state.EndUpdate(true);
}

// A calculation of another client that comes while an update waits or loads waits for its end
// and goes on with the tables it loaded (counted before any next update can begin); one
// nested in a calculation the thread counts is counted at once; a failed load or an update
// that outlasts the wait leaves it uncounted, with the reason.
TEST(CoreModuleStateTest, ACalculationWaitsForTheUpdateThatRunsWhenItComes)
{
    CCoreModuleState state;
    ASSERT_TRUE(state.BeginUpdate());
    state.EndUpdate(true);

    // Runs one calculation while another thread's update is open. The calculation must still be
    // blocked at the zero-length wait_for, and it returns only after EndUpdate(complete). On
    // success it checks, while counted, that the tables are loaded, that updates are refused and
    // that a nested call is counted.
    const auto calculateDuring = [&state](bool complete) {
        std::promise<void> updating;
        std::promise<void> loaded;
        std::thread update([&] {
            EXPECT_TRUE(state.BeginUpdate());
            updating.set_value();
            loaded.get_future().wait();
            state.EndUpdate(complete);
        });
        updating.get_future().wait();
        std::future<CCoreModuleState::CalculationStart> calculation = std::async(std::launch::async, [&state] {
            const CCoreModuleState::CalculationStart start = state.BeginCalculation();
            if (start == CCoreModuleState::CalculationCounted) {
                // Counted with the tables loaded: no update begins before it ends.
                EXPECT_EQ(state.DatabaseStatus(), 1);
                EXPECT_FALSE(state.BeginUpdate());
                EXPECT_EQ(state.BeginCalculation(), CCoreModuleState::CalculationCounted) << "nested";
                // Two EndCalculation calls match the outer and the nested count, which brings the
                // count back to 0.
                state.EndCalculation();
                state.EndCalculation();
            }
            return start;
        });
        EXPECT_EQ(calculation.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
        loaded.set_value();
        update.join();
        return calculation.get();
    };
    EXPECT_EQ(calculateDuring(true), CCoreModuleState::CalculationCounted);
    EXPECT_EQ(state.ActiveCalculationsCount(), 0);
    // A failed load leaves the calculation that waited for it uncounted, with
    // DatabaseNotInitialized as the reason.
    EXPECT_EQ(calculateDuring(false), CCoreModuleState::DatabaseNotInitialized);
    EXPECT_EQ(state.ActiveCalculationsCount(), 0);

    // An update that waits for another thread's calculation: a nested calculation of that
    // thread is counted at once, a new one of a third thread waits until the update gave up.
    ASSERT_TRUE(state.BeginUpdate());
    state.EndUpdate(true);
    std::promise<void> counted;
    std::promise<void> nest;
    // The outer calculation stays counted while the update waits for it. Its nested
    // BeginCalculation must be counted at once: if it waited for that update, the outer call could
    // not end, and neither thread could go on.
    std::thread outer([&] {
        ASSERT_EQ(state.BeginCalculation(), CCoreModuleState::CalculationCounted);
        counted.set_value();
        nest.get_future().wait();
        EXPECT_EQ(state.BeginCalculation(), CCoreModuleState::CalculationCounted) << "covered by the outer count";
        state.EndCalculation();
        state.EndCalculation();
    });
    counted.get_future().wait();
    std::future<bool> update =
        std::async(std::launch::async, [&state] { return state.BeginUpdate(std::chrono::minutes(5)); });
    while (state.UpdateRunningCount() == 0)
        std::this_thread::yield();
    nest.set_value();
    outer.join();
    // Both counts ended, so the five-minute update begins.
    ASSERT_TRUE(update.get());
    state.SetUpdateWait(std::chrono::milliseconds(1));
    std::thread late([&state] {
        // A new calculation from a third thread waits 1 ms for the running update and is refused.
        EXPECT_EQ(state.BeginCalculation(), CCoreModuleState::DatabaseUpdateInProgress) << "outlasted the wait";
    });
    late.join();
    state.EndUpdate(true);
    EXPECT_EQ(state.ActiveCalculationsCount(), 0);
}
