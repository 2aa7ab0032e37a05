#pragma once
// The update program's window. Restart mode: updates the files that the calling program
// handed over and starts that program again. Manual mode: buttons start an update of all
// files, edit the update settings or leave. It shows the progress of every download.

#include <QDialog>

#include "DynDialog.h"
#include "UpdateSettings.h"
#include "WindowMessage.h"

class CTraceLog;
class CUplift;
class CXmlTranslator;
class QProgressBar;

class CUpliftDlg : public QDialog, public CMessageTarget
{
    Q_OBJECT
public:
    enum ControlId : int {
        IDC_EXIT = 1,
        IDC_START_UPDATE = 1004,
        IDC_EXIT_LABEL = 1005,
        IDC_START_LABEL = 1006,
        IDC_SETTINGS_LABEL = 1007,
        IDC_STATUS = 1008,
        IDC_PROGRESS = 1009,
        IDC_CURRENT_FILE_LABEL = 1010,
        IDC_SETTINGS = 1011,
    };
    static constexpr unsigned kDialogId = 102;

    CUpliftDlg(const CXmlTranslator& translator, const QString& language, QWidget* parent = nullptr);
    ~CUpliftDlg() override;

    // Restart mode: updates the handed-over files; on success writes the settings and starts
    // the calling program, which must lie in this program's folder.
    void UpdateAndRestart(const QString& commandText);
    void OnStartUpdate();
    void OnSettings();

    // A program of this folder named by the command text (its path, in or without quotes);
    // empty when the text names anything else.
    static QString RestartProgram(const QString& commandText);

    QString GetStatusText() const { return m_statusText; }
    QWidget* GetControl(int id) const { return CDynDialog::ControlOf(this, id); }
    QProgressBar* GetProgressBar() const;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

protected:
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    // Settings, connection, update list, handed-over files and the update; the result, or 0
    // after a box told why nothing was updated.
    int RunUpdate(CUplift& uplift, bool restartMode);
    void SetStatusText(const QString& text);
    int Box(unsigned textId, unsigned captionId, unsigned flags);
    QString SettingsPath() const;
    void ShowAbout();

    const CXmlTranslator& m_translator;
    QString m_language;
    CDynDialog m_template;
    QString m_statusText;
    QString m_fileName;
    int m_blocks = 0;
    int m_expectedKb = 0;
    UINT m_msgDownloadFile = 0;
    UINT m_msgSetFileSize = 0;
    UINT m_msgDownloaded1KB = 0;
};
