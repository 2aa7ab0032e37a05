// CalculateRaw over the large synthetic device database (20,000 devices in 200 families):
// the time per device calculated, and per device of the table for one family's run.

#include <benchmark/benchmark.h>

#include "CoreDatabase.h"
#include "Ostrel32_CoreBase.h"
#include "ProgramFolder.h"

namespace {

// The synthetic tables, loaded once for all cases of this file.
struct SyntheticTables
{
    CCoreDatabase database;
    CCoreTables tables;
    bool loaded = false;

    SyntheticTables()
    {
        const QString path = OSR_SYNTHETIC_DEVICE_DATABASE;
        OverrideExecutablePathForTesting(path.left(path.lastIndexOf('/') + 1) + "Ostrel32_Core");
        CCoreModuleState::Instance().ResetForTesting();
        loaded = SUCCEEDED(database.Open()) &&
                 database.UpdateDatabase(tables, CCoreModuleState::Instance()) == S_OK;
        OverrideExecutablePathForTesting({});
    }
};

SyntheticTables& Synthetic()
{
    static SyntheticTables synthetic;
    return synthetic;
}

void Set(COstrel32_CoreBase& core, const char* name, Variant value)
{
    core.SetInputVariable(QString::fromUtf8(name), &value);
}

// Water at 22 degrees C and 3 bar; rows with errors kept so that every calculated device
// stays in the result.
void WaterInputs(COstrel32_CoreBase& core, const char* deviceId)
{
    core.ClearResults(nullptr);
    Set(core, "IsLiquid", Variant::FromBool(1));
    Set(core, "rho", Variant::FromDouble(0.998));
    Set(core, "eta", Variant::FromDouble(1.0));
    Set(core, "T", Variant::FromDouble(295.0));
    Set(core, "p", Variant::FromDouble(3.0));
    Set(core, "Qmax", Variant::FromDouble(1500.0));
    Set(core, "MaxDeviation", Variant::FromDouble(1000.0));
    Set(core, "WantErrors", Variant::FromBool(1));
    Set(core, "DeviceId", Variant::FromString(QString::fromUtf8(deviceId)));
    core.InitCalculation(nullptr);
}

int LiquidDeviceCount(const CCoreTables& tables, int family)
{
    int count = 0;
    for (const CoreDeviceRecord& device : tables.Devices)
        if (device.Liquid != 0 && device.Standard == 0 && (family == 0 || device.DeviceFamily == family))
            ++count;
    return count;
}

// Every liquid device of the table (about 13,000) in one run.
void BM_CalculateRawAllLiquidDevices(benchmark::State& state)
{
    SyntheticTables& synthetic = Synthetic();
    if (!synthetic.loaded) {
        state.SkipWithError("synthetic database cannot be loaded");
        return;
    }
    COstrel32_CoreBase core(synthetic.tables, synthetic.database);
    const int calculated = LiquidDeviceCount(synthetic.tables, 0);
    for (auto _ : state) {
        state.PauseTiming();
        WaterInputs(core, "");
        state.ResumeTiming();
        benchmark::DoNotOptimize(core.CalculateRaw(nullptr));
    }
    state.counters["devices"] = calculated;
    state.counters["time_per_device"] = benchmark::Counter(static_cast<double>(calculated),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalculateRawAllLiquidDevices)->Unit(benchmark::kMillisecond);

// One family chosen by its mask: the whole device table is scanned for its 100 devices.
void BM_CalculateRawOneFamily(benchmark::State& state)
{
    SyntheticTables& synthetic = Synthetic();
    if (!synthetic.loaded) {
        state.SkipWithError("synthetic database cannot be loaded");
        return;
    }
    COstrel32_CoreBase core(synthetic.tables, synthetic.database);
    const int calculated = LiquidDeviceCount(synthetic.tables, 2);
    for (auto _ : state) {
        state.PauseTiming();
        WaterInputs(core, "F002-00002");
        state.ResumeTiming();
        benchmark::DoNotOptimize(core.CalculateRaw(nullptr));
    }
    state.counters["devices"] = calculated;
    state.counters["time_per_table_device"] = benchmark::Counter(static_cast<double>(synthetic.tables.DeviceCount()),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalculateRawOneFamily)->Unit(benchmark::kMicrosecond);

} // namespace
