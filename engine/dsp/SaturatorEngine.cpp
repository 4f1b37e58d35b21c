#include "SaturatorEngine.h"

#include "MakeupGain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace pruma::dsp
{
namespace
{
constexpr double fallbackRateHz = 48000.0;
constexpr double lowestRateHz = 8000.0;       // the K-weighting's design breaks down below about 3.4 kHz
constexpr double highestRateHz = 10000000.0;  // keeps the smoothers' step counts in range

// A sample of, say, 3e38 times +12 dB would overflow the single-precision wet path and leave NaN in its
// filters for good. 120 dB above full scale is far beyond any real signal; the dry path is not limited.
constexpr float wetInputLimit = 1.0e6f;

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

    records.assign (static_cast<size_t> (maxBlock), ShaperRecord {});
    makeupGains.assign (static_cast<size_t> (maxBlock), 1.0f);
    inverseGains.assign (static_cast<size_t> (maxBlock), 1.0f);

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
        result->addOversamplingStage (juce::dsp::Oversampling<float>::filterHalfBandPolyphaseIIR,
                                      0.1f * k, -90.0f + 10.0f * stage, 0.12f * k, -75.0f + 10.0f * stage);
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

void SaturatorEngine::recordStep (int i, double d, double peak) noexcept
{
    const auto index = static_cast<size_t> (i);
    auto& r = records[index];

    if (d != lastDrive || i == 0)
    {
        setDriveFields (r, d, factor * sampleRate);
        makeupGains[index] = makeupGainForDrive (d);
        lastDrive = d;
    }
    else
    {
        r = records[index - 1];
        makeupGains[index] = makeupGains[index - 1];
    }

    fastEnvelope = envelopeStep (fastEnvelope, peak, fastAttack, fastRelease);
    slowEnvelope = envelopeStep (slowEnvelope, peak, slowAttack, slowRelease);
    levelEnvelope = envelopeStep (levelEnvelope, peak, levelAttack, levelRelease);

    // More than 3 dB of fast over slow envelope is a transient: drive less, by up to 6 dB at full drive.
    const double ratio = (fastEnvelope + 1e-9) / (slowEnvelope + 1e-9);
    if (ratio > 1.41254)
    {
        const double excess = std::clamp (20.0 * std::log10 (ratio) - 3.0, 0.0, 6.0);
        r.transientGain = std::pow (10.0, -excess * (0.7 * d + 0.3) / 20.0);
    }
    else
    {
        r.transientGain = 1.0;
    }

    r.level = 0.75 + 0.5 * std::clamp (4.0 * levelEnvelope, 0.0, 1.0);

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
    float* workData[numChannelSlots] {};
    for (int c = 0; c < ch; ++c)
    {
        io[c] = buffer.getWritePointer (c, start);
        workData[c] = work.getWritePointer (c);
    }

    // Phase A: scrub, dry ring, input gain and shelf, follower, smoothers, shaper records.
    float chunkInputPeak = 0.0f;
    for (int i = 0; i < count; ++i)
    {
        const auto si = static_cast<size_t> (i);
        const float g = inputGain.getCurrentValue() * static_cast<float> (follower.getGain());
        inverseGains[si] = 1.0f / std::max (g, minimumInputGain);

        int readIndex = dryWrite - dryDelay;
        if (readIndex < 0)
            readIndex += dryLength;

        double peak = 0.0;
        float frame[numChannelSlots] {};
        for (int c = 0; c < ch; ++c)
        {
            const float x = scrubbed (io[c][i]);
            io[c][i] = x;
            frame[c] = x;

            auto& ring = dryRing[c];
            ring[static_cast<size_t> (dryWrite)] = x;
            const float dry = ring[static_cast<size_t> (readIndex)];
            alignedDry[c][si] = dry;

            const float driven = std::clamp (x * g, -wetInputLimit, wetInputLimit);
            workData[c][i] = static_cast<float> (emphasis[c].pre (driven));

            chunkInputPeak = std::max (chunkInputPeak, std::abs (dry));
            peak = std::max (peak, std::abs (static_cast<double> (x)) * static_cast<double> (g));
        }

        if (++dryWrite == dryLength)
            dryWrite = 0;

        follower.processFrame (frame, ch);

        const double d = drive.getNextValue();
        (void) inputGain.getNextValue();
        (void) tone.getNextValue();
        recordStep (i, d, peak);
    }

    if (ch > 0 && count > 0)
    {
        // Phase B: the tilt gains follow the tone ramp once per chunk.
        for (int c = 0; c < ch; ++c)
            tilt[c].setTilt (tone.getCurrentValue());

        // Phase C: the shaper at the oversampled rate; afterwards the chunk of work holds the harmonics.
        auto base = juce::dsp::AudioBlock<float> (work).getSubsetChannelBlock (0, static_cast<size_t> (ch))
                        .getSubBlock (0, static_cast<size_t> (count));
        auto up = oversampling->processSamplesUp (base);
        if (ch == 2)
            shapeStereo (up.getChannelPointer (0), up.getChannelPointer (1), count);
        else
            shapeMono (up.getChannelPointer (0), count);
        oversampling->processSamplesDown (base);
    }

    // Phase D: inverse shelf, alignment, back to the input's level, tilt, make-up, mix, output, power.
    for (int j = 0; j < count; ++j)
    {
        const auto sj = static_cast<size_t> (j);
        const float m = mix.getNextValue();
        const float o = outputGain.getNextValue();
        const float p = power.getNextValue();
        const float a = autoAmount.getNextValue();
        const float mk = 1.0f + a * (makeupGains[sj] - 1.0f);
        const double pd = p;

        for (int c = 0; c < ch; ++c)
        {
            const float dry = alignedDry[c][sj];
            const double z = emphasis[c].post (workData[c][j]);
            const double harmonics = alignment[c].push (z) * static_cast<double> (inverseGains[sj]);
            const double wet = tilt[c].process (dry + harmonics);

            float out = static_cast<float> (wet) * mk;
            if (m < 1.0f)
                out = (m <= 0.0f || out == dry) ? dry : dry + m * (out - dry);

            out = out * o;
            if (p < 1.0f)
                out = p <= 0.0f ? dry : dry + p * (out - dry);

            io[c][j] = out;
            dryEnergy += static_cast<double> (dry) * static_cast<double> (dry);
            harmonicEnergy += pd * pd * (harmonics * harmonics);
        }
    }

    dryTerms += static_cast<double> (count) * ch;
    blockInputPeak = std::max (blockInputPeak, chunkInputPeak);
}
} // namespace pruma::dsp
