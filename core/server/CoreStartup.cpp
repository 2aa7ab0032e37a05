#include "CoreStartup.h"

#include <QDBusConnection>
#include <syslog.h>

#include "CoreCommandLine.h"
#include "CoreDatabase.h"
#include "CoreDatabaseThread.h"
#include "CoreRegistration.h"
#include "CoreServerModule.h"
#include "Notifier.h"
#include "ProgramFolder.h"
#include "Registry.h"
#include "TraceLog.h"
#include "WinTypes.h"

namespace {

// Caption of the start-up box and source of its event-log entry.
const QString kStartFailureSource = QStringLiteral("Ostrel32-Core");

void ReportDatabaseFailure(HRESULT hr)
{
    const QString text = CCoreDatabase::OpenFailureText(hr);
    GetNotifier().MessageBox(text, kStartFailureSource, MB_OK | MB_ICONSTOP);
    const QByteArray source = kStartFailureSource.toUtf8();
    openlog(source.constData(), LOG_PID, LOG_USER);
    syslog(LOG_ERR, "%s", text.toUtf8().constData());
    closelog();
}

// The service manager's start is recognised by the variable its unit sets.
bool StartedByServiceManager()
{
    return qEnvironmentVariableIsSet(CCoreRegistration::ServiceEnvironmentVariable);
}

int StartServer(CCoreServerModule& module)
{
    const QString appIdKey = QStringLiteral("AppID\\") + CCoreRegistration::AppId;
    if (!CRegistry::KeyExists(RegistryRoot::ClassesRoot, QStringLiteral("AppID")) ||
        !CRegistry::KeyExists(RegistryRoot::ClassesRoot, appIdKey))
        return ERROR_FILE_NOT_FOUND;
    module.SetService(
        CRegistry::ReadString(RegistryRoot::ClassesRoot, appIdKey, QStringLiteral("LocalService")).has_value());

    // The objects serve their calls in threads of their own; the database connection lives in
    // one thread, where it is opened, used and closed.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    const CCoreDatabaseThread databaseThread(GetCoreDatabase());
    const HRESULT hr = GetCoreDatabase().Open();
    if (FAILED(hr)) {
        ReportDatabaseFailure(hr);
        return -1;
    }
    if (module.IsService() && !StartedByServiceManager())
        module.SetService(false);
    const int exitCode = module.IsService() ? module.RunService(bus) : module.RunLoop(bus);
    GetCoreDatabase().Close();
    return exitCode;
}

} // namespace

int ExitCodeOf(HRESULT hr)
{
    if (SUCCEEDED(hr))
        return 0;
    const int low = hr & 0xFF;
    return low != 0 ? low : 1;
}

int WinMain(const QString& commandLine)
{
    // Refused tags, unknown names and failed table loads go to the log its settings name.
    g_traceLog.OpenConfigured();
    CCoreServerModule module;
    module.Init();
    CCoreRegistration registration(GetExecutablePath());
    switch (ParseCoreCommandLine(commandLine)) {
    case CoreSwitch::UnregServer:
        return ExitCodeOf(registration.UnregisterServer());
    case CoreSwitch::RegServer:
        return ExitCodeOf(registration.RegisterServer(false));
    case CoreSwitch::Service:
        return ExitCodeOf(registration.RegisterServer(true));
    case CoreSwitch::None:
        break;
    }
    return StartServer(module);
}
