// The frame codec alone, and one command-3 exchange with the simulated device over a
// pseudo-terminal (reported with the time beyond the device's delay: reception ends as soon as
// the awaited answer is complete, so no rwTimeout of silence is spent).

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "HartDriver.h"
#include "HartPort.h"
#include "HartSimulator.h"
#include "Registry.h"
#include "WindowMessage.h"

namespace {

const QString kBase = QStringLiteral(OSR_SOURCE_DIR "/data/config/HartBase.xml");

// The simulated device as COMn on a pseudo-terminal, its port open and the device identified
// by command 0, so that long frames reach it.
struct CSimulatedDevice
{
    CHartSimulator simulator;
    CHartPort port;
    CHartDriver driver{&port};

    ~CSimulatedDevice()
    {
        port.Close();
        simulator.Stop();
    }
    // False, with the case skipped, when the line cannot be set up.
    bool Open(benchmark::State& state, int comNumber, int rwTimeout, int deviceDelay)
    {
        simulator.LoadDescriptions(kBase, false);
        simulator.SetAnswerDelay(deviceDelay);
        if (!simulator.Start()) {
            state.SkipWithError("no pseudo-terminal");
            return false;
        }
        CRegistry::WriteString(RegistryRoot::CurrentUser, QString::fromLatin1(kHartPortsKey),
                               QStringLiteral("COM%1").arg(comNumber), simulator.SlavePath());
        port.comNumber = comNumber;
        port.rwTimeout = rwTimeout;
        if (!port.Open()) {
            state.SkipWithError("port not opened");
            return false;
        }
        driver.LoadDriverData(kBase, FALSE);
        CHartCommand identify;
        driver.GetCommand(0, identify);
        driver.ExecuteCommand(identify, TRUE, 0, 3);
        return true;
    }
};

void BM_Command3Codec(benchmark::State& state)
{
    CHartPort port;
    const std::uint8_t address[5] = {0x26, 0xE6, 0x01, 0x02, 0x03};
    std::copy(std::begin(address), std::end(address), port.longAddress);
    CHartDriver driver(&port);
    driver.LoadDriverData(kBase, FALSE);
    CHartCommand command;
    driver.GetCommand(3, command);
    std::vector<std::uint8_t> answer = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x86, 0xA6, 0xE6, 0x01, 0x02, 0x03, 0x03,
                                        0x0B, 0x00, 0x00, 0x40, 0xFC, 0x83, 0x12, 39,   0x41, 0x45, 0x85, 0x1F};
    answer.push_back(HartChecksum(answer.data(), 5, static_cast<int>(answer.size())));
    for (auto _ : state) {
        const int index = driver.BuildLongFrame(3);
        int room = kHartBufferSize - index - 2;
        command.CopyRequestOut(const_cast<std::uint8_t*>(driver.SendBuffer()) + index + 1, room);
        benchmark::DoNotOptimize(driver.AppendChecksum(index + 1 + room));
        const HartAnswer parsed = ParseHartAnswer(answer.data(), static_cast<int>(answer.size()), port, 3);
        command.CopyResponseIn(parsed.data.data(), static_cast<int>(parsed.data.size()));
        benchmark::DoNotOptimize(parsed.error);
    }
}
BENCHMARK(BM_Command3Codec);

void BM_Command3Exchange(benchmark::State& state)
{
    constexpr int kRwTimeout = 50;
    constexpr int kDeviceDelay = 20;
    CSimulatedDevice device;
    if (!device.Open(state, 9, kRwTimeout, kDeviceDelay))
        return;
    CHartDriver& driver = device.driver;
    CHartCommand command;
    driver.GetCommand(3, command);
    double beyond = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!driver.ExecuteCommand(command, FALSE, 0, 3))
            state.SkipWithError("exchange failed");
        beyond += static_cast<double>(timer.nsecsElapsed()) / 1e6 - kDeviceDelay;
    }
    state.counters["ms_beyond_device_delay"] = beyond / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Command3Exchange)->Unit(benchmark::kMillisecond)->Iterations(30);

// One round of the cyclic poll as its thread runs it: the page's record copied, command 3 by
// long frame, the answer parsed into the record, the record copied back, the values read and
// the message queued to the page; with the device answering after 20 ms and at once. The
// program's own share is the round trip minus the device's delay.
class CDiscardingWindow : public QObject, public CMessageTarget
{
public:
    LRESULT WindowProc(UINT, WPARAM, LPARAM) override { return 0; }
};

void BM_PollRound(benchmark::State& state)
{
    constexpr int kRwTimeout = 50;
    const int deviceDelay = static_cast<int>(state.range(0));
    CSimulatedDevice device;
    device.simulator.SetPrimaryVariable(7.891f, 12.345f);
    if (!device.Open(state, 10, kRwTimeout, deviceDelay))
        return;
    CHartDriver& driver = device.driver;
    CHartCommand pageRecord;
    driver.GetCommand(3, pageRecord);
    CDiscardingWindow page;
    CHartCommand record;
    double roundTrip = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        record = pageRecord;
        if (!driver.ExecuteCommand(record, FALSE, 0, 3))
            state.SkipWithError("exchange failed");
        pageRecord = record;
        float value = 0, current = 0;
        record.GetFloat(QStringLiteral("PV Value"), value);
        record.GetFloat(QStringLiteral("PV Current"), current);
        PostWindowMessage(&page, 0xC001, static_cast<WPARAM>(value * 100), static_cast<LPARAM>(current * 100));
        roundTrip += static_cast<double>(timer.nsecsElapsed()) / 1e6;
        state.PauseTiming();
        QCoreApplication::processEvents();
        state.ResumeTiming();
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["ms_round_trip"] = roundTrip / iterations;
    state.counters["ms_own_share"] = roundTrip / iterations - deviceDelay;
}
BENCHMARK(BM_PollRound)->Arg(20)->Arg(0)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
