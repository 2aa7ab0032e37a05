#pragma once
// A grid cell edited with a combo box of given options instead of the numeric edit.

#include <QStringList>

#include "GridCell.h"

class CGridCellCombo : public CGridCell
{
public:
    enum class Style {
        DropDown,     // the options or any typed text
        DropDownList, // only the options
    };

    explicit CGridCellCombo(const QString& text = QString());
    // Takes over text, format and flags of another cell.
    explicit CGridCellCombo(const QTableWidgetItem& other) : CGridCell(other) {}

    void SetOptions(const QStringList& options) { m_options = options; }
    const QStringList& GetOptions() const { return m_options; }
    void SetStyle(Style style) { m_style = style; }
    Style GetStyle() const { return m_style; }

    QTableWidgetItem* clone() const override;

private:
    QStringList m_options;
    Style m_style = Style::DropDown;
};
