#pragma once
// The picture of a device family as the selection database stores it: a Windows bitmap,
// possibly behind another header (an OLE object field puts one before it). The family list
// shows it at a fixed size, stretched without blending.

#include <QByteArray>
#include <QImage>

class CFamilyPicture
{
public:
    // At most this many bytes of a picture are read from the database.
    static constexpr int kMaxBytes = 109224;
    static constexpr int kWidth = 123;
    static constexpr int kHeight = 222;

    // The bitmap from the first "BM" of the bytes, stretched to kWidth x kHeight (rows and
    // columns dropped or repeated). A null image when there is no "BM", when its headers,
    // colour table or pixel rows do not lie inside the bytes, or when it does not decode.
    static QImage Decode(const QByteArray& bytes);
};
