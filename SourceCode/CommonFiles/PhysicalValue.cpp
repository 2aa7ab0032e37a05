#include "PhysicalValue.h"

double PhysicalValue::ComputeNormValue(std::optional<double> density) const
{
    double result = Value * ConversionFactor + ConversionOffset;
    if ((ConversionFlags & kConversionTimesDensity) && density)
        result *= *density;
    return result;
}
