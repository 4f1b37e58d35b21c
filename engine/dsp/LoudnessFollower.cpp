/*
 * Prepares and clears the loudness follower and feeds single frames to its block routine. Whatever
 * depends on the sample rate is worked out once in prepare, which must therefore run before audio
 * and again after a rate change; reset keeps those coefficients.
 */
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

    // One-pole smoothing with a 4 s time constant: after a level jump the mean square covers about
    // 63 % of the way in 4 s.
    smoothing = 1.0 - std::exp (-1.0 / (4.0 * fs));
    slowStep = 1.25 / fs;
    fastStep = 4.0 / fs;
    reset();
}

void LoudnessFollower::reset() noexcept
{
    shelf.s1 = shelf.s2 = highPass.s1 = highPass.s2 = Lanes {};

    // The gain of 1 must match an applied level of 0 dB, because run recomputes it only once the
    // current level drifts more than 0.005 dB from the applied one.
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
    // With one channel the second pointer is formed but not read.
    const float* channels[] = { values, values + 1 };
    float unused;
    processFrames (channels, count, 1, &unused);
}
} // namespace pruma::dsp
