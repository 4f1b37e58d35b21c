#pragma once

#include <juce_core/juce_core.h>

namespace tarnel::presets
{
/** Which factory starting point or user preset the editor shows as loaded.

    Any thread: every operation holds `lock` for a few copies and never calls out. */
struct ShownPreset
{
    struct Value
    {
        int startingPoint = -1;  ///< 0 to 11, or -1 for none
        juce::String userPreset; ///< empty for none
    };

    [[nodiscard]] Value read() const;

    /** Sets the name; the starting point is left alone. */
    void setUserPreset (const juce::String& name);

    /** Empties the name; the starting point is left alone. */
    void clearUserPreset();

    /** Sets both fields at once, as a state restore does. */
    void set (int newStartingPoint, const juce::String& newUserPreset);

    mutable juce::SpinLock lock;
    int startingPoint = -1;
    juce::String userPreset;
};
} // namespace tarnel::presets
