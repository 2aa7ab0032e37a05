#pragma once
// A scale written out whole: the screen drawing as an image, the printed page as a PDF
// file, the laser command text. The scale-render tool and the tests use these.

#include <QImage>
#include <QString>
#include <string>

class CScale;

// The most pixels a screen drawing may have (a definition's size and the resolution come
// from outside).
constexpr qint64 kMaxScaleImagePixels = 64LL * 1024 * 1024;

// The pixel count of the screen drawing at that resolution; -1 for a resolution that is no
// positive number.
qint64 ScaleImagePixels(const CScale& scale, double pixelsPerMillimetre);
// The screen drawing with the view's 5 mm margin, at a resolution of that many pixels per mm;
// a null image when it would have more than kMaxScaleImagePixels pixels.
QImage RenderScaleImage(const CScale& scale, double pixelsPerMillimetre);
// One A4 page as the editor page prints it (zero offset of the printer in 1/100 mm).
bool PrintScaleToPdf(const CScale& scale, const QString& path, int offsetX = 0, int offsetY = 0);
// The laser command text with the renderer's default field and alignment.
std::string LaserCommandText(const CScale& scale, QString* error = nullptr);
