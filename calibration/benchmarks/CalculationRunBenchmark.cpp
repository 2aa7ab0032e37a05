// One calculation run of a 10-point series on the results page, from the click on
// "Berechnen" to the filled grid, with the core program on a bus of the benchmark's own, in
// a program folder laid out as an installation (the goal: under 100 ms), and beside it the
// bare core calls of one such calculation on the same core ("ratio", the goal: under 1.3).

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>
#include <vector>

#include "BenchmarkRun.h"
#include "CalibrationCallSequence.h"
#include "CoreClient.h"
#include "DeviceDatabase.h"
#include "GridCtrl.h"
#include "InstallationFolder.h"
#include "OrderDocument.h"
#include "PageResults.h"
#include "PrivateBus.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

namespace {

class CBenchmarkPage
{
public:
    CBenchmarkPage()
    {
        if (!m_bus.IsRunning() || !m_folder.IsReady() || !m_folder.RegisterCore())
            return;
        OverrideExecutablePathForTesting(m_folder.File("ostrel"));
        if (FAILED(g_osrDb.Open()))
            return;
        g_orderDocument = COrderDocument();
        if (!g_orderDocument.LoadXml(QStringLiteral(OSR_SOURCE_DIR "/data/orders/SampleOrder.xml")))
            return;
        m_creator = std::make_unique<CCoreClientCreator>(m_bus.Connect());
        page = std::make_unique<CPageResults>(*m_creator);
        page->resize(1000, 500);
        page->show();
        page->setData();
        m_calculate = page->findChild<QPushButton*>(QString::number(CPageResults::IDC_CALCULATE));
        // 10 % steps: ten support points.
        QTest::mouseClick(page->findChild<QWidget*>(QString::number(CPageResults::IDC_DIVISION)), Qt::LeftButton);
        // The page has registered the core of the folder: a second object for the bare calls.
        bare = m_creator->Create();
        Variant var;
        if (bare)
            bare->UpdateDatabase(var);
    }
    ~CBenchmarkPage()
    {
        bare.reset();
        page.reset();
        g_osrDb.Close();
        OverrideExecutablePathForTesting({});
    }

    bool Ready() const { return page && page->Core() && m_calculate && page->Grid()->rowCount() == 10; }
    void Calculate() { QTest::mouseClick(m_calculate, Qt::LeftButton); }

    std::unique_ptr<CPageResults> page;
    std::unique_ptr<IOstrel32_CoreBase> bare;

private:
    // The core that the bus starts inherits the registry folder: moved before the bus.
    CScopedTestRegistry m_registry;
    CPrivateBus m_bus;
    CInstallationFolder m_folder;
    std::unique_ptr<CCoreClientCreator> m_creator;
    QPushButton* m_calculate = nullptr;
};

CBenchmarkPage* g_page = nullptr;

void BM_CalculationRunTenPoints(benchmark::State& state)
{
    if (!g_page || !g_page->Ready()) {
        state.SkipWithError("the results page has no core");
        return;
    }
    for (auto _ : state) {
        g_page->Calculate();
        if (g_page->page->Grid()->rowCount() != 10 || g_orderDocument.Calculations[0].Results.NumData != 10)
            state.SkipWithError("the run did not fill the grid");
    }
}
BENCHMARK(BM_CalculationRunTenPoints)->Unit(benchmark::kMillisecond)->UseRealTime();

double Median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// The click and the bare calls in turn, so that a drifting machine moves both alike.
void BM_CalculationRunAgainstBareCalls(benchmark::State& state)
{
    if (!g_page || !g_page->Ready() || !g_page->bare) {
        state.SkipWithError("the results page has no core");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::vector<double> clicks;
    std::vector<double> sequences;
    int calls = 0;
    int failed = 0;
    for (auto _ : state) {
        const auto start = Clock::now();
        g_page->Calculate();
        const auto middle = Clock::now();
        calls = CalibrationCallSequence::Run(*g_page->bare, &failed);
        const auto end = Clock::now();
        clicks.push_back(std::chrono::duration<double, std::milli>(middle - start).count());
        sequences.push_back(std::chrono::duration<double, std::milli>(end - middle).count());
        state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
    }
    state.counters["click_ms"] = Median(clicks);
    state.counters["bare_ms"] = Median(sequences);
    state.counters["bare_calls"] = calls;
    state.counters["bare_failed"] = failed;
    state.counters["ratio"] = Median(clicks) / Median(sequences);
}
BENCHMARK(BM_CalculationRunAgainstBareCalls)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(30);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    return RunBenchmarksWith(argc, argv, g_page);
}
