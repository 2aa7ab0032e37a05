/*
 * Shows the rows of a selection run as a flat, single-selection, unsorted tree list with ten fixed
 * columns. CResultTable decides which rows appear, their colours, cell texts and tip texts; this
 * widget only turns that into items. Each item keeps its index into m_rows under kRowIndexRole,
 * which RowOf uses to get back from an item to its row. Tooltip events on the viewport are
 * answered with an HTML tip window created on first use.
 */
#include "ResultListCtrl.h"

#include <QBitmap>
#include <QHeaderView>
#include <QHelpEvent>

#include "NumberFormatting.h"
#include "ResourceData.h"
#include "ResourceStrings.h"
#include "ResultTable.h"
#include "SelectionStringIds.h"

namespace {
constexpr unsigned IDB_RESULT_IMAGES = 217;
constexpr int kImageWidth = 20;
// Starting pixel widths of columns 0 to 9; column 0 holds only the icon.
constexpr int kInitialWidths[CResultTable::kColumnCount] = {25, 120, 80, 80, 80, 120, 80, 80, 80, 80};

// COLORREF keeps red in the lowest byte, then green, then blue, so RGB(255, 190, 190) becomes
// QColor(255, 190, 190).
QColor ToColor(COLORREF color)
{
    return QColor(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}
} // namespace

CResultListCtrl::CResultListCtrl(QWidget* parent) : QTreeWidget(parent)
{
    setRootIsDecorated(false);
    setItemsExpandable(false);
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSortingEnabled(false);
    setMouseTracking(true);
    setColumnCount(CResultTable::kColumnCount);
    header()->setSectionsClickable(false);
    header()->setStretchLastSection(false);
    header()->setMinimumSectionSize(20);
    for (int column = 0; column < CResultTable::kColumnCount; ++column)
        setColumnWidth(column, kInitialWidths[column]);
    // Two 20-pixel images, magenta transparent.
    const QImage strip = LoadBitmapResource(IDB_RESULT_IMAGES);
    // The strip is cut into two 20-pixel slices, the first for preferred rows and the second for
    // the others; if the bitmap fails to load both icons stay empty.
    for (int index = 0; index < 2 && !strip.isNull(); ++index) {
        QPixmap image = QPixmap::fromImage(strip.copy(index * kImageWidth, 0, kImageWidth, strip.height()));
        image.setMask(image.createMaskFromColor(QColor(255, 0, 255)));
        m_images[index] = QIcon(image);
    }
    setIconSize(QSize(kImageWidth, 16));
    SetHeaders(LoadResString(IDS_Q_MIN), LoadResString(IDS_Q_MAX));
}

void CResultListCtrl::SetHeaders(const QString& qMinHeader, const QString& qMaxHeader)
{
    const QStringList headers = CResultTable::Headers(qMinHeader, qMaxHeader);
    setHeaderLabels(headers);
    // Columns 6 to 9 hold the numbers (minimum and maximum flow, pressure drop, density), so their
    // headers are right-aligned to match the cells.
    for (int column = 6; column < CResultTable::kColumnCount; ++column)
        headerItem()->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
}

const SelectionRow* CResultListCtrl::RowOf(const QTreeWidgetItem* item) const
{
    if (!item)
        return nullptr;
    bool ok = false;
    // A missing or non-numeric role value, or an index outside m_rows, gives null rather than a
    // row.
    const int index = item->data(0, kRowIndexRole).toInt(&ok);
    return ok && index >= 0 && index < static_cast<int>(m_rows.size()) ? &m_rows[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

CResultListCtrl::Filled CResultListCtrl::Fill(bool hide, bool calledByRun)
{
    // Items are rebuilt from nothing on each fill; CResultTable::Fill also writes each shown row's
    // background colour into m_rows.
    clear();
    const CResultTable::Filling filling = CResultTable::Fill(m_rows, hide, calledByRun);
    QList<QTreeWidgetItem*> items;
    for (int index : filling.Shown) {
        const SelectionRow& row = m_rows[static_cast<std::size_t>(index)];
        auto* item = new QTreeWidgetItem;
        item->setData(0, kRowIndexRole, index);
        item->setIcon(0, m_images[row.Preferred ? 0 : 1]);
        const QStringList texts = CResultTable::CellTexts(row);
        const QBrush background(ToColor(row.BackgroundColor));
        // CellTexts starts at column 1, so column index n takes texts[n - 1]; column 0 gets only
        // the icon and the colour.
        for (int column = 0; column < CResultTable::kColumnCount; ++column) {
            if (column > 0) {
                item->setText(column, texts[column - 1]);
                if (column >= 6)
                    item->setTextAlignment(column, Qt::AlignRight | Qt::AlignVCenter);
            }
            item->setBackground(column, background);
        }
        items.append(item);
    }
    // Adding all items in one call rather than one by one.
    addTopLevelItems(items);
    return {filling.Hidden, filling.Total, filling.ShowAllTicked};
}

bool CResultListCtrl::OnToolTipText(QHelpEvent* event)
{
    // No row under the cursor, or a row with nothing to say, returns false so the default tooltip
    // handling runs instead.
    const SelectionRow* row = RowOf(itemAt(event->pos()));
    if (!row)
        return false;
    const QString text = CResultTable::TipText(*row, DisplayLanguage());
    if (text.isEmpty())
        return false;
    // The tip window is created on the first tip and then reused.
    if (!m_toolTip.Exists())
        m_toolTip.Create(this);
    m_toolTip.ShowTip({event->globalPos().x(), event->globalPos().y(), text, 0});
    return true;
}

bool CResultListCtrl::viewportEvent(QEvent* event)
{
    // Only a tooltip this control answered is accepted here; every other event goes to the base
    // class.
    if (event->type() == QEvent::ToolTip && OnToolTipText(static_cast<QHelpEvent*>(event))) {
        event->accept();
        return true;
    }
    return QTreeWidget::viewportEvent(event);
}
