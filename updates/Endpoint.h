#pragma once

#include <juce_core/juce_core.h>

namespace tarnel::updates
{
/** Path of the update service on its host. */
inline constexpr const char* endpointPath = "/api/updates";

/** The update endpoint of this build: "https://" + the build's update host (the CMake cache variable
    TARNEL_UPDATE_HOST) + endpointPath. The value to pass to Checker::configure. */
[[nodiscard]] juce::String defaultEndpoint();
} // namespace tarnel::updates
