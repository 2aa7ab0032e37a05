/*
 * Keeps a singleton, created on first use, that owns parsed skins by name and one state record per
 * attached window. Skins come from resources or files and are parsed by SkinDefinition::Read with
 * a bitmap loader, then stored as shared definitions. AddWindow checks a skin with
 * CSkinFrame::CheckSkin and records a SkinWindowState; unless the native frame is kept, it also
 * creates a CSkinWndProc that works on that record. Removing a skin first detaches every window
 * that uses it, and a destroyed window drops its record through the destroyed signal.
 */
#include "SkinManager.h"

#include <QFileInfo>

#include "AtomicFile.h"
#include "ProgramFolder.h"
#include "Registry.h"
#include "ResourceData.h"
#include "SkinFrame.h"
#include "SkinWndProc.h"
#include "TextCodec.h"
#include "TraceLog.h"

namespace {

// Far above any skin definition or bitmap; a file that names a device is not read forever.
constexpr qint64 kMaxSkinFileBytes = 64LL * 1024 * 1024;

CSkinManager*& Instance()
{
    static CSkinManager* manager = nullptr;
    return manager;
}
} // namespace

// Nothing here frees the manager except DestroyInstance, which first detaches the windows of every
// skin through RemoveAllSkins.
CSkinManager& CSkinManager::GetInstance()
{
    if (!Instance())
        Instance() = new CSkinManager;
    return *Instance();
}

void CSkinManager::DestroyInstance()
{
    if (!Instance())
        return;
    // Detaching before the delete lets each CSkinWndProc put back its window's flags and margins
    // while the manager still answers WindowState.
    Instance()->RemoveAllSkins();
    delete Instance();
    // Reset so that a later GetInstance builds a new manager instead of using the freed one.
    Instance() = nullptr;
}

BOOL CSkinManager::StoreSkin(const QString& name, const QByteArray& xml, const SkinDefinition::BitmapLoader& loadBitmap)
{
    QString error;
    // loadBitmap is passed on to supply the bitmap data; on failure Read fills error, and that
    // text goes into the warning.
    std::optional<SkinDefinition> skin = SkinDefinition::Read(xml, loadBitmap, &error);
    if (!skin) {
        OSR_WARNING("Skin '%s' nicht geladen: %s", ToCp1252(name).c_str(), ToCp1252(error).c_str());
        return FALSE;
    }
    // insert replaces any skin of the same name; holding a shared_ptr to const lets state records
    // keep a raw pointer to the definition for as long as it stays in the hash.
    m_skins.insert(name, std::make_shared<const SkinDefinition>(std::move(*skin)));
    return TRUE;
}

BOOL CSkinManager::LoadSkinResource(const QString& name, unsigned definitionId, unsigned bitmapId)
{
    // Removing first detaches the windows on the old skin, so a failed load leaves the name
    // unloaded rather than keeping the previous skin.
    RemoveSkin(name);
    const std::optional<QByteArray> xml = LoadResourceData("rcdata", definitionId);
    if (!xml) {
        OSR_WARNING("Skin '%s': Definition %u fehlt", ToCp1252(name).c_str(), definitionId);
        return FALSE;
    }
    // The loader ignores the file name that the definition gives and tries the bitmap resource
    // first, then rcdata with the same id.
    return StoreSkin(name, *xml, [bitmapId](const QString&) {
        std::optional<QByteArray> bitmap = LoadResourceData("bitmap", bitmapId);
        return bitmap ? bitmap : LoadResourceData("rcdata", bitmapId);
    });
}

BOOL CSkinManager::LoadSkinFile(const QString& name, const QString& definitionPath)
{
    RemoveSkin(name);
    const std::optional<QByteArray> xml = ReadWholeFile(definitionPath, kMaxSkinFileBytes);
    if (!xml) {
        OSR_WARNING("Skin '%s': '%s' nicht lesbar", ToCp1252(name).c_str(), ToCp1252(definitionPath).c_str());
        return FALSE;
    }
    // Bitmap names are resolved against the definition's own folder; an empty result from
    // ResolveInsideFolder means the name lies outside that folder, as the error says.
    const QString folder = QFileInfo(definitionPath).absolutePath();
    return StoreSkin(name, *xml, [folder, name](const QString& bitmapFile) -> std::optional<QByteArray> {
        const QString path = ResolveInsideFolder(folder, bitmapFile);
        if (path.isEmpty()) {
            OSR_ERROR("Skin '%s': Bitmap '%s' liegt nicht im Ordner des Skins", ToCp1252(name).c_str(),
                      ToCp1252(bitmapFile).c_str());
            return std::nullopt;
        }
        // The bitmap is read under the same size cap as the definition.
        return ReadWholeFile(path, kMaxSkinFileBytes);
    });
}

void CSkinManager::RemoveSkin(const QString& name)
{
    // Windows are collected first because RemoveWindow erases from m_windows, which would break
    // iteration over it.
    QList<QWidget*> users;
    for (auto it = m_windows.cbegin(); it != m_windows.cend(); ++it)
        if (it->skinName == name)
            users.append(it.key());
    for (QWidget* window : users)
        RemoveWindow(window);
    m_skins.remove(name);
}

void CSkinManager::RemoveAllSkins()
{
    // The keys are copied because RemoveSkin erases from m_skins while the loop runs.
    const QStringList names = m_skins.keys();
    for (const QString& name : names)
        RemoveSkin(name);
}

const SkinDefinition* CSkinManager::GetSkin(const QString& name) const
{
    const auto found = m_skins.constFind(name);
    return found == m_skins.constEnd() ? nullptr : found->get();
}

BOOL CSkinManager::AddWindow(QWidget* window, const QString& skinName, bool pinButtons, bool rollUpButton)
{
    // Any earlier attachment is undone first. For a null window this call does nothing, and FALSE
    // follows.
    RemoveWindow(window);
    if (!window)
        return FALSE;
    const auto found = m_skins.constFind(skinName);
    if (found == m_skins.constEnd()) {
        OSR_WARNING("Fenster behaelt seinen Rahmen: Skin '%s' ist nicht geladen", ToCp1252(skinName).c_str());
        return FALSE;
    }
    QString error;
    // CheckSkin rejects a definition whose pieces cannot make a frame; the window then stays as it
    // is.
    if (!CSkinFrame::CheckSkin(**found, &error)) {
        OSR_WARNING("Fenster behaelt seinen Rahmen: Skin '%s' taugt nicht als Rahmen: %s", ToCp1252(skinName).c_str(),
                    ToCp1252(error).c_str());
        return FALSE;
    }
    SkinWindowState state;
    state.skinName = skinName;
    state.skin = found->get();
    state.pinButtons = pinButtons;
    state.rollUpButton = rollUpButton;
    // The reference into the hash is handed to CSkinWndProc's constructor, which writes
    // previousFlags, previousMargins and menuBarHeight into it; later code finds the record again
    // through WindowState.
    SkinWindowState& stored = *m_windows.insert(window, state);
    // A destroyed window only drops its record here; the CSkinWndProc has the window as its
    // QObject parent and is deleted by Qt along with it.
    connect(window, &QObject::destroyed, this, [this, window] { m_windows.remove(window); });
    // When the native frame is kept, the window is still recorded and TRUE is returned, but no
    // procedure is made, so nothing changes on screen.
    if (KeepNativeFrame())
        OSR_TRACE("Fenster behaelt seinen Rahmen: NativeFrame gesetzt");
    else
        stored.procedure = new CSkinWndProc(window, stored);
    return TRUE;
}

BOOL CSkinManager::RemoveWindow(QWidget* window)
{
    if (!window || !m_windows.contains(window))
        return FALSE;
    // Detach reads the record through WindowState, so it must run while the record still exists;
    // only afterwards is the record erased.
    if (CSkinWndProc* procedure = m_windows[window].procedure) {
        procedure->Detach();
        delete procedure;
    }
    m_windows.remove(window);
    // Drops the destroyed connection made in AddWindow, so a later destruction cannot remove a
    // record made by a new attachment.
    disconnect(window, &QObject::destroyed, this, nullptr);
    return TRUE;
}

const SkinWindowState* CSkinManager::GetWindowState(QWidget* window) const
{
    const auto found = m_windows.constFind(window);
    return found == m_windows.constEnd() ? nullptr : &*found;
}

SkinWindowState* CSkinManager::WindowState(QWidget* window)
{
    const auto found = m_windows.find(window);
    return found == m_windows.end() ? nullptr : &*found;
}

bool CSkinManager::KeepNativeFrame() const
{
    // A value set by SetKeepNativeFrame wins. Otherwise the registry DWORD is read on every call;
    // any nonzero value keeps the native frame, and a missing one counts as 0.
    if (m_keepNativeFrame)
        return *m_keepNativeFrame;
    return CRegistry::ReadDword(RegistryRoot::CurrentUser, kSettingsKey, QStringLiteral("NativeFrame")).value_or(0) !=
           0;
}
