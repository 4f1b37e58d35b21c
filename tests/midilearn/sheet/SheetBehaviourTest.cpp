/*
 * Drives a ControllerSheet through SheetRig and compares what the sheet shows with what the
 * MidiLearn engine holds. A test changes one side and then lets the other catch up, by refresh or
 * timerCallback for engine changes and by a click or a direct call for user actions, so the order
 * of those steps matters. Clicks and search text travel through the message queue, which the click
 * and search helpers dispatch before returning. Tests that move keyboard focus host the editor in
 * a DesktopWindow.
 */
#include "SheetTestSupport.h"
#include "support/DesktopWindow.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace tarnel::midi::test
{
namespace
{
// Builds a mapping with the full range, 7-bit and without toggle unless told otherwise. The range
// is in fractions while the sheet's fields hold percent, so 80 typed there is 0.8 here.
Mapping mapping (const char* parameter, int cc, int channel, float min = 0.0f, float max = 1.0f, bool high = false,
                 bool toggle = false)
{
    return { parameter, cc, channel, min, max, high, toggle };
}

/** Typing into the search field: its change message arrives through the queue. */
void search (ControllerSheet& sheet, const juce::String& text)
{
    // The predicate below never becomes true, so messages are dispatched until the limit of 30
    // runs out; that gives the change time to reach the sheet before the caller checks it.
    sheet.searchField.setText (text, true);
    (void) dispatchUntil ([] { return false; }, 30);
}

/** A click as the user makes it: the button handles it from the message queue. */
void click (juce::Button& button)
{
    // This only posts the click. Without the dispatch below, a check right after it would still
    // see the old state.
    button.triggerClick();
    (void) dispatchUntil ([] { return false; }, 30);
}
} // namespace

// The texts have an order of precedence: a notice first, then the request for a device while
// learning without one, then the device being off, and the engine's status last.
TEST (SheetStatus, TextFollowsNoticeDeviceAndLearn)
{
    SheetRig s;
    auto& sheet = *s.sheet;
    struct Case
    {
        const char* notice;
        const char* device;
        const char* learning;
        bool devicesKnown;
        const char* expected;
    };
    const Case cases[] = {
        { "Saved.", "", "drive", true, "Saved." },
        { "", "", "drive", true, "Choose a device to begin learning." },
        { "", "", "", true, "Device off. Choose a device to learn from it." },
        { "", "", "", false, "Device off." },
        { "", "dev-1", "", true, "Receiving: CC 1" },
    };
    // A copy, because the loop empties the sheet's own list for the case without known devices.
    const auto devices = sheet.knownDevices;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.expected);
        sheet.notice = c.notice;
        sheet.deviceId = c.device;
        sheet.learningId = c.learning;
        // Set for every case, so the first four rows also show that the engine's status gives way
        // to the other texts.
        sheet.statusText = "Receiving: CC 1";
        sheet.knownDevices = c.devicesKnown ? devices : juce::Array<juce::MidiDeviceInfo>();
        EXPECT_EQ (sheet.getStatusText(), juce::String (c.expected));
    }
}

TEST (SheetList, MappedRowsFirstByNameWithSearchOverNameAndId)
{
    SheetRig s;
    EXPECT_EQ (s.rowIds(), (std::vector<juce::String> { "auto", "drive", "mix", "power", "steps" }));

    // Mapped in the order mix, drive, yet drive is expected first: the mapped group is sorted by
    // name, not by when a mapping was made.
    s.rig.map (mapping ("mix", 21, 0));
    s.rig.map (mapping ("drive", 20, 0));
    s.sheet->refresh (false);
    EXPECT_EQ (s.rowIds(), (std::vector<juce::String> { "drive", "mix", "auto", "power", "steps" }));

    // Selects a row that the search "dr" is about to hide.
    s.sheet->selectControl ("auto");
    search (*s.sheet, "dr");
    EXPECT_EQ (s.rowIds(), (std::vector<juce::String> { "drive" }));
    EXPECT_TRUE (s.sheet->selectedId.isEmpty()) << "a row the search hides loses the selection";
    search (*s.sheet, "xyz");
    EXPECT_TRUE (s.sheet->rows.empty());
    search (*s.sheet, "");
    EXPECT_TRUE (s.sheet->selectedId.isEmpty()) << "clearing the search does not bring it back";

    s.sheet->selectControl ("drive");
    // Upper case on purpose: the search ignores case, so "DRI" still finds drive.
    search (*s.sheet, "DRI");
    EXPECT_EQ (s.sheet->selectedId, "drive") << "a row that stays visible keeps it";
}

TEST (SheetList, PercentTextAndRowKeys)
{
    // Decimals appear only where needed: 0.5 becomes 50, while 0.125 becomes 12.5.
    EXPECT_EQ (ControllerSheet::formatPercent (0.5f), "50");
    EXPECT_EQ (ControllerSheet::formatPercent (0.125f), "12.5");
    EXPECT_EQ (ControllerSheet::formatPercent (1.0f), "100");
    EXPECT_EQ (ControllerSheet::formatPercent (0.0f), "0");

    SheetRig s;
    s.rig.map (mapping ("drive", 20, 3));
    s.sheet->refresh (false);
    // Looks the row up again for each key press, because mapping or unmapping a control moves its
    // row. Gives -1 when no row has the id.
    const auto indexOf = [&s] (const char* id)
    {
        for (size_t i = 0; i < s.sheet->rows.size(); ++i)
            if (s.sheet->rows[i].parameterId == id)
                return static_cast<int> (i);
        return -1;
    };
    s.sheet->deleteKeyPressed (indexOf ("mix"));
    EXPECT_EQ (s.rig.learn().getMappings().size(), 1u) << "Delete on an unmapped row does nothing";
    // Return on a row starts a learn for it, and the engine, the sheet's learningId and the
    // selection must all agree on that control.
    s.sheet->returnKeyPressed (indexOf ("mix"));
    EXPECT_EQ (s.rig.learn().learningParameterId, "mix");
    EXPECT_EQ (s.sheet->learningId, "mix");
    EXPECT_EQ (s.sheet->selectedId, "mix");
    // Removes drive while mix is being learned, so the two actions have to stay independent.
    s.sheet->deleteKeyPressed (indexOf ("drive"));
    EXPECT_TRUE (s.rig.learn().getMappings().empty());
    EXPECT_EQ (s.rig.learn().learningParameterId, "mix") << "another control's learn goes on";

    // No mapping is left at this point. Removing the control being learned still ends its learn
    // and reports a removal.
    s.sheet->removeSelected ("mix");
    EXPECT_TRUE (s.rig.learn().learningParameterId.isEmpty());
    EXPECT_EQ (s.rig.learn().status, "Mapping removed");
}

TEST (SheetMapping, ApplyChecksFieldsAndReportsTheEnginesAnswer)
{
    // The literal is broken after each dash because a hex escape takes in every hex digit that
    // follows: written in one piece, \x93 and the 31 behind it would be read as a single number.
    const auto refused = utf8 ("Not a usable CC. 14-bit needs 0\xe2\x80\x93"
                               "31;\n6, 38, 96\xe2\x80\x93"
                               "101 and 120\xe2\x80\x93"
                               "127 are reserved.");
    struct Case
    {
        const char *cc, *channel, *from, *to;
        bool high;
        juce::String note;
    };
    // The first four rows fail on their text before any values are tried. The next four are proper
    // numbers but unusable: CC 40 is above the 14-bit limit of 31, 150 percent is beyond the full
    // range, channel 17 is past 16 and CC 6 is reserved. The last row is accepted.
    const Case cases[] = {
        { "", "3", "0", "100", false, "Enter a number in each field." },
        { ".", "3", "0", "100", false, "Enter a number in each field." },
        { "20", "3", "1.2.3", "100", false, "Enter a number in each field." },
        { "20.0", "3", "0", "100", false, "CC and channel must be whole numbers." },
        { "40", "3", "0", "100", true, refused },
        { "20", "3", "0", "150", false, refused },
        { "20", "17", "0", "100", false, refused },
        { "6", "3", "0", "100", false, refused },
        { "21", "0", "80", "20", false, "Mapping updated." },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.cc) + " / " + c.channel + " / " + c.from + " / " + c.to);
        // A new rig for each case, so an accepted edit or a leftover note cannot colour the next
        // one.
        SheetRig s;
        s.rig.map (mapping ("drive", 20, 3));
        s.sheet->refresh (false);
        s.sheet->selectControl ("drive");
        ASSERT_TRUE (s.sheet->applyWord.isEnabled());
        // The fields are filled without change messages, so nothing reacts until applyEdits reads
        // them all together.
        s.sheet->ccField.setText (c.cc, false);
        s.sheet->channelField.setText (c.channel, false);
        s.sheet->fromField.setText (c.from, false);
        s.sheet->toField.setText (c.to, false);
        s.sheet->highResWord.setToggleState (c.high, juce::dontSendNotification);
        s.sheet->applyEdits();
        EXPECT_EQ (s.sheet->mappingNote, c.note);
        const auto stored = s.rig.learn().getMappings();
        ASSERT_EQ (stored.size(), 1u);
        if (c.note == "Mapping updated.")
        {
            // From 80 to 20 percent is stored as 0.8 to 0.2, without swapping the ends.
            EXPECT_EQ (stored[0], mapping ("drive", 21, 0, 0.8f, 0.2f)) << "a reversed range is kept";
            EXPECT_FALSE (s.sheet->mappingNoteArea.isEmpty());
        }
        else
        {
            EXPECT_EQ (stored[0], mapping ("drive", 20, 3)) << "a refused edit changes nothing";
        }
    }
}

TEST (SheetMapping, ToggleOnlyForBooleansKeepsTheRangeAndDropsHighResolution)
{
    SheetRig s;
    // Neither range is the default, so a range that was reset instead of kept would be noticed.
    s.rig.map (mapping ("drive", 20, 3, 0.25f, 0.75f));
    s.rig.map (mapping ("power", 30, 1, 0.1f, 0.9f));
    s.sheet->refresh (false);

    s.sheet->selectControl ("drive");
    EXPECT_FALSE (s.sheet->toggleWord.isEnabled());
    EXPECT_FALSE (s.sheet->followWord.isEnabled());

    s.sheet->selectControl ("power");
    ASSERT_TRUE (s.sheet->toggleWord.isEnabled());
    // Switched on first, so that the click on Toggle has something to clear.
    s.sheet->highResWord.setToggleState (true, juce::dontSendNotification);
    click (s.sheet->toggleWord);
    EXPECT_TRUE (s.sheet->toggleWord.getToggleState());
    EXPECT_FALSE (s.sheet->highResWord.getToggleState());
    EXPECT_FALSE (s.sheet->fromField.isEnabled()) << "toggle mode does not use the range";
    EXPECT_EQ (s.sheet->getMappingNote(),
               "Toggle switches Off/On once per press; range is unused.\n7-bit only. Release does not switch.");
    // An empty field normally stops an apply with a request for a number. In toggle mode it is not
    // read, and the stored 0.1 to 0.9 stays.
    s.sheet->fromField.setText ("", false);
    s.sheet->applyEdits();
    EXPECT_EQ (s.sheet->mappingNote, "Mapping updated.");
    const auto stored = s.rig.learn().getMappings();
    ASSERT_EQ (stored.size(), 2u);
    EXPECT_EQ (stored[1], mapping ("power", 30, 1, 0.1f, 0.9f, false, true));
}

TEST (SheetLearn, ALearnFromOutsideShowsAndABoundControllerLoadsTheEditor)
{
    SheetRig s;
    s.rig.learn().beginLearn ("drive");
    // Stands in for the sheet's timer: the learn was started on the engine directly, and this call
    // is where the sheet picks it up.
    s.sheet->timerCallback();
    EXPECT_EQ (s.sheet->selectedId, "drive");
    EXPECT_TRUE (s.sheet->mappingTitleArea.isEmpty()) << "the mapping editor hides while learning";

    // The controller event takes effect at the engine's tick, and the sheet sees the binding at
    // its own timer call after that. The two cannot change places.
    s.rig.cc (3, 20, 64);
    s.rig.tick();
    EXPECT_EQ (s.rig.learn().status, "Bound: CC 20, channel 3");
    s.sheet->timerCallback();
    EXPECT_TRUE (s.sheet->learningId.isEmpty());
    EXPECT_EQ (s.sheet->selectedId, "drive");
    EXPECT_EQ (s.sheet->ccField.getText(), "20");
    EXPECT_EQ (s.sheet->channelField.getText(), "3");
    // The editor fields keep one decimal, unlike formatPercent, which gives 0 and 100.
    EXPECT_EQ (s.sheet->fromField.getText(), "0.0");
    EXPECT_EQ (s.sheet->toField.getText(), "100.0");
    EXPECT_FALSE (s.sheet->mappingTitleArea.isEmpty());

    s.rig.learn().beginLearn ("mix");
    s.sheet->close();
    EXPECT_TRUE (s.rig.learn().learningParameterId.isEmpty()) << "closing cancels the learn";
    EXPECT_FALSE (s.sheet->isVisible());
}

TEST (SheetLearn, DestroyingADetachedSheetEndsItsLearn)
{
    SheetRig s;
    s.sheet->learnSelected ("drive");
    ASSERT_EQ (s.rig.learn().learningParameterId, "drive");
    // Taken out of its parent first, so the sheet is no longer showing when it is destroyed and
    // its destruction alone has to end the learn.
    s.editor.removeChildComponent (s.sheet.get());
    ASSERT_FALSE (s.sheet->isShowing());
    s.sheet.reset();
    EXPECT_TRUE (s.rig.learn().learningParameterId.isEmpty());
    // Moves a controller after the sheet is gone: with a learn still pending, this would bind
    // drive.
    s.rig.cc (3, 20, 64);
    s.rig.tick();
    EXPECT_TRUE (s.rig.learn().getMappings().empty()) << "the next controller moved binds nothing";
}

TEST (SheetRefresh, ABusyEngineLockNeverBlocksAndTheNextTickCatchesUp)
{
    SheetRig s;
    std::atomic<bool> held { false }, release { false };
    // Let go after a while in any case: a refresh that waits on the lock then fails the timing below
    // instead of waiting for a release this thread would only give after it.
    std::thread holder (
        [&]
        {
            // Held on another thread because a JUCE critical section lets its owner enter again;
            // held on this thread it would not block the refresh at all.
            const juce::ScopedLock lock (s.rig.learn().getLock());
            held = true;
            const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds (5);
            while (! release && std::chrono::steady_clock::now() < giveUp)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
        });
    // Waits until the lock is really held, otherwise the refresh could run before the holder and
    // prove nothing.
    while (! held)
        std::this_thread::yield();
    // Stored behind the holder's back, as a restore on another thread would.
    s.rig.processor->parameters.state.removeChild (s.rig.processor->parameters.state.getChildWithName ("Controller"),
                                                   nullptr);
    auto tree = MidiLearn::makeTree ({ mapping ("drive", 20, 3) });
    s.rig.processor->parameters.state.addChild (tree, -1, nullptr);

    const auto start = std::chrono::steady_clock::now();
    s.sheet->timerCallback();
    const auto tookMs =
        std::chrono::duration_cast<std::chrono::milliseconds> (std::chrono::steady_clock::now() - start).count();
    // The holder may keep the lock for up to 5 seconds, so a refresh that waits for it lands far
    // above 50 ms. An assertion that returned here would destroy a thread not yet joined and end
    // the program.
    EXPECT_LT (tookMs, 50) << "the refresh waited on the engine lock";
    EXPECT_TRUE (s.sheet->mappings.empty()) << "the old list stays while the lock is busy";

    // Joined before the next timer call, so the lock is certainly free and the refresh must now
    // find the stored mapping.
    release = true;
    holder.join();
    s.sheet->timerCallback();
    ASSERT_EQ (s.sheet->mappings.size(), 1u);
    EXPECT_EQ (s.sheet->rows.front().parameterId, "drive");
}

TEST (SheetDevices, ChoosingAWordStoresTheDeviceAndFreshTreesStartAtVersionOne)
{
    SheetRig s;
    // Without a Controller tree in the state, choosing a device has to create one, which is what
    // the version check below looks at.
    s.rig.processor->parameters.state.removeChild (s.rig.processor->parameters.state.getChildWithName ("Controller"),
                                                   nullptr);
    ASSERT_EQ (s.sheet->deviceWords.size(), 2u);
    // Word 0 is Off and word 1 is dev-1.
    click (*s.sheet->deviceWords[1]);
    const auto tree = s.rig.processor->parameters.state.getChildWithName ("Controller");
    ASSERT_TRUE (tree.isValid());
    EXPECT_EQ (static_cast<int> (tree.getProperty ("version")), 1);
    EXPECT_EQ (tree.getProperty ("device").toString(), "dev-1");
    EXPECT_EQ (s.rig.learn().getOpenDeviceId(), "dev-1");
    EXPECT_EQ (s.sheet->deviceId, "dev-1");
    EXPECT_TRUE (s.sheet->deviceWords[1]->getToggleState());

    // Off clears both the stored choice and the open device, while dev-1 stays known, hence the
    // longer status text.
    click (*s.sheet->deviceWords[0]);
    EXPECT_TRUE (s.rig.learn().getChosenDevice().isEmpty());
    EXPECT_TRUE (s.rig.learn().getOpenDeviceId().isEmpty());
    EXPECT_EQ (s.sheet->getStatusText(), "Device off. Choose a device to learn from it.");
}

TEST (SheetDevices, ANewDeviceAddsAWordAndExistingWordsKeepFocusAndMarks)
{
    SheetRig s;
    pruma::test::DesktopWindow window (s.editor);
    // Remembered by address to tell whether a rescan keeps the existing word or builds a new one
    // in its place.
    auto* kept = s.sheet->deviceWords[1].get();
    ASSERT_TRUE (kept->getToggleState());
    ASSERT_TRUE (window.grabFocus (*kept));

    s.rig.devices->plug ("dev-2", "Second");
    // Calls the handler directly, so the rescan is finished when it returns and no messages need
    // dispatching.
    s.sheet->rescanWord.onClick();
    ASSERT_EQ (s.sheet->deviceWords.size(), 3u);
    EXPECT_EQ (s.sheet->deviceWords[1].get(), kept);
    EXPECT_EQ (s.sheet->deviceWords[2]->getButtonText(), "Second");
    EXPECT_TRUE (kept->hasKeyboardFocus (false)) << "a surviving word keeps its focus";
    EXPECT_TRUE (kept->getToggleState());

    // Puts the focus on the word that is about to disappear.
    ASSERT_TRUE (window.grabFocus (*s.sheet->deviceWords[2]));
    s.rig.devices->unplug ("dev-2");
    s.sheet->rescanWord.onClick();
    ASSERT_EQ (s.sheet->deviceWords.size(), 2u);
    EXPECT_TRUE (s.sheet->deviceWords[0]->hasKeyboardFocus (false)) << "a word that goes hands focus to Off";
}

TEST (SheetKeys, EscapeClosesFromAFieldAndTabWrapsInsideTheSheet)
{
    SheetRig s (4); // nine controls: the search field shows

    pruma::test::DesktopWindow window (s.editor);
    s.sheet->open();
    ASSERT_TRUE (window.grabFocus (*s.sheet));
    // The backward run starts where the forward run ended, and the focus is checked after each
    // press rather than only at the end.
    for (const auto backwards : { false, true })
        for (int i = 0; i < 40; ++i)
        {
            const auto tab = juce::KeyPress (juce::KeyPress::tabKey,
                                             backwards ? juce::ModifierKeys::shiftModifier : juce::ModifierKeys(), 0);
            EXPECT_TRUE (s.sheet->keyPressed (tab));
            auto* focused = juce::Component::getCurrentlyFocusedComponent();
            // Also fails when nothing has the focus or when the sheet itself has it: a component
            // is not its own parent, and null has none.
            ASSERT_TRUE (s.sheet->isParentOf (focused)) << i << (backwards ? " backwards" : " forwards");
        }
    // A key with no use here is still reported as handled, so it goes no further than the sheet.
    EXPECT_TRUE (s.sheet->keyPressed (juce::KeyPress ('x')));

    s.rig.learn().beginLearn ("drive");
    ASSERT_TRUE (window.grabFocus (s.sheet->searchField));
    // Calling an empty std::function throws, so the handler must be known to exist before the next
    // line.
    ASSERT_TRUE (s.sheet->searchField.onEscapeKey);
    s.sheet->searchField.onEscapeKey();
    EXPECT_FALSE (s.sheet->isVisible());
    EXPECT_TRUE (s.rig.learn().learningParameterId.isEmpty());
}

TEST (SheetSizes, OfferedSizesFollowTheConstrainerAndMarkTheCurrentOne)
{
    SheetRig s;
    // The upper limit is 160 percent of 720 x 440, which makes 160 the last size offered.
    s.editor.setResizeLimits (600, 367, 1152, 704);
    s.editor.getConstrainer()->setFixedAspectRatio (720.0 / 440.0);
    s.sheet->updateSizeChoices();
    std::vector<int> offered;
    for (const auto& c : s.sheet->sizeChoices)
        offered.push_back (c.percent);
    EXPECT_EQ (offered, (std::vector<int> { 100, 125, 135, 150, 160 }));
    EXPECT_EQ (s.sheet->sizeChoices[0].word->getButtonText(), "100%");
    EXPECT_EQ (s.sheet->sizeChoices[0].word->displayText, "100");

    s.sheet->syncSizeWords();
    EXPECT_TRUE (s.sheet->sizeChoices[0].word->getToggleState());
    // 125 percent of 720 x 440 is 900 x 550.
    click (*s.sheet->sizeChoices[1].word);
    EXPECT_EQ (s.editor.getWidth(), 900);
    EXPECT_EQ (s.editor.getHeight(), 550);
    EXPECT_TRUE (s.sheet->sizeChoices[1].word->getToggleState());
    EXPECT_FALSE (s.sheet->sizeChoices[0].word->getToggleState());

    // One pixel wider than 125 percent: a size is marked only on an exact match, so no word stays
    // on.
    s.editor.setSize (901, 550);
    s.sheet->syncSizeWords();
    for (const auto& c : s.sheet->sizeChoices)
        EXPECT_FALSE (c.word->getToggleState()) << c.percent;

    // A display whose usable area holds 972 x 594 but not 1080 x 660.
    plexa4::ui::EditorSize::Environment display;
    display.hasNativeWindow = [] { return true; };
    display.isShowing = [] { return true; };
    // 1080 x 660 would fit into the plain 1100 x 700, so the room left for the editor is counted
    // as less than the whole area.
    display.displayUserArea = [] (juce::Rectangle<int>) {
        return std::optional<juce::Rectangle<int>> ({ 0, 0, 1100, 700 });
    };
    s.editor.size.setEnvironment (display);
    // The new environment affects the offered sizes once they are worked out again.
    s.sheet->updateSizeChoices();
    offered.clear();
    for (const auto& c : s.sheet->sizeChoices)
        offered.push_back (c.percent);
    EXPECT_EQ (offered, (std::vector<int> { 100, 125, 135 }));
}

// The default lives outside any one processor, so the test clears what may be stored before it
// begins and ends by clearing its own.
TEST (SheetDefaults, SaveAndClearChangeTheFooterAndNewInstances)
{
    SheetRig s;
    (void) s.rig.learn().clearDefault();
    s.rig.map (mapping ("drive", 20, 3));
    s.sheet->refresh (false);
    EXPECT_TRUE (s.sheet->saveDefaultWord.isEnabled());
    EXPECT_FALSE (s.sheet->clearDefaultWord.isVisible());

    click (s.sheet->saveDefaultWord);
    EXPECT_EQ (s.sheet->notice, "Saved as the default for new instances.");
    EXPECT_EQ (s.rig.learn().status, "Default saved for new instances");
    EXPECT_TRUE (s.sheet->hasDefault);
    EXPECT_TRUE (s.sheet->clearDefaultWord.isVisible());
    {
        // A second processor on the same fake devices plays the new instance, while the first one
        // keeps running.
        TestProcessor fresh (makeFakeBackend (s.rig.devices));
        // Starting a learn is what makes the new instance take over the default. Cancelling it
        // ends only the learn, so the one mapping that remains came from the default.
        fresh.midiLearn.beginLearn ("mix"); // takes the default once
        fresh.midiLearn.cancelLearn();
        EXPECT_EQ (fresh.midiLearn.getMappings().size(), 1u);
    }

    // Takes away only the stored default, and the footer word for clearing it hides again.
    click (s.sheet->clearDefaultWord);
    EXPECT_EQ (s.sheet->notice, "New instances start with nothing mapped.");
    EXPECT_EQ (s.rig.learn().status, "Default cleared");
    EXPECT_FALSE (s.sheet->hasDefault);
    EXPECT_FALSE (s.sheet->clearDefaultWord.isVisible());
    EXPECT_EQ (s.rig.learn().getMappings().size(), 1u) << "this instance keeps its own mappings";
}
} // namespace tarnel::midi::test
