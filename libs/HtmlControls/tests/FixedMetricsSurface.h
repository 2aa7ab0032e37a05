#pragma once
// A text surface with fixed metrics, so layouts can be checked to the pixel: every
// character is |height| / 2 wide (one more in bold), ascent |height|, descent |height| / 4,
// italic fonts have an overhang of 2. Drawn pieces are recorded.

#include <vector>

#include "HtmlTextSurface.h"

struct DrawnPiece
{
    int x = 0;
    int baseline = 0;
    QString text;
    HtmlFontDescription font;
    COLORREF color = 0;
};

class CFixedMetricsSurface : public IHtmlTextSurface
{
public:
    double LogicalDpiX() const override { return 96.0; }
    double LogicalDpiY() const override { return 96.0; }
    int DeviceWidth() const override { return 1920; }
    int DeviceHeight() const override { return 1080; }
    int DeviceWidthMM() const override { return 508; }
    int DeviceHeightMM() const override { return 286; }

    void SelectFont(const HtmlFontDescription& font) override { m_font = font; }
    HtmlFontMetrics FontMetrics() const override;
    int TextWidth(const QString& text) const override;
    void SetTextColor(COLORREF color) override { m_color = color; }
    void DrawText(int x, int baseline, const QString& text) override;
    void SetClipRect(const HtmlRect& rect) override { clips.push_back(rect); }
    void RestoreClip() override { ++restoredClips; }
    QString MetricsKey() const override { return QStringLiteral("fixed"); }

    static int CharacterWidth(const HtmlFontDescription& font);

    std::vector<DrawnPiece> pieces;
    std::vector<HtmlRect> clips;
    int restoredClips = 0;

private:
    HtmlFontDescription m_font;
    COLORREF m_color = 0;
};
