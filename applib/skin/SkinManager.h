#pragma once
// Loads skins by name and keeps one state record per window attached to a skin; an attached
// window loses the desktop's frame and paints the skin's (CSkinWndProc), unless the setting
// keeps the native frame. A skin that fails to load, or whose frame pieces cannot make a
// frame, leaves the window its normal frame and logs why.

#include <QHash>
#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <array>
#include <memory>

#include "SkinDefinition.h"
#include "WinTypes.h"

// The built-in skin "XpBlue": definition and bitmap resource ids.
constexpr unsigned IDR_SKIN_XPBLUE_DEFINITION = 197;
constexpr unsigned IDR_SKIN_XPBLUE_BITMAP = 198;

class CSkinWndProc;

struct SkinWindowState
{
    QString skinName;
    const SkinDefinition* skin = nullptr;
    bool active = true;
    bool pinButtons = false;
    bool pinned = false;
    bool rollUpButton = false;
    bool rolledUp = false;
    bool dragging = false;
    QPoint dragOffset;
    // Sizing by hand where the window system does not size frameless windows itself.
    Qt::Edges sizingEdges;
    QRect sizingStart;
    QPoint sizingCursor;
    int heightBeforeRollUp = 0;
    int menuBarHeight = 0;
    // ICON, CLOSE, MIN, MAX, RESTORE, PIN1, PIN2, ROLLUP: 0 normal, 1 hover, 2 pressed.
    std::array<int, 8> buttonStates{};
    // What the window had before it was attached, put back when it is detached.
    Qt::WindowFlags previousFlags;
    QMargins previousMargins;
    QList<QPointer<QWidget>> hiddenWhileRolledUp;
    QPointer<CSkinWndProc> procedure;
};

class CSkinManager : public QObject
{
    Q_OBJECT
public:
    static CSkinManager& GetInstance();
    static void DestroyInstance();

    // A definition from the resources (":/rcdata/<id>") with its bitmap (":/bitmap/<id>",
    // else ":/rcdata/<id>"); a skin of that name is replaced.
    BOOL LoadSkinResource(const QString& name, unsigned definitionId, unsigned bitmapId);
    // A definition file; its "bmpfile" is taken relative to the definition's folder.
    BOOL LoadSkinFile(const QString& name, const QString& definitionPath);
    // Detaches the windows that use the skin and forgets it.
    void RemoveSkin(const QString& name);
    void RemoveAllSkins();
    const SkinDefinition* GetSkin(const QString& name) const;

    // Attaching twice replaces the first attachment; FALSE without a window or skin.
    BOOL AddWindow(QWidget* window, const QString& skinName, bool pinButtons, bool rollUpButton);
    BOOL RemoveWindow(QWidget* window);
    const SkinWindowState* GetWindowState(QWidget* window) const;

    // Attached windows keep the desktop's frame (for window systems that refuse to let a
    // frameless window move itself): HKEY_CURRENT_USER "SOFTWARE\DORWIG\Skins" "NativeFrame" = 1
    // unless set here.
    static inline const QString kSettingsKey = QStringLiteral("SOFTWARE\\DORWIG\\Skins");
    bool KeepNativeFrame() const;
    void SetKeepNativeFrame(bool keep) { m_keepNativeFrame = keep; }

    static QRgb ParseColor(const QString& text) { return SkinDefinition::ParseColor(text); }
    SkinWindowState* WindowState(QWidget* window);

private:
    CSkinManager() = default;
    BOOL StoreSkin(const QString& name, const QByteArray& xml, const SkinDefinition::BitmapLoader& loadBitmap);

    QHash<QString, std::shared_ptr<const SkinDefinition>> m_skins;
    QHash<QWidget*, SkinWindowState> m_windows;
    std::optional<bool> m_keepNativeFrame;
};
