// UpdateDatabase on the large synthetic device database (20,000 devices, 200 families,
// 50 alpha-Ru tables).

#include <benchmark/benchmark.h>

#include "CoreDatabase.h"
#include "ProgramFolder.h"

namespace {

void BM_UpdateDatabase(benchmark::State& state)
{
    const QString path = OSR_SYNTHETIC_DEVICE_DATABASE;
    OverrideExecutablePathForTesting(path.left(path.lastIndexOf('/') + 1) + "Ostrel32_Core");
    CCoreDatabase database;
    CCoreTables tables;
    CCoreModuleState moduleState;
    if (FAILED(database.Open())) {
        state.SkipWithError("synthetic database cannot be opened");
        return;
    }
    for (auto _ : state) {
        if (database.UpdateDatabase(tables, moduleState) != S_OK) {
            state.SkipWithError("UpdateDatabase failed");
            break;
        }
        benchmark::DoNotOptimize(tables.Devices.data());
    }
    state.counters["devices"] = tables.DeviceCount();
    state.counters["alphaRuTables"] = tables.AruTableCount();
    state.SetItemsProcessed(state.iterations() * tables.DeviceCount());
}
BENCHMARK(BM_UpdateDatabase)->Unit(benchmark::kMillisecond);

} // namespace
