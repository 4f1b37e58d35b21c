#pragma once

#include <algorithm>
#include <cmath>

namespace pruma::dsp
{
/** Third-order Lagrange fractional delay of the wet path, for delays of 1 to 1.9999 samples
    (where the interpolator is best behaved). Audio thread after setDelay; allocation-free. */
struct FractionalDelay
{
    double taps[4] {};
    double history[4] {}; // history[0] is the newest input

    /** Delay in samples; limited to 1 .. 1.9999. Clears the history. */
    void setDelay (double delaySamples) noexcept
    {
        const double e = std::clamp (delaySamples, 1.0, 1.9999);
        taps[0] = -(e - 1.0) * (e - 2.0) * (e - 3.0) / 6.0;
        taps[1] = e * (e - 2.0) * (e - 3.0) / 2.0;
        taps[2] = -e * (e - 1.0) * (e - 3.0) / 2.0;
        taps[3] = e * (e - 1.0) * (e - 2.0) / 6.0;
        reset();
    }

    void reset() noexcept { history[0] = history[1] = history[2] = history[3] = 0.0; }

    /** Pushes one sample into the history and returns the delayed value, on doubles or on every lane
        of double vectors. */
    template <typename Value>
    [[nodiscard]] static __attribute__ ((always_inline)) Value step (const Value (&taps)[4], Value (&history)[4],
                                                                     const Value& x) noexcept
    {
        history[3] = history[2];
        history[2] = history[1];
        history[1] = history[0];
        history[0] = x;
        return taps[0] * history[0] + taps[1] * history[1] + taps[2] * history[2] + taps[3] * history[3];
    }
};

/** How the dry path is aligned with an oversampler of latency o (base-rate samples, fractional):
    the dry delay (also the reported latency) is ceil(o) + 1 whole samples, and the wet path gets the
    remaining fraction, limited to 1 .. 1.9999 samples. */
struct Alignment
{
    int dryDelaySamples = 1;
    double wetDelaySamples = 1.0;
};

[[nodiscard]] inline Alignment alignmentForLatency (double oversamplerLatency) noexcept
{
    Alignment a;
    a.dryDelaySamples = static_cast<int> (std::ceil (oversamplerLatency)) + 1;
    a.wetDelaySamples = std::clamp (static_cast<double> (a.dryDelaySamples) - oversamplerLatency, 1.0, 1.9999);
    return a;
}
} // namespace pruma::dsp
