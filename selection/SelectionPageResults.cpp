/*
 * Builds the wizard's results page and drives each selection run from it. The constructor closes
 * g_osrDb, connects the core through m_run and opens the database again. When that reopen fails,
 * m_initialised stays false and the program is asked to exit. setData copies the chosen float
 * material into the order, empties the list and has m_run calculate on the window thread; the
 * run's callback copies m_run's rows into m_list and fills it. Selecting a row hands it, with the
 * program, core and database versions, to CResultTable::ChooseRow, while right clicks and the help
 * button open files in a viewer.
 */
#include "SelectionPageResults.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include "DeviceDatabase.h"
#include "FamilyFilter.h"
#include "FileVersion.h"
#include "FixedText.h"
#include "HtmlLabel.h"
#include "HtmlPainterSurface.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"
#include "ResultListCtrl.h"
#include "ResultTable.h"
#include "SelectionDatabase.h"
#include "SelectionGlobals.h"
#include "SelectionRun.h"
#include "SelectionStringIds.h"
#include "SubstanceDb.h"
#include "TraceLog.h"
#include "WindowThreadWait.h"

namespace {

// The width a legend's text needs, with a little room on both sides.
int LegendWidth(const QString& html)
{
    // Measures off screen: the 1 by 1 image only gives the painter a device to paint on. The
    // renderer is handed a 1000 by 100 area, and the width it leaves there after Render, plus 8
    // pixels, is returned.
    QImage probe(1, 1, QImage::Format_RGB32);
    QPainter painter(&probe);
    CHtmlPainterSurface surface(painter);
    CHtmlTextRenderer renderer(html);
    HtmlRect area{0, 0, 1000, 100};
    renderer.Render(&surface, area, true);
    return area.right - area.left + 8;
}

// Kept in the order of IDC_LEGEND_USABLE, IDC_LEGEND_CHECK and IDC_LEGEND_NOT_USABLE: legend index
// i gets the object name IDC_LEGEND_USABLE + i, so index 2 is named 1078.
const SelectionRowClass kLegendClasses[3] = {SelectionRowClass::Usable, SelectionRowClass::UsableAfterCheck,
                                             SelectionRowClass::NotUsable};

} // namespace

CPageResults::CPageResults(IOstrel32_CoreCreator& creator, QWidget* parent)
    : CDialogPage(IDD, parent), m_run(std::make_unique<CSelectionRun>(creator, g_orderDocument))
{
    // The wait cursor covers the core's start and is restored on both outcomes before any box
    // shows.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_status = new QLabel(this);
    m_showAll = new QCheckBox(LoadResString(IDS_SHOW_ALL), this);
    m_help = new QPushButton(QStringLiteral("?"), this);
    m_help->setAutoDefault(false);
    // Wide enough for the question mark plus 24 pixels of room.
    m_help->setFixedWidth(m_help->fontMetrics().horizontalAdvance(QStringLiteral("?")) + 24);
    m_list = new CResultListCtrl(this);
    // Mouse releases arrive at the viewport, not at the tree widget itself, so the filter sits
    // there; eventFilter picks out the right clicks.
    m_list->viewport()->installEventFilter(this);

    // The status text has the top line to itself; the legends keep to the right edge beside
    // the check box, so no text is cut on a narrow screen.
    auto* top = new QHBoxLayout;
    top->addWidget(m_showAll);
    top->addStretch(1);
    for (int index = 0; index < 3; ++index) {
        auto* legend = new CHtmlLabel(this);
        legend->SetBackgroundColor(CResultTable::ClassColor(kLegendClasses[index]));
        legend->SetText(CResultTable::LegendHtml(kLegendClasses[index]));
        // At least 170 pixels wide, wider when the legend's text needs more.
        legend->setFixedSize(qMax(170, LegendWidth(legend->Text())), 20);
        legend->setObjectName(QString::number(IDC_LEGEND_USABLE + index));
        m_legends[index] = legend;
        top->addWidget(legend);
    }
    top->addWidget(m_help);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_status);
    layout->addLayout(top);
    layout->addWidget(m_list, 1);

    // Control() finds each widget by its id written in decimal as the object name, so these names
    // must stay unique on the page.
    const std::pair<int, QWidget*> ids[] = {
        {IDC_RESULTS, m_list}, {IDC_STATUS, m_status}, {IDC_SHOW_ALL, m_showAll}, {IDC_HELP, m_help}};
    for (const auto& [id, widget] : ids)
        widget->setObjectName(QString::number(id));

    connect(m_showAll, &QCheckBox::clicked, this, &CPageResults::OnShowAll);
    connect(m_list, &QTreeWidget::itemSelectionChanged, this, &CPageResults::OnItemSelected);
    connect(m_help, &QPushButton::clicked, this, &CPageResults::OnHelp);

    // The core loads its tables from the same file while it starts.
    g_osrDb.Close();
    m_run->SetLanguage(DisplayLanguage());
    m_run->ConnectCore(CDeviceDatabase::ProgramFolder());
    const HRESULT reopened = g_osrDb.Open();
    QApplication::restoreOverrideCursor();
    // On failure m_initialised stays false; exit only asks the event loop to end, and the page
    // object is still built and later destroyed.
    if (FAILED(reopened)) {
        GetNotifier().MessageBox(LoadResString(IDS_OSR_DB_FAILED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONERROR);
        QCoreApplication::exit(1);
        return;
    }
    m_initialised = true;
}

CPageResults::~CPageResults()
{
    // Runs also when the constructor returned after a failed reopen.
    m_run->DisconnectCore();
}

QWidget* CPageResults::Control(int id) const
{
    // Null when no child has the id as its object name.
    return findChild<QWidget*>(QString::number(id));
}

LRESULT CPageResults::setData()
{
    // SetInputs reads the material from the order's Device, so it must be written before the run.
    g_orderDocument.Device.FloatMaterialId = g_candidateFloatMaterial;
    // Rows of an earlier run never stand as the result of this one.
    m_list->Rows().clear();
    // Showing the emptied list now keeps old rows off the screen while the core calculates.
    FillResultList(!m_showAll->isChecked(), false);
    // The core calculates on the window thread: the page says so before it waits, and what is
    // clicked meanwhile was clicked on no list of this run.
    m_status->setText(LoadResString(IDS_CALCULATING));
    // repaint paints at once, where update would wait for an event loop that the calculation
    // blocks.
    repaint();
    const CWindowThreadWait wait;
    m_run->SetLanguage(DisplayLanguage());
    // The callback runs only after a run that got through all masks, even with zero rows; it
    // copies the rows into the list and fills it with calledByRun true.
    const bool ran = m_run->RunSelectionCalculation([this] {
        m_list->Rows() = m_run->Rows();
        m_list->SetHeaders(m_run->QMinHeader(), m_run->QMaxHeader());
        FillResultList(!m_showAll->isChecked(), true);
    });
    // A failed run leaves the list's rows empty; filling again refreshes the status text for that
    // empty list.
    if (!ran)
        FillResultList(!m_showAll->isChecked(), false);
    // Always 0: a failed run still shows the page.
    return 0;
}

LRESULT CPageResults::getData()
{
    // Blocked so the cleared selection sets off no OnItemSelected handling.
    const QSignalBlocker blocker(m_list);
    m_list->clearSelection();
    m_list->setCurrentItem(nullptr);
    return 0;
}

void CPageResults::FillResultList(bool hide, bool calledByRun)
{
    // Filling rebuilds the items; the blocker keeps that from counting as the user's choice in
    // OnItemSelected.
    const QSignalBlocker blocker(m_list);
    const CResultListCtrl::Filled filled = m_list->Fill(hide, calledByRun);
    // The list may find it has to show every row; the box then shows that state, and a later
    // OnShowAll reads it.
    if (filled.ShowAllTicked)
        m_showAll->setChecked(true);
    m_status->setText(CResultTable::StatusText(filled.Total, filled.Hidden));
}

void CPageResults::OnShowAll()
{
    FillResultList(!m_showAll->isChecked(), false);
}

void CPageResults::OnItemSelected()
{
    const QList<QTreeWidgetItem*> selected = m_list->selectedItems();
    if (selected.isEmpty())
        return;
    // The substance revision is the one the medium's values came with, not the one installed now.
    const CalculationRecord* calculation = g_orderDocument.GetCurrentCalculation();
    // Empty when the order has no current calculation or no stored revision; the installed
    // substance database's revision is used then.
    const QString substanceRevision = calculation ? GetFixedText(calculation->SubstDbVersion) : QString();
    const SelectionVersions versions{FileVersionText(QCoreApplication::applicationFilePath()), m_run->CoreVersionText(),
                                     m_run->DbVersionText(),
                                     substanceRevision.isEmpty() ? g_substanceDb.GetRevision() : substanceRevision};
    // Only the first selected item counts.
    CResultTable::ChooseRow(g_orderDocument, m_list->RowOf(selected.first()), versions);
}

bool CPageResults::eventFilter(QObject* watched, QEvent* event)
{
    // Only a right button release is taken; every other event goes on to CDialogPage.
    if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            OnRightClick(mouse->position().toPoint());
            return true;
        }
    }
    return CDialogPage::eventFilter(watched, event);
}

void CPageResults::OnRightClick(const QPoint& position)
{
    const SelectionRow* row = m_list->RowOf(m_list->itemAt(position));
    // When RowOf finds no row at the clicked point, nothing happens.
    if (!row)
        return;
    CDeviceFamiliesAccessor family;
    QString path;
    // The device database may have been replaced since it was last read, so the session follows
    // the installed file first.
    g_dnmDb.FollowInstalledFile();
    // path stays empty when the family cannot be opened or has no row.
    if (SUCCEEDED(family.OpenFamily(g_dnmDb.GetSession(), row->FamilyId)) && family.MoveFirst() == S_OK)
        path = FamilyInformationPath(family.Description(DisplayLanguage()), CDeviceDatabase::ProgramFolder());
    OSR_LOG(LOGLEVEL_DEBUG, "ShowFile: %s", qUtf8Printable(path));
    ShowFileInViewer(this, path);
}

void CPageResults::OnHelp()
{
    const QString path = CResultTable::HelpPath(CDeviceDatabase::ProgramFolder(), DisplayLanguage());
    OSR_LOG(LOGLEVEL_DEBUG, "ShowFile: %s", qUtf8Printable(path));
    ShowFileInViewer(this, path);
}

void CPageResults::resizeEvent(QResizeEvent* event)
{
    CDialogPage::resizeEvent(event);
    // Column 0 keeps its width; column c takes widths[c - 1], so column 1 gets widths[0].
    const std::array<int, 9> widths = CResultTable::ColumnWidths(width());
    for (int column = 1; column < CResultTable::kColumnCount; ++column)
        m_list->setColumnWidth(column, widths[static_cast<std::size_t>(column - 1)]);
}
