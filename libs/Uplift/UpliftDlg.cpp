/*
 * Implements the update window and its two ways of running. In a manual update the user starts it
 * with a button; in a hand-over another program in the same folder is updated and then started
 * again. The window is laid out from a template in dialog units and then translated. The update
 * component's three registered messages are turned by WindowProc into status text and progress
 * steps. RunUpdate holds the sequence both modes share (settings, update list, file update), and
 * its result decides which message box follows and whether the settings are saved.
 */
#include "UpliftDlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>

#include "DialogPage.h"
#include "FileVersion.h"
#include "MessageCaption.h"
#include "ModuleText.h"
#include "Notifier.h"
#include "Process.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "UpdateSettingsDlg.h"
#include "Uplift.h"
#include "UpliftAboutDlg.h"
#include "UpliftApp.h"
#include "UpliftStringIds.h"
#include "XmlTranslator.h"

CUpliftDlg::CUpliftDlg(const CXmlTranslator& translator, const QString& language, QWidget* parent)
    : QDialog(parent), m_translator(translator), m_language(language)
{
    // WindowProc compares incoming message numbers against these three registered values.
    m_msgDownloadFile = RegisterWindowMessage("UPLIFT_DOWNLOAD_FILE");
    m_msgSetFileSize = RegisterWindowMessage("UPLIFT_SET_FILESIZE");
    m_msgDownloaded1KB = RegisterWindowMessage("UPLIFT_DOWNLOADED_1KB");

    // The window's layout in dialog units (x, y, width, height of each control).
    m_template.cx = 243;
    m_template.cy = 127;
    // Turns width and height into right and bottom edges: rect(7, 18, 229, 18) spans 7,18 to
    // 236,36.
    auto rect = [](int x, int y, int width, int height) { return DynDialogRect{x, y, x + width, y + height}; };
    m_template.AddStatic(rect(7, 7, 55, 8), IDC_CURRENT_FILE_LABEL, QStringLiteral("Aktuelle Datei:"));
    m_template.AddStatic(rect(7, 18, 229, 18), IDC_STATUS);
    m_template.AddControl(rect(7, 36, 229, 14), IDC_PROGRESS, "msctls_progress32", QString(), 0);
    m_template.AddDefaultButton(rect(7, 51, 20, 20), IDC_START_UPDATE);
    m_template.AddStatic(rect(32, 57, 204, 8), IDC_START_LABEL, QStringLiteral("Uplift manuell starten"));
    m_template.AddPushButton(rect(7, 75, 20, 20), IDC_SETTINGS);
    m_template.AddStatic(rect(32, 81, 204, 8), IDC_SETTINGS_LABEL, QStringLiteral("Update Einstellungen"));
    m_template.AddPushButton(rect(7, 100, 20, 20), IDC_EXIT);
    m_template.AddStatic(rect(32, 106, 204, 8), IDC_EXIT_LABEL, QStringLiteral("Programm beenden"));
    m_template.CreateControls(this);
    setWindowTitle(QStringLiteral("Uplift"));

    const struct
    {
        int id;
        QStyle::StandardPixmap icon;
    } kIcons[] = {{IDC_START_UPDATE, QStyle::SP_BrowserReload},
                  {IDC_SETTINGS, QStyle::SP_FileDialogDetailedView},
                  {IDC_EXIT, QStyle::SP_DialogCloseButton}};
    for (const auto& entry : kIcons)
        static_cast<QPushButton*>(GetControl(entry.id))->setIcon(style()->standardIcon(entry.icon));
    setWindowIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    static_cast<QLabel*>(GetControl(IDC_STATUS))->setWordWrap(true);
    GetProgressBar()->setTextVisible(false);
    // The bar starts empty until a file size arrives.
    GetProgressBar()->setRange(0, 0 + 1);
    GetProgressBar()->setValue(0);

    // Translation follows CreateControls, so every control it addresses already exists.
    m_translator.TranslateDialog(kDialogId, this);
    connect(static_cast<QPushButton*>(GetControl(IDC_START_UPDATE)), &QPushButton::clicked, this,
            &CUpliftDlg::OnStartUpdate);
    connect(static_cast<QPushButton*>(GetControl(IDC_SETTINGS)), &QPushButton::clicked, this, &CUpliftDlg::OnSettings);
    connect(static_cast<QPushButton*>(GetControl(IDC_EXIT)), &QPushButton::clicked, this, &QDialog::accept);
}

CUpliftDlg::~CUpliftDlg() = default;

QProgressBar* CUpliftDlg::GetProgressBar() const
{
    return qobject_cast<QProgressBar*>(GetControl(IDC_PROGRESS));
}

QString CUpliftDlg::SettingsPath() const
{
    return CUplift::GetProgramFolder() + QStringLiteral("Uplift.xml");
}

// A copy of the text is kept, and a visible window repaints at once so the text shows even while
// the current step is still running in this call.
void CUpliftDlg::SetStatusText(const QString& text)
{
    m_statusText = text;
    static_cast<QLabel*>(GetControl(IDC_STATUS))->setText(text);
    if (isVisible())
        repaint();
}

// Every box gets a caption built by MessageCaption from the product name and the given caption
// text.
int CUpliftDlg::Box(unsigned textId, unsigned captionId, unsigned flags)
{
    const QString caption = MessageCaption(m_translator.GetString(IDS_PRODUCT), m_translator.GetString(captionId));
    return GetNotifier().MessageBox(m_translator.GetString(textId), caption, flags);
}

// Accepts only an absolute path to an existing executable file directly in the program folder,
// compared after resolving links, and never this program; anything else gives an empty string. For
// example, a program in a subfolder of the program folder is refused because its directory
// differs.
QString CUpliftDlg::RestartProgram(const QString& commandText)
{
    const QString folder = QFileInfo(CUplift::GetProgramFolder()).canonicalFilePath();
    const QFileInfo program(commandText);
    const QString path = program.canonicalFilePath();
    if (commandText.isEmpty() || !program.isAbsolute() || path.isEmpty() || folder.isEmpty())
        return QString();
    if (QFileInfo(path).absolutePath() != folder || !QFileInfo(path).isFile() || !QFileInfo(path).isExecutable())
        return QString();
    // Never this program itself.
    if (path == QFileInfo(QApplication::applicationFilePath()).canonicalFilePath())
        return QString();
    return path;
}

// Returns 0 after showing a box when the settings or the update list fail; otherwise it returns
// the result of UpdateFiles, which is also logged by name.
int CUpliftDlg::RunUpdate(CUplift& uplift, bool restartMode)
{
    SetStatusText(m_translator.GetString(IDS_STARTING));
    const UpdateSettings settings = uplift.LoadSettingsFromFile(SettingsPath());
    uplift.SetTraceLog(&g_traceLog);
    uplift.SetProgressWindow(this);
    // The hand-over runs after the caller has ended; give it a moment to let go of its files.
    uplift.SetHeldFileWait(restartMode ? 10000 : 0);
    if (!uplift.Init(settings)) {
        Box(IDS_NO_SETTINGS, IDS_ERROR, MB_OK | MB_ICONSTOP);
        return 0;
    }
    if (!uplift.LoadUpdateList()) {
        // The generic text stays when the refusal is None.
        unsigned text = IDS_NO_UPDATE_LIST;
        switch (uplift.GetListRefusal()) {
        case ListRefusal::None:
            break;
        case ListRefusal::Signature:
            text = IDS_UNSIGNED_LIST;
            break;
        case ListRefusal::SignedAhead:
            text = IDS_LIST_SIGNED_AHEAD;
            break;
        case ListRefusal::SignedEarlier:
            text = IDS_LIST_SIGNED_EARLIER;
            break;
        case ListRefusal::RecordAhead:
            text = IDS_LIST_RECORD_AHEAD;
            break;
        case ListRefusal::RecordUnreadable:
            text = IDS_LIST_RECORD_UNREADABLE;
            break;
        }
        Box(text, IDS_ERROR, MB_OK | MB_ICONSTOP);
        return 0;
    }
    // Only a hand-over names the files it left; a manual run takes the whole list, whatever
    // a hand-over run wrote meanwhile.
    if (restartMode)
        uplift.ReadSharedFiles();
    const int result = uplift.UpdateFiles();
    static const char* const kResults[] = {"", "OK", "HAD_SHARED", "FAILED"};
    OSR_LOG(LOGLEVEL_INFO, "CUplift::UpdateFiles %s", kResults[result]);
    return result;
}

// Start and exit are hidden, so only the settings remain. The program is checked before any update
// runs, so a refused command changes no files.
void CUpliftDlg::UpdateAndRestart(const QString& commandText)
{
    for (int id : {IDC_EXIT, IDC_START_UPDATE, IDC_EXIT_LABEL, IDC_START_LABEL})
        GetControl(id)->hide();
    const QString program = RestartProgram(commandText);
    if (program.isEmpty()) {
        OSR_ERROR("Neustart von '%s' abgelehnt: kein Programm dieses Ordners", ToCp1252(commandText).c_str());
        GetNotifier().MessageBox(m_translator.GetString(IDS_BAD_COMMAND_LINE) + QStringLiteral("\n\n") +
                                     m_translator.GetString(IDS_USAGE),
                                 MessageCaption(m_translator.GetString(IDS_PRODUCT), m_translator.GetString(IDS_ERROR)),
                                 MB_OK | MB_ICONSTOP);
        return;
    }
    CUplift uplift;
    const int result = RunUpdate(uplift, true);
    // A result of 0 means RunUpdate has already shown its box.
    if (result == 0)
        return;
    // Any result other than OK, including files in use, counts as an error, and the program is not
    // restarted.
    if (result != UPDATE_RESULT_OK) {
        Box(IDS_UPDATE_ERRORS, IDS_ERROR, MB_OK | MB_ICONSTOP);
        return;
    }
    // The settings are saved before the start, so a failed start is shown and logged but the saved
    // settings remain.
    uplift.SaveSettingsToFile(uplift.GetSettings(), SettingsPath());
    QString error;
    if (!StartDetachedProcess(program, {}, QString(), nullptr, &error)) {
        GetNotifier().MessageBox(error,
                                 MessageCaption(m_translator.GetString(IDS_PRODUCT), m_translator.GetString(IDS_ERROR)),
                                 MB_OK | MB_ICONSTOP);
        OSR_ERROR("Fehler '%s' beim starten von '%s'", ToCp1252(error).c_str(), ToCp1252(program).c_str());
    }
}

void CUpliftDlg::OnStartUpdate()
{
    CUplift uplift;
    // Result 0 needs no further box here, since RunUpdate has shown one.
    const int result = RunUpdate(uplift, false);
    if (result == UPDATE_RESULT_FAILED)
        Box(IDS_UPDATE_ERRORS, IDS_ERROR, MB_OK | MB_ICONSTOP);
    else if (result == UPDATE_RESULT_HAD_SHARED)
        Box(IDS_FILES_IN_USE, IDS_ERROR, MB_OK | MB_ICONSTOP);
    else if (result == UPDATE_RESULT_OK) {
        uplift.SaveSettingsToFile(uplift.GetSettings(), SettingsPath());
        SetStatusText(m_translator.GetString(IDS_UPDATE_DONE));
        // Fills the bar to the expected size, capped at its maximum.
        GetProgressBar()->setValue(std::min(m_expectedKb, GetProgressBar()->maximum()));
        Box(IDS_ALL_UPDATED, IDS_INFORMATION, MB_OK | MB_ICONINFORMATION);
    }
}

void CUpliftDlg::OnSettings()
{
    CUplift uplift;
    uplift.SetTraceLog(&g_traceLog);
    // A null dialog ends quietly. Otherwise the settings are saved only on IDOK, and the dialog is
    // always handed back to DestroySettingsDialog.
    CUpdateSettingsDlg* dialog = uplift.CreateSettingsDialog(m_language, FALSE, this);
    if (!dialog)
        return;
    dialog->SetSettings(uplift.LoadSettingsFromFile(SettingsPath()));
    if (dialog->DoModal() == IDOK)
        uplift.SaveSettingsToFile(dialog->GetSettings(), SettingsPath());
    CUplift::DestroySettingsDialog(dialog);
}

// lParam carries a pointer to a QString for a new file, the expected size for the size message,
// and nothing for each block. Each new file resets the block count.
LRESULT CUpliftDlg::WindowProc(UINT message, WPARAM, LPARAM lParam)
{
    if (message == m_msgDownloadFile) {
        m_fileName = *reinterpret_cast<const QString*>(lParam);
        m_blocks = 0;
        SetStatusText(m_fileName);
    } else if (message == m_msgSetFileSize) {
        m_expectedKb = static_cast<int>(lParam);
        // A size that is not known leaves the bar empty: a range from 0 to 0 would turn it
        // into a busy indicator.
        GetProgressBar()->setRange(0, std::max(m_expectedKb, 1));
        GetProgressBar()->setValue(0);
    } else if (message == m_msgDownloaded1KB) {
        ++m_blocks;
        // For example, the third block of a 10 KB file a.dll fills the IDS_PROGRESS text with
        // "a.dll", "3" and "10", in the order of the fallback "%s %d of %d KB".
        SetStatusText(FillModuleText(m_translator.GetString(IDS_PROGRESS), QStringLiteral("%s %d of %d KB"),
                                     {m_fileName, QString::number(m_blocks), QString::number(m_expectedKb)}));
        // With an unknown size the range stays 0 to 1 and the bar does not move.
        if (m_expectedKb > 0)
            GetProgressBar()->setValue(std::min(m_blocks, GetProgressBar()->maximum()));
    }
    return 0;
}

bool CUpliftDlg::event(QEvent* event)
{
    // When DeliverPostedMessage returns true, QDialog's own handling is skipped.
    return DeliverPostedMessage(this, event) || QDialog::event(event);
}

void CUpliftDlg::keyPressEvent(QKeyEvent* event)
{
    // Return moves on like Tab; Escape does not close the window.
    if (!HandleDialogNavigationKey(event, [this] { focusNextChild(); }))
        QDialog::keyPressEvent(event);
}

void CUpliftDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The about entry the window menu would carry.
    const QString about = m_translator.GetString(IDS_ABOUT_MENU);
    // An empty entry text means no menu at all.
    if (about.isEmpty())
        return;
    QMenu menu(this);
    menu.addAction(about, this, &CUpliftDlg::ShowAbout);
    menu.exec(event->globalPos());
}

void CUpliftDlg::ShowAbout()
{
    CUpliftAboutDlg about(m_translator, this);
    about.exec();
}
