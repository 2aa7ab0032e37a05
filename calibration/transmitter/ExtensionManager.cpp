#include "ExtensionManager.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaObject>
#include <QWidget>
#include <dlfcn.h>
#include <sys/stat.h>

#include <algorithm>

#include "CalibrationStringIds.h"
#include "DeviceDatabase.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "ProgramExtension.h"
#include "ResourceStrings.h"
#include "SubstanceDb.h"
#include "TextCodec.h"
#include "TraceLog.h"

CExtensionManager g_extensionManager;

namespace {

// What a plug-in says about its fault is shown, but never at any length.
constexpr int kMaxFaultText = 300;

// Code is loaded only from what the owner of the program folder (or root) alone may change.
bool IsTrusted(const QString& path, bool folder, uid_t owner)
{
    // Without its trailing slash, so that a folder that is a link is seen as one.
    QString name = path;
    while (name.size() > 1 && name.endsWith(QLatin1Char('/')))
        name.chop(1);
    struct stat info
    {
    };
    if (lstat(QFile::encodeName(name).constData(), &info) != 0) {
        OSR_WARNING("CExtensionManager::LoadAll '%s' skipped: %s", qUtf8Printable(path),
                    qUtf8Printable(qt_error_string(errno)));
        return false;
    }
    const bool kind = folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
    if (!kind) {
        OSR_WARNING("CExtensionManager::LoadAll '%s' skipped: not a regular %s", qUtf8Printable(path),
                    folder ? "folder" : "file");
        return false;
    }
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        OSR_WARNING("CExtensionManager::LoadAll '%s' skipped: others may write it", qUtf8Printable(path));
        return false;
    }
    if (info.st_uid != owner && info.st_uid != 0) {
        OSR_WARNING("CExtensionManager::LoadAll '%s' skipped: it belongs to another user", qUtf8Printable(path));
        return false;
    }
    return true;
}

} // namespace

CExtensionManager::~CExtensionManager()
{
    if (CReceiverGuard::Keeper() == this)
        CReceiverGuard::SetKeeper(nullptr);
    UnloadAll();
}

QString CExtensionManager::DefaultFolder()
{
    return CDeviceDatabase::ProgramFolder() + QStringLiteral("Extensions/");
}

bool CExtensionManager::ReturnExtension(const ExtensionEntry& entry)
{
    // Only the library knows the object's type; without "DestroyExtension" the object is left
    // as it is, since deleting it through the interface would be undefined.
    if (!entry.module || !entry.extension)
        return true;
    auto destroy = reinterpret_cast<DestroyExtensionFunction>(dlsym(entry.module, "DestroyExtension"));
    if (!destroy)
        return true;
    // Also at the program's end, when no box can be shown any more: traced only.
    try {
        destroy(entry.extension);
        return true;
    } catch (const std::exception& error) {
        OSR_ERROR("CExtensionManager::Unload '%s' DestroyExtension failed: %s", ToCp1252(entry.path).c_str(),
                  ToCp1252(QString::fromLocal8Bit(error.what())).c_str());
    } catch (...) {
        OSR_ERROR("CExtensionManager::Unload '%s' DestroyExtension failed", ToCp1252(entry.path).c_str());
    }
    return false;
}

void CExtensionManager::Unload(ExtensionEntry& entry)
{
    // A library whose object could not be returned stays loaded.
    if (entry.module && ReturnExtension(entry))
        dlclose(entry.module);
    entry = ExtensionEntry();
}

bool CExtensionManager::IsDropped(const void* module) const
{
    return module && std::any_of(m_dropped.begin(), m_dropped.end(),
                                 [&](const ExtensionEntry& dropped) { return dropped.module == module; });
}

QString CExtensionManager::Bar(const ExtensionEntry& entry, const char* operation, const char* what)
{
    QString reason = what ? QString::fromLocal8Bit(what).left(kMaxFaultText) : QStringLiteral("unknown exception");
    OSR_ERROR("CExtensionManager '%s' dropped: %s failed: %s", ToCp1252(entry.path).c_str(), operation,
              ToCp1252(reason).c_str());
    std::erase_if(m_entries, [&](const ExtensionEntry& listed) { return listed.module == entry.module; });
    if (IsDropped(entry.module))
        return {};
    m_dropped.push_back(entry);
    // What its objects do by themselves (a poll thread) stops before anything else runs.
    for (const Adopted& adopted : m_adopted) {
        if (adopted.entry.module == entry.module && adopted.halt)
            adopted.halt();
    }
    return LoadResString(IDS_EXTENSION_FAILED) + QStringLiteral("\n\n") + entry.path + QStringLiteral("\n(") +
           QString::fromLatin1(operation) + QStringLiteral(": ") + reason + QLatin1Char(')');
}

void CExtensionManager::Drop(const ExtensionEntry& entry, const char* operation, const char* what)
{
    const QString box = Bar(entry, operation, what);
    HideAdopted(entry.module);
    if (!box.isEmpty())
        GetNotifier().MessageBox(box, MessageCaption(IDS_PRODUCT, IDS_ERROR), MB_OK | MB_ICONERROR);
}

void CExtensionManager::HideAdopted(const void* module)
{
    for (const Adopted& adopted : m_adopted) {
        if (adopted.entry.module != module)
            continue;
        for (const QPointer<QObject>& object : adopted.objects) {
            if (object && object->isWidgetType())
                static_cast<QWidget*>(object.data())->hide();
        }
    }
    // A dialog, box or menu of the plug-in inside its pages: hidden, it ends its loop, and the
    // code that opened it returns. It gets no event any more, so it could never be closed after.
    const QWidgetList windows = QApplication::topLevelWidgets();
    for (QWidget* window : windows) {
        const Adopted* owner = window->isVisible() ? OwnerOf(window) : nullptr;
        if (owner && owner->entry.module == module)
            CloseWindow(window);
    }
}

void CExtensionManager::CloseWindow(QWidget* window)
{
    const QObject* const before = std::exchange(m_closing, window);
    window->hide();
    m_closing = before;
}

void CExtensionManager::CloseLater(const QObject* receiver)
{
    if (!receiver->isWidgetType())
        return;
    const auto* widget = static_cast<const QWidget*>(receiver);
    if (!widget->isWindow() || !widget->isVisible())
        return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, life = std::weak_ptr<char>(m_life), window = QPointer<QWidget>(const_cast<QWidget*>(widget))] {
            if (life.lock() && window)
                CloseWindow(window);
        },
        Qt::QueuedConnection);
}

void CExtensionManager::Adopt(const ExtensionEntry& entry, const void* key, const QList<QObject*>& objects,
                              std::function<void()> onDropped, std::function<void()> halt)
{
    Disown(key);
    Adopted adopted{entry, key, {}, std::move(onDropped), std::move(halt)};
    for (QObject* object : objects) {
        if (object)
            adopted.objects << object;
    }
    m_adopted.push_back(std::move(adopted));
}

void CExtensionManager::Disown(const void* key)
{
    // A failed plug-in's objects stay barred for as long as they live.
    std::erase_if(m_adopted,
                  [&](const Adopted& adopted) { return adopted.key == key && !IsDropped(adopted.entry.module); });
}

const CExtensionManager::Adopted* CExtensionManager::OwnerOf(const QObject* receiver) const
{
    if (m_adopted.empty())
        return nullptr;
    // Every event the program delivers asks this: plain pointers are compared.
    for (const QObject* object = receiver; object; object = object->parent()) {
        for (const Adopted& adopted : m_adopted) {
            for (const QPointer<QObject>& own : adopted.objects) {
                if (own.data() == object)
                    return &adopted;
            }
        }
    }
    return nullptr;
}

const void* CExtensionManager::Owner(const QObject* receiver, bool& barred)
{
    const Adopted* owner = OwnerOf(receiver);
    if (!owner || !owner->entry.module)
        return nullptr;
    barred = IsDropped(owner->entry.module);
    if (barred && m_closing) {
        // What the window being closed, and what lies inside it, get of its hiding.
        for (const QObject* object = receiver; object && barred; object = object->parent())
            barred = object != m_closing;
    }
    if (barred)
        CloseLater(receiver);
    return owner->entry.module;
}

void CExtensionManager::Contain(const void* owner, const QByteArray& operation, std::exception_ptr fault)
{
    const auto adopted = std::find_if(m_adopted.begin(), m_adopted.end(),
                                      [&](const Adopted& candidate) { return candidate.entry.module == owner; });
    std::string what;
    bool known = false;
    try {
        std::rethrow_exception(fault);
    } catch (const std::exception& error) {
        // A plug-in's exception may give no text at all.
        if (const char* text = error.what()) {
            what = text;
            known = true;
        }
    } catch (...) {
    }
    if (adopted == m_adopted.end()) {
        OSR_ERROR("CExtensionManager %s of a plug-in failed: %s", operation.constData(),
                  known ? what.c_str() : "unknown exception");
        return;
    }
    const QString box = Bar(adopted->entry, operation.constData(), known ? what.c_str() : nullptr);
    // The plug-in's code that threw is still on the stack below: its objects are hidden once
    // the call is over.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [this, life = std::weak_ptr<char>(m_life), box, module = adopted->entry.module,
         onDropped = adopted->onDropped] {
            if (!life.lock())
                return;
            HideAdopted(module);
            if (!box.isEmpty())
                GetNotifier().MessageBox(box, MessageCaption(IDS_PRODUCT, IDS_ERROR), MB_OK | MB_ICONERROR);
            if (onDropped)
                onDropped();
        },
        Qt::QueuedConnection);
}

void CExtensionManager::UnloadAll()
{
    for (ExtensionEntry& entry : m_entries)
        Unload(entry);
    m_entries.clear();
    // A failed plug-in gets its object back once its modules are gone, but its library stays
    // loaded: threads of its own may still run its code.
    for (ExtensionEntry& entry : m_dropped) {
        ReturnExtension(entry);
        entry.extension = nullptr;
    }
}

int CExtensionManager::LoadAll(const QString& folder)
{
    UnloadAll();
    m_dropped.clear();
    m_adopted.clear();
    CReceiverGuard::SetKeeper(this);
    const QString programFolder = CDeviceDatabase::ProgramFolder();
    QString directory = folder.isEmpty() ? DefaultFolder() : folder;
    // Never the current folder or the library search path: a full path, and only names
    // with a folder in them reach dlopen.
    if (QDir::isRelativePath(directory))
        directory = programFolder + directory;
    directory = QDir::cleanPath(directory) + QLatin1Char('/');
    struct stat programInfo
    {
    };
    if (stat(QFile::encodeName(programFolder).constData(), &programInfo) != 0 || !QDir(directory).exists())
        return 0;
    if (!IsTrusted(directory, true, programInfo.st_uid))
        return 0;
    const QStringList files =
        QDir(directory).entryList({QStringLiteral("*.so")}, QDir::Files | QDir::System, QDir::Name);
    for (const QString& file : files) {
        ExtensionEntry entry;
        entry.path = directory + file;
        if (!IsTrusted(entry.path, false, programInfo.st_uid))
            continue;
        const std::string path = ToCp1252(entry.path);
        // Written before the library runs any of its code, so a crash in it names it.
        OSR_TRACE("CExtensionManager::LoadAll loading %s", path.c_str());
        entry.module = dlopen(QFile::encodeName(entry.path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!entry.module) {
            OSR_TRACE("CExtensionManager::LoadAll %s", dlerror());
            continue;
        }
        auto create = reinterpret_cast<CreateExtensionFunction>(dlsym(entry.module, "CreateExtension"));
        if (!create) {
            OSR_TRACE("CExtensionManager::LoadAll '%s' dropped: no \"CreateExtension\"", path.c_str());
            dlclose(entry.module);
            continue;
        }
        if (!Call(entry, "CreateExtension", [&] { entry.extension = create(); }))
            continue;
        if (!entry.extension) {
            OSR_TRACE("CExtensionManager::LoadAll '%s' dropped: \"CreateExtension\" returned no object", path.c_str());
            dlclose(entry.module);
            continue;
        }
        entry.extension->SetOrderDocument(&g_orderDocument);
        entry.extension->SetDeviceDatabase(&g_osrDb);
        entry.extension->SetSubstanceDatabase(&g_substanceDb);
        const char* identifier = nullptr;
        if (!Call(entry, "GetIdentifier", [&] { identifier = entry.extension->GetIdentifier(0); }))
            continue;
        if (!identifier) {
            OSR_TRACE("CExtensionManager::LoadAll '%s' dropped: no identifier", path.c_str());
            Unload(entry);
            continue;
        }
        if (QByteArray(identifier).contains("DEBUG")) {
            OSR_TRACE("CExtensionManager::LoadAll '%s' dropped: identifier '%s' is for debugging", path.c_str(),
                      identifier);
            Unload(entry);
            continue;
        }
        m_entries.push_back(entry);
    }
    return GetCount();
}

ExtensionEntry CExtensionManager::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[static_cast<std::size_t>(index)] : ExtensionEntry();
}

ExtensionEntry CExtensionManager::FindByIdentifier(const QString& identifier)
{
    // A copy: a plug-in that fails here leaves the list.
    const std::vector<ExtensionEntry> entries = m_entries;
    for (const ExtensionEntry& entry : entries) {
        if (!entry.extension)
            continue;
        const char* own = nullptr;
        if (Call(entry, "GetIdentifier", [&] { own = entry.extension->GetIdentifier(0); }) && own &&
            QString::fromLatin1(own) == identifier)
            return entry;
    }
    return {};
}
