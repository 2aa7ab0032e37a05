#pragma once
// Draws or measures a short text in a small subset of HTML (b, i, u, s, br, p align,
// a href, font size/color/face), wrapping words at the right edge of a rectangle and
// remembering where each link was drawn so the owner can hit-test the mouse.

#include <QHash>
#include <QRegion>
#include <QString>
#include <vector>

#include "HtmlTextSurface.h"

// The unit that tags save and restore.
struct HtmlTextState
{
    HtmlFontDescription font;
    COLORREF color = 0;
    // 0 left, 2 right, 6 centred.
    int align = 0;
};

struct HtmlTextLine
{
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int baseline = 0;
};

struct HtmlLink
{
    QRegion region;
    QString target;
};

class CHtmlTextRenderer
{
public:
    static constexpr int AlignLeft = 0;
    static constexpr int AlignRight = 2;
    static constexpr int AlignCenter = 6;

    explicit CHtmlTextRenderer(const QString& text = QString());

    void SetText(const QString& text);
    const QString& Text() const { return m_text; }

    // Draws into rect; with measureOnly, lays out for rect's width and returns the size
    // used in rect (0, 0, widest line, height of all lines). (0, 0, 0, 0) measures against
    // the whole device.
    void Render(IHtmlTextSurface* surface, HtmlRect& rect, bool measureOnly);

    int HitTestLink(int x, int y) const;
    HtmlLink GetLink(int index) const;
    int LinkCount() const { return static_cast<int>(m_links.size()); }

    void SetZoom(double zoom) { m_zoom = zoom; }
    double GetZoom() const { return m_zoom; }
    void SetPhysicalResolution(bool on) { m_physicalResolution = on; }

    const std::vector<HtmlTextLine>& Lines() const { return m_lines; }
    COLORREF AnchorColor() const { return m_anchorColor; }
    const HtmlTextState& State() const { return m_state; }

    // "r,g,b" as the anchor colour setting holds it; magenta when there are fewer than two commas.
    static COLORREF ParseAnchorColor(const QString& text);
    static COLORREF ReadAnchorColor();

private:
    void RunPass(bool measuring);
    void HandleTag(const QString& tag);
    void LayOutPlainText(QString text);
    void OutputPiece(const QString& piece, int width);
    int PieceWidth(const QString& piece);
    void SelectStateFont();
    void OpenLine();
    void EndLine();
    void NewFont();
    void SelectColor();
    void SaveState();
    void RestoreState();
    int FontHeight(double points) const;
    static QString AttributeValue(const QString& tag, const QString& name, bool* found);

    QString m_text;
    HtmlTextState m_state;
    std::vector<HtmlTextState> m_savedStates;
    std::vector<HtmlTextLine> m_lines;
    std::vector<HtmlLink> m_links;
    int m_lineIndex = -1;
    int m_yDirection = 1;
    bool m_measuring = false;
    HtmlRect m_rect;
    IHtmlTextSurface* m_surface = nullptr;
    int m_widestLine = 0;
    int m_y = 0;
    bool m_linkOpen = false;
    QRegion m_linkRegion;
    QString m_linkTarget;
    bool m_collectLinks = false;
    COLORREF m_anchorColor;
    bool m_lineOpen = false;
    int m_lineHeight = 0;
    int m_lineAscent = 0;
    int m_x = 0;
    int m_baseline = 0;
    // Widths of the text's pieces per font, kept from one render to the next while the text
    // and the surface's metrics stay: every pass measures the same pieces again, and
    // shaping a text is most of a render's time.
    std::vector<std::pair<HtmlFontDescription, QHash<QString, int>>> m_widths;
    QString m_widthsMetricsKey;
    size_t m_widthFont = 0;
    double m_zoom = 1.0;
    double m_resolutionX = 72.0;
    double m_resolutionY = 72.0;
    bool m_physicalResolution = false;
};
