/*
 * Builds in-memory core tables with a few devices, families, alpha-Ru tables and temperature
 * correction curves, each set up to reach one branch of the core, and a gtest fixture whose
 * calculation object is built on those tables. SetUp refills m_tables and marks the shared module
 * state loaded before each test, and TearDown resets it to unloaded, so the state is reset at both
 * ends of every test. Set, StartWater and Result wrap the core's input, init and result calls in
 * checks that name the variable involved.
 */
#pragma once
// Small device tables built in code, and a calculation object on them with the process's
// tables marked as loaded.

#include <gtest/gtest.h>

#include <QString>
#include <initializer_list>
#include <utility>
#include <vector>

#include "CoreModuleState.h"
#include "CoreTables.h"
#include "Ostrel32_CoreBase.h"

namespace coretest {

// Device identifiers of the tables below.
enum DeviceIds : int {
    kGlassWater = 101,     // GA25, liquid, family 1
    kGlassWaterBig = 102,  // GA26, liquid, family 1, larger float
    kGlassStandard = 103,  // GA27, liquid, standard device
    kMetalGas = 201,       // MT10, gas, family 2
    kMetalCorrected = 202, // MT11, liquid, family 2, temperature-corrected float
    kOrphan = 301,         // family 9 that has no family record
    kNoTable = 302,        // names an alpha-Ru table that does not exist
    kZeroAlpha = 303,      // its table holds an alpha of 0 at D_Min
    kMaskVNumber = 304,    // V-number "EX?9" for the output-family merge
};

// ResetForTesting comes first either way; loaded is then reached through a finished, successful
// BeginUpdate/EndUpdate pair rather than set directly.
inline void SetDatabaseLoaded(bool loaded)
{
    CCoreModuleState& state = CCoreModuleState::Instance();
    state.ResetForTesting();
    if (loaded) {
        EXPECT_TRUE(state.BeginUpdate());
        state.EndUpdate(true);
    }
}

inline AruTableRecord MakeAruTable(const QString& name, const std::vector<std::vector<double>>& rows)
{
    AruTableRecord table;
    table.TableName = name;
    table.RowCount = static_cast<int>(rows.size());
    // Row widths are not compared, and no rows gives 0 columns.
    table.ColumnCount = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    table.Rows = rows;
    return table;
}

// Header row: Ruppel numbers 0.01, 0.1, 1, 10. Alpha rises with Delta, is the same at the
// two smallest Ruppel numbers and falls as the Ruppel number grows.
inline AruTableRecord StandardAruTable()
{
    return MakeAruTable(QStringLiteral("ARU_A"), {
                                                     {0.0, 0.01, 0.1, 1.0, 10.0},
                                                     {10.0, 0.10, 0.10, 0.08, 0.04},
                                                     {30.0, 0.20, 0.20, 0.16, 0.08},
                                                     {60.0, 0.35, 0.35, 0.28, 0.14},
                                                     {100.0, 0.50, 0.50, 0.40, 0.20},
                                                 });
}

inline CoreDeviceRecord MakeDevice(int id, const QString& vNumber, int family, bool liquid)
{
    CoreDeviceRecord device;
    device.Id = id;
    device.V_Number = vNumber;
    device.DeviceFamily = family;
    // True is stored as -1, as booleans are after loading from a database file.
    device.Liquid = liquid ? -1 : 0;
    // Defaults shared by every device; the records below override only what each case needs.
    device.ConeId = 7;
    device.FloatId = 11;
    device.FloatMaterialId = 21;
    device.FloatDiameter = 25.0;
    device.FloatMass = 50.0;
    device.FloatDensity = 8.0;
    device.PressureDrop = 50.0;
    device.ARU_Table = QStringLiteral("ARU_A");
    // The float positions 20, 80 and 95 are rows of ARU_EXACT; in ARU_A, whose rows are 10, 30, 60
    // and 100, they fall between rows.
    device.D_Max_Max = 95.0;
    device.D_Max_Min = 80.0;
    device.D_Min = 20.0;
    device.Ru_Min = 0.01;
    device.Ru_Max = 10.0;
    device.Prefer = 1;
    return device;
}

inline CCoreTables MakeTables()
{
    CCoreTables tables;

    DeviceFamilyRecord glass;
    glass.DeviceFamily = 1;
    glass.VNumberMask = QStringLiteral("GA2?");
    glass.T_MinMin = 253.0;
    glass.T_MinMax = 263.0;
    glass.T_MaxMin = 353.0;
    glass.T_MaxMax = 373.0;
    glass.P_MaxMin = 10.0;
    glass.P_MaxMax = 16.0;
    // Copies of glass keep its limits and then change only the number, mask and limits that
    // differ.
    DeviceFamilyRecord metal = glass;
    metal.DeviceFamily = 2;
    metal.VNumberMask = QStringLiteral("MT*");
    metal.Output = QStringLiteral("MT1?/MT2?");
    metal.T_MaxMin = 473.0;
    metal.T_MaxMax = 573.0;
    metal.P_MaxMin = 40.0;
    metal.P_MaxMax = 64.0;
    DeviceFamilyRecord branching = glass;
    branching.DeviceFamily = 3;
    branching.VNumberMask = QStringLiteral("BR");
    branching.Output = QStringLiteral("GA2?;MT*");
    DeviceFamilyRecord extra = glass;
    extra.DeviceFamily = 4;
    extra.VNumberMask = QStringLiteral("EX");
    DeviceFamilyRecord ignored = glass;
    ignored.DeviceFamily = 0;
    ignored.VNumberMask = QString();
    tables.DeviceFamilies = {ignored, glass, metal, branching, extra};

    tables.AruTables.push_back(StandardAruTable());
    AruTableRecord zero = StandardAruTable();
    zero.TableName = QStringLiteral("ARU_ZERO");
    // Row 1, columns 1 and 2 are delta 10 at Ru 0.01 and 0.1; the zeroAlpha device moves its D_Min
    // to 10 to land on that row.
    zero.Rows[1][1] = zero.Rows[1][2] = 0.0;
    tables.AruTables.push_back(zero);
    // No device here names ARU_ONECOLUMN, which has the delta column only, or ARU_HEADERONLY,
    // which has only the header row.
    tables.AruTables.push_back(MakeAruTable(QStringLiteral("ARU_ONECOLUMN"), {{0.0}, {10.0}, {100.0}}));
    tables.AruTables.push_back(MakeAruTable(QStringLiteral("ARU_HEADERONLY"), {{0.0, 0.01, 0.1, 1.0, 10.0}}));
    // Rows at the float positions of the devices and a column at Ru = 0.319 / 2 (water
    // with a float term of exactly 2).
    tables.AruTables.push_back(MakeAruTable(QStringLiteral("ARU_EXACT"), {
                                                                             {0.0, 0.05, 0.1595, 1.0},
                                                                             {20.0, 0.12, 0.11, 0.09},
                                                                             {80.0, 0.42, 0.41, 0.30},
                                                                             {95.0, 0.48, 0.47, 0.35},
                                                                         }));

    CoreDeviceRecord glassWater = MakeDevice(kGlassWater, QStringLiteral("GA25"), 1, true);
    CoreDeviceRecord glassBig = MakeDevice(kGlassWaterBig, QStringLiteral("GA26"), 1, true);
    // Same family and V-number pattern as GA25, but a heavier float and another cone.
    glassBig.FloatMass = 200.0;
    glassBig.ConeId = 8;
    CoreDeviceRecord glassStandard = MakeDevice(kGlassStandard, QStringLiteral("GA27"), 1, true);
    glassStandard.Standard = -1;
    glassStandard.StandardVF = 1000.0;
    CoreDeviceRecord metalGas = MakeDevice(kMetalGas, QStringLiteral("MT10"), 2, false);
    // A lighter, smaller float for the gas device.
    metalGas.FloatMass = 5.0;
    metalGas.FloatDiameter = 10.0;
    CoreDeviceRecord corrected = MakeDevice(kMetalCorrected, QStringLiteral("MT11"), 2, true);
    // Type 5 is the three-point curve below; the flag is set true as -1.
    corrected.TemperatureCorrectionTypeId = 5;
    corrected.TemperatureCorrection = -1;
    corrected.FloatId = 12;
    CoreDeviceRecord orphan = MakeDevice(kOrphan, QStringLiteral("OR1"), 9, true);
    CoreDeviceRecord noTable = MakeDevice(kNoTable, QStringLiteral("GA28"), 1, true);
    // A name that is not in AruTables.
    noTable.ARU_Table = QStringLiteral("ARU_MISSING");
    CoreDeviceRecord zeroAlpha = MakeDevice(kZeroAlpha, QStringLiteral("GA29"), 1, true);
    zeroAlpha.ARU_Table = QStringLiteral("ARU_ZERO");
    zeroAlpha.D_Min = 10.0;
    // The V-number itself holds a '?', the character the family masks use.
    CoreDeviceRecord mask = MakeDevice(kMaskVNumber, QStringLiteral("EX?9"), 4, true);
    tables.Devices = {glassWater, glassBig, glassStandard, metalGas, corrected, orphan, noTable, zeroAlpha, mask};

    TemperatureCorrectionCurve curve;
    curve.TemperatureCorrectionTypeId = 5;
    // PointCount matches the vectors here; the arithmetic test shows the two may differ.
    curve.PointCount = 3;
    curve.Delta = {10.0, 50.0, 100.0};
    curve.CorrectionFactor = {0.02, 0.04, 0.08};
    // A one-point curve, type 6, that no device here uses.
    TemperatureCorrectionCurve single;
    single.TemperatureCorrectionTypeId = 6;
    single.PointCount = 1;
    single.Delta = {50.0};
    single.CorrectionFactor = {0.05};
    tables.Curves = {curve, single};
    return tables;
}

using Inputs = std::vector<std::pair<const char*, Variant>>;

inline Variant Bool(int value)
{
    // The int is cast unchanged, so Bool(1) passes 1, not -1.
    return Variant::FromBool(static_cast<VARIANT_BOOL>(value));
}
inline Variant Real(double value)
{
    return Variant::FromDouble(value);
}
inline Variant Text(const char* value)
{
    return Variant::FromString(QString::fromUtf8(value));
}

class CoreCalculation : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_tables = MakeTables();
        SetDatabaseLoaded(true);
    }
    void TearDown() override { SetDatabaseLoaded(false); }

    void Set(const char* name, Variant value)
    {
        // The Variant goes in by address; the ASSERT returns only from Set, so the calling test
        // goes on after a rejected input.
        ASSERT_EQ(m_core.SetInputVariable(QString::fromUtf8(name), &value), S_OK) << name;
    }

    // Water at 22 degrees C, 1 mPa s, 1 kg/l, 3 bar: not the calibration condition (that
    // needs 293 K).
    void SetWater()
    {
        Set("IsLiquid", Bool(1));
        Set("rho", Real(1.0));
        Set("eta", Real(1.0));
        Set("T", Real(295.0));
        Set("p", Real(3.0));
    }

    // A new calculation: the results cleared, water with the inputs on top; InitCalculation's code.
    HRESULT StartWater(const Inputs& inputs = {})
    {
        // The result of ClearResults is not checked.
        m_core.ClearResults(nullptr);
        SetWater();
        // The inputs go in after the water, so any of them can replace a water value such as T.
        for (const auto& [name, value] : inputs)
            Set(name, value);
        return m_core.InitCalculation(nullptr);
    }

    Variant Result(int row, const char* name)
    {
        Variant value;
        // EXPECT rather than ASSERT: a failed read still returns the default Variant and the test
        // goes on.
        EXPECT_EQ(m_core.GetResultVariable(row, QString::fromUtf8(name), &value), S_OK) << name;
        return value;
    }

    const CalculationResult& Row(int index) const { return m_core.Results().at(index); }

    CCoreTables m_tables;
    // Declared after m_tables, so the tables exist when the core is built on them; SetUp then
    // assigns to m_tables in place.
    COstrel32_CoreBase m_core{m_tables};
};

} // namespace coretest
