// The update program "uplift": with the path of a program of its folder as argument it
// updates the files that program handed over and starts it again; without one it offers
// a manual update and the update settings.

#include <QApplication>

#include "Notifier.h"
#include "UpliftApp.h"
#include "WidgetNotifier.h"

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    // Without a screen nobody could answer a box: then boxes go to the error stream.
    CWidgetNotifier widgetNotifier;
    CConsoleNotifier consoleNotifier;
    const bool screen = QGuiApplication::platformName() != QLatin1String("offscreen");
    CScopedNotifier scopedNotifier(screen ? static_cast<INotifier*>(&widgetNotifier) : &consoleNotifier);
    CUpliftApp app;
    app.InitInstance();
    return 0;
}
