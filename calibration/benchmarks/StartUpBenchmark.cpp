// The calibration program's start-up on the sample databases, from the application object
// to the visible main window: databases, configuration, language, login, extensions, the
// main window with its pages and the core connection of the results page, with the core
// program started by a bus of the benchmark's own (the goal: under one second).

#include <QApplication>
#include <QFile>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

#include "CoreClient.h"
#include "ExtensionManager.h"
#include "ExternalProgramList.h"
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
    CStartUpBench()
    {
        if (!m_bus.IsRunning())
            return;
        for (const char* name : {"ostrel", "OSR32DB.mdb", "Messstoffdatenbank.mdb", "Reports", "ostrel_en.lng",
                                 "Ostrel32_Core", "ExternalPrograms.xml", "UserUnits.xml"})
            QFile::link(QStringLiteral(OSR_BIN_DIR "/") + name, m_folder.File(name));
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
            return false;
        m_dialog = std::make_unique<CMainDlg>();
        m_app->MainDialog = m_dialog.get();
        m_dialog->OnInitDialog();
        m_dialog->show();
        const bool exposed = QTest::qWaitForWindowExposed(m_dialog.get());
        return exposed && m_dialog->PageResults().Core();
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
    CTestFolder m_folder;
    std::unique_ptr<CCoreClientCreator> m_creator;
    std::unique_ptr<CMainApp> m_app;
    std::unique_ptr<CMainDlg> m_dialog;
    bool m_ready = false;
};

CStartUpBench* g_bench = nullptr;

void BM_StartUpToVisibleMainWindow(benchmark::State& state)
{
    if (!g_bench || !g_bench->Ready()) {
        state.SkipWithError("no private bus");
        return;
    }
    for (auto _ : state) {
        const bool started = g_bench->Start();
        state.PauseTiming();
        g_bench->Stop();
        state.ResumeTiming();
        if (!started) {
            state.SkipWithError("the main window did not start with a core");
            break;
        }
    }
}
BENCHMARK(BM_StartUpToVisibleMainWindow)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    CStartUpBench bench;
    g_bench = &bench;
    benchmark::RunSpecifiedBenchmarks();
    g_bench = nullptr;
    benchmark::Shutdown();
    return 0;
}
