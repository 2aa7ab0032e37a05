// The core monitor: keeps the calculation core's device tables loaded and current from the
// notification area.

#include <QApplication>

#include "CoreClient.h"
#include "MonitorClock.h"
#include "Notifier.h"
#include "Ostrel32_MonitorApp.h"
#include "TerminationSignals.h"
#include "TraceLog.h"
#include "TrayIcon.h"
#include "WidgetNotifier.h"

int main(int argc, char* argv[])
{
    QApplication application(argc, argv);
    // The dialogs are the only windows: closing one must not end the monitor.
    application.setQuitOnLastWindowClosed(false);
    CTerminationSignals termination;
    g_traceLog.OpenConfigured();
    CWidgetNotifier notifier;
    SetNotifier(&notifier);

    CCoreClientCreator creator;
    CSystemTrayIcon tray;
    CSystemClock clock;
    COstrel32_MonitorApp theApp(creator, tray, clock);
    // The session manager's last call before the session ends.
    QObject::connect(&application, &QGuiApplication::commitDataRequest, [&theApp] { theApp.SaveSettings(); });
    // A stop signal during the start-up ends the program as one after it does.
    if (!theApp.InitInstance() || termination.ReceivedSignal())
        return theApp.ExitInstance();
    application.exec();
    return theApp.ExitInstance();
}
