// Fuzz target of the family pictures: whatever bytes the database holds, the picture is
// either refused or an image of the list's size.

#include <QByteArray>
#include <QImage>

#include "FamilyPicture.h"
#include "FuzzTarget.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QImage image =
        CFamilyPicture::Decode(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
    if (!image.isNull() && image.size() != QSize(CFamilyPicture::kWidth, CFamilyPicture::kHeight))
        FuzzFail("a family picture has another size than the list's");
    return 0;
}
