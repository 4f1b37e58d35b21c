// Renders every embedded image of the product (art generator), or a contact sheet of them.
//   pruma_art <tableDir> <logoDir>
//   pruma_art --logo <logoDir>
//   pruma_art --sheet <tableDir> <logoDir> <out.png>

#include "assets/PrumaArtGeometry.h"
#include "assets/tools/Painters.h"

#include <cstdio>
#include <vector>

namespace
{
using namespace pruma::art;

// The buffer holds 39 characters and snprintf cuts anything longer; the strip names stay well
// under that.
juce::String frameFile (const Filmstrip& strip, int frame)
{
    char name[40];
    std::snprintf (name, sizeof (name), strip.fileFormat, frame);
    return name;
}

// Reports a failed path on stderr and hands the failure back, so callers need only pass the result
// on.
bool write (const juce::Image& image, const juce::File& dir, const juce::String& fileName)
{
    if (writePng (image, dir.getChildFile (fileName)))
        return true;
    std::fprintf (stderr, "pruma_art: cannot write %s\n", dir.getChildFile (fileName).getFullPathName().toRawUTF8());
    return false;
}

int renderAll (const juce::File& tableDir, const juce::File& logoDir)
{
    // An existing directory counts as success, so a rerun writes over the earlier images.
    if (! tableDir.createDirectory() || ! logoDir.createDirectory())
        return 1;

    bool ok = true;
    // The strip's address tells the hero knob from the small one. Testing ok in the loop condition
    // ends the rendering at the first failed write.
    for (const auto* strip : { &heroKnob, &smallKnob })
        for (int f = 0; f < strip->frames && ok; ++f)
            ok = write (paintKnobFrame (strip == &heroKnob, f).toImage(), tableDir, frameFile (*strip, f));
    for (int f = 0; f < coalRing.frames && ok; ++f)
        ok = write (paintCoalFrame (f).toImage(), tableDir, frameFile (coalRing, f));

    // The && chain stops at the first failure, so later images are neither painted nor written.
    ok = ok && write (paintCap (CapState::up).toImage(), tableDir, "button_up.png")
         && write (paintCap (CapState::lit).toImage(), tableDir, "button_lit.png")
         && write (paintCap (CapState::down).toImage(), tableDir, "button_down.png")
         && write (paintCollar (smallCollarPixelSize).toImage(), tableDir, "collar_small.png")
         && write (paintCollar (heroCollarPixelSize).toImage(), tableDir, "collar_hero.png")
         && write (paintLogo(), logoDir, "maker_logo.png");
    return ok ? 0 : 1;
}

// ---- contact sheet --------------------------------------------------------------------------

juce::Image load (const juce::File& dir, const juce::String& name)
{
    // A missing or unreadable file gives an invalid image, which place() skips, so a sheet made
    // from an incomplete table has gaps instead of stopping.
    return juce::ImageFileFormat::loadFrom (dir.getChildFile (name));
}

/** Places art the way the widgets do: a reference length of the image becomes the radius. */
void place (juce::Graphics& g, const juce::Image& image, juce::Point<float> centre, float referenceFraction,
            float radius, float pivotX, float pivotY)
{
    if (! image.isValid())
        return;
    const auto w = float (image.getWidth()), h = float (image.getHeight());
    // referenceFraction * w is the reference length in image pixels. For a 512 pixel hero frame
    // that is about 169, so a radius of 86 gives a scale of about 0.51. The translation is applied
    // after the scale, hence the pivot offsets are multiplied by s too.
    const auto s = radius / (referenceFraction * w);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.drawImageTransformed (
        image, juce::AffineTransform::scale (s).translated (centre.x - pivotX * w * s, centre.y - pivotY * h * s));
}

void label (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.setColour (juce::Colour (0xff8e8a82));
    g.setFont (juce::Font (13.0f));
    g.drawText (text, area, juce::Justification::centredLeft, true);
}

/** One scene as the editor draws it: ring, hero knob, collared small knobs and caps, at a scale. */
void drawScene (juce::Graphics& g, const juce::File& dir, juce::Point<float> origin, float a, int heroFrame,
                int coalFrame, int smallFrame)
{
    // Positions and radii are given for scale 1 and multiplied by a, so one layout serves both
    // display scales. The hero radius is 86 at scale 1.
    const auto heroCentre = origin + juce::Point<float> (140.0f, 140.0f) * a;
    const auto heroRadius = 258.0f * a / 3.0f;
    // The ring goes down first so that the knob and its soft shadow lie over it. Both calls must
    // use the same centre, radius and pivot, or the two images slip apart.
    place (g, load (dir, frameFile (coalRing, coalFrame)), heroCentre, knobRadiusFraction, heroRadius, knobCentreX,
           knobCentreY);
    place (g, load (dir, frameFile (heroKnob, heroFrame)), heroCentre, knobRadiusFraction, heroRadius, knobCentreX,
           knobCentreY);

    // The collar comes before its knob for the same reason, and both are placed with radius 40.
    const auto smallCentre = origin + juce::Point<float> (330.0f, 90.0f) * a;
    place (g, load (dir, "collar_small.png"), smallCentre, knobRadiusFraction, 40.0f * a, knobCentreX, knobCentreY);
    place (g, load (dir, frameFile (smallKnob, smallFrame)), smallCentre, knobRadiusFraction, 40.0f * a, knobCentreX,
           knobCentreY);

    const char* caps[] = { "button_up.png", "button_lit.png", "button_down.png" };
    for (int i = 0; i < 3; ++i)
        place (g, load (dir, caps[i]), origin + juce::Point<float> (290.0f + 40.0f * float (i), 200.0f) * a,
               capRadiusFraction, 0.46f * 34.0f * a, capCentreX, capCentreY);
}

int renderSheet (const juce::File& tableDir, const juce::File& logoDir, const juce::File& out)
{
    constexpr int thumb = 96, columns = 16;
    std::vector<juce::String> names;
    for (const auto* strip : { &heroKnob, &smallKnob, &coalRing })
        for (int f = 0; f < strip->frames; ++f)
            names.push_back (frameFile (*strip, f));
    for (const auto* n :
         { "button_up.png", "button_lit.png", "button_down.png", "collar_small.png", "collar_hero.png" })
        names.emplace_back (n);

    // Rounds up so that a part-filled last row gets its space: 178 names in 16 columns make 12
    // rows.
    const int rows = (int (names.size()) + columns - 1) / columns;
    const int scenesHeight = 3 * 280 + 60;
    // The 220 pixels below the thumbnails hold the logo's label and its two renderings.
    juce::Image sheet (juce::Image::RGB, columns * thumb + 40, scenesHeight + rows * thumb + 220, true);
    juce::Graphics g (sheet);
    g.fillAll (juce::Colour (0xff101114));

    // Scenes at editor scale 1 (three heats and values) and at display scale 2.
    label (g, "As drawn at 720 x 440 (scale 1): cold / middle / hot", { 20, 4, 800, 20 });
    // The multipliers land on the first, middle and last frame of each strip: hero 0, 45, 90, coal
    // 0, 10, 20 and small 0, 30, 60. They have to change along with the frame counts, or
    // frameFile() names images that were never rendered.
    for (int i = 0; i < 3; ++i)
        drawScene (g, tableDir, { 20.0f + float (i) * 420.0f, 24.0f }, 1.0f, i * 45, i * 10, i * 30);
    label (g, "Display scale 2", { 20, 300, 400, 20 });
    // These are in-between frames, hero 22 and 68, coal 6 and 16, small 15 and 45. The wider
    // spacing makes up for the doubled scale.
    for (int i = 0; i < 2; ++i)
        drawScene (g, tableDir, { 20.0f + float (i) * 840.0f, 320.0f }, 2.0f, 22 + i * 46, 6 + i * 10, 15 + i * 30);

    const int top = scenesHeight;
    label (g, "Every image of the table, frame order", { 20, top - 24, 600, 20 });
    for (std::size_t i = 0; i < names.size(); ++i)
    {
        const auto image = load (tableDir, names[i]);
        // Fills row by row: image 20 lands in column 4 of row 1, at x = 20 + 4 * 96 = 404.
        const int x = 20 + int (i % columns) * thumb, y = top + int (i / columns) * thumb;
        g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
        g.drawImage (image, juce::Rectangle<float> (float (x), float (y), float (thumb), float (thumb)),
                     juce::RectanglePlacement::centred);
    }
    const auto logo = juce::ImageFileFormat::loadFrom (logoDir.getChildFile ("maker_logo.png"));
    label (g, "Maker logo (394 x 96, 1:1)", { 20, top + rows * thumb + 8, 400, 20 });
    g.drawImageAt (logo, 20, top + rows * thumb + 30);
    // The second copy is fitted into 150 x 30 with its proportions kept. Height is the limit, so
    // it comes out about 123 wide, against the right edge.
    g.drawImage (logo, juce::Rectangle<float> (460.0f, float (top + rows * thumb + 60), 150.0f, 30.0f),
                 juce::RectanglePlacement::xRight);

    return writePng (sheet, out) ? 0 : 1;
}

juce::File argFile (const char* arg)
{
    // A relative argument is resolved against the working directory, while an absolute one is
    // taken as it stands.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (juce::CharPointer_UTF8 (arg)));
}
} // namespace

static int run (int argc, char** argv)
{
    // This has to be tested before the plain two-directory form, which has the same argument count
    // and would take "--logo" for a table directory.
    if (argc == 3 && juce::String (argv[1]) == "--logo")
        return argFile (argv[2]).createDirectory() && write (paintLogo(), argFile (argv[2]), "maker_logo.png") ? 0 : 1;
    if (argc == 3)
        return renderAll (argFile (argv[1]), argFile (argv[2]));
    if (argc == 5 && juce::String (argv[1]) == "--sheet")
        return renderSheet (argFile (argv[2]), argFile (argv[3]), argFile (argv[4]));
    std::fprintf (stderr, "usage: pruma_art <tableDir> <logoDir> | pruma_art --logo <logoDir>\n"
                          "       pruma_art --sheet <tableDir> <logoDir> <out.png>\n");
    // Wrong usage returns 2, apart from the 1 of a failed render.
    return 2;
}

int main (int argc, char** argv)
{
    // Everything run() holds, such as images and graphics contexts, is gone by the time it
    // returns, before the singletons are deleted.
    const auto result = run (argc, argv);
    // The font machinery keeps singletons that JUCE expects to be released before exit.
    juce::DeletedAtShutdown::deleteAll();
    return result;
}
