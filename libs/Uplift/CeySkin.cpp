/*
 * Loads a window skin into one CeySkinRecord, either from an INI-form skin file with bitmap files
 * in the same folder or from a string table and bitmap resources, and then cuts the four frame
 * images into twelve regions. LoadSkinFile and LoadBuiltInSkin each build two reader callbacks and
 * hand them to the shared Load, so every setting is read through the same defaults whatever its
 * source. Load fills the record, requires the four frame images, derives sizes from them and then
 * calls BuildParts. A record that exists blocks any further load until FreeSkin or
 * SetResourceModule resets it.
 */
#include "CeySkin.h"

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QImageReader>
#include <cstdlib>
#include <optional>

#include "IniFile.h"
#include "KeyColorRegion.h"
#include "ProgramFolder.h"
#include "ResourceData.h"
#include "ResourceStrings.h"

namespace {

// Set by each constructor and cleared only by the destructor of the engine it still names, so
// Instance gives the most recently constructed engine, or null once that one is destroyed.
CCeySkin* g_skin = nullptr;

// Opaque magenta in ARGB, passed to KeyColorRegion as the key colour for every frame piece.
constexpr QRgb kMagenta = 0xFFFF00FF;
// Skin bitmaps are small frame pieces; a file may not make the engine hold more.
constexpr int kMaxImageSide = 4096;

// Reads leading decimal digits as std::atoi does after Latin-1 conversion: "12px" gives 12, and
// text without a leading number gives 0. Callers only pass non-empty text, so a malformed value
// becomes 0 rather than the setting's default.
int Number(const QString& text)
{
    return std::atoi(text.toLatin1().constData());
}

// Case is ignored, so "bottomright" gives 4; any other word, including TOPLEFT and misspellings,
// gives 0.
int ButtonAlignment(const QString& word)
{
    const QString upper = word.toUpper();
    if (upper == QLatin1String("TOPRIGHT"))
        return 2;
    if (upper == QLatin1String("BOTTOMRIGHT"))
        return 4;
    if (upper == QLatin1String("BOTTOMLEFT"))
        return 6;
    return 0;
}

// Only "TILE", in any case, gives 0 (tile); every other word gives 1 (stretch).
int Style(const QString& word)
{
    return word.toUpper() == QLatin1String("TILE") ? 0 : 1;
}

// Only the header is read before the size check, so an image whose width or height exceeds
// kMaxImageSide, or whose size cannot be read up front, yields a null QImage before any pixels are
// decoded, the same as an empty path.
QImage ReadImage(const QString& path)
{
    if (path.isEmpty())
        return QImage();
    QImageReader reader(path);
    const QSize size = reader.size();
    if (!size.isValid() || size.width() > kMaxImageSide || size.height() > kMaxImageSide)
        return QImage();
    return reader.read();
}

} // namespace

// A second engine replaces the first as the one Instance returns.
CCeySkin::CCeySkin()
{
    g_skin = this;
}

// The global is cleared only if it still names this object, so destroying an older engine leaves a
// newer one reachable.
CCeySkin::~CCeySkin()
{
    FreeSkin();
    if (g_skin == this)
        g_skin = nullptr;
}

CCeySkin* CCeySkin::Instance()
{
    return g_skin;
}

// Resetting the record is what lets the next SetUp load with the new table, since both loaders
// return FALSE while a record exists.
void CCeySkin::SetResourceModule(const CStringTable* strings)
{
    m_strings = strings;
    m_skin.reset();
}

// The text is split on commas, each number is masked to its low byte, and missing parts count as
// 0. For example, "300,20,5" gives (44,20,5) because 300 & 0xFF is 44, and "255,128" gives
// (255,128,0). The length check counts characters, so "1,2,3" (five characters) gives the
// fallback.
QColor CCeySkin::ParseColor(const QString& text, const QColor& fallback)
{
    if (text.size() < 6)
        return fallback;
    const QStringList parts = text.split(',');
    auto part = [&](int i) { return i < parts.size() ? Number(parts[i]) & 0xFF : 0; };
    return QColor(part(0), part(1), part(2));
}

// The lower-cased executable path is stored only after a successful load; a failed load leaves the
// earlier value.
BOOL CCeySkin::SetUp(const QString& name, const QString& folder)
{
    BOOL loaded = FALSE;
    if (name.isEmpty())
        loaded = LoadBuiltInSkin();
    else
        loaded = LoadSkinFile(name, folder.isEmpty() ? GetExecutableFolder() + QStringLiteral("Skin/") : folder);
    if (loaded)
        m_applicationPath = GetExecutablePath().toLower();
    return loaded;
}

// The record is created before anything is read, so even a load that fails blocks the next one.
// TrueType fonts are registered before the settings are read.
BOOL CCeySkin::LoadSkinFile(const QString& name, const QString& folder)
{
    if (m_skin)
        return FALSE;
    const QString base = WithTrailingSeparator(folder);
    m_skin = std::make_unique<CeySkinRecord>();
    m_skin->name = name;
    const QDir fonts(base + name);
    for (const QFileInfo& font : fonts.entryInfoList({QStringLiteral("*.ttf")}, QDir::Files))
        QFontDatabase::addApplicationFont(font.absoluteFilePath());

    const QString path = base + name + QStringLiteral(".cey");
    // The built-in id is ignored here, and each call reads the file again. A missing key comes
    // back empty, which Load turns into the default.
    auto value = [&](const char* section, const char* key, int) -> QString {
        return ReadIniString(path, QString::fromLatin1(section), QString::fromLatin1(key), QString());
    };
    // Bitmap names are files beside the skin file, never elsewhere.
    auto image = [&](const char* section, const char* key, int) {
        const QString file = value(section, key, 0);
        // An empty file name gives a null image without a disk access.
        return file.isEmpty() ? QImage() : ReadImage(ResolveInsideFolder(base, file));
    };
    return Load(value, image);
}

// Reads the same settings as the file loader, but by id: each value is the string of that id in
// the chosen table, and each bitmap is the resource of that id. Without a table from
// SetResourceModule, the library's built-in table is used; the skin's name also comes from that
// table.
BOOL CCeySkin::LoadBuiltInSkin()
{
    if (m_skin)
        return FALSE;
    m_skin = std::make_unique<CeySkinRecord>();
    const CStringTable& strings = m_strings ? *m_strings : BuiltinStringTable();
    m_skin->name = strings.Get(53);
    auto value = [&](const char*, const char*, int id) { return strings.Get(static_cast<unsigned>(id)); };
    auto image = [](const char*, const char*, int id) { return LoadBitmapResource(static_cast<unsigned>(id)); };
    return Load(value, image);
}

// The two readers decide where each setting comes from, and this method applies the defaults. An
// empty value means the default; a non-empty one goes through Number, so non-numeric text gives 0,
// not the default.
BOOL CCeySkin::Load(const ValueReader& value, const ImageReader& image)
{
    CeySkinRecord& skin = *m_skin;
    auto text = [&](const char* section, const char* key, int id, const char* fallback) {
        const QString found = value(section, key, id);
        return found.isEmpty() ? QString::fromLatin1(fallback) : found;
    };
    auto number = [&](const char* section, const char* key, int id, int fallback) {
        const QString found = value(section, key, id);
        return found.isEmpty() ? fallback : Number(found);
    };

    skin.fontName = text("Title", "Font", 27, "MS Sans Serif");
    skin.fontSize = number("Title", "Size", 28, 8);
    skin.activeColor = ParseColor(value("Title", "ActiveColor", 25), QColor(255, 255, 255));
    skin.inactiveColor = ParseColor(value("Title", "InactiveColor", 26), QColor(128, 128, 128));

    static const struct
    {
        CeyImage image;
        const char* section;
        const char* key;
        int id;
    } kImages[] = {{CEY_LEFT, "Window", "LeftImage", 205},   {CEY_TOP, "Window", "TopImage", 201},
                   {CEY_RIGHT, "Window", "RightImage", 210}, {CEY_BOTTOM, "Window", "BottomImage", 203},
                   {CEY_TITLE, "Title", "Image", 202},       {CEY_CLOSE, "Close", "Image", 204},
                   {CEY_ROLLUP, "Rollup", "Image", 211},     {CEY_ONTOP, "Ontop", "Image", 208},
                   {CEY_MIN, "Min", "Image", 207},           {CEY_MAX, "Max", "Image", 206},
                   {CEY_RESTORE, "Restore", "Image", 209}};
    // All eleven images are read, and any of them may be null; only the four frame sides are
    // required further down.
    for (const auto& entry : kImages)
        skin.images[entry.image] = image(entry.section, entry.key, entry.id);

    static const struct
    {
        const char* begin;
        const char* end;
        const char* style;
        int beginId;
    } kSides[] = {{"LeftBegin", "LeftEnd", "LeftStyle", 1},
                  {"TopBegin", "TopEnd", "TopStyle", 4},
                  {"RightBegin", "RightEnd", "RightStyle", 7},
                  {"BottomBegin", "BottomEnd", "BottomStyle", 10}};
    // Each side's style id is its begin id plus two and its end id is begin plus one: left uses 1,
    // 2 and 3, top uses 4, 5 and 6.
    static const int kStyleIds[] = {3, 6, 9, 12};
    for (int side = 0; side < 4; ++side) {
        skin.begin[side] = number("Window", kSides[side].begin, kSides[side].beginId, 2);
        skin.end[side] = number("Window", kSides[side].end, kSides[side].beginId + 1, 2);
        skin.sideStyle[side] = Style(text("Window", kSides[side].style, kStyleIds[side], "STRETCH"));
    }
    skin.titleShiftHor = number("Title", "ShiftHor", 18, 20);
    skin.titleShiftVer = number("Title", "ShiftVer", 19, 3);
    skin.titleClip = number("Title", "Clip", 20, 20);
    skin.titleBegin = number("Title", "TitleBegin", 22, 3);
    skin.titleEnd = number("Title", "TitleEnd", 23, 3);
    skin.titleStyle = Style(text("Title", "Style", 21, "STRETCH"));
    const QString titleAlignment = text("Title", "Alignment", 24, "TOPLEFT").toUpper();
    // Only "TOP" and "TOPRIGHT" are recognised; any other word, including "TOPLEFT", gives 0.
    skin.titleAlignment = titleAlignment == QLatin1String("TOP")        ? 1
                          : titleAlignment == QLatin1String("TOPRIGHT") ? 2
                                                                        : 0;
    // Bold stays on unless the text is NO, so an unknown word keeps it, while italic and underline
    // are on only for YES.
    skin.bold = text("Title", "Bold", 29, "YES").toUpper() != QLatin1String("NO");
    skin.italic = text("Title", "Italic", 30, "NO").toUpper() == QLatin1String("YES");
    skin.underline = text("Title", "Underline", 31, "NO").toUpper() == QLatin1String("YES");

    static const struct
    {
        CeyButton button;
        const char* section;
        int firstId;
    } kButtons[] = {{CEY_BUTTON_CLOSE, "Close", 32}, {CEY_BUTTON_MIN, "Min", 35},       {CEY_BUTTON_MAX, "Max", 38},
                    {CEY_BUTTON_ONTOP, "OnTop", 41}, {CEY_BUTTON_ROLLUP, "Rollup", 45}, {CEY_BUTTON_ICON, "Icon", 49}};
    // Each button reads three consecutive ids starting at firstId (horizontal shift, vertical
    // shift, alignment), so Min reads 35, 36 and 37.
    for (const auto& entry : kButtons) {
        CeyButtonPlace& place = skin.buttons[entry.button];
        place.shiftHor = number(entry.section, "ShiftHor", entry.firstId, 2);
        place.shiftVer = number(entry.section, "ShiftVer", entry.firstId + 1, 2);
        place.alignment = ButtonAlignment(text(entry.section, "Alignment", entry.firstId + 2, "TOPLEFT"));
    }
    // Only NOICON turns the icon off; every other word gives 1.
    skin.iconStyle = text("Icon", "Style", 52, "NORMAL").toUpper() == QLatin1String("NOICON") ? 0 : 1;

    // The sizes and regions below are taken from these four images, so a missing one ends the load
    // before any size or region is made.
    for (CeyImage frame : {CEY_LEFT, CEY_TOP, CEY_RIGHT, CEY_BOTTOM})
        if (skin.images[frame].isNull())
            return FALSE; // the record stays: a second attempt fails too

    // For example, a 16×100 left image gives leftSize 8×100 and a 200×40 top image gives topSize
    // 200×20. A null title image gives a 0×0 titleSize.
    skin.leftSize = QSize(skin.images[CEY_LEFT].width() / 2, skin.images[CEY_LEFT].height());
    skin.rightSize = QSize(skin.images[CEY_RIGHT].width() / 2, skin.images[CEY_RIGHT].height());
    skin.topSize = QSize(skin.images[CEY_TOP].width(), skin.images[CEY_TOP].height() / 2);
    skin.bottomSize = QSize(skin.images[CEY_BOTTOM].width(), skin.images[CEY_BOTTOM].height() / 2);
    skin.titleSize = QSize(skin.images[CEY_TITLE].width(), skin.images[CEY_TITLE].height() / 2);
    // These defaults depend on the sizes just derived, which is why these settings are read only
    // after the frame check.
    skin.maxLeft = number("Window", "MaxLeft", 13, skin.leftSize.width());
    skin.maxTop = number("Window", "MaxTop", 14, skin.bottomSize.height());
    skin.maxRight = number("Window", "MaxRight", 15, skin.rightSize.width());
    skin.maxBottom = number("Window", "MaxBottom", 16, skin.bottomSize.height());
    skin.rollupHeight = number("Window", "RollupHeight", 17, skin.bottomSize.height() + skin.topSize.height());

    // Fixed values for every loaded skin; neither source supplies them.
    m_frameWidth = 4;
    m_captionHeight = 18;
    m_menuHeight = 19;
    // The regions need both the images and the begin and end lengths, so they are built last and
    // only when the load succeeds.
    BuildParts();
    return TRUE;
}

// Fills the twelve regions three per side, in the order left, top, right, bottom, each as begin,
// middle and end. All rectangles start at 0, so the pieces come from the top or left version of
// each image.
void CCeySkin::BuildParts()
{
    const CeySkinRecord& skin = *m_skin;
    // Begin, middle and end pieces of one side in the active version; lengths from the file
    // are kept inside the image.
    auto pieces = [&](const QImage& image, QSize version, int begin, int end, bool vertical, int firstPart) {
        const int length = vertical ? version.height() : version.width();
        // Clamping keeps all three pieces inside the version. With length 10, begin 3 and end 4,
        // the starts are 0, 3, 6 and the lengths 3, 3, 4. With begin 12 and end 5, begin becomes
        // 10 and end 0, so the middle and end pieces are empty.
        begin = std::clamp(begin, 0, length);
        end = std::clamp(end, 0, length - begin);
        const int starts[3] = {0, begin, length - end};
        const int lengths[3] = {begin, length - end - begin, end};
        for (int i = 0; i < 3; ++i) {
            const QRect rect = vertical ? QRect(0, starts[i], version.width(), lengths[i])
                                        : QRect(starts[i], 0, lengths[i], version.height());
            // An empty rectangle stores an empty region instead of copying a zero-size image.
            m_parts[static_cast<std::size_t>(firstPart + i)] =
                rect.isEmpty() ? QRegion() : KeyColorRegion(image.copy(rect), kMagenta);
        }
    };
    pieces(skin.images[CEY_LEFT], skin.leftSize, skin.begin[CEY_SIDE_LEFT], skin.end[CEY_SIDE_LEFT], true, 0);
    pieces(skin.images[CEY_TOP], skin.topSize, skin.begin[CEY_SIDE_TOP], skin.end[CEY_SIDE_TOP], false, 3);
    pieces(skin.images[CEY_RIGHT], skin.rightSize, skin.begin[CEY_SIDE_RIGHT], skin.end[CEY_SIDE_RIGHT], true, 6);
    pieces(skin.images[CEY_BOTTOM], skin.bottomSize, skin.begin[CEY_SIDE_BOTTOM], skin.end[CEY_SIDE_BOTTOM], false, 9);
}

void CCeySkin::ReleaseAll()
{
    // The update program skins no window and installs no hook: nothing is attached.
}

// Clears both the record and all twelve regions, so the next load starts from nothing.
void CCeySkin::FreeSkin()
{
    m_skin.reset();
    m_parts = {};
}
