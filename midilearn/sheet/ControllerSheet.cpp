#include "midilearn/sheet/ControllerSheet.h"

#include "midilearn/sheet/ControllerSheetRow.h"
#include "uikit/FeelSlider.h"

#include <algorithm>
#include <functional>

namespace tarnel::midi
{
namespace
{
void collectFeelSliders (juce::Component& c, std::vector<juce::Component::SafePointer<plexa4::ui::FeelSlider>>& out)
{
    if (auto* slider = dynamic_cast<plexa4::ui::FeelSlider*> (&c))
        out.emplace_back (slider);
    for (auto* child : c.getChildren())
        collectFeelSliders (*child, out);
}
} // namespace

void ControllerSheet::Body::paint (juce::Graphics& g) { sheet->paintBody (g); }

void ControllerSheet::Body::focusOfChildComponentChanged (FocusChangeType)
{
    if (auto* focused = juce::Component::getCurrentlyFocusedComponent())
        sheet->revealComponent (focused);
}

ControllerSheet::ControllerSheet (MidiLearn& engine, juce::AudioProcessorEditor& ed, plexa4::ui::EditorSize& size,
                                  SheetTheme newTheme)
    : learn (engine), editor (ed), editorSize (size), theme (std::move (newTheme)),
      closeWord ("Close", utf8 ("CLOSE \xe2\x80\x94 return to the plugin; Esc or click outside also closes")),
      cancelLearnWord ("Cancel learn",
                       utf8 ("CANCEL LEARN \xe2\x80\x94 stop listening for a new controller assignment")),
      rescanWord ("Rescan", utf8 ("RESCAN \xe2\x80\x94 find MIDI devices connected to this computer")),
      highResWord ("14",
                   utf8 ("14-BIT \xe2\x80\x94 a pair of CCs for fine control: this CC carries the coarse value and "
                         "CC+32 the fine one (shown in the list as 1+33)")),
      lowResWord ("7", utf8 ("7-BIT \xe2\x80\x94 one ordinary CC, 128 steps; what most knobs and faders send")),
      followWord (
          "Follow",
          utf8 ("FOLLOW \xe2\x80\x94 the control follows the button: on while held or above the middle, off below")),
      toggleWord ("Toggle",
                  utf8 ("TOGGLE \xe2\x80\x94 each 7-bit button press switches Off/On; release does not switch; "
                        "range is unused and kept for toggle-off mode")),
      applyWord ("Apply", utf8 ("APPLY \xe2\x80\x94 save these mapping settings in this session")),
      saveDefaultWord ("Save as default for new instances",
                       utf8 ("DEFAULT \xe2\x80\x94 copy these mappings for new instances on this machine")),
      clearDefaultWord (
          "Clear default",
          utf8 ("CLEAR DEFAULT \xe2\x80\x94 new instances start without mappings; this session is unchanged"))
{
    for (auto* w : { &closeWord, &cancelLearnWord, &rescanWord, &highResWord, &lowResWord, &followWord, &toggleWord,
                     &applyWord, &saveDefaultWord, &clearDefaultWord })
        w->theme = &theme;
    for (auto* w : { &clearDefaultWord, &saveDefaultWord, &applyWord, &rescanWord, &closeWord })
        w->justification = juce::Justification::centredRight;
    for (auto* w : { &clearDefaultWord, &saveDefaultWord, &rescanWord })
        w->secondary = true;
    highResWord.setClickingTogglesState (true);
    toggleWord.setClickingTogglesState (true);
    highResWord.setTitle ("14-bit");

    addAndMakeVisible (viewport);
    viewport.setViewedComponent (&body, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (6);
    styleScrollBars (viewport.getVerticalScrollBar());
    addAndMakeVisible (closeWord);
    body.addChildComponent (cancelLearnWord);
    body.addAndMakeVisible (rescanWord);
    body.addAndMakeVisible (deviceViewport);
    deviceViewport.setViewedComponent (&deviceList, false);
    deviceViewport.setScrollBarsShown (true, false);
    deviceViewport.setScrollBarThickness (6);
    styleScrollBars (deviceViewport.getVerticalScrollBar());
    // The scrolling frames draw no focus of their own; Tab goes to the parts inside them, which scroll
    // into view when focused.
    viewport.setWantsKeyboardFocus (false);
    deviceViewport.setWantsKeyboardFocus (false);

    setTitle ("Controller");
    setDescription ("Map a hardware controller and choose the window size");
    setWantsKeyboardFocus (true);
    setFocusContainerType (juce::Component::FocusContainerType::keyboardFocusContainer);
    setTooltip (utf8 ("CONTROLLER \xe2\x80\x94 map hardware controls; Esc or click outside closes"));

    initialiseField (searchField, utf8 ("FIND A CONTROL \xe2\x80\x94 filters controls by name; type to search"),
                     "Find a control");
    initialiseField (ccField,
                     utf8 ("CC \xe2\x80\x94 0\xe2\x80\x93"
                           "119 except 6, 38 and 96\xe2\x80\x93"
                           "101; 14-bit uses 0\xe2\x80\x93"
                           "31 plus CC+32. RPN/NRPN and channel-mode CCs 120\xe2\x80\x93"
                           "127 are not supported"),
                     "CC number");
    initialiseField (channelField,
                     utf8 ("CHANNEL \xe2\x80\x94 1\xe2\x80\x93"
                           "16, or 0 for any channel"),
                     "MIDI channel");
    initialiseField (fromField,
                     utf8 ("FROM \xe2\x80\x94 start of parameter travel; 0\xe2\x80\x93"
                           "100%, may exceed To for reversal; unused in toggle mode"),
                     "Range start");
    initialiseField (toField,
                     utf8 ("TO \xe2\x80\x94 end of parameter travel; 0\xe2\x80\x93"
                           "100%, may precede From for reversal; unused in toggle mode"),
                     "Range end");
    ccField.setInputRestrictions (3, "0123456789");
    channelField.setInputRestrictions (2, "0123456789");
    fromField.setInputRestrictions (7, "0123456789.");
    toField.setInputRestrictions (7, "0123456789.");
    searchField.onTextChange = [this] { rebuildRows(); };
    for (auto* f : { &ccField, &channelField, &fromField, &toField })
        f->onReturnKey = [this] { applyEdits(); };

    body.addAndMakeVisible (list);
    list.setColour (juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
    list.setColour (juce::ListBox::outlineColourId, juce::Colours::transparentBlack);
    list.setRowHeight (32);
    list.setTitle ("Controls");
    list.setDescription ("Arrow keys select a control; Return learns it; Delete removes its mapping");
    list.setWantsKeyboardFocus (true);
    list.setTooltip (utf8 ("CONTROLS \xe2\x80\x94 arrows select; Return learns; Delete removes a mapping"));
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
        const SafePointer<ControllerSheet> self (this);
        learn.cancelLearn();
        if (self != nullptr)
            refresh (false);
    };
    rescanWord.onClick = [this] { rescan(); };
    highResWord.onClick = [this] { onHighResClicked(); };
    lowResWord.onClick = [this]
    {
        if (highResWord.getToggleState())
        {
            highResWord.setToggleState (false, juce::dontSendNotification);
            onHighResClicked();
        }
    };
    toggleWord.onClick = [this] { onToggleClicked(); };
    followWord.onClick = [this]
    {
        if (toggleWord.getToggleState())
        {
            toggleWord.setToggleState (false, juce::dontSendNotification);
            onToggleClicked();
        }
    };
    applyWord.onClick = [this] { applyEdits(); };
    saveDefaultWord.onClick = [this] { saveDefault(); };
    clearDefaultWord.onClick = [this] { clearDefault(); };

    updateSizeChoices();
    setEditingEnabled (false);
    setVisible (false);
}

ControllerSheet::~ControllerSheet()
{
    juce::Desktop::getInstance().removeFocusChangeListener (this);
    watchKeysUnderneath (false);
    stopTimer();
    // Whether or not the sheet still shows: a learn left running would bind the next controller moved,
    // with nobody watching.
    if (learn.learningParameterId.isNotEmpty())
        learn.cancelLearn();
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
    field.onEscapeKey = [this] { close(); };
}

void ControllerSheet::styleScrollBars (juce::ScrollBar& bar)
{
    bar.setColour (juce::ScrollBar::thumbColourId, theme.textDim.withAlpha (static_cast<juce::uint8> (0x8c)));
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
}

//==============================================================================
void ControllerSheet::open()
{
    const SafePointer<ControllerSheet> self (this);
    std::vector<SafePointer<plexa4::ui::FeelSlider>> sliders;
    collectFeelSliders (editor, sliders);
    for (auto& s : sliders)
    {
        if (self == nullptr)
            return;
        if (s != nullptr)
            s->endStepGesture();
    }
    if (self == nullptr)
        return;

    if (getParentComponent() == nullptr)
        editor.addChildComponent (this);
    setBounds (0, 0, editor.getWidth(), editor.getHeight());
    if (self == nullptr)
        return;

    controls.clear();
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
    searchField.clear();
    searchField.repaint();
    viewport.setViewPosition (0, 0);

    refresh (true);
    if (self == nullptr)
        return;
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
    for (auto& word : deviceWords)
        if (word->getToggleState())
            scrollIntoView (deviceViewport, word->getBounds());

    setVisible (true);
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
    for (auto& part : watchedUnderneath)
        if (part != nullptr)
            part->removeKeyListener (&keysUnderneath);
    watchedUnderneath.clear();
    if (! watch)
        return;

    // Every part, not only the focusable ones of the moment: any of them may be handed the focus.
    std::function<void (juce::Component&)> add = [&] (juce::Component& c)
    {
        if (&c == this)
            return;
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
    if (! sheet.isShowing() || focused == &sheet || sheet.isParentOf (focused))
        return false;
    sheet.grabKeyboardFocus();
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
    size_t next = backwards ? n - 1 : 0;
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
    if (! panelArea.contains (event.getEventRelativeTo (this).getPosition()))
        close();
}

void ControllerSheet::parentSizeChanged()
{
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
    syncSizeWords();
}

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
    const auto baseW = static_cast<float> (juce::jmax (1, base.width));
    const auto baseH = static_cast<float> (juce::jmax (1, base.height));
    const auto r =
        juce::jmin (static_cast<float> (editor.getHeight()) / baseH, static_cast<float> (editor.getWidth()) / baseW);
    const auto previousScale = theme.scale;
    theme.scale =
        (r >= theme.minScale && r <= theme.maxScale) ? r : (r > theme.maxScale ? theme.maxScale : theme.minScale);

    cancelLearnWord.setVisible (false);
    cancelLearnWord.setBounds ({});

    const auto W = getWidth(), H = getHeight();
    const auto mx = juce::jmin (u (32), juce::jmax (8, W / 16));
    const auto my = juce::jmin (u (32), juce::jmax (8, H / 16));
    const auto pw = juce::jmin (juce::jmax (1, W - 2 * mx), u (880));
    const auto ph = juce::jmin (juce::jmax (1, H - 2 * my), u (560));
    panelArea = { (W - pw) / 2, (H - ph) / 2, pw, ph };

    const auto pad = juce::jmin (u (24), juce::jmax (10, pw / 20));
    const auto inner = juce::jmax (0, pw - 2 * pad);
    const auto th = juce::jmin (juce::jmax (0, ph), juce::jmin (u (52), juce::jmax (30, ph / 8)));
    const auto rest = juce::jmax (0, ph) - th;
    const auto cw = juce::jmin (inner, u (8) + closeWord.getPreferredWidth());
    closeWord.setBounds (panelArea.getX() + pad + inner - cw, panelArea.getY(), cw, th);
    titleArea = { panelArea.getX() + pad, panelArea.getY(), inner - cw, th };
    const auto gap = juce::jmin (rest, u (8));
    const auto vh = rest - gap;
    viewport.setBounds (panelArea.getX() + pad, panelArea.getY() + th, inner, vh);

    const auto barThickness = juce::jmax (4, u (6));
    for (auto* v : { &viewport, &deviceViewport, list.getViewport() })
        if (v != nullptr && v->getScrollBarThickness() != barThickness)
            v->setScrollBarThickness (barThickness);
    if (list.getRowHeight() != u (32))
        list.setRowHeight (u (32));

    const auto scaleChanged = ! juce::approximatelyEqual (previousScale, theme.scale);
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
        const auto left = f == &searchField ? u (12) : u (8);
        if (f->getLeftIndent() != left || f->getTopIndent() != 0)
            f->setIndents (left, 0);
        if (! fontsApplied || scaleChanged)
            f->applyFontToAllText (
                theme.getFont (f == &searchField ? SheetTheme::Role::name : SheetTheme::Role::value));
    }
    searchField.setTextToShowWhenEmpty ("Search " + juce::String (static_cast<int> (controls.size())) + " controls",
                                        theme.textMuted);
    fontsApplied = true;

    if (inner >= u (640) && vh >= u (400))
    {
        wide = true;
        body.setSize (inner, vh);
        searchField.setVisible (true);
        const auto BW = body.getWidth(), BH = body.getHeight();
        const auto col = juce::jmin (BW, u (232));
        const auto rx = BW - col;
        const auto lw = rx - juce::jmin (rx, u (24));
        dividerX = lw - 1;
        layoutListColumn (
            { 0, juce::jmin (BH, u (20)), lw - juce::jmin (lw, u (24) + 1), BH - juce::jmin (BH, u (20)) }, true, true);
        const auto b = (toggleWord.isEnabled() || toggleWord.getToggleState()) ? 32 : 0;
        const auto t = sizeStatus.isNotEmpty() ? u (20) : 0;
        auto n = (BH - countSizeLines (col) * u (28) - juce::roundToInt (static_cast<float> (226 + b) * theme.scale)
                  - 2 * u (36) - 2 * u (22) - u (20) - t)
                 / juce::jmax (1, u (28));
        n = juce::jlimit (2, 6, n);
        const auto y1 = layoutInputSection (rx, u (20), col, n);
        const auto y2 = layoutSizeSection (rx, y1 + u (22), col);
        layoutMappingSection (rx, y2 + u (22), col);
    }
    else
    {
        wide = false;
        auto need = measureStackedHeight (inner);
        auto w = inner;
        if (vh < need)
        {
            w = juce::jmax (1, inner - viewport.getScrollBarThickness() - u (6));
            need = measureStackedHeight (w);
        }
        body.setSize (w, juce::jmax (vh, need));
    }

    const auto dw = juce::jmax (1, deviceViewport.getWidth() - deviceViewport.getScrollBarThickness() - u (4));
    for (size_t i = 0; i < deviceWords.size(); ++i)
        deviceWords[i]->setBounds (0, static_cast<int> (i) * u (28), dw, u (28));
    deviceList.setSize (dw, juce::jmax (1, static_cast<int> (deviceWords.size()) * u (28)));

    for (auto* f : { &ccField, &channelField, &fromField, &toField })
        f->setAlpha (f->isEnabled() ? 1.0f : 0.35f);

    body.repaint();
    repaint();
}

void ControllerSheet::layoutListColumn (juce::Rectangle<int> rect, bool reserve, bool search)
{
    const auto r = reserve ? u (12) : 0;
    const auto w = juce::jmax (0, rect.getWidth() - r);
    int y = 0, h = 0;
    if (search)
    {
        const auto sh = juce::jmin (rect.getHeight(), u (32));
        searchField.setBounds (rect.getX(), rect.getY(), w, sh);
        const auto gap = juce::jmin (rect.getHeight() - sh, u (14));
        y = rect.getY() + sh + gap;
        h = rect.getHeight() - sh - gap;
    }
    else
    {
        searchField.setBounds (rect.getX(), rect.getY(), w, 0);
        y = rect.getY();
        h = rect.getHeight();
    }
    searchField.setVisible (search);
    const auto hh = juce::jmin (h, u (24));
    listHeaderArea = { rect.getX(), y, w, hh };
    const auto h2 = h - hh;
    const auto fh = juce::jmin (h2, u (40));
    footerArea = { rect.getX(), y + hh + h2 - fh, w, fh };
    const auto rowHeight = juce::jmax (1, list.getRowHeight());
    const auto L = (h2 - fh) - ((h2 - fh) % rowHeight);
    list.setBounds (rect.getX(), y + hh, rect.getWidth(), juce::jmax (0, L));

    const auto t = searchField.getWidth() - u (12);
    auto bw = u (64);
    auto rw = t - 2 * bw;
    const auto A = u (14), C = u (44), D = u (60), E = u (10), F = u (120);
    auto B = u (92);
    if (rw - A - B - C - D - E < F)
        B = 0;
    if (rw - A - B - C - D - E < F)
    {
        bw = u (56);
        rw = t - 2 * bw;
    }
    buttonsX = rw;
    rangeX = rw - B;
    rangeWidth = B;
    channelX = rangeX - C;
    ccX = channelX - D;
    leftPad = A;
    nameWidth = juce::jmax (u (40), ccX - A - E);
    learnWidth = removeWidth = bw;
    for (int i = 0; i < getNumRows(); ++i)
        if (auto* row = list.getComponentForRowNumber (i))
            row->resized();

    const auto fy = footerArea.getY() + 1;
    const auto fh2 = juce::jmax (0, fh - 1);
    auto m = juce::jmax (0, footerArea.getWidth() - u (12));
    clearDefaultWord.setVisible (hasDefault);
    if (hasDefault)
    {
        const auto cw = juce::jmin (m, u (2) + clearDefaultWord.getPreferredWidth());
        m -= cw;
        clearDefaultWord.setBounds (footerArea.getX() + m, fy, cw, fh2);
        m -= juce::jmin (m, u (20));
    }
    saveDefaultWord.setEnabled (! mappings.empty());
    if (saveDefaultWord.isEnabled())
    {
        const auto dw = juce::jmin (m, u (2) + saveDefaultWord.getPreferredWidth());
        m -= dw;
        saveDefaultWord.setBounds (footerArea.getX() + m, fy, dw, fh2);
        m -= juce::jmin (m, u (16));
    }
    else
    {
        saveDefaultWord.setBounds ({});
    }
    statusArea = { footerArea.getX(), fy, m, fh2 };
}

int ControllerSheet::layoutInputSection (int x, int y, int w, int maxRows)
{
    inputTitleArea = { x, y, w, u (36) };
    rescanWord.setVisible (true);
    deviceViewport.setVisible (true);
    const auto rw = juce::jmin (w, u (2) + rescanWord.getPreferredWidth());
    rescanWord.setBounds (x + w - rw, y, rw, juce::jmax (0, u (18)));
    const auto k = juce::jmin (juce::jmax (1, static_cast<int> (deviceWords.size())), juce::jmax (1, maxRows));
    deviceViewport.setBounds (x, y + u (36), w, k * u (28));
    noDeviceArea = { x, deviceViewport.getBottom(), w, knownDevices.isEmpty() ? u (24) : 0 };
    return noDeviceArea.getBottom();
}

int ControllerSheet::countSizeLines (int w) const
{
    const auto n = juce::jmax (1, static_cast<int> (sizeChoices.size()));
    int P = 0;
    for (const auto& c : sizeChoices)
        P += c.word->getPreferredWidth();
    return (n > 1 && w < (n - 1) * u (8) + u (18) + P) ? 2 : 1;
}

int ControllerSheet::layoutSizeSection (int x, int y, int w)
{
    sizeTitleArea = { x, y, w, u (36) };
    const auto y0 = y + u (36);
    const auto lines = countSizeLines (w);
    const auto n = static_cast<int> (sizeChoices.size());
    const auto k = juce::jmax (1, (n - 1 + lines) / lines);
    percentMarkArea = {};
    for (int i = 0; i < lines; ++i)
    {
        const auto first = i * k, last = juce::jmin ((i + 1) * k, n);
        const auto count = last - first;
        int P = 0;
        for (int j = first; j < last; ++j)
            P += sizeChoices[static_cast<size_t> (j)].word->getPreferredWidth();
        int gap = 0;
        if (count >= 2)
        {
            const auto g = (w - u (18) - P) / (count - 1);
            gap = g < u (6) ? u (6) : (g > u (16) ? u (16) : g);
        }
        auto xp = x;
        for (int j = first; j < last; ++j)
        {
            auto& word = *sizeChoices[static_cast<size_t> (j)].word;
            const auto pw = word.getPreferredWidth();
            word.setBounds (xp, y0 + i * u (28), pw, u (28));
            xp += pw + gap;
        }
        if (i == 0 && count > 0)
            percentMarkArea = { xp - gap + u (6), y0, u (16), u (28) };
    }
    sizeStatusArea = { x, y0 + lines * u (28), w, sizeStatus.isNotEmpty() ? u (20) : 0 };
    return sizeStatusArea.getBottom();
}

void ControllerSheet::syncWordPairs()
{
    lowResWord.setToggleState (! highResWord.getToggleState(), juce::dontSendNotification);
    followWord.setToggleState (! toggleWord.getToggleState(), juce::dontSendNotification);
    lowResWord.setEnabled (highResWord.isEnabled());
    followWord.setEnabled (toggleWord.isEnabled());
}

int ControllerSheet::layoutMappingSection (int x, int y, int w)
{
    if (applyWord.isEnabled() && learningId.isEmpty())
    {
        mappingTitleArea = { x, y, w, u (36) };
        controlNameArea = { x, y + u (36), w, u (28) };
        const auto y1 = y + u (36) + u (30);
        const auto r = u (32), fh = u (26), o = (r - fh) / 2, fw = u (56), lw = u (76);
        fieldLabelsArea = { x, y1, w, 3 * r };
        ccField.setBounds (x + lw, y1 + o, fw, fh);
        channelField.setBounds (x + lw, y1 + o + r, fw, fh);
        fromField.setBounds (x + lw, y1 + o + 2 * r, fw, fh);
        toField.setBounds (x + lw + fw + u (20), y1 + o + 2 * r, fw, fh);
        syncWordPairs();
        auto m = y1 + 3 * r;
        bitsLabelArea = { x, m, lw, r };
        lowResWord.setBounds (x + lw, m, lowResWord.getPreferredWidth(), r);
        highResWord.setBounds (lowResWord.getRight() + u (16), m, highResWord.getPreferredWidth(), r);
        if (toggleWord.isEnabled() || toggleWord.getToggleState())
        {
            m += r;
            buttonLabelArea = { x, m, lw, r };
            followWord.setBounds (x + lw, m, followWord.getPreferredWidth(), r);
            toggleWord.setBounds (followWord.getRight() + u (16), m, toggleWord.getPreferredWidth(), r);
        }
        else
        {
            buttonLabelArea = {};
            followWord.setBounds ({});
            toggleWord.setBounds ({});
        }
        const auto aw = u (2) + applyWord.getPreferredWidth();
        applyWord.setBounds (x + w - aw, m, aw, r);
        mappingNoteArea = { x, m + r, w, getMappingNote().isNotEmpty() ? u (32) : 0 };
        return mappingNoteArea.getBottom();
    }
    for (juce::Component* c :
         { static_cast<juce::Component*> (&ccField), static_cast<juce::Component*> (&channelField),
           static_cast<juce::Component*> (&fromField), static_cast<juce::Component*> (&toField),
           static_cast<juce::Component*> (&highResWord), static_cast<juce::Component*> (&lowResWord),
           static_cast<juce::Component*> (&followWord), static_cast<juce::Component*> (&toggleWord),
           static_cast<juce::Component*> (&applyWord) })
        c->setBounds ({});
    bitsLabelArea = buttonLabelArea = fieldLabelsArea = mappingTitleArea = controlNameArea = {};
    mappingNoteArea = { x, y, w, 0 };
    return y;
}

int ControllerSheet::measureStackedHeight (int w)
{
    dividerX = -1;
    auto S = u (18);
    for (const auto& c : sizeChoices)
        S += c.word->getPreferredWidth() + u (12);
    int e = 0;
    if (w < u (24) + u (150) + S)
    {
        const auto y = layoutSizeSection (0, u (12), w);
        e = layoutInputSection (0, y + u (14), w, 3);
    }
    else
    {
        e = juce::jmax (layoutSizeSection (0, u (12), S), layoutInputSection (S + u (24), u (12), w - u (24) - S, 3));
    }
    const auto search = controls.size() >= 9;
    const auto q = search ? 46 : 0;
    layoutListColumn ({ 0, e + u (14), w,
                        juce::jmax (1, getNumRows()) * juce::jmax (1, list.getRowHeight())
                            + juce::roundToInt (static_cast<float> (q + 24 + 40) * theme.scale) },
                      false, search);
    return layoutMappingSection (0, footerArea.getBottom() + u (12), w) + u (12);
}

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
    if (deviceList.isParentOf (c))
        scrollIntoView (deviceViewport, deviceList.getLocalArea (c->getParentComponent(), c->getBounds()));
    auto bounds = body.getLocalArea (c->getParentComponent(), c->getBounds());
    if (c == &list) // its focus shows on its header
        bounds = bounds.getUnion (listHeaderArea);
    if (! sizeStatusArea.isEmpty())
        for (const auto& choice : sizeChoices)
            if (choice.word.get() == c)
                bounds = bounds.getUnion (sizeStatusArea);
    scrollIntoView (viewport, bounds);
}
} // namespace tarnel::midi
