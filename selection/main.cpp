// The selection program: the application object runs the start-up and the wizard.

#include <QApplication>

#include "CoreClient.h"
#include "MainToolBar.h"
#include "Notifier.h"
#include "SelectionApp.h"
#include "SelectionWizardDlg.h"
#include "WidgetNotifier.h"

// Sets the application name and the window icon, then installs the widget notifier before the
// application object exists, so any message raised during start-up, the wizard or the exit goes
// through it; ExitInstance's return becomes the process's exit status.
int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Dunmere"));
    application.setWindowIcon(CMainToolBar::LoadIcon(CSelectionWizardDlg::IDR_MAINFRAME));
    CWidgetNotifier notifier;
    CScopedNotifier scopedNotifier(&notifier);
    CCoreClientCreator coreCreator;
    CSelectionApp app(coreCreator);
    app.InitInstance();
    return app.ExitInstance();
}
