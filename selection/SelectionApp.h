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

    IOstrel32_CoreCreator& m_creator;
    std::unique_ptr<CMapiMailer> m_mailer;
};
