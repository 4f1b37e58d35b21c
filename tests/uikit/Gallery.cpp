// Paints the kit's widgets in each state into PNG files, so the look can be checked without the editor.
//   plexa4_gallery OUTPUT_FOLDER [SCALE]
#include "uikit/FeelSlider.h"
#include "uikit/glass/Colours.h"
#include "uikit/glass/Fonts.h"
#include "uikit/glass/GlassLookAndFeel.h"
#include "uikit/glass/Panels.h"

#include <functional>

namespace
{
using plexa4::glass::GlassLookAndFeel;
namespace colours = plexa4::glass::colours;

// Cell size in unscaled units; writeSheet multiplies it by the scale. A sheet of 4 columns is 680
// units wide, which gives 1360 pixels at scale 2.
constexpr int cellW = 170, cellH = 110;

// A cell carries its drawing as a function that runs later, inside writeSheet. Whatever that
// function captured by reference must therefore still exist when the sheet is written.
struct Cell
{
    juce::String caption;
    std::function<void (juce::Graphics&, juce::Rectangle<int>)> paint;
};

// Draws the cells row by row into one image and saves it, returning false if the file can't be
// opened or the PNG can't be written. The column count is a divisor here, so it must be above
// zero.
bool writeSheet (const juce::File& file, const juce::Array<Cell>& cells, int columns, float scale)
{
    // Rounds up so that a part-filled last row still gets space: 12 cells in 6 columns give (12 +
    // 5) / 6 = 2 rows, and 4 cells in 4 columns give 7 / 4 = 1.
    const int rows = (cells.size() + columns - 1) / columns;
    juce::Image image (juce::Image::ARGB, juce::roundToInt (static_cast<float> (cellW * columns) * scale),
                       juce::roundToInt (static_cast<float> (cellH * rows) * scale), true);
    juce::Graphics g (image);
    // From here on everything is drawn in unscaled units. Text and edges are rendered at the final
    // resolution instead of being enlarged afterwards.
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (colours::windowBackground);

    for (int i = 0; i < cells.size(); ++i)
    {
        // Index to column and row: with 4 columns, cell 5 is in column 1 of row 1, so its corner
        // is at (170, 110).
        const juce::Rectangle<int> cell ((i % columns) * cellW, (i / columns) * cellH, cellW, cellH);
        g.setColour (colours::edge);
        g.drawRect (cell);
        g.setColour (colours::textMuted);
        g.setFont (plexa4::glass::makeFont (11.0f, false));
        g.drawText (cells[i].caption, cell.withTrimmedTop (cellH - 18), juce::Justification::centred);
        // Undoes the clip, and any origin, colour or font the cell's function sets, at the end of
        // each pass, so one cell can't disturb the next. The caption is drawn before this because
        // the clip cuts its strip off.
        juce::Graphics::ScopedSaveState save (g);
        // Leaves the top 92 units for the widget, so nothing it paints can run over the caption.
        // The function is then handed that area less a margin of 10, which is 150 by 72.
        g.reduceClipRegion (cell.withTrimmedBottom (18));
        cells[i].paint (g, cell.withTrimmedBottom (18).reduced (10));
    }

    // A JUCE file stream appends to a file that already exists, so an old sheet has to go first or
    // the new PNG would land behind the old bytes.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out);
}

void paintComponent (juce::Graphics& g, juce::Component& c, juce::Rectangle<int> area)
{
    c.setBounds (area.withSizeKeepingCentre (std::min (area.getWidth(), c.getWidth()),
                                             std::min (area.getHeight(), c.getHeight())));
    juce::Graphics::ScopedSaveState save (g);
    g.setOrigin (c.getPosition());
    c.paintEntireComponent (g, false);
}

juce::Array<Cell> buttonCells (GlassLookAndFeel& look)
{
    juce::Array<Cell> cells;
    struct State
    {
        const char* name;
        bool toggled;
        juce::Button::ButtonState state;
        bool enabled;
    };
    for (auto s : { State { "off", false, juce::Button::buttonNormal, true },
                    State { "off, hover", false, juce::Button::buttonOver, true },
                    State { "off, pressed", false, juce::Button::buttonDown, true },
                    State { "off, disabled", false, juce::Button::buttonNormal, false },
                    State { "on", true, juce::Button::buttonNormal, true },
                    State { "on, hover", true, juce::Button::buttonOver, true },
                    State { "on, pressed", true, juce::Button::buttonDown, true },
                    State { "on, disabled", true, juce::Button::buttonNormal, false } })
    {
        cells.add ({ s.name, [&look, s] (juce::Graphics& g, juce::Rectangle<int> area)
                     {
                         juce::TextButton button ("AUTO");
                         button.setLookAndFeel (&look);
                         button.setSize (96, 30);
                         button.setToggleState (s.toggled, juce::dontSendNotification);
                         button.setState (s.state);
                         button.setEnabled (s.enabled);
                         paintComponent (g, button, area);
                         button.setLookAndFeel (nullptr);
                     } });
    }
    return cells;
}

juce::Array<Cell> panelCells()
{
    juce::Array<Cell> cells;
    for (int i = 0; i < 8; ++i)
    {
        const bool glass = i < 4;
        const bool pressed = (i % 2) == 1;
        const bool highlighted = (i % 4) >= 2;
        juce::String caption = glass ? "glass" : "dark";
        if (! glass && highlighted)
            caption << ", highlighted";
        if (glass && highlighted)
            caption << ", radius 4";
        if (pressed)
            caption << ", pressed";
        cells.add ({ caption, [=] (juce::Graphics& g, juce::Rectangle<int> area)
                     {
                         const auto r = area.toFloat().withSizeKeepingCentre (120.0f, 40.0f);
                         if (glass)
                             plexa4::glass::drawGlassPanel (g, r, colours::defaultAccent, colours::defaultHotAccent,
                                                            highlighted ? 4.0f : 20.0f, pressed);
                         else
                             plexa4::glass::drawDarkPanel (g, r, 20.0f, highlighted, pressed);
                     } });
    }
    return cells;
}

juce::Array<Cell> sliderCells (GlassLookAndFeel& look)
{
    juce::Array<Cell> cells;
    struct State
    {
        const char* name;
        juce::Slider::SliderStyle style;
        double value;
        bool enabled;
        bool tight;
    };
    for (auto s : { State { "rotary 0", juce::Slider::RotaryHorizontalVerticalDrag, 0.0, true, false },
                    State { "rotary 0.003 (no arc)", juce::Slider::RotaryHorizontalVerticalDrag, 0.003, true, false },
                    State { "rotary 0.5", juce::Slider::RotaryHorizontalVerticalDrag, 0.5, true, false },
                    State { "rotary 1", juce::Slider::RotaryHorizontalVerticalDrag, 1.0, true, false },
                    State { "rotary disabled", juce::Slider::RotaryHorizontalVerticalDrag, 0.7, false, false },
                    State { "rotary tight value", juce::Slider::RotaryHorizontalVerticalDrag, 0.3, true, true },
                    State { "linear 0", juce::Slider::LinearHorizontal, 0.0, true, false },
                    State { "linear 0.6", juce::Slider::LinearHorizontal, 0.6, true, false },
                    State { "linear disabled", juce::Slider::LinearHorizontal, 0.6, false, false },
                    State { "vertical 0.3", juce::Slider::LinearVertical, 0.3, true, false },
                    State { "vertical 1", juce::Slider::LinearVertical, 1.0, true, false },
                    State { "vertical disabled", juce::Slider::LinearVertical, 0.5, false, false } })
    {
        cells.add ({ s.name, [&look, s] (juce::Graphics& g, juce::Rectangle<int> area)
                     {
                         plexa4::ui::FeelSlider slider (s.style, s.style == juce::Slider::LinearVertical
                                                                     ? juce::Slider::NoTextBox
                                                                     : juce::Slider::TextBoxBelow);
                         slider.setLookAndFeel (&look);
                         slider.setRange (0.0, 1.0);
                         slider.setValue (s.value, juce::dontSendNotification);
                         slider.setEnabled (s.enabled);
                         slider.getProperties().set ("p4TightValue", s.tight);
                         const bool rotary = s.style == juce::Slider::RotaryHorizontalVerticalDrag;
                         slider.setSize (rotary ? 90 : 140,
                                         rotary ? 82 : (s.style == juce::Slider::LinearVertical ? 80 : 44));
                         slider.setTextBoxStyle (slider.getTextBoxPosition(), false, 60, 16);
                         slider.lookAndFeelChanged();
                         paintComponent (g, slider, area);
                         slider.setLookAndFeel (nullptr);
                     } });
    }
    return cells;
}

juce::Array<Cell> comboCells (GlassLookAndFeel& look)
{
    juce::Array<Cell> cells;
    for (int i = 0; i < 4; ++i)
    {
        static const char* names[] { "combo", "combo, pressed", "combo, disabled", "menu font, dash" };
        cells.add ({ names[i], [&look, i] (juce::Graphics& g, juce::Rectangle<int> area)
                     {
                         if (i == 3)
                         {
                             g.setColour (colours::text);
                             g.setFont (look.getPopupMenuFont());
                             g.drawFittedText (juce::String::fromUTF8 ("Tone \xe2\x80\x94 \xc2\xb1"
                                                                       "12 dB\xe2\x80\xa6"),
                                               area, juce::Justification::centred, 2);
                             return;
                         }
                         juce::ComboBox box;
                         box.setLookAndFeel (&look);
                         box.addItem ("Warm tape", 1);
                         box.setSelectedId (1, juce::dontSendNotification);
                         box.setSize (140, 30);
                         box.setEnabled (i != 2);
                         juce::Graphics::ScopedSaveState save (g);
                         g.setOrigin ({ area.getCentreX() - 70, area.getCentreY() - 15 });
                         look.drawComboBox (g, 140, 30, i == 1, 0, 0, 140, 30, box);
                         g.setColour (box.findColour (juce::ComboBox::textColourId));
                         g.setFont (look.getComboBoxFont (box));
                         g.drawText (box.getText(), juce::Rectangle<int> (10, 0, 110, 30),
                                     juce::Justification::centredLeft);
                         box.setLookAndFeel (nullptr);
                     } });
    }
    return cells;
}
} // namespace

// Exits with 2 when the folder argument is missing, 1 when the folder or a sheet can't be made,
// and 0 when every sheet was written.
int main (int argc, char** argv)
{
    if (argc < 2)
        return 2;
    // JUCE must be running before fonts and components are used. Being declared ahead of the look,
    // it is also shut down after it.
    const juce::ScopedJuceInitialiser_GUI juceInit;
    // A relative path is taken from the working directory; an absolute one is used as it is.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (juce::CharPointer_UTF8 (argv[1])));
    const float scale = argc > 2 ? static_cast<float> (std::atof (argv[2])) : 2.0f;
    if (! folder.createDirectory())
        return 1;

    GlassLookAndFeel look;
    bool ok = writeSheet (folder.getChildFile ("buttons.png"), buttonCells (look), 4, scale);
    // The call stands to the left of the && so that it runs even when an earlier sheet failed. One
    // failure still leaves the remaining sheets to look at.
    ok = writeSheet (folder.getChildFile ("panels.png"), panelCells(), 4, scale) && ok;
    ok = writeSheet (folder.getChildFile ("sliders.png"), sliderCells (look), 6, scale) && ok;
    ok = writeSheet (folder.getChildFile ("combo.png"), comboCells (look), 4, scale) && ok;
    return ok ? 0 : 1;
}
