#pragma once
// The update program's skin engine: a window skin from a skin description file ("<name>.cey",
// INI form, with bitmap files beside it) or from the program's built-in skin resources. It
// keeps the skin's bitmaps, metrics and the shapes of the twelve frame pieces. The update
// program sets it up without a skin name and has no built-in skin: its windows keep their
// normal frame.

#include <QColor>
#include <QImage>
#include <QRegion>
#include <QString>
#include <array>
#include <memory>

#include "WinTypes.h"

class CStringTable;
class QWidget;

enum CeyImage {
    CEY_LEFT,
    CEY_TOP,
    CEY_RIGHT,
    CEY_BOTTOM,
    CEY_TITLE,
    CEY_CLOSE,
    CEY_MIN,
    CEY_MAX,
    CEY_RESTORE,
    CEY_ROLLUP,
    CEY_ONTOP,
    CEY_IMAGE_COUNT
};
enum CeyButton {
    CEY_BUTTON_CLOSE,
    CEY_BUTTON_MIN,
    CEY_BUTTON_MAX,
    CEY_BUTTON_ONTOP,
    CEY_BUTTON_ROLLUP,
    CEY_BUTTON_ICON,
    CEY_BUTTON_COUNT
};
enum CeySide { CEY_SIDE_LEFT, CEY_SIDE_TOP, CEY_SIDE_RIGHT, CEY_SIDE_BOTTOM };
constexpr int kCeyPartCount = 12;

struct CeyButtonPlace
{
    int shiftHor = 2;
    int shiftVer = 2;
    int alignment = 0; // 0 top left, 2 top right, 4 bottom right, 6 bottom left
};

struct CeySkinRecord
{
    QString name;
    QString fontName;
    int fontSize = 8;
    bool bold = true;
    bool italic = false;
    bool underline = false;
    QColor activeColor{255, 255, 255};
    QColor inactiveColor{128, 128, 128};
    std::array<QImage, CEY_IMAGE_COUNT> images;
    std::array<int, 4> begin{2, 2, 2, 2};
    std::array<int, 4> end{2, 2, 2, 2};
    std::array<int, 4> sideStyle{1, 1, 1, 1}; // 0 tile, 1 stretch
    int titleShiftHor = 20;
    int titleShiftVer = 3;
    int titleClip = 20;
    int titleAlignment = 0; // 0 top left, 1 top, 2 top right
    int titleBegin = 3;
    int titleEnd = 3;
    int titleStyle = 1;
    std::array<CeyButtonPlace, CEY_BUTTON_COUNT> buttons;
    int iconStyle = 1; // 0 no icon
    int maxLeft = 0;
    int maxTop = 0;
    int maxRight = 0;
    int maxBottom = 0;
    int rollupHeight = 0;
    // One version of each frame image: half the width of left and right, half the height of
    // top, bottom and title.
    QSize leftSize, topSize, rightSize, bottomSize, titleSize;
};

class CCeySkin
{
public:
    CCeySkin();
    ~CCeySkin();
    CCeySkin(const CCeySkin&) = delete;
    CCeySkin& operator=(const CCeySkin&) = delete;

    // The engine of the process, or none.
    static CCeySkin* Instance();

    // Where the built-in skin's strings come from; forgets a loaded skin.
    void SetResourceModule(const CStringTable* strings);
    // With a name and a folder: that folder's skin file; a name alone: "Skin/" under the
    // program folder; no name: the built-in skin.
    BOOL SetUp(const QString& name = QString(), const QString& folder = QString());
    BOOL LoadSkinFile(const QString& name, const QString& folder);
    BOOL LoadBuiltInSkin();
    void ReleaseAll();
    void FreeSkin();

    const CeySkinRecord* Skin() const { return m_skin.get(); }
    // Frame piece 0 to 11 of the active version.
    const QRegion& PartRegion(int part) const { return m_parts[static_cast<std::size_t>(part)]; }

    // "r,g,b": a text shorter than 6 characters gives the fallback.
    static QColor ParseColor(const QString& text, const QColor& fallback);

private:
    using ValueReader = std::function<QString(const char* section, const char* key, int builtinId)>;
    using ImageReader = std::function<QImage(const char* section, const char* key, int builtinId)>;
    BOOL Load(const ValueReader& value, const ImageReader& image);
    void BuildParts();

    const CStringTable* m_strings = nullptr;
    QString m_applicationPath;
    std::unique_ptr<CeySkinRecord> m_skin;
    int m_frameWidth = 0;
    int m_captionHeight = 0;
    int m_menuHeight = 0;
    std::array<QRegion, kCeyPartCount> m_parts;
};
