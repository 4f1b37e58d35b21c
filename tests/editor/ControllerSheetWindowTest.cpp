// The controller sheet in a real window under the test display, driven by xdotool, with fake MIDI inputs
// standing in for hardware: the way from a knob's menu to a bound controller that moves the knob.
// With PRUMA_SHEET_SHOTS naming a folder, the session test leaves what the display showed there as PNGs.
#include "EditorOnScreen.h"
#include "midilearn/MidiLearnTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <typeinfo>

namespace
{
using pruma::test::EditorOnScreen;
using pruma::test::GestureLog;
using tarnel::midi::ControllerSheet;
using tarnel::midi::test::FakeDevices;
using tarnel::midi::test::makeFakeBackend;

// Face position at 720 x 440.
const juce::Point<int> driveCentre { 205, 250 };

/** The editor on screen over fake inputs: by default one, "Desk Controller". */
struct SheetOnScreen
{
    explicit SheetOnScreen (std::shared_ptr<FakeDevices> inputs = plugged())
        : devices (std::move (inputs)), screen (makeFakeBackend (devices))
    {
    }

    static std::shared_ptr<FakeDevices> plugged()
    {
        auto d = std::make_shared<FakeDevices>();
        d->plug ("dev-1", "Desk Controller");
        return d;
    }

    /** "Desk Controller" and seven more: more inputs than the sheet's device list shows at once. */
    static std::shared_ptr<FakeDevices> eightPlugged()
    {
        auto d = plugged();
        for (int i = 2; i <= 8; ++i)
            d->plug ("dev-" + juce::String (i), "Input " + juce::String (i));
        return d;
    }

    /** Opens the sheet as a user does without a knob: the options menu's "Controller...". */
    [[nodiscard]] bool openFromTheOptionsMenu()
    {
        if (! screen.click (screen.centreOf (screen.editor->getOptionsButton())))
            return false;
        juce::Component* item = nullptr;
        const auto found = screen.waitFor (
            [&]
            {
                for (const auto& row : pruma::test::shownMenuRows (*screen.editor))
                    if (row.title == "Controller...")
                        item = row.component;
                return item != nullptr;
            });
        if (! found)
        {
            ADD_FAILURE() << "no \"Controller...\" in the options menu: "
                          << pruma::test::titlesOf (pruma::test::shownMenuRows (*screen.editor)).joinIntoString (" | ");
            return false;
        }
        // A menu takes no release in its first 250 ms, and highlights the row under the pointer when it polls.
        const auto at = item->getScreenBounds().getCentre() - screen.editor->getScreenPosition();
        if (! screen.moveTo (at))
            return false;
        pruma::test::pump (400);
        if (! screen.click (at))
            return false;
        return opensWithTheFocus();
    }

    /** The pointer off the window, so that no hover and no tooltip card changes what a grab shows. */
    [[nodiscard]] bool pointerAway() { return screen.xdotool ({ "mousemove", "1270", "1010" }); }

    /** The list row of a control, clicked as a user would (scrolling the body to it first). */
    [[nodiscard]] bool clickRow (const juce::String& parameterId)
    {
        auto& sheet = *this->sheet();
        for (int i = 0; i < sheet.getNumRows(); ++i)
            if (sheet.rows[static_cast<size_t> (i)].parameterId == parameterId)
                if (auto* row = sheet.list.getComponentForRowNumber (i))
                    return clickOn (*row) && screen.waitFor ([&] { return sheet.selectedId == parameterId; });
        ADD_FAILURE() << "no row for " << parameterId;
        return false;
    }

    [[nodiscard]] ControllerSheet* sheet() { return screen.editor->getControllerSheet(); }
    [[nodiscard]] bool sheetShows()
    {
        return sheet() != nullptr && sheet()->isVisible() && sheet()->getParentComponent() == screen.editor.get();
    }

    /** Right-clicks Drive and picks "Learn controller" from the menu that opens. */
    [[nodiscard]] bool learnDriveFromItsMenu()
    {
        if (! (screen.moveTo (driveCentre) && screen.xdotool ({ "click", "3" })))
            return false;
        juce::Component* item = nullptr;
        const auto found = screen.waitFor ([&] { return (item = menuItem ("Learn controller")) != nullptr; });
        if (! found)
        {
            ADD_FAILURE() << "no \"Learn controller\" in Drive's menu";
            return false;
        }
        pruma::test::pump (300); // a menu ignores a release that comes right after it opened
        const auto at = item->getScreenBounds().getCentre();
        if (! screen.xdotool ({ "mousemove", juce::String (at.x), juce::String (at.y), "click", "1" }))
            return false;
        return opensWithTheFocus();
    }

    /** After the menu item that opens the sheet: the window gets the display's focus back a moment after the
        menu goes, and hands it to the part that had it (the knob a right-click focused); the sheet takes it
        from there. */
    [[nodiscard]] bool opensWithTheFocus()
    {
        pruma::test::pump (200);
        const auto settled =
            screen.waitFor ([this] { return sheetShows() && screen.editor->getPeer()->isFocused() && focusInside(); });
        if (! settled)
            ADD_FAILURE() << "the sheet did not open with the focus";
        return settled;
    }

    /** A visible item of an open popup menu, by its text. */
    static juce::Component* menuItem (const juce::String& text)
    {
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* window = desktop.getComponent (i); window != nullptr && window->isShowing())
                for (auto* child : window->getChildren())
                    if (auto* handler = child->getAccessibilityHandler();
                        handler != nullptr && handler->getTitle() == text && child->isShowing())
                        return child;
        return nullptr;
    }

    /** Clicks a part of the sheet, first turning the wheel over the sheet's body until the part is in view. */
    [[nodiscard]] bool clickOn (juce::Component& c)
    {
        auto& sheet = *this->sheet();
        auto& body = sheet.body;
        for (int notch = 0; body.isParentOf (&c) && notch < 30; ++notch)
        {
            if (sheet.viewport.getViewArea().contains (body.getLocalArea (&c, c.getLocalBounds())))
                break;
            const auto down = body.getLocalArea (&c, c.getLocalBounds()).getY() > sheet.viewport.getViewPositionY();
            if (! screen.wheel (screen.centreOf (sheet.viewport), down ? -1 : 1, false))
                return false;
            pruma::test::pump (50);
        }
        return screen.click (screen.centreOf (c));
    }

    /** The focused component is the sheet or one of its parts. */
    [[nodiscard]] bool focusInside()
    {
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        return sheet() != nullptr && (focused == sheet() || sheet()->isParentOf (focused));
    }

    /** What the display shows of the editor's window in `area` (editor pixels), taken from the X server. */
    juce::Image grabScreen (juce::Rectangle<int> area, const juce::String& saveAs = {})
    {
        const auto file = juce::File::createTempFile ("png");
        juce::ChildProcess child;
        const auto id = juce::String (static_cast<juce::uint64> (
            reinterpret_cast<juce::pointer_sized_uint> (screen.editor->getPeer()->getNativeHandle())));
        if (! child.start (juce::StringArray { "import", "-window", id, "png:" + file.getFullPathName() }))
            return {};
        (void) screen.waitFor ([&] { return ! child.isRunning(); }, 10000);
        auto image = juce::ImageFileFormat::loadFrom (file);
        if (saveAs.isNotEmpty())
            if (const auto* folder = std::getenv ("PRUMA_SHEET_SHOTS"); folder != nullptr)
                (void) file.copyFileTo (juce::File (folder).getChildFile (saveAs + ".png"));
        (void) file.deleteFile();
        return image.isValid() ? image.getClippedImage (area) : juce::Image();
    }

    std::shared_ptr<FakeDevices> devices;
    EditorOnScreen screen;
};

bool samePixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return false;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y).getARGB() != b.getPixelAt (x, y).getARGB())
                return false;
    return true;
}

/** Where a part of the sheet shows its focus, in the part's own coordinates, as far as the viewports around
    it let it through: the part itself, and for the list its header too. */
juce::Rectangle<int> visibleFocusArea (juce::Component& c, ControllerSheet& sheet)
{
    auto r = c.getLocalBounds();
    if (&c == &sheet.list)
        r = r.getUnion (c.getLocalArea (&sheet.body, sheet.listHeaderArea));
    auto& top = static_cast<juce::Component&> (sheet);
    for (auto* p = c.getParentComponent(); p != nullptr && p != &top; p = p->getParentComponent())
        if (dynamic_cast<juce::Viewport*> (p) != nullptr)
            r = r.getIntersection (c.getLocalArea (p, p->getLocalBounds()));
    return r;
}

/** Pixels of `area` (a part's own coordinates) that differ plainly between two grabs that show the part at
    `atA` and `atB` (editor coordinates). */
int plainlyDiffering (const juce::Image& a, juce::Point<int> atA, const juce::Image& b, juce::Point<int> atB,
                      juce::Rectangle<int> area)
{
    int n = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = a.getPixelAt (atA.x + x, atA.y + y), q = b.getPixelAt (atB.x + x, atB.y + y);
            const auto d = juce::jmax (std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                       std::abs (p.getBlue() - q.getBlue()));
            if (d > 24)
                ++n;
        }
    return n;
}

/** The colour a vertical scroll bar shows most down its middle, apart from the panel behind it (the thumb;
    its rounded ends blend into the panel), and in how many pixels. */
std::pair<juce::Colour, int> thumbColour (const juce::Image& grab, juce::Rectangle<int> bar, juce::Colour panel)
{
    std::map<juce::uint32, int> seen;
    for (int y = bar.getY(); y < bar.getBottom(); ++y)
        if (const auto c = grab.getPixelAt (bar.getCentreX(), y).withAlpha (1.0f); c != panel)
            ++seen[c.getARGB()];
    std::pair<juce::Colour, int> most { {}, 0 };
    for (const auto& [argb, n] : seen)
        if (n > most.second)
            most = { juce::Colour (argb), n };
    return most;
}

/** Puts the editor back at its base size, saved for this machine, for the tests after this one. */
struct BaseSizeAfterwards
{
    ~BaseSizeAfterwards()
    {
        screen.editor->setSize (720, 440);
        pruma::test::pump (500); // past the size keeper's save pause
    }
    EditorOnScreen& screen;
};

/** The engine's mappings on a fresh processor once its pump has run, as a new instance starts. */
std::vector<tarnel::midi::Mapping> newInstanceMappings()
{
    PrumaAudioProcessor fresh (makeFakeBackend (std::make_shared<FakeDevices>()));
    pruma::test::pump (200); // a few engine ticks: the first one takes the machine's default
    return fresh.midiLearn.getMappings();
}

// One user session: learn from the knob's menu, bind, play, edit the range, keep and clear the default.
TEST (ControllerSheetWindow, LearnFromDrivesMenuBindsAControllerThatMovesDrive)
{
    SheetOnScreen s;
    auto& screen = s.screen;
    ASSERT_TRUE (screen.isReady());
    GestureLog log (screen.processor);
    auto& learn = screen.processor.midiLearn;
    const auto knobArea =
        screen.editor->getLocalArea (&screen.editor->getKnob (0), screen.editor->getKnob (0).getLocalBounds());
    const auto faceAtStart = s.grabScreen (screen.editor->getLocalBounds(), "0-editor");
    ASSERT_TRUE (faceAtStart.isValid()) << "cannot read the window back from the display";
    const auto knobAtStart = faceAtStart.getClippedImage (knobArea);

    ASSERT_TRUE (s.learnDriveFromItsMenu());
    ASSERT_TRUE (screen.waitFor ([&] { return s.sheetShows(); })) << "the sheet did not open";
    auto& sheet = *s.sheet();
    EXPECT_EQ (learn.learningParameterId, "drive");
    ASSERT_TRUE (screen.waitFor ([&] { return sheet.learningId == "drive"; }));
    EXPECT_EQ (sheet.getStatusText(), "Choose a device to begin learning.");

    // The panel is painted in the editor's colours: a spot of bare panel beside the title.
    const auto theme = PrumaAudioProcessorEditor::makeSheetTheme();
    const auto panelSpot = juce::Point<int> (sheet.panelArea.getRight() - 3, sheet.panelArea.getCentreY());
    const auto opened = s.grabScreen (screen.editor->getLocalBounds(), "1-learning-no-device");
    ASSERT_TRUE (opened.isValid());
    EXPECT_EQ (opened.getPixelAt (panelSpot.x, panelSpot.y).getARGB(), theme.panel.getARGB());
    // Outside the panel the face shows through the scrim.
    const auto dimmed = faceAtStart.getPixelAt (2, 2).overlaidWith (theme.scrim);
    const auto shown = opened.getPixelAt (2, 2);
    EXPECT_NEAR (shown.getRed(), dimmed.getRed(), 2);
    EXPECT_NEAR (shown.getGreen(), dimmed.getGreen(), 2);
    EXPECT_NEAR (shown.getBlue(), dimmed.getBlue(), 2);

    // Choosing the input keeps the learn running; the controller moved then is the one bound.
    ASSERT_EQ (sheet.deviceWords.size(), 2u);
    ASSERT_TRUE (s.clickOn (*sheet.deviceWords[1]));
    ASSERT_TRUE (screen.waitFor (
        [&]
        {
            auto* input = s.devices->openInput();
            return input != nullptr && input->isStarted() && sheet.deviceId == "dev-1";
        }))
        << "the chosen input did not open";
    EXPECT_EQ (learn.learningParameterId, "drive");
    s.grabScreen (screen.editor->getLocalBounds(), "2-listening");

    s.devices->openInput()->send ({ juce::MidiMessage::controllerEvent (3, 20, 64) });
    ASSERT_TRUE (screen.waitFor ([&] { return sheet.getStatusText() == "Bound: CC 20, channel 3"; }))
        << sheet.getStatusText();
    ASSERT_EQ (learn.getMappings().size(), 1u);
    const auto bound = learn.getMappings().front();
    EXPECT_EQ (bound.parameter, "drive");
    EXPECT_EQ (bound.cc, 20);
    EXPECT_EQ (bound.channel, 3);
    EXPECT_TRUE (learn.learningParameterId.isEmpty());
    EXPECT_EQ (sheet.selectedId, "drive");
    s.grabScreen (screen.editor->getLocalBounds(), "3-bound");

    // Later values move Drive: the parameter and the knob the editor shows.
    auto& knob = screen.editor->getKnob (0);
    const auto driveReaches = [&] (float plain)
    {
        return screen.waitFor (
            [&]
            { return std::abs (screen.plain ("drive") - plain) < 0.05f && std::abs (knob.getValue() - plain) < 0.05; });
    };
    s.devices->openInput()->send ({ juce::MidiMessage::controllerEvent (3, 20, 127) });
    EXPECT_TRUE (driveReaches (100.0f)) << screen.plain ("drive") << " / knob " << knob.getValue();
    s.devices->openInput()->send ({ juce::MidiMessage::controllerEvent (4, 20, 0) });
    pruma::test::pump (100);
    EXPECT_TRUE (driveReaches (100.0f)) << "another channel moved drive";

    // The range edited by hand: 0 to 50 %, applied, and the top of the controller now gives 50.
    ASSERT_TRUE (s.clickOn (sheet.toField));
    ASSERT_TRUE (screen.waitFor ([&] { return sheet.toField.hasKeyboardFocus (false); }));
    ASSERT_TRUE (screen.key ("ctrl+a") && screen.type ("50"));
    ASSERT_TRUE (screen.waitFor ([&] { return sheet.toField.getText() == "50"; })) << sheet.toField.getText();
    ASSERT_TRUE (s.clickOn (sheet.applyWord));
    ASSERT_TRUE (screen.waitFor ([&] { return sheet.getMappingNote() == "Mapping updated."; }))
        << sheet.getMappingNote();
    EXPECT_FLOAT_EQ (learn.getMappings().front().max, 0.5f);
    s.grabScreen (screen.editor->getLocalBounds(), "4-mapping-updated");
    s.devices->openInput()->send ({ juce::MidiMessage::controllerEvent (3, 20, 127) });
    EXPECT_TRUE (driveReaches (50.0f)) << screen.plain ("drive");

    // The machine's default: saved, a new instance starts with it; cleared, a new one starts empty.
    ASSERT_FALSE (sheet.clearDefaultWord.isVisible());
    ASSERT_TRUE (s.clickOn (sheet.saveDefaultWord));
    ASSERT_TRUE (screen.waitFor ([&] { return sheet.clearDefaultWord.isShowing(); }))
        << "no \"Clear default\" in the footer";
    EXPECT_EQ (sheet.getStatusText(), "Saved as the default for new instances.");
    s.grabScreen (screen.editor->getLocalBounds(), "5-default-saved");
    const auto started = newInstanceMappings();
    ASSERT_EQ (started.size(), 1u);
    EXPECT_EQ (started.front().parameter, "drive");
    EXPECT_EQ (started.front().cc, 20);
    EXPECT_EQ (started.front().channel, 3);
    EXPECT_FLOAT_EQ (started.front().max, 0.5f);

    ASSERT_TRUE (s.clickOn (sheet.clearDefaultWord));
    ASSERT_TRUE (screen.waitFor ([&] { return ! sheet.clearDefaultWord.isVisible(); }));
    EXPECT_EQ (sheet.getStatusText(), "New instances start with nothing mapped.");
    EXPECT_TRUE (s.focusInside()) << "the focus left the sheet with the word that went";
    s.grabScreen (screen.editor->getLocalBounds(), "6-default-cleared");
    EXPECT_TRUE (newInstanceMappings().empty());
    EXPECT_EQ (learn.getMappings().size(), 1u) << "clearing the default keeps this instance's mapping";

    // Escape closes; the controller still moves the knob, and its frame on screen follows.
    ASSERT_TRUE (screen.key ("Escape"));
    ASSERT_TRUE (screen.waitFor ([&] { return ! sheet.isVisible(); }));
    s.devices->openInput()->send ({ juce::MidiMessage::controllerEvent (3, 20, 0) });
    ASSERT_TRUE (driveReaches (0.0f)) << screen.plain ("drive");
    pruma::test::pump (100);
    const auto knobAtZero = s.grabScreen (knobArea);
    s.devices->openInput()->send ({ juce::MidiMessage::controllerEvent (3, 20, 127) });
    ASSERT_TRUE (driveReaches (50.0f)) << screen.plain ("drive");
    pruma::test::pump (100);
    const auto knobAtFifty = s.grabScreen (knobArea, "7-closed-drive-50");
    EXPECT_FALSE (samePixels (knobAtZero, knobAtFifty)) << "the knob on screen did not move";
    EXPECT_FALSE (samePixels (knobAtStart, knobAtFifty)) << "drive at 50 looks like drive at 20";

    EXPECT_TRUE (log.fault.isEmpty()) << log.fault;
    EXPECT_FALSE (log.anyOpen()) << "every gesture the controller opened is closed";
}

TEST (ControllerSheetWindow, AClickOutsideThePanelClosesItAndEndsTheLearn)
{
    SheetOnScreen s;
    ASSERT_TRUE (s.screen.isReady());
    ASSERT_TRUE (s.learnDriveFromItsMenu());
    ASSERT_TRUE (s.screen.waitFor ([&] { return s.sheetShows(); }));
    auto& sheet = *s.sheet();

    ASSERT_TRUE (s.screen.click (sheet.panelArea.getCentre().withY (sheet.titleArea.getCentreY())));
    pruma::test::pump (200);
    EXPECT_TRUE (sheet.isVisible()) << "a click on the panel closed it";

    ASSERT_TRUE (s.screen.click ({ 6, 6 }));
    ASSERT_TRUE (s.screen.waitFor ([&] { return ! sheet.isVisible(); }));
    EXPECT_TRUE (s.screen.processor.midiLearn.learningParameterId.isEmpty());

    // Learning again from the menu brings back the same sheet.
    ASSERT_TRUE (s.learnDriveFromItsMenu());
    ASSERT_TRUE (s.screen.waitFor ([&] { return s.sheetShows(); }));
    EXPECT_EQ (s.sheet(), &sheet);
    EXPECT_EQ (s.screen.processor.midiLearn.learningParameterId, "drive");
}

TEST (ControllerSheetWindow, TabAndShiftTabStayInsideTheSheet)
{
    SheetOnScreen s;
    ASSERT_TRUE (s.screen.isReady());
    ASSERT_TRUE (s.learnDriveFromItsMenu());
    ASSERT_TRUE (s.screen.waitFor ([&] { return s.sheetShows(); }));
    auto& sheet = *s.sheet();
    // The knob a right-click focused stays out of reach: its arrow keys would move Drive behind the sheet.
    const auto drive = s.screen.plain ("drive");
    ASSERT_TRUE (s.screen.key ("Up"));
    pruma::test::pump (100);
    EXPECT_EQ (s.screen.plain ("drive"), drive);

    for (const auto* keyName : { "Tab", "shift+Tab" })
    {
        std::set<juce::Component*> visited;
        for (int i = 0; i < 30; ++i)
        {
            auto* before = juce::Component::getCurrentlyFocusedComponent();
            const auto moved = [&] { return juce::Component::getCurrentlyFocusedComponent() != before; };
            // A second press only when the display lost the first under load; a part that keeps Tab keeps both.
            ASSERT_TRUE (s.screen.key (keyName));
            if (! s.screen.waitFor (moved))
            {
                ASSERT_TRUE (s.screen.key (keyName));
            }
            ASSERT_TRUE (s.screen.waitFor (moved))
                << keyName << " " << i << " moved nothing from "
                << (before != nullptr ? typeid (*before).name() + std::string (" ") + before->getTitle().toStdString()
                                      : std::string ("nothing"));
            auto* now = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_TRUE (s.focusInside()) << keyName << " " << i << " left the sheet";
            visited.insert (now);
        }
        EXPECT_GE (visited.size(), 5u) << keyName;
        EXPECT_LT (visited.size(), 30u) << keyName << " never came round again";
    }
    EXPECT_TRUE (sheet.isVisible());
    EXPECT_EQ (s.screen.processor.midiLearn.learningParameterId, "drive") << "Tab ended the learn";
}

// More inputs than the list shows: its scroll bar looks like the body's, and inputs out of view can be chosen
// with the wheel and a click, and by keys.
TEST (ControllerSheetWindow, EightInputsScrollInTheSheetsLook)
{
    SheetOnScreen s (SheetOnScreen::eightPlugged());
    auto& screen = s.screen;
    ASSERT_TRUE (screen.isReady());
    const auto theme = PrumaAudioProcessorEditor::makeSheetTheme();
    const auto thumb = theme.panel.overlaidWith (theme.textDim.withAlpha (static_cast<juce::uint8> (0x8c)));
    const BaseSizeAfterwards baseSize { screen };

    for (const auto width : { 720, 1152 })
    {
        SCOPED_TRACE (width);
        screen.editor->setSize (width, width * 440 / 720);
        pruma::test::pump (200);
        ASSERT_TRUE (s.openFromTheOptionsMenu());
        auto& sheet = *s.sheet();
        ASSERT_EQ (sheet.deviceWords.size(), 9u);
        EXPECT_FALSE (sheet.wide);
        EXPECT_EQ (sheet.deviceViewport.getHeight(), 3 * juce::roundToInt (28 * sheet.theme.scale));
        auto& deviceBar = sheet.deviceViewport.getVerticalScrollBar();
        ASSERT_TRUE (deviceBar.isShowing()) << "nine words in three rows scroll";
        ASSERT_TRUE (s.pointerAway());
        pruma::test::pump (200);

        const auto grab = s.grabScreen (screen.editor->getLocalBounds(), "8-eight-inputs-" + juce::String (width));
        ASSERT_TRUE (grab.isValid());
        const auto barArea = [&] (juce::ScrollBar& bar)
        { return screen.editor->getLocalArea (&bar, bar.getLocalBounds()); };
        for (auto* bar : { &deviceBar, &sheet.viewport.getVerticalScrollBar() })
        {
            const auto [colour, pixels] = thumbColour (grab, barArea (*bar), theme.panel);
            EXPECT_GE (pixels, 10) << "no thumb on " << (bar == &deviceBar ? "the device list" : "the body");
            EXPECT_NEAR (colour.getRed(), thumb.getRed(), 2) << colour.toDisplayString (false);
            EXPECT_NEAR (colour.getGreen(), thumb.getGreen(), 2) << colour.toDisplayString (false);
            EXPECT_NEAR (colour.getBlue(), thumb.getBlue(), 2) << colour.toDisplayString (false);
        }

        // The wheel over the list brings the last input up; a click chooses it and it shows as chosen.
        auto& last = *sheet.deviceWords.back();
        for (int notch = 0; notch < 20 && ! sheet.deviceViewport.getViewArea().contains (last.getBounds()); ++notch)
        {
            ASSERT_TRUE (screen.wheel (screen.centreOf (sheet.deviceViewport), -1, false));
            pruma::test::pump (50);
        }
        ASSERT_TRUE (sheet.deviceViewport.getViewArea().contains (last.getBounds())) << "the wheel left it out";
        ASSERT_TRUE (s.clickOn (last));
        ASSERT_TRUE (screen.waitFor ([&] { return sheet.deviceId == "dev-8"; })) << "the last input was not chosen";
        (void) screen.waitFor ([&] { return last.getToggleState(); });
        EXPECT_TRUE (last.getToggleState());
        ASSERT_TRUE (s.pointerAway());
        s.grabScreen (screen.editor->getLocalBounds(), "9-last-input-chosen-" + juce::String (width));

        // By keys: three steps back lands on an input above the three in view; it comes into view, and
        // Return chooses it.
        auto& fifth = *sheet.deviceWords[5];
        ASSERT_TRUE (last.hasKeyboardFocus (false)) << "the click did not focus the word";
        ASSERT_FALSE (sheet.deviceViewport.getViewArea().intersects (fifth.getBounds()));
        for (int i = 0; i < 3; ++i)
        {
            auto* before = juce::Component::getCurrentlyFocusedComponent();
            ASSERT_TRUE (screen.key ("shift+Tab"));
            ASSERT_TRUE (screen.waitFor ([&] { return juce::Component::getCurrentlyFocusedComponent() != before; }));
        }
        ASSERT_TRUE (fifth.hasKeyboardFocus (false));
        EXPECT_TRUE (sheet.deviceViewport.getViewArea().contains (fifth.getBounds())) << "the focus is out of view";
        ASSERT_TRUE (screen.key ("Return"));
        EXPECT_TRUE (screen.waitFor ([&] { return sheet.deviceId == "dev-5" && fifth.getToggleState(); }));
        s.grabScreen (screen.editor->getLocalBounds(), "9-fifth-input-by-keys-" + juce::String (width));

        ASSERT_TRUE (screen.key ("Escape"));
        ASSERT_TRUE (screen.waitFor ([&] { return ! sheet.isVisible(); }));
    }
}

// The row selected last time is kept, yet the sheet reopens at its top with both section titles in view.
TEST (ControllerSheetWindow, ReopenedAfterScrollingItStartsAtTheTop)
{
    SheetOnScreen s (SheetOnScreen::eightPlugged());
    auto& screen = s.screen;
    ASSERT_TRUE (screen.isReady());
    ASSERT_TRUE (s.openFromTheOptionsMenu());
    auto& sheet = *s.sheet();
    ASSERT_TRUE (s.clickRow ("tone"));
    ASSERT_TRUE (screen.wheel (screen.centreOf (sheet.viewport), -10, false));
    ASSERT_TRUE (screen.waitFor ([&] { return ! sheet.viewport.getViewArea().contains (sheet.sizeTitleArea); }))
        << "the wheel did not scroll the body";
    ASSERT_TRUE (s.pointerAway());
    s.grabScreen (screen.editor->getLocalBounds(), "a-scrolled-down");
    ASSERT_TRUE (screen.key ("Escape"));
    ASSERT_TRUE (screen.waitFor ([&] { return ! sheet.isVisible(); }));

    ASSERT_TRUE (s.openFromTheOptionsMenu());
    ASSERT_EQ (s.sheet(), &sheet);
    pruma::test::pump (300); // a few of the sheet's ticks
    EXPECT_EQ (sheet.viewport.getViewPositionY(), 0);
    const auto shown = sheet.viewport.getViewArea();
    EXPECT_TRUE (shown.contains (sheet.sizeTitleArea)) << "WINDOW SIZE cut off: " << shown.toString();
    EXPECT_TRUE (shown.contains (sheet.inputTitleArea)) << "INPUT cut off: " << shown.toString();
    EXPECT_EQ (sheet.selectedId, "tone") << "the selection is kept";
    ASSERT_TRUE (s.pointerAway());
    s.grabScreen (screen.editor->getLocalBounds(), "b-reopened");
}

// Tab all the way round with a mapping open: every stop has an area and looks different while it has the
// focus than in another grab of the same cycle; no stop is a scrolling frame.
TEST (ControllerSheetWindow, AFullTabCycleShowsTheFocusAtEveryStop)
{
    SheetOnScreen s (SheetOnScreen::eightPlugged());
    auto& screen = s.screen;
    ASSERT_TRUE (screen.isReady());
    // A switch: its mapping shows the Follow / Toggle row too.
    ASSERT_TRUE (screen.processor.midiLearn.setMapping ({ "power", 20, 1, 0.0f, 1.0f, false, false }));
    ASSERT_TRUE (s.openFromTheOptionsMenu());
    auto& sheet = *s.sheet();
    ASSERT_TRUE (s.clickRow ("power"));
    ASSERT_TRUE (screen.waitFor ([&] { return sheet.applyWord.isShowing() && sheet.followWord.isShowing(); }));
    ASSERT_TRUE (s.pointerAway());

    struct Place
    {
        juce::Point<int> origin;      // editor coordinates
        juce::Rectangle<int> visible; // where its focus shows, in the part's own coordinates
    };
    std::vector<juce::Component*> stops;
    std::vector<juce::Image> grabs;
    std::vector<std::map<juce::Component*, Place>> places;
    for (int i = 0; i < 60; ++i)
    {
        auto* before = juce::Component::getCurrentlyFocusedComponent();
        const auto moved = [&] { return juce::Component::getCurrentlyFocusedComponent() != before; };
        ASSERT_TRUE (screen.key ("Tab"));
        if (! screen.waitFor (moved))
        {
            ASSERT_TRUE (screen.key ("Tab")); // the display lost the first press under load
        }
        ASSERT_TRUE (screen.waitFor (moved)) << "Tab " << i << " moved nothing";
        auto* now = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_TRUE (s.focusInside()) << "Tab " << i << " left the sheet";
        if (! stops.empty() && now == stops.front())
            break;
        ASSERT_EQ (std::find (stops.begin(), stops.end(), now), stops.end())
            << now->getTitle() << " came round before the first stop";
        stops.push_back (now);
        pruma::test::pump (150); // painted, the list's header too
        grabs.push_back (s.grabScreen (
            screen.editor->getLocalBounds(),
            "tab-" + juce::String (stops.size()).paddedLeft ('0', 2) + "-"
                + now->getTitle().retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789")));
        ASSERT_TRUE (grabs.back().isValid());
        std::map<juce::Component*, Place> here;
        for (auto* c : juce::KeyboardFocusTraverser().getAllComponents (&sheet))
            here[c] = { screen.editor->getLocalPoint (c, juce::Point<int>()), visibleFocusArea (*c, sheet) };
        places.push_back (std::move (here));
    }
    ASSERT_EQ (juce::Component::getCurrentlyFocusedComponent(), stops.front()) << "Tab never came round";
    EXPECT_GE (stops.size(), 25u) << "Close, Rescan, sizes, nine inputs, the list, the row's words, the mapping";
    for (juce::Component* expected :
         { static_cast<juce::Component*> (&sheet.list), static_cast<juce::Component*> (&sheet.lowResWord),
           static_cast<juce::Component*> (&sheet.followWord), static_cast<juce::Component*> (&sheet.fromField),
           static_cast<juce::Component*> (sheet.deviceWords.front().get()),
           static_cast<juce::Component*> (sheet.deviceWords.back().get()) })
        EXPECT_NE (std::find (stops.begin(), stops.end(), expected), stops.end()) << expected->getTitle();

    for (size_t i = 0; i < stops.size(); ++i)
    {
        auto* stop = stops[i];
        const auto& mine = places[i].at (stop);
        EXPECT_EQ (dynamic_cast<juce::Viewport*> (stop), nullptr) << "stop " << i << " is a scrolling frame";
        if (mine.visible.isEmpty())
        {
            ADD_FAILURE() << stop->getTitle() << " (stop " << i << ") has the focus out of view";
            continue;
        }
        // Against the grab where the most of it shows without the focus.
        size_t other = i;
        juce::Rectangle<int> common;
        for (size_t j = 0; j < stops.size(); ++j)
            if (const auto it = places[j].find (stop); j != i && it != places[j].end())
                if (const auto both = mine.visible.getIntersection (it->second.visible);
                    both.getWidth() * both.getHeight() > common.getWidth() * common.getHeight())
                {
                    common = both;
                    other = j;
                }
        if (other == i)
        {
            ADD_FAILURE() << stop->getTitle() << " never shows without the focus";
            continue;
        }
        EXPECT_GE (plainlyDiffering (grabs[i], mine.origin, grabs[other], places[other].at (stop).origin, common), 6)
            << stop->getTitle() << " (stop " << i << ") shows no focus";
    }
}
} // namespace
