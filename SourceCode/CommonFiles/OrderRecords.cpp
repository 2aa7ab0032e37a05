/*
 * Keeps a conversion's per-point result arrays equal in size and answers per support point whether
 * it holds a flow, a result or nothing calculated yet. Allocate frees first, then fills all eight
 * double arrays and both error arrays to the same count, with NumData matching. The queries read
 * through bounds-checked helpers, so a point outside an array reads as 0. ScaleSeriesEntry helpers
 * reset single entries and whole series.
 */
#include "OrderRecords.h"

#include <new>

bool CalculationResults::Allocate(int count)
{
    // Freeing first means that a zero, negative or failed count never leaves the old points
    // behind.
    Free(this);
    if (count <= 0)
        return true;
    try {
        for (auto array : kPointArrays)
            (this->*array).assign(static_cast<std::size_t>(count), 0.0);
        for (std::vector<int>& errors : PointErrors)
            errors.assign(static_cast<std::size_t>(count), 0);
    } catch (const std::bad_alloc&) {
        // A failure partway would leave arrays of unequal length; freeing restores NumData 0 and
        // all arrays empty.
        Free(this);
        return false;
    }
    NumData = count;
    return true;
}

void CalculationResults::Free(CalculationResults* results)
{
    if (!results)
        return;
    results->NumData = 0;
    for (auto array : kPointArrays) {
        (results->*array).clear();
        (results->*array).shrink_to_fit();
    }
    for (std::vector<int>& errors : results->PointErrors) {
        errors.clear();
        errors.shrink_to_fit();
    }
}

void CalculationResults::SetUncalculatedFlows(const std::vector<double>& flows)
{
    // Three flows give NumData 3, FlowSubstance those three values and every other array three
    // zeros.
    if (Allocate(static_cast<int>(flows.size())) && NumData > 0)
        FlowSubstance = flows;
    // The per-medium values and codes are cleared too, while ScaleType is kept.
    Ruppel[0] = Ruppel[1] = AlphaM[0] = AlphaM[1] = 0.0;
    ErrorCode = WarningCode = 0;
}

int CalculationResults::PointError(int point, int medium) const
{
    if (medium < 0 || medium > 1 || point < 0 || point >= static_cast<int>(PointErrors[medium].size()))
        return 0;
    return PointErrors[medium][static_cast<std::size_t>(point)];
}

namespace {

double ValueAt(const std::vector<double>& values, int point)
{
    return point >= 0 && point < static_cast<int>(values.size()) ? values[static_cast<std::size_t>(point)] : 0.0;
}

} // namespace

bool CalculationResults::HasFlow(int point, int medium) const
{
    const auto at = [point](const std::vector<double>& values) { return ValueAt(values, point); };
    // Example: flow 5, no codes, Delta 0 and alpha 0.3 is false (an alpha without a position);
    // with alpha 0 it is true for both media.
    if (point < 0 || point >= NumData || (medium != 0 && medium != 1))
        return false;
    const double delta = at(Delta);
    // Where no code was kept: the core gave the flow its alpha but found no float position
    // for it, or found the position but no reference flow at it.
    if (at(FlowSubstance) <= 0.0 || PointError(point, 0) != 0 || (delta <= 0.0 && at(AlphaSubstance) > 0.0))
        return false;
    // For the reference medium, a positive position also needs a positive reference flow and no
    // reference code.
    return medium == 0 || (PointError(point, 1) == 0 && !(delta > 0.0 && at(FlowReference) <= 0.0));
}

bool CalculationResults::HasResult(int point) const
{
    // A flow of the selection's range has no reference flow, so it is no result.
    return HasFlow(point, 1) && ValueAt(FlowReference, point) > 0.0;
}

bool CalculationResults::Uncalculated(int point) const
{
    return point >= 0 && point < NumData && ValueAt(FlowSubstance, point) > 0.0 && PointError(point, 0) == 0 &&
           PointError(point, 1) == 0 && ValueAt(Delta, point) == 0.0 && ValueAt(AlphaSubstance, point) == 0.0 &&
           ValueAt(FlowReference, point) == 0.0;
}

void ScaleSeriesEntry::Init(ScaleSeriesEntry* entry)
{
    *entry = ScaleSeriesEntry{};
    for (ScaleData& slot : entry->Data) {
        // -1 marks a slot with no conversion and no subdivisions.
        slot.Calculation = -1;
        slot.Subdivisions = -1;
    }
}

void ScaleSeriesEntry::Free(ScaleSeriesEntry* entry)
{
    *entry = ScaleSeriesEntry{};
}

void ScaleSeriesEntry::FreeArray(std::vector<ScaleSeriesEntry>* series)
{
    // Swapping with an empty vector releases the capacity as well.
    if (series)
        std::vector<ScaleSeriesEntry>().swap(*series);
}
