#include <gtest/gtest.h>

#include "CoreModuleState.h"
#include "CoreTables.h"

TEST(CoreTablesTest, LookupsReturnTheFirstMatchByPosition)
{
    CCoreTables tables;
    tables.Devices.resize(3);
    tables.Devices[0].Id = 5;
    tables.Devices[1].Id = 7;
    tables.Devices[1].ConeId = 1;
    tables.Devices[2].Id = 7;
    tables.Devices[2].ConeId = 2;
    tables.AruTables.resize(2);
    tables.AruTables[0].TableName = "Aru_Metal";
    tables.AruTables[1].TableName = "ARU_METAL";
    tables.DeviceFamilies.resize(1);
    tables.DeviceFamilies[0].DeviceFamily = 3;
    tables.Curves.resize(1);
    tables.Curves[0].TemperatureCorrectionTypeId = 2;

    ASSERT_NE(tables.FindDevice(7), nullptr);
    EXPECT_EQ(tables.FindDevice(7)->ConeId, 1);
    EXPECT_EQ(tables.FindDevice(8), nullptr);
    EXPECT_EQ(tables.FindAruTable("ARU_METAL"), &tables.AruTables[1]);
    EXPECT_EQ(tables.FindAruTable("aru_metal"), nullptr);
    EXPECT_EQ(tables.FindDeviceFamily(3), &tables.DeviceFamilies[0]);
    EXPECT_EQ(tables.FindCurve(2), &tables.Curves[0]);
    EXPECT_EQ(tables.FindCurve(1), nullptr);

    tables.Clear();
    EXPECT_EQ(tables.DeviceCount() + tables.AruTableCount() + tables.DeviceFamilyCount() + tables.CurveCount(), 0);
    EXPECT_EQ(tables.FindDevice(5), nullptr);
}

TEST(CoreModuleStateTest, RefusalRulesKeepUpdatesAndCalculationsApart)
{
    CCoreModuleState state;
    EXPECT_EQ(state.BeginCalculation(), CCoreModuleState::DatabaseNotInitialized);
    EXPECT_EQ(state.ActiveCalculationsCount(), 0);

    ASSERT_TRUE(state.BeginUpdate());
    EXPECT_FALSE(state.BeginUpdate());
    EXPECT_EQ(state.BeginCalculation(), CCoreModuleState::DatabaseUpdateInProgress);
    state.EndUpdate(true);
    EXPECT_EQ(state.DatabaseStatus(), 1);

    ASSERT_EQ(state.BeginCalculation(), CCoreModuleState::CalculationCounted);
    EXPECT_EQ(state.ActiveCalculationsCount(), 1);
    EXPECT_FALSE(state.BeginUpdate());
    state.EndCalculation();
    EXPECT_EQ(state.ActiveCalculationsCount(), 0);

    ASSERT_TRUE(state.BeginUpdate());
    EXPECT_EQ(state.DatabaseStatus(), 0);
    state.EndUpdate(false);
    EXPECT_EQ(state.DatabaseStatus(), 0);
    EXPECT_EQ(state.UpdateRunningCount(), 0);
}
