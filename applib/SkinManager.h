#pragma once
// Loads skins by name and keeps one state record per window attached to a skin. Until the
// skinned frame paints them, attached windows keep the desktop's own frame. A skin that
// fails to load leaves no skin under its name and logs why; windows asking for it keep
// their normal frame.

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QWidget>
#include <memory>

#include "SkinDefinition.h"
#include "WinTypes.h"

// The built-in skin "XpBlue": definition and bitmap resource ids.
constexpr unsigned IDR_SKIN_XPBLUE_DEFINITION = 197;
constexpr unsigned IDR_SKIN_XPBLUE_BITMAP = 198;

struct SkinWindowState
{
    QString skinName;
    bool active = true;
    bool pinButtons = false;
    bool rollUpButton = false;
    bool pinned = false;
    bool rolledUp = false;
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

    static QRgb ParseColor(const QString& text) { return SkinDefinition::ParseColor(text); }

private:
    CSkinManager() = default;
    BOOL StoreSkin(const QString& name, const QByteArray& xml, const SkinDefinition::BitmapLoader& loadBitmap);

    QHash<QString, std::shared_ptr<const SkinDefinition>> m_skins;
    QHash<QWidget*, SkinWindowState> m_windows;
};
