/*
 * Stores a region as a list of polygons whose union is the region, and tests points against each
 * polygon by the nonzero winding rule, counting boundary points as inside. SetPolygon and
 * SetRectangle replace the whole list, while Add appends another region's polygons without merging
 * them. TruncToInt clamps doubles into the int range.
 */
#include "ScaleRegion.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Positive when p lies left of the directed edge a-b, negative right of it.
double Side(const ScalePoint& a, const ScalePoint& b, long long x, long long y)
{
    // Cross product of the edge a-b and the vector from a to the point, computed in double so that
    // products of large coordinates cannot overflow an integer. Example: a (0,0), b (10,0), point
    // (5,3) gives 10*3 - 5*0 = 30, which is left of the edge.
    return static_cast<double>(b.x - a.x) * static_cast<double>(y - a.y) -
           static_cast<double>(x - a.x) * static_cast<double>(b.y - a.y);
}

bool PolygonContains(const CScaleRegion::Polygon& polygon, long long x, long long y)
{
    int winding = 0;
    const std::size_t count = polygon.size();
    for (std::size_t i = 0; i < count; ++i) {
        const ScalePoint& a = polygon[i];
        const ScalePoint& b = polygon[(i + 1) % count];
        const double side = Side(a, b, x, y);
        // A point on an edge belongs to the region.
        if (side == 0 && x >= std::min(a.x, b.x) && x <= std::max(a.x, b.x) && y >= std::min(a.y, b.y) &&
            y <= std::max(a.y, b.y))
            return true;
        // An upward edge that crosses the point's horizontal line with the point on its left adds
        // one; a downward crossing with the point on its right subtracts one. Overlapping loops
        // therefore still count as inside, and an empty polygon contains nothing.
        if (a.y <= y) {
            if (b.y > y && side > 0)
                ++winding;
        } else if (b.y <= y && side < 0) {
            --winding;
        }
    }
    return winding != 0;
}

} // namespace

void CScaleRegion::SetPolygon(Polygon polygon)
{
    m_polygons.clear();
    m_polygons.push_back(std::move(polygon));
}

void CScaleRegion::SetRectangle(long long x1, long long y1, long long x2, long long y2)
{
    SetPolygon({{x1, y1}, {x2, y1}, {x2, y2}, {x1, y2}});
}

void CScaleRegion::Add(const CScaleRegion& other)
{
    m_polygons.insert(m_polygons.end(), other.m_polygons.begin(), other.m_polygons.end());
}

bool CScaleRegion::Contains(long long x, long long y) const
{
    for (const Polygon& polygon : m_polygons)
        if (PolygonContains(polygon, x, y))
            return true;
    return false;
}

int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    if (value >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (value <= static_cast<double>(INT_MIN))
        return INT_MIN;
    return static_cast<int>(value);
}
