#pragma once

#include "midilearn/MidiLearn.h"
#include "midilearn/sheet/ControllerWord.h"
#include "midilearn/sheet/SheetLayout.h"
#include "midilearn/sheet/SheetTheme.h"
#include "uikit/EditorSize.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace tarnel::midi
{
/** The overlay over the editor in which the user maps hardware MIDI controllers to parameters and picks
    the editor's window size: a dimmed backdrop with a centred panel holding the MIDI inputs, the size
    choices, the control list with its search field and footer, and the selected control's mapping.

    The editor makes it once and calls `open`; Close, Escape or a click outside the panel hide it again.
    Message thread only. The sheet reads the engine through its operations and, from its 100 ms timer,
    only ever tries the engine lock: a busy lock leaves the previous state on screen for a tick.
    Any learn still running is cancelled when the sheet closes or is destroyed. While it shows, the keyboard
    focus stays inside it: focus that lands on the editor underneath (the window handing it back to the
    component a click focused before a menu) is taken back. */
class ControllerSheet : public juce::Component,
                        public juce::SettableTooltipClient,
                        public juce::ListBoxModel,
                        private juce::Timer,
                        private juce::FocusChangeListener
{
public:
    struct Control
    {
        juce::String parameterId;
        juce::String name;
    };

    struct RowEntry
    {
        juce::String parameterId;
        juce::String name;
        bool mapped = false;
        Mapping mapping { {}, 0, 0, 0.0f, 1.0f, false, false };
    };

    struct SizeChoice
    {
        int percent = 0;
        std::unique_ptr<ControllerWord> word;
    };

    class Body : public juce::Component
    {
    public:
        explicit Body (ControllerSheet& s) : sheet (&s) {}
        void paint (juce::Graphics& g) override;
        void focusOfChildComponentChanged (FocusChangeType) override;

    private:
        ControllerSheet* sheet;
    };

    class Row;

    /** Built hidden. */
    ControllerSheet (MidiLearn& learn, juce::AudioProcessorEditor& editor, plexa4::ui::EditorSize& editorSize,
                     SheetTheme theme);
    ~ControllerSheet() override;

    /** Attaches the sheet to the editor, covers it, reloads everything, scrolls to the top and takes
        keyboard focus. */
    void open();
    /** Stops the timer, cancels a learn, hides the sheet and gives the editor keyboard focus. */
    void close();
    /** Pulls the engine's state without blocking; `force` reloads the mappings and the rows. */
    void refresh (bool force);

    // Inputs and window size.
    void reconcileDeviceWords (const juce::Array<juce::MidiDeviceInfo>& devices);
    void updateSizeChoices();
    void syncSizeWords();

    // The control list.
    void rebuildRows();
    void selectControl (const juce::String& parameterId);
    [[nodiscard]] const Mapping* findMapping (const juce::String& parameterId) const;
    void learnSelected (const juce::String& parameterId);
    void removeSelected (const juce::String& parameterId);
    /** v (0..1) as a percentage with one decimal, a trailing ".0" dropped: 0.125 gives "12.5". */
    [[nodiscard]] static juce::String formatPercent (float v);

    // The mapping editor.
    void setEditingEnabled (bool on);
    /** False when the sheet was deleted meanwhile. */
    [[nodiscard]] bool updateButtons();
    void applyEdits();
    /** Not empty, at least one digit, only digits and at most one '.'. */
    [[nodiscard]] static bool isNumberText (const juce::String& text);

    // Painting texts.
    [[nodiscard]] juce::String getStatusText() const;
    [[nodiscard]] juce::String getMappingNote() const;

    void styleScrollBars (juce::ScrollBar& bar);
    void revealComponent (juce::Component* component);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseDown (const juce::MouseEvent& event) override;
    void parentSizeChanged() override;

    int getNumRows() override { return static_cast<int> (rows.size()); }
    juce::String getNameForRow (int row) override;
    void paintListBoxItem (int, juce::Graphics&, int, int, bool) override {}
    juce::Component* refreshComponentForRow (int row, bool isSelected, juce::Component* existing) override;
    void selectedRowsChanged (int lastRowSelected) override;
    void returnKeyPressed (int row) override;
    void deleteKeyPressed (int row) override;

    /** Takes the focus back when it lands on the editor under the showing sheet; redraws the list's focus
        mark. */
    void globalFocusChanged (juce::Component* focused) override;

    /** One timer step, as the 100 ms timer runs it; tests call it without waiting. */
    void timerCallback() override;

    //==============================================================================
    // The state below is what the sheet shows; tests read it.
    MidiLearn& learn;
    juce::AudioProcessorEditor& editor;
    plexa4::ui::EditorSize& editorSize;
    std::vector<Control> controls;
    std::vector<Mapping> mappings;
    std::vector<RowEntry> rows;
    juce::String selectedId, learningId, statusText, notice, mappingNote, deviceId, sizeStatus;
    juce::Rectangle<int> panelArea, titleArea, statusArea, sizeStatusArea, fieldLabelsArea, mappingNoteArea,
        listHeaderArea, footerArea, inputTitleArea, sizeTitleArea, mappingTitleArea, controlNameArea, noDeviceArea,
        percentMarkArea;
    int leftPad = 0, nameWidth = 0, ccX = 0, channelX = 0, rangeX = 0, rangeWidth = 0, buttonsX = 0, learnWidth = 0,
        removeWidth = 0;
    SheetTheme theme;
    int dividerX = -1;
    bool wide = false;
    bool hasDefault = false;
    bool fontsApplied = false;
    Body body { *this };
    juce::Viewport viewport;
    ControllerWord closeWord, cancelLearnWord, rescanWord, highResWord, lowResWord, followWord;
    juce::Rectangle<int> bitsLabelArea, buttonLabelArea;
    ControllerWord toggleWord, applyWord, saveDefaultWord, clearDefaultWord;
    std::vector<SizeChoice> sizeChoices;
    juce::Component deviceList;
    juce::Viewport deviceViewport;
    std::vector<std::unique_ptr<ControllerWord>> deviceWords;
    juce::Array<juce::MidiDeviceInfo> knownDevices;
    bool deviceWordsBuilt = false;
    juce::TextEditor searchField, ccField, channelField, fromField, toField;
    juce::ListBox list { "Controller mappings", this };

    static constexpr const char* deviceProperty = "tarnel.controller.device";
    static constexpr int sizePercents[] = { 75, 100, 125, 135, 150, 160 };

private:
    /** n units: n times the scale, rounded. */
    [[nodiscard]] int u (float n) const noexcept { return juce::roundToInt (n * theme.scale); }
    void initialiseField (juce::TextEditor& field, const juce::String& tooltip, const juce::String& title);
    /** Vertical scrolling over `viewed` (not owned), with a 6 px bar in the sheet's colours. */
    void initialiseViewport (juce::Viewport& view, juce::Component& viewed);
    void paintBody (juce::Graphics& g);
    void drawSectionTitle (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text);
    /** What the layout depends on now, measured at the theme's scale. */
    [[nodiscard]] SheetLayout::Input getLayoutInput() const;
    /** The five fields' colours, border, indents and (on the first layout or a new scale) fonts. */
    void styleFields (bool scaleChanged);
    // Each puts one section of a computed layout on the components and the painted areas.
    void layoutListColumn (const SheetLayout& layout);
    void layoutInputSection (const SheetLayout& layout);
    void layoutSizeSection (const SheetLayout& layout);
    void layoutMappingSection (const SheetLayout& layout);
    void syncWordPairs();
    /** The device part of refresh; true when the chosen device changed. */
    bool refreshDevicePart();
    void chooseDevice (const juce::String& identifier);
    void rescan();
    void chooseSize (int percent);
    void saveDefault();
    void clearDefault();
    void onHighResClicked();
    void onToggleClicked();
    /** 7 turns 14 off, and Follow turns Toggle off, when it is on. */
    void onLowResClicked();
    void onFollowClicked();
    [[nodiscard]] bool selectedIsBoolean() const;
    void scrollIntoView (juce::Viewport& view, juce::Rectangle<int> bounds);
    /** Tab and Shift-Tab: the next or previous focusable part of the sheet that has an area, wrapping
        around, scrolled into view. */
    bool moveFocusWithin (bool backwards);

    /** Keys that reach the editor's own parts while the sheet shows. The window can hand the focus back
        to a knob with keys already queued, and globalFocusChanged only hears of that later: until then
        those keys go to the sheet, which takes the focus back at once. */
    struct KeysUnderneath final : juce::KeyListener
    {
        explicit KeysUnderneath (ControllerSheet& s) : sheet (s) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override;
        ControllerSheet& sheet;
    };
    /** Puts the listener on every part of the editor outside the sheet, or takes it off again. */
    void watchKeysUnderneath (bool watch);
    KeysUnderneath keysUnderneath { *this };
    std::vector<juce::Component::SafePointer<juce::Component>> watchedUnderneath;

    friend class Body;
    friend class Row;

    JUCE_DECLARE_NON_COPYABLE (ControllerSheet)
};
} // namespace tarnel::midi
