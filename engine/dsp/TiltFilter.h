#pragma once

#include <cmath>

namespace pruma::dsp
{
/** Tone tilt around 800 Hz: above the corner the gain is 10^(t/20), below it 10^(-t/20).
    A one-pole low-pass splits the signal; the gains change once per chunk. Audio thread; allocation-free. */
struct TiltFilter
{
    double coefficient = 0.0;
    double state = 0.0;
    double gain = 1.0;
    double crossGain = 0.0;
    bool bypassed = true;

    void setCorner (double sampleRateHz) noexcept
    {
        coefficient = 1.0 - std::exp (-2.0 * 3.14159265358979323846 * 800.0 / sampleRateHz);
        state = 0.0;
    }

    /** Tilt in dB; below 0.01 dB in magnitude the filter only tracks its state. */
    void setTilt (float tiltDb) noexcept
    {
        const double t = tiltDb;
        bypassed = std::abs (t) < 0.01;
        gain = std::pow (10.0, t / 20.0);
        crossGain = std::pow (10.0, -t / 20.0) - gain;
    }

    /** One sample, on a double or on every lane of a double vector; the state follows also while
        bypassed, so that switching the tilt on starts from the right place. */
    template <typename Value>
    [[nodiscard]] static __attribute__ ((always_inline)) Value step (const Value& x, const Value& coefficient,
                                                                     const Value& gain, const Value& crossGain,
                                                                     bool bypassed, Value& state) noexcept
    {
        state = state + coefficient * (x - state);
        return bypassed ? x : x * gain + state * crossGain;
    }
};
} // namespace pruma::dsp
