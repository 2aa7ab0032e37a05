/*
 * Checks how PhysicalValue turns a value in some unit into its norm value, and how it moves a
 * value from one unit to another unit of the same kind. The first test works on bare fields. The
 * second registers each unit in a CUserUnits registry and copies the entry's factor, offset and
 * flags into a PhysicalValue before computing. The third uses ValueInUnitOf, whose results fit
 * converting to the norm value with the source unit and back out with the target unit.
 */
#include <gtest/gtest.h>

#include "FixedText.h"
#include "PhysicalValue.h"
#include "UserUnits.h"

TEST(PhysicalValue, NormValueRule)
{
    PhysicalValue value;
    value.Value = 20.0;
    value.ConversionFactor = 1.0;
    value.ConversionOffset = 273.0;
    // 20.0 * 1.0 + 273.0 = 293.0, so the norm value is Value times ConversionFactor plus
    // ConversionOffset.
    EXPECT_EQ(value.ComputeNormValue(), 293.0);
    EXPECT_EQ(value.ComputeNormValue(0.8), 293.0); // no density flag: the density is not used

    value.Value = 2.0;
    value.ConversionOffset = 0.0;
    // With kConversionTimesDensity set, a passed density multiplies in: 2.0 * 1.0 * 0.8 = 1.6.
    value.ConversionFlags = kConversionTimesDensity;
    EXPECT_DOUBLE_EQ(value.ComputeNormValue(0.8), 1.6);
    // Without a density argument the flag changes nothing and the result is 2.0 * 1.0.
    EXPECT_EQ(value.ComputeNormValue(), 2.0);
    EXPECT_EQ(value.NormValue, 0.0); // not stored
}

// Each kind with a user-defined unit, taken from the registry as the unit combo set does.
TEST(PhysicalValue, NormValueOfEachKindWithUserUnits)
{
    // Each row gives what AddUnit receives, an input value, an optional density and the expected
    // norm value. For example, the Fahrenheit row traces as 68 * 5/9 + 255.3722222 = 293.15, and
    // the mbar row as 500 * 0.001 + 1.013 = 1.513. The Pa.s row passes a density without the flag,
    // so 0.002 * 1000 = 2.0 and the density is ignored.
    const struct
    {
        QuantityKind kind;
        const char* unit;
        double factor;
        double offset;
        int flags;
        double value;
        std::optional<double> density;
        double normValue; // K, bar abs., kg/l, mPa s, kg/h (l/h for volume flows)
    } cases[] = {
        {QuantityKind::VolumeFlow, "m3/h", 1000.0, 0.0, 0, 2.5, std::nullopt, 2500.0},
        {QuantityKind::MassFlow, "t/h", 1000.0, 0.0, 0, 1.5, std::nullopt, 1500.0},
        {QuantityKind::Temperature,
         "\xB0"
         "F",
         5.0 / 9.0, 255.3722222, 0, 68.0, std::nullopt, 293.1499999},
        {QuantityKind::Pressure, "psi", 0.0689476, 0.0, 0, 14.5, std::nullopt, 0.9997402},
        {QuantityKind::Pressure, "mbar", 0.001, 1.013, 0, 500.0, std::nullopt, 1.513},
        {QuantityKind::Density, "g/cm\xB3", 1.0, 0.0, 0, 1.84, std::nullopt, 1.84},
        {QuantityKind::Density, "lb/ft3", 0.0160185, 0.0, 0, 62.4, std::nullopt, 0.9995544},
        {QuantityKind::Viscosity, "cSt", 1.0, 0.0, kConversionTimesDensity, 10.0, 0.8, 8.0},
        {QuantityKind::Viscosity, "cSt", 1.0, 0.0, kConversionTimesDensity, 10.0, std::nullopt, 10.0},
        {QuantityKind::Viscosity, "Pa.s", 1000.0, 0.0, 0, 0.002, 0.8, 2.0},
    };
    CUserUnits units;
    for (const auto& test : cases) {
        SCOPED_TRACE(test.unit);
        // ASSERT_GE ends the test before GetAt would be called with a negative index.
        const int index = units.AddUnit(test.unit, test.kind, test.factor, test.offset, test.flags);
        ASSERT_GE(index, 0);
        const UserUnitEntry entry = units.GetAt(index);
        EXPECT_EQ(entry.Kind, test.kind);
        PhysicalValue value;
        value.Value = test.value;
        // Factor, offset and flags come from the registry entry rather than from the table, so the
        // check also covers AddUnit keeping them unchanged.
        value.UnitIndex = 0;
        CopyFixedText(value.UnitName, FixedTextBytes(entry.UnitName));
        value.ConversionFactor = entry.ConversionFactor;
        value.ConversionOffset = entry.ConversionOffset;
        value.ConversionFlags = entry.ConversionFlags;
        // The tolerance fits expected values that are rounded to seven decimals.
        EXPECT_NEAR(value.ComputeNormValue(test.density), test.normValue, 1e-6);
    }
}

// A value moved to another unit of its kind keeps the quantity it stands for.
TEST(PhysicalValue, ValueInUnitOfAnotherUnit)
{
    const auto unit = [](double value, double factor, double offset) {
        PhysicalValue result;
        result.Value = value;
        result.ConversionFactor = factor;
        result.ConversionOffset = offset;
        return result;
    };
    // 2000 * 1.0 gives a norm value of 2000, and dividing by the target factor 1000 gives 2. The
    // Fahrenheit row returns to 293.15 and then (293.15 - 273.15) / 1 = 20.
    EXPECT_DOUBLE_EQ(unit(2000.0, 1.0, 0.0).ValueInUnitOf(unit(0.0, 1000.0, 0.0)), 2.0);               // l/h to m³/h
    EXPECT_DOUBLE_EQ(unit(2.0, 1000.0, 0.0).ValueInUnitOf(unit(0.0, 60.0, 0.0)), 2000.0 / 60.0);       // m³/h to l/min
    EXPECT_NEAR(unit(68.0, 5.0 / 9.0, 255.3722222).ValueInUnitOf(unit(0.0, 1.0, 273.15)), 20.0, 1e-6); // °F to °C
    // A target factor of 0 yields 0 rather than a division by zero.
    EXPECT_EQ(unit(5.0, 1.0, 0.0).ValueInUnitOf(unit(0.0, 0.0, 0.0)), 0.0);                            // no unit chosen
}
