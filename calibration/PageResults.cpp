/*
 * Shows and drives a conversion calculation. For each medium (operating and reference) it shows
 * the Ruppel number, alpha M, the flow limits and the run message. A grid lists the support points
 * and their results, and beside it a list holds pictures of the division series. m_seriesType, set
 * through the manual box, the 10 % box or the list, decides which series of m_series the grid
 * shows. SyncSupportPoints moves flows between the grid and m_series. ShowResults fills the grid
 * from the current calculation only when m_validity says its results belong to the present inputs.
 * RecalculateValues connects the core on first need and runs m_calculation. m_suppress marks
 * selection changes made by the code itself, so the handlers do not start runs or re-enter.
 */
#include "PageResults.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "CalibrationStringIds.h"
#include "CoreClient.h"
#include "CoreConnection.h"
#include "CoreTexts.h"
#include "DeviceDatabase.h"
#include "FileVersion.h"
#include "FixedText.h"
#include "GridCtrl.h"
#include "InstalledDatabase.h"
#include "MainApp.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "NumberText.h"
#include "OrderDocument.h"
#include "ProgramFolder.h"
#include "ReferenceFlow.h"
#include "ResourceStrings.h"
#include "ScaleSeries.h"
#include "SubstanceDb.h"
#include "WaitCursor.h"
#include "WindowThreadWait.h"

namespace {

constexpr QRgb kMessageColor = qRgb(47, 65, 140);
constexpr QRgb kErrorBackground = qRgb(255, 20, 20);
constexpr QRgb kPreviewBackground = qRgb(210, 225, 255);
// Minimum widths for the first six grid columns, applied by FormatGridColumns; later columns are
// only sized to their contents.
constexpr int kColumnWidths[] = {125, 125, 65, 85, 85, 85};
// Significant digits for the Ruppel and alpha M labels.
constexpr int kShownDigits = 5;

QString ProgramFolder()
{
    // Without an application object, the device database's program folder is used.
    return theApp ? theApp->GetProgramFolder() : CDeviceDatabase::ProgramFolder();
}

// A flow with the core's error text of its point: the error text alone where there is no
// flow, the value whole beside it where there is one.
QString WithErrorText(const QString& value, double flow, const QString& error)
{
    // Example: with value "12.5" and flow 12.5, error "E" gives "12.5 E". With flow 0 it gives
    // just "E", and with an empty error just "12.5".
    if (error.isEmpty())
        return value;
    if (value.isEmpty() || flow == 0.0)
        return error;
    return value + QLatin1Char(' ') + error;
}

} // namespace

CPageResults::CPageResults(IOstrel32_CoreCreator& creator, QWidget* parent)
    : CDocumentPage(IDD, DataScope::Conversion, parent), m_calculation(g_orderDocument, g_osrDb)
{
    // The expert columns are fixed for the page's life by the access level at its making.
    const bool expert = g_orderDocument.AccessLevel >= ACCESS_EXPERT;
    // m_columns maps each logical column to its grid column, with -1 for hidden. The two expert
    // columns come last in the headings, so hiding them leaves the other indices unchanged.
    for (int column = 0; column < COLUMN_COUNT; ++column)
        m_columns[column] = column;
    if (!expert)
        m_columns[COLUMN_OPERATING_CORRECTED] = m_columns[COLUMN_REFERENCE_UNCORRECTED] = -1;

    // ShowResults needs no core, so the page can fill before any connection exists.
    CreateControls();
    ShowResults();
    // Only the Ru min and max boxes depend on the access level; the table-min box stays visible.
    ShowRuOptions(expert);

    // The connection is made here but only connected by ConnectCore, on first need.
    m_connection = std::make_unique<CCoreConnection>(creator);
    // The calculation calls back into FollowDatabases to follow the databases. The second callback
    // tells it whether the connection still holds the state it followed.
    m_calculation.SetDatabaseFollower(
        [this](const CConversionCalculation::StateReader& readState, QString& deviceRevision,
               QString& substanceRevision) { return FollowDatabases(readState, deviceRevision, substanceRevision); },
        [this] { return m_connection->StillHoldsTheStateFollowed(); });
}

HRESULT CPageResults::FollowDatabases(const CConversionCalculation::StateReader& readState, QString& deviceRevision,
                                      QString& substanceRevision)
{
    // Installed databases are followed before the calculation's state reader runs, and both happen
    // inside the connection's follow.
    const HRESULT hr = m_connection->FollowDatabase([&readState] {
        FollowInstalledDatabases();
        return readState();
    });
    deviceRevision = m_connection->DbVersionText();
    // "?" stands for the substance revision while the substance database is not open.
    substanceRevision = g_substanceDb.IsOpen() ? g_substanceDb.GetRevision() : QStringLiteral("?");
    if (theApp)
        theApp->DbVersionText = deviceRevision;
    return hr;
}

void CPageResults::ConnectCore()
{
    if (m_coreConnected)
        return;
    // Set before trying, so a failed connection is neither retried nor reported again during the
    // page's life.
    m_coreConnected = true;
    // The window is on screen already; a large device database keeps the core loading for
    // a while.
    bool connected = false;
    {
        // The wait cursor covers only the connect, so it is gone before any failure message
        // appears.
        CWaitCursor wait;
        connected = m_connection->Connect(ProgramFolder());
    }
    if (!connected)
        GetNotifier().MessageBox(m_connection->FailureText(LoadResString(IDS_CORE_NOT_INITIALISED)),
                                 MessageCaption(IDS_PRODUCT, IDS_ERROR), MB_OK | MB_ICONERROR);
    if (theApp) {
        theApp->CoreVersionText = m_connection->CoreVersionText();
        theApp->DbVersionText = m_connection->DbVersionText();
    }
    // The calculation receives whatever core the connection holds, even after a failed connect.
    m_calculation.SetCore(m_connection->Core());
}

CPageResults::~CPageResults()
{
    // The calculation lets go of the core before the connection that supplied it is destroyed.
    m_calculation.SetCore(nullptr);
    m_connection.reset();
}

IOstrel32_CoreBase* CPageResults::Core()
{
    // The first call connects.
    ConnectCore();
    return m_connection->Core();
}

void CPageResults::CreateControls()
{
    auto* layout = new QVBoxLayout(this);

    auto* media = new QHBoxLayout;
    layout->addLayout(media);
    const unsigned labels[] = {IDS_RUPPEL_LABEL, IDS_ALPHA_M_LABEL, IDS_MAX_FLOW_LABEL, IDS_MIN_FLOW_LABEL};
    // Two media side by side with a vertical line between them, each with a bold heading and four
    // label/value rows.
    for (int medium = 0; medium < 2; ++medium) {
        if (medium == 1) {
            auto* line = new QFrame(this);
            line->setFrameShape(QFrame::VLine);
            media->addWidget(line);
        }
        auto* grid = new QGridLayout;
        media->addLayout(grid, 1);
        auto* title =
            new QLabel(LoadResString(medium == 0 ? IDS_OPERATING_MEDIUM_HEADING : IDS_REFERENCE_MEDIUM_HEADING), this);
        QFont bold = title->font();
        bold.setBold(true);
        title->setFont(bold);
        grid->addWidget(title, 0, 0, 1, 2);
        // Pointers to the member arrays let one loop create the four value labels of each medium.
        QLabel** values[] = {&m_ruppel[medium], &m_alphaM[medium], &m_maxFlow[medium], &m_minFlow[medium]};
        const int ids[2][4] = {
            {IDC_RUPPEL_OPERATING, IDC_ALPHA_M_OPERATING, IDC_MAX_FLOW_OPERATING, IDC_MIN_FLOW_OPERATING},
            {IDC_RUPPEL_REFERENCE, IDC_ALPHA_M_REFERENCE, IDC_MAX_FLOW_REFERENCE, IDC_MIN_FLOW_REFERENCE}};
        // Each value label is named by its dialog id and can be selected with the mouse for
        // copying.
        for (int row = 0; row < 4; ++row) {
            grid->addWidget(new QLabel(LoadResString(labels[row]), this), row + 1, 0);
            *values[row] = new QLabel(this);
            (*values[row])->setObjectName(QString::number(ids[medium][row]));
            (*values[row])->setTextInteractionFlags(Qt::TextSelectableByMouse);
            grid->addWidget(*values[row], row + 1, 1);
        }
        grid->setColumnStretch(1, 1);
    }

    auto* messages = new QHBoxLayout;
    layout->addLayout(messages);
    messages->addWidget(new QLabel(LoadResString(IDS_CONVERSION_LABEL), this));
    for (int medium = 0; medium < 2; ++medium) {
        m_message[medium] = new QLabel(this);
        m_message[medium]->setObjectName(QString::number(medium == 0 ? IDC_MESSAGE_OPERATING : IDC_MESSAGE_REFERENCE));
        m_message[medium]->setWordWrap(true);
        QPalette palette = m_message[medium]->palette();
        palette.setColor(QPalette::WindowText, QColor(kMessageColor));
        m_message[medium]->setPalette(palette);
        messages->addWidget(m_message[medium], 1);
    }

    auto* middle = new QHBoxLayout;
    layout->addLayout(middle, 1);
    m_grid = new CGridCtrl(0, 0, this);
    m_grid->setObjectName(QString::number(IDC_GRID));
    middle->addWidget(m_grid, 1);
    m_list = new QListWidget(this);
    m_list->setObjectName(QString::number(IDC_SERIES_LIST));
    // Icon mode with a static layout that reflows on resize lays the series pictures out in rows.
    m_list->setViewMode(QListView::IconMode);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMovement(QListView::Static);
    m_list->setResizeMode(QListView::Adjust);
    m_list->setWordWrap(false);
    middle->addWidget(m_list, 1);

    auto* bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    // This lambda captures the layout by reference, so boxes made after it is reassigned below go
    // to the second row. The button lambda captures by value and is only used before that
    // reassignment.
    const auto checkBox = [this, &bottom](unsigned text, int id) {
        auto* box = new QCheckBox(LoadResString(text), this);
        box->setObjectName(QString::number(id));
        bottom->addWidget(box);
        return box;
    };
    const auto button = [this, bottom](unsigned text, int id) {
        auto* push = new QPushButton(LoadResString(text), this);
        push->setObjectName(QString::number(id));
        // No button becomes a default that Enter would press.
        push->setAutoDefault(false);
        bottom->addWidget(push);
        return push;
    };
    m_manual = checkBox(IDS_MANUAL_INPUT, IDC_MANUAL);
    m_division = checkBox(IDS_TEN_PERCENT, IDC_DIVISION);
    m_calculate = button(IDS_CALCULATE, IDC_CALCULATE);
    QPushButton* print = button(IDS_PRINT, IDC_PRINT);
    QPushButton* save = button(IDS_SAVE, IDC_SAVE);
    bottom->addStretch(1);
    // The Ru options in a row of their own under the buttons, so their long texts fit.
    bottom = new QHBoxLayout;
    layout->addLayout(bottom);
    m_ruTableMin = checkBox(IDS_RU_TABLE_MIN, IDC_RU_TABLE_MIN);
    m_ruMin = checkBox(IDS_RU_MIN, IDC_RU_MIN);
    m_ruMax = checkBox(IDS_RU_MAX, IDC_RU_MAX);
    bottom->addStretch(1);

    connect(m_calculate, &QPushButton::clicked, this, &CPageResults::OnCalculate);
    connect(print, &QPushButton::clicked, this, [] {
        if (theApp)
            theApp->OnFilePrint();
    });
    connect(save, &QPushButton::clicked, this, [] {
        if (theApp)
            theApp->OnFileSave();
    });
    // Connected to clicked, which setChecked does not emit. SelectSeries therefore calls these
    // handlers itself.
    connect(m_manual, &QCheckBox::clicked, this, &CPageResults::OnManualInput);
    connect(m_division, &QCheckBox::clicked, this, &CPageResults::OnDivision);
    // The list's selection signal does fire on changes made by the code, hence m_suppress and
    // blockSignals.
    connect(m_list, &QListWidget::itemSelectionChanged, this, &CPageResults::OnSeriesChanged);
}

void CPageResults::ShowRuOptions(bool show)
{
    m_ruMin->setVisible(show);
    m_ruMax->setVisible(show);
}

void CPageResults::LoadFromDocument()
{
    const SecurityOverrides& overrides = g_orderDocument.Security;
    // Any nonzero override counts as ticked.
    m_ruMin->setChecked(overrides.OverrideRuMin != 0);
    m_ruMax->setChecked(overrides.OverrideRuMax != 0);
    m_ruTableMin->setChecked(overrides.OverrideRuTableMin != 0);
    // Another order or conversion than the page showed: its series controls start afresh
    // instead of keeping the previous one's choice.
    const bool sameConversion = HoldsCurrentData();
    BuildDivisionSeries();
    if (!sameConversion)
        ResetSeriesControls();
    CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation();
    // On a 10 % scale device, the record's scale type is forced even when no run has taken place.
    if (g_orderDocument.Device.TenPercentScale && calculation) {
        // The device's scale allows the 10 % steps only, calculated or not.
        calculation->Results.ScaleType = CPointSeries::TYPE_TEN_PERCENT;
        SelectSeries(CPointSeries::TYPE_TEN_PERCENT);
    }
    // The conversion's manual points, calculated or only typed; those of no other conversion.
    const bool manualPoints = calculation && calculation->Results.ScaleType == CPointSeries::TYPE_MANUAL;
    // Manual points come only from this conversion's manual results; otherwise the manual values
    // are emptied.
    m_series.SetManualValues(manualPoints ? calculation->Results.FlowSubstance : std::vector<double>());
    // Stored manual results not valid for the present inputs still select the manual series. When
    // they are valid, ShowResults selects by the results' scale type itself.
    if (manualPoints && calculation->Results.NumData > 0 &&
        !m_validity.IsCurrent(g_orderDocument, g_orderDocument.CurrentCalculation))
        SelectSeries(CPointSeries::TYPE_MANUAL);
    ShowResults();
    // Run after ShowResults, so the enabled states follow whatever series it selected.
    UpdateSeriesControls();
}

void CPageResults::ResetSeriesControls()
{
    // As the page starts: the manual series in the grid, nothing ticked, every control usable.
    m_suppress = true;
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
    m_manual->setChecked(false);
    m_division->setChecked(false);
    // The type goes back to manual with the box unticked, so InManualMode is false and the flow
    // cells stay read-only until the box is ticked.
    m_seriesType = CPointSeries::TYPE_MANUAL;
    m_suppress = false;
    UpdateSeriesControls();
}

void CPageResults::UpdateSeriesControls()
{
    // A device with a 10 % scale takes no other series; else a ticked box excludes the others.
    const bool fixed = g_orderDocument.Device.TenPercentScale != 0;
    const bool manual = m_manual->isChecked();
    const bool division = m_division->isChecked();
    // Example: with manual ticked, the 10 % box and the list are disabled, while the manual box
    // stays enabled so it can be unticked.
    m_manual->setEnabled(!fixed && !division);
    m_division->setEnabled(!fixed && !manual);
    m_list->setEnabled(!fixed && !manual && !division);
}

LRESULT CPageResults::StoreToDocument()
{
    StoreRuOptions();
    StoreManualPoints();
    return 0;
}

bool CPageResults::InManualMode() const
{
    // Both the type and the ticked box are needed; after a reset the type alone is manual.
    return m_seriesType == CPointSeries::TYPE_MANUAL && m_manual->isChecked();
}

void CPageResults::StoreManualPoints()
{
    CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation();
    if (!calculation || !InManualMode())
        return;
    // The grid is read into m_series first, so the values compared are those on screen.
    SyncSupportPoints(Direction::FromGrid);
    const std::vector<double> typed = m_series.ManualFlows();
    CalculationResults& results = calculation->Results;
    // The points the conversion holds as its manual points, or calculated for these inputs,
    // as the grid showed them: they stay as they are.
    if (results.ScaleType == CPointSeries::TYPE_MANUAL ||
        m_validity.IsCurrent(g_orderDocument, g_orderDocument.CurrentCalculation)) {
        // Held and typed flows are compared as formatted texts, so differences finer than the
        // shown format do not count as a change. Example: held 10 and 20, typed "10" and "20",
        // keeps the results.
        QStringList held, shown;
        for (double flow : results.FlowSubstance)
            if (flow > 0.0)
                held << FormatDouble(flow);
        for (double flow : typed)
            shown << FormatDouble(flow);
        if (held == shown)
            return;
    }
    // Other points than those the conversion holds: the typed ones, to be calculated.
    results.SetUncalculatedFlows(typed);
    results.ScaleType = CPointSeries::TYPE_MANUAL;
}

void CPageResults::StoreRuOptions()
{
    SecurityOverrides& overrides = g_orderDocument.Security;
    overrides.OverrideRuMin = m_ruMin->isChecked() ? 1 : 0;
    overrides.OverrideRuMax = m_ruMax->isChecked() ? 1 : 0;
    overrides.OverrideRuTableMin = m_ruTableMin->isChecked() ? 1 : 0;
}

void CPageResults::BuildDivisionSeries()
{
    const CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation();
    // Without a current calculation, the list keeps its previous items.
    if (!calculation)
        return;
    // blockSignals returns the previous state, which is restored afterwards instead of forcing
    // signals on.
    const bool blocked = m_list->blockSignals(true);
    m_list->clear();
    // The division series are built from the operating medium's maximum flow.
    const int count = m_series.BuildDivisionSeries(calculation->Flows[0].MaxFlow.Value);

    // Three pictures side by side in the list's width, each with its number under it.
    const QSize client = m_list->viewport()->size();
    const int label = m_list->fontMetrics().height();
    // Example: a 400x200 viewport with 16-pixel text gives pictures of 113x154, laid out on a
    // 128x185 grid.
    const QSize picture(qMax(40, (client.width() - 60) / 3), qMax(60, client.height() - 30 - label));
    m_list->setIconSize(picture);
    m_list->setGridSize(picture + QSize(15, 15 + label));
    m_list->setUpdatesEnabled(false);
    for (int i = 0; i < count; ++i) {
        // Item i shows series i + 2 and is numbered i + 1.
        auto* item =
            new QListWidgetItem(QIcon(QPixmap::fromImage(DrawSeriesPreview(i + 2, picture.width(), picture.height()))),
                                QString::number(i + 1), m_list);
        // The series type is stored in the item, so SelectSeries and OnSeriesChanged can match it.
        item->setData(Qt::UserRole, m_series.At(i + 2).Type);
    }
    m_list->setUpdatesEnabled(true);
    m_list->blockSignals(blocked);
}

QImage CPageResults::DrawSeriesPreview(int seriesIndex, int width, int height) const
{
    // Valid indices run from 0 to DivisionCount() + 1; anything else, or a non-positive size,
    // gives a null image.
    if (seriesIndex < 0 || seriesIndex >= m_series.DivisionCount() + 2 || width <= 0 || height <= 0)
        return QImage();
    const CPointSeries& series = m_series.At(seriesIndex);
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(QColor(kPreviewBackground));
    if (series.Points.empty())
        return image;
    QPainter painter(&image);
    // The first point's value is the top of the scale.
    const double top = series.Points.front().Value;
    // The ticks end before the widest label, so that no label is crossed by its tick.
    int margin = 0;
    for (const SupportPoint& point : series.Points)
        margin = qMax(margin, painter.fontMetrics().horizontalAdvance(FormatDouble(point.Value)) + 5);
    std::vector<int> ticks;
    for (const SupportPoint& point : series.Points)
        ticks.push_back(height - 15 - (top > 0 ? static_cast<int>(point.Value / top * (height - 30)) : 0));
    // Labels of ticks that lie closer than a line of text would overlap: those are left out.
    const std::vector<bool> labelled = CPointSeries::LabelledPoints(ticks, painter.fontMetrics().height());
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        if (labelled[i])
            painter.drawText(QRect(0, ticks[i] - 15, width - 15, 30),
                             Qt::AlignRight | Qt::AlignVCenter | Qt::TextSingleLine,
                             FormatDouble(series.Points[i].Value));
        painter.drawLine(15, ticks[i], width - margin - 15, ticks[i]);
    }
    return image;
}

void CPageResults::SetupGridColumns()
{
    const CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation();
    // When there is a calculation, flow headings get the unit of their medium's maximum flow.
    const auto withUnit = [calculation](unsigned id, int medium) {
        QString heading = LoadResString(id);
        if (calculation)
            heading += QStringLiteral(" [") + GetFixedText(MediumFlow(*calculation, medium).MaxFlow.UnitName) +
                       QLatin1Char(']');
        return heading;
    };
    const QString headings[COLUMN_COUNT] = {
        withUnit(IDS_OPERATING_MEDIUM_HEADING, 0),    withUnit(IDS_REFERENCE_MEDIUM_HEADING, 1),
        LoadResString(IDS_CURRENT_HEADING),           LoadResString(IDS_DELTA_HEADING),
        LoadResString(IDS_ALPHA_OPERATING_HEADING),   LoadResString(IDS_ALPHA_REFERENCE_HEADING),
        withUnit(IDS_OPERATING_CORRECTED_HEADING, 0), withUnit(IDS_REFERENCE_UNCORRECTED_HEADING, 1),
    };
    QStringList titles;
    for (int column = 0; column < COLUMN_COUNT; ++column)
        if (m_columns[column] != -1)
            titles << headings[column];
    // The grid is cleared entirely, rows included, so every caller refills it afterwards.
    m_grid->clear();
    m_grid->setRowCount(0);
    m_grid->setColumnCount(0);
    m_grid->SetColumnTitles(titles);
    for (int column = 0; column < m_grid->columnCount(); ++column)
        m_grid->horizontalHeaderItem(column)->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void CPageResults::FormatGridColumns()
{
    // At least the fixed widths, wider where a heading or an error text needs it.
    for (int column = 0; column < m_grid->columnCount(); ++column) {
        // Each column is sized to its contents first, then widened to its minimum if narrower.
        m_grid->resizeColumnToContents(column);
        if (column < 6 && m_grid->columnWidth(column) < kColumnWidths[column])
            m_grid->setColumnWidth(column, kColumnWidths[column]);
    }
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        for (int column = 0; column < m_grid->columnCount(); ++column) {
            CGridCell* cell = m_grid->GetCell(row, column);
            cell->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            // Grid and logical indices agree for the visible columns, as the hidden ones are last.
            if (column == COLUMN_OPERATING) {
                cell->SetDecimalMode(true);
                // Typed flows are manual points; in any other series they would go nowhere.
                m_grid->SetReadOnly(row, column, !InManualMode());
            } else if (column <= COLUMN_ALPHA_REFERENCE) {
                m_grid->SetReadOnly(row, column, true);
            }
        }
    }
}

void CPageResults::SyncSupportPoints(Direction direction)
{
    if (direction == Direction::FromGrid) {
        // Only a manual series that exists in m_series takes grid values.
        if (m_seriesType != CPointSeries::TYPE_MANUAL || m_series.FindSeries(CPointSeries::TYPE_MANUAL) < 0)
            return;
        // Typed with the separator the screen shows.
        std::vector<double> values;
        // At most kManualPointCount rows are read.
        for (int row = 0; row < m_grid->rowCount() && row < CPointSeries::kManualPointCount; ++row) {
            values.push_back(ShownFlow(row));
        }
        m_series.SetManualValues(values);
        return;
    }

    const CPointSeries* series = m_series.Find(m_seriesType);
    // The grid is reset even when the series is not found, leaving only its headings.
    SetupGridColumns();
    if (!series)
        return;
    const CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation();
    const double maxFlow = calculation ? calculation->Flows[0].MaxFlow.Value : 0.0;
    m_grid->setRowCount(static_cast<int>(series->Points.size()));
    for (int row = 0; row < m_grid->rowCount(); ++row) {
        double value = series->Points[row].Value;
        if (series->Type == CPointSeries::TYPE_TEN_PERCENT)
            value = maxFlow > 0 ? value * maxFlow / 100.0 : 0.0;
        // A zero or negative value leaves the cell empty.
        ShowFlow(row, COLUMN_OPERATING, value, value > 0 ? FormatDouble(value) : QString());
    }
    FormatGridColumns();
}

void CPageResults::AddResultRow(int row, const CalculationResults& results, bool manual)
{
    const double flow = results.FlowSubstance[row];
    // A point asked for and refused shows the flow asked for and why, and nothing else.
    const bool asked = flow > 0.0 || results.PointError(row, 0) != 0;
    const bool operatingRefused = asked && !results.HasFlow(row, 0);
    // The reference side is only checked for refusal when the operating side succeeded.
    const bool referenceRefused = asked && !operatingRefused && !results.HasFlow(row, 1);
    // Example: a manual row with flow 0 and no error code is not asked for, so every result column
    // stays empty.
    const bool noResult = (manual && !asked) || operatingRefused;
    const auto set = [this, row](GridColumn column, const QString& text) {
        if (m_columns[column] != -1)
            m_grid->SetItemText(row, m_columns[column], text);
    };
    const auto refusal = [&results, row](int medium) {
        const int code = results.PointError(row, medium);
        const QString text = code != 0 ? GetCoreErrorText(code, DisplayLanguage()) : QString();
        // Without a code or core text, a generic refusal text is shown.
        return text.isEmpty() ? LoadResString(IDS_POINT_REFUSED) : text;
    };

    const QString operatingError = operatingRefused ? refusal(0) : QString();
    if (m_columns[COLUMN_OPERATING] != -1)
        ShowFlow(row, m_columns[COLUMN_OPERATING], flow,
                 WithErrorText(manual && !asked ? QString() : FormatDouble(flow), flow, operatingError));
    // A refused operating point is marked red, with its reason also shown as a tooltip.
    if (!operatingError.isEmpty()) {
        CGridCell* cell = m_grid->GetCell(row, m_columns[COLUMN_OPERATING]);
        cell->setBackground(QColor(kErrorBackground));
        cell->setToolTip(operatingError);
    }
    const double reference = results.FlowReference[row];
    if (referenceRefused)
        set(COLUMN_REFERENCE, refusal(1));
    else
        set(COLUMN_REFERENCE, (manual && reference <= 0.0) || operatingRefused ? QString() : FormatDouble(reference));
    set(COLUMN_DELTA, noResult ? QString() : FormatFixedForScreen(results.Delta[row], 4));
    set(COLUMN_ALPHA_OPERATING, noResult ? QString() : FormatFixedForScreen(results.AlphaSubstance[row], 5));
    set(COLUMN_ALPHA_REFERENCE, noResult ? QString() : FormatFixedForScreen(results.AlphaReference[row], 5));
    set(COLUMN_CURRENT, noResult ? QString() : FormatFixedForScreen(results.OutputMa[row], 2));
    const double corrected = results.FlowSubstanceCorrected[row];
    const double uncorrected = results.FlowReferenceUncorrected[row];
    set(COLUMN_OPERATING_CORRECTED, corrected == 0.0 ? QString() : FormatDouble(corrected));
    set(COLUMN_REFERENCE_UNCORRECTED, uncorrected == 0.0 ? QString() : FormatDouble(uncorrected));
}

namespace {
// These roles hold the flow and text exactly as ShowFlow wrote them.
constexpr int kShownFlowRole = Qt::UserRole + 1;
constexpr int kShownTextRole = Qt::UserRole + 2;
} // namespace

void CPageResults::ShowFlow(int row, int column, double flow, const QString& text)
{
    m_grid->SetItemText(row, column, text);
    if (CGridCell* cell = m_grid->GetCell(row, column)) {
        cell->setData(kShownFlowRole, flow);
        cell->setData(kShownTextRole, text);
    }
}

// While the cell text is still the one ShowFlow wrote, the exact flow is returned rather than the
// rounded text. After an edit, the text is read with the screen's number format.
double CPageResults::ShownFlow(int row) const
{
    const QTableWidgetItem* cell = m_grid->item(row, COLUMN_OPERATING);
    if (cell && !cell->text().isEmpty() && cell->data(kShownFlowRole).isValid() &&
        cell->text() == cell->data(kShownTextRole).toString())
        return cell->data(kShownFlowRole).toDouble();
    return ReadScreenNumber(cell ? cell->text() : QString());
}

void CPageResults::ClearPointMessages()
{
    m_runTexts.Clear();
    m_validity.Reset(g_orderDocument);
    // The validity is reset first, so the scale points are taken against the fresh state.
    TakeScalePointsAsReadAgainstTheirResults(g_orderDocument, m_validity);
    m_series.SetManualValues({});
}

void CPageResults::DropResultsOfOtherInputs()
{
    m_validity.DropResultsOfOtherInputs(g_orderDocument);
}

void CPageResults::ShowResults()
{
    SetupGridColumns();
    const CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation();
    const int conversion = g_orderDocument.CurrentCalculation;
    // Texts and values of other inputs than those of the pages now are not shown, nor those
    // of another conversion.
    const CRunTexts::Shown texts = m_runTexts.For(g_orderDocument, conversion);
    for (int medium = 0; medium < 2; ++medium) {
        m_minFlow[medium]->setText(texts.Medium[medium].MinFlow);
        m_maxFlow[medium]->setText(texts.Medium[medium].MaxFlow);
        m_message[medium]->setText(texts.Medium[medium].Message);
        m_ruppel[medium]->clear();
        m_alphaM[medium]->clear();
    }
    // Without a calculation, the grid keeps only its headings.
    if (!calculation)
        return;
    const CalculationResults& results = calculation->Results;
    if (!m_validity.IsCurrent(g_orderDocument, conversion)) {
        // No results of these inputs: the support points to calculate.
        SyncSupportPoints(Direction::ToGrid);
        return;
    }
    // Selecting may refill the grid through the handlers; the following SetupGridColumns clears
    // that again before the results are written.
    SelectSeries(results.ScaleType);
    SetupGridColumns();
    const bool manual = m_seriesType == CPointSeries::TYPE_MANUAL;
    // In manual mode there are at least kManualPointCount rows, so blank ones remain in which to
    // type further points.
    const int rows = manual ? qMax(results.NumData, int(CPointSeries::kManualPointCount)) : results.NumData;
    m_grid->setRowCount(rows);
    for (int row = 0; row < results.NumData; ++row)
        AddResultRow(row, results, manual);
    for (int row = results.NumData; row < rows; ++row)
        m_grid->SetItemText(row, COLUMN_OPERATING, QStringLiteral(" "));
    FormatGridColumns();
    for (int medium = 0; medium < 2; ++medium) {
        // Example: with five significant digits, 1.234567 shows as 1.2346.
        m_ruppel[medium]->setText(FormatDouble(RoundSignificant(results.Ruppel[medium], kShownDigits)));
        m_alphaM[medium]->setText(FormatDouble(RoundSignificant(results.AlphaM[medium], kShownDigits)));
    }
}

void CPageResults::SelectSeries(int type)
{
    m_suppress = true;
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
    // The manual and 10 % handlers are called directly, since setChecked does not emit clicked.
    if (type == CPointSeries::TYPE_MANUAL) {
        m_manual->setChecked(true);
        m_division->setChecked(false);
        OnManualInput();
    } else if (type == CPointSeries::TYPE_TEN_PERCENT) {
        m_division->setChecked(true);
        m_manual->setChecked(false);
        OnDivision();
    } else {
        // Other types are chosen by the list item holding that type; if none matches, nothing is
        // selected.
        for (int i = 0; i < m_list->count(); ++i) {
            QListWidgetItem* item = m_list->item(i);
            if (item->data(Qt::UserRole).toInt() == type) {
                m_list->setCurrentItem(item);
                item->setSelected(true);
                break;
            }
        }
        m_manual->setChecked(false);
        m_division->setChecked(false);
        UpdateSeriesControls();
    }
    m_suppress = false;
}

void CPageResults::OnManualInput()
{
    const bool manual = m_manual->isChecked();
    UpdateSeriesControls();
    if (manual) {
        // Set before reading the grid, because that read only happens for the manual type.
        m_seriesType = CPointSeries::TYPE_MANUAL;
        if (!m_suppress) {
            // The flows shown now become the manual points.
            SyncSupportPoints(Direction::FromGrid);
            // This re-enters the handler with m_suppress set, which ends by showing the points.
            SelectSeries(CPointSeries::TYPE_MANUAL);
        }
    } else {
        // Unticking leaves no series type, so the grid shows whatever series Find returns for
        // none.
        m_seriesType = CPointSeries::TYPE_NONE;
    }
    SyncSupportPoints(Direction::ToGrid);
}

void CPageResults::OnDivision()
{
    const bool division = m_division->isChecked();
    UpdateSeriesControls();
    if (division) {
        m_seriesType = CPointSeries::TYPE_TEN_PERCENT;
        // A selection made by the code only shows the points; a tick by the user also starts a
        // run.
        if (m_suppress) {
            SyncSupportPoints(Direction::ToGrid);
        } else {
            SelectSeries(CPointSeries::TYPE_TEN_PERCENT);
            RecalculateValues();
        }
    } else {
        m_seriesType = CPointSeries::TYPE_NONE;
        SyncSupportPoints(Direction::ToGrid);
    }
}

void CPageResults::OnSeriesChanged()
{
    const QList<QListWidgetItem*> selected = m_list->selectedItems();
    // List changes are ignored while the manual box is ticked, or when the selection is empty.
    if (selected.isEmpty() || m_manual->isChecked())
        return;
    m_seriesType = selected.front()->data(Qt::UserRole).toInt();
    if (m_suppress)
        return;
    SyncSupportPoints(Direction::ToGrid);
    // A run needs both a current calculation and a positive device data id.
    if (g_orderDocument.GetCurrentCalculation() && g_orderDocument.Device.DeviceDataId > 0)
        RecalculateValues();
}

void CPageResults::OnCalculate()
{
    RecalculateValues();
}

bool CPageResults::RecalculateValues()
{
    // Manual points are read before SetupGridColumns clears the grid.
    if (m_seriesType == CPointSeries::TYPE_MANUAL)
        SyncSupportPoints(Direction::FromGrid);
    SetupGridColumns();
    // Stored first, so the run sees the Ru boxes as they are ticked now.
    StoreRuOptions();

    // The core calculates on the window thread, for many seconds on a busy one: the wait
    // shows, and what is clicked meanwhile was clicked on results that are going.
    const CWindowThreadWait wait;
    // One use of the databases: a server found silent is waited for once in the whole run.
    const CInstalledDatabase::Use use;
    ConnectCore();
    m_calculation.SetLanguage(DisplayLanguage());
    // The revisions are those the run follows to (FollowDatabases): nothing is read before, so
    // a silent server is met once, by the follow.
    m_calculation.SetVersionTexts(theApp ? theApp->GetFileVersion() : ProgramFileVersionText(),
                                  m_connection->CoreVersionText(), m_connection->DbVersionText(), QStringLiteral("?"));
    // The run texts are kept whether or not the run completed, but validity is confirmed only for
    // a complete run.
    const bool complete = m_calculation.RecalculateValues(m_series.Find(m_seriesType));
    m_runTexts.Keep(g_orderDocument, g_orderDocument.CurrentCalculation, m_calculation);
    if (complete)
        m_validity.Confirm(g_orderDocument, g_orderDocument.CurrentCalculation);
    // A run that stopped left the conversion as it was; show that again, when it belongs to
    // these inputs.
    ShowResults();
    return complete;
}
