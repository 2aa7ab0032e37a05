#pragma once
// Loads the plug-in libraries of the folder "Extensions/" and keeps their extension
// objects; unloads them again when it is destroyed, after the application's exit.

#include <QList>
#include <QPointer>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "ReceiverGuard.h"

class CProgramExtension;
class QWidget;

struct ExtensionEntry
{
    void* module = nullptr; // library handle
    QString path;
    CProgramExtension* extension = nullptr;
};

// It keeps the receivers of the plug-ins (CReceiverGuard) while it has loaded any. What a failed
// plug-in made stays until the program ends: its code may run on under a loop or a pump of its
// own that nothing outside it sees.
class CExtensionManager final : public CReceiverKeeper
{
public:
    CExtensionManager() = default;
    ~CExtensionManager() override;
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
    // Its library stays loaded and its objects are left as they are until the program ends,
    // since code of it may still be in use. False when it threw, and when the plug-in failed
    // before: it gets no call any more.
    template <typename Function>
    bool Call(const ExtensionEntry& entry, const char* operation, Function&& function)
    {
        if (IsDropped(entry.module))
            return false;
        return CallToRelease(entry, operation, std::forward<Function>(function));
    }
    // The same for a call that gives the plug-in its objects back (DestroyPages,
    // DestroyModule): it is made also when the plug-in failed before.
    template <typename Function>
    bool CallToRelease(const ExtensionEntry& entry, const char* operation, Function&& function)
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

    // Objects of the entry's plug-in that the program sends messages and events to (the pages
    // of one module, key, with their children). What their code throws drops the plug-in as
    // Call does, and they get nothing more; halt runs at once (it stops what the plug-in's
    // objects do by themselves); once that call is over (the plug-in's code is still on the
    // stack) its widgets are hidden, the windows inside them closed (which ends their loops),
    // and the box and onDropped follow. Disown forgets them, unless the plug-in failed.
    void Adopt(const ExtensionEntry& entry, const void* key, const QList<QObject*>& objects,
               std::function<void()> onDropped, std::function<void()> halt = {});
    void Disown(const void* key);

    const void* Owner(const QObject* receiver, bool& barred) override;
    void Contain(const void* owner, const QByteArray& operation, std::exception_ptr fault) override;

private:
    struct Adopted
    {
        ExtensionEntry entry;
        const void* key = nullptr;
        QList<QPointer<QObject>> objects;
        std::function<void()> onDropped;
        std::function<void()> halt;
    };

    void Drop(const ExtensionEntry& entry, const char* operation, const char* what);
    // DestroyExtension of the entry's object, when the library has it; false when it threw.
    static bool ReturnExtension(const ExtensionEntry& entry);
    // The trace line; the plug-in leaves the list. The first fault of the plug-in halts what its
    // adopted objects do by themselves and gives the box text; a later one an empty text.
    QString Bar(const ExtensionEntry& entry, const char* operation, const char* what);
    // Hides the adopted widgets of the library's plug-in and closes the windows inside them.
    void HideAdopted(const void* module);
    // Hides a window of a failed plug-in with the events its hiding sends let through: a menu
    // leaves its loop only in its hide event.
    void CloseWindow(QWidget* window);
    // Closes a window of a failed plug-in that still gets events (one it opened later).
    void CloseLater(const QObject* receiver);
    // The adopted objects the receiver is or lies inside, or null.
    const Adopted* OwnerOf(const QObject* receiver) const;

    std::vector<ExtensionEntry> m_entries;
    // The plug-ins that failed, with their objects.
    std::vector<ExtensionEntry> m_dropped;
    std::vector<Adopted> m_adopted;
    // The window of a failed plug-in the manager is closing, which gets the events of that.
    const QObject* m_closing = nullptr;
    // Queued calls run only while the manager lives.
    std::shared_ptr<char> m_life = std::make_shared<char>();
};

extern CExtensionManager g_extensionManager;
