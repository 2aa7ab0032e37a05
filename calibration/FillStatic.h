#pragma once
// A static control that fills its area with the colour of dialog faces, whatever the
// window behind it paints (the device page's picture frame).

#include <QLabel>

class CFillStatic : public QLabel
{
    Q_OBJECT
public:
    explicit CFillStatic(QWidget* parent = nullptr);

    // 1: the area is filled; 0: nothing is painted behind the text.
    int Fill = 1;

    // With a layout (controls standing on the area) the size is the layout's.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
