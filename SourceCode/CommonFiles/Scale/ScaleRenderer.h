#pragma once
// Output of a scale: the transformation from scale coordinates (1/100 mm, y up) to the
// output's coordinates, and the drawing operations every renderer has.

class CScale;
class CScaleObject;

class CScaleRenderer
{
public:
    virtual ~CScaleRenderer() = default;

    virtual bool Init() = 0;
    virtual bool Exit() = 0;
    virtual bool RenderObject(const CScaleObject* object) = 0;
    virtual bool Render(const CScale* scale) = 0;
    virtual bool Output(const CScale* scale) = 0;
    virtual int MapX(int x) const;
    virtual int MapY(int y) const;

    void SetScaleSize(int width, int height);
    void SetPageOrigin(int x, int y);
    void SetOffset(int x, int y);
    void SetZoom(double zoom) { m_zoom = zoom; }
    double GetZoom() const { return m_zoom; }
    int GetOffsetX() const { return m_offsetX; }
    int GetOffsetY() const { return m_offsetY; }

protected:
    int m_scaleWidth = -1;
    int m_scaleHeight = -1;
    int m_originX = 0;
    int m_originY = 0;
    int m_offsetX = 0;
    int m_offsetY = 0;
    double m_zoom = 1.0;
};

// Zooms outside this range draw nothing.
constexpr double kMinScaleZoom = 0.001;
constexpr double kMaxScaleZoom = 1000.0;
