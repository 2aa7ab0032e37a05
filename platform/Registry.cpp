#include "Registry.h"

#include <QDir>
#include <QSettings>
#include <QStandardPaths>
#include <functional>

namespace {

enum class Store { User, Machine };

QString StoreFolder(Store store)
{
    const QByteArray moved = qgetenv("OSR_REGISTRY_ROOT");
    if (!moved.isEmpty())
        return QString::fromLocal8Bit(moved) + (store == Store::User ? "/user" : "/machine");
    if (store == Store::Machine)
        return QStringLiteral("/etc/ostrel-suite/registry");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/ostrel-suite/registry";
}

QString StoreFile(Store store, RegistryRoot root)
{
    const char* name = root == RegistryRoot::LocalMachine ? "HKEY_LOCAL_MACHINE"
                       : root == RegistryRoot::CurrentUser ? "HKEY_CURRENT_USER"
                                                           : "HKEY_CLASSES_ROOT";
    return StoreFolder(store) + "/" + name + ".ini";
}

// Where a root is written.
Store WriteStore(RegistryRoot root)
{
    return root == RegistryRoot::LocalMachine ? Store::Machine : Store::User;
}

// Where a root is read, in order.
QList<Store> ReadStores(RegistryRoot root)
{
    if (root == RegistryRoot::ClassesRoot)
        return {Store::User, Store::Machine};
    return {WriteStore(root)};
}

QString KeyPath(const QString& key)
{
    QString path = key.toLower();
    path.replace('\\', '/');
    while (path.startsWith('/'))
        path.remove(0, 1);
    while (path.endsWith('/'))
        path.chop(1);
    return path;
}

// What a listing gives at a key in each store the root reads, each name once.
QStringList NamesAtKey(RegistryRoot root, const QString& key, const std::function<QStringList(const QSettings&)>& list)
{
    QStringList names;
    for (Store store : ReadStores(root)) {
        QSettings settings(StoreFile(store, root), QSettings::IniFormat);
        settings.beginGroup(KeyPath(key));
        for (const QString& name : list(settings))
            if (!names.contains(name))
                names.append(name);
    }
    return names;
}

QString ValueKey(const QString& key, const QString& valueName)
{
    // QSettings has no unnamed value; the default value of a key gets a fixed name.
    const QString name = valueName.isEmpty() ? QStringLiteral("(default)") : valueName.toLower();
    const QString path = KeyPath(key);
    return path.isEmpty() ? name : path + "/" + name;
}

} // namespace

QString CRegistry::RootFolder(RegistryRoot root)
{
    return StoreFolder(WriteStore(root));
}

std::optional<QVariant> CRegistry::Read(RegistryRoot root, const QString& key, const QString& valueName)
{
    for (Store store : ReadStores(root)) {
        QSettings settings(StoreFile(store, root), QSettings::IniFormat);
        const QVariant value = settings.value(ValueKey(key, valueName));
        if (value.isValid())
            return value;
    }
    return std::nullopt;
}

bool CRegistry::Write(RegistryRoot root, const QString& key, const QString& valueName, const QVariant& value)
{
    const QString file = StoreFile(WriteStore(root), root);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QSettings settings(file, QSettings::IniFormat);
    settings.setValue(ValueKey(key, valueName), value);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::optional<QString> CRegistry::ReadString(RegistryRoot root, const QString& key, const QString& valueName)
{
    const auto value = Read(root, key, valueName);
    if (!value)
        return std::nullopt;
    return value->toString();
}

std::optional<DWORD> CRegistry::ReadDword(RegistryRoot root, const QString& key, const QString& valueName)
{
    const auto value = Read(root, key, valueName);
    if (!value)
        return std::nullopt;
    bool ok = false;
    const qulonglong number = value->toString().toULongLong(&ok);
    if (!ok)
        return std::nullopt;
    return static_cast<DWORD>(number);
}

bool CRegistry::WriteString(RegistryRoot root, const QString& key, const QString& valueName, const QString& value)
{
    return Write(root, key, valueName, value);
}

bool CRegistry::WriteDword(RegistryRoot root, const QString& key, const QString& valueName, DWORD value)
{
    return Write(root, key, valueName, QString::number(value));
}

bool CRegistry::DeleteValue(RegistryRoot root, const QString& key, const QString& valueName)
{
    QSettings settings(StoreFile(WriteStore(root), root), QSettings::IniFormat);
    const QString valueKey = ValueKey(key, valueName);
    if (!settings.contains(valueKey))
        return false;
    settings.remove(valueKey);
    settings.sync();
    return settings.status() == QSettings::NoError;
}

bool CRegistry::DeleteKey(RegistryRoot root, const QString& key)
{
    QSettings settings(StoreFile(WriteStore(root), root), QSettings::IniFormat);
    const QString path = KeyPath(key);
    settings.beginGroup(path);
    const bool existed = !settings.allKeys().isEmpty();
    settings.endGroup();
    settings.remove(path);
    settings.sync();
    return existed && settings.status() == QSettings::NoError;
}

bool CRegistry::KeyExists(RegistryRoot root, const QString& key)
{
    return !NamesAtKey(root, key, [](const QSettings& settings) { return settings.allKeys(); }).isEmpty();
}

QStringList CRegistry::ValueNames(RegistryRoot root, const QString& key)
{
    return NamesAtKey(root, key, [](const QSettings& settings) {
        QStringList shown;
        for (const QString& name : settings.childKeys())
            shown.append(name == "(default)" ? QString() : name);
        return shown;
    });
}

QStringList CRegistry::SubKeys(RegistryRoot root, const QString& key)
{
    return NamesAtKey(root, key, [](const QSettings& settings) { return settings.childGroups(); });
}
