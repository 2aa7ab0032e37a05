/*
 * A QTableWidget whose items are CGridCell objects and whose delegate chooses each cell's in-place
 * editor: a QComboBox for a CGridCellCombo, otherwise a CGridCellEdit set up from the cell. Both
 * kinds of editor are passed to SetFieldText with a function that asks FieldName only when needed.
 * CellEdited is emitted after the delegate writes a value back. FitColumnsToWidth measures the
 * contents into m_wantedWidths once; after that, resizeEvent applies FitColumnWidths to those
 * widths against the viewport width. m_fitting turns this on and keeps the header's last-section
 * stretch off.
 */
#include "GridCtrl.h"

#include <QComboBox>
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <algorithm>
#include <numeric>

#include "FieldTextValidator.h"
#include "GridCellCombo.h"
#include "GridCellEdit.h"
#include "TypedComboBox.h"

namespace {

class CGridCellDelegate : public QStyledItemDelegate
{
public:
    explicit CGridCellDelegate(CGridCtrl* grid) : QStyledItemDelegate(grid), m_grid(grid) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const override
    {
        // The item may be null or a plain QTableWidgetItem; the dynamic_casts below handle both.
        const QTableWidgetItem* item = m_grid->item(index.row(), index.column());
        // Asked when a refusal shows; the row may have moved meanwhile.
        const auto fieldName = [grid = m_grid, cell = QPersistentModelIndex(index)] {
            return grid->FieldName(cell.row(), cell.column());
        };
        if (const auto* comboCell = dynamic_cast<const CGridCellCombo*>(item)) {
            auto* combo = new QComboBox(parent);
            // DropDownList gives a combo that is not editable, so only the options can be chosen.
            SetTypedEditable(combo, comboCell->GetStyle() == CGridCellCombo::Style::DropDown);
            combo->addItems(comboCell->GetOptions());
            SetFieldText(combo, fieldName);
            // A choice from the open list ends the edit, as a click on an item does.
            connect(combo, &QComboBox::activated, this, [this, combo] {
                // createEditor is const, but emitting the delegate's signals needs a non-const
                // object.
                auto* self = const_cast<CGridCellDelegate*>(this);
                Q_EMIT self->commitData(combo);
                Q_EMIT self->closeEditor(combo);
            });
            return combo;
        }
        // Every other item, including an empty cell, gets the numeric editor; without a CGridCell
        // it keeps its defaults and the length limit passed on is 0.
        auto* editor = new CGridCellEdit(parent);
        const auto* cell = dynamic_cast<const CGridCell*>(item);
        if (cell)
            editor->ApplyCell(*cell);
        SetFieldText(editor, fieldName, cell ? cell->GetMaxLength() : 0);
        Q_EMIT m_grid->TextEditorCreated(editor, index.row(), index.column());
        return editor;
    }

    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo) {
            QStyledItemDelegate::setEditorData(editor, index);
            return;
        }
        const QString text = index.data(Qt::EditRole).toString();
        // An exact match is selected; an editable combo shows unknown text as typed text; a list
        // with no match shows no choice.
        const int found = combo->findText(text);
        if (found >= 0)
            combo->setCurrentIndex(found);
        else if (combo->isEditable())
            combo->setEditText(text);
        else
            combo->setCurrentIndex(-1);
    }

    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* combo = qobject_cast<QComboBox*>(editor);
        if (!combo) {
            QStyledItemDelegate::setModelData(editor, model, index);
        } else if (combo->isEditable() || combo->currentIndex() >= 0) {
            // A list without a choice leaves the cell as it was.
            model->setData(index, combo->currentText(), Qt::EditRole);
        } else {
            return;
        }
        // Reached for plain editors and for combos that wrote text, but not when a list had no
        // choice.
        Q_EMIT m_grid->CellEdited(index.row(), index.column());
    }

private:
    CGridCtrl* m_grid;
};

} // namespace

CGridCtrl::CGridCtrl(int rows, int columns, QWidget* parent) : QTableWidget(rows, columns, parent)
{
    // Items that the table creates on its own are made from this prototype, so they are CGridCells
    // too.
    setItemPrototype(new CGridCell);
    setItemDelegate(new CGridCellDelegate(this));
    // With AnyKeyPressed, the first typed character opens the editor.
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::AnyKeyPressed |
                    QAbstractItemView::EditKeyPressed);
    setSelectionMode(QAbstractItemView::SingleSelection);
    horizontalHeader()->setStretchLastSection(true);
    verticalHeader()->setVisible(false);
    // Row height is the font's line height plus 6 pixels.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
}

CGridCell* CGridCtrl::GetCell(int row, int column)
{
    if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
        return nullptr;
    // An existing CGridCell is returned as it is.
    if (auto* cell = dynamic_cast<CGridCell*>(item(row, column)))
        return cell;
    // A plain item is replaced by a CGridCell that copies it, so any pointer to the old item
    // should not be used after this call.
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
    // Reads without creating a cell, unlike GetCell.
    const QTableWidgetItem* cell = item(row, column);
    return cell ? cell->text() : QString();
}

void CGridCtrl::SetColumnTitles(const QStringList& titles)
{
    // Adds columns when needed, never removes them.
    if (columnCount() < titles.size())
        setColumnCount(static_cast<int>(titles.size()));
    setHorizontalHeaderLabels(titles);
}

void CGridCtrl::EndEditing()
{
    // Does nothing unless an editor is open.
    if (state() != QAbstractItemView::EditingState)
        return;
    // The commit comes before the close so that the text reaches the cell through setModelData,
    // which also emits CellEdited.
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void CGridCtrl::SetFieldNames(std::function<QString(int row, int column)> fieldName)
{
    m_fieldName = std::move(fieldName);
}

QString CGridCtrl::FieldName(int row, int column) const
{
    // A custom naming function replaces the column title entirely.
    if (m_fieldName)
        return m_fieldName(row, column);
    const QTableWidgetItem* title = horizontalHeaderItem(column);
    return title ? title->text() : QString();
}

void CGridCtrl::SetListMode(bool on)
{
    setSelectionBehavior(on ? QAbstractItemView::SelectRows : QAbstractItemView::SelectItems);
    // A selected row would mark every title.
    horizontalHeader()->setHighlightSections(!on);
}

bool CGridCtrl::GetListMode() const
{
    return selectionBehavior() == QAbstractItemView::SelectRows;
}

void CGridCtrl::ReplaceCell(int row, int column, CGridCell* cell)
{
    // With no old item, the new cell keeps its own defaults; only text, alignment and flags are
    // carried over.
    if (const QTableWidgetItem* old = item(row, column)) {
        cell->setText(old->text());
        cell->setTextAlignment(Qt::Alignment(old->textAlignment()));
        cell->setFlags(old->flags());
    }
    setItem(row, column, cell);
}

void CGridCtrl::SetReadOnly(int row, int column, bool readOnly)
{
    if (CGridCell* cell = GetCell(row, column))
        cell->setFlags(readOnly ? cell->flags() & ~Qt::ItemIsEditable : cell->flags() | Qt::ItemIsEditable);
}

std::vector<int> CGridCtrl::FitColumnWidths(const std::vector<int>& wanted, int available, int minimum)
{
    const int total = std::accumulate(wanted.begin(), wanted.end(), 0);
    // An empty list, or widths that already fit, come back unchanged.
    if (total <= available || wanted.empty())
        return wanted;
    // The narrow columns keep their width; the rest share what is left alike.
    std::vector<int> sorted = wanted;
    std::sort(sorted.begin(), sorted.end());
    int left = available;
    int cap = 0;
    // Example: wanted {50, 100, 200}, available 240. Sorted, 50 ≤ 240/3 = 80, so left becomes 190;
    // then 100 > 190/2 = 95, so cap = 95. The result is {50, 95, 95}, which sums to 240.
    for (std::size_t i = 0; i < sorted.size(); ++i) {
        // Integer division, so a few pixels may remain unused.
        const int share = left / static_cast<int>(sorted.size() - i);
        if (sorted[i] > share) {
            cap = share;
            break;
        }
        left -= sorted[i];
    }
    // The minimum can push the total past the available width.
    cap = std::max(cap, minimum);
    std::vector<int> widths;
    widths.reserve(wanted.size());
    for (int width : wanted)
        widths.push_back(std::min(width, cap));
    return widths;
}

void CGridCtrl::FitColumnsToWidth()
{
    // The last column takes what is left here: the header's own stretch keeps a width below
    // which it does not go.
    if (!m_fitting) {
        m_fitting = true;
        m_stretchLast = horizontalHeader()->stretchLastSection();
        horizontalHeader()->setStretchLastSection(false);
    }
    resizeColumnsToContents();
    m_wantedWidths.clear();
    for (int column = 0; column < columnCount(); ++column)
        m_wantedWidths.push_back(isColumnHidden(column) ? 0 : columnWidth(column));
    ApplyFittedWidths();
}

void CGridCtrl::ApplyFittedWidths()
{
    // Does nothing before FitColumnsToWidth, or after the column count has changed until the next
    // call.
    if (!m_fitting || m_wantedWidths.size() != static_cast<std::size_t>(columnCount()))
        return;
    std::vector<int> shown;
    for (int column = 0; column < columnCount(); ++column)
        if (!isColumnHidden(column))
            shown.push_back(m_wantedWidths[std::size_t(column)]);
    const int available = viewport()->width();
    std::vector<int> widths = FitColumnWidths(shown, available, horizontalHeader()->minimumSectionSize());
    // Example: wanted {50, 60} in 200 pixels fit as they are, and the last column becomes max(60,
    // 200 − 50) = 150.
    if (m_stretchLast && !widths.empty())
        widths.back() = std::max(widths.back(), available - std::accumulate(widths.begin(), widths.end() - 1, 0));
    std::size_t next = 0;
    for (int column = 0; column < columnCount(); ++column)
        if (!isColumnHidden(column))
            setColumnWidth(column, widths[next++]);
}

void CGridCtrl::resizeEvent(QResizeEvent* event)
{
    // The base handling runs first; the fitting then uses the viewport width as it stands
    // afterwards.
    QTableWidget::resizeEvent(event);
    ApplyFittedWidths();
}
