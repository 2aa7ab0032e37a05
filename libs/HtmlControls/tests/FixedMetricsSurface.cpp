/*
 * Example of the fixed metrics: a bold font of height -12 gives characters 7 wide, so "abc"
 * measures 21. Its metrics are ascent 12, descent 3 and height 15.
 */
#include "FixedMetricsSurface.h"

#include <cstdlib>

int CFixedMetricsSurface::CharacterWidth(const HtmlFontDescription& font)
{
    return std::abs(font.height) / 2 + (font.weight >= 700 ? 1 : 0);
}

HtmlFontMetrics CFixedMetricsSurface::FontMetrics() const
{
    const int size = std::abs(m_font.height);
    return {size, size / 4, size + size / 4, m_font.italic ? 2 : 0};
}

int CFixedMetricsSurface::TextWidth(const QString& text) const
{
    return static_cast<int>(text.size()) * CharacterWidth(m_font);
}

void CFixedMetricsSurface::DrawText(int x, int baseline, const QString& text)
{
    pieces.push_back({x, baseline, text, m_font, m_color});
}
