/*
 * Guards a starting point and a user preset name with one spin lock, so that read() returns both
 * as they stood at one moment.
 */
#include "presets/ShownPreset.h"

namespace tarnel::presets
{
ShownPreset::Value ShownPreset::read() const
{
    const juce::SpinLock::ScopedLockType hold (lock);
    // The copies are made before the lock is released.
    return { startingPoint, userPreset };
}

void ShownPreset::setUserPreset (const juce::String& name)
{
    const juce::SpinLock::ScopedLockType hold (lock);
    userPreset = name;
}

void ShownPreset::clearUserPreset()
{
    const juce::SpinLock::ScopedLockType hold (lock);
    userPreset.clear();
}

void ShownPreset::set (int newStartingPoint, const juce::String& newUserPreset)
{
    const juce::SpinLock::ScopedLockType hold (lock);
    startingPoint = newStartingPoint;
    userPreset = newUserPreset;
}
} // namespace tarnel::presets
