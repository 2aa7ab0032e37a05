/*
 * Straight-line interpolation and decimal rounding for result ranges. RoundSignificant scales a
 * value into a band of d digits, rounds it there and scales it back. ThirdDigitStep gives the size
 * of one unit of the third significant digit. RoundRange combines both and moves a rounded end by
 * half such a unit when plain rounding would carry it past the device's flows.
 */
#include "CoreRounding.h"

#include <cmath>

namespace CoreArithmetic {

double Interpolate(double x, double x0, double x1, double y0, double y1)
{
    return y0 + (x - x0) * (y1 - y0) / (x1 - x0);
}

double RoundSignificant(double x, int d)
{
    if (x == 0.0 || !std::isfinite(x))
        return x == 0.0 ? 0.0 : x;
    const double sign = x < 0.0 ? -1.0 : 1.0;
    double a = std::fabs(x);
    double lower = 1.0;
    for (int i = 1; i < d; ++i)
        lower *= 10.0;
    const double upper = lower * 10.0;
    int n = 0;
    while (a < lower) {
        a *= 10.0;
        ++n;
    }
    while (a > upper) {
        a *= 0.1;
        --n;
    }
    // Example with d 3: 1234.5 is scaled to 123.45 (n -1), becomes trunc(123.95...) = 123, and is
    // scaled back to 1230.
    a = std::trunc(a + 0.5000000000001);
    for (; n < 0; ++n)
        a *= 10.0;
    for (; n > 0; --n)
        a *= 0.1;
    return a * sign;
}

double ThirdDigitStep(double x)
{
    if (!(x > 0.0) || !std::isfinite(x))
        return 0.0;
    double step = 1.0;
    if (x < 100.0) {
        do {
            step *= 0.1;
        } while (x < 100.0 * step);
    } else if (x > 100.0) {
        while (100.0 * step < x)
            step *= 10.0;
        step *= 0.1;
    }
    return step;
}

RoundedRange RoundRange(double qmin, double qmax, double minFlow, double maxMinFlow, double maxMaxFlow)
{
    double half = 0.0;
    int direction = 0;
    RoundedRange rounded{qmin, qmax};
    if (qmax > 0.0) {
        half = ThirdDigitStep(qmax) * 0.5;
        rounded.qmax = RoundSignificant(qmax, 3);
        // Example: qmax 1235 with maxMaxFlow 1230 first rounds to 1240, which is too high. 1235
        // minus half of step 10 then gives 1230, and direction -1 moves qmin the same way.
        if (maxMaxFlow < rounded.qmax) {
            rounded.qmax = RoundSignificant(qmax - half, 3);
            direction = -1;
        }
        if (rounded.qmax < maxMinFlow) {
            rounded.qmax = RoundSignificant(qmax + half, 3);
            direction = 1;
        }
    }
    if (qmin > 0.0) {
        half = ThirdDigitStep(qmin) * 0.5;
        rounded.qmin = RoundSignificant(qmin + direction * half, 3);
    }
    if (rounded.qmin < minFlow) {
        rounded.qmin = RoundSignificant(qmin, 3);
        if (rounded.qmin < minFlow)
            rounded.qmin = RoundSignificant(qmin + half, 3);
    }
    return rounded;
}

} // namespace CoreArithmetic
