#pragma once
// What the HTML text renderer needs of a drawing target: fonts, measuring, drawing at a
// baseline and clipping. The painter surface draws with Qt; tests use fixed metrics.

#include <QString>

#include "WinTypes.h"

// A rectangle by its edges, right and bottom exclusive (as the renderer's line table).
struct HtmlRect
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool Contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
    bool operator==(const HtmlRect&) const = default;
};

// The font part of the text state: height in logical units, negative = character height.
struct HtmlFontDescription
{
    int height = -12;
    int weight = 400;
    bool italic = false;
    bool underline = false;
    bool strikeOut = false;
    QString faceName = QStringLiteral("Arial");

    bool operator==(const HtmlFontDescription&) const = default;
};

struct HtmlFontMetrics
{
    int ascent = 0;
    int descent = 0;
    int height = 0;
    // Extra width a synthesised italic or bold needs beyond the advance of its characters.
    int overhang = 0;
};

class IHtmlTextSurface
{
public:
    virtual ~IHtmlTextSurface() = default;

    // -1 where the y axis points up.
    virtual int YDirection() const { return 1; }
    virtual double LogicalDpiX() const = 0;
    virtual double LogicalDpiY() const = 0;
    // Size of the whole output in pixels and in millimetres.
    virtual int DeviceWidth() const = 0;
    virtual int DeviceHeight() const = 0;
    virtual int DeviceWidthMM() const = 0;
    virtual int DeviceHeightMM() const = 0;

    virtual void SelectFont(const HtmlFontDescription& font) = 0;
    virtual HtmlFontMetrics FontMetrics() const = 0;
    virtual int TextWidth(const QString& text) const = 0;
    virtual void SetTextColor(COLORREF color) = 0;
    // Draws with the selected font and text colour, the text's baseline at y.
    virtual void DrawText(int x, int baseline, const QString& text) = 0;

    virtual void SetClipRect(const HtmlRect& rect) = 0;
    virtual void RestoreClip() = 0;

    // Surfaces with the same key measure every text in every font alike, so widths
    // measured on one hold for the other.
    virtual QString MetricsKey() const = 0;
};
