/*
 * Writes and removes everything that lets the session bus start the core. That covers the class,
 * program-id, type library and interface keys in the classes root of the registry, an interface
 * XML file, a D-Bus activation file and, in service mode, a systemd user unit. RegisterServer
 * first uninstalls any unit, then writes the app id, the service values and unit, the class keys,
 * the type library and its file, and last the activation file. UnregisterServer deletes all of
 * these, continuing past failures. Unit changes are followed by a reload of the user's service
 * manager.
 */
#include "CoreRegistration.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "AtomicFile.h"
#include "CoreBusContract.h"
#include "CoreInterfaceDescription.h"
#include "Notifier.h"
#include "Process.h"
#include "Registry.h"

const QString CCoreRegistration::AppId = QStringLiteral("{6CA2A1FD-DDEA-4ff7-AB83-B9275A77E8EF}");
const QString CCoreRegistration::ClassId = QStringLiteral("{0951323F-C5D7-4C19-A351-4EC4DF995D4C}");
const QString CCoreRegistration::InterfaceId = QStringLiteral("{76AA9B97-A192-4057-A6E7-250D7B595C88}");
const QString CCoreRegistration::TypeLibId = QStringLiteral("{8BE90F60-1F81-4CBD-A628-F444A29206F2}");
const QString CCoreRegistration::ProgId = QStringLiteral("Ostrel32_Core.Ostrel32_CoreBase.1");
const QString CCoreRegistration::VersionIndependentProgId = QStringLiteral("Ostrel32_Core.Ostrel32_CoreBase");
const QString CCoreRegistration::ClassDescription = QStringLiteral("Ostrel32_CoreBase Class");
const QString CCoreRegistration::ServiceName = QStringLiteral("Ostrel32_Core");
// The name of the variable that the unit's Environment line sets to 1.
const char CCoreRegistration::ServiceEnvironmentVariable[] = "OSR_CORE_SERVICE";
const char CCoreRegistration::ServiceManagerVariable[] = "OSR_SYSTEMCTL";

namespace {

constexpr RegistryRoot kClasses = RegistryRoot::ClassesRoot;
// A registry write that failed: the user's registry folder cannot be written.
constexpr HRESULT kRegistryWriteFailed = E_ACCESSDENIED;
// Each run of the service manager program is waited for at most ten seconds.
constexpr int kServiceManagerTimeoutMs = 10000;

QString AppIdKey()
{
    return QStringLiteral("AppID\\") + CCoreRegistration::AppId;
}

QString AppIdExeKey()
{
    return QStringLiteral("AppID\\Ostrel32_Core.EXE");
}

QString ClassKey()
{
    return QStringLiteral("CLSID\\") + CCoreRegistration::ClassId;
}

QString TypeLibKey()
{
    return QStringLiteral("TypeLib\\") + CCoreRegistration::TypeLibId;
}

QString InterfaceKey()
{
    return QStringLiteral("Interface\\") + CCoreRegistration::InterfaceId;
}

// The keys registration writes, each removed whole by unregistration.
QStringList RegisteredKeys()
{
    // The two program ids are top-level keys of the classes root, while the other keys sit under a
    // category prefix.
    return {
        AppIdKey(),   AppIdExeKey(), CCoreRegistration::ProgId, CCoreRegistration::VersionIndependentProgId, ClassKey(),
        TypeLibKey(), InterfaceKey()};
}

struct RegistryValue
{
    QString key;
    QString name; // empty: the key's default value
    QString value;
};

HRESULT WriteValues(const std::initializer_list<RegistryValue>& values)
{
    // Writes in list order and stops at the first failure, leaving earlier values in place and
    // later ones unwritten.
    for (const RegistryValue& entry : values)
        if (!CRegistry::WriteString(kClasses, entry.key, entry.name, entry.value))
            return kRegistryWriteFailed;
    return S_OK;
}

// A path for a D-Bus service file's Exec line, which is split like a shell line.
QString ShellQuoted(const QString& path)
{
    // Backslash-escapes the four characters that are special inside shell double quotes: /a"b$c
    // becomes "/a\"b\$c".
    QString quoted;
    for (const QChar c : path) {
        if (c == '"' || c == '\\' || c == '$' || c == '`')
            quoted += '\\';
        quoted += c;
    }
    return '"' + quoted + '"';
}

// A path for a systemd ExecStart line: C-style escapes inside quotes, "%" and "$" doubled.
QString UnitQuoted(const QString& path)
{
    // Quotes and backslashes get a backslash, while % and $ are doubled so systemd does not expand
    // them: /x/50%$ becomes "/x/50%%$$".
    QString quoted;
    for (const QChar c : path) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        else if (c == '%' || c == '$')
            quoted += c;
        quoted += c;
    }
    return '"' + quoted + '"';
}

bool WriteTextFile(const QString& path, const QByteArray& text)
{
    // The folder is created first; if that fails, the failure shows up as a failed write.
    QDir().mkpath(QFileInfo(path).absolutePath());
    return WriteFileAtomically(path, text);
}

// True when the file is gone afterwards.
bool RemoveFile(const QString& path)
{
    return !QFileInfo::exists(path) || QFile::remove(path);
}

void ServiceBox(const QString& text)
{
    GetNotifier().MessageBox(text, CCoreRegistration::ServiceName, MB_OK);
}

QString UnitName()
{
    return CCoreRegistration::ServiceName + QStringLiteral(".service");
}

// Tells the user's service manager something about the unit. A folder moved for a test
// must never reach the user's own manager, so the control program can be replaced.
void RunServiceManager(const QStringList& arguments)
{
    // An unset or empty variable falls back to systemctl itself. The outcome of the run is not
    // checked.
    const QString standIn = qEnvironmentVariable(CCoreRegistration::ServiceManagerVariable);
    const QString program = standIn.isEmpty() ? QStringLiteral("systemctl") : standIn;
    RunProcess(program, QStringList{QStringLiteral("--user")} + arguments, kServiceManagerTimeoutMs);
}

} // namespace

CCoreRegistration::CCoreRegistration(const QString& serverPath) : m_serverPath(serverPath)
{
}

QString CCoreRegistration::ActivationFilePath()
{
    // With the usual data folder this is ~/.local/share/dbus-1/services/, followed by the bus name
    // and ".service".
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/dbus-1/services/") +
           CoreBus::ServiceName + QStringLiteral(".service");
}

QString CCoreRegistration::ServiceUnitPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/systemd/user/") +
           UnitName();
}

QString CCoreRegistration::InterfaceFilePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) +
           QStringLiteral("/dbus-1/interfaces/") + CoreBus::ObjectInterface + QStringLiteral(".xml");
}

QByteArray CCoreRegistration::ActivationFileText(bool service) const
{
    // Name and Exec let the bus start the program on demand. The service flag only adds the unit
    // that the bus should start instead.
    QString text =
        QStringLiteral("[D-BUS Service]\nName=%1\nExec=%2\n").arg(CoreBus::ServiceName, ShellQuoted(m_serverPath));
    // Like a class registered with a local service: the bus has the service manager start it.
    if (service)
        text += QStringLiteral("SystemdService=%1\n").arg(UnitName());
    return text.toUtf8();
}

QByteArray CCoreRegistration::ServiceUnitText() const
{
    // Type=dbus makes systemd count the unit as started once the process owns BusName.
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "\n"
                          "[Service]\n"
                          "Type=dbus\n"
                          "BusName=%2\n"
                          "ExecStart=%3\n"
                          "Environment=%4=1\n")
        .arg(ServiceName, CoreBus::ServiceName, UnitQuoted(m_serverPath), QLatin1String(ServiceEnvironmentVariable))
        .toUtf8();
}

HRESULT CCoreRegistration::RegisterServer(bool service)
{
    // A newline would end the Exec and ExecStart lines early.
    if (m_serverPath.contains('\n') || m_serverPath.contains('\r'))
        return E_INVALIDARG;
    // Removing any unit first means a local-server registration drops an earlier service mode. A
    // service registration rewrites the unit with the current path, since Install keeps an
    // existing file.
    Uninstall();
    HRESULT hr = RegisterAppId();
    if (FAILED(hr))
        return hr;
    // Cleared in both modes, so only a service registration leaves LocalService behind.
    CRegistry::DeleteValue(kClasses, AppIdKey(), QStringLiteral("LocalService"));
    bool serviceInstalled = true;
    if (service) {
        hr = WriteValues({{AppIdKey(), QStringLiteral("LocalService"), ServiceName},
                          {AppIdKey(), QStringLiteral("ServiceParameters"), QStringLiteral("-Service")}});
        if (FAILED(hr))
            return hr;
        // A failed install is remembered, not returned, so the class, type library and activation
        // file are still written before E_FAIL.
        serviceInstalled = Install();
    }
    hr = RegisterClass();
    if (SUCCEEDED(hr))
        hr = RegisterTypeLib();
    if (SUCCEEDED(hr))
        hr = RegisterActivation(service);
    // The unit failure becomes the result only when every other step succeeded; an earlier step's
    // failure code takes precedence.
    if (SUCCEEDED(hr) && !serviceInstalled)
        return E_FAIL;
    return hr;
}

HRESULT CCoreRegistration::RegisterAppId()
{
    // The app id's default value names the service, and the EXE key points back at the app id.
    return WriteValues({{AppIdKey(), QString(), ServiceName}, {AppIdExeKey(), QStringLiteral("AppID"), AppId}});
}

HRESULT CCoreRegistration::RegisterClass()
{
    // The class key and its Programmable key are replaced whole.
    CRegistry::DeleteKey(kClasses, ClassKey());
    return WriteValues({
        {ProgId, QString(), ClassDescription},
        {ProgId + QStringLiteral("\\CLSID"), QString(), ClassId},
        {VersionIndependentProgId, QString(), ClassDescription},
        {VersionIndependentProgId + QStringLiteral("\\CLSID"), QString(), ClassId},
        {VersionIndependentProgId + QStringLiteral("\\CurVer"), QString(), ProgId},
        {ClassKey(), QString(), ClassDescription},
        {ClassKey(), QStringLiteral("AppID"), AppId},
        {ClassKey() + QStringLiteral("\\ProgID"), QString(), ProgId},
        {ClassKey() + QStringLiteral("\\VersionIndependentProgID"), QString(), VersionIndependentProgId},
        // A key exists here only through a value: an empty default value keeps it.
        {ClassKey() + QStringLiteral("\\Programmable"), QString(), QString()},
        {ClassKey() + QStringLiteral("\\LocalServer32"), QString(), m_serverPath},
        {ClassKey() + QStringLiteral("\\TypeLib"), QString(), TypeLibId},
    });
}

HRESULT CCoreRegistration::RegisterTypeLib()
{
    // The interface file goes first, so the type library's path value is written only after the
    // file it names has been written.
    if (!WriteTextFile(InterfaceFilePath(), CoreInterfaceDocument().toUtf8()))
        return kRegistryWriteFailed;
    // Deleting the whole key drops versions or values left from earlier registrations before the
    // current ones are written.
    CRegistry::DeleteKey(kClasses, TypeLibKey());
    const QString version = TypeLibKey() + QStringLiteral("\\1.0");
    return WriteValues({
        {version, QString(), QStringLiteral("Ostrel32_Core 1.0 Typbibliothek")},
        {version + QStringLiteral("\\409\\linux"), QString(), InterfaceFilePath()},
        {version + QStringLiteral("\\FLAGS"), QString(), QStringLiteral("0")},
        {version + QStringLiteral("\\HELPDIR"), QString(), QFileInfo(m_serverPath).absolutePath()},
        {InterfaceKey(), QString(), QStringLiteral("IOstrel32_CoreBase")},
        {InterfaceKey() + QStringLiteral("\\TypeLib"), QString(), TypeLibId},
        {InterfaceKey() + QStringLiteral("\\TypeLib"), QStringLiteral("Version"), QStringLiteral("1.0")},
    });
}

HRESULT CCoreRegistration::RegisterActivation(bool service)
{
    // Written after the registry entries and the interface file. A failed write reports the same
    // access error as a failed registry write.
    return WriteTextFile(ActivationFilePath(), ActivationFileText(service)) ? S_OK : kRegistryWriteFailed;
}

HRESULT CCoreRegistration::UnregisterServer()
{
    bool complete = true;
    // Every key is attempted. A key that still exists afterwards marks the result incomplete
    // without stopping the loop.
    for (const QString& key : RegisteredKeys()) {
        CRegistry::DeleteKey(kClasses, key);
        if (CRegistry::KeyExists(kClasses, key))
            complete = false;
    }
    // Uninstall and RemoveFile stand on the left of && so that they run even after an earlier step
    // failed.
    complete = Uninstall() && complete;
    complete = RemoveFile(ActivationFilePath()) && complete;
    complete = RemoveFile(InterfaceFilePath()) && complete;
    return complete ? S_OK : E_FAIL;
}

bool CCoreRegistration::IsInstalled() const
{
    // The unit counts as installed as soon as its file exists, whatever the file contains.
    return QFileInfo::exists(ServiceUnitPath());
}

bool CCoreRegistration::Install()
{
    if (IsInstalled())
        return true;
    const QString path = ServiceUnitPath();
    // Each failure is shown to the user in a message box as well as being returned.
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        ServiceBox(QStringLiteral("Couldn't open service manager"));
        return false;
    }
    if (!WriteFileAtomically(path, ServiceUnitText())) {
        ServiceBox(QStringLiteral("Erstellen des Dienstes nicht möglich"));
        return false;
    }
    // The service manager is told about the new unit only after its file is complete.
    ReloadServiceManager();
    return true;
}

bool CCoreRegistration::Uninstall()
{
    if (!IsInstalled())
        return true;
    // The unit is stopped before its file is removed, so a running service does not outlive the
    // unit.
    RunServiceManager({QStringLiteral("stop"), UnitName()});
    if (!QFile::remove(ServiceUnitPath())) {
        ServiceBox(QStringLiteral("Löschen des Dienstes nicht möglich"));
        return false;
    }
    ReloadServiceManager();
    return true;
}

void CCoreRegistration::ReloadServiceManager() const
{
    // Without a user service manager (a plain session) there is nothing to tell.
    RunServiceManager({QStringLiteral("daemon-reload")});
}
