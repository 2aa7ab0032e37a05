// libFuzzer target for the bitmap reader (OSR_BUILD_FUZZERS with clang); its seeds are in
// tests/data/bmp-fuzz, where every input that ever fails is kept for DibSectionTest.

#include <QByteArray>
#include <cstdint>

#include "DibSection.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CDibSection dib;
    if (dib.LoadBmpData(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)))) {
        dib.ToImage();
        dib.SaveBmpData();
    }
    return 0;
}
