/*
 * An editor page that owns a CScaleEditor and mirrors it in combo boxes, four grids, a scale view
 * and six buttons. The editor holds the state, and the page feeds it the user's input. Every
 * action goes through Run, which delivers open grid edits, runs the editor step and then Sync.
 * Sync redraws only the parts the editor flagged as changed, with the refilled widgets' signals
 * blocked, so rebuilding them starts no editor step. On a page data message, the hidden flag
 * decides whether the editor lets go of its scale or keeps showing it.
 */
#include "PageScaleScale.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMouseEvent>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>
#include <algorithm>

#include "CalibrationStringIds.h"
#include "GridCellCombo.h"
#include "GridCtrl.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "NumericEdit.h"
#include "ResourceStrings.h"
#include "ScaleSeriesDlgs.h"
#include "ScaleWnd.h"

namespace {

// The object name is set only for a non-zero id, so labels created without an id stay unnamed.
QLabel* Label(QWidget* parent, unsigned textId, int id = 0)
{
    auto* label = new QLabel(LoadResString(textId), parent);
    if (id)
        label->setObjectName(QString::number(id));
    return label;
}

// Names the widget by its decimal control id and returns the same pointer, so it can wrap a new
// expression.
template <typename T>
T* Named(T* widget, int id)
{
    widget->setObjectName(QString::number(id));
    return widget;
}

} // namespace

CPageScaleScale::CPageScaleScale(QWidget* parent) : CDialogPage(IDD, parent)
{
    // These are the editor's hooks to dialogs and to the application. The dialogs get this page as
    // their parent.
    m_editor.RunNewScaleChoice = [this] {
        CNewScaleChoiceDlg dialog(this);
        return dialog.Run();
    };
    m_editor.RunEditSeries = [this](CalculationRecord* conversion) {
        CScaleEditSeriesDlg dialog(this);
        dialog.Conversion = conversion;
        dialog.Run();
    };
    m_editor.RunFileOpen = [] {
        if (theApp)
            theApp->OnFileOpen();
    };
    m_editor.RunFileSave = [] {
        if (theApp)
            theApp->OnFileSave();
    };
    // With no application object, storing counts as succeeded. Likewise the file hooks do nothing
    // and ChoosePrinter yields null.
    m_editor.StoreShownPage = [] { return !theApp || theApp->StoreOrderToSend(false); };
    m_editor.ChoosePrinter = [](std::unique_ptr<QPrinter>* owned) -> QPrinter* {
        return theApp ? theApp->ChoosePrintTarget(CMainApp::PrintJob::Scale, owned) : nullptr;
    };

    // The widgets must exist before they are connected and before m_view is used. The final Sync
    // shows the changes Init left pending.
    CreateControls();
    ConnectControls();
    // The view draws the scale object held inside m_editor, which lives as long as this page.
    m_view->SetScale(&m_editor.Scale());
    m_view->SetNotifyOnMiss(1);
    m_view->SetFitToWindow(1);
    m_editor.Init();
    Sync();
}

CPageScaleScale::~CPageScaleScale() = default;

void CPageScaleScale::CreateControls()
{
    // The second argument only raises the minimum contents length from 8 to 12 characters.
    const auto combo = [this](int id, bool sorted = false) {
        auto* box = Named(new QComboBox(this), id);
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(sorted ? 12 : 8);
        return box;
    };
    m_definition = combo(IDC_DEFINITION, true);
    m_conversion1 = combo(IDC_CONVERSION1);
    m_conversion2 = combo(IDC_CONVERSION2);
    m_subdivisions1 = combo(IDC_SUBDIVISIONS1);
    m_subdivisions2 = combo(IDC_SUBDIVISIONS2);
    m_subdivisions1->setMinimumContentsLength(3);
    m_subdivisions2->setMinimumContentsLength(3);
    m_outputDevice = combo(IDC_OUTPUT_DEVICE);

    const auto grid = [this](int id) {
        // Grids start at 0 by 0 cells, and SyncGrid gives them their size from the model.
        auto* table = Named(new CGridCtrl(0, 0, this), id);
        table->horizontalHeader()->setStretchLastSection(true);
        return table;
    };
    m_pointGrid = grid(IDC_POINT_GRID);
    m_fieldsGrid = grid(IDC_FIELDS_GRID);
    m_layersGrid = grid(IDC_LAYERS_GRID);
    m_propertiesGrid = grid(IDC_PROPERTIES_GRID);
    // The user cannot drag the hidden key columns open.
    m_fieldsGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_propertiesGrid->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // The layers grid is never edited in place; its only input is a double click.
    m_layersGrid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A field's or a property's value is named by its row.
    for (CGridCtrl* table : {m_fieldsGrid, m_propertiesGrid})
        table->SetFieldNames([table](int row, int) { return table->GetItemText(row, 1); });

    m_view = Named(new CScaleWnd(this), IDC_VIEW);
    m_view->setMinimumSize(300, 180);
    m_view->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    // This is a placeholder until Sync writes the editor's seriesLabel.
    m_seriesLabel = Named(new QLabel(QStringLiteral("/1"), this), IDC_SERIES_LABEL);
    m_seriesIndex = Named(new CNumericEdit(this), IDC_SERIES_INDEX);
    m_seriesIndex->SetAllowedChars(QStringLiteral("0123456789"));
    m_seriesIndex->setAlignment(Qt::AlignRight);
    m_seriesIndex->setMaximumWidth(48);
    // The order of this table fixes the m_buttons indices used below and in ConnectControls: 0
    // output, 1 clear, 2 previous, 3 next, 4 load, 5 save.
    const std::pair<int, QString> buttons[] = {
        {IDC_OUTPUT, LoadResString(IDS_OUTPUT_TO)}, {IDC_CLEAR_INPUTS, LoadResString(IDS_CLEAR_INPUTS)},
        {IDC_PREV_SCALE, QStringLiteral("<")},      {IDC_NEXT_SCALE, QStringLiteral(">")},
        {IDC_LOAD, LoadResString(IDS_LOAD)},        {IDC_SAVE, LoadResString(IDS_SCALE_SAVE)},
    };
    int index = 0;
    for (const auto& [id, text] : buttons) {
        m_buttons[index] = Named(new QPushButton(text, this), id);
        // With auto default off, focusing one of these buttons does not make it the default
        // button.
        m_buttons[index]->setAutoDefault(false);
        ++index;
    }
    m_buttons[2]->setMaximumWidth(32);
    m_buttons[3]->setMaximumWidth(32);

    // Left: the choices and the point and fields grids.
    auto* choices = new QGridLayout;
    choices->addWidget(Label(this, IDS_DEFINITION), 0, 0, 1, 2);
    choices->addWidget(m_definition, 0, 2, 1, 2);
    choices->addWidget(Label(this, IDS_CONVERSION), 1, 0);
    choices->addWidget(m_conversion1, 1, 1);
    choices->addWidget(Label(this, IDS_SUBDIVISIONS), 1, 2);
    choices->addWidget(m_subdivisions1, 1, 3);
    choices->addWidget(Label(this, IDS_CONVERSION, IDC_CONVERSION2_LABEL), 2, 0);
    choices->addWidget(m_conversion2, 2, 1);
    choices->addWidget(Label(this, IDS_SUBDIVISIONS, IDC_SUBDIVISIONS2_LABEL), 2, 2);
    choices->addWidget(m_subdivisions2, 2, 3);
    choices->setColumnStretch(1, 1);
    auto* left = new QVBoxLayout;
    left->addLayout(choices);
    left->addWidget(Label(this, IDS_POINTS, IDC_POINTS_LABEL));
    // The notice stays hidden until Sync receives a non-empty pointsNotice.
    m_pointsNotice = Named(new QLabel(this), IDC_POINTS_NOTICE);
    m_pointsNotice->setWordWrap(true);
    QPalette palette = m_pointsNotice->palette();
    palette.setColor(QPalette::WindowText, Qt::darkRed);
    m_pointsNotice->setPalette(palette);
    m_pointsNotice->hide();
    left->addWidget(m_pointsNotice);
    left->addWidget(m_pointGrid, 3);
    left->addWidget(Label(this, IDS_FIELDS, IDC_FIELDS_LABEL));
    left->addWidget(m_fieldsGrid, 2);

    // Right: the view, below it layers and properties, then output, series and database.
    // Side by side; the layers take the whole width while no object's properties are shown.
    auto* layers = new QVBoxLayout;
    layers->addWidget(Label(this, IDS_LAYERS, IDC_LAYERS_LABEL));
    layers->addWidget(m_layersGrid);
    auto* properties = new QVBoxLayout;
    m_propertiesLabel = Label(this, IDS_PROPERTIES, IDC_PROPERTIES_LABEL);
    properties->addWidget(m_propertiesLabel);
    properties->addWidget(m_propertiesGrid);
    // m_lists is kept so that Sync can change the stretch of the properties column.
    m_lists = new QHBoxLayout;
    m_lists->addLayout(layers, 1);
    m_lists->addLayout(properties, 1);

    auto* series = new QGroupBox(LoadResString(IDS_SERIES_GROUP), this);
    auto* seriesLayout = new QHBoxLayout(series);
    for (QWidget* widget : {static_cast<QWidget*>(m_buttons[2]), static_cast<QWidget*>(m_seriesIndex),
                            static_cast<QWidget*>(m_seriesLabel), static_cast<QWidget*>(m_buttons[3])})
        seriesLayout->addWidget(widget);
    // The label reserves the width of the text "von 200" plus 4 pixels.
    m_seriesLabel->setMinimumWidth(m_seriesLabel->fontMetrics().horizontalAdvance(QStringLiteral("von 200")) + 4);
    auto* database = new QGroupBox(LoadResString(IDS_SCALE_DATABASE_GROUP), this);
    auto* databaseLayout = new QHBoxLayout(database);
    databaseLayout->addWidget(m_buttons[4]);
    databaseLayout->addWidget(m_buttons[5]);
    auto* outputRow = new QHBoxLayout;
    outputRow->addWidget(m_buttons[0]);
    outputRow->addWidget(m_outputDevice);
    outputRow->addStretch(1);
    outputRow->addWidget(m_buttons[1]);
    auto* groupsRow = new QHBoxLayout;
    groupsRow->addWidget(series);
    groupsRow->addWidget(database);
    groupsRow->addStretch(1);

    auto* right = new QVBoxLayout;
    right->addWidget(m_view, 3);
    right->addLayout(m_lists, 2);
    right->addLayout(outputRow);
    right->addLayout(groupsRow);

    auto* layout = new QHBoxLayout(this);
    layout->addLayout(left, 4);
    layout->addLayout(right, 5);
    // The series label's double click and the index field's focus loss are handled in eventFilter.
    m_seriesLabel->installEventFilter(this);
    m_seriesIndex->installEventFilter(this);
}

void CPageScaleScale::ConnectControls()
{
    // activated fires only for a choice made by the user, never for the setCurrentIndex in
    // SyncChoice, so a sync cannot trigger these handlers.
    const auto pick = [this](QComboBox* combo, ScaleChoice* choice, void (CScaleEditor::*handler)()) {
        connect(combo, &QComboBox::activated, this, [this, combo, choice, handler] { Pick(combo, *choice, handler); });
    };
    pick(m_definition, &m_editor.definition, &CScaleEditor::OnDefinitionFileSelected);
    pick(m_conversion1, &m_editor.conversion1, &CScaleEditor::OnConversion1Selected);
    pick(m_conversion2, &m_editor.conversion2, &CScaleEditor::OnConversion2Selected);
    pick(m_subdivisions1, &m_editor.subdivisions1, &CScaleEditor::OnSubdivision1Selected);
    pick(m_subdivisions2, &m_editor.subdivisions2, &CScaleEditor::OnSubdivision2Selected);
    // Choosing an output device only records the index. No editor step or Sync runs.
    connect(m_outputDevice, &QComboBox::activated, this, [this](int index) { m_editor.output.selected = index; });

    // Handled after the editor has closed, so that the grid may be filled anew.
    connect(
        m_pointGrid, &CGridCtrl::CellEdited, this,
        [this](int row, int column) {
            // This is the same as CellEdited, except that the points handler takes no row
            // argument.
            m_editor.points.SetText(row, column, m_pointGrid->GetItemText(row, column));
            Run([this] { m_editor.OnPointEdited(); });
        },
        Qt::QueuedConnection);
    connect(
        m_fieldsGrid, &CGridCtrl::CellEdited, this,
        [this](int row, int column) {
            CellEdited(m_fieldsGrid, m_editor.fields, row, column, &CScaleEditor::OnFieldEdited);
        },
        Qt::QueuedConnection);
    connect(
        m_propertiesGrid, &CGridCtrl::CellEdited, this,
        [this](int row, int column) {
            CellEdited(m_propertiesGrid, m_editor.properties, row, column, &CScaleEditor::OnPropertyEdited);
        },
        Qt::QueuedConnection);
    // This runs at once, so capturing row and column by reference is enough.
    connect(m_layersGrid, &QTableWidget::cellDoubleClicked, this,
            [this](int row, int column) { Run([&] { m_editor.OnLayerGridDblClk(row, column); }); });

    const std::pair<int, void (CScaleEditor::*)()> clicks[] = {
        {0, &CScaleEditor::OnOutput},    {1, &CScaleEditor::OnClearInputs}, {2, &CScaleEditor::OnPrevScale},
        {3, &CScaleEditor::OnNextScale}, {4, &CScaleEditor::OnLoad},        {5, &CScaleEditor::OnSave},
    };
    for (const auto& [index, handler] : clicks)
        connect(m_buttons[index], &QPushButton::clicked, this,
                [this, handler] { Run([&] { (m_editor.*handler)(); }); });
}

void CPageScaleScale::Pick(QComboBox* combo, ScaleChoice& choice, void (CScaleEditor::*handler)())
{
    // The index is read at activation time and copied into the editor's choice before the handler
    // runs.
    choice.selected = combo->currentIndex();
    Run([&] { (m_editor.*handler)(); });
}

void CPageScaleScale::CellEdited(CGridCtrl* grid, ScaleGrid& model, int row, int column,
                                 void (CScaleEditor::*handler)(int))
{
    // The model gets the cell's new text before the handler sees the row.
    model.SetText(row, column, grid->GetItemText(row, column));
    Run([&] { (m_editor.*handler)(row); });
}

LRESULT CPageScaleScale::setData()
{
    // The editor loads its data, and Run then shows the result.
    Run([this] { m_editor.SetData(); });
    return 0;
}

LRESULT CPageScaleScale::getData()
{
    // A plain getData stores as if the page were hidden afterwards, so the editor lets go of its
    // scale.
    Store(true);
    return 0;
}

void CPageScaleScale::TakeGridEdits()
{
    // Closing the editors emits CellEdited. Because those connections are queued, their calls wait
    // as meta-call events posted to this page.
    for (CGridCtrl* grid : {m_pointGrid, m_fieldsGrid, m_propertiesGrid})
        grid->EndEditing();
    // Delivering the queued meta-calls now puts every pending edit into the model before the
    // caller's step runs.
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void CPageScaleScale::Store(bool hidden)
{
    // Only a page that goes from the screen lets go of its scale; one that stays (the
    // order is saved or printed from it) goes on showing what it stored.
    if (hidden)
        Run([this] { m_editor.GetData(); });
    else
        Run([this] { m_editor.StoreShownEntry(); });
}

LRESULT CPageScaleScale::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAGE_GETDATA) {
        // Only the wParam kPageHiddenAfterStore counts as hidden, as in CPageScale.
        Store(wParam == kPageHiddenAfterStore);
        return 0;
    }
    if (message == WM_SCALE_OBJECT_SELECTED) {
        // The editor's answer for the selected object is returned to the sender after the widgets
        // are synced.
        const LRESULT result = m_editor.OnScaleObjectSelected(lParam);
        Sync();
        return result;
    }
    return CDialogPage::WindowProc(message, wParam, lParam);
}

void CPageScaleScale::ClearScaleSeries()
{
    Run([this] { m_editor.ClearScaleSeries(); });
}

void CPageScaleScale::ResetEditor()
{
    Run([this] { m_editor.ResetEditor(); });
}

void CPageScaleScale::hideEvent(QHideEvent* event)
{
    CDialogPage::hideEvent(event);
    // The window system hides the page with its minimised window; the page stays the one
    // shown and keeps its conversion.
    if (!event->spontaneous())
        m_editor.Unbind();
}

bool CPageScaleScale::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_seriesLabel && event->type() == QEvent::MouseButtonDblClick) {
        Run([this] { m_editor.EditSeries(); });
        // The double click is consumed, so the label itself never sees it.
        return true;
    }
    if (watched == m_seriesIndex && event->type() == QEvent::FocusOut) {
        // The text is copied first so the step uses the value present when focus left. The event
        // is not consumed and still reaches the base class.
        const QString text = m_seriesIndex->text();
        Run([&] { m_editor.OnSeriesIndexKillFocus(text); });
    }
    return CDialogPage::eventFilter(watched, event);
}

void CPageScaleScale::SyncChoice(QComboBox* combo, const ScaleChoice& choice)
{
    // Blocking signals keeps clear and addItem from emitting index changes while the combo is
    // refilled.
    const QSignalBlocker blocker(combo);
    combo->clear();
    for (const ScaleChoice::Item& item : choice.items)
        combo->addItem(item.text, item.data);
    // A selected value of -1 leaves no item current.
    combo->setCurrentIndex(choice.selected);
    combo->setEnabled(choice.enabled);
}

void CPageScaleScale::SyncGrid(CGridCtrl* grid, const ScaleGrid& model, bool rightAligned, bool fitColumns)
{
    const QSignalBlocker blocker(grid);
    grid->setUpdatesEnabled(false);
    // Removing all rows first means no cell from the previous content, including a combo cell,
    // survives the rebuild.
    grid->setRowCount(0);
    grid->setColumnCount(model.ColumnCount());
    grid->SetColumnTitles(model.titles);
    grid->setRowCount(model.RowCount());
    for (int row = 0; row < model.RowCount(); ++row) {
        const auto& cells = model.rows[std::size_t(row)];
        // Short rows leave their remaining cells empty, and long rows are cut. For example, with 3
        // columns, a row of 2 cells fills only columns 0 and 1.
        for (int column = 0; column < static_cast<int>(cells.size()) && column < model.ColumnCount(); ++column) {
            const ScaleGridCell& source = cells[std::size_t(column)];
            CGridCell* cell = nullptr;
            // Only a cell with options becomes a drop-down list. Any other cell keeps the grid's
            // default cell type.
            if (!source.options.isEmpty()) {
                auto* combo = grid->SetCellType<CGridCellCombo>(row, column);
                combo->SetOptions(source.options);
                combo->SetStyle(CGridCellCombo::Style::DropDownList);
                cell = combo;
            } else {
                cell = grid->GetCell(row, column);
            }
            cell->setText(source.text);
            cell->SetDecimalMode(source.decimal);
            if (rightAligned)
                cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->SetReadOnly(row, column, source.readOnly);
        }
    }
    // Each column is hidden exactly when hiddenColumns lists it, so a column hidden by an earlier
    // sync shows again once it is no longer listed.
    for (int column = 0; column < model.ColumnCount(); ++column)
        grid->setColumnHidden(column, std::find(model.hiddenColumns.begin(), model.hiddenColumns.end(), column) !=
                                          model.hiddenColumns.end());
    if (fitColumns)
        grid->FitColumnsToWidth();
    grid->setUpdatesEnabled(true);
}

void CPageScaleScale::Sync()
{
    // TakeChanges hands over the change bits, and each bit refreshes one part. For example,
    // PART_POINTS | PART_SERIES rebuilds the point grid and notice plus the series label and
    // index, and nothing else.
    const unsigned changes = m_editor.TakeChanges();
    if (changes & CScaleEditor::PART_CHOICES) {
        SyncChoice(m_definition, m_editor.definition);
        SyncChoice(m_conversion1, m_editor.conversion1);
        SyncChoice(m_conversion2, m_editor.conversion2);
        SyncChoice(m_subdivisions1, m_editor.subdivisions1);
        SyncChoice(m_subdivisions2, m_editor.subdivisions2);
        SyncChoice(m_outputDevice, m_editor.output);
    }
    if (changes & CScaleEditor::PART_POINTS) {
        SyncGrid(m_pointGrid, m_editor.points, true, false);
        m_pointsNotice->setText(m_editor.pointsNotice);
        // The notice takes space only while there is text to show.
        m_pointsNotice->setVisible(!m_editor.pointsNotice.isEmpty());
    }
    if (changes & CScaleEditor::PART_FIELDS)
        SyncGrid(m_fieldsGrid, m_editor.fields, false, true);
    if (changes & CScaleEditor::PART_LAYERS)
        SyncGrid(m_layersGrid, m_editor.layers, false, true);
    if (changes & CScaleEditor::PART_PROPERTIES) {
        SyncGrid(m_propertiesGrid, m_editor.properties, false, true);
        m_propertiesGrid->setVisible(m_editor.properties.visible);
        m_propertiesLabel->setVisible(m_editor.properties.visible);
        m_lists->setStretch(1, m_editor.properties.visible ? 1 : 0);
    }
    if (changes & CScaleEditor::PART_SERIES) {
        m_seriesLabel->setText(m_editor.seriesLabel);
        m_seriesIndex->setText(m_editor.seriesIndex);
    }
    if (changes & CScaleEditor::PART_VIEW)
        m_view->update();
}
