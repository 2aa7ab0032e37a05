// The calibration program's start-up from the application object to the visible main
// window: databases, configuration, language, login, extensions, the main window with its
// pages and the core connection of the results page, with the core program started by a bus
// of the benchmark's own, in a program folder laid out as an installation. Beside it, in
// turn, a bare Qt dialog with a table, an edit and a button to its visible window ("ratio",
// the goal: under 3). The same start on the synthetic database of 200,000 devices.

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>
#include <algorithm>
#include <cstdio>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

#include "CoreClient.h"
#include "ExtensionManager.h"
#include "ExternalProgramList.h"
#include "InstallationFolder.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "PageResults.h"
#include "PrivateBus.h"
#include "ProgramConfig.h"
#include "ProgramFolder.h"
#include "TestSupport.h"
#include "UserUnits.h"

namespace {

class CStartUpBench
{
public:
    explicit CStartUpBench(const QString& deviceDatabase = QString()) : m_folder(deviceDatabase)
    {
        if (!m_bus.IsRunning() || !m_folder.IsReady())
            return;
        OverrideExecutablePathForTesting(m_folder.File("ostrel"));
        CProgramConfig config;
        config.SetDefaults();
        config.Language = QStringLiteral("de");
        config.Save(m_folder.File("Ostrel32.cfg"));
        m_creator = std::make_unique<CCoreClientCreator>(m_bus.Connect());
        CPageResults::SetCoreCreator(m_creator.get());
        m_ready = true;
    }
    ~CStartUpBench()
    {
        CPageResults::SetCoreCreator(nullptr);
        OverrideExecutablePathForTesting({});
    }

    bool Ready() const { return m_ready; }

    // One start to the visible main window; false when it did not get there.
    bool Start()
    {
        m_app = std::make_unique<CMainApp>();
        m_app->LoginPrompt = [](QString& user, QString&) {
            user = QStringLiteral("Benchmark");
            return true;
        };
        if (!m_app->StartUp(QStringList()))
            return Failed();
        m_dialog = std::make_unique<CMainDlg>();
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

// The yardstick: a bare dialog with a table, an edit and a button, to its visible window.
bool ShowBareDialog()
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* table = new QTableWidget(10, 4, &dialog);
    for (int row = 0; row < 10; ++row)
        for (int column = 0; column < 4; ++column)
            table->setItem(row, column, new QTableWidgetItem(QString::number(row * column)));
    layout->addWidget(table);
    layout->addWidget(new QLineEdit(&dialog));
    layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
    dialog.show();
    const bool exposed = QTest::qWaitForWindowExposed(&dialog);
    dialog.close();
    return exposed;
}

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// Start and bare dialog in turn, so that a drifting machine moves both alike.
void RunAgainstBareDialog(benchmark::State& state, CStartUpBench* bench)
{
    if (!bench || !bench->Ready()) {
        state.SkipWithError("no private bus or program folder");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> starts;
    std::vector<double> dialogs;
    for (auto _ : state) {
        const auto start = Clock::now();
        const bool started = bench->Start();
        const auto shown = Clock::now();
        bench->Stop();
        const auto dialogStart = Clock::now();
        const bool exposed = ShowBareDialog();
        const auto dialogShown = Clock::now();
        QApplication::processEvents();
        if (!started || !exposed) {
            state.SkipWithError("the main window did not start with a core");
            break;
        }
        starts.push_back(std::chrono::duration<double, std::milli>(shown - start).count());
        dialogs.push_back(std::chrono::duration<double, std::milli>(dialogShown - dialogStart).count());
        state.SetIterationTime(starts.back() / 1e3);
    }
    if (starts.empty())
        return;
    state.counters["start_ms"] = Median(starts);
    state.counters["bare_dialog_ms"] = Median(dialogs);
    state.counters["ratio"] = Median(starts) / Median(dialogs);
}

// One program folder and core at a time: the bench of the database asked for.
std::unique_ptr<CStartUpBench> g_bench;
QString g_benchDatabase;

CStartUpBench* BenchOn(const QString& deviceDatabase)
{
    if (!g_bench || g_benchDatabase != deviceDatabase) {
        g_bench.reset();
        g_bench = std::make_unique<CStartUpBench>(deviceDatabase);
        g_benchDatabase = deviceDatabase;
    }
    return g_bench.get();
}

void BM_StartUpToVisibleMainWindow(benchmark::State& state)
{
    RunAgainstBareDialog(state, BenchOn(QString()));
}
BENCHMARK(BM_StartUpToVisibleMainWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The device database of an installation at scale: the core loads 200,000 devices.
void BM_StartUpOn200000Devices(benchmark::State& state)
{
    RunAgainstBareDialog(state, BenchOn(QStringLiteral(OSR_SYNTHETIC_DEVICE_DATABASE_200K)));
}
BENCHMARK(BM_StartUpOn200000Devices)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(5);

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
