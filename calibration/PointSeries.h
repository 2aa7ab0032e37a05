#pragma once
// The support-point series of the results page: the manual points (type 0), the 10 % steps
// (type 1) and the division series generated from the maximum flow (types 2 and above).
// A point's value is a flow in the unit of the operating medium's maximum flow, except in
// the 10 % series, where it is a percentage of the maximum flow.

#include <vector>

struct SupportPoint
{
    int Index = 0; // the point's number when it was made; sorting keeps it
    double Value = 0.0;
};

class CPointSeries
{
public:
    enum SeriesType : int {
        TYPE_NONE = -1,
        TYPE_MANUAL = 0,
        TYPE_TEN_PERCENT = 1,
        TYPE_FIRST_DIVISION = 2,
    };
    static constexpr int kManualPointCount = 12;

    // Direction 0 puts the largest value first, any other the smallest.
    void Sort(int direction = 0);

    // Twelve points of value 0, numbered 0 to 11.
    static CPointSeries Manual();
    // 100 down to 10.
    static CPointSeries TenPercent();
    // The division series of a maximum flow (user's unit), largest value first, numbered
    // from firstType on; none when the maximum flow leaves less than one unit to divide.
    static std::vector<CPointSeries> Divisions(double maxFlow, int firstType = TYPE_FIRST_DIVISION);

    // Which points of a picture get their value written beside the tick: the first always,
    // then each whose label (textHeight high, centred on its tick at the given position)
    // keeps clear of the last one written.
    static std::vector<bool> LabelledPoints(const std::vector<int>& tickPositions, int textHeight);

    int Type = TYPE_MANUAL;
    std::vector<SupportPoint> Points;
};

// The page's series: index 0 the manual series, index 1 the 10 % series, then the division
// series of the current maximum flow.
class CSeriesList
{
public:
    CSeriesList();

    // Replaces the division series by those of this maximum flow; returns how many there are.
    int BuildDivisionSeries(double maxFlow);
    int DivisionCount() const { return static_cast<int>(m_series.size()) - 2; }

    // Index of the first series of that type, -1 when there is none.
    int FindSeries(int type) const;
    const CPointSeries* Find(int type) const;
    const CPointSeries& At(int index) const { return m_series.at(index); }
    void SortSeries(int index) { m_series.at(index).Sort(0); }

    // The manual series from the flows of the grid's rows: at most twelve are taken, the
    // missing ones are 0, and the series is sorted largest first.
    void SetManualValues(const std::vector<double>& values);
    // The manual points that hold a flow, largest first.
    std::vector<double> ManualFlows() const;

private:
    std::vector<CPointSeries> m_series;
};
