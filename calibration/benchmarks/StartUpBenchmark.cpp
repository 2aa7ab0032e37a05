// The calibration program's start-up to the visible main window: databases, configuration,
// language, login, extensions, the main window with its pages and the core connection of the
// results page, with the core program (registered once, as an installation does) started by
// a bus of the benchmark's own, in a program folder laid out as an installation.
// - In this process, from the application object on.
// - As a process of its own (StartUpProbe.cpp) from its start, in turn with a bare Qt dialog
//   with a table, an edit and a button as a process of its own (BareDialogProbe.cpp); "ratio"
//   is the median start over the median dialog (the goal: under 3).
// - The same processes on the synthetic database of 200,000 devices.

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

#include "CoreClient.h"
#include "ExtensionManager.h"
#include "ExternalProgramList.h"
#include "InstallationFolder.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "OrderDocument.h"
#include "PageResults.h"
#include "PrivateBus.h"
#include "ProgramConfig.h"
#include "ProgramFolder.h"
#include "RecordingNotifier.h"
#include "TestSupport.h"
#include "UserUnits.h"

namespace {

class CStartUpBench
{
public:
    explicit CStartUpBench(const QString& deviceDatabase = QString()) : m_folder(deviceDatabase)
    {
        if (!m_bus.IsRunning() || !m_folder.IsReady() || !m_folder.RegisterCore())
            return;
        OverrideExecutablePathForTesting(m_folder.File("ostrel"));
        CProgramConfig config;
        config.SetDefaults();
        config.Language = QStringLiteral("de");
        config.Save(m_folder.File("Ostrel32.cfg"));
        m_creator = std::make_unique<CCoreClientCreator>(m_bus.Connect());
        m_ready = true;
    }
    ~CStartUpBench() { OverrideExecutablePathForTesting({}); }

    bool Ready() const { return m_ready; }
    QString File(const QString& name) const { return m_folder.File(name); }
    // The two probe programs beside the program; false when they cannot be put there.
    bool AddProbes() const
    {
        for (const char* name : {"ostrel_startup_probe", "bare_dialog_probe"}) {
            const QString target = m_folder.File(QLatin1String(name));
            if (!QFile::exists(target) && !QFile::copy(QStringLiteral(OSR_PROBE_DIR "/") + name, target))
                return false;
        }
        return true;
    }

    // One start to the visible main window; false when it did not get there.
    bool Start()
    {
        m_app = std::make_unique<CMainApp>(*m_creator);
        m_app->LoginPrompt = [](QString& user, QString&) {
            user = QStringLiteral("Benchmark");
            return true;
        };
        if (!m_app->StartUp(QStringList()))
            return Failed();
        m_dialog = std::make_unique<CMainDlg>(*m_creator);
        m_app->MainDialog = m_dialog.get();
        m_dialog->OnInitDialog();
        m_dialog->show();
        const bool exposed = QTest::qWaitForWindowExposed(m_dialog.get());
        return (exposed && m_dialog->PageResults().Core()) || Failed();
    }

    // Tells what the program told the user on the way.
    bool Failed() const
    {
        for (const CRecordingNotifier::Box& box : m_notifier.boxes)
            fprintf(stderr, "start-up: %s\n", qUtf8Printable(box.text));
        return false;
    }

    void Stop()
    {
        m_app->MainDialog = nullptr;
        m_dialog.reset();
        m_app->ExitInstance();
        m_app.reset();
        g_extensionManager.UnloadAll();
        g_orderDocument = COrderDocument();
        g_externalPrograms.RemoveAll();
        g_userUnits.RemoveAll();
        QApplication::processEvents();
    }

private:
    // The core that the bus starts inherits the registry folder: moved before the bus.
    CScopedTestRegistry m_registry;
    CRecordingNotifier m_notifier;
    CScopedNotifier m_scopedNotifier{&m_notifier};
    CPrivateBus m_bus;
    CInstallationFolder m_folder;
    std::unique_ptr<CCoreClientCreator> m_creator;
    std::unique_ptr<CMainApp> m_app;
    std::unique_ptr<CMainDlg> m_dialog;
    bool m_ready = false;
};

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// One bench (program folder, bus and core) at a time: the one of the database asked for.
std::unique_ptr<CStartUpBench> g_bench;
QString g_benchDatabase;

CStartUpBench* BenchOn(const QString& deviceDatabase)
{
    if (!g_bench || g_benchDatabase != deviceDatabase) {
        g_bench.reset();
        g_bench = std::make_unique<CStartUpBench>(deviceDatabase);
        g_benchDatabase = deviceDatabase;
    }
    return g_bench->Ready() ? g_bench.get() : nullptr;
}

void BM_StartUpToVisibleMainWindow(benchmark::State& state)
{
    CStartUpBench* bench = BenchOn(QString());
    if (!bench) {
        state.SkipWithError("no private bus or program folder");
        return;
    }
    for (auto _ : state) {
        const bool started = bench->Start();
        state.PauseTiming();
        bench->Stop();
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError("the main window did not start with a core");
            break;
        }
    }
}
BENCHMARK(BM_StartUpToVisibleMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

// Milliseconds from the start of a probe in the program folder to its "shown"; negative when
// it did not get there.
double ProbeMilliseconds(const QString& program)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, {});
    while (process.state() != QProcess::NotRunning || process.bytesAvailable() > 0) {
        process.waitForReadyRead(50);
        if (process.readAll().contains("shown")) {
            const double elapsed = static_cast<double>(timer.nsecsElapsed()) / 1e6;
            process.waitForFinished(30000);
            return elapsed;
        }
        if (timer.elapsed() > 60000)
            break;
    }
    process.kill();
    process.waitForFinished();
    return -1.0;
}

// The program's start and the bare dialog's in turn, so that a drifting machine moves both
// alike.
void RunProcessesAgainstBareDialog(benchmark::State& state, const QString& deviceDatabase)
{
    CStartUpBench* bench = BenchOn(deviceDatabase);
    if (!bench || !bench->AddProbes()) {
        state.SkipWithError("no private bus, program folder or probes");
        return;
    }
    std::vector<double> starts;
    std::vector<double> dialogs;
    for (auto _ : state) {
        const double start = ProbeMilliseconds(bench->File(QStringLiteral("ostrel_startup_probe")));
        const double dialog = ProbeMilliseconds(bench->File(QStringLiteral("bare_dialog_probe")));
        if (start < 0.0 || dialog < 0.0) {
            state.SkipWithError("a probe did not show its window");
            return;
        }
        starts.push_back(start);
        dialogs.push_back(dialog);
        state.SetIterationTime(start / 1e3);
    }
    state.counters["start_ms"] = Median(starts);
    state.counters["bare_dialog_ms"] = Median(dialogs);
    state.counters["ratio"] = Median(starts) / Median(dialogs);
}

void BM_StartUpProcessAgainstBareDialog(benchmark::State& state)
{
    RunProcessesAgainstBareDialog(state, QString());
}
BENCHMARK(BM_StartUpProcessAgainstBareDialog)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The device database of an installation at scale: the core loads 200,000 devices.
void BM_StartUpProcessOn200000Devices(benchmark::State& state)
{
    RunProcessesAgainstBareDialog(state, QStringLiteral(OSR_SYNTHETIC_DEVICE_DATABASE_200K));
}
BENCHMARK(BM_StartUpProcessOn200000Devices)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    g_bench.reset();
    benchmark::Shutdown();
    return 0;
}
