#pragma once

namespace pruma::dsp
{
/** Rational (Pade 7/6) approximation of tanh, accurate to about 1e-4 inside +-4.97.

    Outside +-4.97 it returns the fixed ends +-0.9998634, which sit slightly below the curve's own value
    there. NaN goes through the formula and stays NaN. Written without branches so that the two channels'
    calls can run side by side. */
[[nodiscard]] inline double fastTanh (double x) noexcept
{
    const double a = x * x;
    const double numerator = x * (((a + 378.0) * a + 17325.0) * a + 135135.0);
    const double denominator = ((28.0 * a + 3150.0) * a + 62370.0) * a + 135135.0;
    const double curve = numerator / denominator;
    return x > 4.97 ? 0.9998634 : (x < -4.97 ? -0.9998634 : curve);
}
} // namespace pruma::dsp
