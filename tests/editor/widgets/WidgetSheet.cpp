// Paints every product widget in each of its states, at the face's own scale and at display
// scale 2, into one PNG to look at:   pruma_widget_sheet <out.png>

#include "WidgetTestSupport.h"

#include "assets/PrumaArtGeometry.h"
#include "editor/widgets/CoalRing.h"
#include "editor/widgets/ConsoleButton.h"
#include "editor/widgets/EmbeddedImages.h"
#include "editor/widgets/ImagePlacement.h"
#include "editor/widgets/MenuDots.h"
#include "editor/widgets/PrumaButton.h"
#include "editor/widgets/PrumaKnob.h"
#include "editor/widgets/SignalReadout.h"
#include "editor/widgets/TipsKey.h"

namespace
{
using namespace pruma::ui;

// A cursor over the page: x and y are the top left of the next cell in sheet pixels, rowHeight the
// tallest cell of the row so far. The Graphics is only referenced, so it must outlive the Sheet.
struct Sheet
{
    juce::Graphics& g;
    float scale;
    int x = 20, y = 0, rowHeight = 0;

    // Cells are at least 60 wide, which leaves a small widget's caption some room. A 34 pixel
    // button at scale 1 moves x by 60 + 14 = 74; at scale 2 its image is 68 wide and x moves by
    // 82. Nothing wraps, so the caller has to call newRow in time.
    void place (const juce::Image& image, const juce::String& caption)
    {
        g.drawImageAt (image, x, y);
        g.setColour (juce::Colour (0xff8e8a82));
        g.setFont (11.0f);
        g.drawText (caption, x, y + image.getHeight() + 2, std::max (image.getWidth(), 60), 14,
                    juce::Justification::centredLeft);
        x += std::max (image.getWidth(), 60) + 14;
        rowHeight = std::max (rowHeight, image.getHeight() + 20);
    }
    void newRow()
    {
        x = 20;
        y += rowHeight + 8;
        rowHeight = 0;
    }
};

// The canvas is fixed at 120 x 120 logical, so the knob must already have that size. The collar
// goes down first because the knob lies over it.
juce::Image knobOnCollar (PrumaKnob& knob, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (120.0f * scale), juce::roundToInt (120.0f * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    const auto& collar = getEmbeddedImage (EmbeddedImage::smallCollar);
    drawImageAt (g, collar, { 60.0f, 60.0f }, pruma::art::knobRadiusFraction * float (collar.getWidth()), 40.0f,
                 pruma::art::knobCentreX, pruma::art::knobCentreY);
    knob.paintEntireComponent (g, true);
    return image;
}

// paintEntireComponent draws in the component's own coordinates and ignores its position, so both
// start at the canvas's top left. They line up because paintAll gives both 258 x 258; the knob
// comes second to lie over the ring.
juce::Image ringAndKnob (CoalRing& ring, PrumaKnob& knob, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt (258.0f * scale), juce::roundToInt (258.0f * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    ring.paintEntireComponent (g, true);
    knob.paintEntireComponent (g, true);
    return image;
}

// Widgets keep their logical sizes at both scales; only the images grow. The last group ends with
// newRow too, because main reads s.y afterwards to know where the next block may start.
void paintAll (Sheet& s)
{
    const auto k = s.scale;
    CoalRing ring;
    ring.setSize (258, 258);
    PrumaKnob hero (PrumaKnob::heroKind);
    hero.setSize (258, 258);
    hero.setRange (0.0, 1.0);
    for (int i = 0; i <= 4; ++i)
    {
        ring.level = i * 5;
        hero.setValue (0.25 * i, juce::dontSendNotification);
        s.place (ringAndKnob (ring, hero, k),
                 "Drive " + juce::String (25 * i) + "%, ring " + juce::String (ring.level));
    }
    // Value and level stay at 1.0 and 20 from the last pass, so this cell differs from its
    // neighbour only in the knob's enabled state.
    hero.setEnabled (false);
    s.place (ringAndKnob (ring, hero, k), "disabled");
    s.newRow();

    PrumaKnob small (PrumaKnob::smallKind);
    small.setSize (120, 120);
    small.setRange (-1.0, 1.0);
    for (const auto v : { -1.0, -0.5, 0.0, 0.5, 1.0 })
    {
        small.setValue (v, juce::dontSendNotification);
        s.place (knobOnCollar (small, k), "small " + juce::String (v, 1));
    }
    small.setEnabled (false);
    s.place (knobOnCollar (small, k), "disabled");
    s.newRow();

    // Both kinds share one row, as newRow comes after the loop. The button is made anew in each
    // pass, so disabling the first leaves the second enabled.
    for (const bool lights : { true, false })
    {
        PrumaButton button (lights);
        button.setSize (34, 34);
        const juce::String name = lights ? "AUTO" : "POWER";
        // Ends on off, so the pressed and disabled cells below show the button switched off.
        for (const bool on : { true, false })
        {
            button.setToggleState (on, juce::dontSendNotification);
            s.place (pruma::test::paintButtonState (button, false, false, k), name + (on ? " on" : " off"));
            s.place (pruma::test::paintButtonState (button, true, false, k), "hover");
        }
        s.place (pruma::test::paintButtonState (button, true, true, k), "pressed");
        button.setEnabled (false);
        s.place (pruma::test::paintButtonState (button, false, false, k), "disabled");
    }
    s.newRow();

    MenuDots dots;
    dots.setSize (28, 28);
    s.place (pruma::test::paintButtonState (dots, false, false, k), "dots");
    s.place (pruma::test::paintButtonState (dots, true, false, k), "hover");
    s.place (pruma::test::paintButtonState (dots, true, true, k), "pressed");
    dots.setEnabled (false);
    s.place (pruma::test::paintButtonState (dots, false, false, k), "disabled");
    // Enabled again first, or the notice mark would be seen on disabled dots.
    dots.setEnabled (true);
    dots.setNoticeMark (true);
    s.place (pruma::test::paintButtonState (dots, false, false, k), "notice");

    TipsKey tips;
    tips.setSize (58, 28);
    for (const bool on : { true, false })
    {
        tips.setToggleState (on, juce::dontSendNotification);
        s.place (pruma::test::paintButtonState (tips, false, false, k), on ? "TIPS on" : "TIPS off");
        s.place (pruma::test::paintButtonState (tips, true, false, k), "hover");
    }
    s.place (pruma::test::paintButtonState (tips, true, true, k), "pressed");
    tips.setEnabled (false);
    s.place (pruma::test::paintButtonState (tips, false, false, k), "disabled");
    s.newRow();

    ConsoleButton previous ("<"), preset ("Default"), longName ("A preset name far too long for its button");
    previous.setSize (30, 30);
    preset.setSize (239, 30);
    longName.setSize (239, 30);
    s.place (pruma::test::paintButtonState (previous, false, false, k), "<");
    s.place (pruma::test::paintButtonState (preset, false, false, k), "preset");
    s.place (pruma::test::paintButtonState (preset, true, false, k), "hover");
    s.place (pruma::test::paintButtonState (preset, true, true, k), "pressed");
    s.newRow();
    s.place (pruma::test::paintButtonState (longName, false, false, k), "too long");
    preset.setEnabled (false);
    s.place (pruma::test::paintButtonState (preset, false, false, k), "disabled");
    s.newRow();

    SignalReadout readout;
    readout.setSize (294, 22);
    struct State
    {
        int in, out;
        bool power, autoOn;
        const char* caption;
    };
    // AUTO is off in the third state alone and power in the fourth alone, so the effect of each
    // flag can be seen by itself.
    for (const auto& st :
         { State { -1000, -1000, true, true, "silence" }, State { -123, -35, true, true, "levels" },
           State { -60, 0, true, false, "OUT at 0 dBFS, AUTO off" }, State { -60, 12, false, true, "POWER off" } })
    {
        readout.show (st.in, st.out, st.power, st.autoOn);
        juce::Image panel (juce::Image::ARGB, juce::roundToInt (294.0f * k), juce::roundToInt (22.0f * k), true);
        panel.clear (panel.getBounds(), juce::Colour (0xff06080a));
        {
            juce::Graphics pg (panel);
            pg.addTransform (juce::AffineTransform::scale (k));
            readout.paintEntireComponent (pg, true);
        }
        s.place (panel, st.caption);
    }
    s.newRow();
}
} // namespace

int main (int argc, char** argv)
{
    // Exit codes: 2 for a wrong argument count, 1 when the file can't be opened or written, 0 on
    // success.
    if (argc != 2)
        return 2;
    juce::ScopedJuceInitialiser_GUI juce;
    // The widest row is the big knob's at scale 2: six cells of 516 + 14 from x = 20, the last
    // image ending at 3186. The second block ends at y = 2036. New rows or larger widgets may need
    // a bigger page, since what falls outside is clipped.
    juce::Image sheet (juce::Image::RGB, 3300, 2250, true);
    {
        juce::Graphics g (sheet);
        g.fillAll (juce::Colour (0xff101114));
        for (const auto scale : { 1.0f, 2.0f })
        {
            // Static, so it is set to 10 once and carries over to the second pass. The first block
            // starts at y = 34, its seven rows take 718, and top becomes 752 + 20 = 772.
            static int top = 10;
            g.setColour (juce::Colour (0xffe8e4da));
            g.setFont (14.0f);
            g.drawText (scale == 1.0f ? "Face scale (720 x 440)" : "Display scale 2", 20, top, 400, 18,
                        juce::Justification::left);
            Sheet s { g, scale };
            s.y = top + 24;
            paintAll (s);
            top = s.y + 20;
        }
    }
    const auto out = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    // FileOutputStream appends to an existing file, so an old PNG left in place would keep its
    // bytes in front of the new ones.
    out.deleteFile();
    juce::FileOutputStream stream (out);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (sheet, stream) ? 0 : 1;
}
