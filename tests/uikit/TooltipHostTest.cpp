#include "UikitTestSupport.h"
#include "uikit/TooltipHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

using plexa4::ui::SharedSettings;
using plexa4::ui::TooltipHost;
using plexa4::ui::detail::SharedSettingsFile;

namespace
{
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

juce::File settingsFile() { return SharedSettingsFile::makeOptions().getDefaultFile(); }

// What another reader of the file would see, independent of any in-memory copy.
juce::String storedValue (const juce::String& key)
{
    // parseXML gives null for a missing or unreadable file, so that case ends in "absent" just
    // like a key that was not written. Tests rely on this to tell "nothing stored" from a stored
    // "0".
    if (auto xml = juce::parseXML (settingsFile()))
        for (auto* e : xml->getChildWithTagNameIterator ("VALUE"))
            if (e->getStringAttribute ("name") == key)
                return e->getStringAttribute ("val");
    return "absent";
}

// A write by another process, which this one's memory knows nothing of.
void writeFromAnotherProcess (const juce::String& key, const juce::String& value)
{
    juce::ChildProcess child;
    // An ASSERT here leaves only this helper. The calling test records the failure but carries on
    // with its next line.
    ASSERT_TRUE (child.start (juce::StringArray { PLEXA4_SETTINGS_CHILD, "set", key, value }));
    // Reading comes before waiting: it drains the pipe until the child closes it, so the child
    // can't stall on a full pipe while this process waits for it to end.
    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (30000));
    ASSERT_TRUE (output.startsWith ("ok=1")) << output;
}

struct Item
{
    juce::String text;
    bool header, ticked, enabled;
    int id;
    std::function<void()> action;
};

// Flattens the menu's top level into copies. The actions are copied too, so they can still be
// called once the menu, or the editor that filled it, is gone.
std::vector<Item> itemsOf (const juce::PopupMenu& menu)
{
    std::vector<Item> items;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& i = it.getItem();
        items.push_back ({ i.text, i.isSectionHeader, i.isTicked, i.isEnabled, i.itemID, i.action });
    }
    return items;
}

// The result refers into `items`. Passing a temporary vector is fine when the item is used within
// the same full expression, as in `itemCalled (optionsSection (host), "...").action()`, but the
// reference must not be kept beyond it.
const Item& itemCalled (const std::vector<Item>& items, const juce::String& text)
{
    for (const auto& item : items)
        if (item.text == text)
            return item;
    // Static because a reference to it is returned. Its flags are false and its action is empty,
    // so the recorded failure is what stops a missing item from passing as an unticked one.
    static const Item none {};
    ADD_FAILURE() << "no item " << text;
    return none;
}

/** Clicks `button` as JUCE's own click does (posted, handled by the message loop) and runs the loop until the
    click has been handled, listeners and onClick alike; true when it was within the time. */
[[nodiscard]] bool clickAndWait (juce::Button& button)
{
    struct Handled : juce::Button::Listener
    {
        void buttonClicked (juce::Button*) override { ++clicks; }
        int clicks = 0;
    } handled;
    button.addListener (&handled);
    button.triggerClick();
    // The listeners are told just before onClick, in the same message: once the count is up, both have run.
    const bool done = pruma::test::pumpUntil ([&] { return handled.clicks > 0; }, 5000);
    // `handled` lives on this stack frame, so it has to be taken off the button before returning,
    // also when the wait timed out.
    button.removeListener (&handled);
    return done;
}

std::vector<Item> optionsSection (TooltipHost& host)
{
    juce::PopupMenu menu;
    host.addOptionsSection (menu, true);
    return itemsOf (menu);
}

// An editor with its host and tips key, as the product's editor holds them.
struct Editor
{
    // The callback captures `this`, so an Editor must stay where it was built and can't be moved
    // or copied while bound.
    explicit Editor (int delayMs = 850) : host (component, delayMs)
    {
        component.setSize (400, 300);
        component.addAndMakeVisible (tipsKey);
        tipsKey.setBounds (300, 250, 58, 28);
        host.bindSwitch (tipsKey, [this] (bool on) { switchStates.push_back (on); });
    }

    juce::Component component;
    juce::TextButton tipsKey { "TIPS" };
    std::vector<bool> switchStates;
    // Declared last so that it is built after the component it refers to and destroyed first,
    // while the switch and `switchStates` its callback writes to still exist.
    TooltipHost host;
};

class TooltipHostTest : public ::testing::Test
{
protected:
    // The whole folder goes, not just the file. Editors must therefore be created in the test
    // body, after this has run.
    TooltipHostTest()
    {
        settingsFile().getParentDirectory().deleteRecursively();
        settingsFile().getParentDirectory().createDirectory();
    }

    // As a member it is ready before the constructor body and outlives the test body's locals, so
    // components are created and destroyed while JUCE is initialised.
    juce::ScopedJuceInitialiser_GUI gui;
};

//==============================================================================
enum class Way
{
    switchClick,
    menuItem,
    call
};

// Must stay in the same namespace as Way: GoogleTest finds it there by argument lookup for failure
// messages, and the suite's name generator calls it too.
void PrintTo (Way w, std::ostream* os)
{
    *os << (w == Way::switchClick ? "switchClick" : w == Way::menuItem ? "menuItem" : "call");
}

class TwoEditors : public TooltipHostTest, public ::testing::WithParamInterface<Way>
{
};

TEST_P (TwoEditors, TurningTooltipsOffInOneTurnsThemOffInTheOther)
{
    Editor a, b;
    ASSERT_TRUE (b.host.isShowingTooltips());

    // Flips the setting whichever way is used, so the same call turns tips off through `a` and
    // back on through `b`. The ASSERT inside ends only this lambda, not the test.
    const auto turn = [&] (Editor& e)
    {
        switch (GetParam())
        {
            case Way::switchClick:
                ASSERT_TRUE (clickAndWait (e.tipsKey)) << "the switch's click was never handled";
                break;
            case Way::menuItem:
                itemCalled (optionsSection (e.host), "Show tooltips").action();
                break;
            case Way::call:
                e.host.setShowTooltips (! e.host.isShowingTooltips());
                break;
        }
    };

    turn (a);
    for (auto* e : { &a, &b })
    {
        EXPECT_FALSE (e->host.isShowingTooltips());
        EXPECT_FALSE (e->host.getWindow().isTooltipsEnabled());
        EXPECT_FALSE (e->tipsKey.getToggleState());
        EXPECT_EQ (e->tipsKey.getTooltip(), utf8 ("Tooltips off \xe2\x80\x94 click to turn them on"));
        EXPECT_EQ (e->switchStates.back(), false);
    }
    EXPECT_EQ (storedValue ("showTooltips"), "0");
    // The menu is built afresh from the editor that was not touched, since an earlier Item would
    // still hold its old tick.
    EXPECT_FALSE (itemCalled (optionsSection (b.host), "Show tooltips").ticked);

    turn (b);
    EXPECT_TRUE (a.host.isShowingTooltips());
    EXPECT_TRUE (a.tipsKey.getToggleState());
    EXPECT_EQ (a.tipsKey.getTooltip(), utf8 ("Tooltips on \xe2\x80\x94 click to turn them off"));
    EXPECT_EQ (storedValue ("showTooltips"), "1");

    Editor later;
    EXPECT_TRUE (later.host.isShowingTooltips()) << "a later editor reads what was stored";
}

INSTANTIATE_TEST_SUITE_P (Tips, TwoEditors, ::testing::Values (Way::switchClick, Way::menuItem, Way::call),
                          [] (const auto& p)
                          {
                              std::ostringstream os;
                              PrintTo (p.param, &os);
                              return os.str();
                          });

TEST_F (TooltipHostTest, SwitchBoundWhileTooltipsAreOffReadsOff)
{
    // Has to be written before the Editor exists, as the test is about the state the switch is
    // given at binding.
    writeFromAnotherProcess ("showTooltips", "0");
    Editor e;
    EXPECT_FALSE (e.tipsKey.getToggleState());
    // With JUCE's own toggling on, a click would flip the button by itself. Off, the toggle state
    // shows only what is set on it from the setting.
    EXPECT_FALSE (e.tipsKey.getClickingTogglesState());
    EXPECT_EQ (e.tipsKey.getTitle(), "Tooltips");
    EXPECT_EQ (e.tipsKey.getTooltip(), utf8 ("Tooltips off \xe2\x80\x94 click to turn them on"));
    // Exactly one entry: binding reports the current state once, without any click.
    EXPECT_EQ (e.switchStates, std::vector<bool> { false });
    EXPECT_EQ (e.host.getWindow().getSwitchComponent(), &e.tipsKey);
}

//==============================================================================
struct HintCase
{
    // An empty string means the key is not written at all, which differs from storing an empty
    // value.
    const char* stored;
    int hintsLeft;
};

class OffHintCount : public TooltipHostTest, public ::testing::WithParamInterface<HintCase>
{
};

// Hints left are three minus the stored count, floored at zero: stored "2" leaves 1, while "5"
// leaves 0 and not -2.
TEST_P (OffHintCount, ThreeShowingsInAllAcrossSessions)
{
    if (juce::String (GetParam().stored).isNotEmpty())
        writeFromAnotherProcess ("tooltipsOffHintShown", GetParam().stored);
    Editor e;
    EXPECT_EQ (e.host.getWindow().getHintsLeft(), GetParam().hintsLeft);
}

INSTANTIATE_TEST_SUITE_P (Tips, OffHintCount,
                          ::testing::Values (HintCase { "", 3 }, HintCase { "2", 1 }, HintCase { "3", 0 },
                                             HintCase { "5", 0 }),
                          [] (const auto& p) {
                              // GoogleTest needs unique, alphanumeric names, so the empty case
                              // gets a word of its own and the others become "Stored2", "Stored3"
                              // and "Stored5".
                              return juce::String (p.param.stored).isEmpty() ? std::string ("Absent")
                                                                             : "Stored" + std::string (p.param.stored);
                          });

TEST_F (TooltipHostTest, HintShowingsAddUpAcrossEditorsAndProcesses)
{
    writeFromAnotherProcess ("tooltipsOffHintShown", "1");
    {
        Editor a, b;
        ASSERT_EQ (a.host.getWindow().getHintsLeft(), 2);
        // The callbacks are called directly, so no hint has to appear on screen. From a stored 1,
        // `a` makes it 2 and `b` makes it 3; had `b` added to the 1 present when it was built, the
        // file would say 2.
        a.host.getWindow().onHintShown();
        b.host.getWindow().onHintShown();
        EXPECT_EQ (storedValue ("tooltipsOffHintShown"), "3") << "both editors' showings count";

        // Another process counts a showing of its own while these editors hold the old count.
        writeFromAnotherProcess ("tooltipsOffHintShown", "7");
        a.host.getWindow().onHintShown();
        EXPECT_EQ (storedValue ("tooltipsOffHintShown"), "8") << "counted from the stored value, never down";
        EXPECT_EQ (SharedSettings().getTooltipsOffHintShown(), 8);
    }
    Editor later;
    // Three minus the stored 8 would be negative, so this also checks the floor at zero.
    EXPECT_EQ (later.host.getWindow().getHintsLeft(), 0);
}

//==============================================================================
TEST_F (TooltipHostTest, MenuItemsInOrderWithTheirTicksAndTexts)
{
    Editor e;
    juce::PopupMenu menu;
    e.host.addOptionsSection (menu, false);
    e.host.addReduceEffectsOption (menu, {});
    e.host.addShortcutsItem (menu, {});
    const auto items = itemsOf (menu);

    // An ASSERT because the loop below indexes `expected` by the size of `items`; a sixth item
    // would read past its end.
    ASSERT_EQ (items.size(), 5u);
    // Text, then header, then ticked. With nothing stored, tooltips and update checks are on and
    // reduced effects are off.
    const std::vector<std::tuple<juce::String, bool, bool>> expected {
        { "OPTIONS", true, false },
        { "Show tooltips", false, true },
        { "Check for updates", false, true },
        { "Reduce visual effects", false, false },
        { utf8 ("Keyboard shortcuts\xe2\x80\xa6"), false, false },
    };
    for (size_t i = 0; i < items.size(); ++i)
    {
        EXPECT_EQ (items[i].text, std::get<0> (expected[i])) << i;
        EXPECT_EQ (items[i].header, std::get<1> (expected[i])) << i;
        EXPECT_EQ (items[i].ticked, std::get<2> (expected[i])) << i;
        EXPECT_TRUE (items[i].enabled) << i;
        if (! items[i].header)
        {
            EXPECT_NE (items[i].id, 0) << "JUCE reserves 0 for 'nothing chosen'";
            EXPECT_FALSE (items[i].id >= 10000 && items[i].id <= 11299) << "clear of the preset ids";
        }
    }
}

TEST_F (TooltipHostTest, CheckForUpdatesAndReduceEffectsFlipTheirSetting)
{
    Editor e;
    itemCalled (optionsSection (e.host), "Check for updates").action();
    EXPECT_EQ (storedValue ("checkForUpdates"), "0");
    EXPECT_FALSE (itemCalled (optionsSection (e.host), "Check for updates").ticked);
    itemCalled (optionsSection (e.host), "Check for updates").action();
    EXPECT_EQ (storedValue ("checkForUpdates"), "1");

    std::vector<bool> told;
    // Builds a new menu on each call so the tick and the action reflect the current setting. The
    // item is returned by value, because the vector it comes from dies with the call.
    const auto reduceItem = [&]
    {
        juce::PopupMenu menu;
        e.host.addReduceEffectsOption (menu, [&] (bool on) { told.push_back (on); });
        return itemsOf (menu).front();
    };
    reduceItem().action();
    EXPECT_EQ (storedValue ("reduceVisualEffects"), "1");
    EXPECT_TRUE (reduceItem().ticked);
    reduceItem().action();
    EXPECT_EQ (told, (std::vector<bool> { true, false }));

    int shown = 0;
    juce::PopupMenu menu;
    e.host.addShortcutsItem (menu, [&] { ++shown; });
    itemsOf (menu).front().action();
    EXPECT_EQ (shown, 1);
}

TEST_F (TooltipHostTest, ItemChosenAfterItsEditorClosedDoesNothing)
{
    auto editor = std::make_unique<Editor>();
    juce::PopupMenu menu;
    int shown = 0;
    bool told = false;
    editor->host.addOptionsSection (menu, false);
    editor->host.addReduceEffectsOption (menu, [&] (bool) { told = true; });
    editor->host.addShortcutsItem (menu, [&] { ++shown; });
    const auto items = itemsOf (menu);
    // Destroys the host while `items` still holds its actions, like a menu left open when its
    // editor closes.
    editor.reset();

    for (const auto& item : items)
        if (item.action)
            item.action();
    EXPECT_EQ (shown, 0);
    EXPECT_FALSE (told);
    // "absent" is stricter than checking for the default: it shows that nothing was written, not
    // even the value already in force.
    EXPECT_EQ (storedValue ("checkForUpdates"), "absent");
    EXPECT_EQ (storedValue ("reduceVisualEffects"), "absent");
    EXPECT_EQ (storedValue ("showTooltips"), "absent");
}

TEST_F (TooltipHostTest, SwitchThatOutlivesItsHostNoLongerCallsIt)
{
    juce::Component component;
    juce::TextButton tipsKey ("TIPS");
    component.addAndMakeVisible (tipsKey);
    {
        TooltipHost host (component, 850);
        host.bindSwitch (tipsKey, {});
        ASSERT_TRUE (tipsKey.onClick != nullptr);
    }
    EXPECT_TRUE (tipsKey.onClick == nullptr);
    // With onClick cleared, the click still reaches the listener that clickAndWait adds, so the
    // wait can succeed and prove the click was handled without changing the setting.
    ASSERT_TRUE (clickAndWait (tipsKey)) << "the switch's click was never handled";
    EXPECT_EQ (storedValue ("showTooltips"), "absent");

    // The other way round: the switch goes first and the host lets go of it.
    TooltipHost host (component, 850);
    {
        juce::TextButton shortLived ("TIPS");
        component.addAndMakeVisible (shortLived);
        host.bindSwitch (shortLived, {});
    }
    // Changing the setting after the button is gone makes the host act with no switch left, where
    // a kept pointer would dangle.
    host.setShowTooltips (false);
    EXPECT_EQ (host.getWindow().getSwitchComponent(), nullptr);
}
} // namespace
