#pragma once
// Draws a scale on a QPainter attached to a widget, an image, a printer or a PDF file, in a
// y-up coordinate system of 1/100 mm of that device (the top left corner of the device at
// (0, 0), the visible area below it).

#include <QSize>
#include <memory>

#include "ScaleRenderer.h"
#include "WinTypes.h"

class CQtTextMeasure;
class QPainter;

class CScaleRendererGdi : public CScaleRenderer
{
public:
    CScaleRendererGdi();
    ~CScaleRendererGdi() override;

    // Switches the painter to 1/100 mm with y up; a previous painter gets its own state back.
    // None detaches.
    void AttachDC(QPainter* painter, bool printing);
    bool Init() override { return true; }
    bool Exit() override { return true; }
    // Device pixels to 1/100 mm of the attached device.
    QSize DeviceToHimetric(QSize pixels);

    bool Render(const CScale* scale) override;
    // Prints with the scale's y = 0 near the bottom of the printable area; the result of Render.
    bool Output(const CScale* scale) override;
    bool RenderObject(const CScaleObject* object) override;
    int MapY(int y) const override;

    bool IsPrinting() const { return m_printing; }

    static constexpr COLORREF kScreenBackground = RGB(255, 255, 200);
    static constexpr COLORREF kMarkerColor = RGB(200, 30, 30);

private:
    void UpdateFactors();
    void DrawMarker(int x, int y);
    bool DrawText(const class CScaleText* text);

    QPainter* m_painter = nullptr;
    bool m_stateSaved = false;
    double m_himetricPerPixelX = 1.0;
    double m_himetricPerPixelY = 1.0;
    bool m_printing = false;
    bool m_selected = false;
    std::unique_ptr<CQtTextMeasure> m_measure;
};

class QColor;
// A packed colour (red in the low byte) as a Qt colour.
QColor ColorRefToQColor(COLORREF color);
