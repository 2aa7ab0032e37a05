// The calibration program's start as its own process, for the start-up benchmark: what
// main() does, with the login answered, up to the visible main window; then it writes
// "shown" and ends. Run from a program folder laid out as an installation.

#include <QApplication>
#include <QElapsedTimer>
#include <QWindow>
#include <cstdio>
#include <memory>

#include "CoreClient.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "MainToolBar.h"
#include "Notifier.h"
#include "StartHeap.h"
#include "WidgetNotifier.h"

int main(int argc, char** argv)
{
    ReserveStartHeap(CMainApp::kStartHeapBytes);
    QApplication application(argc, argv);
    application.setWindowIcon(CMainToolBar::LoadIcon(CMainDlg::IDR_MAINFRAME));
    CWidgetNotifier notifier;
    CScopedNotifier scopedNotifier(&notifier);
    CCoreClientCreator coreCreator;
    CMainApp app(coreCreator);
    app.LoginPrompt = [](QString& user, QString&) {
        user = QStringLiteral("Benchmark");
        return true;
    };
    if (!app.StartUp(QStringList()))
        return 2;
    auto dialog = std::make_unique<CMainDlg>(coreCreator);
    app.MainDialog = dialog.get();
    app.SkinWindow(dialog.get(), QStringLiteral("XpBlue"), true, true);
    dialog->OnInitDialog();
    dialog->show();
    QElapsedTimer waited;
    waited.start();
    while (!(dialog->windowHandle() && dialog->windowHandle()->isExposed()) && waited.elapsed() < 30000)
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    std::puts("shown");
    std::fflush(stdout);
    app.MainDialog = nullptr;
    dialog.reset();
    return app.ExitInstance();
}
