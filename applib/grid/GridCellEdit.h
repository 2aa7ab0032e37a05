#pragma once
// The in-place editor of a grid cell: a numeric edit that takes the cell's restrictions
// and alignment. Tab, Enter and Escape end the edit as the grid knows them (Escape keeps
// the text the edit started with).

#include "NumericEdit.h"

class CGridCell;

class CGridCellEdit : public CNumericEdit
{
    Q_OBJECT
public:
    explicit CGridCellEdit(QWidget* parent = nullptr);

    // Alignment from the cell's format, then its integer and decimal modes (comma and
    // point both accepted) and its maximum length.
    void ApplyCell(const CGridCell& cell);
};
