// One point edit on the scale editor page: the SKT value typed into the point grid goes
// through StorePoints and RegenerateScale to the repainted view (the goal: under 50 ms).

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

#include "BenchmarkRun.h"
#include "DeviceDatabase.h"
#include "GridCtrl.h"
#include "OrderDocument.h"
#include "PageScaleScale.h"
#include "ProgramFolder.h"
#include "ResultsValidity.h"
#include "ScaleStrings.h"
#include "ScaleWnd.h"

namespace {

// Sets up the scale editor page once for all iterations. It uses a temporary program folder, the
// sample order with five flow points on its first conversion, and a single scale of the Horizontal
// definition for conversion 1. SKT values 0, 25, 50, 75 and 100 are entered at the five points.
class CBenchmarkPage
{
public:
    CBenchmarkPage()
    {
        // The databases and scales are linked, not copied, and the page finds them through the
        // executable path overridden to this folder.
        for (const char* name : {"OSR32DB.mdb", "Messstoffdatenbank.mdb", "Scales"})
            QFile::link(QStringLiteral(OSR_BIN_DIR "/") + name, m_folder.filePath(QString::fromLatin1(name)));
        OverrideExecutablePathForTesting(m_folder.filePath(QStringLiteral("ostrel")));
        g_osrDb.Open();
        g_orderDocument = COrderDocument();
        if (!g_orderDocument.LoadXml(QStringLiteral(OSR_SOURCE_DIR "/data/orders/SampleOrder.xml")))
            return;
        CalculationResults& results = g_orderDocument.Calculations[0].Results;
        // Five points with flows of 400 to 2000 give the point grid its five rows, which the SKT
        // loop below fills.
        results.Allocate(5);
        results.FlowSubstance = {400, 800, 1200, 1600, 2000};
        // The results came with the order, as a loaded file's do.
        m_validity.Reset(g_orderDocument);
        page = std::make_unique<CPageScaleScale>();
        // The editor keeps a pointer to m_validity; the destructor resets page before the members
        // go, so the pointer never outlives its object.
        page->Editor().SetResultsValidity(&m_validity);
        // Answers the new-scale question with a single scale, without a dialog, so setup never
        // waits for input.
        page->Editor().RunNewScaleChoice = [] { return CScaleEditor::IDC_SINGLE_SCALE; };
        page->resize(1200, 700);
        page->show();
        page->setData();
        CScaleEditor& editor = page->Editor();
        editor.definition.selected = editor.definition.FindText(QStringLiteral("Horizontal"));
        editor.OnDefinitionFileSelected();
        editor.conversion1.selected = 1;
        editor.OnConversion1Selected();
        page->Sync();
        const char* skt[] = {"0", "25", "50", "75", "100"};
        for (int row = 0; row < 5; ++row)
            Edit(row, QString::fromLatin1(skt[row]));
    }
    ~CBenchmarkPage()
    {
        page.reset();
        g_osrDb.Close();
        OverrideExecutablePathForTesting({});
    }

    // Ready only once the scale has the first dynamic layer, which is the layer the timed edits
    // change and check.
    bool Ready() const { return page && page->Editor().Scale().FindLayer("_DYNAMIC1_"); }
    // The end of a cell edit as the grid reports it, then the view's paint.
    void Edit(int row, const QString& text)
    {
        CGridCtrl* grid = page->PointGrid();
        grid->item(row, 1)->setText(text);
        // Emitting CellEdited by hand ends the edit as the grid would, so the page stores the
        // points and regenerates the scale from the signal.
        Q_EMIT grid->CellEdited(row, 1);
        // Lets work queued by the edit finish before the repaint, so the timing covers the whole
        // path to the painted view.
        QCoreApplication::processEvents();
        page->View()->repaint();
    }

    std::unique_ptr<CPageScaleScale> page;

private:
    QTemporaryDir m_folder;
    CResultsValidity m_validity;
};

CBenchmarkPage* g_page = nullptr;

void BM_ScalePointEdit(benchmark::State& state)
{
    if (!g_page || !g_page->Ready()) {
        state.SkipWithError("the editor has no scale");
        return;
    }
    int i = 0;
    for (auto _ : state) {
        // Alternating 45 and 55 makes every iteration a real change to point 2, and the check
        // below reads that point back from the scale's first dynamic layer.
        g_page->Edit(2, (++i % 2) ? QStringLiteral("45") : QStringLiteral("55"));
        const double skt = g_page->page->Editor().Scale().DynamicData(1).points[2].skt;
        if (skt != 45.0 && skt != 55.0)
            state.SkipWithError("the edit did not reach the scale");
    }
}
BENCHMARK(BM_ScalePointEdit)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The scale strings are registered before any benchmark or page setup runs.
    RegisterScaleStrings();
    return RunBenchmarksWith(argc, argv, g_page);
}
