// The calibration program: the application object runs the start-up and the main window.

#include <QApplication>

#include "CoreClient.h"
#include "GuardedApplication.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "MainToolBar.h"
#include "Notifier.h"
#include "StartHeap.h"
#include "WidgetNotifier.h"

int main(int argc, char** argv)
{
    ReserveStartHeap(CMainApp::kStartHeapBytes);
    CGuardedApplication<QApplication> application(argc, argv);
    application.setWindowIcon(CMainToolBar::LoadIcon(CMainDlg::IDR_MAINFRAME));
    CWidgetNotifier notifier;
    CScopedNotifier scopedNotifier(&notifier);
    CCoreClientCreator coreCreator;
    CMainApp app(coreCreator);
    app.InitInstance();
    return app.ExitInstance();
}
