/*
 * Loads the plug-in libraries of one folder and keeps what they made. Each folder and file first
 * passes an ownership and write-permission check, then goes to dlopen. Its CreateExtension object
 * is handed the order document and the device and substance databases, and is kept only if it
 * names itself with an identifier without "DEBUG". Unload gives each object back through the
 * library's DestroyExtension before dlclose. GetAt and FindByIdentifier return copies of entries,
 * so a caller holds a handle without owning it.
 */
#include "ExtensionManager.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>
#include <sys/stat.h>

#include "DeviceDatabase.h"
#include "OrderDocument.h"
#include "ProgramExtension.h"
#include "SubstanceDb.h"
#include "TraceLog.h"

// A global: its destructor unloads whatever is still loaded when the statics are destroyed after
// main returns.
CExtensionManager g_extensionManager;

namespace {

// Code is loaded only from what the owner of the program folder (or root) alone may change.
bool IsTrusted(const QString& path, bool folder, uid_t owner)
{
    // lstat does not follow a link, so a symbolic link to a library is not a regular file and is
    // skipped below.
    struct stat info {};
    if (lstat(QFile::encodeName(path).constData(), &info) != 0) {
        OSR_WARNING("CExtensionManager::LoadAll '%s' skipped: %s", qUtf8Printable(path), qUtf8Printable(qt_error_string(errno)));
        return false;
    }
    const bool kind = folder ? S_ISDIR(info.st_mode) : S_ISREG(info.st_mode);
    if (!kind) {
        OSR_WARNING("CExtensionManager::LoadAll '%s' skipped: not a regular %s", qUtf8Printable(path), folder ? "folder" : "file");
        return false;
    }
    // Any write bit for group or others rejects the path: mode 0775 is skipped, 0755 passes.
    if (info.st_mode & (S_IWGRP | S_IWOTH)) {
        OSR_WARNING("CExtensionManager::LoadAll '%s' skipped: others may write it", qUtf8Printable(path));
        return false;
    }
    // The owner must be the program folder's owner or uid 0 (root).
    if (info.st_uid != owner && info.st_uid != 0) {
        OSR_WARNING("CExtensionManager::LoadAll '%s' skipped: it belongs to another user", qUtf8Printable(path));
        return false;
    }
    return true;
}

} // namespace

CExtensionManager::~CExtensionManager()
{
    UnloadAll();
}

QString CExtensionManager::DefaultFolder()
{
    return CDeviceDatabase::ProgramFolder() + QStringLiteral("Extensions/");
}

void CExtensionManager::Unload(ExtensionEntry& entry)
{
    // An empty entry (no module) is only reset.
    if (entry.module) {
        // Only the library knows the object's type; without "DestroyExtension" the object
        // is left as it is, since deleting it through the interface would be undefined.
        if (entry.extension) {
            if (auto destroy = reinterpret_cast<DestroyExtensionFunction>(dlsym(entry.module, "DestroyExtension")))
                destroy(entry.extension);
        }
        dlclose(entry.module);
    }
    // Reset so the same copy cannot be unloaded a second time.
    entry = ExtensionEntry();
}

void CExtensionManager::UnloadAll()
{
    for (ExtensionEntry& entry : m_entries)
        Unload(entry);
    m_entries.clear();
}

int CExtensionManager::LoadAll(const QString& folder)
{
    // Loading again first frees the previous set, so entries never pile up.
    UnloadAll();
    const QString programFolder = CDeviceDatabase::ProgramFolder();
    QString directory = folder.isEmpty() ? DefaultFolder() : folder;
    // Never the current folder or the library search path: a full path, and only names
    // with a folder in them reach dlopen.
    if (QDir::isRelativePath(directory))
        directory = programFolder + directory;
    // With a program folder P/, the relative folder "Ext" becomes P/Ext/; cleanPath also removes
    // "." and ".." parts before the checks.
    directory = QDir::cleanPath(directory) + QLatin1Char('/');
    struct stat programInfo {};
    // A program folder that cannot be read or a missing extensions folder loads nothing, without a
    // warning.
    if (stat(QFile::encodeName(programFolder).constData(), &programInfo) != 0 || !QDir(directory).exists())
        return 0;
    if (!IsTrusted(directory, true, programInfo.st_uid))
        return 0;
    // Sorted by name so the load order is the same on every start; links listed here are still
    // rejected by the lstat check.
    const QStringList files = QDir(directory).entryList({QStringLiteral("*.so")}, QDir::Files | QDir::System, QDir::Name);
    for (const QString& file : files) {
        ExtensionEntry entry;
        entry.path = directory + file;
        if (!IsTrusted(entry.path, false, programInfo.st_uid))
            continue;
        // RTLD_NOW resolves every symbol now, so a library with a missing symbol fails here
        // instead of at a later call; RTLD_LOCAL keeps its symbols from the libraries loaded after
        // it.
        entry.module = dlopen(QFile::encodeName(entry.path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!entry.module) {
            OSR_TRACE("CExtensionManager::LoadAll %s", dlerror());
            continue;
        }
        auto create = reinterpret_cast<CreateExtensionFunction>(dlsym(entry.module, "CreateExtension"));
        entry.extension = create ? create() : nullptr;
        // Without CreateExtension, or with a null object, there is nothing to destroy: the library
        // is only closed.
        if (!entry.extension) {
            dlclose(entry.module);
            continue;
        }
        // Handed over before the identifier is asked, so the object has its document and databases
        // from its first call on.
        entry.extension->SetOrderDocument(&g_orderDocument);
        entry.extension->SetDeviceDatabase(&g_osrDb);
        entry.extension->SetSubstanceDatabase(&g_substanceDb);
        const char* identifier = entry.extension->GetIdentifier(0);
        // A null identifier, or one containing "DEBUG", is returned through Unload, which also
        // calls DestroyExtension.
        if (!identifier || QByteArray(identifier).contains("DEBUG")) {
            Unload(entry);
            continue;
        }
        m_entries.push_back(entry);
    }
    return GetCount();
}

ExtensionEntry CExtensionManager::GetAt(int index) const
{
    // An index out of range gives an empty entry (null module and extension), never an exception.
    return index >= 0 && index < GetCount() ? m_entries[static_cast<std::size_t>(index)] : ExtensionEntry();
}

ExtensionEntry CExtensionManager::FindByIdentifier(const QString& identifier) const
{
    for (const ExtensionEntry& entry : m_entries) {
        if (!entry.extension)
            continue;
        const char* own = entry.extension->GetIdentifier(0);
        // Compared exactly and case-sensitively after a Latin-1 conversion; the first loaded match
        // wins.
        if (own && QString::fromLatin1(own) == identifier)
            return entry;
    }
    return {};
}
