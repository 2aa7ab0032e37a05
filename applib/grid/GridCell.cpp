/*
 * clone copies the whole cell, restrictions included, so the grid's prototype keeps producing
 * CGridCell items.
 */
#include "GridCell.h"

CGridCell::CGridCell(const QString& text) : QTableWidgetItem(text, QTableWidgetItem::UserType)
{
}

QTableWidgetItem* CGridCell::clone() const
{
    return new CGridCell(*this);
}
