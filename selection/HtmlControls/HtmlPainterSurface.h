#pragma once
// The HTML text surface on a QPainter: real fonts of the painter's device.

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <optional>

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
    QPainter& m_painter;
    QFontMetrics m_metrics;
    // The font last selected: lines and tags select the same one again and again.
    std::optional<HtmlFontDescription> m_selected;
    bool m_clipSaved = false;
};
