/*
 * Reads built-in data by type and id from Qt resource paths and turns bitmap resources into
 * images.
 */
#include "ResourceData.h"

#include <QString>

#include "AtomicFile.h"
#include "DibSection.h"

std::optional<QByteArray> LoadResourceData(const char* type, unsigned id)
{
    return ReadWholeFile(QStringLiteral(":/%1/%2").arg(QLatin1String(type)).arg(id));
}

QImage LoadBitmapResource(unsigned id)
{
    const std::optional<QByteArray> data = LoadResourceData("bitmap", id);
    if (!data)
        return {};
    CDibSection dib;
    // BMP data goes through the DIB loader; any other format is left to Qt to read.
    return dib.LoadBmpData(*data) ? dib.ToImage() : QImage::fromData(*data);
}
