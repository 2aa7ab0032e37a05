#pragma once
// A push button that shows a bitmap of the program's resources with its caption above or
// below it.

#include <QPushButton>
#include <cstdint>

class CBitmapTextButton : public QPushButton
{
public:
    explicit CBitmapTextButton(QWidget* parent = nullptr);

    // Bit 0 set: caption at the bottom and picture at the top; clear: caption at the top
    // and picture at the bottom; 0: no caption.
    std::uint32_t TextPlacement = 0;

    void SetBitmap(unsigned resourceId)
    {
        m_bitmapId = resourceId;
        update();
    }
    unsigned Bitmap() const { return m_bitmapId; }

    // Where the caption and the picture go in a button of that size.
    struct Layout
    {
        QRect content;
        QRect text;
        QPoint picture;
    };
    static Layout LayoutFor(const QRect& item, bool pressed, std::uint32_t placement, const QSize& pictureSize,
                            int textHeight);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    unsigned m_bitmapId = 0;
};
