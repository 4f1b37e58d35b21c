#pragma once

/** The seven parameter ids. Hosts, saved states, presets and MIDI mappings address parameters by these
    strings, so they never change. */
namespace pruma::ids
{
inline constexpr const char* drive = "drive";
inline constexpr const char* tone = "tone";
inline constexpr const char* mix = "mix";
inline constexpr const char* output = "output";
inline constexpr const char* incal = "incal";
inline constexpr const char* autoGain = "auto";
inline constexpr const char* power = "power";

/** Version hint of every parameter's juce::ParameterID. */
inline constexpr int versionHint = 1;
} // namespace pruma::ids
