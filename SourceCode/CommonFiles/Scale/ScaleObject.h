#pragma once
// The primitives a scale is drawn from: straight lines, circle arcs and text boxes.
// Coordinates and lengths are integers in 1/100 mm with y growing upward; angles are
// degrees counter-clockwise from the positive x axis; texts are Windows-1252 bytes.

#include <cstdint>
#include <string>
#include <vector>

#include "AlignCode.h"
#include "ScaleRegion.h"
#include "WinTypes.h"

class TiXmlElement;

constexpr std::uint16_t kUnsetObjectId = 0xFFFF;
// The pi every scale is drawn and laid out with (stored scales were made with this one).
constexpr double kScalePi = 3.14159265359;

class CScaleObject
{
public:
    explicit CScaleObject(std::string type = "BASE") : m_type(std::move(type)) {}
    virtual ~CScaleObject() = default;
    CScaleObject(const CScaleObject&) = default;
    CScaleObject& operator=(const CScaleObject&) = default;

    // Writes "type", "sortorder", "x", "y" and "accesslevel".
    virtual bool Save(TiXmlElement* element) const;
    // False without an element or when its "type" is not this object's type.
    virtual bool Load(const TiXmlElement* element);
    // Rebuilds the hit region after every change of geometry.
    virtual void UpdateRegion() {}

    // The rectangle around the segment widened by half the pen width (at least 50).
    static bool CreateLineRegion(CScaleRegion* region, int x1, int y1, int x2, int y2, int penWidth);

    std::string GetType() const { return m_type; }
    const CScaleRegion& Region() const { return m_region; }
    bool HitTest(int x, int y) const { return m_region.Contains(x, y); }

    std::uint16_t m_id = kUnsetObjectId;
    int m_sortOrder = -1;
    int m_accessLevel = 0;
    int m_x = 0;
    int m_y = 0;

protected:
    std::string m_type;
    CScaleRegion m_region;
};

class CScaleLine : public CScaleObject
{
public:
    CScaleLine(int x, int y, int x2, int y2, COLORREF color, int penWidth);

    bool Save(TiXmlElement* element) const override;
    bool Load(const TiXmlElement* element) override;
    void UpdateRegion() override;

    int m_x2 = 0;
    int m_y2 = 0;
    int m_penWidth = 1;
    COLORREF m_color = 0;
};

class CScaleCircle : public CScaleObject
{
public:
    CScaleCircle(int x, int y, int radius, double alpha1, double alpha2, COLORREF color, int penWidth);

    bool Save(TiXmlElement* element) const override;
    bool Load(const TiXmlElement* element) override;
    // Recomputes the arc points as well.
    void UpdateRegion() override;
    const std::vector<ScalePoint>& ArcPoints() const { return m_arcPoints; }

    int m_radius = 0;
    double m_alpha1 = 0.0;
    double m_alpha2 = 360.0;
    int m_penWidth = 1;
    COLORREF m_color = 0;

private:
    std::vector<ScalePoint> m_arcPoints;
};

class CScaleText : public CScaleObject
{
public:
    CScaleText(int x, int y, int width, int height, int textSize, std::string fontName, std::string text,
               std::string variable, std::string friendlyName, COLORREF color);

    bool Save(TiXmlElement* element) const override;
    bool Load(const TiXmlElement* element) override;
    void UpdateRegion() override;

    std::string m_text;
    std::string m_variable;     // scale variable that supplies the text; empty for a fixed text
    std::string m_friendlyName; // caption of that variable for the user
    int m_align = ALIGN_LEFT;
    int m_orientation = 0; // 0, 90, 180 or 270
    int m_width = 0;
    int m_height = 0;
    int m_textSize = 0;
    std::string m_fontName;
    COLORREF m_color = 0;
};

// "#rrggbb" in lower case.
std::string FormatHtmlColor(COLORREF color);
// The align keyword of a text object ("LEFT" for any unknown code) and back (exact match).
const char* AlignKeyword(int align);
int AlignFromKeyword(const std::string& keyword);
