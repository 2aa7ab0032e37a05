/*
 * An icon list that answers tooltip requests with an HTML tip window, created on first use, and
 * paints its items through a private delegate. viewportEvent sends each tooltip event to
 * OnToolTipText. That method finds the item under the mouse, builds its text with DefaultTipText
 * and shows the tip anchored at the mouse's global position. When no item is hit, the event goes
 * on to QListWidget.
 */
#include "HtmlTipListCtrl.h"

#include <QApplication>
#include <QHelpEvent>
#include <QPainter>
#include <QStyledItemDelegate>

#include "ResourceStrings.h"

namespace {

// Selected items keep the highlight colours without the style's own selection painting
// and get a dark blue frame around their picture; unselected ones a white frame.
class CTipListDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        // The option is copied so that the selection state and colours can change for this one
        // item without touching the caller's option.
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QWidget* widget = item.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        // The style's rectangle for the item's picture, shrunk by one pixel on each side; both
        // frames use this same rectangle.
        const QRect iconFrame =
            style->subElementRect(QStyle::SE_ItemViewItemDecoration, &item, widget).adjusted(1, 1, -1, -1);
        // The white frame is drawn first, under the item; a selected item gets the blue frame
        // drawn over it afterwards.
        DrawFrame(painter, iconFrame, Qt::white);
        const bool selected = item.state & QStyle::State_Selected;
        if (selected) {
            // Clearing State_Selected stops the style from painting its own selection, while the
            // highlight brush and highlighted-text colour keep the look of a selected item.
            item.state &= ~QStyle::State_Selected;
            item.backgroundBrush = item.palette.brush(QPalette::Highlight);
            item.palette.setColor(QPalette::Text, item.palette.color(QPalette::HighlightedText));
        }
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, widget);
        if (selected)
            DrawFrame(painter, iconFrame, QColor(0, 0, 200));
    }

private:
    static void DrawFrame(QPainter* painter, const QRect& rect, const QColor& color)
    {
        // save and restore keep the frame's pen and brush from reaching whatever the painter draws
        // next.
        painter->save();
        painter->setPen(QPen(color, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect);
        painter->restore();
    }
};

} // namespace

void RegisterHtmlControlsStrings()
{
    BuiltinStringTable().Set(
        IDS_HTML_TIP_MORE_INFORMATION,
        QString::fromUtf8("Für weitere Informationen zum Gerät, klicken Sie mit der rechen Maustaste."));
}

CHtmlTipListCtrl::CHtmlTipListCtrl(QWidget* parent) : QListWidget(parent)
{
    setViewMode(QListView::IconMode);
    setItemDelegate(new CTipListDelegate(this));
}

QString CHtmlTipListCtrl::DefaultTipText(const QString& itemText)
{
    return QStringLiteral("<b><font color='#2184FF'>") + itemText + QStringLiteral("</font></b>\n\n") +
           LoadResString(IDS_HTML_TIP_MORE_INFORMATION);
}

bool CHtmlTipListCtrl::OnToolTipText(QHelpEvent* event)
{
    const QListWidgetItem* item = itemAt(event->pos());
    // The point must also lie inside the item's visual rectangle; on false, viewportEvent hands
    // the event on to QListWidget.
    if (!item || !visualItemRect(item).contains(event->pos()))
        return false;
    // The tip window is created on the first request and kept for the list's lifetime.
    if (!m_toolTip.Exists())
        m_toolTip.Create(this);
    // The anchor is the mouse's global position, so the tip's lower right corner lands there;
    // extra is 0.
    m_toolTip.ShowTip({event->globalPos().x(), event->globalPos().y(), DefaultTipText(item->text()), 0});
    return true;
}

bool CHtmlTipListCtrl::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && OnToolTipText(static_cast<QHelpEvent*>(event))) {
        event->accept();
        return true;
    }
    return QListWidget::viewportEvent(event);
}
