// Fuzz target of the HTML texts of tooltips and labels: any text is measured and drawn on a
// surface with fixed metrics, and every link it finds is hit-tested.

#include <QGuiApplication>

#include "FixedMetricsSurface.h"
#include "FuzzTarget.h"
#include "HtmlTextRenderer.h"
#include "TextCodec.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QGuiApplication application(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QString text = FromCp1252(std::string_view(reinterpret_cast<const char*>(data), size));
    CHtmlTextRenderer renderer(text);
    CFixedMetricsSurface surface;
    HtmlRect measured{0, 0, 300, 0};
    renderer.Render(&surface, measured, true);
    HtmlRect drawn{10, 20, 310, 420};
    renderer.Render(&surface, drawn, false);
    for (int link = 0; link < renderer.LinkCount(); ++link) {
        const QRect bounds = renderer.GetLink(link).region.boundingRect();
        renderer.HitTestLink(bounds.center().x(), bounds.center().y());
    }
    return 0;
}
