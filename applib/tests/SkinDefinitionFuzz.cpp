// Fuzz target of the skin definition reader, over a bitmap as large as the built-in skin's.

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>

#include "FuzzTarget.h"
#include "SkinDefinition.h"

namespace {
// BMP bytes of a 300 by 200 image, built once at start and returned for whatever bitmap name a
// definition asks for.
QByteArray g_bitmap;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Static, so the application made at start stays alive for every input.
    static QGuiApplication application(*argc, *argv);
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    QBuffer buffer(&g_bitmap);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "BMP");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray xml(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const auto skin = SkinDefinition::Read(xml, [](const QString&) { return std::optional<QByteArray>(g_bitmap); });
    // Read may refuse an input; once it accepts, its bitmap must keep the size of the one
    // supplied.
    if (skin && skin->bitmap.size() != QSize(300, 200))
        FuzzFail("the skin's bitmap changed its size");
    return 0;
}
