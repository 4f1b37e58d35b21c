#include "engine/PrumaAudioProcessor.h"
#include "engine/StartingPoints.h"

#include <gtest/gtest.h>

namespace
{
/** Counts gestures and values per parameter, as the editor's attachments and MIDI learn see them. */
struct GestureCounter final : juce::AudioProcessorParameter::Listener
{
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
    void parameterGestureChanged (int index, bool starting) override { ++(starting ? begins : ends)[index]; }

    juce::AudioProcessor& processor;
    std::map<int, int> begins, ends, changes;
};

float valueOf (PrumaAudioProcessor& p, const char* id) { return p.parameters.getRawParameterValue (id)->load(); }

TEST (StartingPoints, TableHasTwelveNamedRowsAllAtUnityOutput)
{
    ASSERT_EQ (pruma::startingPoints.size(), 12u);
    EXPECT_STREQ (pruma::startingPoints[0].name, "Drum Bus Glue");
    EXPECT_STREQ (pruma::startingPoints[11].name, "Parallel Crush");
    for (const auto& row : pruma::startingPoints)
        EXPECT_EQ (row.output, 0.0f) << row.name;
}

TEST (StartingPoints, LastRowSetsItsValuesAndSwitchesBackOn)
{
    PrumaAudioProcessor p;
    for (auto* id : { "auto", "power" })
        p.parameters.getParameter (id)->setValueNotifyingHost (0.0f);
    p.parameters.getParameter ("incal")->setValueNotifyingHost (0.25f);
    p.shownPreset.set (-1, "Mine");
    const auto incalBefore = valueOf (p, "incal");

    GestureCounter counter (p);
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
    for (int index = 0; index < pruma::numStartingPoints; ++index)
    {
        const auto& row = pruma::startingPoints[static_cast<size_t> (index)];
        pruma::applyStartingPoint (p.parameters, index);
        EXPECT_NEAR (valueOf (p, "drive"), row.drive, 1.0e-4f) << row.name;
        EXPECT_NEAR (valueOf (p, "tone"), row.tone, 1.0e-5f) << row.name;
        EXPECT_NEAR (valueOf (p, "mix"), row.mix, 1.0e-4f) << row.name;
        EXPECT_NEAR (valueOf (p, "output"), row.output, 1.0e-5f) << row.name;
    }
}

TEST (StartingPoints, IndexOutsideTheTableDoesNothing)
{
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
