#pragma once
// One skin: its definition XML (root "skindefinition") with the bitmap that holds every
// frame piece and caption button image. Image rectangles are in the coordinates of the
// bitmap as shown (row 0 at the top).

#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QRect>
#include <QRegion>
#include <QString>
#include <array>
#include <functional>
#include <optional>

enum SkinPiece {
    SKIN_TOPLEFT,
    SKIN_TOPRIGHT,
    SKIN_BOTTOMLEFT,
    SKIN_BOTTOMRIGHT,
    SKIN_LEFT,
    SKIN_RIGHT,
    SKIN_TOP,
    SKIN_BOTTOM,
    SKIN_PIECE_COUNT
};
enum SkinButton {
    SKIN_ICON,
    SKIN_CLOSE,
    SKIN_MIN,
    SKIN_MAX,
    SKIN_RESTORE,
    SKIN_PIN1,
    SKIN_PIN2,
    SKIN_ROLLUP,
    SKIN_BUTTON_COUNT
};

// Transparent in frame pieces.
constexpr QRgb kSkinTransparentColor = 0xFFFF00FF;

struct SkinBorderPiece
{
    QRect active;
    QRect inactive;
    int width = 0;
    int height = 0;
    // The piece's pixels other than magenta, relative to its top-left corner.
    QRegion region;
};

struct SkinButtonImages
{
    // Empty where the skin has no image for that state.
    QRect active;
    QRect inactive;
    QRect hover;
    QRect pressed;
    int width = 0;
    int height = 0;
    bool alignLeft = false;
    int offsetX = 0;
    int offsetY = 0;
};

struct SkinDefinition
{
    // The bitmap file's contents after its 14-byte file header.
    QByteArray bitmapData;
    QImage bitmap;
    QRgb activeCaption = 0xFF000000;
    QRgb shadeCaption = 0xFF000000;
    QRgb inactiveCaption = 0xFF000000;
    int captionOffsetX = 0;
    int captionOffsetY = 0;
    QFont captionFont;
    std::array<SkinBorderPiece, SKIN_PIECE_COUNT> pieces;
    std::array<SkinButtonImages, SKIN_BUTTON_COUNT> buttons;
    QString bitmapFileName;

    // Reads a definition; loadBitmap gets the "bmpfile" name and returns the whole ".bmp"
    // file, or nullopt. nullopt (and a reason) when the XML, its root or the bitmap is bad.
    using BitmapLoader = std::function<std::optional<QByteArray>(const QString& bitmapFileName)>;
    static std::optional<SkinDefinition> Read(const QByteArray& xml, const BitmapLoader& loadBitmap,
                                              QString* error = nullptr);

    // "#RRGGBB" (leading "#" and blanks, trailing white space and case ignored); black for
    // anything that is then not six characters long.
    static QRgb ParseColor(const QString& text);
};
