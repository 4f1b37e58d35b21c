#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace pruma::test
{
/** The processor's state as a host saves it. */
inline juce::MemoryBlock saveState (juce::AudioProcessor& p)
{
    juce::MemoryBlock block;
    p.getStateInformation (block);
    return block;
}

/** Hands a saved state back as a host restores it. */
inline void restoreState (juce::AudioProcessor& p, const juce::MemoryBlock& block)
{
    p.setStateInformation (block.getData(), static_cast<int> (block.getSize()));
}
} // namespace pruma::test
