#pragma once

#include "engine/dsp/EmphasisPair.h"
#include "engine/dsp/FractionalDelay.h"
#include "engine/dsp/LoudnessFollower.h"
#include "engine/dsp/ShaperChannel.h"
#include "engine/dsp/ShaperPair.h"
#include "engine/dsp/ShaperRecord.h"
#include "engine/dsp/TiltFilter.h"
#include "engine/dsp/WideVectors.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <memory>
#include <vector>

namespace pruma::dsp
{
/** The saturator's signal path for up to two channels.

    An oversampled shaper produces only the harmonics it adds; they are brought back to the base rate,
    aligned with a delayed copy of the dry input and added to it; then tone tilt, drive make-up gain, mix,
    output gain and the power crossfade. The output is the input delayed by getDryDelay() samples plus the
    harmonics. Filters and states are double precision; buffers and smoothed values single precision.

    Threads: everything runs on the audio side (prepare from prepareToPlay, the rest from processBlock);
    nothing is shared with other threads. prepare allocates; setParameters and process never allocate or lock. */
class SaturatorEngine
{
public:
    /** Values as the parameters hold them; out-of-range values are clamped, non-finite ones ignored. */
    struct Parameters
    {
        float drive = 20.0f;   // percent, 0 .. 100
        float tone = 0.0f;     // dB of tilt, -6 .. 6
        float mix = 100.0f;    // percent of wet signal, 0 .. 100
        float output = 0.0f;   // dB, -12 .. 12
        float inputCal = 0.0f; // dB before the shaper, -12 .. 12
        bool autoGain = true;  // drive loudness compensation
        bool power = true;     // off passes the aligned dry signal
    };

    /** Rates not above 0 or not finite become 48000 Hz; others are held to 8 kHz .. 10 MHz, where every
        filter design is defined. Blocks below 16 samples count as 16; longer host blocks are processed in
        chunks of the prepared size. Rebuilds everything and clears the signal state; the loudness follower
        keeps its state when the rate is unchanged. */
    void prepare (double sampleRateHz, int largestBlock);

    /** Clears all signal state and puts the smoothers on their targets; the follower only when asked. */
    void reset (bool resetFollower) noexcept;

    /** Sets the seven smoothed targets (20 ms ramps; 15 ms for power, 50 ms for auto). A non-finite value
        keeps the previous target. Also valid before prepare: prepare then starts on these targets. */
    void setParameters (const Parameters& p) noexcept;

    /** Processes the first min(channels, 2) channels in place; further channels are left untouched.
        Non-finite input samples become 0 in the buffer. A sample beyond +24 dBFS, which no real signal
        reaches, passes the dry path only: the loudness follower and the wet path take it as silence.
        Updates getInputPeak() and getHeat(). */
    void process (juce::AudioBuffer<float>& buffer) noexcept;

    /** The host's bypass: the first min(channels, 2) channels become the input delayed by getDryDelay()
        samples, exactly as with power off, and nothing else runs. The dry path keeps going, so processing
        continues seamlessly after it; the effect then fades in over the power switch's ramp, as when power
        is switched on, and the other settings start on their targets. Non-finite samples become 0.
        getInputPeak() is the delayed input's peak, getHeat() 0. Allocation-free. */
    void processBypassed (juce::AudioBuffer<float>& buffer) noexcept;

    /** One chunk of at most getMaxBlock() samples starting at start. */
    void processChunk (juce::AudioBuffer<float>& buffer, int start, int count) noexcept;

    /** Latency of the whole path in base-rate samples: 6, 5 and 1 at factors 4, 2 and 1. */
    [[nodiscard]] int getDryDelay() const noexcept { return dryDelay; }
    [[nodiscard]] int getOversamplingFactor() const noexcept { return factor; }
    [[nodiscard]] int getOversamplingStages() const noexcept { return stages; }
    [[nodiscard]] int getMaxBlock() const noexcept { return maxBlock; }
    [[nodiscard]] double getSampleRate() const noexcept { return sampleRate; }

    /** Largest |sample| of the aligned dry input in the last buffer, linear. */
    [[nodiscard]] float getInputPeak() const noexcept { return inputPeak; }

    /** RMS of the added harmonics over RMS of the dry input in the last buffer; 0 when the dry input is
        below -100 dBFS, where the ratio means nothing. */
    [[nodiscard]] float getHeat() const noexcept { return heat; }

    [[nodiscard]] const LoudnessFollower& getFollower() const noexcept { return follower; }

    /** The stereo path's 256-bit code (AVX2): the shaper's wide layout and the rest compiled for it. On by
        default where the processor has it; off forces the baseline code. Both give the same bits; the
        switch is for tests and measurements. */
    void useWideVectors (bool shouldUse) noexcept;

    /** 2, 1 or 0 stages of 2x oversampling for a (valid) base rate: up to 50 kHz, up to 100 kHz, above. */
    [[nodiscard]] static int stagesForRate (double sampleRateHz) noexcept;

    /** The two-channel oversampler of the engine, with exactly that many polyphase IIR half-band stages
        (a pass-through stage for 0), initialised for blocks of up to largestBlock samples. */
    [[nodiscard]] static std::unique_ptr<juce::dsp::Oversampling<float>> makeOversampling (int numStages,
                                                                                           int largestBlock);

private:
    static constexpr int numChannelSlots = 2;
    static constexpr int sectionLength = 128; // base samples processed through the whole path at a time

    template <int numChannels>
    void processChunkFor (float* const* io, int count) noexcept;
    void processStereoWide (float* const* io, int count) noexcept;
    template <int numChannels>
    void processSection (float* const* io, int count) noexcept;
    template <int numChannels>
    void prepareWetInput (float* const* input, int count) noexcept;
    void updateRecords (int count) noexcept;
    template <int numChannels>
    void mixOutput (float* const* io, int count) noexcept;
    template <int numChannels, bool steady>
    void mixOutputWith (float* const* io, int count) noexcept;
    void updateDryRing (int channel, int count) noexcept;
    void shapeMono (float* samples, int count) noexcept;
    void shapeStereo (float* left, float* right, int count) noexcept;

    int stages = 2;
    int factor = 4;
    double sampleRate = 48000.0;
    int maxBlock = 0;
    int dryDelay = 0;

    juce::SmoothedValue<float> drive { 0.0f }, tone { 0.0f }, mix { 0.0f }, outputGain { 0.0f }, inputGain { 0.0f },
        power { 0.0f }, autoAmount { 0.0f };

    std::unique_ptr<juce::dsp::Oversampling<float>> oversampling;
    EmphasisPair emphasis[numChannelSlots];
    ShaperChannel shaperChannels[numChannelSlots];
    ShaperPair stereoShaper; // both channels' shaper states side by side while a chunk is shaped
    bool wideStereo = hasWideVectors();
    FractionalDelay alignment[numChannelSlots];

    double fastAttack = 0.0, fastRelease = 0.0, slowAttack = 0.0, slowRelease = 0.0, levelAttack = 0.0,
           levelRelease = 0.0;
    double fastEnvelope = 0.0, slowEnvelope = 0.0, levelEnvelope = 0.0;

    TiltFilter tilt[numChannelSlots];
    LoudnessFollower follower;

    std::vector<float> dryRing[numChannelSlots];
    int dryWrite = 0;
    int dryLength = 0;

    juce::AudioBuffer<float> work;
    std::vector<float> alignedDry[numChannelSlots];
    std::vector<ShaperRecord> records;
    std::vector<double> recordDrives; // the drive each record's drive fields were made for
    std::vector<float> makeupGains;
    std::vector<float> followerGains;
    std::vector<float> gains;  // input calibration x follower, per sample
    std::vector<double> peaks; // largest |input| x gain over the channels, per sample
    std::vector<float> inverseGains;

    float inputPeak = 0.0f, heat = 0.0f;
    float blockInputPeak = 0.0f;
    double dryEnergy = 0.0, harmonicEnergy = 0.0;
    double dryTerms = 0.0; // channel samples summed into dryEnergy
    bool prepared = false;
};
} // namespace pruma::dsp
