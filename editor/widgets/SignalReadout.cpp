/*
 * Turns peaks from the audio thread into the readout's text and draws it beside the switch states.
 * A peak becomes a level in readPeakDb, whole tenths in tenthsForLevel, and text once show has
 * stored it in the members that paint reads. Because show compares tenths, a change too small to
 * alter them causes no repaint.
 */
#include "editor/widgets/SignalReadout.h"

#include "editor/widgets/FaceColours.h"
#include "uikit/glass/Fonts.h"

#include <cmath>

namespace pruma::ui
{
juce::String formatTenthsDb (int tenths)
{
    // -950 stands for -95.0 dB; -949 is the lowest value written out, as "-94.9".
    if (tenths <= -950)
        return "--";
    return juce::String (static_cast<double> (tenths) * 0.1, 1);
}

bool readPeakDb (dsp::PeakHold& peakHold, float& levelDb) noexcept
{
    const auto old = peakHold.take();
    // Written as a negated test so that NaN is turned away together with -1.
    if (! (old >= 0.0f))
        return false;

    // A peak of 1.0 gives 0 dB and 0.5 about -6.02. A finite peak has no upper limit here: 4.0
    // gives about 12.04, which tenthsForLevel cuts to 12.
    if (old == 0.0f)
        levelDb = SignalReadout::floorDb;
    else if (std::isinf (old))
        levelDb = SignalReadout::ceilingDb;
    else
        levelDb = std::max (20.0f * std::log10 (old), SignalReadout::floorDb);
    return true;
}

int tenthsForLevel (float levelDb) noexcept
{
    // NaN has to go first: it compares false with both limits, so jlimit would hand it on to the
    // rounding.
    if (std::isnan (levelDb))
        levelDb = SignalReadout::floorDb;
    const auto clamped = juce::jlimit (SignalReadout::floorDb, SignalReadout::ceilingDb, levelDb);
    // -12.34 dB becomes -123. The result lies in -1000 to 120.
    return static_cast<int> (std::lround (clamped * 10.0f));
}

bool switchIsOn (const std::atomic<float>* rawValue, bool defaultOn) noexcept
{
    // The same 0.5 threshold as the processor applies to its switches, so the text agrees with the
    // sound.
    return rawValue != nullptr ? rawValue->load() > 0.5f : defaultOn;
}

bool SignalReadout::show (int newInTenths, int newOutTenths, bool newPowerOn, bool newAutoOn)
{
    const auto inChanged = newInTenths != inTenths;
    const auto outChanged = newOutTenths != outTenths;
    const auto modeChanged = newPowerOn != powerOn || newAutoOn != autoOn;
    if (! inChanged && ! outChanged && ! modeChanged)
        return false;
    inTenths = newInTenths;
    outTenths = newOutTenths;
    powerOn = newPowerOn;
    autoOn = newAutoOn;

    // Only the texts that changed: on drums IN and OUT move every frame, the mode hardly ever. A glyph
    // may reach a pixel past its box, so the area takes a margin, and paint draws every text it meets.
    const auto area = [this] (juce::Rectangle<float> box) { return box.getSmallestIntegerContainer().expanded (2, 0); };
    if (inChanged)
        repaint (area (getInputBox()));
    if (outChanged)
        repaint (area (getOutputBox()));
    if (modeChanged)
        repaint (area (getModeBox()));
    return true;
}

// The boxes are shares of the width: at 200 pixels IN takes 0 to 54, OUT 54 to 134 and the mode
// 136 to 200.
juce::Rectangle<float> SignalReadout::getInputBox() const
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    return { 0.0f, 0.0f, std::max (0.27f * w, 0.0f), h };
}

juce::Rectangle<float> SignalReadout::getOutputBox() const
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    return { 0.27f * w, 0.0f, std::max (0.4f * w, 0.0f), h };
}

juce::Rectangle<float> SignalReadout::getModeBox() const
{
    const auto w = static_cast<float> (getWidth()), h = static_cast<float> (getHeight());
    return { 0.68f * w, 0.0f, std::max (0.32f * w, 0.0f), h };
}

juce::String SignalReadout::getInputText() const { return "IN " + formatTenthsDb (inTenths); }
juce::String SignalReadout::getOutputText() const { return "OUT " + formatTenthsDb (outTenths) + " dBFS"; }

juce::String SignalReadout::getModeText() const
{
    // With the power off the AUTO state is not shown.
    if (! powerOn)
        return "POWER OFF";
    return autoOn ? "AUTO ON" : "AUTO OFF";
}

juce::Colour SignalReadout::getOutputColour() const
{
    // Decided on the rounded tenths, so the colour agrees with the text: -0.04 dB shows as 0.0 and
    // already takes the accent.
    return outTenths >= 0 ? colours::accent : colours::ink.withAlpha (static_cast<juce::uint8> (0xcc));
}

juce::Colour SignalReadout::getModeColour() const
{
    return powerOn ? colours::ink.withAlpha (static_cast<juce::uint8> (0xb2)) : colours::ink;
}

void SignalReadout::paint (juce::Graphics& g)
{
    const auto h = static_cast<float> (getHeight());
    g.setFont (plexa4::glass::makeFont (std::max (0.45f * h, 10.0f), false));

    // A repaint of one text leaves the others' boxes out of the clip: skip their layout too.
    const auto clip = g.getClipBounds();
    // Must use the same rounding and margin as show. IN and OUT touch, so a repaint of one reaches
    // into the other's box and both are drawn.
    const auto needed = [&clip] (juce::Rectangle<float> box)
    { return clip.intersects (box.getSmallestIntegerContainer().expanded (2, 0)); };

    if (needed (getInputBox()))
    {
        g.setColour (colours::ink.withAlpha (static_cast<juce::uint8> (0xcc)));
        g.drawText (getInputText(), getInputBox(), juce::Justification::centredLeft, true);
    }
    if (needed (getOutputBox()))
    {
        g.setColour (getOutputColour());
        g.drawText (getOutputText(), getOutputBox(), juce::Justification::centredLeft, true);
    }
    if (needed (getModeBox()))
    {
        g.setColour (getModeColour());
        g.drawText (getModeText(), getModeBox(), juce::Justification::centredRight, true);
    }
}
} // namespace pruma::ui
