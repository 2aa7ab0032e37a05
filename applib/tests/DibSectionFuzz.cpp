// Fuzz target of the bitmap reader: a file it accepts has pixel bits of its stated size,
// becomes an image of its size and is written again.

#include <QByteArray>
#include <QImage>

#include "DibSection.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDibSection dib;
    if (!dib.LoadBmpData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))) {
        if (!dib.IsEmpty())
            FuzzFail("a refused bitmap left pixels behind");
        return 0;
    }
    const QSize dibSize = dib.GetSize();
    if (static_cast<std::int64_t>(dib.GetBitsSize()) !=
        CDibSection::BytesPerRow(dibSize.width(), dib.GetBitCount()) * dibSize.height())
        FuzzFail("the pixel bits do not match the size");
    if (dib.ToImage().size() != dibSize)
        FuzzFail("the image has another size than the bitmap");
    if (dib.SaveBmpData().isEmpty())
        FuzzFail("an accepted bitmap could not be written");
    return 0;
}
