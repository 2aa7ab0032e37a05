// The selection program's start-up from the application object to the visible wizard:
// settings, language, the three sample databases, a new order, the wizard with its pages
// (family pictures, unit lists) and the core connection of the results page, with the core
// program started by a bus of the benchmark's own in a program folder of its own.

#include <QApplication>
#include <QFile>
#include <QTest>
#include <benchmark/benchmark.h>
#include <cstdio>

#include "BenchmarkRun.h"
#include "CoreOnPrivateBus.h"
#include "OrderDocument.h"
#include "ProgramFolder.h"
#include "RecordingNotifier.h"
#include "SelectionApp.h"
#include "SelectionPageResults.h"
#include "SelectionRun.h"
#include "SelectionWizardDlg.h"

namespace {

CCoreOnPrivateBus* g_core = nullptr;

void BM_StartUpToTheVisibleWizard(benchmark::State& state)
{
    const QString folder = g_core->ProgramFolder();
    for (const char* name : {"Dunmere.mdb", "OSR32DB.mdb", "Messstoffdatenbank.mdb", "Data", "Help", "Reports",
                             "dunmere_en.lng", "UserUnits.xml", "ExternalPrograms.xml"})
        QFile::link(QStringLiteral(OSR_BIN_DIR "/") + name, folder + name);
    OverrideExecutablePathForTesting(folder + "dunmere");
    CRecordingNotifier notifier;
    CScopedNotifier scoped(&notifier);
    for (auto _ : state) {
        CSelectionApp app(g_core->Creator());
        bool shown = false;
        if (app.StartUp()) {
            CSelectionWizardDlg wizard(&app, g_core->Creator(), app.Mailer(), app.TempOrderFiles);
            wizard.OnInitDialog();
            wizard.show();
            shown = QTest::qWaitForWindowExposed(&wizard) && wizard.PageResults()->Run().Core();
            state.PauseTiming();
        } else {
            state.PauseTiming();
        }
        app.ExitInstance();
        g_orderDocument = COrderDocument();
        QApplication::processEvents();
        if (!shown) {
            for (const CRecordingNotifier::Box& box : notifier.boxes)
                fprintf(stderr, "start-up: %s\n", qUtf8Printable(box.text));
            state.SkipWithError("the wizard was not shown");
            break;
        }
        state.ResumeTiming();
    }
    OverrideExecutablePathForTesting(QString());
}
BENCHMARK(BM_StartUpToTheVisibleWizard)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    return RunBenchmarksWith(argc, argv, g_core);
}
