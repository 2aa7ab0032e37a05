// One calculation run of a 10-point series on the results page, from the click on
// "Berechnen" to the filled grid, with the core program on a bus of the benchmark's own
// (the goal: under 100 ms).

#include <QApplication>
#include <QFile>
#include <QPushButton>
#include <QTest>
#include <benchmark/benchmark.h>
#include <memory>

#include "CoreClient.h"
#include "DeviceDatabase.h"
#include "GridCtrl.h"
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
        if (!m_bus.IsRunning())
            return;
        // The program folder holds the databases and the core program it registers.
        for (const char* name : {"OSR32DB.mdb", "Messstoffdatenbank.mdb", "Ostrel32_Core"})
            QFile::link(QStringLiteral(OSR_BIN_DIR "/") + name, m_folder.File(name));
        OverrideExecutablePathForTesting(m_folder.File("ostrel"));
        if (FAILED(g_osrDb.Open()))
            return;
        g_orderDocument = COrderDocument();
        if (!g_orderDocument.LoadXml(QStringLiteral(OSR_SOURCE_DIR "/data/orders/SampleOrder.xml")))
            return;
        m_creator = std::make_unique<CCoreClientCreator>(m_bus.Connect());
        CPageResults::SetCoreCreator(m_creator.get());
        page = std::make_unique<CPageResults>();
        page->resize(1000, 500);
        page->show();
        page->setData();
        m_calculate = page->findChild<QPushButton*>(QString::number(CPageResults::IDC_CALCULATE));
        // 10 % steps: ten support points.
        QTest::mouseClick(page->findChild<QWidget*>(QString::number(CPageResults::IDC_DIVISION)), Qt::LeftButton);
    }
    ~CBenchmarkPage()
    {
        page.reset();
        CPageResults::SetCoreCreator(nullptr);
        g_osrDb.Close();
        OverrideExecutablePathForTesting({});
    }

    bool Ready() const { return page && page->Core() && m_calculate && page->Grid()->rowCount() == 10; }
    void Calculate() { QTest::mouseClick(m_calculate, Qt::LeftButton); }

    std::unique_ptr<CPageResults> page;

private:
    // The core that the bus starts inherits the registry folder: moved before the bus.
    CScopedTestRegistry m_registry;
    CPrivateBus m_bus;
    CTestFolder m_folder;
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

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    CBenchmarkPage page;
    g_page = &page;
    benchmark::RunSpecifiedBenchmarks();
    g_page = nullptr;
    benchmark::Shutdown();
    return 0;
}
