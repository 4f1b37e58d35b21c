/*
 * Joins the https scheme, the build's host and endpointPath; without a host, compilation stops.
 */
#include "updates/Endpoint.h"

#ifndef TARNEL_UPDATE_HOST
 #error "TARNEL_UPDATE_HOST comes from the build (updates/CMakeLists.txt)"
#endif

namespace tarnel::updates
{
juce::String defaultEndpoint() { return juce::String ("https://") + TARNEL_UPDATE_HOST + endpointPath; }
} // namespace tarnel::updates
