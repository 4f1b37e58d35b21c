/*
 * Builds the plug-in window, ties its controls to the processor's parameters and keeps the preset
 * name, the glow and the level readout up to date. Control flows in through slider and button
 * attachments, menu callbacks and keyPressed, while animateFrame polls the processor's atomics on
 * each display refresh. The layout is written in design units of the face and scaled by one factor
 * taken from the width. The knobs, value entries and preset snapshots share one index order, that
 * of knobControls. Code that changes parameters for a preset first ends open knob and entry
 * gestures, then drops the shown user preset, applies the values and calls refreshPresetName. Such
 * calls may lead to the editor being deleted, so methods hold a SafePointer and test it before
 * touching members again.
 */
#include "editor/PrumaAudioProcessorEditor.h"

#include "editor/widgets/FaceColours.h"
#include "editor/widgets/FacePainter.h"
#include "engine/ParameterIds.h"
#include "engine/StartingPoints.h"
#include "uikit/glass/Fonts.h"

#include <algorithm>
#include <cmath>

namespace
{

// One row per knob: the parameter id, the spoken and shown name, and whether the value is a
// percentage or in decibels. That flag picks the step sizes, the number of decimals and the unit
// text.
struct KnobControl
{
    const char* id;
    const char* name;
    bool percent;
};

// The position in this table is the knob index used by getKnob, valueEntries, readPresetValues and
// the snapshot of a user preset. Reordering rows means changing the switch in getKnob and the
// entry layout in resized as well.
constexpr std::array<KnobControl, 4> knobControls {
    { { "drive", "Drive", true }, { "tone", "Tone", false }, { "mix", "Mix", true }, { "output", "Output", false } }
};

// Square widgets: the smallest whole-pixel rectangle holding the scaled square.
juce::Rectangle<int> squareAt (float a, float cx, float cy, float side)
{
    // Edges are rounded outwards, so nothing of the scaled square is cut off, but the result may
    // be a pixel longer on one side. For centre (562, 375), side 34 and a = 1.5, x runs from 817.5
    // to 868.5 and becomes 817 to 869, 52 wide, while y runs from 537 to 588 and stays 51 high.
    const auto left = a * cx - a * side / 2.0f;
    const auto top = a * cy - a * side / 2.0f;
    const auto right = left + a * side;
    const auto bottom = top + a * side;
    const auto x0 = static_cast<int> (std::floor (left));
    const auto y0 = static_cast<int> (std::floor (top));
    return { x0, y0, static_cast<int> (std::ceil (right)) - x0, static_cast<int> (std::ceil (bottom)) - y0 };
}

// Rounds position and size separately, to the nearest pixel. The right or bottom edge can
// therefore lie a pixel away from where the scaled edge itself would round to.
juce::Rectangle<int> rectangleAt (float a, float x, float y, float w, float h)
{
    return { juce::roundToInt (a * x), juce::roundToInt (a * y), juce::roundToInt (a * w), juce::roundToInt (a * h) };
}

// Gives the default in the parameter's own units. JUCE stores defaults normalised to 0..1, so the
// value goes back through the range and is snapped to a step the parameter can hold. A null
// parameter gives 0.
double defaultPlainValue (juce::RangedAudioParameter* parameter)
{
    if (parameter == nullptr)
        return 0.0;
    const auto& range = parameter->getNormalisableRange();
    const auto normalised = juce::jlimit (0.0f, 1.0f, parameter->getDefaultValue());
    return static_cast<double> (range.snapToLegalValue (range.convertFrom0to1 (normalised)));
}

// Shared by a knob and its value entry, so both move in the same steps. Percent controls step by
// 5, or 1 when fine; decibel controls by 0.5, or 0.1 when fine. The tooltips and the rows in
// fillShortcuts quote these numbers and must change with them.
plexa4::ui::SliderFeel feelFor (juce::RangedAudioParameter* parameter, bool percent)
{
    plexa4::ui::SliderFeel feel;
    feel.stepMode = 1;
    feel.step = percent ? 5.0 : 0.5;
    feel.fineStep = percent ? 1.0 : 0.1;
    feel.stepOrigin = 0.0;
    feel.fineDragFactor = 0.1;
    feel.snapInterval = percent ? 0.0 : 1.0;
    feel.snapTolerance = 0.15;
    // The zero detent has a width only for the decibel controls, where 0 is the neutral middle;
    // with a percentage its tolerance is 0.
    feel.detentValue = 0.0;
    feel.detentTolerance = percent ? 0.0 : 0.35;
    feel.doubleClickResets = true;
    feel.defaultValue = defaultPlainValue (parameter);
    return feel;
}

// What a control tells the user: its tooltip card (a title, " — ", then the explanation; none when empty)
// and its accessible title and description.
struct ControlText
{
    // Plain UTF-8 bytes, so every use has to go through juce::CharPointer_UTF8; the dashes and
    // plus-minus signs would be misread as ASCII otherwise.
    const char* tooltip;
    const char* title;
    const char* description;
};

namespace texts
{
// The literal is split after \x93 on purpose. A hex escape takes in every hex digit that follows,
// so joining it to "100" would make one oversized escape instead of a dash and a number.
constexpr ControlText drive { "DRIVE \xe2\x80\x94 the one sound, deeper; 0\xe2\x80\x93"
                              "100 %. Drag; SHIFT = fine; wheel = 5 % steps; double-click = 20 %",
                              "Drive", "" };
constexpr ControlText tone { "TONE \xe2\x80\x94 tilt around 800 Hz on the saturated path; "
                             "\xc2\xb1 6 dB. Wheel = 0.5 dB steps; double-click = 0 dB",
                             "Tone", "" };
// Split before "100" for the same reason as the Drive text: the digits must not run into the hex
// escape.
constexpr ControlText mix { "MIX \xe2\x80\x94 parallel blend, dry stays time-aligned; 0\xe2\x80\x93"
                            "100 %. Wheel = 5 % steps; double-click = 100 %",
                            "Mix", "" };
constexpr ControlText output { "OUTPUT \xe2\x80\x94 final trim; \xc2\xb1 12 dB. Wheel = 0.5 dB "
                               "steps; double-click = 0 dB",
                               "Output", "" };
constexpr ControlText autoSwitch { "AUTO \xe2\x80\x94 loudness-matched Drive (\xc2\xb1 0.5 LU "
                                   "measured); click or press A to defeat",
                                   "Auto loudness compensation", "" };
constexpr ControlText power { "", "Power", "" };
constexpr ControlText options { "Options \xe2\x80\x94 input calibration, presets, tooltips, "
                                "keyboard shortcuts; press O",
                                "Options", "Input calibration, presets, tooltips and the shortcut guide" };
constexpr ControlText tips { "", "Tooltips", "Turns the hover tips off and on" };
constexpr ControlText previous { "Previous starting point \xe2\x80\x94 load the previous source setting; [ key",
                                 "Previous starting point", "" };
constexpr ControlText next { "Next starting point \xe2\x80\x94 load the next source setting; ] key",
                             "Next starting point", "" };
constexpr ControlText presets { "Starting points \xe2\x80\x94 choose a source setting, or one you "
                                "saved; Input Cal stays where you set it",
                                "Starting points", "" };
} // namespace texts

// Gives a control its tooltip, its accessible texts and keyboard focus. A control that is no
// SettableTooltipClient just goes without the card, and an empty tooltip text leaves whatever tip
// the control already has.
void describe (juce::Component& control, const ControlText& text)
{
    if (*text.tooltip != 0)
        if (auto* client = dynamic_cast<juce::SettableTooltipClient*> (&control))
            client->setTooltip (juce::CharPointer_UTF8 (text.tooltip));
    plexa4::ui::setAccessibleText (control, juce::CharPointer_UTF8 (text.title),
                                   juce::CharPointer_UTF8 (text.description));
    // Keys that the focused control does not use travel up to its parents, so the editor's
    // keyPressed still sees the shortcuts while a knob or button has the focus.
    control.setWantsKeyboardFocus (true);
}

plexa4::ui::TooltipCardLookAndFeel::Style makeCardStyle()
{
    plexa4::ui::TooltipCardLookAndFeel::Style cardStyle;
    cardStyle.fillColour = pruma::ui::colours::boxFill;
    cardStyle.edgeColour = pruma::ui::colours::cardEdge;
    cardStyle.shadowColour = pruma::ui::colours::cardShadow;
    cardStyle.titleColour = pruma::ui::colours::cardTitle;
    cardStyle.bodyColour = pruma::ui::colours::ink;
    cardStyle.noteColour = pruma::ui::colours::cardNote;
    cardStyle.cornerRadius = 3.0f;
    cardStyle.uppercaseTitle = true;
    cardStyle.boldTitle = false;
    cardStyle.titleKerning = 0.22f;
    cardStyle.titleHeight = 10.0f;
    cardStyle.bodyHeight = 12.5f;
    cardStyle.noteHeight = 11.5f;
    cardStyle.margin = 20.0f;
    cardStyle.tintFromFace = false;
    return cardStyle;
}
} // namespace

// The order of the steps matters: the saved size is read first, children exist before attachments,
// and attachments exist before feel and callbacks. Sizing comes last because resized lays out all
// of these. The refresh callback turns milliseconds into the seconds that animateFrame counts in.
PrumaAudioProcessorEditor::PrumaAudioProcessorEditor (PrumaAudioProcessor& processorToUse)
    : juce::AudioProcessorEditor (processorToUse), pluginProcessor (processorToUse),
      editorSize (*this, "Pruma", faceWidth, faceHeight),
      vblank (this, [this] { animateFrame (juce::Time::getMillisecondCounterHiRes() * 0.001); })
{
    // Read before the size changes below, which run resized and overwrite them.
    const auto stateWidth = pluginProcessor.editorWidth.load();
    const auto stateHeight = pluginProcessor.editorHeight.load();

    look.setAccent (pruma::ui::colours::accent, pruma::ui::colours::accent.brighter (0.2f));
    // Only these two buttons wear `look` directly. Anything given it must be released in the
    // destructor, since a component does not own its look.
    optionsButton.setLookAndFeel (&look);
    presetButton.setLookAndFeel (&look);

    // The cached face covers every pixel: the window behind it need not paint what each repaint hides.
    setOpaque (true);

    // The ring goes in before the drive knob so that the knob sits on top of it.
    for (auto* child : std::initializer_list<juce::Component*> {
             &coalRing, &driveKnob, &toneKnob, &mixKnob, &outputKnob, &autoButton, &powerButton, &optionsButton,
             &tipsKey, &previousButton, &presetButton, &nextButton, &readout })
        addAndMakeVisible (child);

    auto& state = pluginProcessor.parameters;
    // These point at atomics owned by the parameter tree in the processor, which outlives the
    // editor, so animateFrame can read them without a lookup by id on each frame.
    rawPower = state.getRawParameterValue (pruma::ids::power);
    rawAuto = state.getRawParameterValue (pruma::ids::autoGain);

    for (size_t i = 0; i < knobControls.size(); ++i)
    {
        auto& knob = getKnob (static_cast<int> (i));
        knob.getProperties().set (plexa4::ui::FeelSlider::parameterProperty, juce::String (knobControls[i].id));
        // Making an attachment copies the parameter's value into the slider at once. onValueChange
        // is not set yet, so this first sync does not run refreshPresetName four times on
        // half-filled knobs; the explicit call further down does it once.
        sliderAttachments.push_back (
            std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, knobControls[i].id, knob));
    }
    buttonAttachments.push_back (std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (
        state, pruma::ids::autoGain, autoButton));
    buttonAttachments.push_back (
        std::make_unique<juce::AudioProcessorValueTreeState::ButtonAttachment> (state, pruma::ids::power, powerButton));

    // Follows the attachments because each of them sets its slider's range and double-click value
    // when it is made, and the feel brings a reset value of its own.
    buildKnobFeel();
    buildValueEntries();

    for (size_t i = 0; i < knobControls.size(); ++i)
    {
        auto& knob = getKnob (static_cast<int> (i));
        knob.onValueChange = [this] { refreshPresetName(); };
        // Touching a knob closes the value entries, and touching an entry cancels its knob's
        // gesture (see buildValueEntries). Together they keep a knob and its entry from both
        // holding an open gesture on the same parameter.
        knob.onInteractionStart = [this] { closeValueEntries(); };
        knob.setMenuLookAndFeel (&look);
    }

    previousButton.onClick = [this] { stepStartingPoint (-1); };
    nextButton.onClick = [this] { stepStartingPoint (+1); };
    presetButton.onClick = [this] { showPresetMenu(); };

    for (auto [control, text] : { std::pair<juce::Component*, const ControlText*> { &driveKnob, &texts::drive },
                                  { &toneKnob, &texts::tone },
                                  { &mixKnob, &texts::mix },
                                  { &outputKnob, &texts::output },
                                  { &autoButton, &texts::autoSwitch },
                                  { &powerButton, &texts::power },
                                  { &optionsButton, &texts::options },
                                  { &tipsKey, &texts::tips },
                                  { &previousButton, &texts::previous },
                                  { &nextButton, &texts::next },
                                  { &presetButton, &texts::presets } })
        describe (*control, *text);

    readout.setName ("Input and output peak dBFS; power and Auto state");
    refreshPresetName();

    // Loading a user preset and changing the stored ones both end in a new snapshot, so the name
    // on the button and the values it is compared with are renewed together.
    userPresetMenu.onLoaded = [this] (const juce::String&) { snapshotUserPreset(); };
    userPresetMenu.onChanged = [this] { snapshotUserPreset(); };

    optionsButton.onClick = [this] { showOptionsMenu(); };
    fillShortcuts();

    setWantsKeyboardFocus (true);

    coalRing.setName ("coal");

    tooltipHost.getWindow().setCardStyle (makeCardStyle());
    tooltipHost.bindSwitch (tipsKey, {});
    // Worked out from the current width at the time of the call, so the areas follow a resized
    // editor without being set again.
    tooltipHost.getWindow().extraAvoidAreas = [this] { return tooltipAvoidAreas(); };

    plexa4::ui::setAccessibleText (*this, "Pruma Saturator",
                                   "Saturator: one tuned sound with measured weight, punch, and loudness contracts");

    // This setSize runs resized, which writes the design size into the processor; applySavedSize
    // below then puts back the size read at the top.
    setResizable (true, true);
    setResizeLimits (minWidth, minHeight, maxWidth, maxHeight);
    setSize (faceWidth, faceHeight);
    // The layout scales by width alone. Without a fixed ratio the lower controls could fall
    // outside a flat window or leave a tall one partly empty.
    if (auto* sizeLimits = getConstrainer())
        sizeLimits->setFixedAspectRatio (static_cast<double> (faceWidth) / static_cast<double> (faceHeight));

    applySavedSize (stateWidth, stateHeight);
}

PrumaAudioProcessorEditor::~PrumaAudioProcessorEditor()
{
    // Done while the knobs, entries and attachments still exist, so that open gestures are ended
    // before the objects that hold them are destroyed.
    cancelKnobGestures();
    // `look` goes with the editor: whatever still wears it lets go first, the menus still open included
    // (those of the knobs are windows of their own).
    const auto letGo = [this] (juce::Component& c)
    {
        if (&c.getLookAndFeel() == &look)
            c.setLookAndFeel (nullptr);
    };
    for (auto* child : getChildren())
        letGo (*child);
    // The desktop list can hold windows of other editors in the same process. The address test in
    // letGo touches only those that wear this editor's `look`.
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = desktop.getComponent (i))
            letGo (*window);
}

// Takes the size from the saved state only if both sides are within the limits; a good width with
// a height of 0 is refused as a whole and stateSize stays empty. Must run after setResizeLimits
// and the aspect ratio, at the end of the constructor.
void PrumaAudioProcessorEditor::applySavedSize (int stateWidth, int stateHeight)
{
    std::optional<plexa4::ui::EditorSize::Size> stateSize;
    if (stateWidth >= minWidth && stateWidth <= maxWidth && stateHeight >= minHeight && stateHeight <= maxHeight)
    {
        setSize (stateWidth, stateHeight);
        // Read back from the component rather than copied from the arguments, so it holds the size
        // the editor really took.
        stateSize = plexa4::ui::EditorSize::Size { getWidth(), getHeight() };
    }

    // The first time on a machine, the current size becomes the stored starting point.
    // A failed read or write leaves the editor as it is.
    plexa4::ui::SharedSettings local;
    (void) local.reload();
    // The fallback of -1 marks a missing key, as a stored width cannot be negative. An existing
    // entry is therefore left alone here.
    if (local.getInt (plexa4::ui::SharedSettings::makeKey ("editor", "Pruma", "width"), -1) < 0)
        (void) local.setEditorSize ("Pruma", getWidth(), getHeight());

    editorSize.restore (stateSize);
}

// A missing parameter is allowed: feelFor then uses 0 as the double-click value.
void PrumaAudioProcessorEditor::buildKnobFeel()
{
    for (size_t i = 0; i < knobControls.size(); ++i)
        getKnob (static_cast<int> (i))
            .setFeel (feelFor (pluginProcessor.parameters.getParameter (knobControls[i].id), knobControls[i].percent));
}

// Makes one typed-value field per knob, in table order. The slot of a missing parameter stays
// null, which is why resized, closeValueEntries and the callers of getValueEntry have to test for
// it.
void PrumaAudioProcessorEditor::buildValueEntries()
{
    for (size_t i = 0; i < knobControls.size(); ++i)
    {
        const auto& control = knobControls[i];
        auto* parameter = pluginProcessor.parameters.getParameter (control.id);
        if (parameter == nullptr)
            continue; // an entry needs its parameter

        // For Drive this reads "Drive — click to type an exact percentage; Enter applies, Escape
        // cancels". The dash goes through CharPointer_UTF8 because a plain literal is taken as
        // ASCII.
        const auto tooltip = juce::String (control.name)
                             + juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 click to type an exact "))
                             + (control.percent ? "percentage" : "dB value") + "; Enter applies, Escape cancels";
        auto entry = std::make_unique<plexa4::ui::ParameterValueEntry> (*parameter, control.name, tooltip);
        entry->backgroundColour = pruma::ui::colours::boxFill;
        entry->textColour = pruma::ui::colours::ink;
        entry->accentColour = pruma::ui::colours::accent;
        entry->applyEditorColours();
        entry->repaint();
        entry->flushGesture();
        entry->setFeel (feelFor (parameter, control.percent));
        // The index is captured by value, since the loop variable is gone by the time the callback
        // runs.
        entry->onInteractionStart = [this, index = static_cast<int> (i)] { getKnob (index).cancelGesture(); };
        entry->closeEditor();
        const auto percent = control.percent;
        // The formatter and parser get the same percent flag, so the text an entry shows carries
        // the unit its parser strips.
        entry->formatter = [percent] (float value) { return formatValueText (value, percent); };
        entry->parser = [percent] (const juce::String& text) { return parseValueText (text, percent); };
        entry->repaint();
        addAndMakeVisible (*entry);
        valueEntries[i] = std::move (entry);
    }
}

//==============================================================================
void PrumaAudioProcessorEditor::resized()
{
    // Stored on every size change, so the processor can hand the size to the next editor. The
    // constructor has to read the old values before its first setSize for this reason.
    pluginProcessor.editorWidth = getWidth();
    pluginProcessor.editorHeight = getHeight();

    // The numbers below are design units on a face of faceWidth by faceHeight; `a` is the one
    // factor for both directions, which relies on the fixed aspect ratio.
    const auto a = static_cast<float> (getWidth()) / static_cast<float> (faceWidth);

    // The ring and the Drive knob share the same bounds, so the glow stays centred under the knob
    // at every size.
    const auto ring = squareAt (a, 205.0f, 250.0f, 258.0f);
    coalRing.setBounds (ring);
    driveKnob.setBounds (ring);
    toneKnob.setBounds (squareAt (a, 426.0f, 178.0f, 120.0f));
    mixKnob.setBounds (squareAt (a, 536.0f, 178.0f, 120.0f));
    outputKnob.setBounds (squareAt (a, 646.0f, 178.0f, 120.0f));
    autoButton.setBounds (squareAt (a, 490.0f, 375.0f, 34.0f));
    powerButton.setBounds (squareAt (a, 562.0f, 375.0f, 34.0f));
    optionsButton.setBounds (squareAt (a, 676.0f, 372.0f, 28.0f));
    tipsKey.setBounds (rectangleAt (a, 594.0f, 358.0f, 58.0f, 28.0f));
    previousButton.setBounds (rectangleAt (a, 380.0f, 76.0f, 30.0f, 30.0f));
    presetButton.setBounds (rectangleAt (a, 416.0f, 76.0f, 239.0f, 30.0f));
    nextButton.setBounds (rectangleAt (a, 661.0f, 76.0f, 30.0f, 30.0f));
    readout.setBounds (rectangleAt (a, 388.0f, 320.0f, 294.0f, 22.0f));

    // Text scales with the face only within limits, so the entry font stays between 10.5 and 35
    // points in height (14 times 0.75 and 2.5).
    const auto entryScale = juce::jlimit (0.75f, 2.5f, a);
    for (size_t i = 0; i < valueEntries.size(); ++i)
    {
        auto* entry = valueEntries[i].get();
        if (entry == nullptr)
            continue;
        entry->scale = entryScale;
        auto& field = entry->getTextEditor();
        field.setFont (plexa4::glass::makeFont (14.0f * entryScale, false));
        // setFont on a TextEditor applies to text added later; text already in the field needs
        // this second call.
        field.applyFontToAllText (field.getFont());
        // setBounds calls resized only when the size changes, so the new scale and font are passed
        // on by a direct call.
        entry->resized();
        entry->repaint();

        // The Drive entry is centred under the large knob: 152 + 106 / 2 = 205. The other three
        // stand in a row 105 units apart, at x = 382, 487 and 592.
        if (i == 0)
            entry->setBounds (rectangleAt (a, 152.0f, 375.0f, 106.0f, 45.0f));
        else
            entry->setBounds (rectangleAt (a, 382.0f + 105.0f * static_cast<float> (i - 1), 263.0f, 97.0f, 47.0f));
    }

    // Drops the picture of the old size; the next paint builds a new one.
    faceCache = {};
}

void PrumaAudioProcessorEditor::paint (juce::Graphics& g)
{
    // The cache is kept in physical pixels so that text and lines stay sharp on dense displays: a
    // width of 900 at a scale of 1.5 gives 1350 pixels. The lower limits keep the image at least
    // one pixel in size.
    const auto d = std::max (g.getInternalContext().getPhysicalPixelScaleFactor(), 1.0f);
    const auto pixelWidth = std::max (static_cast<int> (std::ceil (static_cast<float> (getWidth()) * d)), 1);
    const auto pixelHeight = std::max (static_cast<int> (std::ceil (static_cast<float> (getHeight()) * d)), 1);

    // The scale is compared as well as the pixel size, because rounding up can hide a change: 100
    // units give 125 pixels both at 1.25 and at 1.245, yet the face is drawn with a different
    // transform.
    if (faceCache.isNull() || faceCache.getWidth() != pixelWidth || faceCache.getHeight() != pixelHeight
        || faceCacheScale != d)
    {
        // RGB without alpha is enough because the face is opaque, as setOpaque promises in the
        // constructor.
        juce::Image image (juce::Image::RGB, pixelWidth, pixelHeight, true, juce::NativeImageType());
        {
            // The inner block ends the Graphics object, and with it all drawing into the image,
            // before the image is kept and shown.
            juce::Graphics cacheGraphics (image);
            cacheGraphics.addTransform (juce::AffineTransform::scale (d));
            pruma::ui::paintFace (cacheGraphics, getWidth(), getHeight());
        }
        faceCache = image;
        faceCacheScale = d;
        ++faceBuilds;
    }

    // Undoes the scale used when the cache was filled, so cached pixels land on physical pixels.
    g.drawImageTransformed (faceCache, juce::AffineTransform::scale (1.0f / d));
}

// Opens the sheet first and starts learning afterwards, so the learning state is not set up for an
// editor that went away while the sheet was opening.
void PrumaAudioProcessorEditor::learnController (const juce::String& parameterId)
{
    const juce::Component::SafePointer<PrumaAudioProcessorEditor> self (this);
    openControllerSheet();
    if (self != nullptr)
        pluginProcessor.midiLearn.beginLearn (parameterId);
}

tarnel::midi::SheetTheme PrumaAudioProcessorEditor::makeSheetTheme()
{
    tarnel::midi::SheetTheme theme;
    const auto marking = pruma::ui::colours::ink;
    const auto muted = pruma::ui::colours::tickGrey;
    theme.scrim = pruma::ui::colours::sheetScrim;
    theme.panel = pruma::ui::colours::panel.brighter (0.06f);
    theme.fieldFill = pruma::ui::colours::deepFill;
    // The cast selects the overload of withAlpha that takes 0..255; a bare int would be ambiguous
    // with the float one. 0x2e is 46 of 255, about 18 % opaque, and 0x1a is about 10 %.
    theme.edge = marking.withAlpha (static_cast<juce::uint8> (0x2e));
    theme.rule = marking.withAlpha (static_cast<juce::uint8> (0x1a));
    theme.textStrong = marking;
    theme.textNormal = marking.interpolatedWith (muted, 0.45f);
    theme.textMuted = muted;
    // 255 times 0.62 is 158.1, so the alpha becomes 158; jmin keeps it within a byte if the factor
    // is ever raised.
    theme.textDim = muted.withAlpha (static_cast<juce::uint8> (juce::jmin (255, juce::roundToInt (255.0f * 0.62f))));
    theme.title = marking;
    theme.accentBar = pruma::ui::colours::accent;
    theme.accent = pruma::ui::colours::accent;
    theme.cornerRadius = 4.0f;
    theme.underlineThickness = 2.0f;
    theme.minScale = 0.75f;
    return theme;
}

// Ends gestures, closes the other sheet, then makes or reuses the controller sheet and opens it.
// The editor may vanish during the first two steps, hence a test after each.
void PrumaAudioProcessorEditor::openControllerSheet()
{
    const juce::Component::SafePointer<PrumaAudioProcessorEditor> self (this);
    cancelKnobGestures();
    if (self == nullptr)
        return;
    // The two sheets are not shown together: keyPressed asks the controller sheet first, so a
    // shortcut sheet left beneath it would no longer get its Escape.
    if (shortcutSheet != nullptr)
    {
        shortcutSheet->dismiss();
        if (self == nullptr)
            return;
    }
    // Made at the first opening and kept; the theme passed here is only a placeholder, as the real
    // one is assigned on each opening just below.
    if (controllerSheet == nullptr)
        controllerSheet = std::make_unique<tarnel::midi::ControllerSheet> (pluginProcessor.midiLearn, *this, editorSize,
                                                                           tarnel::midi::SheetTheme());
    auto& sheet = *controllerSheet;
    sheet.theme = makeSheetTheme();
    // Clearing the flag before the layout call makes a reused sheet take its fonts anew along with
    // the theme. A sheet without a width has had no layout yet and is left until it gets bounds.
    sheet.fontsApplied = false;
    sheet.styleScrollBars (sheet.viewport.getVerticalScrollBar());
    sheet.styleScrollBars (sheet.deviceViewport.getVerticalScrollBar());
    if (auto* listView = sheet.list.getViewport())
        sheet.styleScrollBars (listView->getVerticalScrollBar());
    if (sheet.getWidth() > 0)
        sheet.resized();
    sheet.list.repaint();
    sheet.repaint();
    sheet.open();
}

//==============================================================================
pruma::ui::PrumaKnob& PrumaAudioProcessorEditor::getKnob (int index) noexcept
{
    // The cases follow knobControls. Any other index, 0 included, gives the Drive knob, so a wrong
    // index does not crash but acts on Drive.
    switch (index)
    {
        case 1:
            return toneKnob;
        case 2:
            return mixKnob;
        case 3:
            return outputKnob;
        default:
            return driveKnob;
    }
}

// Returns null both for an index out of range and for a knob whose parameter was missing.
plexa4::ui::ParameterValueEntry* PrumaAudioProcessorEditor::getValueEntry (int index) const noexcept
{
    return index >= 0 && index < static_cast<int> (valueEntries.size())
               ? valueEntries[static_cast<size_t> (index)].get()
               : nullptr;
}

// Ends each entry's gesture before its editor is closed. Either call may take the editor down, and
// the entries with it, so `entry` must not be used once `self` is null.
void PrumaAudioProcessorEditor::closeValueEntries()
{
    const juce::Component::SafePointer<PrumaAudioProcessorEditor> self (this);
    for (size_t i = 0; i < valueEntries.size(); ++i)
    {
        if (self == nullptr)
            return;
        auto* entry = valueEntries[i].get();
        if (entry == nullptr)
            continue;
        entry->flushGesture();
        if (self == nullptr)
            return;
        entry->closeEditor();
    }
}

// Ends everything the user may be holding: knob gestures first, then the value entries. Called
// before presets are applied and before the controller sheet opens, so a drag in progress does not
// write over the new values.
void PrumaAudioProcessorEditor::cancelKnobGestures()
{
    const juce::Component::SafePointer<PrumaAudioProcessorEditor> self (this);
    for (int i = 0; i < 4; ++i)
    {
        if (self == nullptr)
            return;
        getKnob (i).cancelGesture();
    }
    if (self != nullptr)
        closeValueEntries();
}

// Shows one decimal for percentages and two for decibels. The zero limits are half of the last
// shown digit, so -0.004 dB gives "0.00 dB" and not "-0.00 dB".
juce::String PrumaAudioProcessorEditor::formatValueText (float value, bool percent)
{
    // A value that rounds to zero shows as zero, never as a negative zero.
    if (std::abs (value) < (percent ? 0.05f : 0.005f))
        value = 0.0f;
    return juce::String (value, percent ? 1 : 2) + (percent ? " %" : " dB");
}

// Counterpart of formatValueText with the same choice of unit. The result is passed on as it
// comes, with no range check at this point.
std::optional<float> PrumaAudioProcessorEditor::parseValueText (const juce::String& text, bool percent)
{
    return plexa4::ui::stripUnitSuffix (text, percent ? "%" : "dB");
}

//==============================================================================
std::array<float, 4> PrumaAudioProcessorEditor::readPresetValues() const
{
    // Values are in the parameters' own units, not normalised, and in the order of knobControls.
    // They come from the parameters rather than the sliders; a missing parameter reads as 0.
    std::array<float, 4> values {};
    for (size_t i = 0; i < knobControls.size(); ++i)
        if (const auto* raw = pluginProcessor.parameters.getRawParameterValue (knobControls[i].id))
            values[i] = raw->load();
    return values;
}

// Decides what the preset button says. It first takes in a state restored by the host, then looks
// for a matching starting point, then checks that a shown user preset still holds. It runs on knob
// changes, after presets are applied and from animateFrame.
void PrumaAudioProcessorEditor::refreshPresetName()
{
    const auto restoreCount = pluginProcessor.stateRestoreCount.load();
    if (! restoreCountSeen || restoreCount != seenRestoreCount)
    {
        // Noted before the calls below, so a refresh set off by one of them would not handle the
        // same restore twice. The flag makes the first call of a new editor count as a restore,
        // whatever the counter says.
        restoreCountSeen = true;
        seenRestoreCount = restoreCount;
        userPresetMenu.refreshShownPreset();
        const auto restoredName = pluginProcessor.shownPreset.read().userPreset;
        // A restored name is kept only while the values still belong to it; the current values
        // then become the baseline for the exact comparison further down. Otherwise the name is
        // dropped from the menu too.
        if (restoredName.isNotEmpty() && pluginProcessor.userPresetValuesUnchanged())
        {
            shownUserPreset = restoredName;
            userPresetSnapshot = readPresetValues();
        }
        else
        {
            if (restoredName.isNotEmpty())
                userPresetMenu.clearShownPreset();
            shownUserPreset = {};
        }
    }

    const auto d = static_cast<float> (driveKnob.getValue());
    const auto t = static_cast<float> (toneKnob.getValue());
    const auto m = static_cast<float> (mixKnob.getValue());
    const auto o = static_cast<float> (outputKnob.getValue());

    startingPointIndex = -1;
    for (int i = 0; i < pruma::numStartingPoints; ++i)
    {
        const auto& row = pruma::startingPoints[static_cast<size_t> (i)];
        // The limits are just over half of the last shown digit, so a match means the knobs read
        // the same as the row. With a row at Drive 20, a value of 20.04 shows as 20.0 and matches,
        // while 20.06 shows as 20.1 and does not.
        if (std::abs (d - row.drive) < 0.051f && std::abs (t - row.tone) < 0.0051f && std::abs (m - row.mix) < 0.051f
            && std::abs (o - row.output) < 0.0051f)
        {
            startingPointIndex = i;
            // The first matching row wins, so of two rows with the same values the later one is
            // never named.
            break;
        }
    }

    // These are the defaults named in the tooltips: Drive 20 %, Tone 0 dB, Mix 100 %, Output 0 dB.
    // They only decide between "Default" and "Custom" when no starting point matches.
    const auto isDefault =
        std::abs (static_cast<double> (d) - 20.0) < 0.051 && std::abs (static_cast<double> (t)) < 0.0051
        && std::abs (static_cast<double> (m) - 100.0) < 0.051 && std::abs (static_cast<double> (o)) < 0.0051;

    if (shownUserPreset.isNotEmpty())
    {
        const auto now = readPresetValues();
        for (size_t i = 0; i < now.size(); ++i)
        {
            // Exact comparison on purpose: NaN never matches, and a knob moved back is still "moved".
            if (! (now[i] == userPresetSnapshot[i]))
            {
                shownUserPreset = {};
                // The processor's record is cleared as well; a newly opened editor reads the name
                // from there.
                pluginProcessor.shownPreset.clearUserPreset();
                break;
            }
        }
    }

    // A user preset comes before a starting point, so a saved preset with the same values as a
    // built-in row keeps its own name.
    juce::String text;
    if (shownUserPreset.isNotEmpty())
        text = shownUserPreset;
    else if (startingPointIndex >= 0)
        text = pruma::startingPoints[static_cast<size_t> (startingPointIndex)].name;
    else
        text = isDefault ? "Default" : "Custom";

    // This runs on every animated frame while a user preset is shown, so the button is touched
    // only when its text changes.
    if (presetButton.getButtonText() != text)
        presetButton.setButtonText (text);
}

// Called before new values are applied. Each knob change runs refreshPresetName, and with the name
// already empty it does not compare half-applied values with the old snapshot.
void PrumaAudioProcessorEditor::clearShownUserPreset()
{
    userPresetMenu.clearShownPreset();
    shownUserPreset = {};
}

void PrumaAudioProcessorEditor::stepStartingPoint (int direction)
{
    const juce::Component::SafePointer<PrumaAudioProcessorEditor> self (this);
    cancelKnobGestures();
    if (self == nullptr)
        return;
    clearShownUserPreset();

    // Copied before the values are applied, because the knob callbacks rewrite startingPointIndex
    // during that call.
    const auto i = startingPointIndex;
    int target = 0;
    // With no matching row, forward starts at the first and backward at the last. Otherwise the
    // index wraps round; the added count minus one avoids a negative remainder, so with six rows
    // going back from 0 gives (0 + 5) % 6 = 5.
    if (i < 0 || i >= pruma::numStartingPoints)
        target = direction < 0 ? pruma::numStartingPoints - 1 : 0;
    else
        target = direction < 0 ? (i + pruma::numStartingPoints - 1) % pruma::numStartingPoints
                               : (i + 1) % pruma::numStartingPoints;

    pruma::applyStartingPoint (pluginProcessor.parameters, target);
    // Needed even though the knobs refresh the name themselves: if the new row equals the current
    // values no knob moves, and the dropped user preset would stay on the button.
    if (self != nullptr)
        refreshPresetName();
}

void PrumaAudioProcessorEditor::showPresetMenu()
{
    const juce::Component::SafePointer<PrumaAudioProcessorEditor> self (this);
    juce::PopupMenu menu;
    menu.setLookAndFeel (&look); // a menu takes no look from its button; its submenus take the menu's
    menu.addSectionHeader ("STARTING POINTS");
    buildStartingPoints (menu);
    // Read by the P shortcut to avoid a second menu. The callback also runs for a dismissed menu,
    // so the flag is cleared in both cases.
    presetMenuOpen = true;
    menu.showMenuAsync (juce::PopupMenu::Options()
                            .withTargetComponent (&presetButton)
                            .withParentComponent (this)
                            .withMinimumWidth (presetButton.getWidth()),
                        [self] (int id)
                        {
                            // The menu answers later, when the editor may already be closed.
                            if (self == nullptr)
                                return;
                            self->presetMenuOpen = false;
                            self->handlePresetMenuResult (id);
                        });
}

// Fills both the preset menu and the submenu in the options. The starting points act through their
// own actions; the user section works by ids, so the callback of either menu must pass its id to
// handlePresetMenuResult.
void PrumaAudioProcessorEditor::buildStartingPoints (juce::PopupMenu& menu)
{
    const juce::Component::SafePointer<PrumaAudioProcessorEditor> self (this);
    for (int i = 0; i < pruma::numStartingPoints; ++i)
    {
        juce::PopupMenu::Item item (pruma::startingPoints[static_cast<size_t> (i)].name);
        // No row is ticked while a user preset is shown, even if the values are the same; the tick
        // thus agrees with the name on the button.
        item.setTicked (i == startingPointIndex && shownUserPreset.isEmpty());
        item.setAction (
            [self, i]
            {
                if (self == nullptr)
                    return;
                // The same order as in stepStartingPoint: end gestures, drop the user preset,
                // apply, refresh.
                self->cancelKnobGestures();
                if (self == nullptr)
                    return;
                self->clearShownUserPreset();
                pruma::applyStartingPoint (self->pluginProcessor.parameters, i);
                if (self != nullptr)
                    self->refreshPresetName();
            });
        menu.addItem (std::move (item));
    }
    userPresetMenu.addUserSection (menu);
}

void PrumaAudioProcessorEditor::handlePresetMenuResult (int id)
{
    // Only the user section carries ids; a dismissed menu gives 0.
    if (id < tarnel::presets::UserPresetMenu::firstId || id > tarnel::presets::UserPresetMenu::lastId)
        return;
    const juce::Component::SafePointer<PrumaAudioProcessorEditor> self (this);
    cancelKnobGestures();
    if (self != nullptr)
        userPresetMenu.handleMenuResult (id);
}

// Takes the current name and values as the new baseline after a user preset was loaded or the
// stored ones changed. The closing refresh then finds the values equal and shows the name.
void PrumaAudioProcessorEditor::snapshotUserPreset()
{
    shownUserPreset = userPresetMenu.getShownName();
    userPresetSnapshot = readPresetValues();
    if (shownUserPreset.isNotEmpty())
    {
        pluginProcessor.shownPreset.setUserPreset (shownUserPreset);
        // Stores the values beside the name in the processor; after a restore, refreshPresetName
        // asks userPresetValuesUnchanged whether the name may still be shown.
        pluginProcessor.captureUserPresetValues();
    }
    else
    {
        pluginProcessor.shownPreset.clearUserPreset();
    }
    refreshPresetName();
}

//==============================================================================
void PrumaAudioProcessorEditor::fillShortcuts()
{
    // addKey rows both appear in the sheet and run through shortcuts.invoke. The addRow lines are
    // text only: their behaviour lives in keyPressed, feelFor and the value entries, and has to be
    // kept in step by hand.
    shortcuts.addMouseGestures();
    shortcuts.setSection ("PRUMA");
    shortcuts.addKey (juce::KeyPress ('a'), "Toggle AUTO loudness match",
                      [this] { toggleParameter (pruma::ids::autoGain); });
    shortcuts.addKey (juce::KeyPress ('b'), "Toggle POWER (honest bypass)",
                      [this] { toggleParameter (pruma::ids::power); });
    shortcuts.addKey (juce::KeyPress ('p'), "Open the starting points menu",
                      [this]
                      {
                          if (! presetMenuOpen)
                              showPresetMenu();
                      });
    shortcuts.addKey (juce::KeyPress ('o'), "Open the options menu", [this] { showOptionsMenu(); });
    shortcuts.addKey (juce::KeyPress ('['), "Previous starting point", [this] { stepStartingPoint (-1); });
    shortcuts.addKey (juce::KeyPress (']'), "Next starting point", [this] { stepStartingPoint (+1); });

    shortcuts.addRow ({}, "?", "Open this shortcut sheet", {});
    shortcuts.addRow ({}, "ESC", "Close this sheet", {});
    shortcuts.addRow ({}, "Wheel on Drive, Mix", "Step 5 %; SHIFT = 1 %", {});
    shortcuts.addRow ({}, "Wheel on Tone, Output", "Step 0.5 dB; SHIFT = 0.1 dB", {});
    shortcuts.addRow ({}, "Double-click a knob", "Reset: Drive 20 %, Mix 100 %, Tone and Output 0 dB", {});
    shortcuts.addRow ({}, "Click a value / ENTER", "Type an exact value; ESC cancels", {});
    shortcuts.addRow ({}, "Fine gestures", "The precision readouts show sub-frame changes", {});
}

// Goes from the innermost layer outwards: a text field, the controller sheet, the shortcut sheet,
// then the editor's shortcuts. Returning true means the key is used up; false lets it travel on.
bool PrumaAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    // A text field being edited gets its keys, whatever they are.
    if (dynamic_cast<juce::TextEditor*> (juce::Component::getCurrentlyFocusedComponent()) != nullptr)
        return false;

    if (controllerSheet != nullptr && controllerSheet->isVisible())
    {
        if (key == juce::KeyPress (juce::KeyPress::escapeKey))
        {
            controllerSheet->close();
            return true;
        }
        // An open controller sheet swallows every other key, so no shortcut runs behind it. Tab is
        // let through to keep moving the focus between controls.
        return key.getKeyCode() != juce::KeyPress::tabKey;
    }

    if (shortcutSheet != nullptr && shortcutSheet->isVisible())
    {
        if (key.getKeyCode() == juce::KeyPress::escapeKey)
        {
            shortcutSheet->dismiss();
            return true;
        }
        // No shortcut runs behind this sheet either, but its unused keys are passed on instead of
        // being swallowed.
        return false;
    }

    // Compares the typed character, not the key code, because the question mark sits on different
    // keys in different keyboard layouts.
    if (key.getTextCharacter() == '?')
    {
        openShortcutSheet();
        return true;
    }

    return shortcuts.invoke (key);
}

// Flips a switch the way a click would: the begin and end calls frame the change as one gesture
// for the host, and the button follows through its attachment. The value is normalised; exactly
// 0.5 counts as off and becomes 1.
void PrumaAudioProcessorEditor::toggleParameter (const juce::String& parameterId)
{
    auto* parameter = pluginProcessor.parameters.getParameter (parameterId);
    if (parameter == nullptr)
        return;
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost (parameter->getValue() > 0.5f ? 0.0f : 1.0f);
    parameter->endChangeGesture();
}

void PrumaAudioProcessorEditor::openShortcutSheet()
{
    if (shortcutSheet == nullptr)
    {
        shortcutSheet = std::make_unique<plexa4::ui::ShortcutSheet>();
        addChildComponent (*shortcutSheet);
    }
    // resized does not lay out this sheet, so it gets the editor's current size on each opening.
    // The direct resized call lets new rows take effect when the size is the same as before.
    shortcutSheet->setBounds (getLocalBounds());
    shortcutSheet->setRows (shortcuts.getRows());
    if (shortcutSheet->getWidth() > 0)
        shortcutSheet->resized();
    shortcutSheet->setVisible (true);
    // Focus can only go to a sheet on screen; an editor not shown yet gets it when the sheet is clicked.
    const auto showing = shortcutSheet->isShowing();
    shortcutSheet->toFront (showing);
    if (showing)
        shortcutSheet->grabKeyboardFocus();
}

// Built anew for each opening, so the ticks show the state at that moment. Its actions run later
// and therefore go through `self`.
juce::PopupMenu PrumaAudioProcessorEditor::buildOptionsMenu()
{
    const juce::Component::SafePointer<PrumaAudioProcessorEditor> self (this);
    const auto* incal = pluginProcessor.parameters.getRawParameterValue (pruma::ids::incal);
    // A missing trim reads as its default, 0 dB.
    const auto current = incal != nullptr ? incal->load() : 0.0f;

    juce::PopupMenu trim;
    for (const auto decibels : { -6, -3, 0, 3, 6 })
    {
        juce::PopupMenu::Item item ((decibels > 0 ? "+" : "") + juce::String (decibels) + " dB");
        // The choices lie 3 dB apart, so a window of half a decibel ticks at most one: 2.7 ticks
        // "+3 dB", and 1.5 ticks none.
        item.setTicked (std::abs (current - static_cast<float> (decibels)) < 0.5f);
        item.setAction (
            [self, decibels]
            {
                if (self != nullptr)
                    self->setInputCalibration (static_cast<float> (decibels));
            });
        trim.addItem (std::move (item));
    }

    juce::PopupMenu menu;
    updateNotice.addToMenu (menu);
    menu.addSectionHeader ("INPUT CALIBRATION");
    menu.addSubMenu ("Character trim", trim);
    menu.addSeparator();

    juce::PopupMenu startingPointsMenu;
    buildStartingPoints (startingPointsMenu);
    menu.addSectionHeader ("PRESETS");
    menu.addSubMenu ("Starting points", startingPointsMenu);
    menu.addItem ("Controller...",
                  [self]
                  {
                      if (self != nullptr)
                          self->openControllerSheet();
                  });

    tooltipHost.addOptionsSection (menu, true);
    // Takes effect at once; animateFrame sets the same two intervals from the stored setting on
    // each call, so the numbers must agree in both places.
    tooltipHost.addReduceEffectsOption (menu,
                                        [self] (bool on)
                                        {
                                            if (self != nullptr)
                                                self->frameInterval = on ? 0.03 : 0.0125;
                                        });
    tooltipHost.addShortcutsItem (menu,
                                  [self]
                                  {
                                      if (self != nullptr)
                                          self->openShortcutSheet();
                                  });
    return menu;
}

void PrumaAudioProcessorEditor::showOptionsMenu()
{
    const juce::Component::SafePointer<PrumaAudioProcessorEditor> self (this);
    auto menu = buildOptionsMenu();
    menu.setLookAndFeel (&look); // a menu takes no look from its button; its submenus take the menu's
    // The starting points submenu contains the user presets, so the chosen id is handled just as
    // in the preset menu.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&optionsButton).withParentComponent (this),
                        [self] (int id)
                        {
                            if (self != nullptr)
                                self->handlePresetMenuResult (id);
                        });
}

void PrumaAudioProcessorEditor::setInputCalibration (float decibels)
{
    auto* parameter = pluginProcessor.parameters.getParameter (pruma::ids::incal);
    if (parameter == nullptr)
        return;
    const auto& range = parameter->getNormalisableRange();
    parameter->beginChangeGesture();
    // The host expects a value in 0..1, so the decibels are snapped to a legal step first and then
    // normalised.
    parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (decibels)));
    parameter->endChangeGesture();
}

// Design-unit rectangles scaled like the rest of the layout: at a = 1.5 the first becomes x 51, y
// 60, 345 wide and 114 high. They do not follow the numbers in resized by themselves, so moving a
// control there may call for a change here.
std::vector<plexa4::ui::detail::Avoid> PrumaAudioProcessorEditor::tooltipAvoidAreas() const
{
    const auto a = static_cast<float> (getWidth()) / static_cast<float> (faceWidth);
    const auto area = [a] (float x, float y, float w, float h) { return juce::Rectangle<float> (x, y, w, h) * a; };
    return { { area (34.0f, 40.0f, 230.0f, 76.0f), 3.0f },
             { area (520.0f, 22.0f, 156.0f, 34.0f), 1.5f },
             { area (378.0f, 257.0f, 315.0f, 88.0f), 2.0f },
             { area (460.0f, 392.0f, 130.0f, 18.0f), 1.5f } };
}

//==============================================================================
void PrumaAudioProcessorEditor::animateFrame (double now)
{
    const auto reduced = settings.getBool (plexa4::ui::SharedSettings::reduceVisualEffectsKey, false);
    // Limits the work per second, whatever the display rate. With 0.0125 s a 60 Hz display uses
    // each frame and a 120 Hz one every second frame; the reduced setting of 0.03 s uses every
    // second frame at 60 Hz.
    frameInterval = reduced ? 0.03 : 0.0125;

    // One rule for "no earlier frame" in both stamps: a clock may start at 0.
    if (lastFrameTime >= 0.0 && now - lastFrameTime < frameInterval)
        return;
    lastFrameTime = now;

    // The first frame counts as 16 ms. Later steps are held between 1 ms and 100 ms, so a long
    // pause, such as a hidden window, does not enter the smoothing at full length.
    const auto dt = lastTickTime >= 0.0 ? juce::jlimit (0.001, 0.1, now - lastTickTime) : 0.016;
    lastTickTime = now;

    // A restored state can leave all knobs where they were, in which case no onValueChange
    // arrives. The counter catches that, and a shown user preset is checked against its parameters
    // on each frame.
    if (shownUserPreset.isNotEmpty() || pluginProcessor.stateRestoreCount.load() != seenRestoreCount)
        refreshPresetName();

    const auto heat = pluginProcessor.heat.load();
    // Maps the level on a logarithmic scale: about 0.0025 or less gives 0, about 0.4 or more gives
    // 1, and 0.03 lands near 0.49. The lower limit of 1.0e-4 keeps log10 away from zero.
    const auto target = juce::jlimit (0.0f, 1.0f, (std::log10 (std::max (1.0e-4f, heat)) + 2.6f) / 2.2f);
    // The glow rises fast and fades slowly: a 16 ms frame covers about 36 % of the way up but only
    // 4 % of the way down. Capping at 1 prevents overshoot after a long frame.
    const auto step =
        static_cast<float> (target > coalRing.heat ? std::min (1.0, dt / 0.045) : std::min (1.0, dt / 0.4));
    coalRing.heat += (target - coalRing.heat) * step;
    // The value feeds into its own next step, so one NaN or infinity would stay for good if it
    // were not reset.
    if (! std::isfinite (coalRing.heat))
        coalRing.heat = 0.0f;

    // The glow has 21 steps, and the ring is told only when the step changes, which saves work
    // while the heat barely moves: 0.49 gives 9.8 and so level 10.
    const auto level = juce::jlimit (0, 20, static_cast<int> (std::lround (coalRing.heat * 20.0f)));
    if (level != coalRing.level)
        coalRing.showLevel (level);

    (void) pruma::ui::readPeakDb (pluginProcessor.inputPeakHold, lastInputDb);
    (void) pruma::ui::readPeakDb (pluginProcessor.outputPeakHold, lastOutputDb);

    const auto powerOn = pruma::ui::switchIsOn (rawPower, true);
    const auto autoOn = pruma::ui::switchIsOn (rawAuto, true);

    // Smooths a level towards its clamped target, with 25 ms up and 600 ms down. A 16 ms frame
    // covers about 47 % of a rise and 2.6 % of a fall. The exponential makes two short frames add
    // up to one long one, so the motion does not depend on the display rate.
    const auto follow = [dt] (float current, float levelDb)
    {
        const auto targetDb =
            juce::jlimit (pruma::ui::SignalReadout::floorDb, pruma::ui::SignalReadout::ceilingDb, levelDb);
        const auto timeConstant = targetDb > current ? 0.025 : 0.6;
        return current + (targetDb - current) * static_cast<float> (1.0 - std::exp (-dt / timeConstant));
    };
    readout.inDb = follow (readout.inDb, lastInputDb);
    readout.outDb = follow (readout.outDb, lastOutputDb);

    (void) readout.show (pruma::ui::tenthsForLevel (readout.inDb), pruma::ui::tenthsForLevel (readout.outDb), powerOn,
                         autoOn);
}
