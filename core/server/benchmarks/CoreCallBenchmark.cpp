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

#include "CalibrationCallSequence.h"
#include "CoreBusContract.h"
#include "CoreClient.h"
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

void BM_CalibrationRunCallSequence(benchmark::State& state)
{
    if (Skip(state))
        return;
    int calls = 0;
    int failed = 0;
    for (auto _ : state)
        calls = CalibrationCallSequence::Run(*g_bus->client, &failed);
    state.counters["calls"] = calls;
    state.counters["failed"] = failed;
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
