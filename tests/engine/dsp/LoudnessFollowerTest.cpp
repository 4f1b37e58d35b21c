/*
 * Checks how the follower measures loudness and turns it into a gain, by feeding it 1 kHz sines
 * frame by frame at a fixed rate. Tests prepare a follower, run it for simulated seconds and read
 * its mean square, target and gain. Exact comparisons stand where the gain must not move or a
 * limit is hit, tolerances where a value is approached.
 */
#include "engine/dsp/LoudnessFollower.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
using pruma::dsp::LoudnessFollower;

constexpr double rate = 48000.0;

/** Feeds a 1 kHz sine (or silence on a channel with amplitude 0) for the given time and returns the
    follower's gain in dB at the end of every 0.1 s. */
std::vector<double> feed (LoudnessFollower& follower, double seconds, float left, float right, double& phase)
{
    // The caller's phase is carried on, so successive calls join without a jump in the sine. 4800
    // frames are 0.1 s at 48 kHz; a feed shorter than that returns an empty trace.
    std::vector<double> trace;
    const auto frames = static_cast<int> (seconds * rate);
    const double step = juce::MathConstants<double>::twoPi * 1000.0 / rate;
    for (int n = 1; n <= frames; ++n)
    {
        const auto s = static_cast<float> (std::sin (phase));
        phase += step;
        const float frame[] = { left * s, right * s };
        follower.processFrame (frame, 2);
        if (n % 4800 == 0)
            trace.push_back (20.0 * std::log10 (follower.getGain()));
    }
    return trace;
}

/** Amplitude of a 1 kHz sine that measures the given loudness (K-weighting is 0 dB there by design). */
float amplitudeFor (double lufs) { return static_cast<float> (std::sqrt (2.0) * std::pow (10.0, lufs / 20.0)); }

TEST (LoudnessFollower, MeasuresASineAtItsLevel)
{
    LoudnessFollower follower;
    follower.prepare (rate);
    double phase = 0.0;
    // -24 gives a peak of about 0.089, the square root of 2 turning RMS into peak. The 40 s are
    // long against the 4 s average, so the start from zero no longer shows.
    feed (follower, 40.0, amplitudeFor (-24.0), amplitudeFor (-24.0), phase);
    EXPECT_NEAR (10.0 * std::log10 (follower.getMeanSquare()) - 0.691, -24.0, 0.1);
}

TEST (LoudnessFollower, MovesFastWhenFarAndSlowWhenNear)
{
    LoudnessFollower follower;
    follower.prepare (rate);
    const double step = juce::MathConstants<double>::twoPi * 1000.0 / rate;
    const float amplitude = amplitudeFor (-30.0);

    // Per 0.1 s: the gain's change and how far from its target it was at both ends of the interval.
    int fastIntervals = 0, slowIntervals = 0;
    // A previous distance of 0 meets neither condition below, so the first interval is not judged.
    double previousDb = 0.0, previousDistance = 0.0;
    for (int n = 1; n <= static_cast<int> (20.0 * rate); ++n)
    {
        const auto s = amplitude * static_cast<float> (std::sin (step * n));
        const float frame[] = { s, s };
        follower.processFrame (frame, 2);
        if (n % 4800 != 0)
            continue;

        const double distance = follower.getTargetDb() - follower.getGainDb();
        const double change = follower.getGainDb() - previousDb;
        // Both ends must lie on the same side of the changeover: an interval that crosses it mixes
        // the two rates, so distances from 5.5 to 6.5 dB are left out. Below 0.3 dB the gain may
        // arrive partway through an interval.
        if (previousDistance > 6.5 && distance > 6.5)
        {
            EXPECT_NEAR (change, 0.4, 1e-6) << "at " << n / rate << " s"; // 4 dB/s
            ++fastIntervals;
        }
        else if (previousDistance > 0.3 && previousDistance < 5.5 && distance > 0.3 && distance < 5.5)
        {
            EXPECT_NEAR (change, 0.125, 1e-6) << "at " << n / rate << " s"; // 1.25 dB/s
            ++slowIntervals;
        }
        previousDb = follower.getGainDb();
        previousDistance = distance;
    }

    // Without these counts the test would pass even if no interval had met either condition.
    EXPECT_GT (fastIntervals, 5);
    EXPECT_GT (slowIntervals, 5);
    EXPECT_NEAR (follower.getTargetDb(), 12.0, 0.1);
    EXPECT_NEAR (20.0 * std::log10 (follower.getGain()), 12.0, 0.1);
}

TEST (LoudnessFollower, TargetIsHeldToPlusMinus15dB)
{
    // An input of -30 has a target of +12 in the test above, so one of 0 would ask for -18 and one
    // of -40 for +22; both lie beyond the limit.
    for (const auto& [lufs, expectedDb] : { std::pair { 0.0, -15.0 }, std::pair { -40.0, 15.0 } })
    {
        LoudnessFollower follower;
        follower.prepare (rate);
        double phase = 0.0;
        const auto trace = feed (follower, 25.0, amplitudeFor (lufs), amplitudeFor (lufs), phase);
        EXPECT_EQ (follower.getTargetDb(), expectedDb) << lufs;
        EXPECT_NEAR (trace.back(), expectedDb, 0.01) << lufs;
    }
}

TEST (LoudnessFollower, HoldsBelowMinus50AndOnSilence)
{
    LoudnessFollower quiet;
    quiet.prepare (rate);
    double phase = 0.0;
    // -52 lies under the threshold from the start, so the gain must still be exactly its initial
    // 1.0.
    feed (quiet, 10.0, amplitudeFor (-52.0), amplitudeFor (-52.0), phase);
    EXPECT_FALSE (quiet.isActive());
    EXPECT_EQ (quiet.getGain(), 1.0);

    LoudnessFollower follower;
    follower.prepare (rate);
    feed (follower, 3.0, amplitudeFor (-6.0), amplitudeFor (-6.0), phase);
    // Makes sure the gain has left unity, or holding it later would prove nothing.
    ASSERT_LT (follower.getGain(), 0.9);

    // The 4 s average takes a while to fall below -50 after the stop; from then on nothing moves.
    for (int second = 0; second < 120 && follower.isActive(); ++second)
        feed (follower, 1.0, 0.0f, 0.0f, phase);
    // The loop also ends after 120 s, so this tells a follower that stopped from one that never
    // did. The gain is read only now because it may still move while the average falls.
    ASSERT_FALSE (follower.isActive());
    const double held = follower.getGain();
    feed (follower, 20.0, 0.0f, 0.0f, phase);
    EXPECT_EQ (follower.getGain(), held);
}

TEST (LoudnessFollower, OneSilentChannelMeasures3dBLower)
{
    LoudnessFollower both, one;
    both.prepare (rate);
    one.prepare (rate);
    double phaseA = 0.0, phaseB = 0.0;
    // Both followers get the same left signal for the same time, so the unfinished settling of
    // their averages cancels in the ratio. That allows 1e-6 after only 5 s.
    feed (both, 5.0, 0.3f, 0.3f, phaseA);
    feed (one, 5.0, 0.3f, 0.0f, phaseB);
    EXPECT_NEAR (10.0 * std::log10 (both.getMeanSquare() / one.getMeanSquare()), 10.0 * std::log10 (2.0), 1e-6);
}

TEST (LoudnessFollower, ResetReturnsToUnity)
{
    LoudnessFollower follower;
    follower.prepare (rate);
    double phase = 0.0;
    feed (follower, 2.0, 0.9f, 0.9f, phase);
    // The gain must have moved first, or the checks after the reset would hold without it.
    ASSERT_NE (follower.getGain(), 1.0);
    follower.reset();
    EXPECT_EQ (follower.getGain(), 1.0);
    EXPECT_EQ (follower.getGainDb(), 0.0);
    EXPECT_EQ (follower.getMeanSquare(), 0.0);
    EXPECT_FALSE (follower.isActive());
}
} // namespace
