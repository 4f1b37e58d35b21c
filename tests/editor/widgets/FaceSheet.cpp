// Not a test: renders the face at a size and display scale to a PNG, as the editor caches it.
// Usage: pruma_face_sheet <out.png> <width> <height> <scale>

#include "editor/widgets/FacePainter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>

int main (int argc, char** argv)
{
    if (argc != 5)
        return 2;
    juce::ScopedJuceInitialiser_GUI juce;
    const auto width = juce::String (argv[2]).getIntValue(), height = juce::String (argv[3]).getIntValue();
    const auto scale = juce::String (argv[4]).getFloatValue();
    if (width <= 0 || height <= 0 || ! (scale >= 1.0f))
        return 2;

    juce::Image face (juce::Image::RGB, static_cast<int> (std::ceil (static_cast<float> (width) * scale)),
                      static_cast<int> (std::ceil (static_cast<float> (height) * scale)), true);
    {
        juce::Graphics g (face);
        g.addTransform (juce::AffineTransform::scale (scale));
        pruma::ui::paintFace (g, width, height);
    }
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (face, stream) ? 0 : 1;
}
