#pragma once
// What a skinned frame looks like and where its parts are, computed from a skin and a
// window's state without touching a window: button rectangles, hit codes, the window's
// shape, its minimum size and the painted frame. Coordinates are the window's own, with
// (0, 0) at its top-left corner.

#include <QIcon>
#include <QMargins>
#include <QPainter>
#include <QRegion>
#include <QSize>
#include <QString>

#include "SkinDefinition.h"

struct SkinWindowState;

// Hit codes of the frame's parts.
enum SkinHitCode {
    HTNOWHERE = 0,
    HTCLIENT = 1,
    HTCAPTION = 2,
    HTSYSMENU = 3,
    HTRESTOREBUTTON = 4,
    HTMINBUTTON = 8,
    HTMAXBUTTON = 9,
    HTLEFT = 10,
    HTRIGHT = 11,
    HTTOP = 12,
    HTTOPLEFT = 13,
    HTTOPRIGHT = 14,
    HTBOTTOM = 15,
    HTBOTTOMLEFT = 16,
    HTBOTTOMRIGHT = 17,
    HTBORDER = 18,
    HTCLOSE = 20,
    HTPIN1 = 100,
    HTPIN2 = 101,
    HTROLLUP = 102,
};

enum SkinButtonState { SKIN_BUTTON_NORMAL = 0, SKIN_BUTTON_HOVER = 1, SKIN_BUTTON_PRESSED = 2 };

// The window's frame style bits that decide which buttons it has.
struct SkinWindowStyle
{
    bool caption = true;
    bool border = true;
    bool systemMenu = true;
    bool minimizeBox = true;
    bool maximizeBox = true;
    bool maximized = false;
};

class CSkinFrame
{
public:
    explicit CSkinFrame(const SkinDefinition& skin) : m_skin(skin) {}

    // Frame sizes and offsets are used for tiling and shaping: a skin whose edges have no
    // size, or whose pieces or buttons are far larger than any frame, is not used.
    static bool CheckSkin(const SkinDefinition& skin, QString* error);

    static int ButtonHitCode(int button);
    // SKIN_BUTTON_COUNT for a code that is no button.
    static int ButtonOfHitCode(int code);

    int Left() const { return m_skin.pieces[SKIN_LEFT].width; }
    int Right() const { return m_skin.pieces[SKIN_RIGHT].width; }
    int Top() const { return m_skin.pieces[SKIN_TOP].height; }
    int Bottom() const { return m_skin.pieces[SKIN_BOTTOM].height; }
    // The border around the client area (the menu bar belongs to the client area).
    QMargins Margins() const { return {Left(), Top(), Right(), Bottom()}; }

    // Empty when the button is not shown.
    QRect ButtonRect(int button, QSize window, const SkinWindowState& state, const SkinWindowStyle& style) const;
    int HitTest(QPoint point, QSize window, const SkinWindowState& state, const SkinWindowStyle& style) const;
    // The window's shape: the client rectangle and each piece's opaque pixels.
    QRegion WindowRegion(QSize window) const;
    // So narrow that the caption's buttons still fit.
    QSize MinimumSize(QSize window, const SkinWindowState& state, const SkinWindowStyle& style) const;

    void Paint(QPainter& painter, QSize window, const SkinWindowState& state, const SkinWindowStyle& style,
               const QString& title, const QIcon& icon) const;
    void PaintButton(QPainter& painter, int button, QSize window, const SkinWindowState& state,
                     const SkinWindowStyle& style) const;

private:
    const QRect& PieceImage(int piece, bool active) const;
    // Tiles laid from the far end of an edge toward its start; the last is cut to the room left.
    template <typename Lay>
    static void Tile(int start, int end, int tile, Lay lay);

    const SkinDefinition& m_skin;
};
