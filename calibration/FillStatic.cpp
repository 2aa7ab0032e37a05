/*
 * A label that paints the button colour under its text while Fill is non-zero, and takes its size
 * hints from a layout set on it.
 */
#include "FillStatic.h"

#include <QLayout>
#include <QPainter>

CFillStatic::CFillStatic(QWidget* parent) : QLabel(parent)
{
}

void CFillStatic::paintEvent(QPaintEvent* event)
{
    if (Fill) {
        QPainter painter(this);
        // Filled before QLabel paints, so the text lies on top.
        painter.fillRect(rect(), palette().color(QPalette::Button));
    }
    QLabel::paintEvent(event);
}

QSize CFillStatic::sizeHint() const
{
    return layout() ? layout()->sizeHint() : QLabel::sizeHint();
}

QSize CFillStatic::minimumSizeHint() const
{
    return layout() ? layout()->minimumSize() : QLabel::minimumSizeHint();
}
