#pragma once
// The selection program's application object: the start-up (splash, session bus, update,
// settings, language, the three databases, a new order), the wizard's modal run, and the
// exit that closes the databases and deletes the temporary order files. main() makes the
// QApplication and the core creator, then the one CSelectionApp.

#include <QPoint>
#include <QStringList>
#include <functional>
#include <memory>

#include "MapiMailer.h"
#include "Notifier.h"
#include "WinAppEx.h"

class CSelectionWizardDlg;
class IOstrel32_CoreCreator;

class CSelectionApp : public CWinAppEx
{
public:
    static constexpr unsigned IDB_SPLASH = 138;
    static constexpr QPoint kVersionPos{84, 108};
    static constexpr QRgb kVersionColor = 0xFF4040FF;
    static constexpr QPoint kStatusPos{2, 119};
    static constexpr QRgb kStatusColor = 0xFF202080;

    // Without a mailer, mail goes through the desktop's mail program.
    explicit CSelectionApp(IOstrel32_CoreCreator& creator, std::unique_ptr<CMapiMailer> mailer = nullptr);
    ~CSelectionApp() override;

    // Start-up and the wizard; always FALSE (ExitInstance follows in every case).
    BOOL InitInstance();
    // False when the program is to end before the wizard.
    bool StartUp();
    void RunWizard();
    int ExitInstance();
    void OnAppAbout();

    // Called with the wizard once its modal run has begun (tests drive it).
    std::function<void(CSelectionWizardDlg&)> WizardShown;

    // A signal that ends programs or the desktop's log-out: boxes and dialogs end as cancelled
    // and the wizard closes without a question (its settings page stores what it shows, what it
    // would say goes to the standard error stream); before the wizard, the start-up ends. The
    // exit follows as on every end.
    void EndInOrder(const QString& why) override;

    CSelectionWizardDlg* MainWindow = nullptr;
    CMapiMailer& Mailer() { return *m_mailer; }
    bool RunsFromCd = false;

private:
    // The core's bus (the session bus of the program's creator); false after telling.
    bool CheckCoreBus();
    // The update when its settings say it is due; false when the program ends for it.
    bool UpdateAtStart();
    bool AskAboutLanguage(int result, const QString& language);
    bool OpenDatabases();
    void CloseDatabases();
    // When the process leaves by exit() (the toolkit does so when the connection to the X
    // server breaks) from the start-up's first database on, and when the end is held up past its
    // grace: the databases close and the temporary order files go. No window is touched.
    void EndAtExit() override;

    IOstrel32_CoreCreator& m_creator;
    std::unique_ptr<CMapiMailer> m_mailer;
    // Nobody is there to answer while the end asked for from outside runs.
    CConsoleNotifier m_console;
};
