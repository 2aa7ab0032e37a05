#pragma once
// The core's interpolation and rounding, free of any table or object.

namespace CoreArithmetic {

// Straight line through (x0, y0) and (x1, y1), at x.
double Interpolate(double x, double x0, double x1, double y0, double y1);

// Rounds to d significant digits by repeated scaling with 10 and 0.1 (the last bit follows
// from that scaling, which is why the core does not share the user interface's rounding);
// 0, NaN and infinities come back unchanged.
double RoundSignificant(double x, int d);

// One unit of the third significant digit; 0 where there is none (0, negative or not finite).
double ThirdDigitStep(double x);

// A row's range rounded to three significant digits, each end moved by half a step where
// plain rounding would leave the device's flows.
struct RoundedRange
{
    double qmin;
    double qmax;
};
RoundedRange RoundRange(double qmin, double qmax, double minFlow, double maxMinFlow, double maxMaxFlow);

} // namespace CoreArithmetic
