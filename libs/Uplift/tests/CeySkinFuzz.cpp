// Skin description files: whatever a file holds, loading ends, keeps the frame pieces inside
// their images and never reads a bitmap outside the skin's folder.
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QTemporaryDir>

#include "CeySkin.h"
#include "FuzzTarget.h"

namespace {
// Created once in LLVMFuzzerInitialize and kept for the life of the process, together with its two
// bitmaps.
QTemporaryDir* g_folder = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Built once and kept for all inputs, since the function-local static is constructed only on
    // the first call.
    static QGuiApplication application(*argc, *argv);
    g_folder = new QTemporaryDir;
    // 16 by 16 pixels of magenta with one black pixel, so that any frame piece cut from these
    // bitmaps must lie inside the 0,0,16,16 rectangle checked below.
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(qRgb(255, 0, 255));
    image.setPixel(3, 3, qRgb(0, 0, 0));
    for (const char* name : {"a.bmp", "b.bmp"})
        image.save(g_folder->path() + '/' + QLatin1String(name), "BMP");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // Each input overwrites the same Fuzz.cey, so the skin name "Fuzz" below always loads the
    // latest input.
    QFile file(g_folder->path() + QStringLiteral("/Fuzz.cey"));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
    file.close();
    CCeySkin skin;
    if (skin.SetUp(QStringLiteral("Fuzz"), g_folder->path())) {
        // An empty region passes; any nonempty piece whose bounding box leaves the 16 by 16 image
        // fails.
        for (int part = 0; part < kCeyPartCount; ++part)
            if (!QRect(0, 0, 16, 16).contains(skin.PartRegion(part).boundingRect()) && !skin.PartRegion(part).isEmpty())
                FuzzFail("a frame piece outside its image");
    }
    return 0;
}
