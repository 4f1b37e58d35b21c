#pragma once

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
    Biquad shelf, highPass;   // K-weighting stages 1 and 2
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
} // namespace pruma::dsp
