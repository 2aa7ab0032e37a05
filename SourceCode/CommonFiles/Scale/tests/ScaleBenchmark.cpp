// Speed of the scale subsystem. Every cell edit on the editor page regenerates, which must
// stay without a visible pause (goal: under 10 ms for two blocks of 12 points); the view
// draws a generated scale within one screen frame (goal: under 16 ms for 1600 x 900
// pixels); the laser command text takes under 5 ms.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "FontHeight.h"
#include "Scale.h"
#include "ScaleRendererFoba.h"
#include "ScaleRendererGdi.h"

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

void BM_DrawIntoScreenImage(benchmark::State& state)
{
    CScale scale;
    LoadArcWithTwelvePoints(&scale);
    scale.BuildDynamicLayers(true);
    QImage image(1600, 900, QImage::Format_RGB32);
    CScaleRendererGdi renderer;
    renderer.SetPageOrigin(500, 0);
    renderer.SetOffset(0, 500);
    for (auto _ : state) {
        QPainter painter(&image);
        renderer.AttachDC(&painter, false);
        benchmark::DoNotOptimize(renderer.Render(&scale));
        renderer.AttachDC(nullptr, false);
    }
}
BENCHMARK(BM_DrawIntoScreenImage)->Unit(benchmark::kMillisecond);

void BM_LaserCommandText(benchmark::State& state)
{
    CScale scale;
    LoadArcWithTwelvePoints(&scale);
    scale.BuildDynamicLayers(true);
    CScaleRendererFoba renderer;
    for (auto _ : state)
        benchmark::DoNotOptimize(renderer.Render(&scale));
}
BENCHMARK(BM_LaserCommandText)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
