#pragma once
// The table of the pages: a table widget whose cells are CGridCell and whose in-place
// editor is a CGridCellEdit with the cell's restrictions. The first character typed on a
// cell opens the editor and is filtered like every later one.

#include <QTableWidget>

#include "GridCell.h"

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
};
