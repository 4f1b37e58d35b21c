/*
 * Computes the saturator's output sample by sample as a yardstick for the engine. process cuts a
 * buffer into chunks of at most maxBlock samples, and processChunk makes three passes over each:
 * the first delays the dry signal, filters the wet one and fills a record of shaper settings per
 * sample; the second runs the shaper at the oversampled rate; the third adds the shaper's
 * harmonics to the delayed dry signal and applies tilt, make-up, mix, output and power. The shaper
 * returns only what it adds, so with no drive the dry samples pass through unchanged. Filters,
 * envelopes, smoothers and the ring carry over between chunks and calls.
 */
#include "ReferenceChain.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pruma::test
{
namespace
{
constexpr double pi = 3.14159265358979323846;

// Loudness change in dB per tenth of the drive range.
constexpr double loudnessTableDb[11] { 0.0, 0.0, 0.01, 0.01, 0.0, -0.03, -0.09, -0.28, -0.56, -0.86, -1.11 };

// An exponent field of all ones marks infinity or NaN, and both become 0 here. One such sample let
// through would stay in the recursive filters for good.
float scrub (float x)
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : x;
}

// A one-pole that follows a peak: the attack coefficient while the peak is above it, else the release one.
double envelope (double e, double peak, double attack, double release)
{
    const double c = peak > e ? attack : release;
    return c * e + (1.0 - c) * peak;
}

// Third-order Lagrange interpolation for a delay of e samples: tap k weighs the input k samples back.
std::array<double, 4> lagrangeTaps (double e)
{
    // The four taps sum to 1. For e = 1 they are 0, 1, 0, 0, a plain delay of one sample; for e =
    // 1.5 they are -0.0625, 0.5625, 0.5625, -0.0625.
    std::array<double, 4> taps {};
    for (int k = 0; k < 4; ++k)
    {
        taps[static_cast<size_t> (k)] = 1.0;
        for (int m = 0; m < 4; ++m)
            if (m != k)
                taps[static_cast<size_t> (k)] *= (e - m) / static_cast<double> (k - m);
    }
    return taps;
}

// A crossfade from dry (amount 0) to wet (amount 1), rounded once.
float crossfade (float dry, float wet, float amount)
{
    return static_cast<float> ((1.0 - amount) * static_cast<double> (dry) + static_cast<double> (amount) * wet);
}
} // namespace

ReferenceChain::ReferenceChain (const Engine::Parameters& initial, double sampleRateHz, int largestBlock, Options o)
    : options (o)
{
    // The targets must be in place before the smoothers are reset below: reset jumps to the
    // target, so the first sample already has the initial settings and no ramp.
    setParameters (initial);

    rate = sampleRateHz;
    maxBlock = std::max (16, largestBlock);
    // Brings the shaper to about 192 kHz at the usual rates: 48000 runs at factor 4, 96000 at
    // factor 2 and 192000 at factor 1.
    stages = rate <= 50000.0 ? 2 : (rate <= 100000.0 ? 1 : 0);
    factor = 1 << stages;

    oversampling = std::make_unique<juce::dsp::Oversampling<float>> (2);
    oversampling->clearOversamplingStages();
    for (int i = 0; i < stages; ++i)
    {
        // The first stage gets half the transition width (0.05 up, 0.06 down), since the audio
        // band reaches closest to its band edge. The second can be wider, at 0.1 and 0.12, and 10
        // dB less deep.
        const float k = i == 0 ? 0.5f : 1.0f;
        oversampling->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.1f * k,
                                            -90.0f + 10.0f * static_cast<float> (i), 0.12f * k,
                                            -75.0f + 10.0f * static_cast<float> (i));
    }
    if (stages == 0)
        oversampling->addDummyOversamplingStage();
    oversampling->initProcessing (static_cast<size_t> (maxBlock));
    oversampling->reset();

    const double latency = oversampling->getLatencyInSamples();
    // The dry path can only be delayed by whole samples, so it waits longer than the oversampler
    // and the taps add the rest, e, to the wet path. A latency of 3.4 gives a dry delay of 5 and e
    // = 1.6; a latency of 0 gives 1 and 1. Keeping e between 1 and 2 puts the read point between
    // the two middle taps.
    dryDelay = static_cast<int> (std::ceil (latency)) + 1;
    const double e = std::clamp (dryDelay - latency, 1.0, 1.9999);
    taps = lagrangeTaps (e);

    // Bilinear transform of a shelf with its pole at 3 kHz and its zero at 7.5 kHz: gain 1 at DC,
    // falling to 3000 / 7500 = 0.4, about -8 dB, at the top. The post filter swaps the two and is
    // the exact inverse, so the pair changes only what the shaper sees.
    const double a = 2.0 * rate / (2.0 * pi * 3000.0), b = 2.0 * rate / (2.0 * pi * 7500.0);
    preB0 = (b + 1.0) / (a + 1.0);
    preB1 = (1.0 - b) / (a + 1.0);
    preA1 = (1.0 - a) / (a + 1.0);
    postB0 = (a + 1.0) / (b + 1.0);
    postB1 = (1.0 - a) / (b + 1.0);
    postA1 = (1.0 - b) / (b + 1.0);

    const double oversampledRate = factor * rate;
    // These are step sizes towards the input (1 - exp), while the envelope coefficients further
    // down are the share of the old value that is kept (exp). The two kinds are not
    // interchangeable.
    lowCoefficient = 1.0 - std::exp (-2.0 * pi * 90.0 / oversampledRate);
    trackCoefficient = 1.0 - std::exp (-2.0 * pi * 10.0 / oversampledRate);

    for (auto& c : channels)
    {
        // Longer than the dry delay, so that the read position stays behind the write position and
        // needs at most one wrap.
        c.ring.assign (static_cast<size_t> (maxBlock + dryDelay + 8), 0.0f);
        c.alignedDry.assign (static_cast<size_t> (maxBlock), 0.0f);
    }

    // After the given number of seconds a follower has covered about 63 % of a step.
    const auto coefficient = [this] (double seconds) { return std::exp (-1.0 / (rate * seconds)); };
    fastAttack = coefficient (0.0001);
    fastRelease = coefficient (0.03);
    slowAttack = coefficient (0.015);
    slowRelease = coefficient (0.15);
    levelAttack = coefficient (0.08);
    levelRelease = coefficient (0.4);
    tiltCoefficient = 1.0 - std::exp (-2.0 * pi * 800.0 / rate);

    follower.prepare (rate);
    work.setSize (2, maxBlock);
    work.clear();
    records.assign (static_cast<size_t> (maxBlock), Record {});
    makeupGains.assign (static_cast<size_t> (maxBlock), 1.0f);
    inverseGains.assign (static_cast<size_t> (maxBlock), 1.0f);

    for (auto* s : { &drive, &tone, &mix, &outputGain, &inputGain })
        s->reset (rate, 0.02);
    power.reset (rate, 0.015);
    autoAmount.reset (rate, 0.05);
}

void ReferenceChain::setParameters (const Engine::Parameters& p)
{
    // Only targets are set here; the values glide towards them one sample at a time in
    // processChunk. Percentages become 0 .. 1 and decibels become gains, so +12 dB is about 3.98.
    drive.setTargetValue (std::clamp (p.drive, 0.0f, 100.0f) * 0.01f);
    tone.setTargetValue (std::clamp (p.tone, -6.0f, 6.0f));
    mix.setTargetValue (std::clamp (p.mix, 0.0f, 100.0f) * 0.01f);
    outputGain.setTargetValue (std::pow (10.0f, 0.05f * std::clamp (p.output, -12.0f, 12.0f)));
    inputGain.setTargetValue (std::pow (10.0f, 0.05f * std::clamp (p.inputCal, -12.0f, 12.0f)));
    power.setTargetValue (p.power ? 1.0f : 0.0f);
    autoAmount.setTargetValue (p.autoGain ? 1.0f : 0.0f);
}

ReferenceChain::Record ReferenceChain::driveRecord (double d, double oversampledRateHz)
{
    Record r;
    // The default record has a drive gain of 0, which shaperStep takes as off.
    if (d <= 0.000001)
        return r;

    // The asymmetric curve fades in smoothly above 55 % drive: d = 0.775 gives w = 0.5 and an
    // amount of 0.4, and full drive gives 0.8.
    const double w = std::clamp ((d - 0.55) / 0.45, 0.0, 1.0);
    r.driveGain = 1.5 + 3.5 * d;
    r.evenAmount = 0.055 * d;
    r.oddAmount = 0.14 * d * d;
    r.asymAmount = 0.8 * w * w * (3.0 - 2.0 * w);
    r.asymGain = 1.0 + d;
    r.asymBias = 0.28 * d;
    r.smoothing = 1.0 - std::exp (-2.0 * pi * (18000.0 - 11000.0 * d) / oversampledRateHz);
    return r;
}

float ReferenceChain::makeupGain (double d)
{
    const double x = 10.0 * std::clamp (d, 0.0, 1.0);
    // Capped at 9 so that k + 1 stays inside the table: d = 1 gives k = 9 and a fraction of 1,
    // hence -1.11 dB and a gain of about 1.136. For d = 0.75 the entries -0.28 and -0.56 give
    // -0.42 dB and about 1.05.
    const int k = std::min (static_cast<int> (std::floor (x)), 9);
    const double v = loudnessTableDb[k] + (loudnessTableDb[k + 1] - loudnessTableDb[k]) * (x - k);
    return v == 0.0 ? 1.0f : static_cast<float> (std::pow (10.0, -v / 20.0));
}

double ReferenceChain::tanhApproximation (double x)
{
    // The fraction below has all but reached 1 at 4.97 and would go on growing, roughly as x / 28,
    // so larger inputs get a fixed end value.
    if (x > 4.97)
        return 0.9998634;
    if (x < -4.97)
        return -0.9998634;
    const double a = x * x;
    return x * (((a + 378.0) * a + 17325.0) * a + 135135.0) / (((28.0 * a + 3150.0) * a + 62370.0) * a + 135135.0);
}

void ReferenceChain::process (juce::AudioBuffer<float>& buffer)
{
    // Totals gather over the chunks of one call. An empty buffer runs no chunk and leaves the
    // meters at 0.
    blockInputPeak = 0.0f;
    dryEnergy = harmonicEnergy = 0.0;
    const juce::ScopedNoDenormals noDenormals;

    const int n = buffer.getNumSamples();
    const int ch = std::min (buffer.getNumChannels(), 2);
    for (int start = 0; start < n; start += maxBlock)
        processChunk (buffer, start, std::min (n - start, maxBlock), ch);

    inputPeak = blockInputPeak;
    heat = static_cast<float> (std::sqrt (harmonicEnergy / (dryEnergy + 1e-12)));
    dryMeanSquare = n * ch > 0 ? dryEnergy / (n * ch) : 0.0;
}

void ReferenceChain::recordStep (int i, double d, double peak)
{
    // Every sample's record made afresh from its own drive: nothing is carried over from the sample before.
    auto r = driveRecord (d, factor * rate);
    makeupGains[static_cast<size_t> (i)] = makeupGain (d);

    fastEnvelope = envelope (fastEnvelope, peak, fastAttack, fastRelease);
    slowEnvelope = envelope (slowEnvelope, peak, slowAttack, slowRelease);
    levelEnvelope = envelope (levelEnvelope, peak, levelAttack, levelRelease);

    // The fast envelope more than 3 dB over the slow one is a transient: the drive drops by the excess in
    // dB, at most 6 dB, of which it takes 30 % at no drive and all at full drive.
    const double fast = fastEnvelope + 1e-9, slow = slowEnvelope + 1e-9;
    if (options.transientGain && fast / slow > 1.41254)
    {
        const double overDb = 20.0 * std::log10 (fast) - 20.0 * std::log10 (slow);
        // Example: envelopes of 1 and 0.5 lie 6.02 dB apart, so the excess is 3.02 dB. At half
        // drive 65 % of it counts, a drop of 1.96 dB or a gain of about 0.8.
        const double dropDb = std::clamp (overDb - 3.0, 0.0, 6.0) * (0.3 + 0.7 * d);
        r.transientGain = juce::Decibels::decibelsToGain (-dropDb);
    }

    // 0.75 in silence, rising with the level envelope to 1.25 at a quarter of full scale.
    r.level = 0.75 + 2.0 * std::clamp (levelEnvelope, 0.0, 0.25);
    records[static_cast<size_t> (i)] = r;
}

float ReferenceChain::shaperStep (int channel, double x, const Record& r)
{
    auto& c = channels[channel];
    // Followed even while the drive is off, so that it is up to date when the drive comes back.
    c.low = c.low + lowCoefficient * (x - c.low);

    if (r.driveGain <= 1e-9)
    {
        c.track = c.track + trackCoefficient * (0.0 - c.track);
        c.smoothed = 0.0;
        return 0.0f;
    }

    // Takes away 70 % of what lies below about 90 Hz, so that bass drives the curve less.
    const double u = (x - 0.7 * c.low) * (r.transientGain * r.driveGain);
    const double t = tanhApproximation (u);
    // u * tanh (u) is even in u, which makes even harmonics but also an offset; the 10 Hz tracker
    // follows that offset and it is subtracted. The odd term t - u has no such offset for a
    // symmetric input.
    const double h = u * t;
    c.track = c.track + trackCoefficient * (h - c.track);
    double y = x + r.level * r.evenAmount * (h - c.track) + (t - u) * r.oddAmount;

    if (r.asymAmount > 0.0)
    {
        // The biased curve moved through zero and scaled to a slope of 1 there, blended in.
        const double bias = r.level * r.asymBias;
        const double atZero = tanhApproximation (bias);
        const double curved =
            (tanhApproximation (bias + y * r.asymGain) - atZero) / ((1.0 - atZero * atZero) * r.asymGain);
        y = (1.0 - r.asymAmount) * y + r.asymAmount * curved;
    }

    c.smoothed = c.smoothed + (y - x - c.smoothed) * r.smoothing;
    return static_cast<float> (c.smoothed);
}

void ReferenceChain::processChunk (juce::AudioBuffer<float>& buffer, int start, int count, int ch)
{
    const int ringLength = static_cast<int> (channels[0].ring.size());
    float chunkPeak = 0.0f;

    for (int i = 0; i < count; ++i)
    {
        // Both gains are read before they advance, so a frame is scaled by what the follower made
        // of earlier frames only.
        const float g = inputGain.getCurrentValue() * static_cast<float> (follower.getGain());
        // Kept per sample to take the input gain off the harmonics again in the last pass; the
        // floor keeps the division finite.
        inverseGains[static_cast<size_t> (i)] = 1.0f / std::max (g, 0.000001f);

        double peak = 0.0;
        float frame[2] {};
        for (int c = 0; c < ch; ++c)
        {
            auto& state = channels[c];
            const float x = scrub (buffer.getSample (c, start + i));
            buffer.setSample (c, start + i, x);
            frame[c] = x;

            state.ring[static_cast<size_t> (dryWrite)] = x;
            int read = dryWrite - dryDelay;
            if (read < 0)
                read += ringLength;
            const float dry = state.ring[static_cast<size_t> (read)];
            state.alignedDry[static_cast<size_t> (i)] = dry;

            const auto s = static_cast<double> (x * g);
            const double y = preB0 * s + state.preState;
            state.preState = preB1 * s - preA1 * y;
            work.setSample (c, i, static_cast<float> (y));

            // The meter's peak comes from the delayed dry signal, in step with the output, while
            // the envelopes get the undelayed peak with the input gain applied.
            chunkPeak = std::max (chunkPeak, std::abs (dry));
            peak = std::max (peak, std::abs (static_cast<double> (x)) * g);
        }

        dryWrite = dryWrite + 1 == ringLength ? 0 : dryWrite + 1;
        follower.processFrame (frame, ch);

        const double d = drive.getNextValue();
        (void) inputGain.getNextValue();
        (void) tone.getNextValue();
        recordStep (i, d, peak);
    }

    // The tilt splits at 800 Hz: t dB on what lies above the corner, -t dB on what lies below it.
    const double t = tone.getCurrentValue();
    // The tone has already been stepped through the whole chunk, so its value at the chunk's end
    // sets the tilt for every sample in it. While the tone moves, the output therefore depends on
    // how the audio is split.
    const bool tiltBypassed = std::abs (t) < 0.01;
    const double aboveGain = juce::Decibels::decibelsToGain (t), belowGain = juce::Decibels::decibelsToGain (-t);

    if (ch > 0 && count > 0)
    {
        auto block = juce::dsp::AudioBlock<float> (work)
                         .getSubsetChannelBlock (0, static_cast<size_t> (ch))
                         .getSubBlock (0, static_cast<size_t> (count));
        auto up = oversampling->processSamplesUp (block);
        for (int c = 0; c < ch; ++c)
        {
            float* samples = up.getChannelPointer (static_cast<size_t> (c));
            // Shifting by stages maps oversampled samples to their base sample: at factor 4, k = 0
            // .. 3 use record 0 and k = 4 .. 7 use record 1.
            for (int k = 0; k < count * factor; ++k)
                samples[k] = shaperStep (c, samples[k], records[static_cast<size_t> (k >> stages)]);
        }
        oversampling->processSamplesDown (block);
    }

    for (int j = 0; j < count; ++j)
    {
        const float m = mix.getNextValue();
        const float o = outputGain.getNextValue();
        const float p = power.getNextValue();
        const float a = autoAmount.getNextValue();
        const float mk = 1.0f + a * (makeupGains[static_cast<size_t> (j)] - 1.0f);

        for (int c = 0; c < ch; ++c)
        {
            auto& state = channels[c];
            const float dry = state.alignedDry[static_cast<size_t> (j)];

            const double v = work.getSample (c, j);
            const double z = postB0 * v + state.postState;
            state.postState = postB1 * v - postA1 * z;

            auto& h = state.history;
            h[3] = h[2];
            h[2] = h[1];
            h[1] = h[0];
            h[0] = z;
            // The taps complete the wet delay to exactly dryDelay, so the harmonics land on the
            // dry sample they came from.
            const double harmonics = (taps[0] * h[0] + taps[1] * h[1] + taps[2] * h[2] + taps[3] * h[3])
                                     * static_cast<double> (inverseGains[static_cast<size_t> (j)]);

            double wet = dry + harmonics;
            // Updated even when the tilt is bypassed, so that turning the tone up later starts
            // from a current low band.
            state.tiltBelow = state.tiltBelow + tiltCoefficient * (wet - state.tiltBelow);
            if (! tiltBypassed)
                wet = (wet - state.tiltBelow) * aboveGain + state.tiltBelow * belowGain;

            // A wet sample equal to dry stays dry through the mix: the crossfade rounds only once.
            float out = static_cast<float> (wet) * mk;
            if (m < 1.0f)
                out = m <= 0.0f ? dry : crossfade (dry, out, m);
            out = out * o;
            // Power comes after the output gain, so switched off it gives the bare delayed input.
            // The end points skip the crossfade to stay exact.
            if (p < 1.0f)
                out = p <= 0.0f ? dry : crossfade (dry, out, p);

            buffer.setSample (c, start + j, out);
            dryEnergy += static_cast<double> (dry) * dry;
            harmonicEnergy += static_cast<double> (p) * p * (harmonics * harmonics);
        }
    }

    blockInputPeak = std::max (blockInputPeak, chunkPeak);
}
} // namespace pruma::test
