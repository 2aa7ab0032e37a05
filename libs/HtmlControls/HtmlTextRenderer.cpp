/*
 * Lays out and draws a small HTML subset on an IHtmlTextSurface: br, b, i, u, s, p with align,
 * font with size, color and face, and a with href. Render runs a measuring pass that records each
 * line's left, top, bottom and baseline, then, unless only measuring, a drawing pass that places
 * text at those positions and collects link regions. Opening tags push the formatting state and
 * closing tags pop it. Text widths are cached per font and piece until the text or the surface's
 * metrics key changes.
 */
#include "HtmlTextRenderer.h"

#include <QGuiApplication>
#include <QPalette>
#include <algorithm>
#include <cmath>

#include "HtmlColor.h"
#include "NumberText.h"
#include "Registry.h"

namespace {

const QString AnchorColorKey = QStringLiteral("Software\\Microsoft\\Internet Explorer\\Settings");
const QString AnchorColorValue = QStringLiteral("Anchor Color");
// Used when the setting is missing or holds fewer than two commas.
constexpr COLORREF DefaultAnchorColor = RGB(255, 0, 255);

// The leading number of a text as C's atoi reads it: blanks, a sign, digits; 0 without.
int LeadingNumber(const QString& text)
{
    return LeadingInt(text.toLatin1().toStdString());
}

COLORREF WindowTextColor()
{
    // Without a GUI application there is no palette, so text starts black.
    if (!qGuiApp)
        return RGB(0, 0, 0);
    const QColor color = QGuiApplication::palette().color(QPalette::WindowText);
    return RGB(static_cast<BYTE>(color.red()), static_cast<BYTE>(color.green()), static_cast<BYTE>(color.blue()));
}

} // namespace

// The anchor colour is read once here, and the palette's text colour becomes the starting state of
// every render.
CHtmlTextRenderer::CHtmlTextRenderer(const QString& text) : m_text(text), m_anchorColor(ReadAnchorColor())
{
    m_state.color = WindowTextColor();
}

void CHtmlTextRenderer::SetText(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_widths.clear();
}

COLORREF CHtmlTextRenderer::ParseAnchorColor(const QString& setting)
{
    // Only the first 64 characters count. The parts before the first comma, between the first and
    // last, and after the last are each read like atoi and cut to a byte: "1,2,3,4" gives 1, 2 and
    // 4, and 300 becomes 44.
    const QString text = setting.left(64);
    const qsizetype first = text.indexOf(u',');
    const qsizetype last = text.lastIndexOf(u',');
    if (first < 0 || first == last)
        return DefaultAnchorColor;
    auto part = [](int value) { return static_cast<BYTE>(value); };
    return RGB(part(LeadingNumber(text.left(first))), part(LeadingNumber(text.mid(first + 1, last - first - 1))),
               part(LeadingNumber(text.mid(last + 1))));
}

COLORREF CHtmlTextRenderer::ReadAnchorColor()
{
    const auto setting = CRegistry::ReadString(RegistryRoot::CurrentUser, AnchorColorKey, AnchorColorValue);
    return setting ? ParseAnchorColor(*setting) : DefaultAnchorColor;
}

// Converts points to pixels through the vertical resolution: 12 pt at zoom 1 and 96 dpi gives
// 11520 / 720 = 16 and returns -16, whose absolute value the painter surface uses. Outside Render
// there is no surface and the result is 0.
int CHtmlTextRenderer::FontHeight(double points) const
{
    if (!m_surface)
        return 0;
    // Device and logical units are the same on every surface we draw on.
    const int pixels = static_cast<int>(std::trunc(m_zoom * m_resolutionY * 10.0 * points)) / 720;
    return -std::abs(pixels);
}

void CHtmlTextRenderer::Render(IHtmlTextSurface* surface, HtmlRect& rect, bool measureOnly)
{
    if (!surface)
        return;
    m_surface = surface;
    m_yDirection = surface->YDirection() < 0 ? -1 : 1;
    // Pixels per inch from the device's size in millimetres: 1000 pixels over 254 mm is 10 inches,
    // so 100 dpi. A device reporting 0 mm uses its logical resolution.
    if (m_physicalResolution && surface->DeviceWidthMM() > 0 && surface->DeviceHeightMM() > 0) {
        m_resolutionX = surface->DeviceWidth() / (surface->DeviceWidthMM() * 0.1 / 2.54);
        m_resolutionY = surface->DeviceHeight() / (surface->DeviceHeightMM() * 0.1 / 2.54);
    } else {
        m_resolutionX = surface->LogicalDpiX();
        m_resolutionY = surface->LogicalDpiY();
    }
    if (measureOnly) {
        // Measuring with an empty rectangle takes the whole device, its height signed by the y
        // direction.
        if (rect == HtmlRect{})
            rect = {0, 0, surface->DeviceWidth(), surface->DeviceHeight() * m_yDirection};
    } else {
        surface->SetClipRect(rect);
    }
    m_rect = rect;
    // Links are collected afresh on each render, so a measure-only render leaves none.
    m_links.clear();
    m_linkOpen = false;
    m_linkRegion = QRegion();
    m_linkTarget.clear();
    m_collectLinks = false;
    // Widths measured at another resolution or pixel ratio no longer hold.
    if (const QString key = surface->MetricsKey(); key != m_widthsMetricsKey) {
        m_widths.clear();
        m_widthsMetricsKey = key;
    }
    m_state.font.height = FontHeight(12);

    // Both passes start from the same state, so that a text leaving tags open lays out
    // and draws alike, and the next render starts from it again.
    const HtmlTextState entryState = m_state;
    for (int pass = 0; pass < (measureOnly ? 1 : 2); ++pass) {
        m_state = entryState;
        m_savedStates.clear();
        RunPass(pass == 0);
    }
    m_state = entryState;
    m_savedStates.clear();

    // The measured size: the widest line, and as height the position below the last line.
    if (measureOnly)
        rect = {0, 0, m_widestLine, m_y};
    else
        surface->RestoreClip();
    m_surface = nullptr;
}

void CHtmlTextRenderer::RunPass(bool measuring)
{
    m_measuring = measuring;
    if (measuring)
        m_lines.clear();
    m_lineIndex = -1;
    m_y = m_rect.top;
    m_widestLine = 0;
    m_lineOpen = false;
    m_linkOpen = false;
    m_collectLinks = false;
    QString text = m_text;
    // Newlines act as line breaks and carriage returns vanish, so "a\r\nb" lays out as two lines.
    text.replace(u'\n', QStringLiteral("<br>"));
    text.remove(u'\r');

    while (!text.isEmpty()) {
        const qsizetype open = text.indexOf(u'<');
        const qsizetype close = text.indexOf(u'>');
        // The rest is plain text when no "<" is left, when a ">" comes before the next "<", or
        // when "<" starts it with no ">": "5 > 3 <b>x" shows all of it literally, tag included.
        if (open < 0 || (close >= 0 && close < open) || (open == 0 && close < 0)) {
            LayOutPlainText(text);
            break;
        }
        if (open == 0) {
            // Tags are lower-cased before matching; "<>" gives an empty tag and is dropped.
            const QString tag = text.mid(1, close - 1).toLower();
            text.remove(0, close + 1);
            if (!tag.isEmpty())
                HandleTag(tag);
        } else {
            LayOutPlainText(text.left(open));
            text.remove(0, open);
        }
    }
    // A last line without a break is closed so that the measuring pass records it.
    if (m_lineOpen)
        EndLine();
}

void CHtmlTextRenderer::SaveState()
{
    m_savedStates.push_back(m_state);
}

void CHtmlTextRenderer::RestoreState()
{
    if (m_savedStates.empty())
        return;
    m_state = m_savedStates.back();
    m_savedStates.pop_back();
}

void CHtmlTextRenderer::NewFont()
{
    if (m_lineOpen)
        SelectStateFont();
}

void CHtmlTextRenderer::SelectStateFont()
{
    m_surface->SelectFont(m_state.font);
    const auto known =
        std::find_if(m_widths.begin(), m_widths.end(), [this](const auto& font) { return font.first == m_state.font; });
    // An index, not an iterator, so it stays valid as later fonts are added; PieceWidth depends on
    // it, so pieces are measured only once a line is open.
    m_widthFont = known - m_widths.begin();
    if (known == m_widths.end())
        m_widths.emplace_back(m_state.font, QHash<QString, int>());
}

int CHtmlTextRenderer::PieceWidth(const QString& piece)
{
    QHash<QString, int>& widths = m_widths[m_widthFont].second;
    const auto known = widths.constFind(piece);
    // Pieces are cached with their trailing blank, so "word " and "word" are separate entries.
    if (known != widths.cend())
        return *known;
    const int width = m_surface->TextWidth(piece);
    widths.insert(piece, width);
    return width;
}

void CHtmlTextRenderer::SelectColor()
{
    if (m_lineOpen)
        m_surface->SetTextColor(m_state.color);
}

QString CHtmlTextRenderer::AttributeValue(const QString& tag, const QString& name, bool* found)
{
    *found = false;
    // Finds the name anywhere in the tag and takes the text between the next two single quotes:
    // "font color='#ff0000'" gives "#ff0000"; a value in double quotes is not found.
    const qsizetype at = tag.indexOf(name);
    if (at < 0)
        return {};
    const qsizetype start = tag.indexOf(u'\'', at + name.size());
    if (start < 0)
        return {};
    const qsizetype end = tag.indexOf(u'\'', start + 1);
    if (end < 0)
        return {};
    *found = true;
    return tag.mid(start + 1, end - start - 1);
}

void CHtmlTextRenderer::HandleTag(const QString& tag)
{
    bool found = false;
    if (tag == u"br") {
        EndLine();
    } else if (tag == u"b" || tag == u"i" || tag == u"u" || tag == u"s") {
        SaveState();
        switch (tag[0].unicode()) {
        case 'b':
            m_state.font.weight = 700;
            break;
        case 'i':
            m_state.font.italic = true;
            break;
        case 'u':
            m_state.font.underline = true;
            break;
        default:
            m_state.font.strikeOut = true;
            break;
        }
        NewFont();
    } else if (tag == u"/b" || tag == u"/u" || tag == u"/s") {
        RestoreState();
        NewFont();
    } else if (tag == u"/i") {
        // The italic font's overhang is added while it is still selected, before the upright font
        // comes back.
        if (m_lineOpen)
            m_x += m_surface->FontMetrics().overhang;
        RestoreState();
        NewFont();
    } else if (tag == u"/p") {
        // The line ends under the paragraph's alignment before that alignment is popped.
        EndLine();
        RestoreState();
    } else if (tag == u"/a") {
        if (m_linkOpen)
            m_links.push_back({m_linkRegion, m_linkTarget});
        m_linkOpen = false;
        m_linkRegion = QRegion();
        m_linkTarget.clear();
        m_collectLinks = false;
        RestoreState();
        NewFont();
        SelectColor();
    } else if (tag == u"/font") {
        RestoreState();
        NewFont();
        SelectColor();
    } else if (tag.startsWith(u"font")) {
        SaveState();
        const QString size = AttributeValue(tag, QStringLiteral("size"), &found);
        if (found) {
            // A size ending in "pt" gives points directly, "14pt" being 14 pt; otherwise 1 to 7
            // pick from the table, so size='3' is 12 pt, and any other number keeps the height.
            if (size.size() >= 3 && size.endsWith(u"pt")) {
                m_state.font.height = FontHeight(LeadingNumber(size.chopped(2)));
            } else {
                static constexpr int SizePoints[] = {8, 10, 12, 14, 16, 20, 26};
                const int number = LeadingNumber(size);
                if (number >= 1 && number <= 7)
                    m_state.font.height = FontHeight(SizePoints[number - 1]);
            }
        }
        const QString color = AttributeValue(tag, QStringLiteral("color"), &found);
        // Only colour values of exactly seven characters are parsed, and face names must have 2 to
        // 31 characters.
        if (found && color.size() == 7)
            m_state.color = ParseHtmlColor(color.toStdString());
        const QString face = AttributeValue(tag, QStringLiteral("face"), &found);
        if (found && face.size() >= 2 && face.size() <= 31)
            m_state.font.faceName = face;
        NewFont();
        SelectColor();
    } else if (tag[0] == u'p') {
        // Any other tag starting with "p" begins a paragraph; its alignment applies to each line
        // that ends while it is in force.
        EndLine();
        SaveState();
        const QString align = AttributeValue(tag.mid(1).trimmed(), QStringLiteral("align"), &found);
        if (found) {
            if (align == u"left")
                m_state.align = AlignLeft;
            else if (align == u"right")
                m_state.align = AlignRight;
            else if (align == u"center")
                m_state.align = AlignCenter;
        }
    } else if (tag[0] == u'a') {
        SaveState();
        m_state.font.underline = true;
        m_state.color = m_anchorColor;
        NewFont();
        SelectColor();
        // Any other tag starting with "a" underlines and colours; regions are collected only in
        // the drawing pass, where line positions are final.
        m_collectLinks = !m_measuring;
        const QString target = AttributeValue(tag, QStringLiteral("href"), &found);
        if (found) {
            m_linkTarget = target;
            m_linkRegion = QRegion();
            m_linkOpen = true;
        }
    }
}

void CHtmlTextRenderer::OpenLine()
{
    // Measuring builds each line from x 0; drawing takes the left and baseline measured for the
    // same line index.
    if (m_measuring) {
        m_lineHeight = 0;
        m_lineAscent = 0;
        m_x = 0;
        m_baseline = 0;
    } else {
        ++m_lineIndex;
        if (m_lineIndex < static_cast<int>(m_lines.size())) {
            m_x = m_lines[m_lineIndex].left;
            m_baseline = m_lines[m_lineIndex].baseline;
        } else {
            // More lines than measured cannot happen with the same text and width; draw
            // any such rest below the last line rather than on top of it.
            m_x = m_rect.left;
            m_baseline = m_lines.empty() ? m_rect.top : m_lines.back().bottom;
        }
    }
    m_lineOpen = true;
    SelectStateFont();
    m_surface->SetTextColor(m_state.color);
}

void CHtmlTextRenderer::EndLine()
{
    if (!m_lineOpen) {
        // A break with no open line: an empty line as tall as the one before.
        if (m_measuring && !m_lines.empty())
            m_y += m_lines.back().bottom - m_lines.back().top;
        return;
    }
    if (m_measuring) {
        // m_x is the line's width here, since measured lines start at 0; the last font's overhang
        // is added to it.
        m_x += m_surface->FontMetrics().overhang;
        m_widestLine = std::max(m_widestLine, m_x);
        // In a rectangle from 0 to 200 an 80-wide line starts at 0 aligned left, 120 aligned right
        // and 60 centred.
        int left = m_rect.left;
        if (m_state.align == AlignRight)
            left = m_rect.right - m_x;
        else if (m_state.align == AlignCenter)
            left = (m_rect.left + m_rect.right - m_x) / 2;
        // With a negative y direction, bottom and baseline come out smaller than top.
        HtmlTextLine line{left, m_y, left + m_x, m_y + m_lineHeight * m_yDirection, m_y + m_lineAscent * m_yDirection};
        m_lines.push_back(line);
        m_y = line.bottom;
    }
    m_lineOpen = false;
}

void CHtmlTextRenderer::OutputPiece(const QString& piece, int width)
{
    const HtmlFontMetrics metrics = m_surface->FontMetrics();
    if (!m_measuring)
        m_surface->DrawText(m_x, m_baseline, piece);
    if (m_collectLinks && m_linkOpen) {
        const int top = m_baseline - metrics.ascent * m_yDirection;
        const int bottom = m_baseline + metrics.descent * m_yDirection;
        // The link area runs from the ascent above to the descent below the baseline, ordered by
        // min and max for either y direction; a QRect from two points includes both, hence the -1.
        m_linkRegion += QRect(QPoint(m_x, std::min(top, bottom)), QPoint(m_x + width - 1, std::max(top, bottom) - 1));
    }
    m_x += width;
    // The line takes the height and ascent of its tallest piece.
    if (metrics.height > m_lineHeight) {
        m_lineHeight = metrics.height;
        m_lineAscent = metrics.ascent;
    }
}

void CHtmlTextRenderer::LayOutPlainText(QString text)
{
    while (!text.isEmpty()) {
        if (!m_lineOpen)
            OpenLine();
        // Each blank stays with the word before it; a leading blank gives an empty word whose
        // output is the blank alone, placed without a width check.
        const qsizetype blank = text.indexOf(u' ');
        const QString piece = blank < 0 ? text : text.left(blank);
        // The piece as output: with its blank, when one follows.
        const QString output = blank < 0 ? text : text.left(blank + 1);
        // Measuring counts from 0 across the rectangle's width; drawing uses the rectangle's own
        // edges, since its x positions are absolute.
        const int leftLimit = m_measuring ? 0 : m_rect.left;
        const int rightLimit = m_measuring ? m_rect.Width() : m_rect.right;
        const int outputWidth = PieceWidth(output);
        // A word with its blank is never narrower than the word alone: when it fits, the
        // word does, and only a word at the end of the line is measured on its own.
        if (!piece.isEmpty() && m_x + outputWidth > rightLimit && m_x + PieceWidth(piece) > rightLimit) {
            // Only at the start of a line is a word broken: with 10-pixel characters and 50 pixels
            // free, "abcdefgh" puts "abcde" here and "fgh" on the next line. Otherwise the line
            // ends and the word is tried again on a new one.
            if (m_x <= leftLimit) {
                // The word alone is too wide: as many characters as fit, at least one.
                qsizetype length = 1;
                while (length < piece.size() && m_x + PieceWidth(piece.left(length + 1)) <= rightLimit)
                    ++length;
                OutputPiece(piece.left(length), PieceWidth(piece.left(length)));
                text.remove(0, length);
            }
            EndLine();
            continue;
        }
        text.remove(0, output.size());
        OutputPiece(output, outputWidth);
    }
}

int CHtmlTextRenderer::HitTestLink(int x, int y) const
{
    // The first link whose region holds the point, from the last drawing render; -1 when none
    // does.
    for (size_t i = 0; i < m_links.size(); ++i) {
        if (m_links[i].region.contains(QPoint(x, y)))
            return static_cast<int>(i);
    }
    return -1;
}

HtmlLink CHtmlTextRenderer::GetLink(int index) const
{
    if (index < 0 || index >= static_cast<int>(m_links.size()))
        return {};
    return m_links[index];
}
