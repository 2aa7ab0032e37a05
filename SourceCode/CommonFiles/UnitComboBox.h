#pragma once
// The combo box of the unit lists. Units that the order's electric output signal does
// not accept (device database) are drawn in red; user-defined units (negative item data)
// are never in the device tables, so they are red whenever the output signal restricts
// units. Item data: the unit id, or the top bit alone for a user-defined unit (the item
// carries the unit itself, CUnitComboSet).

#include <QColor>
#include <QComboBox>

class CUnitComboBox : public QComboBox
{
public:
    explicit CUnitComboBox(QWidget* parent = nullptr);

    // QuantityKind of the units (the flow combo keeps 1 for mass flows too); 0 until the
    // page sets it.
    int Kind = 0;

    // The item data at index (0 for an invalid index).
    int ItemData(int index) const;
    // False when the order has an output signal that does not accept the item's unit.
    bool IsItemAllowed(int index) const;
    // The colour the item's text is drawn in: red for a refused unit, else the palette's.
    QColor ItemTextColor(int index, bool selected) const;
    // Items are as high as the text "kg/m³|" in the control's font.
    int ItemHeight() const;

    static constexpr QRgb kRefusedUnitColor = qRgb(255, 50, 50);

protected:
    void paintEvent(QPaintEvent* event) override;
};
