#pragma once
// The table of the pages: a table widget whose cells are CGridCell and whose in-place
// editor is a CGridCellEdit with the cell's restrictions (a combo box for a CGridCellCombo).
// The first character typed on a cell opens the editor and is filtered like every later one.
// Every editor that takes typed text is a field under the gate of CFieldTextValidator.

#include <QTableWidget>
#include <functional>
#include <vector>

#include "GridCell.h"

class QLineEdit;

class CGridCtrl : public QTableWidget
{
    Q_OBJECT
public:
    explicit CGridCtrl(int rows = 0, int columns = 0, QWidget* parent = nullptr);

    // The cell at row, column; made (empty) when it has none yet. nullptr outside the grid.
    CGridCell* GetCell(int row, int column);
    void SetItemText(int row, int column, const QString& text);
    QString GetItemText(int row, int column) const;
    void SetColumnTitles(const QStringList& titles);
    // Cells that cannot be edited (computed results).
    void SetReadOnly(int row, int column, bool readOnly);
    // Takes over the text of a cell that is being edited and closes its editor.
    void EndEditing();
    // Sizes the shown columns to their contents and, where they are wider together than the
    // grid, cuts the widest down to one width so that every column stays in view; the last
    // one takes what is left. Kept so when the grid is resized, until the next call.
    void FitColumnsToWidth();
    // The widths that keep every column in view: the wanted ones where they fit together,
    // else the widest cut to one width (at least minimum) so that they fill what is there.
    static std::vector<int> FitColumnWidths(const std::vector<int>& wanted, int available, int minimum);

    // The name a refusal of a cell's text gives the cell: by default its column's title.
    void SetFieldNames(std::function<QString(int row, int column)> fieldName);
    QString FieldName(int row, int column) const;

    // List mode: a click selects the whole row.
    void SetListMode(bool on);
    bool GetListMode() const;
    // Makes the cell one of another kind (CGridCellCombo), keeping its text and format.
    template <typename Cell>
    Cell* SetCellType(int row, int column)
    {
        if (row < 0 || column < 0 || row >= rowCount() || column >= columnCount())
            return nullptr;
        auto* cell = new Cell;
        ReplaceCell(row, column, cell);
        return cell;
    }

Q_SIGNALS:
    // The user ended a cell edit and the cell holds the new text.
    void CellEdited(int row, int column);
    // A text cell's in-place editor was made, before it shows the cell's text; it is under the
    // gate already, with the cell's width.
    void TextEditorCreated(QLineEdit* editor, int row, int column);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ReplaceCell(int row, int column, CGridCell* cell);
    void ApplyFittedWidths();

    // The contents' widths of the columns FitColumnsToWidth keeps in view.
    std::vector<int> m_wantedWidths;
    std::function<QString(int row, int column)> m_fieldName;
    bool m_fitting = false;
    bool m_stretchLast = false;
};
