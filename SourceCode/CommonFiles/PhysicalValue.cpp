/*
 * Converts a value to its kind's standard unit through factor and offset, and from there into
 * another value's unit.
 */
#include "PhysicalValue.h"

double PhysicalValue::ComputeNormValue(std::optional<double> density) const
{
    double result = Value * ConversionFactor + ConversionOffset;
    if ((ConversionFlags & kConversionTimesDensity) && density)
        result *= *density;
    return result;
}

double PhysicalValue::ValueInUnitOf(const PhysicalValue& unit) const
{
    // A zero factor would divide by zero, so it gives 0.
    if (unit.ConversionFactor == 0.0)
        return 0.0;
    return (Value * ConversionFactor + ConversionOffset - unit.ConversionOffset) / unit.ConversionFactor;
}
