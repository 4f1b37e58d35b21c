/*
 * Holds the constant tables from which the processor builds its parameters, one row each. The
 * layout code walks floatParameters and then switchParameters, so the row order is the order the
 * host sees.
 */
#pragma once

#include "engine/ParameterIds.h"

#include <array>

namespace pruma
{
/** One continuous parameter: range, step, default and unit label. */
struct FloatParameterRow
{
    const char* id;
    const char* name;
    // All four are in the parameter's own unit, not normalised; interval is the snapping step, so
    // with 0.1 a drive of 20.04 becomes 20.0.
    float start, end, interval, defaultValue;
    const char* label;
};

/** One on/off parameter. */
struct SwitchParameterRow
{
    const char* id;
    const char* name;
    bool defaultValue;
};

// clang-format off
inline constexpr std::array<FloatParameterRow, 5> floatParameters { {
    { ids::drive,  "Drive",       0.0f, 100.0f, 0.1f,  20.0f, "%"  },
    { ids::tone,   "Tone",       -6.0f,   6.0f, 0.01f,  0.0f, "dB" },
    { ids::mix,    "Mix",         0.0f, 100.0f, 0.1f, 100.0f, "%"  },
    { ids::output, "Output",    -12.0f,  12.0f, 0.01f,  0.0f, "dB" },
    { ids::incal,  "Input Cal", -12.0f,  12.0f, 0.01f,  0.0f, "dB" },
} };

inline constexpr std::array<SwitchParameterRow, 2> switchParameters { {
    { ids::autoGain, "Auto",  true },
    { ids::power,    "Power", true },
} };
// clang-format on
} // namespace pruma
