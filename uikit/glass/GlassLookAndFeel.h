#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace plexa4::glass
{
/** The kit's dark glass look for buttons, combo boxes, slider text boxes and linear and rotary
    sliders, with an accent colour pair. Message thread only; must outlive every component using it.

    Knob caps are rendered once per diameter and display scale into a fixed cache of 24 images
    (least recently used replaced). The accent is part of each entry's key, quantised so that small
    accent changes reuse the image. */
class GlassLookAndFeel : public juce::LookAndFeel_V4
{
public:
    /** Largest side, in pixels, a cached knob cap is rendered at; larger caps are drawn scaled up,
        so one entry never holds more than about 1 MB. */
    static constexpr int maxKnobImagePixels = 512;

    GlassLookAndFeel();
    ~GlassLookAndFeel() override;

    /** Sets the accent pair and the accent-coloured ids (menu highlight, text selection, caret). */
    void setAccent (juce::Colour accent, juce::Colour hotAccent);

    /** The knob cap for `diameter` logical pixels at `scale` physical pixels per logical pixel,
        valid until its entry is replaced. Its logical side is getKnobImageSide (diameter). */
    [[nodiscard]] const juce::Image& getKnobImage (int diameter, float scale);
    /** Logical side of a knob-cap image: the cap (at least 8) plus room for its shadow. */
    [[nodiscard]] static float getKnobImageSide (int diameter) noexcept;

    /** 10.5 when the slider's property "p4TightValue" is true, otherwise 13.5. */
    [[nodiscard]] static float getValueFontHeight (juce::Slider& slider);

    // juce::Button::LookAndFeelMethods
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    // juce::PopupMenu::LookAndFeelMethods
    juce::Font getPopupMenuFont() override;

    // juce::ComboBox::LookAndFeelMethods
    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY, int buttonW,
                       int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;

    // juce::Label::LookAndFeelMethods
    void drawLabel (juce::Graphics&, juce::Label&) override;
    juce::Font getLabelFont (juce::Label&) override;

    // juce::Slider::LookAndFeelMethods
    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Label* createSliderTextBox (juce::Slider&) override;

private:
    struct KnobImage
    {
        int diameter = 0;
        juce::uint32 colourKey = 0;
        juce::Image image;
        float scale = 0.0f;       // the scale asked for: part of the key
        float renderScale = 0.0f; // the scale it was drawn at (lower when capped)
        juce::uint64 lastUse = 0;
    };

    KnobImage& findKnobImage (int diameter, float scale);
    void drawKnobImage (juce::Graphics&, int diameter, juce::Point<float> centre);
    void renderKnobImage (KnobImage&, int diameter, juce::Colour key, float scale);

    juce::uint64 useCounter = 0;
    std::array<KnobImage, 24> knobImages {};
    juce::Colour accent, hotAccent;
};
} // namespace plexa4::glass
