// One selection run over every device family of the shipped selection database (water at
// 20 degrees Celsius, 1200 l/h), through the core program on a bus of the benchmark's own
// (the goal: under one second for the whole run).

#include <QCoreApplication>
#include <benchmark/benchmark.h>
#include <memory>

#include "BenchmarkRun.h"
#include "CoreOnPrivateBus.h"
#include "SelectionRun.h"
#include "SelectionSamples.h"

namespace {

CCoreOnPrivateBus* g_core = nullptr;

void BM_SelectionRunOverTheSampleFamilies(benchmark::State& state)
{
    if (!g_core || !g_core->IsReady()) {
        state.SkipWithError("no bus for the core");
        return;
    }
    COrderDocument document;
    document.New();
    SetWater(*document.GetCurrentCalculation(), 1200.0);
    if (!OpenShippedSelectionDatabase() || !TickSampleFamilies()) {
        state.SkipWithError("no families in the selection database");
        return;
    }
    CSelectionRun run(g_core->Creator(), document);
    run.ConnectCore(g_core->ProgramFolder());
    if (!run.Core()) {
        state.SkipWithError("no core");
        return;
    }
    std::size_t rows = 0;
    for (auto _ : state) {
        if (!run.RunSelectionCalculation() || run.Rows().empty())
            state.SkipWithError("the run found nothing");
        rows = run.Rows().size();
    }
    // Per family and per row: the run's time divided by these counts.
    state.counters["families"] = static_cast<double>(g_candidateMasks.size());
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["per_family"] =
        benchmark::Counter(static_cast<double>(g_candidateMasks.size()),
                           benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["per_row"] = benchmark::Counter(
        static_cast<double>(rows), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    run.DisconnectCore();
    CloseShippedSelectionDatabase();
}
BENCHMARK(BM_SelectionRunOverTheSampleFamilies)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    return RunBenchmarksWith(argc, argv, g_core);
}
