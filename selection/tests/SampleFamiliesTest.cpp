// The shipped selection database together with the shipped device database: water at
// 20 degrees Celsius and 1200 kg/h, run through the real calculation core family by family
// and mask by mask, finds devices of all three classes of the results list.

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <map>
#include <set>

#include "FakeCore.h"
#include "ProgramFolder.h"
#include "SelectionDatabase.h"

namespace {

enum class RowClass { Usable, UsableAfterChecking, NotUsable };

RowClass ClassOf(int errorCode, int warningCode)
{
    if (errorCode != 0 || (warningCode & 0x99) != 0)
        return RowClass::NotUsable;
    return (warningCode & 0x66) != 0 ? RowClass::UsableAfterChecking : RowClass::Usable;
}

struct Water
{
    const char* name;
    double density;   // kg/l
    double viscosity; // mPa s
};

// The V-numbers each class got, for one mask of one medium.
using Found = std::map<RowClass, std::set<std::string>>;

void RunMask(CFakeCore& core, const QString& mask, const Water& water, Found& found)
{
    Variant var;
    ASSERT_EQ(core.ClearResults(var), S_OK);
    const std::pair<const char*, Variant> inputs[] = {
        {"DeviceId", Variant::FromString(mask)},
        {"IsVolumeFlow", Variant::FromBool(0)},
        {"IsStandardVolumeFlow", Variant::FromBool(0)},
        {"IsLiquid", Variant::FromBool(1)},
        {"QmaxTransformed", Variant::FromDouble(1200.0)},
        {"rho", Variant::FromDouble(water.density)},
        {"IsRhoStandard", Variant::FromBool(0)},
        {"eta", Variant::FromDouble(water.viscosity)},
        {"QFactor", Variant::FromDouble(1.0)},
        {"p", Variant::FromDouble(2.013)},
        {"T", Variant::FromDouble(293.15)},
        {"kappa", Variant::FromDouble(1.0)},
        {"WantErrors", Variant::FromBool(1)},
        {"Language", Variant::FromString("de")},
        {"MaxDeviation", Variant::FromDouble(30.0)},
        {"OverrideRuTableMin", Variant::FromBool(1)},
    };
    for (const auto& [name, value] : inputs) {
        var = value;
        ASSERT_EQ(core.SetInputVariable(QString::fromLatin1(name), var), S_OK) << name;
    }
    var = Variant();
    ASSERT_EQ(core.InitCalculation(var), S_OK);
    var = Variant();
    const HRESULT hr = core.CalculateRaw(var);
    ASSERT_TRUE(SUCCEEDED(hr)) << std::hex << hr;
    const int rows = hr & 0xFFFF;
    if (rows > 0) {
        ASSERT_TRUE(SUCCEEDED(core.ConvertToCustom(var)));
        ASSERT_TRUE(SUCCEEDED(core.RoundResults(var)));
    }
    for (int row = 0; row < rows; ++row) {
        Variant name, error, warning, qmax;
        ASSERT_EQ(core.GetResultVariable(row, "DeviceName", name), S_OK);
        ASSERT_EQ(core.GetResultVariable(row, "ErrorCode", error), S_OK);
        ASSERT_EQ(core.GetResultVariable(row, "WarningCode", warning), S_OK);
        ASSERT_EQ(core.GetResultVariable(row, "Qmax", qmax), S_OK);
        EXPECT_NEAR(qmax.r8(), 1200.0, 1200.0 * 0.3) << name.bstr().toStdString();
        found[ClassOf(error.i4(), warning.i4())].insert(name.bstr().toStdString());
    }
}

} // namespace

TEST(SampleFamiliesTest, WaterAt20DegreesFindsUsableCheckedAndUnusableDevices)
{
    OverrideExecutablePathForTesting(QStringLiteral(OSR_BIN_DIR "/dunmere"));
    CSelectionDatabase database;
    ASSERT_EQ(database.Open(QString()), S_OK);
    CFakeCore core;
    Variant var;
    ASSERT_EQ(core.UpdateDatabase(var), S_OK);

    // Water from the substance database, and the standard water of a calibration.
    for (const Water& water : {Water{"water", 0.9982, 1.002}, Water{"standard water", 1.0, 1.0}}) {
        SCOPED_TRACE(water.name);
        std::map<int, Found> byFamily;
        CDeviceFamiliesAccessor& families = database.Families();
        for (HRESULT hr = families.MoveFirst(); hr == S_OK; hr = families.MoveNext()) {
            for (const QString& mask : families.VNumberMask.split(QRegularExpression("[;/]"))) {
                SCOPED_TRACE(mask.toStdString());
                RunMask(core, mask, water, byFamily[families.Id]);
            }
        }
        // MA25 within its limits, the low-temperature MT25 near one, the bypass SB80 beyond.
        using Names = std::set<std::string>;
        EXPECT_EQ(byFamily[2], (Found{{RowClass::Usable, Names{"MA25-K1-L", "MA25-K2-P"}}}));
        EXPECT_EQ(byFamily[6], (Found{{RowClass::UsableAfterChecking, Names{"MT25-K1"}}}));
        EXPECT_EQ(byFamily[5], (Found{{RowClass::NotUsable, Names{"SB80-2"}}}));
        // The lab family reaches the same devices through its list of masks.
        EXPECT_EQ(byFamily[7], (Found{{RowClass::Usable, Names{"MA25-K1-L", "MA25-K2-P"}},
                                      {RowClass::UsableAfterChecking, Names{"MT25-K1"}}}));
        EXPECT_TRUE(byFamily[1].empty()); // glass tubes are far too small
    }
}
