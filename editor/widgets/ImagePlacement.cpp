/*
 * Places an image by scaling it about its own origin and then shifting its pivot onto the target
 * point.
 */
#include "editor/widgets/ImagePlacement.h"

namespace pruma::ui
{
void drawImageAt (juce::Graphics& g, const juce::Image& image, juce::Point<float> centre, float referenceLength,
                  float radius, float pivotX, float pivotY)
{
    if (! image.isValid() || referenceLength <= 0.0f)
        return;

    const auto w = static_cast<float> (image.getWidth());
    const auto h = static_cast<float> (image.getHeight());
    const auto s = radius / referenceLength;
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // With s = 0.5, a 200-pixel width and pivotX 0.5, the image starts 50 pixels left of centre.x.
    g.drawImageTransformed (
        image, juce::AffineTransform::scale (s).translated (centre.x - pivotX * w * s, centre.y - pivotY * h * s));
}
} // namespace pruma::ui
