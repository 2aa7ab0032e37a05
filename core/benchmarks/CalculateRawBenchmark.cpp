// CalculateRaw on the synthetic device databases (SyntheticTables.h), each figure beside its
// yardstick in the same run:
// - every liquid device against a plain loop doing the same arithmetic (goal: ratio under 2);
// - the growth from 20,000 to 200,000 devices, the families growing with them (goal: an
//   exponent of at most 1.1);
// - a selection over every family's mask at 200,000 devices (goal: under 100 ms).

#include <benchmark/benchmark.h>

#include <cmath>

#include "AlphaRuArithmetic.h"
#include "Ostrel32_CoreBase.h"
#include "SyntheticTables.h"

namespace {

void Set(COstrel32_CoreBase& core, const char* name, Variant value)
{
    core.SetInputVariable(QString::fromUtf8(name), &value);
}

// Water at 22 degrees C and 3 bar; rows with errors kept so that every calculated device
// stays in the result.
constexpr double kRho = 0.998;
constexpr double kEta = 1.0;

void WaterInputs(COstrel32_CoreBase& core, const QString& deviceId)
{
    core.ClearResults(nullptr);
    Set(core, "IsLiquid", Variant::FromBool(1));
    Set(core, "rho", Variant::FromDouble(kRho));
    Set(core, "eta", Variant::FromDouble(kEta));
    Set(core, "T", Variant::FromDouble(295.0));
    Set(core, "p", Variant::FromDouble(3.0));
    Set(core, "Qmax", Variant::FromDouble(1500.0));
    Set(core, "MaxDeviation", Variant::FromDouble(1000.0));
    Set(core, "WantErrors", Variant::FromBool(1));
    Set(core, "DeviceId", Variant::FromString(deviceId));
    core.InitCalculation(nullptr);
}

bool Skipped(benchmark::State& state, const SyntheticTables& synthetic)
{
    if (synthetic.loaded)
        return false;
    state.SkipWithError("synthetic database cannot be loaded");
    return true;
}

// The yardstick: the same arithmetic per liquid device (float term, Ruppel number, the
// three alpha values and flows) on tables resolved beforehand, into plain rows.
struct PlainRow
{
    double alpha[3];
    double flow[3];
    std::int32_t errorCode;
};

struct PlainLoop
{
    std::vector<const CoreDeviceRecord*> devices;
    std::vector<const AruTableRecord*> tables;
    std::vector<PlainRow> rows;

    explicit PlainLoop(const CCoreTables& source)
    {
        for (const CoreDeviceRecord& device : source.Devices) {
            if (device.Liquid != 0 && device.Standard == 0) {
                devices.push_back(&device);
                tables.push_back(source.FindAruTable(device.ARU_Table));
            }
        }
        rows.resize(devices.size());
    }

    void Run()
    {
        for (std::size_t i = 0; i < devices.size(); ++i) {
            const CoreDeviceRecord& device = *devices[i];
            PlainRow& row = rows[i];
            row.errorCode = 0;
            const double floatTerm = std::sqrt(device.FloatMass * (1.0 - kRho / device.FloatDensity) * kRho);
            const double ruppel = kEta * 0.319 / floatTerm;
            CoreArithmetic::AruColumns columns;
            if (tables[i] == nullptr ||
                !CoreArithmetic::FindAruColumns(*tables[i], ruppel, false, columns, row.errorCode))
                continue;
            const double deltas[3] = {device.D_Max_Max, device.D_Max_Min, device.D_Min};
            for (int point = 0; point < 3; ++point) {
                row.alpha[point] = CoreArithmetic::AlphaAtDelta(columns, deltas[point], ruppel, row.errorCode);
                row.flow[point] = row.alpha[point] * device.FloatDiameter * floatTerm * 11.273957158962796;
            }
        }
        benchmark::DoNotOptimize(rows.data());
    }
};

// Seconds of one CalculateRaw over every liquid device (the inputs set beforehand).
double CalculateAll(COstrel32_CoreBase& core)
{
    WaterInputs(core, QString());
    return SecondsOf([&] { benchmark::DoNotOptimize(core.CalculateRaw(nullptr)); });
}

// The core and the plain loop in turn, so that a drifting machine moves both alike;
// "ratio" is the median core time over the median loop time.
void BM_CalculateRawAgainstPlainLoop(benchmark::State& state)
{
    SyntheticTables& synthetic = Synthetic(state.range(0));
    if (Skipped(state, synthetic))
        return;
    COstrel32_CoreBase core(synthetic.tables, synthetic.database);
    PlainLoop plain(synthetic.tables);
    std::vector<double> coreTimes;
    std::vector<double> plainTimes;
    for (auto _ : state) {
        coreTimes.push_back(CalculateAll(core));
        plainTimes.push_back(SecondsOf([&] { plain.Run(); }));
        state.SetIterationTime(coreTimes.back());
    }
    const double devices = static_cast<double>(plain.devices.size());
    state.counters["devices"] = devices;
    state.counters["core_ns_per_device"] = Median(coreTimes) / devices * 1e9;
    state.counters["plain_ns_per_device"] = Median(plainTimes) / devices * 1e9;
    state.counters["ratio"] = Median(coreTimes) / Median(plainTimes);
}
BENCHMARK(BM_CalculateRawAgainstPlainLoop)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// The time per device at 20,000 and at 200,000 devices in turn; "exponent" is the growth of
// the whole run's time with the device count (1 for linear).
void BM_CalculateRawGrowth(benchmark::State& state)
{
    SyntheticTables& small = Synthetic(0);
    SyntheticTables& large = Synthetic(1);
    if (Skipped(state, small) || Skipped(state, large))
        return;
    COstrel32_CoreBase smallCore(small.tables, small.database);
    COstrel32_CoreBase largeCore(large.tables, large.database);
    std::vector<double> smallTimes;
    std::vector<double> largeTimes;
    for (auto _ : state) {
        smallTimes.push_back(CalculateAll(smallCore));
        largeTimes.push_back(CalculateAll(largeCore));
        state.SetIterationTime(largeTimes.back());
    }
    const double growth = Median(largeTimes) / Median(smallTimes);
    const double size = static_cast<double>(large.tables.DeviceCount()) / small.tables.DeviceCount();
    state.counters["exponent"] = std::log(growth) / std::log(size);
}
BENCHMARK(BM_CalculateRawGrowth)->UseManualTime()->Unit(benchmark::kMillisecond);

// One family chosen by its mask, in the middle of the table.
void BM_CalculateRawOneFamily(benchmark::State& state)
{
    SyntheticTables& synthetic = Synthetic(state.range(0));
    if (Skipped(state, synthetic))
        return;
    COstrel32_CoreBase core(synthetic.tables, synthetic.database);
    const DeviceFamilyRecord& family = synthetic.tables.DeviceFamilies[synthetic.tables.DeviceFamilyCount() / 2 + 1];
    const QString mask = family.VNumberMask.left(family.VNumberMask.indexOf('*'));
    for (auto _ : state) {
        state.PauseTiming();
        WaterInputs(core, mask);
        state.ResumeTiming();
        benchmark::DoNotOptimize(core.CalculateRaw(nullptr));
    }
}
BENCHMARK(BM_CalculateRawOneFamily)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// A selection over every family: each family's mask in turn, as the selection program runs
// them (clear, inputs, InitCalculation, CalculateRaw).
void BM_CalculateRawEveryFamily(benchmark::State& state)
{
    SyntheticTables& synthetic = Synthetic(state.range(0));
    if (Skipped(state, synthetic))
        return;
    COstrel32_CoreBase core(synthetic.tables, synthetic.database);
    QStringList masks;
    for (const DeviceFamilyRecord& family : synthetic.tables.DeviceFamilies)
        masks << family.VNumberMask.left(family.VNumberMask.indexOf('*'));
    std::size_t rows = 0;
    for (auto _ : state) {
        rows = 0;
        for (const QString& mask : masks) {
            WaterInputs(core, mask);
            rows += static_cast<std::size_t>(core.CalculateRaw(nullptr));
        }
    }
    state.counters["families"] = masks.size();
    state.counters["rows"] = static_cast<double>(rows);
}
BENCHMARK(BM_CalculateRawEveryFamily)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
