/*
 * Sets up a table widget so that every cell it makes is a CGridCell and every in-place editor is a
 * CGridCellEdit given the edited cell. GetCell turns a missing or foreign item into a CGridCell on
 * first access, and SetItemText and SetReadOnly rely on it.
 */
#include "GridCtrl.h"

#include <QHeaderView>
#include <QStyledItemDelegate>

#include "GridCellEdit.h"

namespace {

class CGridCellDelegate : public QStyledItemDelegate
{
public:
    explicit CGridCellDelegate(CGridCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        auto* editor = new CGridCellEdit(parent);
        // The editor gets the cell only when the item there is a CGridCell; otherwise it stays as
        // made.
        if (const auto* cell = dynamic_cast<const CGridCell*>(m_grid->item(index.row(), index.column())))
            editor->ApplyCell(*cell);
        return editor;
    }

private:
    CGridCtrl* m_grid;
};

} // namespace

CGridCtrl::CGridCtrl(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent)
{
    // The prototype makes items the table creates itself, such as by typing into an empty cell,
    // CGridCell too.
    setItemPrototype(new CGridCell);
    setItemDelegate(new CGridCellDelegate(this));
    // AnyKeyPressed lets a typed character open the editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setVisible(false);
    // Row height is the font's height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

CGridCell* CGridCtrl::GetCell(int row, int column)
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    if (auto* cell = dynamic_cast<CGridCell*>(item(row, column)))
        return cell;
    // The old item is read before setItem replaces it with a CGridCell built from it.
    auto* cell = item(row, column) ? new CGridCell(*item(row, column)) : new CGridCell;
    setItem(row, column, cell);
    return cell;
}

void CGridCtrl::SetItemText(int row, int column, const QString& text)
{
    if (CGridCell* cell = GetCell(row, column))
        cell->setText(text);
}

QString CGridCtrl::GetItemText(int row, int column) const
{
    const QTableWidgetItem* cell = item(row, column);
    // Reading makes no cell: a position without one, or outside the grid, gives empty text.
    return cell ? cell->text() : QString();
}

void CGridCtrl::SetColumnTitles(const QStringList& titles)
{
    // The column count only grows, so each title has a column and no column is removed.
    if (columnCount() < titles.size())
        setColumnCount(static_cast<int>(titles.size()));
    setHorizontalHeaderLabels(titles);
}

void CGridCtrl::SetReadOnly(int row, int column, bool readOnly)
{
    if (CGridCell* cell = GetCell(row, column))
        cell->setFlags(readOnly ? cell->flags() & ~Qt::ItemIsEditable : cell->flags() | Qt::ItemIsEditable);
}
