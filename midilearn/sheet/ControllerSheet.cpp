/*
 * Builds the overlay that maps hardware controllers, opens and closes it, keeps the keyboard focus
 * inside it and puts a computed layout on its parts. Tables of member pointers supply the texts,
 * and the constructor wires the callbacks. open() loads parameters and engine state, shows the
 * sheet, then listens for focus and keys on the editor and starts the timer; close() undoes those
 * last steps. Calls that may end with the sheet deleted are followed by a SafePointer check before
 * its members are used again. resized() sets the scale first, because the widths handed to
 * SheetLayout are measured at it.
 */
#include "midilearn/sheet/ControllerSheet.h"

#include "midilearn/sheet/ControllerSheetRow.h"
#include "uikit/FeelSlider.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace tarnel::midi
{
namespace
{
// Walks the tree depth first, a component before its children, so a slider nested inside another
// is found too. The result holds SafePointers because the caller runs code between entries that
// may delete some of the sliders.
void collectFeelSliders (juce::Component& c, std::vector<juce::Component::SafePointer<plexa4::ui::FeelSlider>>& out)
{
    if (auto* slider = dynamic_cast<plexa4::ui::FeelSlider*> (&c))
        out.emplace_back (slider);
    for (auto* child : c.getChildren())
        collectFeelSliders (*child, out);
}

// The texts are UTF-8. Where a digit follows an escaped dash, the string breaks: the digit would join the escape.

/** A word of the sheet: its text, its tooltip and, where it differs from the text, its accessible title. */
struct WordText
{
    // A pointer to member, not an object: the table is constexpr and shared by all sheets, and the
    // constructor resolves it with this->*.
    ControllerWord ControllerSheet::*word;
    const char* text;
    const char* tooltip;
    // Null leaves the title alone. The word "14" needs one because the bare number says little
    // when read aloud; it is announced as "14-bit".
    const char* title;
};

constexpr WordText wordTexts[] = {
    { &ControllerSheet::closeWord, "Close", "CLOSE \xe2\x80\x94 return to the plugin; Esc or click outside also closes",
      nullptr },
    { &ControllerSheet::cancelLearnWord, "Cancel learn",
      "CANCEL LEARN \xe2\x80\x94 stop listening for a new controller assignment", nullptr },
    { &ControllerSheet::rescanWord, "Rescan", "RESCAN \xe2\x80\x94 find MIDI devices connected to this computer",
      nullptr },
    { &ControllerSheet::highResWord, "14",
      "14-BIT \xe2\x80\x94 a pair of CCs for fine control: this CC carries the coarse value and CC+32 the fine one "
      "(shown in the list as 1+33)",
      "14-bit" },
    { &ControllerSheet::lowResWord, "7",
      "7-BIT \xe2\x80\x94 one ordinary CC, 128 steps; what most knobs and faders send", nullptr },
    { &ControllerSheet::followWord, "Follow",
      "FOLLOW \xe2\x80\x94 the control follows the button: on while held or above the middle, off below", nullptr },
    { &ControllerSheet::toggleWord, "Toggle",
      "TOGGLE \xe2\x80\x94 each 7-bit button press switches Off/On; release does not switch; range is unused and "
      "kept for toggle-off mode",
      nullptr },
    { &ControllerSheet::applyWord, "Apply", "APPLY \xe2\x80\x94 save these mapping settings in this session", nullptr },
    { &ControllerSheet::saveDefaultWord, "Save as default for new instances",
      "DEFAULT \xe2\x80\x94 copy these mappings for new instances on this machine", nullptr },
    { &ControllerSheet::clearDefaultWord, "Clear default",
      "CLEAR DEFAULT \xe2\x80\x94 new instances start without mappings; this session is unchanged", nullptr },
};

/** A text field of the sheet: its accessible title, its tooltip and what may be typed (no limit at 0). */
struct FieldText
{
    juce::TextEditor ControllerSheet::*field;
    const char* title;
    const char* tooltip;
    int maxLength;
    // Read only when maxLength is above 0, so the search field's empty string is not applied as a
    // restriction.
    const char* allowed;
};

constexpr FieldText fieldTexts[] = {
    { &ControllerSheet::searchField, "Find a control",
      "FIND A CONTROL \xe2\x80\x94 filters controls by name; type to search", 0, "" },
    { &ControllerSheet::ccField, "CC number",
      "CC \xe2\x80\x94 0\xe2\x80\x93"
      "119 except 6, 38 and 96\xe2\x80\x93"
      "101; 14-bit uses 0\xe2\x80\x93"
      "31 plus CC+32. RPN/NRPN and channel-mode CCs 120\xe2\x80\x93"
      "127 are not supported",
      3, "0123456789" },
    { &ControllerSheet::channelField, "MIDI channel",
      "CHANNEL \xe2\x80\x94 1\xe2\x80\x93"
      "16, or 0 for any channel",
      2, "0123456789" },
    { &ControllerSheet::fromField, "Range start",
      "FROM \xe2\x80\x94 start of parameter travel; 0\xe2\x80\x93"
      "100%, may exceed To for reversal; unused in toggle mode",
      7, "0123456789." },
    { &ControllerSheet::toField, "Range end",
      "TO \xe2\x80\x94 end of parameter travel; 0\xe2\x80\x93"
      "100%, may precede From for reversal; unused in toggle mode",
      7, "0123456789." },
};

/** What the sheet and its list announce and show as their tooltip. */
struct PartText
{
    const char* title;
    const char* description;
    const char* tooltip;
};

constexpr PartText sheetText { "Controller", "Map a hardware controller and choose the window size",
                               "CONTROLLER \xe2\x80\x94 map hardware controls; Esc or click outside closes" };
constexpr PartText listText { "Controls", "Arrow keys select a control; Return learns it; Delete removes its mapping",
                              "CONTROLS \xe2\x80\x94 arrows select; Return learns; Delete removes a mapping" };

// A template because the sheet and the list box share no base class that has both the title and
// the tooltip setters. Title and description become juce::String directly and so have to stay
// ASCII, while the tooltip goes through utf8() and may hold dashes.
template <typename Part>
void applyText (Part& part, const PartText& text)
{
    part.setTitle (text.title);
    part.setDescription (text.description);
    part.setTooltip (utf8 (text.tooltip));
}
} // namespace

void ControllerSheet::Body::paint (juce::Graphics& g) { sheet->paintBody (g); }

void ControllerSheet::Body::focusOfChildComponentChanged (FocusChangeType)
{
    // The focus may just as well have left the body. revealComponent ignores a component that is
    // not inside the body, so no test is needed here.
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        sheet->revealComponent (focused);
}

ControllerSheet::ControllerSheet (MidiLearn& engine, juce::AudioProcessorEditor& ed, plexa4::ui::EditorSize& size,
                                  SheetTheme newTheme)
    : learn (engine), editor (ed), editorSize (size), theme (std::move (newTheme))
{
    for (const auto& w : wordTexts)
    {
        auto& word = this->*w.word;
        word.setWord (w.text, utf8 (w.tooltip));
        if (w.title != nullptr)
            word.setTitle (w.title);
        // Points at the sheet's own member, not at the constructor's argument, which has been
        // moved from. A new scale written by resized() is therefore seen by the words without
        // handing it to them again.
        word.theme = &theme;
    }
    for (auto* w : { &clearDefaultWord, &saveDefaultWord, &applyWord, &rescanWord, &closeWord })
        w->justification = juce::Justification::centredRight;
    for (auto* w : { &clearDefaultWord, &saveDefaultWord, &rescanWord })
        w->secondary = true;
    // Of the two pairs, 14 and Toggle hold the state and flip by themselves on a click. Their
    // partners 7 and Follow do not; syncWordPairs derives their state from these two.
    highResWord.setClickingTogglesState (true);
    toggleWord.setClickingTogglesState (true);

    addAndMakeVisible (viewport);
    initialiseViewport (viewport, body);
    addAndMakeVisible (closeWord);
    body.addChildComponent (cancelLearnWord);
    body.addAndMakeVisible (rescanWord);
    body.addAndMakeVisible (deviceViewport);
    initialiseViewport (deviceViewport, deviceList);

    applyText (*this, sheetText);
    // The sheet takes focus itself, so keys reach keyPressed even when none of its parts is
    // focused.
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);

    for (const auto& f : fieldTexts)
    {
        auto& field = this->*f.field;
        initialiseField (field, utf8 (f.tooltip), f.title);
        if (f.maxLength > 0)
            field.setInputRestrictions (f.maxLength, f.allowed);
    }
    searchField.onTextChange = [this] { rebuildRows(); };
    for (auto* f : { &ccField, &channelField, &fromField, &toField })
        f->onReturnKey = [this] { applyEdits(); };

    body.addAndMakeVisible (list);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.setRowHeight (32);
    applyText (list, listText);
    list.setWantsKeyboardFocus (true);
    if (auto* v = list.getViewport())
    {
        v->setScrollBarThickness (6);
        styleScrollBars (v->getVerticalScrollBar());
    }

    for (auto* w :
         { &highResWord, &toggleWord, &lowResWord, &followWord, &applyWord, &saveDefaultWord, &clearDefaultWord })
        body.addAndMakeVisible (*w);

    closeWord.onClick = [this] { close(); };
    cancelLearnWord.onClick = [this]
    {
        // Cancelling may end with the sheet deleted, so the sheet is touched again only through
        // this pointer. The refresh then shows the result without waiting for the next timer tick.
        const SafePointer<ControllerSheet> self (this);
        learn.cancelLearn();
        if (self != nullptr)
            refresh (false);
    };
    rescanWord.onClick = [this] { rescan(); };
    highResWord.onClick = [this] { onHighResClicked(); };
    lowResWord.onClick = [this] { onLowResClicked(); };
    toggleWord.onClick = [this] { onToggleClicked(); };
    followWord.onClick = [this] { onFollowClicked(); };
    applyWord.onClick = [this] { applyEdits(); };
    saveDefaultWord.onClick = [this] { saveDefault(); };
    clearDefaultWord.onClick = [this] { clearDefault(); };

    updateSizeChoices();
    setEditingEnabled (false);
    setVisible (false);
}

// Undoes open() even when the sheet is destroyed while showing. The desktop and the editor's parts
// hold plain pointers to the sheet and its key listener, so both registrations have to go before
// the members do. Where close() has already run, these steps find nothing to remove.
ControllerSheet::~ControllerSheet()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    watchKeysUnderneath (false);
    stopTimer();
    // Whether or not the sheet still shows: a learn left running would bind the next controller moved,
    // with nobody watching.
    if (learn.learningParameterId.isNotEmpty())
        learn.cancelLearn();
    // Detaches the list while the sheet is still whole: the sheet is its model, and the list must
    // not ask it for rows while it is being taken apart.
    list.setModel (nullptr);
}

void ControllerSheet::initialiseField (juce::TextEditor& field, const juce::String& tooltip, const juce::String& title)
{
    body.addAndMakeVisible (field);
    plexa4::ui::setAccessibleText (field, title, tooltip);
    field.setWantsKeyboardFocus (true);
    field.setTooltip (tooltip);
    field.setColour (juce::TextEditor::shadowColourId, juce::Colours::transparentBlack);
    field.setJustification (juce::Justification::centredLeft);
    // A juce::TextEditor consumes Escape by default, so the sheet's keyPressed would not see it
    // while the user types in a field.
    field.onEscapeKey = [this] { close(); };
}

void ControllerSheet::initialiseViewport (juce::Viewport& view, juce::Component& viewed)
{
    // False leaves ownership with the sheet: both viewed components are its members, and a
    // viewport that deleted them would destroy them twice.
    view.setViewedComponent (&viewed, false);
    view.setScrollBarsShown (true, false);
    view.setScrollBarThickness (6);
    styleScrollBars (view.getVerticalScrollBar());
    // A scrolling frame draws no focus of its own; Tab goes to the parts inside, which scroll into view
    // when focused.
    view.setWantsKeyboardFocus (false);
}

void ControllerSheet::styleScrollBars (juce::ScrollBar& bar)
{
    // 0x8c is 140 of 255, so the thumb is drawn at about 55 % opacity over a transparent track.
    bar.setColour (juce::ScrollBar::thumbColourId, theme.textDim.withAlpha (static_cast<juce::uint8> (0x8c)));
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
}

//==============================================================================
void ControllerSheet::open()
{
    const SafePointer<ControllerSheet> self (this);
    std::vector<SafePointer<plexa4::ui::FeelSlider>> sliders;
    // Step gestures are ended before the sheet covers the sliders. The list is gathered first
    // because ending one may change the component tree that the walk goes through.
    collectFeelSliders (editor, sliders);
    for (auto& s : sliders)
    {
        if (self == nullptr)
            return;
        // A slider may have gone while an earlier one ended its gesture.
        if (s != nullptr)
            s->endStepGesture();
    }
    if (self == nullptr)
        return;

    // Attaches on the first opening; later ones find the parent already set, since close() hides
    // the sheet without removing it. The sheet is added hidden and stays so until everything is
    // loaded.
    if (getParentComponent() == nullptr)
        editor.addChildComponent (this);
    setBounds (0, 0, editor.getWidth(), editor.getHeight());
    if (self == nullptr)
        return;

    controls.clear();
    // Offers the automatable parameters that have an ID, which mappings are keyed by. A parameter
    // that is not a RangedAudioParameter is skipped, and with no processor the list stays empty.
    if (auto* processor = editor.getAudioProcessor())
        for (auto* p : processor->getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (p);
                ranged != nullptr && ranged->isAutomatable())
                controls.push_back ({ ranged->getParameterID(), ranged->getName (128) });

    hasDefault = learn.hasSavedDefault();
    learn.refreshDevices();
    if (self == nullptr)
        return;
    reconcileDeviceWords (learn.devices);
    if (self == nullptr)
        return;
    notice.clear();
    // Emptied before the forced refresh below, which reloads the rows, so that a search from the
    // last opening does not filter the new list.
    searchField.clear();
    searchField.repaint();
    viewport.setViewPosition (0, 0);

    refresh (true);
    if (self == nullptr)
        return;
    // When a learn is already running, its control is selected so that the user sees which one is
    // waiting for a controller.
    if (learningId.isNotEmpty())
        selectControl (learningId);
    if (self == nullptr)
        return;
    updateSizeChoices();
    if (self == nullptr)
        return;
    syncSizeWords();
    if (self == nullptr)
        return;
    // The selection kept from the last opening scrolled the body to its row; the sheet still opens at its
    // top, unless a learn already running has its row to show. The device list starts at its top as well
    // (its old position may be one of another scale, between rows), with the chosen input in view.
    if (learningId.isEmpty())
        viewport.setViewPosition (0, 0);
    deviceViewport.setViewPosition (0, 0);
    // A word that is toggled on marks a chosen input. Its bounds are relative to deviceList, the
    // viewport's content, which is the space scrollIntoView expects.
    for (auto& word : deviceWords)
        if (word->getToggleState())
            scrollIntoView (deviceViewport, word->getBounds());

    setVisible (true);
    // False brings the sheet forward without taking focus; that is done below, once the listeners
    // are in place and only if the sheet is on screen.
    toFront (false);
    if (self == nullptr)
        return;
    juce::Desktop::getInstance().addFocusChangeListener (this);
    watchKeysUnderneath (true);
    // An editor that is not on screen (a host about to show it) has no focus to give.
    if (isShowing())
        grabKeyboardFocus();
    if (self != nullptr)
        startTimer (100);
}

// The order matters: the focus and key listeners come off before the editor gets the focus back,
// since they exist to pull it away from there. Cancelling the learn and hiding the sheet may both
// delete it, hence a check after each.
void ControllerSheet::close()
{
    const SafePointer<ControllerSheet> self (this);
    stopTimer();
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    watchKeysUnderneath (false);
    learn.cancelLearn();
    if (self == nullptr)
        return;
    setVisible (false);
    if (self != nullptr && editor.isShowing())
        editor.grabKeyboardFocus();
}

void ControllerSheet::globalFocusChanged (juce::Component* focused)
{
    // Keys on a knob hidden behind the sheet would move it, and Tab from there walks the editor.
    if (focused != nullptr && isShowing() && (focused == &editor || editor.isParentOf (focused)) && focused != this
        && ! isParentOf (focused))
    {
        grabKeyboardFocus();
        return;
    }
    if (isShowing())
        body.repaint (listHeaderArea); // the list's focus mark comes or goes
}

void ControllerSheet::watchKeysUnderneath (bool watch)
{
    // Removal comes first whatever is asked, so calling this twice with true does not register the
    // listener twice. Parts deleted since then have become null pointers and are skipped.
    for (auto& part : watchedUnderneath)
        if (part != nullptr)
            part->removeKeyListener (&keysUnderneath);
    watchedUnderneath.clear();
    if (! watch)
        return;

    // Every part, not only the focusable ones of the moment: any of them may be handed the focus.
    std::function<void (juce::Component&)> add = [&] (juce::Component& c)
    {
        // The sheet is itself a child of the editor. Stopping here leaves out the sheet and
        // everything below it, so its own fields keep their keys.
        if (&c == this)
            return;
        // JUCE asks a component's key listeners before its own keyPressed, which lets the listener
        // take a key before a focused knob acts on it.
        c.addKeyListener (&keysUnderneath);
        watchedUnderneath.emplace_back (&c);
        for (auto* child : c.getChildren())
            add (*child);
    };
    for (auto* child : editor.getChildren())
        add (*child);
}

bool ControllerSheet::KeysUnderneath::keyPressed (const juce::KeyPress& key, juce::Component*)
{
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    // Returning false lets the key take its normal way when the sheet is hidden or already has the
    // focus.
    if (! sheet.isShowing() || focused == &sheet || sheet.isParentOf (focused))
        return false;
    sheet.grabKeyboardFocus();
    // The key that revealed the stray focus is used, not lost: Escape closes the sheet, Tab moves
    // within it, and an arrow key is swallowed, so the knob underneath stays where it is.
    return sheet.keyPressed (key);
}

bool ControllerSheet::keyPressed (const juce::KeyPress& key)
{
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        close();
        return true;
    }
    if (key.getKeyCode() == juce::KeyPress::tabKey)
        return moveFocusWithin (key.getModifiers().isShiftDown());
    // Keys that no part inside has used end here. Returning false would pass them on to the
    // editor, where they could act on something behind the sheet.
    return true;
}

bool ControllerSheet::moveFocusWithin (bool backwards)
{
    // JUCE's own traversal leaves a focus container past its last child (and from the container itself),
    // which would put the focus on the editor under the sheet: Tab wraps around inside instead.
    auto focusable = juce::KeyboardFocusTraverser().getAllComponents (this);
    // A part laid out to nothing would hold the focus where nobody sees it.
    focusable.erase (std::remove_if (focusable.begin(), focusable.end(),
                                     [] (const juce::Component* c) { return c->getBounds().isEmpty(); }),
                     focusable.end());
    if (focusable.empty())
        return false;
    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    const auto n = focusable.size();
    // Used when no focusable part has the focus, for instance when the sheet itself does: Tab then
    // goes to the first part and Shift-Tab to the last.
    size_t next = backwards ? n - 1 : 0;
    // A focused child counts as its focusable parent, and the last match wins. Going back adds n -
    // 1 because the index is unsigned: with 5 parts, index 0 gives (0 + 4) % 5 = 4, and forwards
    // index 4 gives (4 + 1) % 5 = 0.
    for (size_t i = 0; i < n; ++i)
        if (focusable[i] == focused || focusable[i]->isParentOf (focused))
            next = (i + (backwards ? n - 1 : 1)) % n;
    const SafePointer<juce::Component> target (focusable[next]);
    target->grabKeyboardFocus();
    // The body hears of the focus only as it enters or leaves, so a step between two of its parts shows
    // the new one here.
    if (target != nullptr)
        revealComponent (target);
    return true;
}

void ControllerSheet::mouseDown (const juce::MouseEvent& event)
{
    // The position is converted to the sheet's coordinates, those of panelArea. A click on a bare
    // part of the panel does nothing; one on the backdrop closes.
    if (! panelArea.contains (event.getEventRelativeTo (this).getPosition()))
        close();
}

void ControllerSheet::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
    syncSizeWords();
}

// Both steps may end with the sheet deleted, so the pointer is checked after each before going on.
void ControllerSheet::timerCallback()
{
    const SafePointer<ControllerSheet> self (this);
    refresh (false);
    if (self == nullptr)
        return;
    updateSizeChoices();
    if (self != nullptr)
        syncSizeWords();
}

//==============================================================================
void ControllerSheet::resized()
{
    const auto base = editorSize.getBaseSize();
    // Kept so that styleFields can tell whether the fonts need setting again.
    const auto previousScale = theme.scale;
    theme.scale = SheetLayout::scaleFor (editor.getWidth(), editor.getHeight(), base.width, base.height, theme.minScale,
                                         theme.maxScale);
    // Has to follow the new scale: getLayoutInput measures the words' preferred widths at
    // theme.scale, and old widths would give a layout for the wrong size.
    const auto layout = SheetLayout::compute (getLayoutInput());

    cancelLearnWord.setVisible (false);
    cancelLearnWord.setBounds ({});

    panelArea = layout.panelArea;
    titleArea = layout.titleArea;
    closeWord.setBounds (layout.closeWord);
    viewport.setBounds (layout.viewport);
    for (auto* v : { &viewport, &deviceViewport, list.getViewport() })
        if (v != nullptr && v->getScrollBarThickness() != layout.scrollBarThickness)
            v->setScrollBarThickness (layout.scrollBarThickness);
    if (list.getRowHeight() != layout.rowHeight)
        list.setRowHeight (layout.rowHeight);
    styleFields (! juce::approximatelyEqual (previousScale, theme.scale));

    wide = layout.wide;
    dividerX = layout.dividerX;
    // Each layout puts its sections in the order they stand, top first.
    if (wide)
    {
        body.setSize (layout.bodyWidth, layout.bodyHeight);
        layoutListColumn (layout);
        layoutInputSection (layout);
        layoutSizeSection (layout);
        layoutMappingSection (layout);
    }
    else
    {
        layoutSizeSection (layout);
        layoutInputSection (layout);
        layoutListColumn (layout);
        layoutMappingSection (layout);
        body.setSize (layout.bodyWidth, layout.bodyHeight);
    }

    // Relies on the layout holding at least one rectangle per word; getLayoutInput passed it the
    // current count of deviceWords, so the two must not change in between.
    for (size_t i = 0; i < deviceWords.size(); ++i)
        deviceWords[i]->setBounds (layout.deviceWords[i]);
    deviceList.setSize (layout.deviceList.getWidth(), layout.deviceList.getHeight());

    for (auto* f : { &ccField, &channelField, &fromField, &toField })
        f->setAlpha (f->isEnabled() ? 1.0f : 0.35f);

    // Painted areas such as titles and labels can move while the components keep their bounds, so
    // both painted surfaces are redrawn.
    body.repaint();
    repaint();
}

SheetLayout::Input ControllerSheet::getLayoutInput() const
{
    SheetLayout::Input in;
    in.width = getWidth();
    in.height = getHeight();
    in.scale = theme.scale;
    in.closeWidth = closeWord.getPreferredWidth();
    in.rescanWidth = rescanWord.getPreferredWidth();
    in.saveDefaultWidth = saveDefaultWord.getPreferredWidth();
    in.clearDefaultWidth = clearDefaultWord.getPreferredWidth();
    in.lowResWidth = lowResWord.getPreferredWidth();
    in.highResWidth = highResWord.getPreferredWidth();
    in.followWidth = followWord.getPreferredWidth();
    in.toggleWidth = toggleWord.getPreferredWidth();
    in.applyWidth = applyWord.getPreferredWidth();
    for (const auto& c : sizeChoices)
        in.sizeWidths.push_back (c.word->getPreferredWidth());
    in.deviceWords = static_cast<int> (deviceWords.size());
    in.noDevice = knownDevices.isEmpty();
    // The full number of parameters, whereas rows below counts what the search has left.
    in.controls = static_cast<int> (controls.size());
    in.rows = static_cast<int> (rows.size());
    in.hasDefault = hasDefault;
    in.hasMappings = ! mappings.empty();
    // The editor gives way while a learn runs, even if a mapped control is selected and Apply is
    // enabled.
    in.mappingEditor = applyWord.isEnabled() && learningId.isEmpty();
    // The row also shows when Toggle is on but disabled, so a mapping that already toggles does
    // not hide that state.
    in.buttonRow = toggleWord.isEnabled() || toggleWord.getToggleState();
    in.mappingNote = getMappingNote().isNotEmpty();
    in.sizeStatus = sizeStatus.isNotEmpty();
    return in;
}

void ControllerSheet::styleFields (bool scaleChanged)
{
    for (auto* f : { &searchField, &ccField, &channelField, &fromField, &toField })
    {
        f->setColour (juce::TextEditor::textColourId, theme.textStrong);
        f->setColour (juce::TextEditor::backgroundColourId, theme.fieldFill);
        f->setColour (juce::TextEditor::outlineColourId, theme.rule);
        f->setColour (juce::TextEditor::focusedOutlineColourId, theme.textMuted);
        f->setColour (juce::TextEditor::highlightColourId, theme.textDim.withAlpha (static_cast<juce::uint8> (0x73)));
        f->setColour (juce::TextEditor::highlightedTextColourId, theme.textStrong);
        f->setColour (juce::CaretComponent::caretColourId, theme.textStrong);
        if (f->getBorder() != juce::BorderSize<int> (1))
            f->setBorder (juce::BorderSize<int> (1));
        // With a scale of 1.5 the search text starts 18 pixels in and the other fields' text 12.
        const auto left = f == &searchField ? u (12) : u (8);
        if (f->getLeftIndent() != left || f->getTopIndent() != 0)
            f->setIndents (left, 0);
        // Fonts depend on the scale, so they are set on the first layout and when the scale
        // changes, not on each resize. fontsApplied is set after the loop so that the first pass
        // reaches all five fields.
        if (! fontsApplied || scaleChanged)
            f->applyFontToAllText (
                theme.getFont (f == &searchField ? SheetTheme::Role::name : SheetTheme::Role::value));
    }
    // Counts the controls before filtering: with 24 parameters it reads "Search 24 controls",
    // whatever was typed before.
    searchField.setTextToShowWhenEmpty ("Search " + juce::String (static_cast<int> (controls.size())) + " controls",
                                        theme.textMuted);
    fontsApplied = true;
}

void ControllerSheet::layoutListColumn (const SheetLayout& layout)
{
    searchField.setBounds (layout.searchField);
    searchField.setVisible (layout.searchShown);
    listHeaderArea = layout.listHeaderArea;
    footerArea = layout.footerArea;
    list.setBounds (layout.list);

    const auto& c = layout.columns;
    leftPad = c.leftPad;
    nameWidth = c.nameWidth;
    ccX = c.ccX;
    channelX = c.channelX;
    rangeX = c.rangeX;
    rangeWidth = c.rangeWidth;
    buttonsX = c.buttonsX;
    learnWidth = c.learnWidth;
    removeWidth = c.removeWidth;
    // A row whose size is unchanged gets no resized() call from JUCE although the columns inside
    // it have moved, so it is called by hand. Rows scrolled out of view have no component and
    // return null.
    for (int i = 0; i < getNumRows(); ++i)
        if (auto* row = list.getComponentForRowNumber (i))
            row->resized();

    clearDefaultWord.setVisible (layout.clearDefaultShown);
    if (layout.clearDefaultShown)
        clearDefaultWord.setBounds (layout.clearDefaultWord);
    saveDefaultWord.setEnabled (layout.saveDefaultShown);
    saveDefaultWord.setBounds (layout.saveDefaultWord);
    statusArea = layout.statusArea;
}

void ControllerSheet::layoutInputSection (const SheetLayout& layout)
{
    inputTitleArea = layout.inputTitleArea;
    rescanWord.setVisible (true);
    deviceViewport.setVisible (true);
    rescanWord.setBounds (layout.rescanWord);
    deviceViewport.setBounds (layout.deviceViewport);
    noDeviceArea = layout.noDeviceArea;
}

void ControllerSheet::layoutSizeSection (const SheetLayout& layout)
{
    sizeTitleArea = layout.sizeTitleArea;
    for (size_t i = 0; i < sizeChoices.size(); ++i)
        sizeChoices[i].word->setBounds (layout.sizeWords[i]);
    percentMarkArea = layout.percentMarkArea;
    sizeStatusArea = layout.sizeStatusArea;
}

void ControllerSheet::layoutMappingSection (const SheetLayout& layout)
{
    // Brings 7 and Follow in line with their partners before the words are shown.
    if (layout.mappingEditorShown)
        syncWordPairs();
    const std::pair<juce::Component*, juce::Rectangle<int>> parts[] = {
        { &ccField, layout.ccField },       { &channelField, layout.channelField },
        { &fromField, layout.fromField },   { &toField, layout.toField },
        { &lowResWord, layout.lowResWord }, { &highResWord, layout.highResWord },
        { &followWord, layout.followWord }, { &toggleWord, layout.toggleWord },
        { &applyWord, layout.applyWord },
    };
    for (const auto& [part, bounds] : parts)
        part->setBounds (bounds);
    mappingTitleArea = layout.mappingTitleArea;
    controlNameArea = layout.controlNameArea;
    fieldLabelsArea = layout.fieldLabelsArea;
    bitsLabelArea = layout.bitsLabelArea;
    buttonLabelArea = layout.buttonLabelArea;
    mappingNoteArea = layout.mappingNoteArea;
}

// Keeps each pair exclusive: with 14 on, 7 is off, and with Toggle off, Follow is on. A partner is
// also enabled exactly when its leader is. No notification is sent, so this does not run as if the
// user had clicked.
void ControllerSheet::syncWordPairs()
{
    lowResWord.setToggleState (! highResWord.getToggleState(), juce::dontSendNotification);
    followWord.setToggleState (! toggleWord.getToggleState(), juce::dontSendNotification);
    lowResWord.setEnabled (highResWord.isEnabled());
    followWord.setEnabled (toggleWord.isEnabled());
}

// Scrolls by the least amount that brings bounds, given in the viewed component's coordinates,
// into view. With the view showing 100 to 300, a part from 280 to 320 moves the top to 100 + 320 -
// 300 = 120. A part that begins above the view is aligned to the top, and one already inside
// causes no scrolling.
void ControllerSheet::scrollIntoView (juce::Viewport& view, juce::Rectangle<int> bounds)
{
    const auto top = view.getViewPositionY();
    const auto bottom = top + view.getViewHeight();
    if (bounds.getY() < top)
        view.setViewPosition (view.getViewPositionX(), bounds.getY());
    else if (bounds.getBottom() > bottom)
        view.setViewPosition (view.getViewPositionX(), top + bounds.getBottom() - bottom);
}

void ControllerSheet::revealComponent (juce::Component* c)
{
    if (c == nullptr || ! body.isParentOf (c))
        return;
    // A device word sits in a viewport within the body's viewport. The inner one scrolls first,
    // because the bounds taken below depend on where the word then stands.
    if (deviceList.isParentOf (c))
        scrollIntoView (deviceViewport, deviceList.getLocalArea (c->getParentComponent(), c->getBounds()));
    auto bounds = body.getLocalArea (c->getParentComponent(), c->getBounds());
    if (c == &list) // its focus shows on its header
        bounds = bounds.getUnion (listHeaderArea);
    // When a size status is laid out, focusing a size choice brings that text into view along with
    // the word.
    if (! sizeStatusArea.isEmpty())
        for (const auto& choice : sizeChoices)
            if (choice.word.get() == c)
                bounds = bounds.getUnion (sizeStatusArea);
    scrollIntoView (viewport, bounds);
}
} // namespace tarnel::midi
