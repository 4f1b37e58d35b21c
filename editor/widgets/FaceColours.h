#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pruma::ui::colours
{
// The product palette; constants of the face, not settings.
inline const juce::Colour accent { 0xffff1e2d };
inline const juce::Colour ink { 0xffe8e4da }; // text and markings
inline const juce::Colour panel { 0xff101114 };
inline const juce::Colour deepFill { 0xff08090a };
inline const juce::Colour tickGrey { 0xff8e8a82 };

// The value boxes and the tooltip cards, a shade above the deep fill.
inline const juce::Colour boxFill { 0xff0c0e11 };
inline const juce::Colour cardEdge { 0xff3b3d40 };
inline const juce::Colour cardShadow { 0x8c000000 };
inline const juce::Colour cardTitle { 0xffb3b0a9 };
inline const juce::Colour cardNote { 0xffa4a199 };
inline const juce::Colour sheetScrim { 0xb8000000 };
} // namespace pruma::ui::colours
