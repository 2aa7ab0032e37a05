/*
 * clone copies the options and the style with the base cell, so a copied item remains a combo
 * cell.
 */
#include "GridCellCombo.h"

CGridCellCombo::CGridCellCombo(const QString& text) : CGridCell(text)
{
}

QTableWidgetItem* CGridCellCombo::clone() const
{
    return new CGridCellCombo(*this);
}
