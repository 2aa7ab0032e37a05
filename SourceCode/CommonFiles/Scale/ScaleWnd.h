#pragma once
// The on-screen preview of a scale: drawn by its own renderer, zoomed to fit the window,
// and a double-click picks the object under the mouse.

#include <QWidget>

#include "ScaleRendererGdi.h"

class CScale;

// Posted to the parent: lParam (layer id << 16) | object id, or -1 when nothing is hit.
constexpr UINT WM_SCALE_OBJECT_SELECTED = WM_USER + 42;

class CScaleWnd : public QWidget
{
public:
    // The margin kept around the scale, 1/100 mm.
    static constexpr int kMargin = 500;

    explicit CScaleWnd(QWidget* parent = nullptr);

    void SetScale(CScale* scale) { m_scale = scale; }
    void SetFitToWindow(int fit) { m_fitToWindow = fit; }
    void SetNotifyOnMiss(int notify) { m_notifyOnMiss = notify; }
    double GetZoom() const { return m_renderer.GetZoom(); }
    int PaintCount() const { return m_paintCount; }

    // The zoom after a paint in a client area of that size (1/100 mm): unchanged when the
    // width or the height is used exactly and the other fits.
    static double FitZoom(double zoom, int clientWidth, int clientHeight, const CScale& scale);
    // The first object of a visible layer whose region holds the point, in layer order.
    static bool HitTest(const CScale& scale, int x, int y, int* layerId, int* objectId);
    // A window point in scale coordinates, with the factors and zoom of the last paint.
    QPoint WindowToScale(QPoint point) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    CScaleRendererGdi m_renderer;
    CScale* m_scale = nullptr;
    int m_fitToWindow = 0;
    int m_notifyOnMiss = 0;
    double m_himetricPerPixelX = 2540.0 / 96;
    double m_himetricPerPixelY = 2540.0 / 96;
    int m_paintCount = 0;
};
