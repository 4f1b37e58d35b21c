/*
 * Checks the table of starting points and what applying a row does to a processor. The table is
 * compared with a copy written out here; applyStartingPoint is then judged by the parameter values
 * read back and by the gestures and changes a listener counts. Applying a row sets four sound
 * values and switches auto and power on, while incal and the shown user preset stay as they were.
 * An index outside the table must change nothing. The listener has to be attached after any setup,
 * or the setup's own changes are counted.
 */
#include "engine/PrumaAudioProcessor.h"
#include "engine/StartingPoints.h"

#include <gtest/gtest.h>

namespace
{
/** Counts gestures and values per parameter, as the editor's attachments and MIDI learn see them. */
struct GestureCounter final : juce::AudioProcessorParameter::Listener
{
    // Listens to every parameter from here until destruction, so the processor must outlive the
    // counter; the tests declare the processor first, which destroys it last.
    explicit GestureCounter (juce::AudioProcessor& p) : processor (p)
    {
        for (auto* parameter : processor.getParameters())
            parameter->addListener (this);
    }
    ~GestureCounter() override
    {
        for (auto* parameter : processor.getParameters())
            parameter->removeListener (this);
    }
    void parameterValueChanged (int index, float) override { ++changes[index]; }
    // Operator [] adds a missing key at 0 before counting. A parameter without events therefore
    // has no entry, which the empty() and count() checks rely on.
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begins : ends)[index]; }

    juce::AudioProcessor& processor;
    std::map<int, int> begins, ends, changes;
};

float valueOf (PrumaAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

struct Row
{
    const char* name;
    float drive, tone, mix, output;
    const char* description;
};

// The twelve rows as the product ships them, written out here so the code's table is checked
// against them rather than against itself.
// clang-format off
const Row expectedRows[] = {
    { "Drum Bus Glue",       38.0f,  0.0f, 100.0f, 0.0f, "gentle glue and weight across the whole kit" },
    { "808 Weight",          55.0f, -1.5f, 100.0f, 0.0f, "the sub stays clean while the mids thicken" },
    { "Kick Punch",          45.0f,  0.0f,  85.0f, 0.0f, "attack kept, body grown; blend to taste" },
    { "Snare Crack",         60.0f,  1.5f,  80.0f, 0.0f, "crack preserved, ring saturated in parallel" },
    { "Bass DI Warmth",      42.0f, -1.0f, 100.0f, 0.0f, "amp-less bass gains a cabinet's roundness" },
    { "Lead Vocal Warmth",   30.0f,  0.5f, 100.0f, 0.0f, "presence and body without edge" },
    { "Backing Vocal Melt",  52.0f, -0.5f,  90.0f, 0.0f, "sits a stack back into the track" },
    { "Acoustic Body",       26.0f, -0.5f, 100.0f, 0.0f, "quiet wood-and-air thickness for guitars" },
    { "Piano Glue",          22.0f,  0.0f, 100.0f, 0.0f, "barely-there fusion for wide keys" },
    { "Synth Heat",          68.0f,  1.0f, 100.0f, 0.0f, "cold sources gain analog motion" },
    { "Mix Bus 10 Percent",  18.0f,  0.0f, 100.0f, 0.0f, "the leave-it-on setting; everything a touch better" },
    { "Parallel Crush",     100.0f,  2.0f,  35.0f, 0.0f, "full smolder blended under a clean dry" },
};
// clang-format on

TEST (StartingPoints, TableHoldsTheTwelveRowsInOrder)
{
    // Stops the test on a size mismatch, because the loop indexes both tables with the same i.
    ASSERT_EQ (pruma::startingPoints.size(), std::size (expectedRows));
    for (size_t i = 0; i < std::size (expectedRows); ++i)
    {
        const auto& row = pruma::startingPoints[i];
        const auto& expected = expectedRows[i];
        SCOPED_TRACE (expected.name);
        // Compares the characters; EXPECT_EQ on two char pointers would compare addresses.
        EXPECT_STREQ (row.name, expected.name);
        EXPECT_EQ (row.drive, expected.drive);
        EXPECT_EQ (row.tone, expected.tone);
        EXPECT_EQ (row.mix, expected.mix);
        EXPECT_EQ (row.output, expected.output);
        EXPECT_STREQ (row.description, expected.description);
    }
}

TEST (StartingPoints, LastRowSetsItsValuesAndSwitchesBackOn)
{
    PrumaAudioProcessor p;
    // Off beforehand, so the 1.0 expected later can only come from applying the row.
    for (auto* id : { "auto", "power" })
        p.parameters.getParameter (id)->setValueNotifyingHost (0.0f);
    p.parameters.getParameter ("incal")->setValueNotifyingHost (0.25f);
    p.shownPreset.set (-1, "Mine");
    const auto incalBefore = valueOf (p, "incal");

    GestureCounter counter (p);
    // Counted from 0, so 11 is the twelfth row, Parallel Crush.
    pruma::applyStartingPoint (p.parameters, 11);

    EXPECT_FLOAT_EQ (valueOf (p, "drive"), 100.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "tone"), 2.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "mix"), 35.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "output"), 0.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "auto"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "power"), 1.0f);
    EXPECT_FLOAT_EQ (valueOf (p, "incal"), incalBefore);
    EXPECT_EQ (p.shownPreset.read().userPreset, "Mine");

    // drive, tone, mix, output, auto, power: one begin and one end each; incal (index 4) untouched.
    for (int index : { 0, 1, 2, 3, 5, 6 })
    {
        EXPECT_EQ (counter.begins[index], 1) << index;
        EXPECT_EQ (counter.ends[index], 1) << index;
    }
    EXPECT_EQ (counter.begins.count (4), 0u);
}

TEST (StartingPoints, EveryRowReadsBackOnTheParameterGrid)
{
    PrumaAudioProcessor p;
    for (int index = 0; index < static_cast<int> (std::size (expectedRows)); ++index)
    {
        const auto& row = expectedRows[index];
        // The row before switched both on, so they are turned off again for each row to prove its
        // own effect.
        for (auto* id : { "auto", "power" })
            p.parameters.getParameter (id)->setValueNotifyingHost (0.0f);
        pruma::applyStartingPoint (p.parameters, index);
        // A value passes through the 0 to 1 form and snaps to the parameter's step, so this fails
        // for a row off the grid: with a drive step of 0.1, 38.05 would come back about 0.05 away,
        // far above the tolerance, which leaves room only for float rounding.
        EXPECT_NEAR (valueOf (p, "drive"), row.drive, 1.0e-4f) << row.name;
        EXPECT_NEAR (valueOf (p, "tone"), row.tone, 1.0e-5f) << row.name;
        EXPECT_NEAR (valueOf (p, "mix"), row.mix, 1.0e-4f) << row.name;
        EXPECT_NEAR (valueOf (p, "output"), row.output, 1.0e-5f) << row.name;
        EXPECT_EQ (valueOf (p, "auto"), 1.0f) << row.name;
        EXPECT_EQ (valueOf (p, "power"), 1.0f) << row.name;
    }
}

TEST (StartingPoints, IndexOutsideTheTableDoesNothing)
{
    // 12 is the first index past the end and -1 the last before the start. Each index gets a new
    // processor and counter, so no event carries over.
    for (int index : { 12, -1, 1000, std::numeric_limits<int>::min() })
    {
        PrumaAudioProcessor p;
        GestureCounter counter (p);
        pruma::applyStartingPoint (p.parameters, index);
        EXPECT_TRUE (counter.begins.empty()) << index;
        EXPECT_TRUE (counter.changes.empty()) << index;
        EXPECT_FLOAT_EQ (valueOf (p, "drive"), 20.0f);
    }
}
} // namespace
