#pragma once
// The HTML text surface on a QPainter: real fonts of the painter's device.

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <optional>
#include <vector>

#include "HtmlTextSurface.h"

class CHtmlPainterSurface : public IHtmlTextSurface
{
public:
    explicit CHtmlPainterSurface(QPainter& painter);

    double LogicalDpiX() const override;
    double LogicalDpiY() const override;
    int DeviceWidth() const override;
    int DeviceHeight() const override;
    int DeviceWidthMM() const override;
    int DeviceHeightMM() const override;

    void SelectFont(const HtmlFontDescription& font) override;
    HtmlFontMetrics FontMetrics() const override;
    int TextWidth(const QString& text) const override;
    void SetTextColor(COLORREF color) override;
    void DrawText(int x, int baseline, const QString& text) override;

    void SetClipRect(const HtmlRect& rect) override;
    void RestoreClip() override;
    QString MetricsKey() const override;

    static QFont MakeFont(const HtmlFontDescription& font);

private:
    // A font once selected, kept with its metrics: tags switch back and forth between a
    // few fonts, and a kept font finds its glyphs without looking it up again.
    struct KeptFont
    {
        HtmlFontDescription description;
        QFont font;
        QFontMetrics metrics;
        HtmlFontMetrics htmlMetrics;
    };

    QPainter& m_painter;
    std::vector<KeptFont> m_fonts;
    QFontMetrics m_metrics;
    HtmlFontMetrics m_htmlMetrics;
    // The font and colour last selected: lines and tags select the same ones again and again.
    // Nothing else changes the painter's font or pen while the surface draws on it.
    std::optional<HtmlFontDescription> m_selected;
    std::optional<COLORREF> m_color;
    bool m_clipSaved = false;
};
