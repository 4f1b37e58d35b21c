/*
 * Pins down what the processor shows a host: its parameters, programs, MIDI flags, bus layouts and
 * how its editor is made. Expected parameters and layouts stand in tables that are compared with a
 * freshly built processor, so a deliberate change to either has to be made in its table as well.
 * One test also runs audio through a mono to stereo layout, in the order that needs: set the
 * layout, prepare, then process.
 */
#include "engine/PrumaAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

namespace
{
// start, end and defaultValue are in plain units, not 0 to 1. interval is compared for the
// continuous parameters alone.
struct ParameterRow
{
    const char* id;
    const char* name;
    bool isSwitch;
    float start, end, interval, defaultValue;
    const char* label;
    friend void PrintTo (const ParameterRow& r, std::ostream* os) { *os << r.id; }
};

// clang-format off
const ParameterRow expectedRows[] = {
    { "drive",  "Drive",     false,   0.0f, 100.0f, 0.1f,  20.0f, "%"  },
    { "tone",   "Tone",      false,  -6.0f,   6.0f, 0.01f,  0.0f, "dB" },
    { "mix",    "Mix",       false,   0.0f, 100.0f, 0.1f, 100.0f, "%"  },
    { "output", "Output",    false, -12.0f,  12.0f, 0.01f,  0.0f, "dB" },
    { "incal",  "Input Cal", false, -12.0f,  12.0f, 0.01f,  0.0f, "dB" },
    { "auto",   "Auto",      true,    0.0f,   1.0f, 1.0f,   1.0f, ""   },
    { "power",  "Power",     true,    0.0f,   1.0f, 1.0f,   1.0f, ""   },
};
// clang-format on

TEST (ParameterLayout, HostSeesTheSevenParametersInTableOrder)
{
    PrumaAudioProcessor processor;
    const auto& list = processor.getParameters();
    // Stops here on a wrong count, because the loop pairs rows and parameters by index. A new
    // parameter needs both a row and a new number here.
    ASSERT_EQ (list.size(), 7);

    for (size_t i = 0; i < std::size (expectedRows); ++i)
    {
        const auto& row = expectedRows[i];
        SCOPED_TRACE (row.id);
        auto* p = dynamic_cast<juce::RangedAudioParameter*> (list[static_cast<int> (i)]);
        ASSERT_NE (p, nullptr);
        EXPECT_EQ (p->getParameterID(), row.id);
        EXPECT_EQ (p->getName (64), row.name);
        EXPECT_EQ (p->getLabel(), row.label);
        EXPECT_EQ (p->getVersionHint(), 1);

        const auto& range = p->getNormalisableRange();
        EXPECT_FLOAT_EQ (range.start, row.start);
        EXPECT_FLOAT_EQ (range.end, row.end);
        // A skew of 1 that isn't symmetric makes the mapping linear: drive's default of 20 in 0 to
        // 100 is 0.2 normalised, and convertFrom0to1 below turns it back into 20.
        EXPECT_FLOAT_EQ (range.skew, 1.0f);
        EXPECT_FALSE (range.symmetricSkew);
        EXPECT_FLOAT_EQ (p->convertFrom0to1 (p->getDefaultValue()), row.defaultValue);
        // The raw value is in plain units as well. Nothing has been set yet, so it must equal the
        // default.
        EXPECT_FLOAT_EQ (processor.parameters.getRawParameterValue (row.id)->load(), row.defaultValue);

        if (row.isSwitch)
            EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (p), nullptr);
        else
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterFloat*> (p), nullptr);
            EXPECT_FLOAT_EQ (range.interval, row.interval);
        }
    }
}

TEST (ParameterLayout, ProgramsAndTailAreFixed)
{
    PrumaAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Pruma Saturator");
    EXPECT_EQ (processor.getNumPrograms(), 1);
    // Indexes outside the one program, such as -1 and 7, must leave the current program at 0.
    for (int index : { -1, 0, 1, 7 })
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 0);
        EXPECT_TRUE (processor.getProgramName (index).isEmpty());
    }
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_TRUE (processor.hasEditor());
}

struct LayoutCase
{
    const char* name;
    juce::AudioChannelSet in, out;
    bool accepted;
    // GoogleTest finds this through the argument's type and shows the name rather than the
    // struct's bytes.
    friend void PrintTo (const LayoutCase& c, std::ostream* os) { *os << c.name; }
};

class BusLayouts : public ::testing::TestWithParam<LayoutCase>
{
};

TEST_P (BusLayouts, AcceptsOnlyMonoStereoAndMonoToStereo)
{
    const auto& c = GetParam();
    PrumaAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    // JUCE refuses a layout whose bus count differs from the processor's before it asks about
    // channels, so the layout gets one bus each way.
    layout.inputBuses.add (c.in);
    layout.outputBuses.add (c.out);
    EXPECT_EQ (processor.checkBusesLayoutSupported (layout), c.accepted);
}

using Set = juce::AudioChannelSet;
// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, BusLayouts, ::testing::Values (
    LayoutCase { "mono_to_mono",        Set::mono(),            Set::mono(),            true  },
    LayoutCase { "stereo_to_stereo",    Set::stereo(),          Set::stereo(),          true  },
    LayoutCase { "mono_to_stereo",      Set::mono(),            Set::stereo(),          true  },
    LayoutCase { "stereo_to_mono",      Set::stereo(),          Set::mono(),            false },
    LayoutCase { "surround_in",         Set::create5point1(),   Set::stereo(),          false },
    LayoutCase { "surround_out",        Set::stereo(),          Set::create5point1(),   false },
    LayoutCase { "surround_both",       Set::create5point1(),   Set::create5point1(),   false },
    LayoutCase { "disabled_input",      Set::disabled(),        Set::stereo(),          false },
    LayoutCase { "disabled_output",     Set::mono(),            Set::disabled(),        false }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

TEST (BusLayouts, MonoInputIsCopiedToBothOutputs)
{
    PrumaAudioProcessor processor;
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (Set::mono());
    layout.outputBuses.add (Set::stereo());
    ASSERT_TRUE (processor.setBusesLayout (layout));
    processor.prepareToPlay (48000.0, 64);

    // processBlock works in place, so the buffer needs the larger of the two channel counts.
    // Channel 1 starts silent while the input is a sine, so an output side left unfilled would
    // show as a mismatch.
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    for (int i = 0; i < 64; ++i)
        buffer.setSample (0, i, 0.25f * std::sin (0.1f * static_cast<float> (i)));
    juce::MidiBuffer midi;
    processor.processBlock (buffer, midi);

    // Whatever the chain does, both sides carry the same signal.
    for (int i = 0; i < 64; ++i)
        EXPECT_FLOAT_EQ (buffer.getSample (0, i), buffer.getSample (1, i)) << i;
}
} // namespace

// The engine links no editor: the factory the app sets decides what createEditor returns.
TEST (ParameterLayout, CreateEditorGoesThroughTheFactoryWhenOneIsSet)
{
    // Static locals can be used in the lambda below without a capture.
    static PrumaAudioProcessor* askedFor = nullptr;
    static juce::AudioProcessorEditor* made = nullptr;

    PrumaAudioProcessor processor;
    {
        // The caller owns what createEditor returns. The scope deletes this editor before the
        // factory is set and the next one is made.
        std::unique_ptr<juce::AudioProcessorEditor> fallback (processor.createEditor());
        ASSERT_NE (fallback, nullptr);
        EXPECT_EQ (fallback->getAudioProcessor(), &processor);
    }

    processor.editorFactory = [] (PrumaAudioProcessor& p) -> juce::AudioProcessorEditor*
    {
        askedFor = &p;
        // A plain pointer kept for the comparison; the unique_ptr below owns the editor and,
        // declared after the processor, deletes it first.
        made = new juce::GenericAudioProcessorEditor (p);
        return made;
    };
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    EXPECT_EQ (askedFor, &processor);
    EXPECT_EQ (editor.get(), made);
}
