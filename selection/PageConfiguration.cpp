/*
 * Builds the settings page in code and moves values between its controls and the process-wide
 * settings. setData loads the maximum deviation, the calibration program path, the language and
 * the update settings file into the controls. getData checks the update schedule, writes the
 * values back and saves both files, naming any that failed in one warning. The embedded update
 * dialog is a child of the page, and an event filter keeps it over its group box. Each control
 * gets its IDC number as object name, so Control(id) can find it.
 */
#include "PageConfiguration.h"

#include <QComboBox>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "FieldTextValidator.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumberFields.h"
#include "NumberFormatting.h"
#include "NumericEdit.h"
#include "ProgramFolder.h"
#include "ResourceStrings.h"
#include "SelectionGlobals.h"
#include "SelectionSettings.h"
#include "SelectionStringIds.h"
#include "TraceLog.h"
#include "UpdateSettingsDlg.h"

namespace {

// Where the embedded update dialog sits inside its group box: below the group's title,
// lower where the style draws the title above the frame.
QMargins UpdateDialogMargins(const QGroupBox* group)
{
    // Example: a group whose top contents margin is 9 gets 17 at the top, and one reporting 24
    // keeps 24; the sides and bottom are always 5.
    return QMargins(5, std::max(17, group->contentsMargins().top()), 5, 5);
}

} // namespace

CPageConfiguration::CPageConfiguration(QWidget* parent) : CDialogPage(IDD, parent)
{
    auto* filterGroup = new QGroupBox(LoadResString(IDS_FILTER_GROUP), this);
    auto* filterText = new QLabel(LoadResString(IDS_MAX_DEVIATION), filterGroup);
    filterText->setWordWrap(true);
    m_maxDeviationEdit = new CNumericEdit(filterGroup);
    m_maxDeviationEdit->SetDecimalMode(true);
    m_maxDeviationEdit->setFixedWidth(90);
    auto* deviationRow = new QHBoxLayout;
    deviationRow->addWidget(m_maxDeviationEdit);
    deviationRow->addWidget(new QLabel(QStringLiteral("%"), filterGroup));
    deviationRow->addStretch();
    auto* filterLayout = new QVBoxLayout(filterGroup);
    filterLayout->addWidget(filterText);
    filterLayout->addLayout(deviationRow);
    filterLayout->addWidget(new QLabel(LoadResString(IDS_NEGATIVE_SWITCHES_OFF), filterGroup));

    auto* pathGroup = new QGroupBox(LoadResString(IDS_OSR_PATH_GROUP), this);
    m_osrPath = new QLineEdit(pathGroup);
    SetFieldText(m_osrPath, [] { return LoadResString(IDS_OSR_PATH_GROUP); });
    m_browse = new QPushButton(QStringLiteral("..."), pathGroup);
    m_browse->setFixedWidth(32);
    m_browse->setAutoDefault(false);
    auto* pathLayout = new QHBoxLayout(pathGroup);
    pathLayout->addWidget(m_osrPath, 1);
    pathLayout->addWidget(m_browse);
    connect(m_browse, &QPushButton::clicked, this, &CPageConfiguration::OnBrowseOsrPath);

    m_upliftGroup = new QGroupBox(LoadResString(IDS_UPLIFT_GROUP), this);
    auto* languageGroup = new QGroupBox(LoadResString(IDS_LANGUAGE_GROUP), this);
    m_language = new QComboBox(languageGroup);
    // The item data, not the position, decides the language in OnLanguageChosen: 0 gives German, 1
    // English.
    m_language->addItem(QStringLiteral("Deutsch"), 0);
    m_language->addItem(QStringLiteral("English"), 1);
    auto* languageLayout = new QVBoxLayout(languageGroup);
    languageLayout->addWidget(m_language);
    connect(m_language, &QComboBox::activated, this, &CPageConfiguration::OnLanguageChosen);

    // The update dialog's texts follow the program; it offers no FTP source here.
    m_updateDlg = new CUpdateSettingsDlg;
    m_updateDlg->SetLanguage(DisplayLanguage());
    m_updateDlg->m_offerFtp = FALSE;
    // On success the group box is sized to the dialog plus margins and watched for moves and
    // resizes. On failure the dialog is destroyed and m_updateDlg stays null, which setData,
    // getData and PlaceUpdateSettingsDialog check.
    if (m_updateDlg->CreateFromTemplate(TRUE, this)) {
        m_upliftGroup->setFixedSize(m_updateDlg->size().grownBy(UpdateDialogMargins(m_upliftGroup)));
        m_upliftGroup->installEventFilter(this);
    } else {
        OSR_ERROR("CPageConfiguration: the update settings dialog could not be made");
        CUplift::DestroySettingsDialog(m_updateDlg);
        m_updateDlg = nullptr;
    }
    m_uplift.SetTraceLog(&g_traceLog);

    // Fixed places, as on a dialog; the page itself may grow with the window.
    auto* grid = new QGridLayout;
    grid->addWidget(filterGroup, 0, 0, 1, 2);
    grid->addWidget(pathGroup, 1, 0, 1, 2);
    grid->addWidget(m_upliftGroup, 2, 0, Qt::AlignTop | Qt::AlignLeft);
    grid->addWidget(languageGroup, 2, 1, Qt::AlignTop);
    grid->setColumnMinimumWidth(1, 150);
    auto* row = new QHBoxLayout;
    row->addLayout(grid);
    row->addStretch();
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
    layout->addStretch();

    // Each control's IDC number becomes its object name, and Control(id) looks it up with
    // findChild by that name.
    const std::pair<int, QWidget*> ids[] = {
        {IDC_MAX_DEVIATION, m_maxDeviationEdit}, {IDC_OSR_PATH, m_osrPath},           {IDC_BROWSE_OSR_PATH, m_browse},
        {IDC_UPLIFT_GROUP, m_upliftGroup},       {IDC_LANGUAGE_GROUP, languageGroup}, {IDC_LANGUAGE, m_language},
    };
    for (const auto& [id, widget] : ids)
        widget->setObjectName(QString::number(id));
    m_maxDeviationEdit->setFocus();
}

CPageConfiguration::~CPageConfiguration()
{
    CUplift::DestroySettingsDialog(m_updateDlg);
}

QWidget* CPageConfiguration::Control(int id) const
{
    return findChild<QWidget*>(QString::number(id));
}

QString CPageConfiguration::UpdateSettingsPath()
{
    return CUplift::GetProgramFolder() + QStringLiteral("Uplift.xml");
}

bool CPageConfiguration::eventFilter(QObject* watched, QEvent* event)
{
    // The dialog is not placed by any layout, so it is moved over the group box whenever the
    // layout moves or resizes the group.
    if (watched == m_upliftGroup && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        PlaceUpdateSettingsDialog();
    // The event is always passed on, never consumed.
    return CDialogPage::eventFilter(watched, event);
}

void CPageConfiguration::PlaceUpdateSettingsDialog()
{
    if (m_updateDlg)
        m_updateDlg->setGeometry(m_upliftGroup->geometry().marginsRemoved(UpdateDialogMargins(m_upliftGroup)));
}

LRESULT CPageConfiguration::setData()
{
    m_maxDeviation = g_maxDeviation;
    m_maxDeviationEdit->setText(FormatDoubleField(m_maxDeviation));
    m_osrPath->setText(g_selectionSettings.osrpath);
    // A stored "de" selects German; any other value selects English.
    m_language->setCurrentIndex(g_selectionSettings.language == QLatin1String("de") ? 0 : 1);
    m_pageLanguage = g_selectionSettings.language;
    if (m_updateDlg) {
        const UpdateSettings update = m_uplift.LoadSettingsFromFile(UpdateSettingsPath());
        m_loadedProtocol = update.protocol;
        m_updateDlg->SetSettings(update);
        // The dialog is shown each time the page is entered and hidden again in getData.
        m_updateDlg->show();
    }
    return 0;
}

LRESULT CPageConfiguration::getData()
{
    // A plan that would never run is not taken: the page stays with what the user chose.
    if (m_updateDlg && !m_updateDlg->CheckSchedule())
        return 1;
    // A value that is no number is reported and the previous one stays.
    ReadNumberFields({{m_maxDeviationEdit, &m_maxDeviation}});
    // This is assigned even when the text was rejected; the previous value is then written back.
    g_maxDeviation = m_maxDeviation;
    g_selectionSettings.osrpath = m_osrPath->text();

    QStringList notSaved;
    if (m_updateDlg) {
        UpdateSettings update = m_updateDlg->GetSettings();
        // No protocol chosen: the stored one is not offered here (FTP) and stays.
        if (update.protocol < 0)
            update.protocol = m_loadedProtocol;
        // A failed write is collected rather than stopping, so the language and the other settings
        // are still saved.
        if (!m_uplift.SaveSettingsToFile(update, UpdateSettingsPath()))
            notSaved.append(UpdateSettingsPath());
        m_updateDlg->hide();
    }
    // The chosen language is saved here and only takes effect at the next start, as
    // OnLanguageChosen tells the user.
    g_selectionSettings.language = m_pageLanguage;
    if (!g_selectionSettings.Save())
        notSaved.append(CSelectionSettings::DefaultPath());
    // A single warning lists every file that failed, one path per line.
    if (!notSaved.isEmpty())
        GetNotifier().MessageBox(LoadResString(IDS_SETTINGS_NOT_SAVED).arg(notSaved.join(QLatin1Char('\n'))),
                                 MessageCaption(IDS_PRODUCT, IDS_ACHTUNG), MB_OK | MB_ICONWARNING);
    return 0;
}

void CPageConfiguration::OnBrowseOsrPath()
{
    const QString current = m_osrPath->text();
    // The file dialog opens in the folder of the current path, or in the program folder when the
    // field is empty.
    const QString folder = current.isEmpty() ? GetProgramFolder() : QFileInfo(current).absolutePath();
    const QString chosen = GetNotifier().GetOpenFileName(QString(), folder, QStringLiteral("OSTREL |ostrel||"));
    if (!chosen.isEmpty())
        PutChosenText(m_osrPath, chosen);
}

void CPageConfiguration::OnLanguageChosen(int index)
{
    // Item data 0 gives "de" and anything else "en"; the choice is only held until getData saves
    // it.
    m_pageLanguage = m_language->itemData(index).toInt() != 0 ? QStringLiteral("en") : QStringLiteral("de");
    // Choosing the saved language again shows no note.
    if (m_pageLanguage != g_selectionSettings.language)
        GetNotifier().MessageBox(LoadResString(IDS_LANGUAGE_AT_NEXT_START), MessageCaption(IDS_PRODUCT, IDS_ACHTUNG),
                                 MB_OK | MB_ICONINFORMATION);
}
