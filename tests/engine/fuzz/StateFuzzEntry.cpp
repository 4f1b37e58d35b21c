/*
 * Turns raw fuzz bytes into a state blob, restores it into a processor and returns a text for the
 * first check that fails. The processor's restore counter tells an accepted state from a refused
 * one, so it is read on both sides of a restore. A refused state must leave the next save
 * unchanged. An accepted one goes through a second restore and save, which must give the same
 * bytes. The processor is not reset between calls, so each input starts from what the previous one
 * left.
 */
#include "StateFuzzEntry.h"

#include "engine/PrumaAudioProcessor.h"

#include <climits>
#include <cmath>
#include <cstring>

namespace pruma::test
{
namespace
{
juce::MemoryBlock save (PrumaAudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

void restore (PrumaAudioProcessor& p, const std::string& blob)
{
    // The size is passed as an int, so a longer blob is cut at INT_MAX rather than turning
    // negative in the cast.
    p.setStateInformation (blob.data(), static_cast<int> (std::min<std::size_t> (blob.size(), INT_MAX)));
}

std::string asString (const juce::MemoryBlock& block) { return block.toString().toStdString(); }
} // namespace

std::string stateBlobFromFuzzInput (const std::uint8_t* data, std::size_t size)
{
    const std::string input (reinterpret_cast<const char*> (data), size);
    if (input.rfind ("VC2!", 0) == 0)
        return input;

    // Counts the closing zero byte added below. It is written low byte first: a 3-byte input gives
    // length 4, stored as 04 00 00 00.
    const auto length = static_cast<std::uint32_t> (input.size() + 1);
    std::string blob ("VC2!");
    for (int shift = 0; shift < 32; shift += 8)
        blob += static_cast<char> ((length >> shift) & 0xffu);
    return blob + input + '\0';
}

std::string checkStateFuzzInput (PrumaAudioProcessor& processor, const std::uint8_t* data, std::size_t size)
{
    const auto before = save (processor);
    const auto restores = processor.stateRestoreCount.load();

    restore (processor, stateBlobFromFuzzInput (data, size));
    const auto saved = save (processor);
    const bool accepted = processor.stateRestoreCount.load() != restores;
    if (! accepted && saved != before)
        return "a refused state changed what the next save writes";

    for (auto* parameter : processor.getParameters())
        if (! std::isfinite (parameter->getValue()))
            return "non-finite parameter value";
    for (const char* id : { "drive", "tone", "mix", "output", "incal", "auto", "power" })
        if (! std::isfinite (processor.parameters.getRawParameterValue (id)->load()))
            return std::string ("non-finite raw value of ") + id;

    const auto shown = processor.shownPreset.read();
    if (shown.startingPoint < -1 || shown.startingPoint > 11)
        return "starting point out of range";
    if (processor.editorWidth.load() < 0 || processor.editorHeight.load() < 0)
        return "negative editor size";

    if (! accepted)
        return {};

    // Read afresh, because the first restore has already moved the counter.
    const auto count = processor.stateRestoreCount.load();
    processor.setStateInformation (saved.getData(), static_cast<int> (saved.getSize()));
    if (processor.stateRestoreCount.load() == count)
        return "the state saved after a restore is refused on reload: " + asString (saved).substr (8, 200);
    if (save (processor) != saved)
        return "a restored state does not save back as it was restored";
    return {};
}
} // namespace pruma::test
