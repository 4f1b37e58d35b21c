#pragma once

#include <algorithm>
#include <cmath>

namespace pruma::dsp
{
/** Measures the K-weighted loudness of the raw input and steers a gain that brings it towards -18 LUFS
    before the shaper. The engine divides the harmonics by the same gain afterwards, so the follower
    changes how hard the shaper is driven, never the output level.

    The gain moves at most 4 dB/s while more than 6 dB from its target and 1.25 dB/s closer in; its target
    is held to +-15 dB. Below -50 LUFS (and on silence) nothing moves. Audio thread; allocation-free. */
class LoudnessFollower
{
public:
    /** Makes the coefficients for the rate (Hz, finite and above about 3.4 kHz) and resets. */
    void prepare (double sampleRateHz) noexcept;

    /** Unity gain, nothing measured yet; the next frame measures at once. */
    void reset() noexcept;

    /** One base-rate frame of raw input; at most the first two of count values are used, averaged. */
    void processFrame (const float* values, int count) noexcept;

    /** The same as processFrame for count frames of numChannels channels (at most two used; the first
        channel's at values[0], the second's at values[1]); gainsBefore[i] gets the gain in force for
        frame i, that is getGain() before the frame was measured. */
    void processFrames (const float* const* values, int numChannels, int count, float* gainsBefore) noexcept;

    /** Linear gain to apply from the next sample on. */
    [[nodiscard]] double getGain() const noexcept { return gain; }
    [[nodiscard]] double getGainDb() const noexcept { return currentDb; }
    [[nodiscard]] double getTargetDb() const noexcept { return targetDb; }
    [[nodiscard]] double getMeanSquare() const noexcept { return meanSquare; }
    [[nodiscard]] bool isActive() const noexcept { return active; }
    [[nodiscard]] double getSampleRate() const noexcept { return sampleRate; }

private:
    // Both channels' filters run side by side in two-lane vectors (lane c is channel c), with each lane's
    // operations exactly those of one transposed direct form II biquad.
    using Lanes = double __attribute__ ((vector_size (16)));

    struct Biquad
    {
        double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
        Lanes s1 {}, s2 {};

        [[nodiscard]] Lanes process (Lanes x) noexcept
        {
            const Lanes y = b0 * x + s1;
            s1 = b1 * x - a1 * y + s2;
            s2 = b2 * x - a2 * y;
            return y;
        }
    };

    template <int numChannels>
    void run (const float* left, const float* right, int count, float* gainsBefore) noexcept;

    double sampleRate = 48000.0;
    Biquad shelf, highPass; // K-weighting stages 1 and 2
    double meanSquare = 0.0;
    double smoothing = 0.0;
    double slowStep = 0.0;
    double fastStep = 0.0;
    double currentDb = 0.0;
    double gain = 1.0;
    double appliedDb = 0.0;
    double targetDb = 0.0;
    bool active = false;
    int countdown = 0;
};

// Inline, so that code compiled for wider vectors carries its own copy.
template <int numChannels>
inline __attribute__ ((always_inline)) void LoudnessFollower::run (const float* left, const float* right, int count,
                                                                   float* gainsBefore) noexcept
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

inline void LoudnessFollower::processFrames (const float* const* values, int numChannels, int count,
                                             float* gainsBefore) noexcept
{
    if (numChannels >= 2)
        run<2> (values[0], values[1], count, gainsBefore);
    else if (numChannels == 1)
        run<1> (values[0], nullptr, count, gainsBefore);
    else
        run<0> (nullptr, nullptr, count, gainsBefore);
}
} // namespace pruma::dsp
