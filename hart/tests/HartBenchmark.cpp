// The frame codec alone, and one command-3 exchange with the simulated device over a
// pseudo-terminal (reported with the time beyond rwTimeout and the device's delay).

#include <benchmark/benchmark.h>

#include <QElapsedTimer>

#include "HartDriver.h"
#include "HartPort.h"
#include "HartSimulator.h"
#include "Registry.h"

namespace {

const QString kBase = QStringLiteral(OSR_SOURCE_DIR "/data/config/HartBase.xml");

void BM_Command3Codec(benchmark::State& state)
{
    CHartPort port;
    const std::uint8_t address[5] = {0x26, 0xE6, 0x01, 0x02, 0x03};
    std::copy(std::begin(address), std::end(address), port.longAddress);
    CHartDriver driver(&port);
    driver.LoadDriverData(kBase, FALSE);
    CHartCommand command;
    driver.GetCommand(3, command);
    std::vector<std::uint8_t> answer = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x86, 0xA6, 0xE6, 0x01, 0x02, 0x03, 0x03, 0x0B,
                                        0x00, 0x00, 0x40, 0xFC, 0x83, 0x12, 39, 0x41, 0x45, 0x85, 0x1F};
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
    CHartSimulator simulator;
    simulator.LoadDescriptions(kBase, false);
    simulator.SetAnswerDelay(kDeviceDelay);
    if (!simulator.Start()) {
        state.SkipWithError("no pseudo-terminal");
        return;
    }
    CRegistry::WriteString(RegistryRoot::CurrentUser, QString::fromLatin1(kHartPortsKey), QStringLiteral("COM9"),
                           simulator.SlavePath());
    CHartPort port;
    port.comNumber = 9;
    port.rwTimeout = kRwTimeout;
    if (!port.Open()) {
        state.SkipWithError("port not opened");
        return;
    }
    CHartDriver driver(&port);
    driver.LoadDriverData(kBase, FALSE);
    CHartCommand command;
    driver.GetCommand(0, command);
    driver.ExecuteCommand(command, TRUE, 0, 3);
    driver.GetCommand(3, command);
    double beyond = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        if (!driver.ExecuteCommand(command, FALSE, 0, 3))
            state.SkipWithError("exchange failed");
        beyond += static_cast<double>(timer.nsecsElapsed()) / 1e6 - kRwTimeout - kDeviceDelay;
    }
    state.counters["ms_beyond_timeout_and_delay"] = beyond / static_cast<double>(state.iterations());
    port.Close();
    simulator.Stop();
}
BENCHMARK(BM_Command3Exchange)->Unit(benchmark::kMillisecond)->Iterations(30);

} // namespace
