#include "OrderRecords.h"

#include <new>

bool CalculationResults::Allocate(int count)
{
    Free(this);
    if (count <= 0)
        return true;
    try {
        for (auto array : kPointArrays)
            (this->*array).assign(static_cast<std::size_t>(count), 0.0);
    } catch (const std::bad_alloc&) {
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
}

void CalculationResults::SetUncalculatedFlows(const std::vector<double>& flows)
{
    if (Allocate(static_cast<int>(flows.size())) && NumData > 0)
        FlowSubstance = flows;
    Ruppel[0] = Ruppel[1] = AlphaM[0] = AlphaM[1] = 0.0;
    ErrorCode = WarningCode = 0;
}

void ScaleSeriesEntry::Init(ScaleSeriesEntry* entry)
{
    *entry = ScaleSeriesEntry{};
    for (ScaleData& slot : entry->Data) {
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
    if (series)
        std::vector<ScaleSeriesEntry>().swap(*series);
}
