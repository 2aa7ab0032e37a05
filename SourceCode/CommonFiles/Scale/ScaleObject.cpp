/*
 * Each object writes and reads its common fields through the base Save and Load, then its own, and
 * rebuilds a hit region from its geometry after construction and after every load. A line, and
 * each step of an arc, is widened by CreateLineRegion into a four-point polygon. A circle first
 * samples its arc into points on a 3-degree grid, and a text box uses its rectangle. Colours are
 * stored as "#rrggbb" and align codes as keywords.
 */
#include "ScaleObject.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <tinyxml.h>

#include "HtmlColor.h"
#include "XmlFile.h"

namespace {

// Angles a user typed may be anything; the arc stepping needs a finite one.
double FiniteAngle(double angle)
{
    return std::isfinite(angle) ? angle : 0.0;
}

// The truncated angle in 0..359.
int NormalisedDegrees(double angle)
{
    // For example, -90.7 truncates to -90, fmod keeps the sign, and adding 360 gives 270; 725.3
    // gives 5.
    int degrees = static_cast<int>(std::fmod(std::trunc(angle), 360.0));
    if (degrees < 0)
        degrees += 360;
    return degrees;
}

ScalePoint ArcPoint(int cx, int cy, int radius, double degrees)
{
    const double radians = degrees * kScalePi / 180.0;
    // Truncation happens after scaling and before the centre is added. With radius 1000 at 90
    // degrees, the cosine term truncates to 0, giving (cx, cy + 1000).
    return {TruncToInt(std::trunc(std::cos(radians) * radius) + cx),
            TruncToInt(std::trunc(std::sin(radians) * radius) + cy)};
}

} // namespace

bool CScaleObject::Save(TiXmlElement* element) const
{
    SetXmlText(element, "type", m_type);
    SetXmlInt(element, "sortorder", m_sortOrder);
    SetXmlInt(element, "x", m_x);
    SetXmlInt(element, "y", m_y);
    SetXmlInt(element, "accesslevel", m_accessLevel);
    return true;
}

bool CScaleObject::Load(const TiXmlElement* element)
{
    // The type check also makes a derived Load fail when it is given an element of another type.
    if (!element || XmlText(element, "type") != m_type)
        return false;
    m_sortOrder = XmlInt(element, "sortorder");
    m_x = XmlInt(element, "x");
    m_y = XmlInt(element, "y");
    m_accessLevel = XmlInt(element, "accesslevel");
    return true;
}

bool CScaleObject::CreateLineRegion(CScaleRegion* region, int x1, int y1, int x2, int y2, int penWidth)
{
    // For example, pen 300 gives h 150 and pen 40 gives 50. Because h is long long, the ±h sums
    // are formed in 64 bits.
    const long long h = std::max(penWidth / 2, 50);
    ScalePoint p[4];
    // Points 0 and 1 sit at the first end and points 2 and 3 at the second. A diagonal from (0,0)
    // to (1000,1000) with h 50 gives (-50,-50), (50,-50), (1050,1050), (950,1050).
    if (x1 < x2) {
        p[0].x = x1 - h, p[1].x = x1 + h, p[2].x = x2 + h, p[3].x = x2 - h;
    } else {
        p[0].x = x1 + h, p[1].x = x1 - h, p[2].x = x2 - h, p[3].x = x2 + h;
    }
    if (y1 < y2) {
        p[0].y = p[1].y = y1 - h;
        p[2].y = p[3].y = y2 + h;
    } else if (y1 > y2) {
        p[0].y = p[1].y = y1 + h;
        p[2].y = p[3].y = y2 - h;
    } else {
        // A horizontal segment needs its own case so the band reaches above and below it. For
        // example, (0,0) to (1000,0) with h 50 gives x from -50 to 1050 and y from -50 to 50.
        if (x1 < x2) {
            p[0].x = p[3].x = x1 - h;
            p[1].x = p[2].x = x2 + h;
        } else {
            p[0].x = p[3].x = x1 + h;
            p[1].x = p[2].x = x2 - h;
        }
        p[0].y = p[1].y = y1 + h;
        p[2].y = p[3].y = y2 - h;
    }
    region->SetPolygon({p[0], p[1], p[2], p[3]});
    return true;
}

CScaleLine::CScaleLine(int x, int y, int x2, int y2, COLORREF color, int penWidth)
    : CScaleObject("LINE"), m_x2(x2), m_y2(y2), m_penWidth(penWidth), m_color(color)
{
    // The position is set in the body because the base constructor takes only the type.
    // UpdateRegion then runs this class's override, because the object already has this type at
    // this point.
    m_x = x;
    m_y = y;
    UpdateRegion();
}

bool CScaleLine::Save(TiXmlElement* element) const
{
    CScaleObject::Save(element);
    SetXmlInt(element, "x2", m_x2);
    SetXmlInt(element, "y2", m_y2);
    SetXmlInt(element, "penwidth", m_penWidth);
    SetXmlText(element, "color", FormatHtmlColor(m_color));
    return true;
}

bool CScaleLine::Load(const TiXmlElement* element)
{
    if (!CScaleObject::Load(element))
        return false;
    m_x2 = XmlInt(element, "x2");
    m_y2 = XmlInt(element, "y2");
    m_penWidth = XmlInt(element, "penwidth");
    m_color = ParseHtmlColor(XmlText(element, "color"));
    // The region is rebuilt so that hit tests match the loaded geometry.
    UpdateRegion();
    return true;
}

void CScaleLine::UpdateRegion()
{
    CreateLineRegion(&m_region, m_x, m_y, m_x2, m_y2, m_penWidth);
}

CScaleCircle::CScaleCircle(int x, int y, int radius, double alpha1, double alpha2, COLORREF color, int penWidth)
    : CScaleObject("CIRCLE"), m_radius(radius), m_alpha1(alpha1), m_alpha2(alpha2), m_penWidth(penWidth), m_color(color)
{
    m_x = x;
    m_y = y;
    UpdateRegion();
}

bool CScaleCircle::Save(TiXmlElement* element) const
{
    CScaleObject::Save(element);
    SetXmlInt(element, "radius", m_radius);
    SetXmlDouble(element, "alpha1", m_alpha1);
    SetXmlDouble(element, "alpha2", m_alpha2);
    SetXmlInt(element, "penwidth", m_penWidth);
    SetXmlText(element, "color", FormatHtmlColor(m_color));
    return true;
}

bool CScaleCircle::Load(const TiXmlElement* element)
{
    if (!CScaleObject::Load(element))
        return false;
    m_radius = XmlInt(element, "radius");
    m_alpha1 = XmlDouble(element, "alpha1");
    m_alpha2 = XmlDouble(element, "alpha2");
    m_penWidth = XmlInt(element, "penwidth");
    m_color = ParseHtmlColor(XmlText(element, "color"));
    UpdateRegion();
    return true;
}

void CScaleCircle::UpdateRegion()
{
    const double alpha1 = FiniteAngle(m_alpha1);
    const double alpha2 = FiniteAngle(m_alpha2);
    const int a1 = NormalisedDegrees(alpha1);
    int a2 = NormalisedDegrees(alpha2);
    // An end that is a non-zero multiple of 360 maps to 360 rather than 0, so 0 to 360 sweeps the
    // whole circle instead of giving an empty arc.
    if (a2 == 0 && alpha2 != 0.0)
        a2 = 360;

    m_arcPoints.clear();
    // The exact start and end angles are added apart from the 3-degree grid. From 10 to 20, the
    // points lie at 10, 12, 15, 18 and 20.
    m_arcPoints.push_back(ArcPoint(m_x, m_y, m_radius, alpha1));
    // Counting upward through the wrap at 360 reaches any end within 361 steps.
    for (int i = a1, steps = 0; i != a2 && steps < 361; ++steps) {
        if (i % 3 == 0)
            m_arcPoints.push_back(ArcPoint(m_x, m_y, m_radius, i));
        // Counting wraps to 0 only after 360 itself was visited. From 350 to 10, the grid points
        // are 351, 354, 357, 360, 0, 3, 6 and 9.
        i = i >= 360 ? 0 : i + 1;
    }
    m_arcPoints.push_back(ArcPoint(m_x, m_y, m_radius, alpha2));

    m_region.Clear();
    // Each pair of neighbouring points adds one widened segment drawn with the circle's pen width.
    for (std::size_t i = 1; i < m_arcPoints.size(); ++i) {
        CScaleRegion segment;
        CreateLineRegion(&segment, static_cast<int>(m_arcPoints[i - 1].x), static_cast<int>(m_arcPoints[i - 1].y),
                         static_cast<int>(m_arcPoints[i].x), static_cast<int>(m_arcPoints[i].y), m_penWidth);
        m_region.Add(segment);
    }
}

CScaleText::CScaleText(int x, int y, int width, int height, int textSize, std::string fontName, std::string text,
                       std::string variable, std::string friendlyName, COLORREF color)
    : CScaleObject("TEXT"), m_text(std::move(text)), m_variable(std::move(variable)),
      m_friendlyName(std::move(friendlyName)), m_width(width), m_height(height), m_textSize(textSize),
      m_fontName(std::move(fontName)), m_color(color)
{
    m_x = x;
    m_y = y;
    UpdateRegion();
}

bool CScaleText::Save(TiXmlElement* element) const
{
    CScaleObject::Save(element);
    SetXmlText(element, "text", m_text);
    SetXmlText(element, "variable", m_variable);
    SetXmlText(element, "friendlyname", m_friendlyName);
    SetXmlInt(element, "width", m_width);
    SetXmlInt(element, "height", m_height);
    SetXmlInt(element, "textsize", m_textSize);
    SetXmlText(element, "fontname", m_fontName);
    SetXmlText(element, "align", AlignKeyword(m_align));
    SetXmlInt(element, "orientation", m_orientation);
    SetXmlText(element, "color", FormatHtmlColor(m_color));
    return true;
}

bool CScaleText::Load(const TiXmlElement* element)
{
    if (!CScaleObject::Load(element))
        return false;
    m_text = XmlText(element, "text");
    m_variable = XmlText(element, "variable");
    m_friendlyName = XmlText(element, "friendlyname");
    m_width = XmlInt(element, "width");
    m_height = XmlInt(element, "height");
    m_textSize = XmlInt(element, "textsize");
    m_fontName = XmlText(element, "fontname");
    m_align = AlignFromKeyword(XmlText(element, "align"));
    m_orientation = XmlInt(element, "orientation");
    m_color = ParseHtmlColor(XmlText(element, "color"));
    UpdateRegion();
    return true;
}

void CScaleText::UpdateRegion()
{
    // Because y grows upward, y + height is the top edge. The sums are formed in long long so that
    // large boxes do not overflow int.
    m_region.SetRectangle(m_x, static_cast<long long>(m_y) + m_height, static_cast<long long>(m_x) + m_width, m_y);
}

std::string FormatHtmlColor(COLORREF color)
{
    // Eight bytes hold "#", six hex digits and the terminator; RGB(255,128,0) gives "#ff8000".
    char text[8];
    std::snprintf(text, sizeof text, "#%02x%02x%02x", GetRValue(color), GetGValue(color), GetBValue(color));
    return text;
}

const char* AlignKeyword(int align)
{
    switch (align) {
    case ALIGN_RIGHT:
        return "RIGHT";
    case ALIGN_TOP:
        return "TOP";
    case ALIGN_BOTTOM:
        return "BOTTOM";
    case ALIGN_CENTER:
        return "CENTER";
    default:
        return "LEFT";
    }
}

// Matching is exact and case-sensitive, so "right" loads as left. AlignKeyword saves unknown codes
// as "LEFT", so such codes read back as ALIGN_LEFT.
int AlignFromKeyword(const std::string& keyword)
{
    if (keyword == "RIGHT")
        return ALIGN_RIGHT;
    if (keyword == "TOP")
        return ALIGN_TOP;
    if (keyword == "BOTTOM")
        return ALIGN_BOTTOM;
    if (keyword == "CENTER")
        return ALIGN_CENTER;
    return ALIGN_LEFT;
}
