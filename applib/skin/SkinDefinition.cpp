/*
 * Parses a skin definition XML into a SkinDefinition. Root attributes give the bitmap name,
 * caption colours, offsets and font, and the bitmap comes through the caller's loader and is
 * decoded by CDibSection. Each borderelement and button child is then matched by name to a slot in
 * the piece or button array. Every rectangle read from the file is range-checked and must lie
 * inside the decoded bitmap, so the bitmap has to be loaded before any child is read. Any failure
 * yields nullopt and, when the caller passes a string, a reason; slots with no matching child keep
 * their zero defaults.
 */
#include "SkinDefinition.h"

#include <tinyxml.h>

#include "DibSection.h"
#include "KeyColorRegion.h"
#include "XmlFile.h"
#include "XmlParse.h"

namespace {

// Ordered as the SkinPiece enum, so the index IndexOf finds here is the slot in pieces; names are
// upper case because IndexOf upper-cases the file's text before comparing.
constexpr const char* kPieceNames[SKIN_PIECE_COUNT] = {"TOPLEFT", "TOPRIGHT", "BOTTOMLEFT", "BOTTOMRIGHT",
                                                       "LEFT",    "RIGHT",    "TOP",        "BOTTOM"};
// Ordered as the SkinButton enum, for the same index match into buttons.
constexpr const char* kButtonNames[SKIN_BUTTON_COUNT] = {"ICON",    "CLOSE", "MIN",  "MAX",
                                                         "RESTORE", "PIN1",  "PIN2", "ROLLUP"};

// A missing attribute, or one TinyXML can't read as an integer, counts as 0, so absent coordinates
// or sizes become zero rather than an error.
int Number(const TiXmlElement& element, const char* name)
{
    int value = 0;
    return element.QueryIntAttribute(name, &value) == TIXML_SUCCESS ? value : 0;
}

// No coordinate, size or offset of a skin comes near this; numbers beyond it are refused
// before any arithmetic can overflow.
constexpr int kMaxSkinNumber = 32767;

bool WithinSkinRange(std::initializer_list<int> numbers)
{
    for (int number : numbers)
        if (number < -kMaxSkinNumber || number > kMaxSkinNumber)
            return false;
    return true;
}

// nullopt for coordinates that no bitmap has.
std::optional<QRect> ImageRect(const TiXmlElement& element, const char* xName, const char* yName, int width, int height)
{
    const int x = Number(element, xName);
    const int y = Number(element, yName);
    // Width and height are checked here too, so any out-of-range number gives nullopt; negative
    // sizes still pass here and are refused later by InsideBitmap.
    if (!WithinSkinRange({x, y, width, height}))
        return std::nullopt;
    return QRect(x, y, width, height);
}

template <std::size_t N>
int IndexOf(const char* const (&names)[N], const QString& name)
{
    // Case-insensitive: "close" becomes "CLOSE" and matches index 1; a name with no match gives -1
    // and the child is skipped.
    const QByteArray upper = name.toUpper().toLatin1();
    for (std::size_t i = 0; i < N; ++i)
        if (upper == names[i])
            return static_cast<int>(i);
    return -1;
}

// Calls read for each child of that name whose "name" attribute (in any case) is one of
// names, in document order; other children are skipped. False once read fails.
template <std::size_t N, typename Read>
bool ForEachNamedChild(const TiXmlElement& root, const char* childName, const char* const (&names)[N], Read read)
{
    for (const TiXmlElement* element = root.FirstChildElement(childName); element;
         element = element->NextSiblingElement(childName)) {
        const int index = IndexOf(names, XmlAttributeText(element, "name"));
        // A name listed twice is read twice, the later element overwriting the earlier slot.
        if (index >= 0 && !read(*element, index))
            return false;
    }
    return true;
}

// Sizes and corners come from the file: every image must lie within the bitmap.
bool InsideBitmap(const QImage& bitmap, std::initializer_list<QRect> rects)
{
    // A rectangle of zero width or height passes wherever it lies, so a button state with no
    // image, such as the QRect() given for a negative x, needs no room in the bitmap; a negative
    // size never passes.
    for (const QRect& rect : rects)
        if (rect.width() < 0 || rect.height() < 0 || (!rect.isEmpty() && !bitmap.rect().contains(rect)))
            return false;
    return true;
}

// Returns false so the read lambdas can end with return Fail(...), which makes ForEachNamedChild
// stop.
bool Fail(QString* error, const QString& text)
{
    if (error)
        *error = text;
    return false;
}

} // namespace

QRgb SkinDefinition::ParseColor(const QString& text)
{
    QString value = text;
    // Only leading '#' and spaces are stripped here, in any mix: " # 1a2b3c " becomes "1a2b3c "
    // and trimmed() then drops the trailing blank.
    while (!value.isEmpty() && (value.front() == '#' || value.front() == ' '))
        value.remove(0, 1);
    value = value.trimmed().toLower();
    // Three- or eight-digit forms, and anything else not six long, give black.
    if (value.size() != 6)
        return qRgb(0, 0, 0);
    // Any character that is not a hex digit reads as 0, so "zz8000" gives 0, 128, 0.
    auto digit = [](QChar c) {
        if (c >= '0' && c <= '9')
            return c.unicode() - '0';
        if (c >= 'a' && c <= 'f')
            return c.unicode() - 'a' + 10;
        return 0;
    };
    int bytes[3];
    for (int i = 0; i < 3; ++i)
        bytes[i] = digit(value[2 * i]) * 16 + digit(value[2 * i + 1]);
    return qRgb(bytes[0], bytes[1], bytes[2]);
}

std::optional<SkinDefinition> SkinDefinition::Read(const QByteArray& xml, const BitmapLoader& loadBitmap,
                                                   QString* error)
{
    TiXmlDocument document;
    // On failure, a set TinyXML error supplies its description; otherwise the reason reported is
    // the nesting depth.
    if (!ParseXmlBuffer(std::string(xml.constData(), static_cast<std::size_t>(xml.size())), &document)) {
        Fail(error, QStringLiteral("XML: %1").arg(document.Error() ? QString::fromUtf8(document.ErrorDesc())
                                                                   : QStringLiteral("nested too deeply")));
        return std::nullopt;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root || root->ValueStr() != "skindefinition") {
        Fail(error, QStringLiteral("root element is not skindefinition"));
        return std::nullopt;
    }

    SkinDefinition skin;
    skin.bitmapFileName = XmlAttributeText(root, "bmpfile");
    skin.activeCaption = ParseColor(XmlAttributeText(root, "activecaption"));
    skin.shadeCaption = ParseColor(XmlAttributeText(root, "shadecaption"));
    skin.inactiveCaption = ParseColor(XmlAttributeText(root, "inactivecaption"));
    skin.captionOffsetX = Number(*root, "captionoffsetx");
    skin.captionOffsetY = Number(*root, "captionoffsety");
    // The font size is range-checked with the offsets even though only a positive size is applied
    // below; zero or a negative size leaves the QFont's own size.
    if (!WithinSkinRange({skin.captionOffsetX, skin.captionOffsetY, Number(*root, "captionfontsizepx")})) {
        Fail(error, QStringLiteral("caption offset or font size out of range"));
        return std::nullopt;
    }
    skin.captionFont.setFamily(XmlAttributeText(root, "captionfont"));
    skin.captionFont.setStyleHint(QFont::SansSerif);
    if (const int pixels = Number(*root, "captionfontsizepx"); pixels > 0)
        skin.captionFont.setPixelSize(pixels);
    // Bold only for "true" in any case; any other text or a missing attribute gives normal weight.
    skin.captionFont.setWeight(
        XmlAttributeText(root, "captionbold").toUpper() == QLatin1String("TRUE") ? QFont::Bold : QFont::Normal);

    const std::optional<QByteArray> file = loadBitmap(skin.bitmapFileName);
    // The file must be longer than its file header and begin with "BM" before CDibSection sees it.
    if (!file || file->size() <= kBitmapFileHeaderSize || !file->startsWith("BM")) {
        Fail(error, QStringLiteral("bitmap '%1' is missing or no bitmap file").arg(skin.bitmapFileName));
        return std::nullopt;
    }
    CDibSection dib;
    if (!dib.LoadBmpData(*file)) {
        Fail(error, QStringLiteral("bitmap '%1' is damaged").arg(skin.bitmapFileName));
        return std::nullopt;
    }
    // bitmapData keeps the bytes after the file header, while bitmap holds the decoded image that
    // every rectangle below is checked against.
    skin.bitmapData = file->mid(kBitmapFileHeaderSize);
    skin.bitmap = dib.ToImage();

    auto readPiece = [&](const TiXmlElement& element, int index) {
        SkinBorderPiece& piece = skin.pieces[static_cast<std::size_t>(index)];
        piece.width = Number(element, "width");
        piece.height = Number(element, "height");
        const std::optional<QRect> active = ImageRect(element, "activex", "activey", piece.width, piece.height);
        const std::optional<QRect> inactive = ImageRect(element, "inactivex", "inactivey", piece.width, piece.height);
        if (!active || !inactive || !InsideBitmap(skin.bitmap, {*active, *inactive}))
            return Fail(error, QStringLiteral("borderelement %1 lies outside the bitmap").arg(kPieceNames[index]));
        piece.active = *active;
        piece.inactive = *inactive;
        // The shape region comes from the active image only, with magenta pixels left out; the
        // inactive image is used only for painting, so both states share one window shape.
        piece.region = KeyColorRegion(skin.bitmap.copy(piece.active), kSkinTransparentColor);
        return true;
    };
    auto readButton = [&](const TiXmlElement& element, int index) {
        SkinButtonImages& button = skin.buttons[static_cast<std::size_t>(index)];
        button.alignLeft = XmlAttributeText(&element, "align").toUpper() == QLatin1String("LEFT");
        button.offsetX = Number(element, "offsetx");
        button.offsetY = Number(element, "offsety");
        button.width = Number(element, "width");
        button.height = Number(element, "height");
        // A negative x marks a state with no image: it yields an empty QRect instead of being
        // range-checked, and ButtonRect and PaintButton then treat that state as absent.
        auto state = [&](const char* xName, const char* yName) {
            return Number(element, xName) < 0 ? std::optional<QRect>(QRect())
                                              : ImageRect(element, xName, yName, button.width, button.height);
        };
        const std::optional<QRect> states[] = {state("activex", "activey"), state("inactivex", "inactivey"),
                                               state("hooverx", "hoovery"), state("pressedx", "pressedy")};
        // The offsets are checked along with the states, so either failure reports the same
        // message.
        for (const std::optional<QRect>& rect : states)
            if (!rect || !WithinSkinRange({button.offsetX, button.offsetY}))
                return Fail(error, QStringLiteral("button %1 lies outside the bitmap").arg(kButtonNames[index]));
        button.active = *states[0];
        button.inactive = *states[1];
        button.hover = *states[2];
        button.pressed = *states[3];
        if (!InsideBitmap(skin.bitmap, {button.active, button.inactive, button.hover, button.pressed}))
            return Fail(error, QStringLiteral("button %1 lies outside the bitmap").arg(kButtonNames[index]));
        return true;
    };
    // Pieces are read before buttons; the first failing child ends the read, leaving its reason in
    // error.
    if (!ForEachNamedChild(*root, "borderelement", kPieceNames, readPiece) ||
        !ForEachNamedChild(*root, "button", kButtonNames, readButton))
        return std::nullopt;
    return skin;
}
