// Measuring and drawing a typical ten-line tooltip; the goal is under 1 ms.

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include "FixedMetricsSurface.h"
#include "HtmlPainterSurface.h"
#include "HtmlTextRenderer.h"

namespace {

QString TenLineTip(const QString& device)
{
    return "<b>" + device +
           "</b> <font color='#000080'>Messrohr aus Edelstahl</font><br>"
           "Messbereich: <b>10 - 100 l/h</b> Wasser<br>"
           "<i>Schwebekörper</i>: Kegel, Werkstoff 1.4571<br>"
           "Druckverlust: 12 mbar bei Endwert<br>"
           "<font size='2'>Temperatur bis 120 °C, Druck bis 40 bar</font><br>"
           "<p align='center'>Genauigkeit Klasse 1.6</p>"
           "Anschluss: Flansch DN 15 PN 40<br>"
           "<u>Hinweis</u>: nur für saubere Flüssigkeiten<br>"
           "Datenblatt: <a href='http://example.com/ma25.pdf'>MA25</a><br>"
           "<s>alte Ausführung</s> ersetzt durch " +
           device;
}

// One tip as the tip window shows it: a new text measured, then drawn with the widths
// the measuring found. Two texts take turns, so no iteration reuses the one before.
void MeasureAndDraw(benchmark::State& state, IHtmlTextSurface& surface)
{
    const QString tips[] = {TenLineTip("MA25-K1"), TenLineTip("MA25-K2")};
    CHtmlTextRenderer renderer;
    int turn = 0;
    for (auto _ : state) {
        renderer.SetText(tips[turn ^= 1]);
        HtmlRect rect{0, 0, 320, 640};
        renderer.Render(&surface, rect, true);
        HtmlRect drawRect{6, 6, 6 + rect.right, 6 + rect.bottom};
        renderer.Render(&surface, drawRect, false);
        benchmark::DoNotOptimize(drawRect);
    }
}

void BM_TooltipFixedMetrics(benchmark::State& state)
{
    CFixedMetricsSurface surface;
    MeasureAndDraw(state, surface);
}
BENCHMARK(BM_TooltipFixedMetrics);

void BM_TooltipRealFonts(benchmark::State& state)
{
    QImage image(400, 700, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    CHtmlPainterSurface surface(painter);
    MeasureAndDraw(state, surface);
}
BENCHMARK(BM_TooltipRealFonts);

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
