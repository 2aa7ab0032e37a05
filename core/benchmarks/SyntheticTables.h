#pragma once
// The synthetic device databases of the benchmarks, each loaded once into tables of its own:
// 20,000 devices in 200 families and 200,000 devices in 2,000 families (50 alpha-Ru tables).

#include <QString>
#include <algorithm>
#include <chrono>
#include <vector>

#include "CoreDatabase.h"
#include "CoreModuleState.h"
#include "ProgramFolder.h"

struct SyntheticTables
{
    CCoreDatabase database;
    CCoreTables tables;
    bool loaded = false;

    explicit SyntheticTables(const QString& path)
    {
        OverrideExecutablePathForTesting(path.left(path.lastIndexOf('/') + 1) + "Ostrel32_Core");
        CCoreModuleState::Instance().ResetForTesting();
        loaded = SUCCEEDED(database.Open()) && database.UpdateDatabase(tables, CCoreModuleState::Instance()) == S_OK;
        OverrideExecutablePathForTesting({});
    }
};

// Arg 0: the 20,000 devices; any other: the 200,000.
inline SyntheticTables& Synthetic(long size)
{
    static SyntheticTables small(QStringLiteral(OSR_SYNTHETIC_DEVICE_DATABASE));
    if (size == 0)
        return small;
    static SyntheticTables large(QStringLiteral(OSR_SYNTHETIC_DEVICE_DATABASE_200K));
    return large;
}

inline double Median(std::vector<double> values)
{
    if (values.empty())
        return 0.0;
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

template <typename Work>
double SecondsOf(Work work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}
