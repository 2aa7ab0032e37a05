#pragma once
// The correction factor of a temperature-correction curve at a float position Delta.

#include <cstdint>

#include "CoreTables.h"

namespace CoreArithmetic {

// The factor (the curve's percent per kelvin, times 0.01) at delta, interpolated between
// the points around it. The first point is only the lower end of the second segment: delta
// below the second point gives 0 and error 17 unless it equals it, delta above the last
// point or a curve of fewer than two points gives 0 and error 18.
double CorrectionFactorAtDelta(const TemperatureCorrectionCurve& curve, double delta, std::int32_t& errorCode);

} // namespace CoreArithmetic
