#include "Registry.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <functional>

#include "AtomicFile.h"

namespace {

enum class Store { User, Machine };

QString& MovedMachineFolder()
{
    static QString folder;
    return folder;
}

QString StoreFolder(Store store)
{
    if (store == Store::Machine) {
        // Never from the environment: any user could name a store of their own and with it
        // the machine's settings (the access words among them).
        const QString& moved = MovedMachineFolder();
        return moved.isEmpty() ? QStringLiteral("/etc/ostrel-suite/registry") : moved;
    }
    const QByteArray moved = qgetenv("OSR_REGISTRY_ROOT");
    if (!moved.isEmpty())
        return QString::fromLocal8Bit(moved) + "/user";
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/ostrel-suite/registry";
}

QString StoreFile(Store store, RegistryRoot root)
{
    const char* name = root == RegistryRoot::LocalMachine  ? "HKEY_LOCAL_MACHINE"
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

// Whether two settings hold the same keys and values.
bool SameSettings(const QSettings& a, const QSettings& b)
{
    const QStringList keys = a.allKeys();
    if (keys != b.allKeys())
        return false;
    for (const QString& key : keys)
        if (a.value(key) != b.value(key))
            return false;
    return true;
}

// Changes the file of a root so that a failed write (a full disk) leaves it as it was: the
// change is made on a copy beside it, the copy is read back whole, and its bytes replace the
// file through the write-temp-then-rename helper. Settings' own saving cannot be trusted
// with that: it may report success for a file cut short. change returns false when there
// is nothing to do.
bool ChangeStore(RegistryRoot root, const std::function<bool(QSettings&)>& change)
{
    const QString file = StoreFile(WriteStore(root), root);
    QDir().mkpath(QFileInfo(file).absolutePath());
    QLockFile lock(file + ".lock");
    if (!lock.lock())
        return false;

    QTemporaryFile copy(file + ".edit");
    if (!copy.open())
        return false;
    const std::optional<QByteArray> before = ReadWholeFile(file);
    if (before && copy.write(*before) != before->size())
        return false;
    if (!copy.flush())
        return false;
    copy.close();

    QSettings edited(copy.fileName(), QSettings::IniFormat);
    if (!change(edited))
        return false;
    edited.sync();
    if (edited.status() != QSettings::NoError)
        return false;
    const QSettings readBack(copy.fileName(), QSettings::IniFormat);
    const std::optional<QByteArray> after = ReadWholeFile(copy.fileName());
    if (readBack.status() != QSettings::NoError || !SameSettings(edited, readBack) || !after)
        return false;

    const QDateTime previous = QFileInfo(file).lastModified();
    // The machine's keys are readable by everyone and writable only by their owner,
    // whatever the umask says: readers trust no other file.
    const std::optional<QFileDevice::Permissions> permissions =
        WriteStore(root) == Store::Machine ? std::optional(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                           QFileDevice::ReadGroup | QFileDevice::ReadOther)
                                           : std::nullopt;
    if (!WriteFileAtomically(file, *after, nullptr, permissions))
        return false;
    // Settings read in this process are cached and reread only when the file's size or
    // time (in milliseconds) changed: make sure the time does.
    QFile replaced(file);
    if (previous.isValid() && QFileInfo(file).lastModified() <= previous && replaced.open(QIODevice::ReadWrite))
        replaced.setFileTime(previous.addMSecs(1), QFileDevice::FileModificationTime);
    return true;
}

} // namespace

QString CRegistry::RootFolder(RegistryRoot root)
{
    return StoreFolder(WriteStore(root));
}

QString CRegistry::RootFile(RegistryRoot root)
{
    return StoreFile(WriteStore(root), root);
}

void CRegistry::MoveMachineStore(const QString& folder)
{
    MovedMachineFolder() = folder;
}

QString CRegistry::MovedMachineStore()
{
    return MovedMachineFolder();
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
    return ChangeStore(root, [&](QSettings& settings) {
        settings.setValue(ValueKey(key, valueName), value);
        return true;
    });
}

QString CRegistry::ReadSetting(RegistryRoot root, const QString& key, const QString& valueName, const QString& fallback)
{
    const std::optional<QString> value = ReadString(root, key, valueName);
    return value && !value->isEmpty() ? *value : fallback;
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
    return ChangeStore(root, [&](QSettings& settings) {
        const QString valueKey = ValueKey(key, valueName);
        if (!settings.contains(valueKey))
            return false;
        settings.remove(valueKey);
        return true;
    });
}

bool CRegistry::DeleteKey(RegistryRoot root, const QString& key)
{
    return ChangeStore(root, [&](QSettings& settings) {
        const QString path = KeyPath(key);
        settings.beginGroup(path);
        const bool existed = !settings.allKeys().isEmpty();
        settings.endGroup();
        settings.remove(path);
        return existed;
    });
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
