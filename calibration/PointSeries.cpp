/*
 * Builds the support-point series of the results page: twelve empty manual points, the ten 10 %
 * steps, and the division series cut from a maximum flow in round steps. Every series is sorted
 * largest first by a recursive quicksort that keeps each point's number. The list keeps manual and
 * 10 % at indices 0 and 1 and rebuilds everything after them for each new maximum flow.
 */
#include "PointSeries.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// A series keeps from 3 to 11 steps; a step count of 13 ends the generation.
constexpr int kMinSteps = 3;
constexpr int kMaxSteps = 11;
// The loop stops at 13 steps, so a step size that needs more than 11 fails the kMaxSteps check and
// gives no series.
constexpr int kStepLimit = 13;
// A last step this small is taken over by the maximum instead of standing beside it.
constexpr double kTinyLastStep = 0.0021;
// Each multiplier is tried in turn, so one maximum flow gives at most eight division series.
constexpr double kMultipliers[] = {1, 2, 2.5, 5, 10, 20, 25, 50};

// Quicksort with the middle element as pivot; largest first for direction 0.
void QuickSort(std::vector<SupportPoint>& points, int low, int high, bool largestFirst)
{
    if (low >= high)
        return;
    // The pivot is copied as a value because the swaps below move the element it came from.
    const double pivot = points[(low + high) / 2].Value;
    int i = low;
    int j = high;
    while (i <= j) {
        if (largestFirst) {
            while (points[i].Value > pivot)
                ++i;
            while (points[j].Value < pivot)
                --j;
        } else {
            while (points[i].Value < pivot)
                ++i;
            while (points[j].Value > pivot)
                --j;
        }
        if (i <= j)
            std::swap(points[i++], points[j--]);
    }
    QuickSort(points, low, j, largestFirst);
    QuickSort(points, i, high, largestFirst);
}

} // namespace

void CPointSeries::Sort(int direction)
{
    // An empty series passes high = -1, which the low >= high check returns on at once.
    QuickSort(Points, 0, static_cast<int>(Points.size()) - 1, direction == 0);
}

CPointSeries CPointSeries::Manual()
{
    CPointSeries series;
    series.Type = TYPE_MANUAL;
    for (int k = 0; k < kManualPointCount; ++k)
        series.Points.push_back({k, 0.0});
    return series;
}

CPointSeries CPointSeries::TenPercent()
{
    CPointSeries series;
    series.Type = TYPE_TEN_PERCENT;
    for (int k = 0; k < 10; ++k)
        series.Points.push_back({k, (k + 1) * 10.0});
    series.Sort(0);
    return series;
}

std::vector<CPointSeries> CPointSeries::Divisions(double maxFlow, int firstType)
{
    std::vector<CPointSeries> result;
    // Scaled by a power of ten as long as the number's text, so the steps work on whole
    // numbers whatever the unit.
    char text[64];
    std::snprintf(text, sizeof text, "%g", maxFlow);
    // Example: 250 prints as "250", so scale is 1000, all 250000, first 25000, rest 225000 and
    // magnitude 10000. Step 10000 reaches 13 steps and is dropped; step 20000 stops at n = 11,
    // giving 25, 40, 60 … 240, then 250.
    const double scale = std::pow(10.0, static_cast<double>(std::strlen(text)));
    const double all = maxFlow * scale;
    const double first = all / 10.0;
    const double rest = all - first;
    // Written as a negation so that a NaN flow also gives no series.
    if (!(rest > 1.0))
        return result;

    int type = firstType;
    for (double multiplier : kMultipliers) {
        const double magnitude = std::pow(10.0, std::trunc(std::log10(rest)) - 1.0);
        const double step = magnitude * multiplier;
        CPointSeries series;
        series.Points.push_back({0, first / scale});
        // Starts at the step multiple at or below the first point, so each following point lies on
        // a round multiple of the step.
        double current = step * std::trunc(first / step);
        int n = 0;
        do {
            ++n;
            current += step;
            series.Points.push_back({n, current / scale});
        } while (n < kStepLimit && all - step > current);
        if (n < kMinSteps || n > kMaxSteps)
            continue;
        // When the last point's value is under 0.0021, it is overwritten by the maximum and keeps
        // its number n.
        if (series.Points.back().Value < kTinyLastStep)
            series.Points.back() = {n, all / scale};
        else
            series.Points.push_back({n + 1, all / scale});
        series.Sort(0);
        // Only kept series use up a type, so the types run without gaps from firstType.
        series.Type = type++;
        result.push_back(std::move(series));
    }
    return result;
}

CSeriesList::CSeriesList()
{
    m_series.push_back(CPointSeries::Manual());
    m_series.push_back(CPointSeries::TenPercent());
}

int CSeriesList::BuildDivisionSeries(double maxFlow)
{
    // Keeps the manual and 10 % series and drops the division series of the previous maximum flow.
    m_series.resize(2);
    for (CPointSeries& series : CPointSeries::Divisions(maxFlow))
        m_series.push_back(std::move(series));
    return DivisionCount();
}

int CSeriesList::FindSeries(int type) const
{
    for (size_t i = 0; i < m_series.size(); ++i)
        if (m_series[i].Type == type)
            return static_cast<int>(i);
    return -1;
}

const CPointSeries* CSeriesList::Find(int type) const
{
    const int index = FindSeries(type);
    return index < 0 ? nullptr : &m_series[index];
}

void CSeriesList::SetManualValues(const std::vector<double>& values)
{
    CPointSeries& manual = m_series[0];
    manual.Points.clear();
    for (int r = 0; r < CPointSeries::kManualPointCount; ++r)
        manual.Points.push_back({r, r < static_cast<int>(values.size()) ? values[r] : 0.0});
    manual.Sort(0);
}

std::vector<double> CSeriesList::ManualFlows() const
{
    std::vector<double> flows;
    for (const SupportPoint& point : m_series[0].Points)
        if (point.Value > 0.0)
            flows.push_back(point.Value);
    return flows;
}

std::vector<bool> CPointSeries::LabelledPoints(const std::vector<int>& tickPositions, int textHeight)
{
    std::vector<bool> labelled(tickPositions.size(), false);
    bool any = false;
    int last = 0;
    for (std::size_t i = 0; i < tickPositions.size(); ++i) {
        // last is the last labelled tick, not the previous one: ticks 0, 5, 12 with height 10
        // label 0 and 12.
        if (any && std::abs(tickPositions[i] - last) < textHeight)
            continue;
        labelled[i] = true;
        any = true;
        last = tickPositions[i];
    }
    return labelled;
}
