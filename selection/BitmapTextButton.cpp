/*
 * Paints a push button as a style bevel with a resource bitmap and a one-line caption inside a
 * small margin, the caption at the top or bottom and the picture at the other edge. paintEvent
 * draws the bevel without text or icon, then asks the static LayoutFor where the caption band and
 * the picture go and draws both itself. Because LayoutFor takes only sizes and flags, the geometry
 * can be checked without painting.
 */
#include "BitmapTextButton.h"

#include <QPainter>
#include <QStyleOptionButton>
#include <QStylePainter>

#include "ResourceData.h"

CBitmapTextButton::CBitmapTextButton(QWidget* parent) : QPushButton(parent)
{
}

CBitmapTextButton::Layout CBitmapTextButton::LayoutFor(const QRect& item, bool pressed, std::uint32_t placement,
                                                       const QSize& pictureSize, int textHeight)
{
    Layout layout;
    // The content is inset 2 pixels left and top and 3 right and bottom; for item 0,0 100x50 it is
    // 95x45 at (2,2), and when pressed it moves to (3,3).
    layout.content = item.adjusted(2, 2, -3, -3);
    if (pressed)
        layout.content.translate(1, 1);
    const QRect& content = layout.content;
    const bool textAtBottom = placement & 1;
    // With textHeight 15 and content bottom 46, the band covers rows 32 to 46 and ends on the
    // content's last row.
    layout.text = textAtBottom ? QRect(content.left(), content.bottom() - textHeight + 1, content.width(), textHeight)
                               : QRect(content.left(), content.top(), content.width(), textHeight);
    // Content width 95 and picture width 32 give x 31; a picture wider than the content gets a
    // negative x and is cut by the clip.
    const int x = (content.width() - pictureSize.width()) / 2;
    layout.picture = textAtBottom ? QPoint(content.left() + x, content.top())
                                  : QPoint(content.left() + x, content.bottom() + 1 - pictureSize.height());
    return layout;
}

void CBitmapTextButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionButton option;
    initStyleOption(&option);
    // Text and icon are cleared so the style draws only the bevel; the caption and picture are
    // drawn below.
    option.text.clear();
    option.icon = QIcon();
    const bool pressed = isDown();
    if (pressed)
        option.state |= QStyle::State_Sunken;
    painter.drawControl(QStyle::CE_PushButtonBevel, option);

    const QImage picture = m_bitmapId != 0 ? LoadBitmapResource(m_bitmapId) : QImage();
    const Layout layout = LayoutFor(rect(), pressed, TextPlacement, picture.size(), fontMetrics().height());
    // Keeps caption and picture inside the margin even when they overlap or are too large.
    painter.setClipRect(layout.content);
    if (TextPlacement != 0) {
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.drawText(layout.text, Qt::AlignHCenter | Qt::AlignVCenter | Qt::TextSingleLine, text());
    }
    // A bitmap that does not load is left out.
    if (!picture.isNull())
        painter.drawImage(layout.picture, picture);
}
