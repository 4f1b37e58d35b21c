// The controller sheet in a real window under the test display, driven by xdotool, with fake MIDI inputs
// standing in for hardware: the way from a knob's menu to a bound controller that moves the knob.
// With PRUMA_SHEET_SHOTS naming a folder, the session test leaves what the display showed there as PNGs.
#include "EditorOnScreen.h"
#include "midilearn/MidiLearnTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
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

/** The editor on screen over one fake input, "Desk Controller". */
struct SheetOnScreen
{
    SheetOnScreen() : devices (plugged()), screen (makeFakeBackend (devices)) {}

    static std::shared_ptr<FakeDevices> plugged()
    {
        auto d = std::make_shared<FakeDevices>();
        d->plug ("dev-1", "Desk Controller");
        return d;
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
        // The window gets the display's focus back a moment after the menu goes, and hands it to the knob
        // the right-click focused; the sheet takes it from there.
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
} // namespace
