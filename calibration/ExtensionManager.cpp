#include "ExtensionManager.h"

#include <QDir>
#include <QFile>
#include <dlfcn.h>

#include "DeviceDatabase.h"
#include "OrderDocument.h"
#include "ProgramExtension.h"
#include "SubstanceDb.h"
#include "TraceLog.h"

CExtensionManager g_extensionManager;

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
    if (entry.module) {
        // Only the library knows the object's type; without "DestroyExtension" the object
        // is left as it is, since deleting it through the interface would be undefined.
        if (entry.extension) {
            if (auto destroy = reinterpret_cast<DestroyExtensionFunction>(dlsym(entry.module, "DestroyExtension")))
                destroy(entry.extension);
        }
        dlclose(entry.module);
    }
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
    UnloadAll();
    QString directory = folder.isEmpty() ? DefaultFolder() : folder;
    if (!directory.endsWith('/'))
        directory += '/';
    const QStringList files = QDir(directory).entryList({QStringLiteral("*.so")}, QDir::Files, QDir::Name);
    for (const QString& file : files) {
        ExtensionEntry entry;
        entry.path = directory + file;
        entry.module = dlopen(QFile::encodeName(entry.path).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!entry.module) {
            OSR_TRACE("CExtensionManager::LoadAll %s", dlerror());
            continue;
        }
        auto create = reinterpret_cast<CreateExtensionFunction>(dlsym(entry.module, "CreateExtension"));
        entry.extension = create ? create() : nullptr;
        if (!entry.extension) {
            dlclose(entry.module);
            continue;
        }
        entry.extension->SetOrderDocument(&g_orderDocument);
        entry.extension->SetDeviceDatabase(&g_osrDb);
        entry.extension->SetSubstanceDatabase(&g_substanceDb);
        const char* identifier = entry.extension->GetIdentifier(0);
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
    return index >= 0 && index < GetCount() ? m_entries[static_cast<std::size_t>(index)] : ExtensionEntry();
}

ExtensionEntry CExtensionManager::FindByIdentifier(const QString& identifier) const
{
    for (const ExtensionEntry& entry : m_entries) {
        if (!entry.extension)
            continue;
        const char* own = entry.extension->GetIdentifier(0);
        if (own && QString::fromLatin1(own) == identifier)
            return entry;
    }
    return {};
}
