#include "engine/dsp/LoudnessFollower.h"

#include <algorithm>
#include <cmath>

namespace pruma::dsp
{
void LoudnessFollower::prepare (double sampleRateHz) noexcept
{
    sampleRate = sampleRateHz;
    const double fs = sampleRateHz;

    // K-weighting of ITU-R BS.1770, designed for any rate. Stage 1: high shelf, about +4 dB above 1.68 kHz.
    {
        const double vh = std::pow (10.0, 0.19999219269866736);
        const double vb = std::pow (vh, 0.4996667741545416);
        const double q = 0.7071752369554196;
        const double k = std::tan (5284.078578647624 / fs);
        const double a0 = 1.0 + k / q + k * k;
        shelf.b0 = (vh + vb * k / q + k * k) / a0;
        shelf.b1 = 2.0 * (k * k - vh) / a0;
        shelf.b2 = (vh - vb * k / q + k * k) / a0;
        shelf.a1 = 2.0 * (k * k - 1.0) / a0;
        shelf.a2 = (1.0 - k / q + k * k) / a0;
    }

    // Stage 2: high-pass at about 38 Hz; its numerator is deliberately not normalised.
    {
        const double q = 0.5003270373238773;
        const double k = std::tan (119.8061151453059 / fs);
        const double a0 = 1.0 + k / q + k * k;
        highPass.b0 = 1.0;
        highPass.b1 = -2.0;
        highPass.b2 = 1.0;
        highPass.a1 = 2.0 * (k * k - 1.0) / a0;
        highPass.a2 = (1.0 - k / q + k * k) / a0;
    }

    smoothing = 1.0 - std::exp (-1.0 / (4.0 * fs));
    slowStep = 1.25 / fs;
    fastStep = 4.0 / fs;
    reset();
}

void LoudnessFollower::reset() noexcept
{
    shelf.s1 = shelf.s2 = highPass.s1 = highPass.s2 = Lanes {};

    meanSquare = 0.0;
    gain = 1.0;
    currentDb = 0.0;
    appliedDb = 0.0;
    targetDb = 0.0;
    active = false;
    countdown = 0;
}

void LoudnessFollower::processFrame (const float* values, int count) noexcept
{
    const float* channels[] = { values, values + 1 };
    float unused;
    processFrames (channels, count, 1, &unused);
}

void LoudnessFollower::processFrames (const float* const* values, int numChannels, int count, float* gainsBefore) noexcept
{
    if (numChannels >= 2)
        run<2> (values[0], values[1], count, gainsBefore);
    else if (numChannels == 1)
        run<1> (values[0], nullptr, count, gainsBefore);
    else
        run<0> (nullptr, nullptr, count, gainsBefore);
}

template <int numChannels>
void LoudnessFollower::run (const float* left, const float* right, int count, float* gainsBefore) noexcept
{
    // Everything the loop carries lives in locals, so that it stays in registers.
    Biquad first = shelf, second = highPass;
    double ms = meanSquare, current = currentDb, applied = appliedDb, target = targetDb, g = gain;
    bool on = active;
    int counter = countdown;

    for (int i = 0; i < count; ++i)
    {
        gainsBefore[i] = static_cast<float> (g);
        double sum = 0.0;

        if constexpr (numChannels == 2)
        {
            const Lanes y = second.process (first.process (Lanes { left[i], right[i] }));
            sum = (sum + y[0] * y[0]) + y[1] * y[1];
        }
        else if constexpr (numChannels == 1)
        {
            // Lane 1 computes nonsense that never reaches lane 0; channel 1's state is put back below.
            const Lanes y = second.process (first.process (Lanes { left[i], 0.0 }));
            sum = sum + y[0] * y[0];
        }

        ms = ms + (sum / std::max (numChannels, 1) - ms) * smoothing;

        if (--counter <= 0)
        {
            counter = 32;
            const double loudness = 10.0 * std::log10 (std::max (ms, 1e-12)) - 0.691;
            on = loudness > -50.0;

            if (on)
                target = std::clamp (-18.0 - loudness, -15.0, 15.0);
        }

        if (! on)
            continue;

        const double diff = target - current;
        const double step = std::abs (diff) > 6.0 ? fastStep : slowStep;
        current = current + std::clamp (diff, -step, step);

        if (std::abs (current - applied) > 0.005)
        {
            applied = current;
            g = std::pow (10.0, current / 20.0);
        }
    }

    if constexpr (numChannels == 1)
    {
        // Only channel 0 ran; channel 1's filters keep their state for when it comes back.
        first.s1[1] = shelf.s1[1];
        first.s2[1] = shelf.s2[1];
        second.s1[1] = highPass.s1[1];
        second.s2[1] = highPass.s2[1];
    }

    if constexpr (numChannels > 0)
    {
        shelf = first;
        highPass = second;
    }

    meanSquare = ms;
    currentDb = current;
    appliedDb = applied;
    targetDb = target;
    gain = g;
    active = on;
    countdown = counter;
}
} // namespace pruma::dsp
