#include "engine/dsp/SaturatorEngine.h"

#include "engine/dsp/MakeupGain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace pruma::dsp
{
namespace
{
constexpr double fallbackRateHz = 48000.0;
constexpr double lowestRateHz = 8000.0;      // the K-weighting's design breaks down below about 3.4 kHz
constexpr double highestRateHz = 10000000.0; // keeps the smoothers' step counts in range

// The hottest input a real signal brings: +24 dBFS. Beyond it a sample comes from a fault upstream (a
// filter that blew up, a broken plug-in before this one), not from audio. The wet path's slow states (the
// follower's mean square, the envelopes, the shaper's low-pass and even-term average) would keep a fault's
// 1e30 for seconds and blast the audio after it; clipped to this level it would still leave the thump of
// the hottest real passage. So the wet path and the follower take such a sample as silence, as they take
// a non-finite one, and nothing there can overflow; the dry path carries it as it came.
constexpr float hottestInput = 16.0f;

constexpr float minimumInputGain = 0.000001f;

[[nodiscard]] double sanitisedRate (double rateHz) noexcept
{
    if (! (rateHz > 0.0) || ! std::isfinite (rateHz))
        return fallbackRateHz;

    return std::clamp (rateHz, lowestRateHz, highestRateHz);
}

// Checks the exponent bits rather than calling isfinite, so that the test survives fast-math builds.
[[nodiscard]] float scrubbed (float x) noexcept
{
    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    return (bits & 0x7f800000u) == 0x7f800000u ? 0.0f : x;
}

[[nodiscard]] double envelopeStep (double e, double f, double attack, double release) noexcept
{
    return f + (f > e ? attack : release) * (e - f);
}

/** Advances a smoother by count samples, exactly as count calls of getNextValue would. */
void skipSteps (juce::SmoothedValue<float>& smoother, int count) noexcept
{
    if (smoother.isSmoothing())
        for (int i = 0; i < count; ++i)
            (void) smoother.getNextValue();
}

// Input near the largest float times the tone, make-up and output gains overflows to infinity, which no
// host or converter downstream can take. The largest finite value is the nearest the output can get.
void limitToFiniteRange (float* samples, int count) noexcept
{
    constexpr float largest = std::numeric_limits<float>::max();
    for (int i = 0; i < count; ++i)
        samples[i] = std::clamp (samples[i], -largest, largest);
}

void silenceFaults (float* samples, int count) noexcept
{
    for (int i = 0; i < count; ++i)
        samples[i] = std::abs (samples[i]) <= hottestInput ? samples[i] : 0.0f;
}

// The samples are finite, so the largest magnitude is the same whichever order they are compared in.
[[nodiscard]] float largestMagnitude (const float* samples, int count) noexcept
{
    using Quad = float __attribute__ ((vector_size (16)));
    using QuadBits = std::int32_t __attribute__ ((vector_size (16)));
    constexpr std::int32_t magnitudeBits = 0x7fffffff;

    Quad largest {};
    int i = 0;
    for (; i + 4 <= count; i += 4)
    {
        Quad v;
        std::memcpy (&v, samples + i, sizeof (v));
        v = reinterpret_cast<Quad> (reinterpret_cast<QuadBits> (v) & magnitudeBits);
        largest = largest < v ? v : largest;
    }

    float result = std::max (std::max (largest[0], largest[1]), std::max (largest[2], largest[3]));
    for (; i < count; ++i)
        result = std::max (result, std::abs (samples[i]));
    return result;
}

void setTargetIfFinite (juce::SmoothedValue<float>& smoother, float raw, float target) noexcept
{
    if (std::isfinite (raw))
        smoother.setTargetValue (target);
}
} // namespace

//==============================================================================
void SaturatorEngine::prepare (double sampleRateHz, int largestBlock)
{
    const double rate = sanitisedRate (sampleRateHz);
    const bool rateUnchanged = prepared && rate == sampleRate;
    sampleRate = rate;
    maxBlock = std::max (16, largestBlock);

    stages = stagesForRate (rate);
    factor = 1 << stages;
    oversampling = makeOversampling (stages, maxBlock);

    const auto aligned = alignmentForLatency (static_cast<double> (oversampling->getLatencyInSamples()));
    dryDelay = aligned.dryDelaySamples;

    const auto ringLength = static_cast<size_t> (maxBlock + dryDelay + 8);
    for (int c = 0; c < numChannelSlots; ++c)
    {
        emphasis[c].setShelf (rate);
        shaperChannels[c].prepare (factor * rate);
        alignment[c].setDelay (aligned.wetDelaySamples);
        dryRing[c].assign (ringLength, 0.0f);
        alignedDry[c].assign (static_cast<size_t> (maxBlock), 0.0f);
    }
    dryLength = static_cast<int> (ringLength);
    dryWrite = 0;

    const auto envelopeCoefficient = [rate] (double seconds) { return std::exp (-1.0 / (rate * seconds)); };
    fastAttack = envelopeCoefficient (0.0001);
    fastRelease = envelopeCoefficient (0.03);
    slowAttack = envelopeCoefficient (0.015);
    slowRelease = envelopeCoefficient (0.15);
    levelAttack = envelopeCoefficient (0.08);
    levelRelease = envelopeCoefficient (0.4);
    fastEnvelope = slowEnvelope = levelEnvelope = 0.0;

    for (auto& t : tilt)
        t.setCorner (rate);

    // A new block size alone must not disturb the level the follower has measured.
    if (! rateUnchanged)
        follower.prepare (rate);

    prepared = true;

    if (work.getNumChannels() != numChannelSlots || work.getNumSamples() != maxBlock)
        work.setSize (numChannelSlots, maxBlock);

    const auto blockLength = static_cast<size_t> (maxBlock);
    records.assign (blockLength, ShaperRecord {});
    recordDrives.assign (blockLength, std::numeric_limits<double>::quiet_NaN());
    makeupGains.assign (blockLength, 1.0f);
    followerGains.assign (blockLength, 1.0f);
    gains.assign (blockLength, 1.0f);
    peaks.assign (blockLength, 0.0);
    inverseGains.assign (blockLength, 1.0f);

    for (auto* s : { &drive, &tone, &mix, &outputGain, &inputGain })
        s->reset (rate, 0.02);
    power.reset (rate, 0.015);
    autoAmount.reset (rate, 0.05);

    reset (! rateUnchanged);
}

int SaturatorEngine::stagesForRate (double sampleRateHz) noexcept
{
    return sampleRateHz <= 50000.0 ? 2 : (sampleRateHz <= 100000.0 ? 1 : 0);
}

std::unique_ptr<juce::dsp::Oversampling<float>> SaturatorEngine::makeOversampling (int numStages, int largestBlock)
{
    // The one-argument constructor already holds a dummy stage; start from none.
    auto result = std::make_unique<juce::dsp::Oversampling<float>> (static_cast<size_t> (numChannelSlots));
    result->clearOversamplingStages();
    for (int i = 0; i < numStages; ++i)
    {
        const float k = i == 0 ? 0.5f : 1.0f;
        const auto stage = static_cast<float> (i);
        result->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR, 0.1f * k,
                                      -90.0f + 10.0f * stage, 0.12f * k, -75.0f + 10.0f * stage);
    }
    if (numStages == 0)
        result->addDummyOversamplingStage();

    result->initProcessing (static_cast<size_t> (largestBlock));
    result->reset();
    return result;
}

void SaturatorEngine::reset (bool resetFollower) noexcept
{
    if (oversampling != nullptr)
        oversampling->reset();

    for (int c = 0; c < numChannelSlots; ++c)
    {
        emphasis[c].reset();
        shaperChannels[c].reset();
        alignment[c].reset();
        std::fill (dryRing[c].begin(), dryRing[c].end(), 0.0f);
        tilt[c].state = 0.0;
    }

    dryWrite = 0;
    fastEnvelope = slowEnvelope = levelEnvelope = 0.0;

    if (resetFollower)
        follower.reset();

    work.clear();

    for (auto* s : { &drive, &tone, &mix, &outputGain, &inputGain, &power, &autoAmount })
        s->setCurrentAndTargetValue (s->getTargetValue());

    inputPeak = 0.0f;
    heat = 0.0f;
}

void SaturatorEngine::setParameters (const Parameters& p) noexcept
{
    // A host or a damaged state can deliver NaN or infinity, which clamping lets through (or turns into an
    // extreme): such a value keeps the previous target.
    setTargetIfFinite (drive, p.drive, std::clamp (p.drive, 0.0f, 100.0f) * 0.01f);
    setTargetIfFinite (tone, p.tone, std::clamp (p.tone, -6.0f, 6.0f));
    setTargetIfFinite (mix, p.mix, std::clamp (p.mix, 0.0f, 100.0f) * 0.01f);
    setTargetIfFinite (outputGain, p.output, juce::Decibels::decibelsToGain (std::clamp (p.output, -12.0f, 12.0f)));
    setTargetIfFinite (inputGain, p.inputCal, juce::Decibels::decibelsToGain (std::clamp (p.inputCal, -12.0f, 12.0f)));
    power.setTargetValue (p.power ? 1.0f : 0.0f);
    autoAmount.setTargetValue (p.autoGain ? 1.0f : 0.0f);
}

//==============================================================================
void SaturatorEngine::process (juce::AudioBuffer<float>& buffer) noexcept
{
    blockInputPeak = 0.0f;
    dryEnergy = 0.0;
    harmonicEnergy = 0.0;
    dryTerms = 0.0;

    if (! prepared)
        return;

    {
        const juce::ScopedNoDenormals noDenormals;
        const int numSamples = buffer.getNumSamples();

        for (int start = 0; start < numSamples; start += maxBlock)
            processChunk (buffer, start, std::min (numSamples - start, maxBlock));
    }

    inputPeak = blockInputPeak;

    // Below -100 dBFS of dry input (a stop, a fade's tail) the even term's decaying average would still
    // leave a tiny harmonic residue, and the ratio would flare to absurd values.
    const bool dryAudible = dryTerms > 0.0 && dryEnergy >= 1e-10 * dryTerms;
    heat = dryAudible ? static_cast<float> (std::sqrt (harmonicEnergy / (dryEnergy + 1e-12))) : 0.0f;
}

void SaturatorEngine::processBypassed (juce::AudioBuffer<float>& buffer) noexcept
{
    inputPeak = 0.0f;
    heat = 0.0f;

    if (! prepared)
        return;

    const int ch = std::min (buffer.getNumChannels(), numChannelSlots);
    const int numSamples = buffer.getNumSamples();
    float peak = 0.0f;

    for (int start = 0; start < numSamples; start += maxBlock)
    {
        const int count = std::min (numSamples - start, maxBlock);
        for (int c = 0; c < ch; ++c)
        {
            float* x = buffer.getWritePointer (c, start);
            float* scrubbedCopy = work.getWritePointer (c);
            for (int i = 0; i < count; ++i)
                scrubbedCopy[i] = scrubbed (x[i]);
            updateDryRing (c, count);

            const float* dry = alignedDry[c].data();
            for (int i = 0; i < count; ++i)
            {
                x[i] = dry[i];
                peak = std::max (peak, std::abs (dry[i]));
            }
        }

        dryWrite += count;
        if (dryWrite >= dryLength)
            dryWrite -= dryLength;
    }

    inputPeak = peak;

    // The wet path has not followed the audio meanwhile; fading it in from the dry signal hides what it
    // still holds from before.
    for (auto* s : { &drive, &tone, &mix, &outputGain, &inputGain, &autoAmount })
        s->setCurrentAndTargetValue (s->getTargetValue());
    power.setCurrentAndTargetValue (0.0f);
}

void SaturatorEngine::shapeMono (float* samples, int count) noexcept
{
    auto& channel = shaperChannels[0];
    for (int j = 0; j < count; ++j)
    {
        const auto& r = records[static_cast<size_t> (j)];
        for (int k = j * factor; k < (j + 1) * factor; ++k)
            samples[k] = channel.step (samples[k], r);
    }
}

void SaturatorEngine::shapeStereo (float* left, float* right, int count) noexcept
{
    stereoShaper.load (shaperChannels[0], shaperChannels[1]);
    stereoShaper.process (left, right, records.data(), count, factor);
    stereoShaper.store (shaperChannels[0], shaperChannels[1]);
}

void SaturatorEngine::processChunk (juce::AudioBuffer<float>& buffer, int start, int count) noexcept
{
    jassert (count <= maxBlock && start >= 0);
    count = std::clamp (count, 0, maxBlock);
    const int ch = std::min (buffer.getNumChannels(), numChannelSlots);

    float* io[numChannelSlots] {};
    for (int c = 0; c < ch; ++c)
        io[c] = buffer.getWritePointer (c, start);

    if (ch == 2 && wideStereo)
        processStereoWide (io, count);
    else if (ch == 2)
        processChunkFor<2> (io, count);
    else if (ch == 1)
        processChunkFor<1> (io, count);
    else
        processChunkFor<0> (io, count);
}

// The same steps compiled for AVX2 (no FMA); only the oversampler, in its own library, stays baseline code.
PRUMA_WIDE_TARGET void SaturatorEngine::processStereoWide (float* const* io, int count) noexcept
{
    processChunkFor<2> (io, count);
}

void SaturatorEngine::useWideVectors (bool shouldUse) noexcept
{
    stereoShaper.useWideVectors (shouldUse);
    wideStereo = shouldUse && hasWideVectors();
}

void SaturatorEngine::updateDryRing (int channel, int count) noexcept
{
    // The whole chunk is written before any of it is read: the ring is longer than a chunk plus the
    // delay, so no read position is overwritten within the chunk.
    auto& ring = dryRing[channel];
    const float* x = work.getReadPointer (channel);
    const int firstWrite = std::min (count, dryLength - dryWrite);
    std::copy (x, x + firstWrite, ring.data() + dryWrite);
    std::copy (x + firstWrite, x + count, ring.data());

    int readIndex = dryWrite - dryDelay;
    if (readIndex < 0)
        readIndex += dryLength;
    float* dry = alignedDry[channel].data();
    const int firstRead = std::min (count, dryLength - readIndex);
    std::copy (ring.data() + readIndex, ring.data() + readIndex + firstRead, dry);
    std::copy (ring.data(), ring.data() + (count - firstRead), dry + firstRead);
}

template <int numChannels>
void SaturatorEngine::processChunkFor (float* const* io, int count) noexcept
{
    // The tilt gains follow the tone ramp once per chunk, with the tone at the chunk's end.
    skipSteps (tone, count);
    if (numChannels > 0 && count > 0)
        for (int c = 0; c < numChannels; ++c)
            tilt[c].setTilt (tone.getCurrentValue());

    // The rest runs in short sections whose buffers stay in the first-level cache. Every step is
    // sequential per sample and the oversampler's filters do not care where a block ends, so the
    // sections' boundaries change nothing.
    for (int start = 0; start < count; start += sectionLength)
    {
        float* part[numChannelSlots] {};
        for (int c = 0; c < numChannels; ++c)
            part[c] = io[c] + start;
        processSection<numChannels> (part, std::min (sectionLength, count - start));
    }
}

template <int numChannels>
void SaturatorEngine::processSection (float* const* io, int count) noexcept
{
    // Before the shaper, per base sample: scrub, dry ring, follower, input gain and shelf, smoothers, shaper records.
    float sectionInputPeak = 0.0f;
    for (int c = 0; c < numChannels; ++c)
    {
        float* x = io[c];
        float* scrubbedCopy = work.getWritePointer (c);
        for (int i = 0; i < count; ++i)
        {
            x[i] = scrubbed (x[i]);
            scrubbedCopy[i] = x[i];
        }
        updateDryRing (c, count);
        silenceFaults (scrubbedCopy, count);

        sectionInputPeak = std::max (sectionInputPeak, largestMagnitude (alignedDry[c].data(), count));
    }

    dryWrite += count;
    if (dryWrite >= dryLength)
        dryWrite -= dryLength;

    // The follower and the wet path read the copy in work, which prepareWetInput overwrites in place.
    float* wetInput[numChannelSlots] { work.getWritePointer (0), work.getWritePointer (1) };
    follower.processFrames (wetInput, numChannels, count, followerGains.data());
    prepareWetInput<numChannels> (wetInput, count);

    if constexpr (numChannels > 0)
    {
        // The shaper at the oversampled rate; afterwards the section of work holds the harmonics.
        auto base = juce::dsp::AudioBlock<float> (work)
                        .getSubsetChannelBlock (0, static_cast<size_t> (numChannels))
                        .getSubBlock (0, static_cast<size_t> (count));
        auto up = oversampling->processSamplesUp (base);
        if constexpr (numChannels == 2)
            shapeStereo (up.getChannelPointer (0), up.getChannelPointer (1), count);
        else
            shapeMono (up.getChannelPointer (0), count);
        oversampling->processSamplesDown (base);
    }

    mixOutput<numChannels> (io, count);
    for (int c = 0; c < numChannels; ++c)
        limitToFiniteRange (io[c], count);

    dryTerms += static_cast<double> (count) * numChannels;
    blockInputPeak = std::max (blockInputPeak, sectionInputPeak);
}

template <int numChannels>
void SaturatorEngine::prepareWetInput (float* const* input, int count) noexcept
{
    // The gain in force for a sample is the input calibration before its smoother step times the
    // follower's gain before its frame.
    {
        auto calibration = inputGain;
        for (int i = 0; i < count; ++i)
        {
            const auto si = static_cast<size_t> (i);
            const float g = calibration.getCurrentValue() * followerGains[si];
            (void) calibration.getNextValue();
            gains[si] = g;
            inverseGains[si] = 1.0f / std::max (g, minimumInputGain);
        }
        inputGain = calibration;
    }

    if constexpr (numChannels > 0)
    {
        // Both channels' shelves side by side, as in mixOutput.
        using Lanes = double __attribute__ ((vector_size (16)));
        using FloatLanes = float __attribute__ ((vector_size (8)));
        constexpr int second = numChannels > 1 ? 1 : 0;

        const Lanes b0 { emphasis[0].preB0, emphasis[second].preB0 };
        const Lanes b1 { emphasis[0].preB1, emphasis[second].preB1 };
        const Lanes a1 { emphasis[0].preA1, emphasis[second].preA1 };
        Lanes state { emphasis[0].preState, emphasis[second].preState };
        float* wet[2] { work.getWritePointer (0), work.getWritePointer (1) };
        const float* in[2] { input[0], input[second] };

        for (int i = 0; i < count; ++i)
        {
            const auto si = static_cast<size_t> (i);
            const float g = gains[si];
            const FloatLanes x { in[0][i], in[1][i] };
            const FloatLanes driven = x * g;

            const Lanes wide = __builtin_convertvector(driven, Lanes);
            const Lanes y = EmphasisPair::step (wide, b0, b1, a1, state);
            const FloatLanes narrow = __builtin_convertvector(y, FloatLanes);
            wet[0][i] = narrow[0];

            const auto gd = static_cast<double> (g);
            double peak = std::max (0.0, std::abs (static_cast<double> (x[0])) * gd);
            if constexpr (numChannels == 2)
            {
                wet[1][i] = narrow[1];
                peak = std::max (peak, std::abs (static_cast<double> (x[1])) * gd);
            }
            peaks[si] = peak;
        }

        for (int c = 0; c < numChannels; ++c)
            emphasis[c].preState = state[c];
    }
    else
    {
        std::fill (peaks.begin(), peaks.begin() + count, 0.0);
    }

    updateRecords (count);
}

void SaturatorEngine::updateRecords (int count) noexcept
{
    auto driveSteps = drive;
    double fast = fastEnvelope, slow = slowEnvelope, level = levelEnvelope;
    const double oversampledRate = factor * sampleRate;

    for (int i = 0; i < count; ++i)
    {
        const auto si = static_cast<size_t> (i);
        const double peak = peaks[si];

        // The drive fields stay valid while the drive is steady, across chunks too.
        const double d = driveSteps.getNextValue();
        auto& r = records[si];
        if (! (recordDrives[si] == d))
        {
            setDriveFields (r, d, oversampledRate);
            makeupGains[si] = makeupGainForDrive (d);
            recordDrives[si] = d;
        }

        fast = envelopeStep (fast, peak, fastAttack, fastRelease);
        slow = envelopeStep (slow, peak, slowAttack, slowRelease);
        level = envelopeStep (level, peak, levelAttack, levelRelease);

        // More than 3 dB of fast over slow envelope is a transient: drive less, by up to 6 dB at full drive.
        // The product test only skips the division where its quotient cannot exceed the threshold
        // (1.4125 is below 1.41254 by far more than rounding), so the decision is the division's own.
        const double fastPart = fast + 1e-9, slowPart = slow + 1e-9;
        r.transientGain = 1.0;
        if (fastPart > slowPart * 1.4125)
        {
            const double ratio = fastPart / slowPart;
            if (ratio > 1.41254)
            {
                const double excess = std::clamp (20.0 * std::log10 (ratio) - 3.0, 0.0, 6.0);
                r.transientGain = std::pow (10.0, -excess * (0.7 * d + 0.3) / 20.0);
            }
        }

        r.level = 0.75 + 0.5 * std::clamp (4.0 * level, 0.0, 1.0);

        if (r.asymAmount <= 0.0)
        {
            r.asymOffset = 0.0;
            r.asymNorm = 1.0;
        }
        else
        {
            r.asymOffset = fastTanh (r.level * r.asymBias);
            r.asymNorm = 1.0 / ((1.0 - r.asymOffset * r.asymOffset) * r.asymGain);
        }
    }

    drive = driveSteps;
    fastEnvelope = fast;
    slowEnvelope = slow;
    levelEnvelope = level;
}

template <int numChannels>
void SaturatorEngine::mixOutput (float* const* io, int count) noexcept
{
    // A smoother that is not moving returns its target and stays as it is.
    if (mix.isSmoothing() || outputGain.isSmoothing() || power.isSmoothing() || autoAmount.isSmoothing())
        mixOutputWith<numChannels, false> (io, count);
    else
        mixOutputWith<numChannels, true> (io, count);
}

template <int numChannels, bool steady>
void SaturatorEngine::mixOutputWith (float* const* io, int count) noexcept
{
    // After the shaper, per base sample: inverse shelf, alignment, back to the input's level, tilt,
    // make-up, mix, output, power.
    // Both channels run side by side in the lanes of two-lane vectors (a mono chunk uses lane 0 only);
    // every lane does exactly the operations of its channel's own filters.
    using Lanes = double __attribute__ ((vector_size (16)));
    using FloatLanes = float __attribute__ ((vector_size (8)));
    constexpr int second = numChannels > 1 ? 1 : 0;

    const auto lanes = [] (double left, double right) { return Lanes { left, right }; };
    const Lanes postB0 = lanes (emphasis[0].postB0, emphasis[second].postB0);
    const Lanes postB1 = lanes (emphasis[0].postB1, emphasis[second].postB1);
    const Lanes postA1 = lanes (emphasis[0].postA1, emphasis[second].postA1);
    Lanes postState = lanes (emphasis[0].postState, emphasis[second].postState);

    Lanes taps[4], history[4];
    for (int t = 0; t < 4; ++t)
    {
        taps[t] = lanes (alignment[0].taps[t], alignment[second].taps[t]);
        history[t] = lanes (alignment[0].history[t], alignment[second].history[t]);
    }

    const Lanes tiltCoefficient = lanes (tilt[0].coefficient, tilt[second].coefficient);
    const Lanes tiltGain = lanes (tilt[0].gain, tilt[second].gain);
    const Lanes tiltCross = lanes (tilt[0].crossGain, tilt[second].crossGain);
    Lanes tiltState = lanes (tilt[0].state, tilt[second].state);
    const bool tiltBypassed = tilt[0].bypassed;
    jassert (tilt[second].bypassed == tiltBypassed);

    auto mixSteps = mix, outputSteps = outputGain, powerSteps = power, autoSteps = autoAmount;
    double dryE = dryEnergy, harmonicE = harmonicEnergy;
    const float* dryData[2] { alignedDry[0].data(), alignedDry[1].data() };
    const float* harmonicData[2] { work.getReadPointer (0), work.getReadPointer (1) };
    float* outData[2] { io[0], io[second] };

    for (int j = 0; j < count; ++j)
    {
        const auto sj = static_cast<size_t> (j);
        const auto next = [] (juce::SmoothedValue<float>& smoother)
        {
            if constexpr (steady)
                return smoother.getTargetValue();
            else
                return smoother.getNextValue();
        };
        const float m = next (mixSteps);
        const float o = next (outputSteps);
        const float p = next (powerSteps);
        const float a = next (autoSteps);
        const float mk = 1.0f + a * (makeupGains[sj] - 1.0f);
        const double pd = p;
        const auto inverse = static_cast<double> (inverseGains[sj]);

        if constexpr (numChannels == 0)
            continue;

        const FloatLanes dry { dryData[0][j], dryData[second][j] };
        const Lanes x { harmonicData[0][j], harmonicData[second][j] };

        const Lanes z = EmphasisPair::step (x, postB0, postB1, postA1, postState);
        const Lanes harmonics = FractionalDelay::step (taps, history, z) * inverse;
        const Lanes tiltInput = __builtin_convertvector(dry, Lanes) + harmonics;
        const Lanes wet = TiltFilter::step (tiltInput, tiltCoefficient, tiltGain, tiltCross, tiltBypassed, tiltState);

        FloatLanes out = __builtin_convertvector(wet, FloatLanes) * mk;
        if (m < 1.0f)
        {
            if (m <= 0.0f)
                out = dry;
            else
                out = out == dry ? dry : dry + m * (out - dry);
        }

        out = out * o;
        if (p < 1.0f)
            out = p <= 0.0f ? dry : dry + p * (out - dry);

        const auto dryWide = __builtin_convertvector(dry, Lanes);
        const Lanes drySquares = dryWide * dryWide;
        const Lanes harmonicSquares = pd * pd * (harmonics * harmonics);
        outData[0][j] = out[0];
        dryE += drySquares[0];
        harmonicE += harmonicSquares[0];

        if constexpr (numChannels == 2)
        {
            outData[1][j] = out[1];
            dryE += drySquares[1];
            harmonicE += harmonicSquares[1];
        }
    }

    for (int c = 0; c < numChannels; ++c)
    {
        emphasis[c].postState = postState[c];
        for (int t = 0; t < 4; ++t)
            alignment[c].history[t] = history[t][c];
        tilt[c].state = tiltState[c];
    }
    mix = mixSteps;
    outputGain = outputSteps;
    power = powerSteps;
    autoAmount = autoSteps;
    dryEnergy = dryE;
    harmonicEnergy = harmonicE;
}
} // namespace pruma::dsp
