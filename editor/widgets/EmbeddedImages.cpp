#include "editor/widgets/EmbeddedImages.h"

#include "assets/BinaryData.h"

#include <array>

namespace pruma::ui
{
const juce::Image& getEmbeddedImage (EmbeddedImage which)
{
    // All at once, so that everything the images need exists before they do and outlives them.
    static const std::array<juce::Image, 4> images = []
    {
        const auto decode = [] (const char* data, int size)
        { return juce::ImageFileFormat::loadFrom (data, static_cast<size_t> (size)); };
        return std::array<juce::Image, 4> { decode (BinaryData::button_up_png, BinaryData::button_up_pngSize),
                                            decode (BinaryData::button_lit_png, BinaryData::button_lit_pngSize),
                                            decode (BinaryData::button_down_png, BinaryData::button_down_pngSize),
                                            decode (BinaryData::collar_small_png, BinaryData::collar_small_pngSize) };
    }();
    return images[static_cast<size_t> (which)];
}
} // namespace pruma::ui
