/*
 * Finds a curve's correction factor at a float position by linear interpolation, scales the
 * percent values by 0.01, and reports positions outside the curve through the error code.
 */
#include "TemperatureCorrectionArithmetic.h"

#include <algorithm>

#include "CalculationResult.h"
#include "CoreRounding.h"

namespace CoreArithmetic {

double CorrectionFactorAtDelta(const TemperatureCorrectionCurve& curve, double delta, std::int32_t& errorCode)
{
    // A PointCount larger than either array is cut to the shorter array, so no index passes its
    // end.
    const int points = std::min(
        {curve.PointCount, static_cast<int>(curve.Delta.size()), static_cast<int>(curve.CorrectionFactor.size())});
    if (points < 2) {
        errorCode = DeltaMaxOutOfTcTable;
        return 0.0;
    }
    for (int k = 1; k < points; ++k) {
        if (curve.Delta[k] >= delta) {
            if (curve.Delta[k] == delta)
                return curve.CorrectionFactor[k] * 0.01;
            // Delta below the second point lands here, even when it lies between the first and
            // second points.
            if (k == 1) {
                errorCode = DeltaMinOutOfTcTable;
                return 0.0;
            }
            return Interpolate(delta, curve.Delta[k - 1], curve.Delta[k], curve.CorrectionFactor[k - 1],
                               curve.CorrectionFactor[k]) *
                   0.01;
        }
    }
    errorCode = DeltaMaxOutOfTcTable;
    return 0.0;
}

} // namespace CoreArithmetic
