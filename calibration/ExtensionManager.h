#pragma once
// Loads the plug-in libraries of the folder "Extensions/" and keeps their extension
// objects; unloads them again when it is destroyed, after the application's exit.

#include <QString>
#include <vector>

class CProgramExtension;

struct ExtensionEntry
{
    void* module = nullptr; // library handle
    QString path;
    CProgramExtension* extension = nullptr;
};

class CExtensionManager
{
public:
    CExtensionManager() = default;
    ~CExtensionManager();
    CExtensionManager(const CExtensionManager&) = delete;
    CExtensionManager& operator=(const CExtensionManager&) = delete;

    // Unloads what was loaded before, then loads every "*.so" of the folder (empty: the
    // program folder's "Extensions/"; a relative one lies under the program folder), in
    // name order. Only regular files are loaded, and only from a folder and files that
    // neither group nor others may write and that belong to the program folder's owner or
    // root; others are skipped with a warning in the trace log. A library is kept when its
    // "CreateExtension" returns an object whose identifier does not contain "DEBUG"; others
    // are freed again. The number kept.
    int LoadAll(const QString& folder);
    void UnloadAll();
    // Returns the object to its library ("DestroyExtension") and frees the library. The
    // entry (a copy) ends empty; the list is not changed.
    static void Unload(ExtensionEntry& entry);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    ExtensionEntry GetAt(int index) const;
    // The first entry whose identifier is exactly this; an empty entry when none is.
    ExtensionEntry FindByIdentifier(const QString& identifier) const;

    static QString DefaultFolder();

private:
    std::vector<ExtensionEntry> m_entries;
};

extern CExtensionManager g_extensionManager;
