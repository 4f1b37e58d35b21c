#pragma once

#include <juce_graphics/juce_graphics.h>

namespace pruma::ui
{
/** The editor's single images from the embedded table (the filmstrips have their FrameCache). */
enum class EmbeddedImage
{
    buttonUp,
    buttonLit,
    buttonDown,
    smallCollar
};

/** The image, decoded with the others on first use and kept until the process ends; null only if its
    embedded PNG does not decode. In place of juce::ImageCache, whose timer would still be running when
    a host unloads the plug-in and JUCE shuts down on the host's thread. Message thread. */
[[nodiscard]] const juce::Image& getEmbeddedImage (EmbeddedImage which);
} // namespace pruma::ui
