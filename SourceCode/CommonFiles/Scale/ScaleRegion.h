#pragma once
// Hit region of a scale object: a union of polygons in scale coordinates (1/100 mm, y up)
// with a point-in-area test by the winding rule.

#include <cstdint>
#include <vector>

struct ScalePoint
{
    long long x = 0;
    long long y = 0;
    bool operator==(const ScalePoint&) const = default;
};

class CScaleRegion
{
public:
    using Polygon = std::vector<ScalePoint>;

    void Clear() { m_polygons.clear(); }
    bool IsEmpty() const { return m_polygons.empty(); }
    void SetPolygon(Polygon polygon);
    void SetRectangle(long long x1, long long y1, long long x2, long long y2);
    // Union with another region.
    void Add(const CScaleRegion& other);

    bool Contains(long long x, long long y) const;
    const std::vector<Polygon>& Polygons() const { return m_polygons; }

private:
    std::vector<Polygon> m_polygons;
};

// Truncates toward zero into the int range; NaN gives 0. Coordinates computed from file
// values must never overflow.
int TruncToInt(double value);
