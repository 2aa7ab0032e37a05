// Round trips to the core program on a bus of the benchmark's own: one core call against
// the bus's plain Ping to the same process (the goal: a core call costs at most 1.5 Pings),
// and the calls of one conversion calculation of the calibration program (about 180).

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

#include "CoreBusContract.h"
#include "CoreClient.h"
#include "FlowTable.h"
#include "PrivateBus.h"
#include "Process.h"

namespace {

// A bus of the benchmark's own with the core registered for activation, and one client with
// an object.
class CBenchmarkBus
{
public:
    CBenchmarkBus()
    {
        if (!m_bus.IsRunning())
            return;
        RunProcess(QStringLiteral(CORE_PROGRAM), {"-RegServer"}, 30000);
        m_connection = m_bus.Connect();
        client = std::make_unique<CoreClient>(m_connection);
        if (!client->Create())
            return;
        Variant var;
        client->UpdateDatabase(var);
        m_ping = QDBusMessage::createMethodCall(client->CoreBusName(), QStringLiteral("/"),
                                                QStringLiteral("org.freedesktop.DBus.Peer"), QStringLiteral("Ping"));
    }

    ~CBenchmarkBus() { client.reset(); }

    bool Ready() const { return client && client->IsCreated(); }
    bool Ping() { return m_connection.call(m_ping).type() == QDBusMessage::ReplyMessage; }

    std::unique_ptr<CoreClient> client;

private:
    // The core that the bus starts inherits the registry folder: moved before the bus.
    CScopedTestRegistry m_registry;
    CPrivateBus m_bus;
    QDBusConnection m_connection{QString()};
    QDBusMessage m_ping;
};

CBenchmarkBus* g_bus = nullptr;

bool Skip(benchmark::State& state)
{
    if (g_bus && g_bus->Ready())
        return false;
    state.SkipWithError("the core could not be created");
    return true;
}

void BM_PlainPing(benchmark::State& state)
{
    if (Skip(state))
        return;
    for (auto _ : state)
        if (!g_bus->Ping())
            state.SkipWithError("Ping failed");
}
BENCHMARK(BM_PlainPing)->UseRealTime();

void BM_CoreCallGetDatabaseStatus(benchmark::State& state)
{
    if (Skip(state))
        return;
    Variant var;
    for (auto _ : state)
        benchmark::DoNotOptimize(g_bus->client->GetDatabaseStatus(var));
}
BENCHMARK(BM_CoreCallGetDatabaseStatus)->UseRealTime();

void BM_CoreCallSetInputVariable(benchmark::State& state)
{
    if (Skip(state))
        return;
    Variant var = Variant::FromDouble(1000.0);
    for (auto _ : state)
        benchmark::DoNotOptimize(g_bus->client->SetInputVariable(QStringLiteral("Qmax"), var));
}
BENCHMARK(BM_CoreCallSetInputVariable)->UseRealTime();

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + values.size() / 2;
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// A Ping and a core call in turn, so that a machine whose speed drifts moves both alike;
// "ratio" is the median core call over the median Ping (the goal: at most 1.5).
void BM_CoreCallAgainstPing(benchmark::State& state)
{
    if (Skip(state))
        return;
    using Clock = std::chrono::steady_clock;
    std::vector<double> pings;
    std::vector<double> calls;
    Variant var;
    for (auto _ : state) {
        const auto start = Clock::now();
        g_bus->Ping();
        const auto middle = Clock::now();
        benchmark::DoNotOptimize(g_bus->client->GetDatabaseStatus(var));
        const auto end = Clock::now();
        pings.push_back(std::chrono::duration<double, std::micro>(middle - start).count());
        calls.push_back(std::chrono::duration<double, std::micro>(end - middle).count());
    }
    const double ping = Median(pings);
    state.counters["ping_us"] = ping;
    state.counters["call_us"] = Median(calls);
    state.counters["ratio"] = ping > 0.0 ? Median(calls) / ping : 0.0;
}
BENCHMARK(BM_CoreCallAgainstPing)->UseRealTime();

// Calls that failed in the last run; a run with failures measures something else.
int g_failedCalls = 0;

void Count(HRESULT hr)
{
    if (FAILED(hr))
        ++g_failedCalls;
}

// The inputs of one medium, as the calibration program sets them (21 names).
int SetMedium(CoreClient& core, double rho, double eta, double temperature)
{
    const std::pair<const char*, Variant> inputs[] = {
        {"IsLiquid", Variant::FromBool(1)},
        {"IsVolumeFlow", Variant::FromBool(0)},
        {"IsStandardVolumeFlow", Variant::FromBool(0)},
        {"Qmax", Variant::FromDouble(1000.0)},
        {"QmaxTransformed", Variant::FromDouble(0.0)},
        {"rho", Variant::FromDouble(rho)},
        {"IsRhoStandard", Variant::FromBool(0)},
        {"eta", Variant::FromDouble(eta)},
        {"p", Variant::FromDouble(1.013)},
        {"T", Variant::FromDouble(temperature)},
        {"kappa", Variant::FromDouble(1.0)},
        {"QFactor", Variant::FromDouble(1.0)},
        {"DeviceId", Variant::FromString(QStringLiteral("MA25-K1-S"))},
        {"FloatDbId", Variant::FromI4(-1)},
        {"FloatMaterialDbId", Variant::FromI4(-1)},
        {"ConeDbId", Variant::FromI4(-1)},
        {"IsStandardSubstance", Variant::FromBool(0)},
        {"UseStandardFloat", Variant::FromBool(1)},
        {"UseStandardARU", Variant::FromBool(1)},
        {"WantErrors", Variant::FromBool(1)},
        {"Language", Variant::FromString(QStringLiteral("DE"))},
    };
    int calls = 0;
    for (const auto& [name, value] : inputs) {
        Variant var = value;
        Count(core.SetInputVariable(QString::fromLatin1(name), var));
        ++calls;
    }
    return calls;
}

int ReadResults(CoreClient& core, const std::initializer_list<const char*>& names)
{
    int calls = 0;
    for (const char* name : names) {
        Variant var;
        Count(core.GetResultVariable(0, QString::fromLatin1(name), var));
        ++calls;
    }
    return calls;
}

// One conversion: the operating medium with its device calculation and ten support points
// (each with temperature correction), then the reference medium at the same float
// positions and the temperature correction of the whole table.
int CalibrationRun(CoreClient& core)
{
    constexpr int kPoints = 10;
    constexpr int kDevice = 201;
    int calls = 0;
    Variant var;
    auto call = [&](HRESULT hr) {
        Count(hr);
        ++calls;
    };

    call(core.ClearResults(var));
    calls += SetMedium(core, 0.9982, 1.002, 293.15);
    call(core.InitCalculation(var));
    call(core.CalculateSingleDevice(kDevice, 0, var));
    call(core.ConvertToCustom(var));
    calls += ReadResults(core, {"Version", "DbVersion", "Ruppel", "AlphaM", "Qmin", "Qmax", "MaxMaxFlow", "MaxMinFlow",
                                "MinFlow", "MaxMaxDelta", "MaxMinDelta", "MinDelta", "PressureDrop", "ErrorCode",
                                "WarningCode"});
    for (int point = 1; point <= kPoints; ++point) {
        var = Variant::FromString(QStringLiteral("flow"));
        call(core.CalculateSingleFlow(kDevice, 100.0 * point, var));
        call(core.ConvertToCustom(var));
        calls += ReadResults(core, {"MaxMaxDelta", "MaxMaxFlow", "rhoOperation", "ErrorCode", "WarningCode"});
        call(core.FilterResults(QStringLiteral("TemperatureCorrection"), var));
    }

    call(core.ClearResults(var));
    calls += SetMedium(core, 0.9650, 0.35, 353.15);
    call(core.InitCalculation(var));
    call(core.CalculateSingleDevice(kDevice, 0, var));
    call(core.ConvertToCustom(var));
    calls += ReadResults(core, {"Ruppel", "AlphaM", "MaxMaxFlow", "ErrorCode", "WarningCode"});
    CFlowTable table;
    table.Resize(kPoints);
    for (int point = 1; point <= kPoints; ++point) {
        var = Variant::FromString(QStringLiteral("delta"));
        call(core.CalculateSingleFlow(kDevice, 10.0 * point, var));
        calls += ReadResults(core, {"MaxMaxFlow", "ErrorCode"});
        table.A[point - 1] = 100.0 * point;
        table.B[point - 1] = 10.0 * point;
        table.C[point - 1] = 95.0 * point;
        table.D[point - 1] = 0.0;
    }
    var = Variant::FromBytes(table.ToBytes());
    call(core.PerformCalculation(QStringLiteral("TemperatureCorrection"), var));
    return calls;
}

void BM_CalibrationRunCallSequence(benchmark::State& state)
{
    if (Skip(state))
        return;
    int calls = 0;
    for (auto _ : state) {
        g_failedCalls = 0;
        calls = CalibrationRun(*g_bus->client);
    }
    state.counters["calls"] = calls;
    state.counters["failed"] = g_failedCalls;
    // Seconds per call.
    state.counters["per_call"] =
        benchmark::Counter(calls, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_CalibrationRunCallSequence)->UseRealTime()->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    CBenchmarkBus bus;
    g_bus = &bus;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_bus = nullptr;
    return 0;
}
