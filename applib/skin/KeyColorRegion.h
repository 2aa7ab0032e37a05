#pragma once
// The shape of an image without the pixels of one key colour: the splash window is cut
// to its bitmap without green, and each skin frame piece to its image without magenta.

#include <QImage>
#include <QRegion>

// The union of the pixel runs of each row that differ from the key colour, within the
// image and the limit (an empty limit: the whole image).
QRegion KeyColorRegion(const QImage& image, QRgb keyColor, QSize limit = QSize());
