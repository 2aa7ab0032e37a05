/*
 * Edits a data link file in a modal dialog. The constructor reads the file into a
 * CDataLinkSettings, builds the form and shows the read values through ShowFields. ShowEngineRows
 * shows only the rows that belong to the chosen engine and runs again whenever the engine changes.
 * CollectFields copies the widgets back into the settings before Browse and before accept. accept
 * closes the dialog only after the settings pass Check and Save succeeds, so a dialog that returns
 * Accepted has written the file.
 */
#include "DataLinkDlg.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CalibrationStringIds.h"
#include "MessageCaption.h"
#include "ModuleText.h"
#include "Notifier.h"
#include "ResourceStrings.h"

namespace {

constexpr int kPostgreSqlDefaultPort = 5432;

// Fills the resource text with the name as its single argument.
QString WithName(unsigned id, const QString& name)
{
    return LoadResFilled(id, {name});
}

} // namespace

bool CDataLinkDlg::EditFile(const QString& udlPath, QWidget* parent)
{
    CDataLinkDlg dialog(udlPath, parent);
    // A failed read still opens the dialog, with the defaults or the pairs that were read, after a
    // warning. A missing file gives S_FALSE, which is not FAILED, so a new file opens without a
    // warning.
    if (FAILED(dialog.LoadResult()))
        GetNotifier().MessageBox(WithName(IDS_NOT_READ, QFileInfo(udlPath).fileName()),
                                 MessageCaption(IDS_PRODUCT, IDS_WARNING), MB_OK | MB_ICONWARNING);
    // Accepted is reached only through accept, after a successful Save, so true means the file was
    // written.
    return dialog.exec() == QDialog::Accepted;
}

CDataLinkDlg::CDataLinkDlg(const QString& udlPath, QWidget* parent) : QDialog(parent), m_path(udlPath)
{
    setObjectName(QStringLiteral("dataLinkDialog"));
    setWindowTitle(WithName(IDS_DATA_LINK_TITLE, QFileInfo(udlPath).completeBaseName()));
    // The file is read before the widgets are built, because the engine list needs the read
    // provider when the engine is Unknown.
    m_loadResult = m_settings.Load(udlPath);

    auto* layout = new QVBoxLayout(this);
    m_form = new QFormLayout;
    m_form->setFieldGrowthPolicy(QFormLayout::ExpandingFieldsGrow);
    layout->addLayout(m_form);

    m_engine = new QComboBox(this);
    m_engine->setObjectName(QString::number(IDC_ENGINE));
    // Each entry carries the engine as an int in its item data; ShowFields finds the entry by that
    // data, and ShowEngineRows and CollectFields turn the current data back into the engine.
    m_engine->addItem(LoadResString(IDS_ENGINE_SQLITE), static_cast<int>(DataLinkEngine::Sqlite));
    m_engine->addItem(LoadResString(IDS_ENGINE_POSTGRESQL), static_cast<int>(DataLinkEngine::PostgreSql));
    m_engine->addItem(LoadResString(IDS_ENGINE_ODBC), static_cast<int>(DataLinkEngine::Odbc));
    // A provider this program cannot open is offered as it stands, so saving keeps it.
    if (m_settings.Engine == DataLinkEngine::Unknown)
        m_engine->addItem(m_settings.Provider(), static_cast<int>(DataLinkEngine::Unknown));
    m_form->addRow(LoadResString(IDS_ENGINE), m_engine);

    // The edit and the Browse button sit in one row widget, so that setRowVisible shows or hides
    // them together.
    m_fileRow = new QWidget(this);
    auto* fileLayout = new QHBoxLayout(m_fileRow);
    fileLayout->setContentsMargins(0, 0, 0, 0);
    m_file = new QLineEdit(m_fileRow);
    m_file->setObjectName(QString::number(IDC_FILE));
    auto* browse = new QPushButton(LoadResString(IDS_BROWSE), m_fileRow);
    browse->setObjectName(QString::number(IDC_BROWSE));
    // Without auto-default, Browse cannot become the default button when it takes focus, so Return
    // keeps going to Save.
    browse->setAutoDefault(false);
    fileLayout->addWidget(m_file, 1);
    fileLayout->addWidget(browse);
    m_form->addRow(LoadResString(IDS_FILE), m_fileRow);
    connect(browse, &QPushButton::clicked, this, &CDataLinkDlg::Browse);

    m_host = AddEdit(IDC_HOST, IDS_HOST);
    m_port = AddEdit(IDC_PORT, IDS_PORT);
    // The validator keeps typed text within 1 to 65535; the field may stay empty, and the
    // placeholder shows 5432 in that case.
    m_port->setValidator(new QIntValidator(1, 65535, m_port));
    m_port->setPlaceholderText(QString::number(kPostgreSqlDefaultPort));
    // The field is as wide as six digits plus a small margin.
    m_port->setMaximumWidth(fontMetrics().horizontalAdvance(QStringLiteral("000000")) + 16);
    m_database = AddEdit(IDC_DATABASE, IDS_DATABASE);
    m_dataSource = AddEdit(IDC_DATA_SOURCE, IDS_DATA_SOURCE);
    m_user = AddEdit(IDC_USER, IDS_USER);
    m_password = AddEdit(IDC_PASSWORD, IDS_PASSWORD);
    m_password->setEchoMode(QLineEdit::Password);

    auto* buttons = new QDialogButtonBox(this);
    QPushButton* save = buttons->addButton(LoadResString(IDS_CONNECTION_SAVE), QDialogButtonBox::AcceptRole);
    save->setObjectName(QString::number(IDC_SAVE));
    save->setDefault(true);
    QPushButton* cancel = buttons->addButton(LoadResString(IDS_CANCEL), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QString::number(IDC_CANCEL));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addStretch(1);
    layout->addSpacing(8);
    layout->addWidget(buttons);

    // ShowFields calls ShowEngineRows itself, because setCurrentIndex emits no signal when the
    // index does not change, for example SQLite, which is already at index 0.
    connect(m_engine, &QComboBox::currentIndexChanged, this, &CDataLinkDlg::ShowEngineRows);
    ShowFields();
    setMinimumWidth(460);
}

// The control number becomes the object name and the resource text becomes the row label; the form
// row is appended after the rows already added.
QLineEdit* CDataLinkDlg::AddEdit(int id, unsigned labelId)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QString::number(id));
    m_form->addRow(LoadResString(labelId), edit);
    return edit;
}

void CDataLinkDlg::ShowFields()
{
    // For an Unknown engine, findData finds the extra entry that the constructor added with the
    // read provider as its text.
    m_engine->setCurrentIndex(m_engine->findData(static_cast<int>(m_settings.Engine)));
    m_file->setText(m_settings.File);
    m_host->setText(m_settings.Host);
    m_port->setText(m_settings.Port);
    m_database->setText(m_settings.Database);
    m_dataSource->setText(m_settings.DataSource);
    m_user->setText(m_settings.User);
    m_password->setText(m_settings.Password);
    ShowEngineRows();
}

void CDataLinkDlg::ShowEngineRows()
{
    const auto engine = static_cast<DataLinkEngine>(m_engine->currentData().toInt());
    const bool sqlite = engine == DataLinkEngine::Sqlite;
    const bool postgreSql = engine == DataLinkEngine::PostgreSql;
    // SQLite shows only the file row; PostgreSQL shows host, port, database and the login; ODBC
    // and Unknown show the data source and the login.
    m_form->setRowVisible(m_fileRow, sqlite);
    for (QWidget* field : {m_host, m_port, m_database})
        m_form->setRowVisible(field, postgreSql);
    m_form->setRowVisible(m_dataSource, !sqlite && !postgreSql);
    for (QWidget* field : {m_user, m_password})
        m_form->setRowVisible(field, !sqlite);
    // The dialog is resized to fit, so it shrinks again after rows are hidden.
    adjustSize();
}

void CDataLinkDlg::CollectFields()
{
    // An Unknown entry gives Unknown back, so the read provider is kept when the file is saved.
    m_settings.Engine = static_cast<DataLinkEngine>(m_engine->currentData().toInt());
    m_settings.File = m_file->text();
    m_settings.Host = m_host->text();
    m_settings.Port = m_port->text();
    m_settings.Database = m_database->text();
    m_settings.DataSource = m_dataSource->text();
    m_settings.User = m_user->text();
    m_settings.Password = m_password->text();
}

void CDataLinkDlg::Browse()
{
    // Fields are collected first, so the file name typed so far decides where the file chooser
    // starts.
    CollectFields();
    // An empty name starts in the data link file's folder; otherwise the chooser starts at the
    // named file, with a relative name resolved against that folder.
    const QString start =
        m_settings.File.trimmed().isEmpty() ? QFileInfo(m_path).absolutePath() : m_settings.AbsoluteFile(m_path);
    const QString chosen =
        GetNotifier().GetOpenFileName(LoadResString(IDS_CHOOSE_FILE), start, LoadResString(IDS_FILE_FILTER));
    // A cancelled choice returns an empty string and leaves the field as it was; a file in the
    // data link file's folder is stored by its bare name.
    if (!chosen.isEmpty())
        m_file->setText(CDataLinkSettings::FileNameFor(chosen, m_path));
}

void CDataLinkDlg::accept()
{
    CollectFields();
    // A nonzero result is the id of the text to show, and the dialog stays open with the fields as
    // entered.
    if (const unsigned fault = m_settings.Check()) {
        GetNotifier().MessageBox(LoadResString(fault), MessageCaption(IDS_PRODUCT, IDS_ERROR), MB_OK | MB_ICONERROR);
        return;
    }
    // When saving fails, the dialog stays open, so the entries are not lost.
    if (!m_settings.Save(m_path)) {
        GetNotifier().MessageBox(WithName(IDS_CONNECTION_NOT_SAVED, QFileInfo(m_path).fileName()),
                                 MessageCaption(IDS_PRODUCT, IDS_ERROR), MB_OK | MB_ICONERROR);
        return;
    }
    QDialog::accept();
}
