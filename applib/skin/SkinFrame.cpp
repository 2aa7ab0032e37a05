/*
 * Derives a skinned frame's geometry and painting from a SkinDefinition held by reference, which
 * must outlive the CSkinFrame. ButtonRect decides which caption buttons are shown and where, and
 * HitTest, MinimumSize, Paint and PaintButton all build on it. WindowRegion and Paint share the
 * same tiling of edge pieces, so the window's shape matches what is drawn. CheckSkin is static and
 * bounds the piece, button and caption sizes that the other methods then use without checks.
 */
#include "SkinFrame.h"

#include "SkinManager.h"
#include "TraceLog.h"

namespace {

// Indexed by SkinButton: the icon answers as the system menu, the other buttons by their own
// codes.
constexpr int kButtonCodes[SKIN_BUTTON_COUNT] = {HTSYSMENU,       HTCLOSE, HTMINBUTTON, HTMAXBUTTON,
                                                 HTRESTOREBUTTON, HTPIN1,  HTPIN2,      HTROLLUP};
// No frame piece or caption button of a usable skin comes near this.
constexpr int kMaxFramePart = 512;

} // namespace

bool CSkinFrame::CheckSkin(const SkinDefinition& skin, QString* error)
{
    auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (skin.bitmap.isNull())
        return fail(QStringLiteral("no bitmap"));
    for (int piece = 0; piece < SKIN_PIECE_COUNT; ++piece) {
        const SkinBorderPiece& p = skin.pieces[static_cast<std::size_t>(piece)];
        // The four edges start at SKIN_LEFT and must be at least 1 x 1 because their sizes are
        // both the tile lengths and the frame's border widths; corners may be empty.
        const bool edge = piece >= SKIN_LEFT;
        if (p.width < (edge ? 1 : 0) || p.height < (edge ? 1 : 0) || p.width > kMaxFramePart ||
            p.height > kMaxFramePart)
            return fail(QStringLiteral("frame piece %1 has the size %2 x %3").arg(piece).arg(p.width).arg(p.height));
    }
    for (int button = 0; button < SKIN_BUTTON_COUNT; ++button) {
        const SkinButtonImages& b = skin.buttons[static_cast<std::size_t>(button)];
        // Button sizes and offsets must each lie in 0 to kMaxFramePart.
        if (b.width < 0 || b.height < 0 || b.width > kMaxFramePart || b.height > kMaxFramePart || b.offsetX < 0 ||
            b.offsetY < 0 || b.offsetX > kMaxFramePart || b.offsetY > kMaxFramePart)
            return fail(QStringLiteral("caption button %1 has the size %2 x %3 at offset %4, %5")
                            .arg(button)
                            .arg(b.width)
                            .arg(b.height)
                            .arg(b.offsetX)
                            .arg(b.offsetY));
    }
    if (skin.captionOffsetX < 0 || skin.captionOffsetY < 0 || skin.captionOffsetX > kMaxFramePart ||
        skin.captionOffsetY > kMaxFramePart)
        return fail(QStringLiteral("caption offset %1, %2").arg(skin.captionOffsetX).arg(skin.captionOffsetY));
    return true;
}

int CSkinFrame::ButtonHitCode(int button)
{
    return kButtonCodes[button];
}

int CSkinFrame::ButtonOfHitCode(int code)
{
    // Linear search of the table; a code absent from it, such as HTCAPTION, gives
    // SKIN_BUTTON_COUNT.
    for (int button = 0; button < SKIN_BUTTON_COUNT; ++button)
        if (kButtonCodes[button] == code)
            return button;
    return SKIN_BUTTON_COUNT;
}

QRect CSkinFrame::ButtonRect(int button, QSize window, const SkinWindowState& state, const SkinWindowStyle& style) const
{
    if (!style.caption)
        return {};
    const SkinButtonImages& images = m_skin.buttons[static_cast<std::size_t>(button)];
    bool shown = false;
    // Icon and close are shown with the system menu whatever images the skin has; without it,
    // close is never shown and the icon falls through to the switch's default, so it is hidden
    // too.
    if ((button == SKIN_ICON || button == SKIN_CLOSE) && style.systemMenu) {
        shown = true;
    } else if (button != SKIN_CLOSE && !(state.active ? images.active : images.inactive).isEmpty()) {
        switch (button) {
        case SKIN_MIN:
            shown = style.minimizeBox;
            break;
        case SKIN_MAX:
            // Max and restore swap on the maximized flag, so at most one of them is shown at a
            // time.
            shown = style.maximizeBox && !style.maximized;
            break;
        case SKIN_RESTORE:
            shown = (style.minimizeBox || style.maximizeBox) && style.maximized;
            break;
        case SKIN_PIN1:
            // Pin1 and pin2 likewise swap on state.pinned.
            shown = state.pinButtons && !state.pinned;
            break;
        case SKIN_PIN2:
            shown = state.pinButtons && state.pinned;
            break;
        case SKIN_ROLLUP:
            shown = state.rollUpButton;
            break;
        default:
            break;
        }
    }
    if (!shown)
        return {};
    // Right-aligned buttons are measured from the right edge: window width 400, offsetX 6 and
    // width 16 give left 378, so the button ends 6 pixels from the edge.
    const int left = images.alignLeft ? images.offsetX : window.width() - images.offsetX - images.width;
    return {left, images.offsetY, images.width, images.height};
}

int CSkinFrame::HitTest(QPoint point, QSize window, const SkinWindowState& state, const SkinWindowStyle& style) const
{
    const QRect all(QPoint(0, 0), window);
    if (!all.contains(point))
        return HTNOWHERE;
    // What a standard frame of the skin's border widths answers.
    const bool left = point.x() < Left();
    const bool right = point.x() >= window.width() - Right();
    const bool top = point.y() < Bottom(); // the sizing band at the top is as thin as the bottom border
    const bool bottom = point.y() >= window.height() - Bottom();
    // Top and bottom bands take priority over the sides, which take priority over the caption;
    // each band combines with left or right into a corner code, and a point in none of them is
    // client.
    int code = HTCLIENT;
    if (top)
        code = left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
    else if (bottom)
        code = left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
    else if (left)
        code = HTLEFT;
    else if (right)
        code = HTRIGHT;
    else if (point.y() < Top() && style.caption)
        code = HTCAPTION;

    // Sizing codes are 10 to 17 in SkinHitCode; a maximized window answers HTBORDER for them
    // instead.
    const bool sizing = code >= HTLEFT && code <= HTBOTTOMRIGHT;
    if (style.maximized && sizing)
        code = HTBORDER;
    // A rolled-up window keeps only sideways sizing: its top and bottom bands act as caption and
    // its corners as sides. After the maximized remap the codes are HTBORDER, so this changes
    // nothing then.
    if (state.rolledUp) {
        if (code == HTTOP || code == HTBOTTOM)
            code = HTCAPTION;
        else if (code == HTTOPLEFT || code == HTBOTTOMLEFT)
            code = HTLEFT;
        else if (code == HTTOPRIGHT || code == HTBOTTOMRIGHT)
            code = HTRIGHT;
    }
    if (!style.caption)
        return code;
    // Buttons are tested last, so a button overrides any band it overlaps, including sizing
    // corners.
    for (int button = 0; button < SKIN_BUTTON_COUNT; ++button)
        if (ButtonRect(button, window, state, style).contains(point))
            return kButtonCodes[button];
    return code;
}

template <typename Lay>
void CSkinFrame::Tile(int start, int end, int tile, Lay lay)
{
    // A non-positive tile would never move at, so nothing is laid.
    if (tile <= 0)
        return;
    // Start 10, end 35 and tile 10 lay (25, 10), (15, 10), then (10, 5); the cut tile is always
    // the one at the start, and end <= start lays none.
    for (int at = end; at > start;) {
        const int length = std::min(tile, at - start);
        at -= length;
        lay(at, length);
    }
}

QRegion CSkinFrame::WindowRegion(QSize window) const
{
    const int w = window.width();
    const int h = window.height();
    // The client rectangle, clamped to zero size for a window smaller than its borders.
    QRegion region(Left(), Top(), std::max(0, w - Left() - Right()), std::max(0, h - Top() - Bottom()));
    const auto& p = m_skin.pieces;
    region += p[SKIN_TOPLEFT].region;
    region += p[SKIN_TOPRIGHT].region.translated(w - p[SKIN_TOPRIGHT].width, 0);
    region += p[SKIN_BOTTOMLEFT].region.translated(0, h - p[SKIN_BOTTOMLEFT].height);
    region += p[SKIN_BOTTOMRIGHT].region.translated(w - p[SKIN_BOTTOMRIGHT].width, h - p[SKIN_BOTTOMRIGHT].height);
    // A cut tile keeps the far part of the piece: its right part, or its lower part.
    auto horizontal = [&](int piece, int y, int start, int end) {
        const SkinBorderPiece& edge = p[piece];
        Tile(start, end, edge.width, [&](int at, int length) {
            // For a cut tile of length 5 from a piece 10 wide, this takes columns 5 to 9 and
            // shifts them by at - 5, so column 5 lands at at.
            const QRegion part = edge.region & QRegion(edge.width - length, 0, length, edge.height);
            region += part.translated(at - (edge.width - length), y);
        });
    };
    auto vertical = [&](int piece, int x, int start, int end) {
        const SkinBorderPiece& edge = p[piece];
        Tile(start, end, edge.height, [&](int at, int length) {
            const QRegion part = edge.region & QRegion(0, edge.height - length, edge.width, length);
            region += part.translated(x, at - (edge.height - length));
        });
    };
    horizontal(SKIN_TOP, 0, p[SKIN_TOPLEFT].width, w - p[SKIN_TOPRIGHT].width);
    // Edges span between the corners' own sizes, while the bottom and right edges are placed by
    // the border widths from Bottom() and Right().
    horizontal(SKIN_BOTTOM, h - Bottom(), p[SKIN_BOTTOMLEFT].width, w - p[SKIN_BOTTOMRIGHT].width);
    vertical(SKIN_LEFT, 0, p[SKIN_TOPLEFT].height, h - p[SKIN_BOTTOMLEFT].height);
    vertical(SKIN_RIGHT, w - Right(), p[SKIN_TOPRIGHT].height, h - p[SKIN_BOTTOMRIGHT].height);
    return region;
}

QSize CSkinFrame::MinimumSize(QSize window, const SkinWindowState& state, const SkinWindowStyle& style) const
{
    // maxLeft starts at the caption's left offset or the left border, whichever is wider, and
    // maxRight at the inner side of the right border.
    int maxLeft = std::max(m_skin.captionOffsetX, Left());
    int maxRight = window.width() - Right();
    for (int button = 0; button < SKIN_BUTTON_COUNT; ++button) {
        const QRect rect = ButtonRect(button, window, state, style);
        if (rect.isEmpty())
            continue;
        if (m_skin.buttons[static_cast<std::size_t>(button)].alignLeft)
            maxLeft = std::max(maxLeft, rect.right() + 1);
        else
            maxRight = std::min(maxRight, rect.left());
    }
    OSR_TRACE("maxLeft:%d maxRight:%d windowRect.Width():%d", maxLeft, maxRight, window.width());
    // w - maxRight is the room right-aligned buttons need, independent of w because their rects
    // are measured from the right: with w 400, Right() 4, a close button at 378 and a left icon
    // ending at 21, the width is 400 + 22 - 378 = 44. The height fits both borders and the menu
    // bar plus one pixel.
    return {window.width() + maxLeft - maxRight, Top() + Bottom() + state.menuBarHeight + 1};
}

// Returns a reference into the skin, valid as long as the SkinDefinition is.
const QRect& CSkinFrame::PieceImage(int piece, bool active) const
{
    const SkinBorderPiece& p = m_skin.pieces[static_cast<std::size_t>(piece)];
    return active ? p.active : p.inactive;
}

void CSkinFrame::PaintButton(QPainter& painter, int button, QSize window, const SkinWindowState& state,
                             const SkinWindowStyle& style) const
{
    const QRect rect = ButtonRect(button, window, state, style);
    if (rect.isEmpty())
        return;
    const SkinButtonImages& images = m_skin.buttons[static_cast<std::size_t>(button)];
    const int buttonState = state.buttonStates[static_cast<std::size_t>(button)];
    // Pressed wins over hover, which wins over the activation state; a state the skin left empty
    // draws nothing, though the button still takes its place.
    const QRect& image = buttonState == SKIN_BUTTON_PRESSED ? images.pressed
                         : buttonState == SKIN_BUTTON_HOVER ? images.hover
                         : state.active                     ? images.active
                                                            : images.inactive;
    if (!image.isEmpty())
        painter.drawImage(rect, m_skin.bitmap, image);
}

void CSkinFrame::Paint(QPainter& painter, QSize window, const SkinWindowState& state, const SkinWindowStyle& style,
                       const QString& title, const QIcon& icon) const
{
    const int w = window.width();
    const int h = window.height();
    const bool active = state.active;
    const auto& p = m_skin.pieces;
    auto corner = [&](int piece, int x, int y) {
        painter.drawImage(QPoint(x, y), m_skin.bitmap, PieceImage(piece, active));
    };
    corner(SKIN_TOPLEFT, 0, 0);
    corner(SKIN_TOPRIGHT, w - p[SKIN_TOPRIGHT].width, 0);
    corner(SKIN_BOTTOMLEFT, 0, h - p[SKIN_BOTTOMLEFT].height);
    corner(SKIN_BOTTOMRIGHT, w - p[SKIN_BOTTOMRIGHT].width, h - p[SKIN_BOTTOMRIGHT].height);
    auto horizontal = [&](int piece, int y, int start, int end) {
        const QRect& image = PieceImage(piece, active);
        // Tiles by the image's width, which Read set from the piece width, and draws the right
        // part of a cut tile so painting matches WindowRegion.
        Tile(start, end, image.width(), [&](int at, int length) {
            painter.drawImage(QPoint(at, y), m_skin.bitmap,
                              QRect(image.right() + 1 - length, image.top(), length, image.height()));
        });
    };
    auto vertical = [&](int piece, int x, int start, int end) {
        const QRect& image = PieceImage(piece, active);
        Tile(start, end, image.height(), [&](int at, int length) {
            painter.drawImage(QPoint(x, at), m_skin.bitmap,
                              QRect(image.left(), image.bottom() + 1 - length, image.width(), length));
        });
    };
    horizontal(SKIN_TOP, 0, p[SKIN_TOPLEFT].width, w - p[SKIN_TOPRIGHT].width);
    horizontal(SKIN_BOTTOM, h - Bottom(), p[SKIN_BOTTOMLEFT].width, w - p[SKIN_BOTTOMRIGHT].width);
    vertical(SKIN_LEFT, 0, p[SKIN_TOPLEFT].height, h - p[SKIN_BOTTOMLEFT].height);
    vertical(SKIN_RIGHT, w - Right(), p[SKIN_TOPRIGHT].height, h - p[SKIN_BOTTOMRIGHT].height);

    if (!style.caption)
        return;
    // Runs from the caption offset to the same offset short of the top-right corner piece, and
    // down to Top() inclusive, since QRect's point form includes its bottom-right corner.
    const QRect captionRect(QPoint(m_skin.captionOffsetX, m_skin.captionOffsetY),
                            QPoint(w - p[SKIN_TOPRIGHT].width - m_skin.captionOffsetX, Top()));
    const QString text = title.left(511);
    painter.setFont(m_skin.captionFont);
    const int flags = Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine;
    // A shade colour equal to the transparent magenta means no shadow; otherwise the shadow is
    // drawn one pixel down and right, narrowed by one so it ends at the same right edge, and only
    // for an active window.
    if (active && m_skin.shadeCaption != kSkinTransparentColor) {
        painter.setPen(QColor(m_skin.shadeCaption));
        painter.drawText(captionRect.translated(1, 1).adjusted(0, 0, -1, 0), flags, text);
    }
    painter.setPen(QColor(active ? m_skin.activeCaption : m_skin.inactiveCaption));
    painter.drawText(captionRect, flags, text);

    // The icon comes from the window's QIcon, not the skin bitmap, and is painted over the caption
    // text in the icon button's rect; for that reason SKIN_ICON is left out of the button list
    // below.
    const QRect iconRect = ButtonRect(SKIN_ICON, window, state, style);
    if (!iconRect.isEmpty() && !icon.isNull())
        icon.paint(&painter, iconRect);
    // Buttons paint last, over the caption text.
    for (int button : {SKIN_CLOSE, SKIN_RESTORE, SKIN_MIN, SKIN_MAX, SKIN_PIN1, SKIN_PIN2, SKIN_ROLLUP})
        PaintButton(painter, button, window, state, style);
}
