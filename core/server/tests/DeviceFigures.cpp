/*
 * Helpers for core tests: one runs a single calculation of device 201 with fixed liquid inputs and
 * reads back the maximum flow and the data revision, and the others change a copy of a device
 * database through the sqlite3 command line tool. MakeAFloatHeavier appends an insert of a new
 * revision row to its update, so a core that reloads the changed file sees that revision together
 * with the changed float.
 */
#include "DeviceFigures.h"

#include <gtest/gtest.h>
#include <utility>

#include "Process.h"

DeviceFigures CalculateDevice201(IOstrel32_CoreBase& core)
{
    Variant var;
    // Clearing first keeps results of an earlier calculation on this core out of the row read
    // below.
    EXPECT_EQ(core.ClearResults(var), S_OK);
    const std::pair<const char*, Variant> inputs[] = {
        {"IsLiquid", Variant::FromBool(1)}, {"rho", Variant::FromDouble(0.9982)}, {"eta", Variant::FromDouble(1.002)},
        {"p", Variant::FromDouble(1.013)},  {"T", Variant::FromDouble(293.15)},   {"Qmax", Variant::FromDouble(800.0)},
    };
    for (const auto& [name, value] : inputs) {
        Variant in = value;
        // Streaming the name tags a failing expectation with the input it was about.
        EXPECT_EQ(core.SetInputVariable(name, in), S_OK) << name;
    }
    EXPECT_EQ(core.InitCalculation(var), S_OK);
    EXPECT_EQ(core.CalculateSingleDevice(201, 0, var), S_OK);
    DeviceFigures figures;
    // A result that cannot be read leaves its field at the default, flow 0 or an empty revision,
    // for the calling test to notice.
    if (core.GetResultVariable(0, "MaxMaxFlow", var) == S_OK)
        figures.maxMaxFlow = var.r8();
    if (core.GetResultVariable(0, "DbVersion", var) == S_OK)
        figures.revision = var.bstr();
    return figures;
}

namespace {

// Appended to each float change so the changed database carries one more revision row.
const char kNewRevision[] = "INSERT INTO OSR_REVISIONS (Revision, RevisionDate) VALUES ('2027.1', '2027-01-15');";

// Runs the statements on the database file with sqlite3: what it said when it failed, else empty.
QString ChangeDatabase(const QString& database, const QString& statements)
{
    // sqlite3 gets the file and all statements as two arguments and runs them in one invocation;
    // the last argument bounds the wait.
    const ProcessOutcome changed = RunProcess(QStringLiteral("sqlite3"), {database, statements}, 30000);
    if (changed.exitCode == 0)
        return {};
    // The tool's output, decoded in the local 8-bit encoding, plus its exit code, so a failing
    // test shows both.
    return QString::fromLocal8Bit(changed.output) + QStringLiteral(" (sqlite3 exit code %1)").arg(changed.exitCode);
}

} // namespace

QString MakeTheFloatHeavier(const QString& database)
{
    // Float 21 of material 1 is given mass 40.
    return MakeAFloatHeavier(database, 21, 1, 40.0);
}

QString MakeAFloatHeavier(const QString& database, int floatId, int floatMaterial, double mass)
{
    // The chained arg calls fill %1, %2 and %3 with mass, float and material in that order; a mass
    // of 40.0 prints as 40. The trailing "; " separates the update from the appended revision
    // insert.
    return ChangeDatabase(database, QStringLiteral("UPDATE OSR_FLOAT_DATA SET FloatMass = %1 WHERE Float = %2 AND "
                                                   "FloatMaterial = %3; ")
                                            .arg(mass)
                                            .arg(floatId)
                                            .arg(floatMaterial) +
                                        QLatin1String(kNewRevision));
}

QString MakeTheSampleOrdersDeviceNew(const QString& database)
{
    // The float is changed first; if that fails its message is returned and the output signal row
    // is left alone.
    const QString heavier = MakeAFloatHeavier(database, 21, 4, 45.0);
    if (!heavier.isEmpty())
        return heavier;
    return ChangeDatabase(
        database, QStringLiteral("UPDATE OSR_ElectricOutputSignal_Extra_Data SET mA_Min = 0 WHERE OSR_ID = 2;"));
}
