#pragma once

#include <string>
#include <vector>

namespace tarnel::presets
{
/** A parameter's normalised value, nominally 0 to 1; the range is enforced only when a preset is loaded. */
struct ParamValue
{
    std::string id;
    float value = 0.0f;
};

/** A key and arbitrary bytes that a product stores beside its parameters. */
struct Extra
{
    std::string key;
    std::string value;
};

/** One preset in memory; a default-constructed record is the empty preset. */
struct PresetData
{
    std::string product;
    std::string name;               ///< validated and trimmed
    std::vector<ParamValue> params; ///< in the order written or read
    std::vector<Extra> extras;      ///< in the order written or read
};
} // namespace tarnel::presets
