#pragma once

#include <juce_graphics/juce_graphics.h>

/** The kit's dark glass palette, shared by everything painted in its style. */
namespace plexa4::glass::colours
{
inline const juce::Colour raised { 0xff242933 };     // top of the dark panel, knob-cap body
inline const juce::Colour surface { 0xff1b1f26 };    // panel body; editor, combo and menu backgrounds
inline const juce::Colour edge { 0xff272c35 };       // outlines, rotary track
inline const juce::Colour dim { 0xff4e555f };        // tick marks, dim lines
inline const juce::Colour textMuted { 0xff79818c };  // secondary text, combo arrow
inline const juce::Colour textBright { 0xfff2f5f8 }; // bright text, rings and pointers
inline const juce::Colour ink { 0xff0b0d11 };        // text on accent, highlighted menu text
inline const juce::Colour white { 0xffffffff };      // sheens and highlights
inline const juce::Colour black { 0xff000000 };      // shadows
inline const juce::Colour backdrop { 0xff14161c };   // sheet backdrops

// Literal colours of the look that are not palette names.
inline const juce::Colour windowBackground { 0xff050608 };
inline const juce::Colour text { 0xffc4cad3 };
inline const juce::Colour linearTrack { 0xff10141a };
inline const juce::Colour transparent { 0x00000000 };
inline const juce::Colour defaultAccent { 0xffff4a2b };
inline const juce::Colour defaultHotAccent { 0xffff7861 };
} // namespace plexa4::glass::colours
