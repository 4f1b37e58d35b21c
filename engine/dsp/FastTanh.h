#pragma once

namespace pruma::dsp
{
/** Rational (Pade 7/6) approximation of tanh, accurate to about 1e-4 inside +-4.97, on a double or on
    every lane of a GCC/Clang double vector.

    Outside +-4.97 it gives the fixed ends +-0.9998634, which sit slightly below the curve's own value
    there. NaN goes through the formula and stays NaN. Written without branches so that the lanes of a
    vector run side by side. Vectors go by reference: 256-bit ones by value would depend on the calling
    convention of code compiled without AVX. */
template <typename Value>
inline __attribute__ ((always_inline)) void fastTanhInto (const Value& x, Value& result) noexcept
{
    const Value a = x * x;
    const Value numerator = x * (((a + 378.0) * a + 17325.0) * a + 135135.0);
    const Value denominator = ((28.0 * a + 3150.0) * a + 62370.0) * a + 135135.0;
    const Value curve = numerator / denominator;
    const Value highEnd = Value {} + 0.9998634;
    const Value lowEnd = Value {} - 0.9998634;
    result = x > 4.97 ? highEnd : (x < -4.97 ? lowEnd : curve);
}

[[nodiscard]] inline __attribute__ ((always_inline)) double fastTanh (double x) noexcept
{
    double result;
    fastTanhInto (x, result);
    return result;
}
} // namespace pruma::dsp
