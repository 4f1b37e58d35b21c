/*
 * Holds the factory settings as a constant table and writes a chosen row into the parameter state,
 * one parameter after another, by way of the host. Rows stay in plain units (percent, dB) and
 * become normalised only at the moment of writing. A row is known by its position alone, so
 * reordering the table changes what an index selects.
 */
#include "engine/StartingPoints.h"

#include "engine/ParameterIds.h"

namespace pruma
{
// clang-format off
const std::array<StartingPoint, numStartingPoints> startingPoints { {
    { "Drum Bus Glue",      38.0f,  0.0f, 100.0f, 0.0f, "gentle glue and weight across the whole kit" },
    { "808 Weight",         55.0f, -1.5f, 100.0f, 0.0f, "the sub stays clean while the mids thicken" },
    { "Kick Punch",         45.0f,  0.0f,  85.0f, 0.0f, "attack kept, body grown; blend to taste" },
    { "Snare Crack",        60.0f,  1.5f,  80.0f, 0.0f, "crack preserved, ring saturated in parallel" },
    { "Bass DI Warmth",     42.0f, -1.0f, 100.0f, 0.0f, "amp-less bass gains a cabinet's roundness" },
    { "Lead Vocal Warmth",  30.0f,  0.5f, 100.0f, 0.0f, "presence and body without edge" },
    { "Backing Vocal Melt", 52.0f, -0.5f,  90.0f, 0.0f, "sits a stack back into the track" },
    { "Acoustic Body",      26.0f, -0.5f, 100.0f, 0.0f, "quiet wood-and-air thickness for guitars" },
    { "Piano Glue",         22.0f,  0.0f, 100.0f, 0.0f, "barely-there fusion for wide keys" },
    { "Synth Heat",         68.0f,  1.0f, 100.0f, 0.0f, "cold sources gain analog motion" },
    { "Mix Bus 10 Percent", 18.0f,  0.0f, 100.0f, 0.0f, "the leave-it-on setting; everything a touch better" },
    { "Parallel Crush",    100.0f,  2.0f,  35.0f, 0.0f, "full smolder blended under a clean dry" },
} };
// clang-format on

void applyStartingPoint (juce::AudioProcessorValueTreeState& state, int index)
{
    // One unsigned test covers both ends: -1 turns into a huge value, not below 12, and is refused
    // like 12 itself.
    if (static_cast<unsigned> (index) >= static_cast<unsigned> (numStartingPoints))
        return;

    const auto& row = startingPoints[static_cast<size_t> (index)];
    // For the two switches 1 means on. Input calibration is not listed, so it keeps its setting.
    const std::pair<const char*, float> settings[] = {
        { ids::drive, row.drive },   { ids::tone, row.tone }, { ids::mix, row.mix },
        { ids::output, row.output }, { ids::autoGain, 1.0f }, { ids::power, 1.0f },
    };

    for (const auto& [id, value] : settings)
    {
        auto* parameter = state.getParameter (id);
        // Skipping before the gesture begins leaves none open, and the remaining settings still
        // apply.
        if (parameter == nullptr)
            continue;

        // convertTo0to1 snaps to the interval and limits to the range.
        parameter->beginChangeGesture();
        // The call expects 0 to 1, so a raw 38 percent would be far out of range.
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
        parameter->endChangeGesture();
    }
}
} // namespace pruma
