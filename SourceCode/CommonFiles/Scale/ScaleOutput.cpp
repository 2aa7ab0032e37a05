/*
 * Turns a scale into a white raster image, a PDF page or a command text, each through a renderer
 * that draws the scale. The image size is the scale extent plus its offset and a margin on each
 * side, converted to pixels. That size is checked against a pixel limit before any image memory is
 * taken.
 */
#include "ScaleOutput.h"

#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <cmath>

#include "Scale.h"
#include "ScaleRendererFoba.h"
#include "ScaleRendererGdi.h"

namespace {
// 500 units of 1/100 mm, which is a 5 mm border.
constexpr int kMargin = 500;
}

namespace {

// Width and height in pixels, as doubles so that no size overflows before it is checked.
std::pair<double, double> ImageExtent(const CScale& scale, double pixelsPerMillimetre)
{
    const double pixelsPerUnit = pixelsPerMillimetre / 100.0;
    // For example, width 10000 (100 mm), offset 0 and 10 pixels per mm give (10000 + 1000) × 0.1 =
    // 1100 pixels.
    return {std::max(1.0, std::trunc((scale.GetWidth() + scale.GetOffsetX() + 2.0 * kMargin) * pixelsPerUnit)),
            std::max(1.0, std::trunc((scale.GetHeight() + scale.GetOffsetY() + 2.0 * kMargin) * pixelsPerUnit))};
}

} // namespace

qint64 ScaleImagePixels(const CScale& scale, double pixelsPerMillimetre)
{
    if (!std::isfinite(pixelsPerMillimetre) || pixelsPerMillimetre <= 0)
        return -1;
    const auto [width, height] = ImageExtent(scale, pixelsPerMillimetre);
    const double pixels = width * height;
    // The cap lies above the limit, so a huge product still casts into range, and RenderScaleImage
    // still refuses it.
    return pixels > double(kMaxScaleImagePixels) * 1024 ? kMaxScaleImagePixels * 1024 : static_cast<qint64>(pixels);
}

QImage RenderScaleImage(const CScale& scale, double pixelsPerMillimetre)
{
    const qint64 pixels = ScaleImagePixels(scale, pixelsPerMillimetre);
    if (pixels < 0 || pixels > kMaxScaleImagePixels)
        return QImage();
    const auto [widthPixels, heightPixels] = ImageExtent(scale, pixelsPerMillimetre);
    const int width = static_cast<int>(widthPixels);
    const int height = static_cast<int>(heightPixels);
    QImage image(width, height, QImage::Format_RGB32);
    // For example, 10 pixels per mm give 10000 dots per metre.
    const int dotsPerMeter = static_cast<int>(std::lround(pixelsPerMillimetre * 1000.0));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    // The pixels of a new image are not initialised, so the image is filled white before drawing.
    image.fill(Qt::white);
    QPainter painter(&image);
    CScaleRendererGdi renderer;
    renderer.AttachDC(&painter, false);
    const int bottom = renderer.DeviceToHimetric(QSize(0, height - 1)).height();
    renderer.SetPageOrigin(kMargin, scale.GetHeight() - bottom);
    renderer.SetOffset(0, kMargin);
    renderer.Render(&scale);
    // Detaching leaves the renderer with no pointer to the painter.
    renderer.AttachDC(nullptr, false);
    return image;
}

bool PrintScaleToPdf(const CScale& scale, const QString& path, int offsetX, int offsetY)
{
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    CScaleRendererGdi renderer;
    renderer.SetOffset(offsetX, offsetY);
    renderer.AttachDC(&painter, true);
    const bool printed = renderer.Output(&scale);
    renderer.AttachDC(nullptr, false);
    painter.end();
    return printed;
}

std::string LaserCommandText(const CScale& scale, QString* error)
{
    CScaleRendererFoba renderer;
    // On failure, the renderer's error goes to error when one is given, and an empty string is
    // returned.
    if (!renderer.Render(&scale)) {
        if (error)
            *error = renderer.LastError();
        return {};
    }
    return renderer.GetCommandText();
}
