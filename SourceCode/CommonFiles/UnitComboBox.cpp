/*
 * Colours each entry of a unit list, and the text of the closed combo, by whether the order's
 * output signal accepts that unit, and gives every list row the same height. The delegate set in
 * the constructor asks the combo for each row's colour and height; paintEvent asks for the colour
 * of the current item. Both paths go through ItemTextColor and IsItemAllowed, which read
 * g_orderDocument and g_osrDb each time a row is painted.
 */
#include "UnitComboBox.h"

#include <QAbstractItemView>
#include <QPainter>
#include <QStylePainter>
#include <QStyledItemDelegate>

#include "DeviceDatabase.h"
#include "OrderDocument.h"

namespace {

// Draws the list items in the colour the combo box chooses and with its item height.
class CUnitItemDelegate : public QStyledItemDelegate
{
public:
    // The combo is also the delegate's QObject parent, so the delegate is deleted with it and
    // m_combo stays valid for as long as the delegate lives.
    explicit CUnitItemDelegate(CUnitComboBox* combo) : QStyledItemDelegate(combo), m_combo(combo) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem itemOption(option);
        initStyleOption(&itemOption, index);
        // Text and HighlightedText get the same colour, so a refused unit stays red on a
        // highlighted row; an allowed unit keeps the palette colour that matches its selection
        // state.
        const bool selected = option.state & QStyle::State_Selected;
        const QColor color = m_combo->ItemTextColor(index.row(), selected);
        itemOption.palette.setColor(QPalette::Text, color);
        itemOption.palette.setColor(QPalette::HighlightedText, color);
        QStyledItemDelegate::paint(painter, itemOption, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        size.setHeight(m_combo->ItemHeight());
        return size;
    }

private:
    CUnitComboBox* m_combo;
};

} // namespace

CUnitComboBox::CUnitComboBox(QWidget* parent) : QComboBox(parent)
{
    setItemDelegate(new CUnitItemDelegate(this));
}

int CUnitComboBox::ItemData(int index) const
{
    if (index < 0 || index >= count())
        return 0;
    return itemData(index).toInt();
}

bool CUnitComboBox::IsItemAllowed(int index) const
{
    const int outputSignalId = g_orderDocument.Device.OutputSignalId;
    // With no output signal (an id of 0 or less), or an index outside the list (-1 when nothing is
    // selected), the unit counts as allowed and is not drawn red.
    if (outputSignalId <= 0 || index < 0 || index >= count())
        return true;
    return g_osrDb.IsUnitAllowed(outputSignalId, Kind, ItemData(index), false);
}

QColor CUnitComboBox::ItemTextColor(int index, bool selected) const
{
    if (!IsItemAllowed(index))
        return QColor(kRefusedUnitColor);
    return palette().color(selected ? QPalette::HighlightedText : QPalette::Text);
}

int CUnitComboBox::ItemHeight() const
{
    return fontMetrics().boundingRect(QString::fromUtf8("kg/m³|")).height();
}

void CUnitComboBox::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With no selection, currentIndex() is -1, which IsItemAllowed treats as allowed, so the box
    // text keeps the palette colour.
    const QColor color = ItemTextColor(currentIndex(), false);
    option.palette.setColor(QPalette::ButtonText, color);
    option.palette.setColor(QPalette::Text, color);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
