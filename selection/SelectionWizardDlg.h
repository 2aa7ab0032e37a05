#pragma once
// The selection program's main window: the four pages in one area, the tool bar built
// from the page command list, the menu, and "Zurück" and "Weiter" to walk through device
// families, medium and results. Print, save, mail and the hand-over to the calibration
// program pass the chosen device on (COrderOutput).

#include <QDialog>
#include <functional>
#include <memory>
#include <vector>

#include "PageCommand.h"
#include "PageHost.h"
#include "WindowMessage.h"

class CMainToolBar;
class CMapiMailer;
class CPageConfiguration;
class CPageDevice;
class CPageResults;
class CPageSubstance;
class CWinAppEx;
class IOstrel32_CoreCreator;
class QMenuBar;
class QPrinter;
class QPushButton;

class CSelectionWizardDlg : public QDialog, public CMessageTarget
{
    Q_OBJECT
public:
    static constexpr int IDD = 148;
    static constexpr int IDR_MAINFRAME = 128;
    enum { IDC_BACK = 1052, IDC_NEXT = 1053, IDC_BITMAP = 1055, IDC_LINE = 1063, IDC_TOOLBAR = 16127 };
    enum Command : int {
        ID_PAGE_DEVICE = 16129,
        ID_PAGE_MEDIUM = 16130,
        ID_PAGE_RESULTS = 16131,
        ID_START_OSR = 16132,
        ID_PAGE_SETTINGS = 16133,
        ID_HELP = 32773,
        ID_SAVE_XML = 32774,
        ID_SEND_MAIL = 32775,
        ID_FILE_PRINT_SETUP = 57606,
        ID_FILE_PRINT = 57607,
        ID_APP_ABOUT = 57664,
        ID_APP_EXIT = 57665,
    };

    // The pages are made here: the device page hides the application's splash window, the
    // results page connects the core. temporaryFiles collects the order files written for
    // the calibration program and the mail (deleted at exit).
    CSelectionWizardDlg(CWinAppEx* app, IOstrel32_CoreCreator& creator, CMapiMailer& mailer,
                        QStringList& temporaryFiles, QWidget* parent = nullptr);
    ~CSelectionWizardDlg() override;

    // Shows the device page; the caller then runs the window (exec).
    void OnInitDialog();
    // Closes the window without a question and takes no refusal: the settings page, when it is
    // shown, stores what it shows first.
    void EndWithoutQuestion();

    // 0 when the page is current afterwards; else the answer of the page that stayed.
    int ShowPage(CDialogPage* page);
    void UpdateNavigation(CDialogPage* page);
    bool OnCommand(int commandId);
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The four ways out (a chosen row is required first: message 151).
    void Print();
    int SaveDocumentAsXml(const QString& path);
    QString WriteTempDocument();
    void StartCalibrationProgram();
    int SendDocumentByMail();

    CPageDevice* PageDevice() const { return m_pageDevice; }
    CPageSubstance* PageSubstance() const { return m_pageSubstance; }
    CPageResults* PageResults() const { return m_pageResults; }
    CPageConfiguration* PageConfiguration() const { return m_pageConfiguration; }
    CDialogPage* CurrentPage() const { return m_pages.CurrentPage(); }
    CMainToolBar* ToolBar() const { return m_toolBar; }
    QMenuBar* MenuBar() const { return m_menuBar; }
    QPushButton* BackButton() const { return m_back; }
    QPushButton* NextButton() const { return m_next; }
    const std::vector<PageCommand>& Commands() const { return m_commands; }

    // Where the about box is shown from (the application object).
    std::function<void()> ShowAbout;
    // The printer chosen with the printer set-up; none: the system's default printer.
    void SetPrinter(std::unique_ptr<QPrinter> printer);
    QPrinter* Printer() const { return m_printer.get(); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Escape never closes the wizard.
    void reject() override;

private:
    void BuildCommandList();
    void CreateMenu();
    void OnBack();
    void OnNext();
    void OnHelp();
    void OnPrintSetup();
    bool HasChosenRow() const;

    CWinAppEx* m_app;
    CMapiMailer& m_mailer;
    QStringList& m_temporaryFiles;
    std::vector<PageCommand> m_commands;
    CPageDevice* m_pageDevice = nullptr;
    CPageSubstance* m_pageSubstance = nullptr;
    CPageResults* m_pageResults = nullptr;
    CPageConfiguration* m_pageConfiguration = nullptr;
    CPageHost m_pages{PageSwitchOrder::SendDataMayStay};
    CMainToolBar* m_toolBar = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QPushButton* m_back = nullptr;
    QPushButton* m_next = nullptr;
    std::unique_ptr<QPrinter> m_printer;
};
