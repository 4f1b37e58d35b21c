#include "editor/widgets/ButtonMarks.h"

#include "editor/widgets/FaceColours.h"

namespace pruma::ui
{
void drawControlOutline (juce::Graphics& g, int width, int height, float alpha)
{
    g.setColour (colours::ink.withAlpha (alpha));
    g.drawRoundedRectangle ({ 0.7f, 0.7f, std::max (static_cast<float> (width) - 1.4f, 0.0f),
                              std::max (static_cast<float> (height) - 1.4f, 0.0f) },
                            3.0f, 1.3f);
}
} // namespace pruma::ui
