/*
 * Implements the HTML text surface on a QPainter: sizes and resolutions come from the painter's
 * paint device, fonts are built from their descriptions once and kept with their metrics, and
 * repeated font and colour selections are skipped. A clip is set inside a painter save and undone
 * by restore, after which the remembered font and colour are dropped, since the painter's earlier
 * ones are back.
 */
#include "HtmlPainterSurface.h"

#include <QPaintDevice>
#include <algorithm>
#include <cstdlib>

// Until the first SelectFont the metrics are those of the painter's current font; overhang is
// always 0 on this surface.
CHtmlPainterSurface::CHtmlPainterSurface(QPainter& painter)
    : m_painter(painter),
      m_metrics(painter.font(), painter.device()), m_htmlMetrics{m_metrics.ascent(), m_metrics.descent(),
                                                                 m_metrics.height(), 0}
{
}

double CHtmlPainterSurface::LogicalDpiX() const
{
    return m_painter.device()->logicalDpiX();
}
double CHtmlPainterSurface::LogicalDpiY() const
{
    return m_painter.device()->logicalDpiY();
}
int CHtmlPainterSurface::DeviceWidth() const
{
    return m_painter.device()->width();
}
int CHtmlPainterSurface::DeviceHeight() const
{
    return m_painter.device()->height();
}
int CHtmlPainterSurface::DeviceWidthMM() const
{
    return m_painter.device()->widthMM();
}
int CHtmlPainterSurface::DeviceHeightMM() const
{
    return m_painter.device()->heightMM();
}

QFont CHtmlPainterSurface::MakeFont(const HtmlFontDescription& font)
{
    QFont result(font.faceName);
    // Heights may come negative; the absolute value is the pixel size, at least 1, so -16 gives 16
    // pixels.
    result.setPixelSize(std::max(1, std::abs(font.height)));
    // Clamped to QFont's weight range of 1 to 1000, where 700 is bold.
    result.setWeight(static_cast<QFont::Weight>(std::clamp(font.weight, 1, 1000)));
    result.setItalic(font.italic);
    result.setUnderline(font.underline);
    result.setStrikeOut(font.strikeOut);
    return result;
}

void CHtmlPainterSurface::SelectFont(const HtmlFontDescription& font)
{
    if (m_selected == font)
        return;
    m_selected = font;
    auto kept = std::find_if(m_fonts.begin(), m_fonts.end(),
                             [&font](const KeptFont& known) { return known.description == font; });
    if (kept == m_fonts.end()) {
        const QFont qfont = MakeFont(font);
        const QFontMetrics metrics(qfont, m_painter.device());
        m_fonts.push_back({font, qfont, metrics, {metrics.ascent(), metrics.descent(), metrics.height(), 0}});
        // Taken after push_back, which may move the elements.
        kept = m_fonts.end() - 1;
    }
    m_painter.setFont(kept->font);
    m_metrics = kept->metrics;
    m_htmlMetrics = kept->htmlMetrics;
}

HtmlFontMetrics CHtmlPainterSurface::FontMetrics() const
{
    return m_htmlMetrics;
}

int CHtmlPainterSurface::TextWidth(const QString& text) const
{
    return m_metrics.horizontalAdvance(text);
}

void CHtmlPainterSurface::SetTextColor(COLORREF color)
{
    if (m_color == color)
        return;
    m_color = color;
    m_painter.setPen(QColor(GetRValue(color), GetGValue(color), GetBValue(color)));
}

void CHtmlPainterSurface::DrawText(int x, int baseline, const QString& text)
{
    m_painter.drawText(QPoint(x, baseline), text);
}

QString CHtmlPainterSurface::MetricsKey() const
{
    // Resolutions and pixel ratio: when they change, the renderer drops the text widths it has
    // cached.
    const QPaintDevice* device = m_painter.device();
    return QStringLiteral("painter %1 %2 %3")
        .arg(device->logicalDpiX())
        .arg(device->logicalDpiY())
        .arg(device->devicePixelRatioF());
}

void CHtmlPainterSurface::SetClipRect(const HtmlRect& rect)
{
    // Saved before clipping so that restore brings back the previous clip; IntersectClip keeps any
    // clip already set.
    m_painter.save();
    m_clipSaved = true;
    m_painter.setClipRect(QRect(rect.left, rect.top, rect.Width(), rect.Height()), Qt::IntersectClip);
}

void CHtmlPainterSurface::RestoreClip()
{
    if (m_clipSaved) {
        m_painter.restore();
        m_clipSaved = false;
        // The painter has its font and pen from before the clip again.
        m_selected.reset();
        m_color.reset();
    }
}
