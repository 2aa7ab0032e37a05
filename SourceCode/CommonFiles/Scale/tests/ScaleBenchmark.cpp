// Speed of regenerating a scale: every cell edit on the editor page regenerates, which must
// stay without a visible pause (goal: under 10 ms for two blocks of 12 points).

#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include "FontHeight.h"
#include "Scale.h"

namespace {

void LoadArcWithTwelvePoints(CScale* scale)
{
    scale->LoadFile(QStringLiteral(OSR_SOURCE_DIR "/data/Scales/Arc.ska"));
    for (int block = 1; block <= 2; ++block) {
        ScaleDynamicData& data = scale->DynamicData(block);
        data.subdivisions = 10;
        for (int i = 0; i < 12; ++i)
            data.points[i] = {(12 - i) * 25.0 * block, 100.0 - i * 8.0};
    }
}

void BM_RegenerateTwoBlocks(benchmark::State& state)
{
    CScale scale;
    LoadArcWithTwelvePoints(&scale);
    scale.BuildDynamicLayers(true); // warms the font cache
    for (auto _ : state)
        benchmark::DoNotOptimize(scale.BuildDynamicLayers(true));
}
BENCHMARK(BM_RegenerateTwoBlocks)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
