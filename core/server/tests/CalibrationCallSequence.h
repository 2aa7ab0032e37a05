#pragma once
// The core calls of one conversion calculation of the calibration program (181 calls), bare:
// the yardstick of the benchmarks that time the calculation as the program makes it.

#include <QString>
#include <initializer_list>
#include <utility>

#include "FlowTable.h"
#include "IOstrel32_CoreBase.h"

namespace CalibrationCallSequence {

// Calls that failed in the last run; a run with failures measures something else.
inline int g_failedCalls = 0;

inline void Count(HRESULT hr)
{
    if (FAILED(hr))
        ++g_failedCalls;
}

// The inputs of one medium, as the calibration program sets them (21 names).
inline int SetMedium(IOstrel32_CoreBase& core, double rho, double eta, double temperature)
{
    const std::pair<const char*, Variant> inputs[] = {
        {"IsLiquid", Variant::FromBool(1)},
        {"IsVolumeFlow", Variant::FromBool(0)},
        {"IsStandardVolumeFlow", Variant::FromBool(0)},
        {"Qmax", Variant::FromDouble(1000.0)},
        {"QmaxTransformed", Variant::FromDouble(0.0)},
        {"rho", Variant::FromDouble(rho)},
        {"IsRhoStandard", Variant::FromBool(0)},
        {"eta", Variant::FromDouble(eta)},
        {"p", Variant::FromDouble(1.013)},
        {"T", Variant::FromDouble(temperature)},
        {"kappa", Variant::FromDouble(1.0)},
        {"QFactor", Variant::FromDouble(1.0)},
        {"DeviceId", Variant::FromString(QStringLiteral("MA25-K1-S"))},
        {"FloatDbId", Variant::FromI4(-1)},
        {"FloatMaterialDbId", Variant::FromI4(-1)},
        {"ConeDbId", Variant::FromI4(-1)},
        {"IsStandardSubstance", Variant::FromBool(0)},
        {"UseStandardFloat", Variant::FromBool(1)},
        {"UseStandardARU", Variant::FromBool(1)},
        {"WantErrors", Variant::FromBool(1)},
        {"Language", Variant::FromString(QStringLiteral("DE"))},
    };
    int calls = 0;
    for (const auto& [name, value] : inputs) {
        Variant var = value;
        Count(core.SetInputVariable(QString::fromLatin1(name), var));
        ++calls;
    }
    return calls;
}

inline int ReadResults(IOstrel32_CoreBase& core, const std::initializer_list<const char*>& names)
{
    int calls = 0;
    for (const char* name : names) {
        Variant var;
        Count(core.GetResultVariable(0, QString::fromLatin1(name), var));
        ++calls;
    }
    return calls;
}

// One conversion: the operating medium with its device calculation and ten support points
// (each with temperature correction), then the reference medium at the same float
// positions and the temperature correction of the whole table.
inline int CalibrationRun(IOstrel32_CoreBase& core)
{
    constexpr int kPoints = 10;
    constexpr int kDevice = 201;
    int calls = 0;
    Variant var;
    auto call = [&](HRESULT hr) {
        Count(hr);
        ++calls;
    };

    call(core.ClearResults(var));
    calls += SetMedium(core, 0.9982, 1.002, 293.15);
    call(core.InitCalculation(var));
    call(core.CalculateSingleDevice(kDevice, 0, var));
    call(core.ConvertToCustom(var));
    calls += ReadResults(core, {"Version", "DbVersion", "Ruppel", "AlphaM", "Qmin", "Qmax", "MaxMaxFlow", "MaxMinFlow",
                                "MinFlow", "MaxMaxDelta", "MaxMinDelta", "MinDelta", "PressureDrop", "ErrorCode",
                                "WarningCode"});
    for (int point = 1; point <= kPoints; ++point) {
        var = Variant::FromString(QStringLiteral("flow"));
        call(core.CalculateSingleFlow(kDevice, 100.0 * point, var));
        call(core.ConvertToCustom(var));
        calls += ReadResults(core, {"MaxMaxDelta", "MaxMaxFlow", "rhoOperation", "ErrorCode", "WarningCode"});
        call(core.FilterResults(QStringLiteral("TemperatureCorrection"), var));
    }

    call(core.ClearResults(var));
    calls += SetMedium(core, 0.9650, 0.35, 353.15);
    call(core.InitCalculation(var));
    call(core.CalculateSingleDevice(kDevice, 0, var));
    call(core.ConvertToCustom(var));
    calls += ReadResults(core, {"Ruppel", "AlphaM", "MaxMaxFlow", "ErrorCode", "WarningCode"});
    CFlowTable table;
    table.Resize(kPoints);
    for (int point = 1; point <= kPoints; ++point) {
        var = Variant::FromString(QStringLiteral("delta"));
        call(core.CalculateSingleFlow(kDevice, 10.0 * point, var));
        calls += ReadResults(core, {"MaxMaxFlow", "ErrorCode"});
        table.A[point - 1] = 100.0 * point;
        table.B[point - 1] = 10.0 * point;
        table.C[point - 1] = 95.0 * point;
        table.D[point - 1] = 0.0;
    }
    var = Variant::FromBytes(table.ToBytes());
    call(core.PerformCalculation(QStringLiteral("TemperatureCorrection"), var));
    return calls;
}

// One run; the calls made, and in failed those that failed.
inline int Run(IOstrel32_CoreBase& core, int* failed = nullptr)
{
    g_failedCalls = 0;
    const int calls = CalibrationRun(core);
    if (failed)
        *failed = g_failedCalls;
    return calls;
}

} // namespace CalibrationCallSequence
