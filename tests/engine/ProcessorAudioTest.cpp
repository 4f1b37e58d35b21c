/*
 * Drives the complete processor the way a host does, with parameters, prepareToPlay and then
 * processBlock, and checks its latency, output, meters and realtime behaviour. Blocks are
 * processed in place, so a test that compares output with input keeps a copy first. Settings made
 * before prepareToPlay are in force from the first sample. Where a test needs values outside a
 * parameter's range, or changes between blocks, it writes to the raw atomics directly.
 */
#include "engine/PrumaAudioProcessor.h"
#include "engine/dsp/EngineTestSupport.h"
#include "engine/dsp/RealtimeCheck.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
using pruma::test::makeNoise;

// Converts from the parameter's own units, such as -6 dB for the output, to the 0 to 1 range the
// host call takes. An unknown id would give a null pointer here.
void setParameter (PrumaAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

struct LatencyCase
{
    double rate;
    // Whole samples at the given rate, so the time shrinks as the rate grows: 6 samples at 48 kHz
    // are 0.125 ms, 1 sample at 192 kHz about 0.005 ms.
    int latency;
    friend void PrintTo (const LatencyCase& c, std::ostream* os) { *os << c.rate; }
};

class ProcessorLatency : public ::testing::TestWithParam<LatencyCase>
{
};

TEST_P (ProcessorLatency, ReportsTheEnginesDelay)
{
    PrumaAudioProcessor processor;
    // The latency depends on the rate, so it is read only after the processor has been told the
    // rate.
    processor.prepareToPlay (GetParam().rate, 512);
    EXPECT_EQ (processor.getLatencySamples(), GetParam().latency);
}

INSTANTIATE_TEST_SUITE_P (Rates, ProcessorLatency,
                          ::testing::Values (LatencyCase { 44100.0, 6 }, LatencyCase { 48000.0, 6 },
                                             LatencyCase { 96000.0, 5 }, LatencyCase { 192000.0, 1 }));

TEST (ProcessorAudio, FirstBlockStartsOnTheParametersWithoutARamp)
{
    PrumaAudioProcessor processor;
    setParameter (processor, "drive", 0.0f);
    setParameter (processor, "output", -6.0f);
    // Prepared after the settings are made. Were the output gain still moving towards -6 dB in the
    // first block, its early samples would miss the exact comparison below.
    processor.prepareToPlay (48000.0, 256);
    const int delay = processor.getLatencySamples();

    const auto input = makeNoise (2, 256, 0.5f, 1);
    auto buffer = input;
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // About 0.501. With drive at 0 the processor is nothing but a delay and this factor, which is
    // why the samples can be compared for equality.
    const float gain = juce::Decibels::decibelsToGain (-6.0f);
    // Starts at the delay because earlier output has no input sample to match: with a latency of
    // 6, output sample 6 belongs to input sample 0.
    for (int c = 0; c < 2; ++c)
        for (int n = delay; n < buffer.getNumSamples(); ++n)
            ASSERT_EQ (buffer.getSample (c, n), input.getSample (c, n - delay) * gain) << "sample " << n;
}

TEST (ProcessorAudio, MonoInputFeedsBothOutputs)
{
    PrumaAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (juce::AudioChannelSet::mono());
    layout.outputBuses.add (juce::AudioChannelSet::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    setParameter (processor, "drive", 80.0f);
    processor.prepareToPlay (48000.0, 512);

    // Two channels although the input is mono, since the same buffer carries the stereo output.
    // Its 2048 samples are also four times the prepared block size.
    auto buffer = makeNoise (2, 2048, 0.5f, 2);
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // Guards the comparison below, which two silent channels would pass as well.
    EXPECT_GT (buffer.getMagnitude (0, 0, 2048), 0.1f);
    for (int n = 0; n < buffer.getNumSamples(); ++n)
        ASSERT_EQ (buffer.getSample (0, n), buffer.getSample (1, n)) << "sample " << n;
}

TEST (ProcessorAudio, DamagedParameterValuesGiveFiniteOutput)
{
    PrumaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;
    // Stores NaN straight into the atomics, past the range conversion that setParameter goes
    // through. This happens after prepareToPlay, so the damage meets an engine that is already
    // running.
    for (auto* raw :
         { processor.driveValue, processor.toneValue, processor.mixValue, processor.outputValue, processor.incalValue })
        raw->store (std::numeric_limits<float>::quiet_NaN());

    auto buffer = makeNoise (2, 4096, 0.5f, 3);
    processor.processBlock (buffer, midi);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, n)));
    EXPECT_TRUE (std::isfinite (processor.heat.load()));
    // Also fails for a NaN peak, because any comparison with NaN is false.
    EXPECT_LT (processor.outputPeakHold.peek(), 2.0f);
}

TEST (ProcessorAudio, LargestFiniteInputAtFullGainGivesFiniteOutputAndMeters)
{
    PrumaAudioProcessor processor;
    setParameter (processor, "drive", 100.0f);
    setParameter (processor, "tone", 6.0f);
    setParameter (processor, "output", 12.0f);
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    // Leaves no headroom: the output setting of 12 dB is a factor of about 3.98, and the largest
    // float times that no longer fits a float.
    constexpr float largest = std::numeric_limits<float>::max();
    auto buffer = makeNoise (2, 2048, 1.0f, 9);
    // Repeats every three samples: the largest positive value, the largest negative one, then
    // noise scaled up to that size. The neighbouring extremes give the steepest jump a float
    // signal can make.
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            buffer.setSample (c, n, n % 3 == 0 ? largest : (n % 3 == 1 ? -largest : largest * buffer.getSample (c, n)));
    processor.processBlock (buffer, midi);

    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < buffer.getNumSamples(); ++n)
            ASSERT_TRUE (std::isfinite (buffer.getSample (c, n))) << "sample " << n;
    EXPECT_TRUE (std::isfinite (processor.outputPeakHold.peek()));
    EXPECT_TRUE (std::isfinite (processor.inputPeakHold.peek()));
    EXPECT_TRUE (std::isfinite (processor.heat.load()));
}

TEST (ProcessorMeters, HoldsRiseOnlyUntilTheEditorTakesThem)
{
    PrumaAudioProcessor processor;
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    // A block without samples must leave the heat and the input hold at 0, not at some leftover or
    // undefined value.
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.heat.load(), 0.0f);
    EXPECT_EQ (processor.inputPeakHold.peek(), 0.0f);

    auto loud = makeNoise (2, 512, 0.8f, 4);
    processor.processBlock (loud, midi);
    const float loudIn = processor.inputPeakHold.peek();
    const float loudOut = processor.outputPeakHold.peek();
    EXPECT_GT (loudIn, 0.7f);
    // The buffer now holds the output, so its magnitude is exactly the peak the hold should have
    // caught.
    EXPECT_EQ (loudOut, loud.getMagnitude (0, 512));
    EXPECT_GT (processor.heat.load(), 0.0f);

    auto quiet = makeNoise (2, 512, 0.1f, 5);
    processor.processBlock (quiet, midi);
    // The quiet block peaks near 0.1, far below the held value, so the hold must not move until it
    // is taken.
    EXPECT_EQ (processor.inputPeakHold.peek(), loudIn);
    EXPECT_EQ (processor.outputPeakHold.peek(), loudOut);

    // The editor takes a hold, leaving -1; the next block starts a new one.
    EXPECT_EQ (processor.inputPeakHold.take(), loudIn);
    EXPECT_EQ (processor.outputPeakHold.take(), loudOut);
    auto next = makeNoise (2, 512, 0.1f, 6);
    processor.processBlock (next, midi);
    EXPECT_GT (processor.inputPeakHold.peek(), 0.0f);
    // Noise of 0.1 stays under this limit, while a hold that still remembered the block of 0.8
    // would not.
    EXPECT_LT (processor.inputPeakHold.peek(), 0.11f);
    EXPECT_EQ (processor.outputPeakHold.peek(), next.getMagnitude (0, 512));
}

TEST (ProcessorRealtime, ProcessBlockAllocatesNothingAndTakesNoLock)
{
    PrumaAudioProcessor processor;
    processor.prepareToPlay (44100.0, 512);
    juce::MidiBuffer midi;
    auto buffer = makeNoise (2, 512, 0.5f, 7);
    // Makes 1541 samples, three prepared blocks and a rest of 5, so both the splitting of long
    // blocks and a short last piece are covered.
    auto longBlock = makeNoise (2, 3 * 512 + 5, 0.5f, 8);
    juce::AudioBuffer<float> empty (2, 0);

    int allocations = 0, locks = 0;
    {
        // Counting covers this scope only. The buffers and the preparation come before it and the
        // expectations after it, so what they allocate is not counted.
        pruma::test::RealtimeCheck check;
        // The rounds mix the settings: round 7 has drive 35, tone 0, auto and power both off, and
        // the bypass calls at its end. Power is off in rounds 0, 7 and 14.
        for (int round = 0; round < 20; ++round)
        {
            // What a host does between blocks: new raw values arrive through the atomics.
            processor.driveValue->store (static_cast<float> (round * 5));
            processor.toneValue->store (static_cast<float> (round % 5) - 2.0f);
            processor.autoValue->store (round % 2 == 0 ? 1.0f : 0.0f);
            processor.powerValue->store (round % 7 == 0 ? 0.0f : 1.0f);
            processor.processBlock (buffer, midi);
            processor.processBlock (longBlock, midi);
            processor.processBlock (empty, midi);
            if (round % 4 == 3) // the host's bypass, a block at a time
            {
                processor.processBlockBypassed (buffer, midi);
                processor.processBlockBypassed (longBlock, midi);
            }
        }
        // Read while the check still exists, into variables that outlive it.
        allocations = check.allocations();
        locks = check.locks();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_EQ (locks, 0);
}
} // namespace
