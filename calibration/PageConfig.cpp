/*
 * The settings page for the program as a whole: display language, database connection, update
 * schedule, the user's units and the list of external programs. Entering it reloads units,
 * programs and program configuration from their files and fills the controls. Leaving it reads the
 * grids back through CSettingsRows, saves each file and reports any that fails to save. It also
 * reconnects the production database when the chosen connection, or that connection's file or
 * tables, changed during the visit, and then rebuilds the main menu. m_enteredConnection and
 * m_changedConnections carry that per-visit knowledge. A language choice is saved at once and only
 * announced; the running language stays as it is.
 */
#include "PageConfig.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "CalibrationStringIds.h"
#include "ConnectionFiles.h"
#include "DataLinkDlg.h"
#include "ExternalProgramList.h"
#include "FieldTextValidator.h"
#include "GridCellCombo.h"
#include "GridCtrl.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "MessageCaption.h"
#include "NewConnectionDlg.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "ProgramConfig.h"
#include "ProgramFolder.h"
#include "ResourceStrings.h"
#include "SettingsRows.h"
#include "TraceLog.h"
#include "UpdateSettingsDlg.h"
#include "Uplift.h"
#include "UserUnits.h"

namespace {

// The least widths of the unit grid's five columns and the program grid's four; MakeGrid widens
// any column whose title needs more.
constexpr int kUnitColumnWidths[] = {110, 110, 65, 65, 110};
constexpr int kProgramColumnWidths[] = {80, 150, 150, 40};

// Both connections stand for the same database (or for none, in whichever language).
bool SameConnection(const QString& left, const QString& right)
{
    // Besides equal names, two texts that each mean "no connection" count as the same, for example
    // the entry of one language against the stored text of the other.
    return left == right || (CProgramConfig::IsNoConnection(left) && CProgramConfig::IsNoConnection(right));
}

QPushButton* Button(QWidget* parent, int id, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    // The numeric id becomes the object name, which is how Control finds a widget by id.
    button->setObjectName(QString::number(id));
    // With auto-default off, Return in a field does not press this button.
    button->setAutoDefault(false);
    return button;
}

QGroupBox* Group(QWidget* parent, int id, unsigned textId)
{
    auto* group = new QGroupBox(LoadResString(textId), parent);
    group->setObjectName(QString::number(id));
    return group;
}

template <std::size_t N>
CGridCtrl* MakeGrid(QWidget* parent, int id, unsigned firstTitle, const int (&widths)[N])
{
    // The grid starts with zero rows and one column per entry of the width array.
    auto* grid = new CGridCtrl(0, static_cast<int>(N), parent);
    grid->setObjectName(QString::number(id));
    grid->SetListMode(true);
    QStringList titles;
    for (std::size_t column = 0; column < N; ++column)
        titles.append(LoadResString(firstTitle + static_cast<unsigned>(column)));
    grid->SetColumnTitles(titles);
    // The widths are the least; a title never appears cut off.
    const QFontMetrics header = grid->horizontalHeader()->fontMetrics();
    for (std::size_t column = 0; column < N; ++column) {
        grid->horizontalHeaderItem(static_cast<int>(column))->setTextAlignment(Qt::AlignCenter);
        grid->setColumnWidth(static_cast<int>(column),
                             qMax(widths[column], header.horizontalAdvance(titles[static_cast<int>(column)]) + 16));
    }
    return grid;
}

// A grid's group: the grid over its "+" and "-" buttons at the lower left.
QGroupBox* GridGroup(QWidget* parent, int groupId, unsigned textId, CGridCtrl* grid, QPushButton* add,
                     QPushButton* remove)
{
    QGroupBox* group = Group(parent, groupId, textId);
    grid->setParent(group);
    add->setParent(group);
    remove->setParent(group);
    for (QPushButton* button : {add, remove})
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(QStringLiteral("+")) + 28);
    auto* layout = new QVBoxLayout(group);
    layout->addWidget(grid, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(add);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    return group;
}

// Makes the kind cell of a user-unit row the list of the six kinds.
void MakeKindCell(CGridCtrl* grid, int row, const QString& text)
{
    // The kind cell becomes a combo in drop-down-list style, so only the listed kinds can be
    // chosen and nothing can be typed.
    auto* cell = grid->SetCellType<CGridCellCombo>(row, CSettingsRows::UNIT_KIND);
    cell->SetOptions(CSettingsRows::KindTexts());
    cell->SetStyle(CGridCellCombo::Style::DropDownList);
    cell->setText(text);
}

} // namespace

CPageConfig::CPageConfig(QWidget* parent) : CDocumentPage(IDD, DataScope::Settings, parent)
{
    // Left: program, database and update settings in a column of fixed width; right: the two
    // grids, each taking half the height.
    QGroupBox* programGroup = Group(this, IDC_PROGRAM_GROUP, IDS_PROGRAM_GROUP);
    m_language = new QComboBox(programGroup);
    m_language->setObjectName(QString::number(IDC_LANGUAGE));
    // Each entry carries its language constant as data; LoadFromDocument selects by that data, not
    // by the visible text.
    m_language->addItem(QStringLiteral("Deutsch"), int(LANGUAGE_GERMAN));
    m_language->addItem(QStringLiteral("English"), int(LANGUAGE_ENGLISH));
    auto* programLayout = new QHBoxLayout(programGroup);
    programLayout->addWidget(new QLabel(LoadResString(IDS_LANGUAGE), programGroup));
    programLayout->addWidget(m_language, 1);

    QGroupBox* databaseGroup = Group(this, IDC_DATABASE_GROUP, IDS_DATABASE_GROUP);
    m_connection = new QComboBox(databaseGroup);
    m_connection->setObjectName(QString::number(IDC_CONNECTION));
    QPushButton* configure = Button(databaseGroup, IDC_CONFIGURE_CONNECTION, LoadResString(IDS_CONFIGURE_CONNECTION));
    QPushButton* newConnection = Button(databaseGroup, IDC_NEW_CONNECTION, LoadResString(IDS_NEW_CONNECTION));
    m_createTables = Button(databaseGroup, IDC_CREATE_TABLES, LoadResString(IDS_CREATE_TABLES));
    auto* databaseLayout = new QVBoxLayout(databaseGroup);
    databaseLayout->addWidget(new QLabel(LoadResString(IDS_CHOSEN_CONNECTION), databaseGroup));
    databaseLayout->addWidget(m_connection);
    for (QPushButton* button : {configure, newConnection, m_createTables})
        databaseLayout->addWidget(button);

    QGroupBox* updateGroup = Group(this, IDC_UPDATE_GROUP, IDS_UPDATE_GROUP);
    auto* updateLayout = new QVBoxLayout(updateGroup);
    // m_uplift supplies the update-settings widget; the destructor hands the widget back through
    // DestroySettingsDialog.
    m_uplift = std::make_unique<CUplift>();
    m_uplift->SetTraceLog(&g_traceLog);
    m_updateDialog = m_uplift->CreateSettingsDialog(RunningLanguage(), TRUE, updateGroup);
    // With no widget the update group stays empty, and every later use checks m_updateDialog
    // first.
    if (m_updateDialog)
        updateLayout->addWidget(m_updateDialog, 0, Qt::AlignLeft | Qt::AlignTop);
    updateLayout->addStretch(1);

    m_unitGrid = MakeGrid(this, IDC_UNIT_GRID, IDS_UNIT_TITLES, kUnitColumnWidths);
    m_programGrid = MakeGrid(this, IDC_PROGRAM_GRID, IDS_PROGRAM_TITLES, kProgramColumnWidths);
    int kindWidth = m_unitGrid->columnWidth(CSettingsRows::UNIT_KIND);
    for (const QString& kind : CSettingsRows::KindTexts())
        kindWidth = qMax(kindWidth, m_unitGrid->fontMetrics().horizontalAdvance(kind) + 32);
    m_unitGrid->setColumnWidth(CSettingsRows::UNIT_KIND, kindWidth);
    QPushButton* addUnit = Button(this, IDC_ADD_UNIT, QStringLiteral("+"));
    QPushButton* removeUnit = Button(this, IDC_REMOVE_UNIT, QStringLiteral("-"));
    QPushButton* addProgram = Button(this, IDC_ADD_PROGRAM, QStringLiteral("+"));
    QPushButton* removeProgram = Button(this, IDC_REMOVE_PROGRAM, QStringLiteral("-"));
    QGroupBox* unitGroup = GridGroup(this, IDC_UNIT_GROUP, IDS_UNIT_GROUP, m_unitGrid, addUnit, removeUnit);
    QGroupBox* programListGroup =
        GridGroup(this, IDC_PROGRAM_LIST_GROUP, IDS_PROGRAM_LIST_GROUP, m_programGrid, addProgram, removeProgram);

    auto* left = new QVBoxLayout;
    left->addWidget(programGroup);
    left->addWidget(databaseGroup);
    left->addWidget(updateGroup, 1);
    auto* right = new QVBoxLayout;
    right->addWidget(unitGroup, 1);
    right->addWidget(programListGroup, 1);
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 0);
    layout->addLayout(right, 1);
    // The left column takes the wider size hint of the update and database groups, and all three
    // left groups are fixed to that width.
    const int leftWidth = qMax(updateGroup->sizeHint().width(), databaseGroup->sizeHint().width());
    for (QWidget* group : {programGroup, databaseGroup, updateGroup})
        group->setFixedWidth(leftWidth);

    connect(m_language, &QComboBox::activated, this, &CPageConfig::OnLanguageChanged);
    connect(addUnit, &QPushButton::clicked, this, &CPageConfig::OnAddUnit);
    connect(removeUnit, &QPushButton::clicked, this, [this] { RemoveRow(m_unitGrid, IDS_REMOVE_UNIT); });
    connect(addProgram, &QPushButton::clicked, this, &CPageConfig::OnAddProgram);
    connect(removeProgram, &QPushButton::clicked, this, [this] { RemoveRow(m_programGrid, IDS_REMOVE_PROGRAM); });
    connect(configure, &QPushButton::clicked, this, &CPageConfig::OnConfigureConnection);
    // The texts of both lists go into fields of their files; the column's title names the field.
    connect(m_unitGrid, &CGridCtrl::TextEditorCreated, this, [](QLineEdit* editor, int, int column) {
        // Unit texts are limited through the field validator attached to the editor, with the
        // column's field length and StoredUnitName.
        if (CFieldTextValidator* gate = FieldTextOf(editor))
            gate->SetMaxLength(CSettingsRows::UnitTextLength(column), &CSettingsRows::StoredUnitName);
    });
    connect(m_programGrid, &CGridCtrl::TextEditorCreated, this, [](QLineEdit* editor, int, int column) {
        // Program columns whose length is 0 or less stay unlimited.
        if (const int length = CSettingsRows::ProgramTextLength(column); length > 0)
            editor->setMaxLength(length);
    });
    connect(newConnection, &QPushButton::clicked, this, &CPageConfig::OnNewConnection);
    connect(m_createTables, &QPushButton::clicked, this, &CPageConfig::OnCreateTables);

    // The list is filled here as well, so it is not empty before the first load.
    FillConnectionList();
    // The create-tables button is shown only from access level 1 up; OnCreateTables checks the
    // level again when it runs.
    m_createTables->setVisible(g_orderDocument.AccessLevel >= 1);
}

CPageConfig::~CPageConfig()
{
    CUplift::DestroySettingsDialog(m_updateDialog);
}

QWidget* CPageConfig::Control(int id) const
{
    // Looks up the child whose object name is the id's number; null when there is none.
    return findChild<QWidget*>(QString::number(id));
}

QString CPageConfig::RunningLanguage()
{
    // Without an application object the running language counts as "de".
    return theApp ? theApp->GetLanguage() : QStringLiteral("de");
}

QString CPageConfig::UpdateSettingsPath()
{
    return CUplift::GetProgramFolder() + QStringLiteral("Uplift.xml");
}

void CPageConfig::CheckSaved(bool saved, const QString& path)
{
    // Only a failure is reported, with the path filled into the message.
    if (!saved)
        GetNotifier().MessageBox(LoadResString(IDS_NOT_SAVED).arg(path), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
}

void CPageConfig::FillConnectionList()
{
    // The configured name is read before the list is cleared and refilled.
    const QString configured = g_programConfig.DbConnection;
    m_connection->clear();
    // Index 0 always holds the no-connection entry; OnConfigureConnection and OnCreateTables treat
    // index 0 as no connection.
    m_connection->addItem(LoadResString(IDS_NO_DB_CONNECTION));
    m_connection->setCurrentIndex(0);
    for (const QString& name : CConnectionFiles::List(GetExecutableFolder())) {
        m_connection->addItem(name);
        // A configured name with no matching file leaves index 0 selected.
        if (name == configured)
            m_connection->setCurrentIndex(m_connection->count() - 1);
    }
}

void CPageConfig::FillGrids()
{
    const QList<QStringList> units = CSettingsRows::FromUserUnits(g_userUnits);
    // Setting the count to 0 first drops every old cell, including combos and stored exact
    // numbers, before the new rows are made.
    m_unitGrid->setRowCount(0);
    m_unitGrid->setRowCount(static_cast<int>(units.size()));
    for (int row = 0; row < units.size(); ++row) {
        const UserUnitEntry entry = g_userUnits.GetAt(row);
        for (int column = 0; column < CSettingsRows::UNIT_COLUMNS; ++column)
            m_unitGrid->SetItemText(row, column, units[row][column]);
        MakeKindCell(m_unitGrid, row, units[row][CSettingsRows::UNIT_KIND]);
        // Kept so that an unchanged number goes back exactly as stored.
        m_unitGrid->GetCell(row, CSettingsRows::UNIT_FACTOR)->setData(Qt::UserRole, entry.ConversionFactor);
        m_unitGrid->GetCell(row, CSettingsRows::UNIT_OFFSET)->setData(Qt::UserRole, entry.ConversionOffset);
    }

    const QList<QStringList> programs = CSettingsRows::FromExternalPrograms(g_externalPrograms);
    m_programGrid->setRowCount(0);
    m_programGrid->setRowCount(static_cast<int>(programs.size()));
    for (int row = 0; row < programs.size(); ++row)
        for (int column = 0; column < CSettingsRows::PROGRAM_COLUMNS; ++column)
            m_programGrid->SetItemText(row, column, programs[row][column]);
}

QList<QStringList> CPageConfig::ReadGrid(const CGridCtrl* grid, const QList<int>& numberColumns)
{
    QList<QStringList> rows;
    for (int row = 0; row < grid->rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < grid->columnCount(); ++column) {
            const QTableWidgetItem* cell = grid->item(row, column);
            QString text = cell ? cell->text() : QString();
            // Number columns that carry a stored exact value pass both text and value to
            // NumberText; rows added with "+" have no stored value, so their text goes back as
            // typed, and a missing cell reads as empty.
            if (cell && numberColumns.contains(column) && cell->data(Qt::UserRole).isValid())
                text = CSettingsRows::NumberText(text, cell->data(Qt::UserRole).toDouble());
            cells.append(text);
        }
        rows.append(cells);
    }
    return rows;
}

void CPageConfig::LoadFromDocument()
{
    g_userUnits.Load();
    g_externalPrograms.Load();
    g_programConfig.Load();
    FillGrids();

    const QString language = RunningLanguage();
    m_language->setCurrentIndex(m_language->findData(language == QLatin1String("de")   ? int(LANGUAGE_GERMAN)
                                                     : language == QLatin1String("en") ? int(LANGUAGE_ENGLISH)
                                                                                       : 0));
    FillConnectionList();
    // The connection in effect on entering is recorded, and the set of changed connections starts
    // empty on each visit.
    m_enteredConnection = g_programConfig.DbConnection;
    m_changedConnections.clear();

    if (m_updateDialog) {
        // The update settings are read from their file again on each entry.
        m_updateDialog->SetSettings(m_uplift->LoadSettingsFromFile(UpdateSettingsPath()));
        m_updateDialog->show();
    }
}

LRESULT CPageConfig::StoreToDocument()
{
    // A plan that would never run is not taken: the page stays with what the user chose.
    if (m_updateDialog && !m_updateDialog->CheckSchedule())
        return 1;
    // An edit still open in a grid belongs to what is stored.
    m_unitGrid->EndEditing();
    // Both grids end any open edit, so its text is part of what is read below.
    m_programGrid->EndEditing();

    CSettingsRows::ToUserUnits(ReadGrid(m_unitGrid, {CSettingsRows::UNIT_FACTOR, CSettingsRows::UNIT_OFFSET}),
                               g_userUnits);
    CSettingsRows::ToExternalPrograms(ReadGrid(m_programGrid, {}), g_externalPrograms);
    // Each file is saved and checked on its own, so one failure does not stop the later saves.
    CheckSaved(g_userUnits.Save(), CUserUnits::DefaultPath());
    CheckSaved(g_externalPrograms.Save(), CExternalProgramList::DefaultPath());

    // A connection chosen, or one whose file or tables changed on this visit, is connected
    // now; the user learns at once when it cannot be opened.
    const QString selected = m_connection->currentText();
    // Example: entered with "A" and leaving with "B" reconnects; leaving with "A" after its file
    // was edited on this visit reconnects too.
    const bool reconnect = !SameConnection(selected, m_enteredConnection) || m_changedConnections.contains(selected);
    g_programConfig.DbConnection = selected;
    if (reconnect) {
        // The reconnected name becomes the entered one and the marks are cleared, so storing again
        // with no change does not reconnect.
        m_enteredConnection = selected;
        m_changedConnections.clear();
        if (theApp)
            theApp->ConnectProductionDb(1);
    }

    if (m_updateDialog)
        CheckSaved(m_uplift->SaveSettingsToFile(m_updateDialog->GetSettings(), UpdateSettingsPath()),
                   UpdateSettingsPath());

    CheckSaved(g_programConfig.Save(), CProgramConfig::DefaultPath());
    if (theApp && theApp->MainDialog)
        theApp->MainDialog->BuildMenu();
    return 0;
}

void CPageConfig::OnLanguageChanged()
{
    // Any choice other than German is taken as English.
    const QString code =
        m_language->currentData().toInt() == LANGUAGE_GERMAN ? QStringLiteral("de") : QStringLiteral("en");
    if (code == RunningLanguage()) {
        // Back to the running language: the choice made before is withdrawn.
        if (g_programConfig.Language != code) {
            g_programConfig.Language = code;
            CheckSaved(g_programConfig.Save(), CProgramConfig::DefaultPath());
        }
        return;
    }
    g_programConfig.Language = code;
    CheckSaved(g_programConfig.Save(), CProgramConfig::DefaultPath());
    GetNotifier().MessageBox(LoadResString(IDS_NEW_LANGUAGE), MessageCaption(IDS_PRODUCT, IDS_INFORMATION),
                             MB_OK | MB_ICONINFORMATION);
}

void CPageConfig::OnAddUnit()
{
    const int row = m_unitGrid->rowCount();
    m_unitGrid->setRowCount(row + 1);
    // A new unit row starts with a name of one space and the first of the kinds.
    m_unitGrid->SetItemText(row, CSettingsRows::UNIT_NAME, QStringLiteral(" "));
    MakeKindCell(m_unitGrid, row, CSettingsRows::KindTexts().front());
    m_unitGrid->scrollToBottom();
}

void CPageConfig::OnAddProgram()
{
    const int row = m_programGrid->rowCount();
    m_programGrid->setRowCount(row + 1);
    m_programGrid->SetItemText(row, CSettingsRows::PROGRAM_NAME, QStringLiteral(" "));
    m_programGrid->scrollToBottom();
}

void CPageConfig::RemoveRow(CGridCtrl* grid, unsigned questionId)
{
    const int row = grid->currentRow();
    // Nothing is removed when no row is current or the answer is not Yes; the grid is repainted
    // either way.
    if (row >= 0 && row < grid->rowCount() &&
        GetNotifier().MessageBox(LoadResString(questionId), MessageCaption(IDS_PRODUCT, IDS_CONFIRMATION),
                                 MB_YESNO | MB_ICONQUESTION) == IDYES)
        grid->removeRow(row);
    grid->viewport()->update();
}

void CPageConfig::OnConfigureConnection()
{
    // Index 0 is the no-connection entry, which has no file to configure.
    if (m_connection->currentIndex() <= 0)
        return;
    const QString name = m_connection->currentText();
    const QString path = CProgramConfig::ConnectionFileOf(name);
    // The connection is marked changed only when the editor reports an edit; an empty file path
    // does nothing.
    if (!path.isEmpty() && CDataLinkDlg::EditFile(path, this))
        m_changedConnections.insert(name);
}

void CPageConfig::OnNewConnection()
{
    CNewConnectionDlg dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The sanitised name is used from here on for the file, the configuration and the list.
    const QString name = CConnectionFiles::SanitiseName(dialog.Name);
    const QString path = CProgramConfig::ConnectionFileOf(name);
    CConnectionFiles::Creation created = CConnectionFiles::Creation::Failed;
    if (!path.isEmpty()) {
        // The first attempt does not overwrite; an existing file is replaced only after a Yes,
        // with No as the default button.
        created = CConnectionFiles::CreateEmpty(path, false);
        // The file of an existing connection holds its settings and perhaps a password.
        if (created == CConnectionFiles::Creation::Exists) {
            if (GetNotifier().MessageBox(LoadResString(IDS_REPLACE_CONNECTION).arg(name),
                                         MessageCaption(IDS_PRODUCT, IDS_CONFIRMATION),
                                         MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
                return;
            created = CConnectionFiles::CreateEmpty(path, true);
        }
    }
    // Any result other than Created, including an empty path, ends with the error message.
    if (created != CConnectionFiles::Creation::Created) {
        GetNotifier().MessageBox(LoadResString(IDS_CONNECTION_NOT_CREATED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        return;
    }
    // The new name becomes the configured connection, so FillConnectionList selects it, and its
    // editor opens right away.
    g_programConfig.DbConnection = name;
    m_changedConnections.insert(name);
    FillConnectionList();
    OnConfigureConnection();
}

void CPageConfig::OnCreateTables()
{
    // The level is checked again because the button's visibility is set only once, at
    // construction.
    if (!RequireAccessLevel(1, "CreateTables"))
        return;
    // With no connection chosen an empty name is passed on.
    const QString name = m_connection->currentIndex() > 0 ? m_connection->currentText() : QString();
    switch (CConnectionFiles::CreateProductionTables(name)) {
    case CConnectionFiles::TableCreation::OpenFailed:
        GetNotifier().MessageBox(LoadResString(IDS_CONNECTION_NOT_OPENED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        break;
    case CConnectionFiles::TableCreation::AlreadyThere:
        GetNotifier().MessageBox(LoadResString(IDS_TABLES_THERE), MessageCaption(IDS_PRODUCT, IDS_WARNING),
                                 MB_OK | MB_ICONWARNING);
        break;
    case CConnectionFiles::TableCreation::Created:
        // Marking the connection makes the next store reconnect even if the same connection stays
        // chosen.
        m_changedConnections.insert(name);
        GetNotifier().MessageBox(LoadResString(IDS_TABLES_CREATED), MessageCaption(IDS_PRODUCT, IDS_INFORMATION),
                                 MB_OK | MB_ICONINFORMATION);
        break;
    case CConnectionFiles::TableCreation::Failed:
        GetNotifier().MessageBox(LoadResString(IDS_TABLES_NOT_CREATED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        break;
    }
}
