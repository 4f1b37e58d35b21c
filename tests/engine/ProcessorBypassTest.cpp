// The host's bypass: JUCE calls processBlockBypassed when a VST3 host switches the bypass that JUCE's
// wrapper adds, or an LV2 host disables the plug-in.
#include "engine/PrumaAudioProcessor.h"
#include "engine/dsp/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
using pruma::test::makeNoise;

// Takes the value in the parameter's own units and turns it into the 0 to 1 form that
// setValueNotifyingHost expects, so a drive of 80 goes in as 0.8. The id must name an existing
// parameter, as the pointer is used without a check.
void setParameter (PrumaAudioProcessor& processor, const char* id, float value)
{
    auto* parameter = processor.parameters.getParameter (id);
    parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
}

// Far from neutral, so that a trace of the effect in a bypassed block breaks the exact
// comparisons.
void setColouredSettings (PrumaAudioProcessor& processor)
{
    setParameter (processor, "drive", 80.0f);
    setParameter (processor, "tone", 3.0f);
    setParameter (processor, "mix", 70.0f);
    setParameter (processor, "output", 6.0f);
}

struct BypassCase
{
    double rate;
    int latency;
    friend void PrintTo (const BypassCase& c, std::ostream* os) { *os << c.rate; }
};

class ProcessorBypass : public ::testing::TestWithParam<BypassCase>
{
};

enum class Block
{
    processed,
    bypassed
};

/** Runs the blocks in turn over the buffer, in place. */
void run (PrumaAudioProcessor& processor, juce::AudioBuffer<float>& audio,
          const std::vector<std::pair<Block, int>>& blocks)
{
    juce::MidiBuffer midi;
    int start = 0;
    // The list repeats until the buffer is used up, and the last block is cut to what is left: 512
    // + 100 + 1541 + 1 is 2154, so 9000 samples take four rounds (8616) and end with a 512 block
    // cut to 384. The list must not be empty and needs a positive size, or the loop cannot
    // advance.
    for (size_t i = 0; start < audio.getNumSamples(); ++i)
    {
        const auto [kind, size] = blocks[i % blocks.size()];
        const int length = std::min (size, audio.getNumSamples() - start);
        juce::AudioBuffer<float> block (audio.getArrayOfWritePointers(), audio.getNumChannels(), start, length);
        if (kind == Block::bypassed)
            processor.processBlockBypassed (block, midi);
        else
            processor.processBlock (block, midi);
        start += length;
    }
}

TEST_P (ProcessorBypass, GivesTheInputDelayedByTheLatencySampleForSampleAsPowerOffDoes)
{
    const auto& c = GetParam();
    PrumaAudioProcessor bypassed, poweredOff;
    for (auto* processor : { &bypassed, &poweredOff })
        setColouredSettings (*processor);
    setParameter (poweredOff, "power", 0.0f);
    // Power is already off when the processor is prepared, as the output is compared from sample 0
    // and a fade still running there would show.
    bypassed.prepareToPlay (c.rate, 512);
    poweredOff.prepareToPlay (c.rate, 512);
    ASSERT_EQ (bypassed.getLatencySamples(), c.latency);

    auto input = makeNoise (2, 9000, 0.8f, 21);
    input.setSample (0, 1234, std::numeric_limits<float>::quiet_NaN()); // becomes 0, as with power off
    auto viaBypass = input, viaPowerOff = input;
    // Blocks longer than the prepared size too, which the engine cuts into chunks.
    run (bypassed, viaBypass,
         { { Block::bypassed, 512 },
           { Block::bypassed, 100 },
           { Block::bypassed, 3 * 512 + 5 },
           { Block::bypassed, 1 } });
    run (poweredOff, viaPowerOff, { { Block::processed, 512 } });

    for (int ch = 0; ch < 2; ++ch)
        for (int n = 0; n < input.getNumSamples(); ++n)
        {
            // With a latency of 6 the first six outputs are 0 and output 1240 is input 1234, the
            // NaN. The next line expects 0 for it, because a NaN never compares equal, even to
            // itself.
            const float source = n < c.latency ? 0.0f : input.getSample (ch, n - c.latency);
            const float expected = std::isnan (source) ? 0.0f : source;
            ASSERT_EQ (viaBypass.getSample (ch, n), expected) << "channel " << ch << " sample " << n;
            ASSERT_EQ (viaPowerOff.getSample (ch, n), expected) << "channel " << ch << " sample " << n;
        }

    // The two runs use different block sizes, so equal peaks also show that the holds do not
    // depend on how the audio is cut.
    EXPECT_EQ (bypassed.inputPeakHold.peek(), poweredOff.inputPeakHold.peek());
    EXPECT_EQ (bypassed.outputPeakHold.peek(), poweredOff.outputPeakHold.peek());
    EXPECT_EQ (bypassed.heat.load(), 0.0f);
}

TEST_P (ProcessorBypass, CrossingIntoAndOutOfItKeepsTheDelayedInputSeamless)
{
    // Drive 0 and neutral settings: processed blocks, too, are the delayed input exactly, so any sample
    // lost or repeated where bypassed and processed blocks meet shows.
    const auto& c = GetParam();
    PrumaAudioProcessor processor;
    setParameter (processor, "drive", 0.0f);
    processor.prepareToPlay (c.rate, 512);

    const auto input = makeNoise (2, 12000, 0.8f, 22);
    auto output = input;
    // The sizes add up to 3428, so the list runs three times and stops inside the fourth
    // 1541-sample block. Blocks of 1 and 3 samples are shorter than the latency at most rates, so
    // the delay has to carry samples across several calls; those of 1200 and 1541 exceed the
    // prepared 512.
    run (processor, output,
         { { Block::processed, 512 },
           { Block::bypassed, 100 },
           { Block::processed, 7 },
           { Block::bypassed, 3 * 512 + 5 },
           { Block::bypassed, 3 },
           { Block::processed, 1200 },
           { Block::bypassed, 1 },
           { Block::processed, 64 } });

    for (int ch = 0; ch < 2; ++ch)
        for (int n = c.latency; n < input.getNumSamples(); ++n)
            ASSERT_EQ (output.getSample (ch, n), input.getSample (ch, n - c.latency))
                << "channel " << ch << " sample " << n;
}

TEST_P (ProcessorBypass, LeavingItFadesTheEffectInFromTheDelayedInput)
{
    const auto& c = GetParam();
    PrumaAudioProcessor processor;
    setColouredSettings (processor);
    processor.prepareToPlay (c.rate, 512);

    const int fade = static_cast<int> (0.015 * c.rate); // the power switch's ramp
    const int processedBefore = 4096, bypassedLength = 2000, processedAfter = 4 * fade;
    const auto input = makeNoise (2, processedBefore + bypassedLength + processedAfter, 0.8f, 23);
    auto output = input;
    run (processor, output,
         { { Block::processed, processedBefore },
           { Block::bypassed, bypassedLength },
           { Block::processed, processedAfter } });

    // Largest distance from the delayed input over both channels, from included and to excluded.
    // from must be at least the latency, as the input is read that far back.
    const auto deviation = [&] (int from, int to)
    {
        double largest = 0.0;
        for (int ch = 0; ch < 2; ++ch)
            for (int n = from; n < to; ++n)
                largest = std::max (largest, std::abs (static_cast<double> (output.getSample (ch, n))
                                                       - input.getSample (ch, n - c.latency)));
        return largest;
    };

    // Straight after processed audio the bypassed block is the delayed input, not one sample out.
    EXPECT_EQ (deviation (processedBefore, processedBefore + bypassedLength), 0.0);

    const int resumed = processedBefore + bypassedLength;
    // Measured well after the ramp's end: at 48 kHz the fade is 720 samples, so this covers
    // samples 7536 to 8975, the end of the buffer.
    const double settled = deviation (resumed + 2 * fade, resumed + 4 * fade);
    EXPECT_GT (settled, 0.1); // the effect is back in full
    // Eight samples into a straight ramp of 661, the length at 44.1 kHz, the effect is at about
    // 1.2 percent, under the 5 percent allowed.
    EXPECT_LT (deviation (resumed, resumed + 8), settled / 20.0);
}

// Test names may hold only letters, digits and underscores, so the rate is cut to an integer;
// std::to_string of the double would add a decimal point.
INSTANTIATE_TEST_SUITE_P (Rates, ProcessorBypass,
                          ::testing::Values (BypassCase { 44100.0, 6 }, BypassCase { 48000.0, 6 },
                                             BypassCase { 96000.0, 5 }, BypassCase { 192000.0, 1 }),
                          [] (const auto& testInfo)
                          { return std::to_string (static_cast<int> (testInfo.param.rate)); });
} // namespace
