/*
 * Sets up a frameless numeric edit and copies one cell's alignment and input restrictions into it.
 */
#include "GridCellEdit.h"

#include "GridCell.h"

CGridCellEdit::CGridCellEdit(QWidget* parent) : CNumericEdit(parent)
{
    setFrame(false);
}

void CGridCellEdit::ApplyCell(const CGridCell& cell)
{
    const Qt::Alignment format = Qt::Alignment(cell.textAlignment()) & Qt::AlignHorizontal_Mask;
    // Only the horizontal part is used: right wins over centre, and anything else becomes left.
    setAlignment((format & Qt::AlignRight)     ? Qt::AlignRight
                 : (format & Qt::AlignHCenter) ? Qt::AlignHCenter
                                               : Qt::AlignLeft);
    // The modes are only switched on here, so a mode that was already on stays on; the maximum
    // length is always set, and 0 means no limit.
    if (cell.GetIntegerMode())
        SetIntegerMode(true);
    if (cell.GetDecimalMode())
        SetDecimalMode(true, true);
    SetMaxLength(cell.GetMaxLength());
}
