#pragma once
// Loads the plug-in libraries of the folder "Extensions/" and keeps their extension
// objects; unloads them again when it is destroyed, after the application's exit.

#include <QString>
#include <exception>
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
    // name order. Only regular files are loaded, and only from a real folder (not a link)
    // and files that neither group nor others may write and that belong to the program
    // folder's owner or root; others are skipped with a warning in the trace log. Each
    // library is traced before it is opened. A library is kept when its "CreateExtension"
    // returns an object whose identifier does not contain "DEBUG"; others are freed again
    // with their reason in the trace log. The number kept.
    int LoadAll(const QString& folder);
    void UnloadAll();
    // Returns the object to its library ("DestroyExtension") and frees the library. The
    // entry (a copy) ends empty; the list is not changed.
    static void Unload(ExtensionEntry& entry);

    int GetCount() const { return static_cast<int>(m_entries.size()); }
    ExtensionEntry GetAt(int index) const;
    // The first entry whose identifier is exactly this; an empty entry when none is.
    ExtensionEntry FindByIdentifier(const QString& identifier);

    static QString DefaultFolder();

    // One call into the entry's plug-in. What it throws ends nothing but the plug-in: a trace
    // line and, the first time, a box name its library and the call, and it leaves the list.
    // Its library stays loaded and its objects are left as they are, since code of it may
    // still be in use. False when it threw.
    template <typename Function>
    bool Call(const ExtensionEntry& entry, const char* operation, Function&& function)
    {
        try {
            function();
            return true;
        } catch (const std::exception& error) {
            Drop(entry, operation, error.what());
        } catch (...) {
            Drop(entry, operation, nullptr);
        }
        return false;
    }
    // Whether the plug-in of this library failed in a call.
    bool IsDropped(const void* module) const;

private:
    void Drop(const ExtensionEntry& entry, const char* operation, const char* what);

    std::vector<ExtensionEntry> m_entries;
    std::vector<const void*> m_dropped;
};

extern CExtensionManager g_extensionManager;
