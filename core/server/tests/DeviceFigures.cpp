#include "DeviceFigures.h"

#include <gtest/gtest.h>
#include <utility>

#include "Process.h"

DeviceFigures CalculateDevice201(IOstrel32_CoreBase& core)
{
    Variant var;
    EXPECT_EQ(core.ClearResults(var), S_OK);
    const std::pair<const char*, Variant> inputs[] = {
        {"IsLiquid", Variant::FromBool(1)}, {"rho", Variant::FromDouble(0.9982)}, {"eta", Variant::FromDouble(1.002)},
        {"p", Variant::FromDouble(1.013)},  {"T", Variant::FromDouble(293.15)},   {"Qmax", Variant::FromDouble(800.0)},
    };
    for (const auto& [name, value] : inputs) {
        Variant in = value;
        EXPECT_EQ(core.SetInputVariable(name, in), S_OK) << name;
    }
    EXPECT_EQ(core.InitCalculation(var), S_OK);
    EXPECT_EQ(core.CalculateSingleDevice(201, 0, var), S_OK);
    DeviceFigures figures;
    if (core.GetResultVariable(0, "MaxMaxFlow", var) == S_OK)
        figures.maxMaxFlow = var.r8();
    if (core.GetResultVariable(0, "DbVersion", var) == S_OK)
        figures.revision = var.bstr();
    return figures;
}

QString MakeTheFloatHeavier(const QString& database)
{
    const ProcessOutcome changed =
        RunProcess(QStringLiteral("sqlite3"),
                   {database, QStringLiteral("UPDATE OSR_FLOAT_DATA SET FloatMass = 40 WHERE Float = 21 AND "
                                             "FloatMaterial = 1; INSERT INTO OSR_REVISIONS (Revision, RevisionDate) "
                                             "VALUES ('2027.1', '2027-01-15');")},
                   30000);
    if (changed.exitCode == 0)
        return {};
    return QString::fromLocal8Bit(changed.output) + QStringLiteral(" (sqlite3 exit code %1)").arg(changed.exitCode);
}
