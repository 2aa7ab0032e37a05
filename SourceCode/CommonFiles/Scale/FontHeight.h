#pragma once
// Font fitting: the font height whose ascent best matches a wanted text size on a device,
// so that text extents come out in the device's units (1/100 mm for the scale renderers).

#include <string>

class QFont;
class QPaintDevice;

// Measures fonts on one output device.
class ITextMeasure
{
public:
    virtual ~ITextMeasure() = default;
    // Tells devices apart whose fonts measure differently (the resolution).
    virtual std::string DeviceKey() const = 0;
    // The ascent of the font of that name and height (a positive height is the cell height,
    // a negative one the character height); false when no such font can be made.
    virtual bool FontAscent(const std::string& fontName, int height, int escapement, int* ascent) = 0;
    // The width of a Windows-1252 text in that font.
    virtual int TextWidth(const std::string& fontName, int height, const std::string& text) = 0;
};

// The best height for an ascent of |size| (positive sizes search positive heights, negative
// ones negative heights); 0 without a device, for size 0, or when a font cannot be made.
// Answers are kept per device, font name and size for the life of the process.
int FitFontHeight(ITextMeasure* device, int size, int escapement, const std::string& fontName);
// Forgets every kept answer (tests).
void ClearFontHeightCache();

// Qt fonts measured on a paint device; heights are pixel sizes of that device.
class CQtTextMeasure : public ITextMeasure
{
public:
    // Without a device: an image of screen resolution.
    explicit CQtTextMeasure(const QPaintDevice* device = nullptr);

    std::string DeviceKey() const override;
    bool FontAscent(const std::string& fontName, int height, int escapement, int* ascent) override;
    int TextWidth(const std::string& fontName, int height, const std::string& text) override;

    // The Qt font of a height as FontAscent and TextWidth take it.
    QFont MakeFont(const std::string& fontName, int height) const;

private:
    const QPaintDevice* m_device;
    int m_dpiX;
    int m_dpiY;
};

// The measure of the "DISPLAY" context: a screen-resolution image, one per process.
CQtTextMeasure& ScreenTextMeasure();
