#include "FillStatic.h"

#include <QPainter>

CFillStatic::CFillStatic(QWidget* parent) : QLabel(parent)
{
}

void CFillStatic::paintEvent(QPaintEvent* event)
{
    if (Fill) {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::Button));
    }
    QLabel::paintEvent(event);
}
