#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pruma::ui::colours
{
// The product palette; constants of the face, not settings.
inline const juce::Colour accent { 0xffff1e2d };
inline const juce::Colour ink { 0xffe8e4da };      // text and markings
inline const juce::Colour panel { 0xff101114 };
inline const juce::Colour deepFill { 0xff08090a };
inline const juce::Colour tickGrey { 0xff8e8a82 };
} // namespace pruma::ui::colours
