/*
 * Drives the user preset menu through its public calls and real JUCE alert windows, then checks
 * the files, the processor's values and the shown name. A typical test writes presets into its own
 * folder, calls section to build the menu, which also fills the entries that item ids refer to,
 * and passes an id to handleMenuResult. Dialogs open and close through the message loop, so
 * helpers pump messages until a condition holds. The menu shares a ShownPreset record with the
 * test, and callbacks count loads and changes. Later fixtures add a real window for keys, and a
 * PATH entry that records how a folder is opened.
 */
#include "PresetTestProcessor.h"
#include "PresetTestSupport.h"

#include "support/DesktopWindow.h"

#include "presets/PresetText.h"
#include "presets/menu/UserPresetMenu.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace juce
{
// JUCE's own message-loop step (juce_events); its runDispatchLoopUntil needs modal loops, which the build turns off.
bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
} // namespace juce

namespace
{
using namespace tarnel::presets;
using tarnel::test::PresetProcessor;
using tarnel::test::readBytes;
using tarnel::test::writeBytes;

// Runs the message loop in small steps until done holds. The condition is tested before the clock,
// so one that already holds returns true without dispatching anything, and one met by the last
// message still counts. False means the time ran out.
bool pumpUntil (const std::function<bool()>& done, int timeoutMs = 3000)
{
    const auto end = juce::Time::getMillisecondCounterHiRes() + timeoutMs;
    while (! done())
    {
        if (juce::Time::getMillisecondCounterHiRes() > end)
            return false;
        // With an empty queue it sleeps for a millisecond instead of spinning; after a handled
        // message the condition is tested again at once.
        if (! juce::dispatchNextMessageOnSystemQueue (true))
            juce::Thread::sleep (1);
    }
    return true;
}

// The condition never holds, so this lasts the full time. Tests call it before checking that
// something did not happen, so that late messages can arrive.
void pump (int ms)
{
    pumpUntil ([] { return false; }, ms);
}

/** The alert windows being shown, topmost first. */
std::vector<juce::AlertWindow*> openDialogs()
{
    std::vector<juce::AlertWindow*> result;
    auto* modal = juce::ModalComponentManager::getInstance();
    // The cast passes over modal components that are not alert windows.
    for (int i = 0; i < modal->getNumModalComponents(); ++i)
        if (auto* window = dynamic_cast<juce::AlertWindow*> (modal->getModalComponent (i)))
            result.push_back (window);
    return result;
}

/** What the user sees of a dialog. */
struct Dialog
{
    juce::String title, message, text;
    std::vector<juce::String> buttons;
    bool hasTextField = false;
};

// Copies the texts out, so a test can still compare them after the window has been deleted.
Dialog look (juce::AlertWindow& window)
{
    Dialog d;
    d.title = window.getName();
    // The window describes itself as "<title>. <message>" to screen readers.
    d.message = window.getDescription().fromFirstOccurrenceOf (d.title + ". ", false, false);
    // The field is looked up by its component name; a plain question has no such field, which
    // leaves hasTextField false.
    if (auto* editor = window.getTextEditor ("name"))
    {
        d.hasTextField = true;
        d.text = editor->getText();
    }
    // The buttons are collected in child order, and the tests compare them as an ordered list.
    for (int i = 0; i < window.getNumChildComponents(); ++i)
        if (auto* button = dynamic_cast<juce::TextButton*> (window.getChildComponent (i)))
            d.buttons.push_back (button->getButtonText());
    return d;
}

/** Waits for exactly one dialog and returns it. */
juce::AlertWindow* onlyDialog()
{
    // A timeout is not checked here: it shows as a size of 0 below and a null result. With two
    // dialogs open the test is marked as failed but goes on with the topmost.
    pumpUntil ([] { return ! openDialogs().empty(); });
    const auto dialogs = openDialogs();
    EXPECT_EQ (dialogs.size(), 1u);
    return dialogs.empty() ? nullptr : dialogs.front();
}

/** Clicks a dialog's button as the user would, and waits until the dialog has gone. */
void press (juce::AlertWindow* window, const juce::String& button)
{
    // An ASSERT here returns from this helper and not from the test, so a test that goes on using
    // the window has to check it itself.
    ASSERT_NE (window, nullptr);
    // JUCE clears this pointer when the window is deleted, which happens some messages after the
    // click. Waiting for that keeps the next onlyDialog from finding the old window.
    juce::Component::SafePointer<juce::AlertWindow> safe (window);
    window->triggerButtonClick (button);
    EXPECT_TRUE (pumpUntil ([&] { return safe == nullptr; })) << "dialog still open after " << button;
}

void answer (juce::AlertWindow* window, const juce::String& text, const juce::String& button)
{
    ASSERT_NE (window, nullptr);
    ASSERT_NE (window->getTextEditor ("name"), nullptr);
    // Sets the text directly, which needs no keyboard focus; the on-screen tests below type key by
    // key instead.
    window->getTextEditor ("name")->setText (text);
    press (window, button);
}

// Ends each open dialog with result 0, not the 1 that a later test uses to confirm. openDialogs
// returns a list of its own, so closing windows does not disturb the loop.
void dismissAll()
{
    for (auto* window : openDialogs())
        window->exitModalState (0);
    pumpUntil ([] { return openDialogs().empty(); });
}

class Menu : public ::testing::Test
{
protected:
    std::filesystem::path folder = tarnel::test::freshFolder ("menu");
    // The processor and the record are declared ahead of menu because the menu is given pointers
    // to them. Members are destroyed in reverse order, so the menu goes first.
    PresetProcessor processor;
    ShownPreset shown;
    juce::Component editor;
    std::unique_ptr<UserPresetMenu> menu;
    // onLoaded raises the first count. onChanged raises the second, for saves, renames and deletes
    // but not for loads.
    int loadedCalls = 0, changedCalls = 0;
    juce::String lastLoaded;

    void SetUp() override
    {
        editor.setSize (400, 300);
        menu = makeMenu();
    }

    void TearDown() override
    {
        // Some tests end with a dialog still open. Dropping the menu and then dismissing what is
        // left keeps it out of the next test, where onlyDialog would count it.
        menu.reset();
        dismissAll();
        EXPECT_TRUE (openDialogs().empty());
    }

    // Without arguments the menu works on the test's own folder and record. A test can pass other
    // folders, or a second record to act as another instance. All menus made here report to the
    // same counters.
    std::unique_ptr<UserPresetMenu> makeMenu (std::vector<std::string> folders = {}, ShownPreset* record = nullptr)
    {
        Adapter a;
        a.processor = &processor;
        a.productCode = "Tst1";
        a.folderName = "Test Product";
        a.excludedParameterIds = { "kept" };
        a.shownPreset = record != nullptr ? record : &shown;
        a.folders = folders.empty() ? std::vector<std::string> { folder.string() } : std::move (folders);
        auto m = std::make_unique<UserPresetMenu> (std::move (a), editor);
        // Captures the fixture, so a menu made here must not outlive the test.
        m->onLoaded = [this] (const juce::String& name)
        {
            ++loadedCalls;
            lastLoaded = name;
        };
        m->onChanged = [this] { ++changedCalls; };
        return m;
    }

    std::filesystem::path pathOf (const std::string& fileName) const { return folder / fileName; }

    // File name and preset name are independent, and an existing file is overwritten. Writing
    // Impostor into Swapped.tnpreset therefore gives a file whose content changed after it was
    // listed.
    void writePreset (const std::string& fileName, const std::string& name, float gain,
                      const std::string& product = "Tst1")
    {
        std::string text;
        ASSERT_TRUE (writePresetText ({ product, name, { { "gain", gain } }, {} }, text).isOk());
        writeBytes (pathOf (fileName), text);
    }

    // Reads the file through a store, so it also shows that the file is a valid preset of this
    // product. It relies on gain being the first parameter stored, as it is the first one in the
    // processor. The fallback of -1 lies outside gain's range of 0 to 1 and cannot be mistaken for
    // a stored value.
    float storedGain (const std::string& fileName)
    {
        PresetData data;
        EXPECT_TRUE (PresetStore ("Tst1", { folder.string() }).load (pathOf (fileName).string(), data).isOk())
            << fileName;
        return data.params.empty() ? -1.0f : data.params[0].value;
    }

    /** Builds the section below a factory row, as the editor does, and returns the items, flattened, one
        line each: "<id> <text>" with markers. */
    std::vector<std::string> section()
    {
        // This row shifts the rest: index 0 is the factory row, 1 the separator and 2 the heading,
        // so the first user preset is section()[3].
        juce::PopupMenu popup;
        popup.addItem (1, "Factory row");
        menu->addUserSection (popup);
        std::vector<std::string> lines;
        // A std::function, because a lambda held in auto could not name itself to recurse into
        // submenus. Each level is indented by two more spaces.
        std::function<void (const juce::PopupMenu&, const std::string&)> walk =
            [&] (const juce::PopupMenu& m, const std::string& indent)
        {
            for (juce::PopupMenu::MenuItemIterator it (m); it.next();)
            {
                const auto& item = it.getItem();
                // Rows without an id, such as the parents of the submenus, are written with no
                // number.
                std::string line = indent;
                if (item.isSeparator)
                    line += "---";
                else if (item.isSectionHeader)
                    line += "[" + item.text.toStdString() + "]";
                else
                    line += (item.itemID != 0 ? std::to_string (item.itemID) + " " : std::string())
                            + item.text.toStdString() + (item.isTicked ? " (ticked)" : "")
                            + (item.isEnabled ? "" : " (disabled)");
                lines.push_back (line);
                if (item.subMenu != nullptr)
                    walk (*item.subMenu, indent + "  ");
            }
        };
        walk (popup, "");
        return lines;
    }
};

TEST_F (Menu, WithoutPresetsOnlySavingAndTheFolderAreOffered)
{
    // With nothing to rename or delete, those two rows are disabled and have no submenu. The
    // placeholder row carries an id but is disabled as well.
    EXPECT_EQ (section(),
               (std::vector<std::string> { "1 Factory row", "---", "[User]", "10000 No saved presets yet (disabled)",
                                           "---", "10001 Save preset...", "Rename preset (disabled)",
                                           "Delete preset (disabled)", "10002 Show preset folder" }));
}

TEST_F (Menu, ListsPresetsSortedWithTheShownOneTickedAndIdsForEachAction)
{
    // The files are written out of order and one belongs to another product, so the expected list
    // needs both sorting and filtering by product code.
    writePreset ("b.tnpreset", "bright", 0.1f);
    writePreset ("a.tnpreset", "Airy", 0.2f);
    writePreset ("c.tnpreset", "Other product", 0.3f, "Oth1");
    shown.setUserPreset ("bright");
    // Takes the shown name over from the record, and the tick follows it.
    menu->refreshShownPreset();

    // Three ranges of ids address the same list: bright, at index 1, is 10101 to load, 10501 to
    // rename and 10901 to delete.
    EXPECT_EQ (section(), (std::vector<std::string> {
                              "1 Factory row", "---", "[User]", "10100 Airy", "10101 bright (ticked)", "---",
                              "10001 Save preset...", "Rename preset", "  10500 Airy", "  10501 bright",
                              "Delete preset", "  10900 Airy", "  10901 bright", "10002 Show preset folder" }));
}

TEST_F (Menu, MoreThanFourHundredPresetsListTheFirstFourHundred)
{
    for (int i = 0; i < 401; ++i)
    {
        // Padding to three digits makes text order equal to number order, so P399 is the last one
        // listed and P400 the one cut off.
        const auto name = "P" + std::string (i < 10 ? "00" : i < 100 ? "0" : "") + std::to_string (i);
        writePreset (name + ".tnpreset", name, 0.5f);
    }
    const auto lines = section();
    EXPECT_EQ (menu->getEntries().size(), 400u);
    EXPECT_EQ (menu->getEntries().back().name, "P399");
    // Index 399 is 10100 + 399 = 10499 for loading and 10900 + 399 = 11299 for deleting. A full
    // list uses up the load ids right to where the rename ids start, at 10500.
    EXPECT_NE (std::find (lines.begin(), lines.end(), "10499 P399"), lines.end());
    EXPECT_NE (std::find (lines.begin(), lines.end(), "  11299 P399"), lines.end());
    EXPECT_TRUE (std::filesystem::exists (pathOf ("P400.tnpreset")));

    // Ids past the entries do nothing, not even for the 401st preset on disk.
    menu->handleMenuResult (UserPresetMenu::firstLoadId + 400);
    EXPECT_EQ (loadedCalls, 0);
}

TEST_F (Menu, SavingListsTheNewPresetAsShownAndTicked)
{
    // gain runs from 0 to 1, so the normalised value set here is the same number that ends up in
    // the file.
    processor.gain->setValueNotifyingHost (0.75f);
    menu->handleMenuResult (UserPresetMenu::saveId);
    auto* dialog = onlyDialog();
    ASSERT_NE (dialog, nullptr);
    const auto seen = look (*dialog);
    EXPECT_EQ (seen.title, "Save preset");
    EXPECT_EQ (seen.message, "Name this preset:");
    EXPECT_TRUE (seen.hasTextField);
    EXPECT_EQ (seen.text, "");
    EXPECT_EQ (seen.buttons, (std::vector<juce::String> { "Save", "Cancel" }));

    // The spaces around the name are trimmed before it becomes the preset's name and the file's
    // name.
    answer (dialog, "  Warm bus ", "Save");
    EXPECT_TRUE (openDialogs().empty());
    EXPECT_EQ (storedGain ("Warm bus.tnpreset"), 0.75f);
    EXPECT_EQ (menu->getShownName(), "Warm bus");
    EXPECT_EQ (shown.read().userPreset, "Warm bus");
    EXPECT_EQ (changedCalls, 1);
    EXPECT_EQ (section()[3], "10100 Warm bus (ticked)");

    // The next save dialog starts from the shown name.
    menu->promptSave();
    // This dialog is left open on purpose and cleared away in TearDown.
    EXPECT_EQ (look (*onlyDialog()).text, "Warm bus");
}

TEST_F (Menu, SaveRefusalsAreShownUnderTheirTitle)
{
    writePreset ("Warm.tnpreset", "Warm", 0.1f);
    // A slash cannot be part of a file name, so a/b is stored in a_b.tnpreset. The name a:b leads
    // to the same file, which is why typing it brings up the question about a/b.
    writePreset ("a_b.tnpreset", "a/b", 0.1f);
    writeBytes (folder / "blocker", "a file where a folder should be");

    struct Case
    {
        const char* typed;
        std::vector<std::string> folders;
        const char* title;
        const char* message;
    };
    // A folder below a regular file cannot be created, whatever rights the user running the test
    // has.
    const auto blocked = (folder / "blocker" / "presets").string();
    const std::vector<Case> cases {
        { "", {}, "Could not save preset", "A preset needs a name." },
        { "    ", {}, "Could not save preset", "A preset needs a name." },
        { "Warm",
          {},
          "Replace preset?",
          "A preset called \"Warm\" already exists. Replace it with the current settings?" },
        { "WARM",
          {},
          "Replace preset?",
          "A preset called \"Warm\" already exists. Replace it with the current settings?" },
        { "a:b",
          {},
          "Replace preset?",
          "A preset called \"a/b\" already exists. Replace it with the current settings?" },
        { "Fresh",
          { blocked },
          "Could not save preset",
          "Could not write the preset. Check the presets folder and free space." },
    };

    for (const auto& c : cases)
    {
        // Each case gets its own menu, because the folders are set when a menu is made.
        auto caseMenu = makeMenu (c.folders);
        caseMenu->promptSave();
        answer (onlyDialog(), c.typed, "Save");
        auto* refusal = onlyDialog();
        ASSERT_NE (refusal, nullptr) << c.typed;
        const auto seen = look (*refusal);
        EXPECT_EQ (seen.title, c.title) << c.typed;
        EXPECT_EQ (seen.message, c.message) << c.typed;
        // A clash of names leads to a question with two answers, the other refusals to a notice
        // with a single button. Cancelling the question has to count as not saved.
        const auto isReplace = juce::String (c.title) == "Replace preset?";
        const std::vector<juce::String> buttons =
            isReplace ? std::vector<juce::String> { "Replace", "Cancel" } : std::vector<juce::String> { "OK" };
        EXPECT_EQ (seen.buttons, buttons) << c.typed;
        press (refusal, isReplace ? "Cancel" : "OK");
        EXPECT_TRUE (caseMenu->getShownName().isEmpty()) << c.typed;
    }

    EXPECT_EQ (changedCalls, 0);
    EXPECT_EQ (storedGain ("Warm.tnpreset"), 0.1f);
    // The two presets and the blocker: no case left a new or temporary file behind.
    EXPECT_EQ (tarnel::test::fileNamesIn (folder).size(), 3u);
}

TEST_F (Menu, ReplacingWritesTheSettingsOfTheMomentOfConfirming)
{
    writePreset ("Warm.tnpreset", "Warm", 0.1f);
    processor.gain->setValueNotifyingHost (0.5f);
    menu->promptSave();
    answer (onlyDialog(), "warm", "Save");
    auto* replace = onlyDialog();

    // Changed while the question is open, so the file has to get 0.875 and not the 0.5 from when
    // saving began.
    processor.gain->setValueNotifyingHost (0.875f);
    press (replace, "Replace");

    EXPECT_TRUE (openDialogs().empty());
    EXPECT_EQ (storedGain ("Warm.tnpreset"), 0.875f);
    // The preset takes the newly typed spelling, while its file is still found as Warm.tnpreset.
    EXPECT_EQ (menu->getShownName(), "warm");
    EXPECT_EQ (section()[3], "10100 warm (ticked)");
    EXPECT_EQ (changedCalls, 1);
}

TEST_F (Menu, LoadingAListedPresetShowsItAndRefusalsChangeNothing)
{
    writePreset ("Warm.tnpreset", "Warm", 0.75f);
    // A good header over a bad value and no end line: enough to be listed, but refused when
    // loaded.
    writeBytes (pathOf ("Broken.tnpreset"), "TARNEL-PRESET 1\nproduct Tst1\nname Broken\nparams 1\np gain zz\n");
    writePreset ("Gone.tnpreset", "Gone", 0.5f);
    writePreset ("Swapped.tnpreset", "Swapped", 0.5f);
    section();
    ASSERT_EQ (menu->getEntries().size(), 4u); // Broken, Gone, Swapped, Warm

    // Between opening the menu and choosing: one file removed, another now holds a different preset.
    std::filesystem::remove (pathOf ("Gone.tnpreset"));
    writePreset ("Swapped.tnpreset", "Impostor", 0.125f);

    struct Case
    {
        int index;
        const char* message;
    };
    // The section is not rebuilt in between, so the ids still refer to the entries as they were
    // listed before the files changed.
    for (const auto& c : { Case { 0, "The preset file is damaged." }, Case { 1, "The preset file is missing." },
                           Case { 2, "That is not one of this plugin's presets." } })
    {
        menu->handleMenuResult (UserPresetMenu::firstLoadId + c.index);
        auto* refusal = onlyDialog();
        ASSERT_NE (refusal, nullptr);
        EXPECT_EQ (look (*refusal).title, "Could not load preset");
        EXPECT_EQ (look (*refusal).message, c.message);
        press (refusal, "OK");
    }
    // 0.25 is the default gain, so none of the refused loads changed it.
    EXPECT_EQ (processor.gain->getValue(), 0.25f);
    EXPECT_EQ (loadedCalls, 0);
    EXPECT_TRUE (shown.read().userPreset.isEmpty());

    menu->handleMenuResult (UserPresetMenu::firstLoadId + 3);
    EXPECT_TRUE (openDialogs().empty());
    EXPECT_EQ (processor.gain->getValue(), 0.75f);
    EXPECT_EQ (menu->getShownName(), "Warm");
    EXPECT_EQ (shown.read().userPreset, "Warm");
    EXPECT_EQ (loadedCalls, 1);
    EXPECT_EQ (lastLoaded, "Warm");
    EXPECT_EQ (changedCalls, 0);
}

TEST_F (Menu, IdsOfNoItemDoNothing)
{
    writePreset ("Warm.tnpreset", "Warm", 0.75f);
    section();
    // With one preset the valid entry ids are 10100, 10500 and 10900. The list holds the id after
    // each of them, the edges of the unused stretches, the disabled row, and 0, which JUCE reports
    // when a menu is closed without a choice.
    for (const int id : { 0, 10000, 10003, 10099, 10101, 10501, 10899, 10901, 11299, 11300, -1 })
        menu->handleMenuResult (id);
    // A dialog opened by mistake gets time to appear before the checks.
    pump (50);
    EXPECT_TRUE (openDialogs().empty());
    EXPECT_EQ (loadedCalls + changedCalls, 0);
    EXPECT_TRUE (std::filesystem::exists (pathOf ("Warm.tnpreset")));
}

TEST_F (Menu, RenamingKeepsStoredValuesAndFollowsTheShownPreset)
{
    writePreset ("Warm.tnpreset", "Warm", 0.75f);
    writePreset ("Other.tnpreset", "Other", 0.5f);
    shown.setUserPreset ("Warm");
    menu->refreshShownPreset();
    // Moves the processor away from the stored 0.75, so the checks after renaming show that the
    // stored value is carried over and the current one is not saved.
    processor.gain->setValueNotifyingHost (0.1f);
    section();

    menu->handleMenuResult (UserPresetMenu::firstRenameId + 1); // Other, Warm
    auto* dialog = onlyDialog();
    ASSERT_NE (dialog, nullptr);
    const auto seen = look (*dialog);
    EXPECT_EQ (seen.title, "Rename preset");
    EXPECT_EQ (seen.message, "New name:");
    EXPECT_EQ (seen.text, "Warm");
    EXPECT_EQ (seen.buttons, (std::vector<juce::String> { "Rename", "Cancel" }));
    answer (dialog, "Hot", "Rename");

    EXPECT_TRUE (openDialogs().empty());
    EXPECT_FALSE (std::filesystem::exists (pathOf ("Warm.tnpreset")));
    EXPECT_EQ (storedGain ("Hot.tnpreset"), 0.75f);
    EXPECT_EQ (menu->getShownName(), "Hot");
    EXPECT_EQ (shown.read().userPreset, "Hot");
    EXPECT_EQ (changedCalls, 1);

    // Another letter case is the same preset: no question, the file takes the new spelling.
    section();
    menu->promptRename (menu->getEntries()[0]); // Hot
    answer (onlyDialog(), "HOT", "Rename");
    EXPECT_TRUE (openDialogs().empty());
    // The file itself is now HOT.tnpreset, whereas replacing a preset on saving keeps the old file
    // name.
    EXPECT_EQ (storedGain ("HOT.tnpreset"), 0.75f);
    EXPECT_EQ (shown.read().userPreset, "HOT");

    // Renaming a preset that is not shown leaves the shown one alone.
    section();
    menu->promptRename (menu->getEntries()[1]); // Other
    answer (onlyDialog(), "Cool", "Rename");
    EXPECT_EQ (menu->getShownName(), "HOT");
    EXPECT_EQ (shown.read().userPreset, "HOT");
    // One for each of the three renames, including the one that left the shown name alone.
    EXPECT_EQ (changedCalls, 3);
}

TEST_F (Menu, RenameRefusalsAreShownUnderTheirTitle)
{
    writePreset ("Warm.tnpreset", "Warm", 0.75f);
    writePreset ("Cold.tnpreset", "Cold", 0.5f);
    writePreset ("Gone.tnpreset", "Gone", 0.5f);
    writePreset ("Swapped.tnpreset", "Swapped", 0.5f);
    section();
    // A copy, so the numbers in the cases keep pointing at the presets as they were listed before
    // the files changed.
    const auto entries = menu->getEntries(); // Cold, Gone, Swapped, Warm
    std::filesystem::remove (pathOf ("Gone.tnpreset"));
    writePreset ("Swapped.tnpreset", "Impostor", 0.125f);

    struct Case
    {
        std::size_t entry;
        const char* typed;
        const char* message;
    };
    // The first three fail because of the new name, the last two because of the file to be
    // renamed. The message about a clash quotes the stored spelling, Cold, even when cold was
    // typed.
    const std::vector<Case> cases {
        { 3, "  ", "A preset needs a name." },
        { 3, "Cold", "A preset called \"Cold\" already exists." },
        { 3, "cold", "A preset called \"Cold\" already exists." },
        { 1, "Back", "The preset file is missing." },
        { 2, "Renamed", "That is not one of this plugin's presets." },
    };
    for (const auto& c : cases)
    {
        menu->promptRename (entries[c.entry]);
        answer (onlyDialog(), c.typed, "Rename");
        auto* refusal = onlyDialog();
        ASSERT_NE (refusal, nullptr) << c.typed;
        EXPECT_EQ (look (*refusal).title, "Could not rename preset") << c.typed;
        EXPECT_EQ (look (*refusal).message, c.message) << c.typed;
        press (refusal, "OK");
    }

    EXPECT_EQ (changedCalls, 0);
    // The file now in Swapped's place must be left as it is, and the absent target files show that
    // no half-done rename remains.
    EXPECT_EQ (storedGain ("Swapped.tnpreset"), 0.125f);
    EXPECT_EQ (storedGain ("Warm.tnpreset"), 0.75f);
    EXPECT_FALSE (std::filesystem::exists (pathOf ("Renamed.tnpreset")));
    EXPECT_FALSE (std::filesystem::exists (pathOf ("Back.tnpreset")));
}

TEST_F (Menu, DeletingAsksFirstAndClearsTheShownPreset)
{
    writePreset ("Warm.tnpreset", "Warm", 0.75f);
    // A starting point is set along with the name, to show that deleting clears the name and
    // leaves the 2 in place.
    shown.set (2, "Warm");
    menu->refreshShownPreset();
    section();

    menu->handleMenuResult (UserPresetMenu::firstDeleteId);
    auto* dialog = onlyDialog();
    ASSERT_NE (dialog, nullptr);
    const auto seen = look (*dialog);
    EXPECT_EQ (seen.title, "Delete preset?");
    EXPECT_EQ (seen.message, "Delete \"Warm\"? This cannot be undone.");
    EXPECT_FALSE (seen.hasTextField);
    EXPECT_EQ (seen.buttons, (std::vector<juce::String> { "Delete", "Cancel" }));
    press (dialog, "Cancel");
    EXPECT_TRUE (std::filesystem::exists (pathOf ("Warm.tnpreset")));
    EXPECT_EQ (changedCalls, 0);

    // Cancelling changed nothing, so the same id still reaches the same entry.
    menu->handleMenuResult (UserPresetMenu::firstDeleteId);
    press (onlyDialog(), "Delete");
    EXPECT_TRUE (openDialogs().empty());
    EXPECT_FALSE (std::filesystem::exists (pathOf ("Warm.tnpreset")));
    EXPECT_TRUE (menu->getShownName().isEmpty());
    EXPECT_TRUE (shown.read().userPreset.isEmpty());
    EXPECT_EQ (shown.read().startingPoint, 2);
    EXPECT_EQ (changedCalls, 1);
}

TEST_F (Menu, DeletingAFileThatChangedMeanwhileIsRefusedAndTouchesNoOtherFile)
{
    writePreset ("Gone.tnpreset", "Gone", 0.5f);
    writePreset ("Swapped.tnpreset", "Swapped", 0.5f);
    section();
    const auto entries = menu->getEntries();
    std::filesystem::remove (pathOf ("Gone.tnpreset"));
    writePreset ("Swapped.tnpreset", "Impostor", 0.125f);

    for (const auto& entry : entries)
    {
        // The question is still asked, and the refusal comes after Delete is pressed. A missing
        // file gets the same message as a swapped one here, whereas loading tells the two apart.
        menu->confirmDelete (entry);
        press (onlyDialog(), "Delete");
        auto* refusal = onlyDialog();
        ASSERT_NE (refusal, nullptr) << entry.name;
        EXPECT_EQ (look (*refusal).title, "Could not delete preset");
        EXPECT_EQ (look (*refusal).message, "That is not one of this plugin's presets.");
        press (refusal, "OK");
    }
    EXPECT_EQ (storedGain ("Swapped.tnpreset"), 0.125f);
    EXPECT_EQ (changedCalls, 0);
}

// The editor clears the processor's record when a knob leaves the loaded preset's values; after that an
// unrelated rename or delete must not report the old preset as shown again.
TEST_F (Menu, AShownPresetTheEditorLetGoOfStaysGoneAfterLaterChanges)
{
    writePreset ("Warm.tnpreset", "Warm", 0.75f);
    writePreset ("Other.tnpreset", "Other", 0.5f);
    writePreset ("Third.tnpreset", "Third", 0.5f);
    section();
    ASSERT_TRUE (menu->loadPreset (menu->getEntries()[2]).isOk()); // Other, Third, Warm
    EXPECT_EQ (menu->getShownName(), "Warm");

    // Clears the record without telling the menu. The delete that follows must go by the record
    // and not by a name the menu remembers.
    shown.clearUserPreset();
    menu->confirmDelete (menu->getEntries()[0]);
    press (onlyDialog(), "Delete");
    EXPECT_EQ (changedCalls, 1);
    EXPECT_TRUE (menu->getShownName().isEmpty());

    // An entry can also be put together from a name and a path, without listing the folder first.
    ASSERT_TRUE (menu->loadPreset ({ "Warm", pathOf ("Warm.tnpreset").string() }).isOk());
    shown.clearUserPreset();
    section();
    menu->promptRename (menu->getEntries()[0]); // Third
    answer (onlyDialog(), "Fourth", "Rename");
    EXPECT_EQ (changedCalls, 2);
    EXPECT_TRUE (menu->getShownName().isEmpty());
    // Neither row is ticked, although Warm was the last preset loaded.
    EXPECT_EQ (section()[3], "10100 Fourth");
    EXPECT_EQ (section()[4], "10101 Warm");
}

TEST_F (Menu, ShownNameFollowsTheProcessorsRecord)
{
    shown.setUserPreset ("Restored");
    menu->refreshShownPreset();
    EXPECT_EQ (menu->getShownName(), "Restored");

    // Clears the menu's name and the record together, whereas refreshShownPreset copies from the
    // record into the menu.
    menu->clearShownPreset();
    EXPECT_TRUE (menu->getShownName().isEmpty());
    EXPECT_TRUE (shown.read().userPreset.isEmpty());

    // Without a record there is nothing to follow, and nothing breaks.
    Adapter bare;
    bare.processor = &processor;
    bare.productCode = "Tst1";
    bare.folders = { folder.string() };
    // This menu has neither a record nor callbacks, so loading has to work without both, and the
    // shown name is kept by the menu itself.
    UserPresetMenu alone (std::move (bare), editor);
    alone.refreshShownPreset();
    alone.clearShownPreset();
    EXPECT_TRUE (alone.getShownName().isEmpty());
    writePreset ("Warm.tnpreset", "Warm", 0.75f);
    EXPECT_TRUE (alone.loadPreset ({ "Warm", pathOf ("Warm.tnpreset").string() }).isOk());
    EXPECT_EQ (alone.getShownName(), "Warm");
}

TEST_F (Menu, APresetSavedByAnotherInstanceIsListedNextTimeTheMenuOpens)
{
    // Its own record makes the other menu a separate instance that shares just the folder, so the
    // preset saved there is listed here without a tick. It is declared first so that it outlives
    // the menu pointing at it.
    ShownPreset otherRecord;
    auto other = makeMenu ({}, &otherRecord);
    EXPECT_TRUE (other->save ("From elsewhere", false).isOk());
    const auto lines = section();
    EXPECT_EQ (lines[3], "10100 From elsewhere");
}

//==============================================================================
/** The menu inside an editor that is a real window, so dialogs take keyboard focus and keys arrive as
    the window system delivers them. */
class MenuOnScreen : public Menu
{
protected:
    std::unique_ptr<pruma::test::DesktopWindow> window;

    void SetUp() override
    {
        // Runs first because it gives the editor its size and makes the menu, before the window is
        // built around the editor.
        Menu::SetUp();
        window = std::make_unique<pruma::test::DesktopWindow> (editor);
    }

    void TearDown() override
    {
        // The reverse of SetUp: the menu and its dialogs go while the window still exists.
        Menu::TearDown();
        window.reset();
    }

    /** Gives the dialog's name field the focus and types into it, key by key. */
    static void type (juce::AlertWindow& dialog, const juce::String& text)
    {
        auto* field = dialog.getTextEditor ("name");
        ASSERT_NE (field, nullptr);
        // Keys sent to the peer reach the focused component, so without this the text might not
        // land in the field. The check that follows tells a focus problem apart from a typing
        // problem.
        field->grabKeyboardFocus();
        ASSERT_TRUE (field->hasKeyboardFocus (false)) << "the name field did not take the focus";
        // The character is passed along with the key code, because the field inserts the
        // character.
        for (auto c : text)
            dialog.getPeer()->handleKeyPress (juce::KeyPress (static_cast<int> (c), {}, c));
    }

    static void key (juce::AlertWindow& dialog, int keyCode)
    {
        dialog.getPeer()->handleKeyPress (juce::KeyPress (keyCode));
    }
};

TEST_F (MenuOnScreen, ReturnConfirmsEscapeCancelsAndNamesStopAtSixtyFourCharacters)
{
    menu->promptSave();
    auto* dialog = onlyDialog();
    ASSERT_NE (dialog, nullptr);
    // The field stops at 64 characters, so the last six of the 70 keys are dropped.
    type (*dialog, juce::String::repeatedString ("x", 70));
    EXPECT_EQ (dialog->getTextEditorContents ("name").length(), 64);
    // The window is deleted some time after the key press, when the plain pointer is no longer
    // valid; this one turns null and can be waited on.
    juce::Component::SafePointer<juce::AlertWindow> first (dialog);
    key (*dialog, juce::KeyPress::escapeKey);
    ASSERT_TRUE (pumpUntil ([&] { return first == nullptr; }));
    EXPECT_TRUE (tarnel::test::fileNamesIn (folder).empty());
    EXPECT_EQ (changedCalls, 0);

    menu->promptSave();
    dialog = onlyDialog();
    ASSERT_NE (dialog, nullptr);
    type (*dialog, "Typed");
    juce::Component::SafePointer<juce::AlertWindow> second (dialog);
    key (*dialog, juce::KeyPress::returnKey);
    ASSERT_TRUE (pumpUntil ([&] { return second == nullptr; }));
    EXPECT_TRUE (std::filesystem::exists (pathOf ("Typed.tnpreset")));
    EXPECT_EQ (menu->getShownName(), "Typed");
}

TEST_F (MenuOnScreen, ClosingTheEditorDismissesOpenDialogsAndSavesNothing)
{
    menu->promptSave();
    auto* dialog = onlyDialog();
    ASSERT_NE (dialog, nullptr);
    dialog->getTextEditor ("name")->setText ("Never saved");
    // Opens a second prompt beside the first, so that closing has more than one dialog to deal
    // with.
    menu->handleMenuResult (UserPresetMenu::saveId);
    ASSERT_TRUE (pumpUntil ([] { return openDialogs().size() == 2; }));

    juce::Component::SafePointer<juce::AlertWindow> safe (dialog);
    menu.reset();
    // Checked before any message is dispatched: destroying the menu has to delete its dialogs at
    // once and not leave that to the loop.
    EXPECT_EQ (safe, nullptr);
    EXPECT_TRUE (openDialogs().empty());
    // An answer that was still on its way would arrive through the loop, so it gets time to do so
    // before the folder is checked.
    pump (100);
    EXPECT_TRUE (tarnel::test::fileNamesIn (folder).empty());
    EXPECT_EQ (changedCalls, 0);
}

// The user confirmed, but the editor closed before the answer was delivered.
TEST_F (MenuOnScreen, AnAnswerArrivingAfterTheEditorClosedDoesNothing)
{
    writePreset ("Kept.tnpreset", "Kept", 0.5f);
    menu->confirmDelete ({ "Kept", pathOf ("Kept.tnpreset").string() });
    menu->promptSave();
    ASSERT_TRUE (pumpUntil ([] { return openDialogs().size() == 2; }));
    // The save prompt was opened last and is therefore first in the list; the delete question has
    // no name field.
    openDialogs()[0]->getTextEditor ("name")->setText ("Too late");
    // A result of 1 confirms both dialogs, but JUCE delivers results through the message loop,
    // which does not run again until the menu is gone.
    for (auto* dialog : openDialogs())
        dialog->exitModalState (1);

    menu.reset();
    pump (100);
    // Neither answer took effect: Kept was not deleted and Too late was not written.
    EXPECT_EQ (tarnel::test::fileNamesIn (folder), (std::vector<std::string> { "Kept.tnpreset" }));
    EXPECT_EQ (changedCalls, 0);
    EXPECT_TRUE (openDialogs().empty());
}

TEST_F (MenuOnScreen, SeveralDialogsAreEachDismissedOnTheirOwn)
{
    writeBytes (folder / "blocker", "a file where a folder should be");
    auto blocked = makeMenu ({ (folder / "blocker" / "presets").string() });

    blocked->promptSave();
    // The save fails, and its notice stays open while the next prompt is shown on top of it.
    answer (onlyDialog(), "One", "Save");
    blocked->promptSave();
    ASSERT_TRUE (pumpUntil ([] { return openDialogs().size() == 2; }));
    answer (openDialogs().front(), "Two", "Save");
    // Now the two notices are open, one for each failed save.
    ASSERT_TRUE (pumpUntil ([] { return openDialogs().size() == 2; }));

    // Pressing OK must close the topmost notice and leave the other one: two, then one, then none.
    for (std::size_t left = 2; left > 0; --left)
    {
        ASSERT_EQ (openDialogs().size(), left);
        EXPECT_EQ (look (*openDialogs().front()).title, "Could not save preset");
        press (openDialogs().front(), "OK");
    }
    EXPECT_TRUE (openDialogs().empty());
}

//==============================================================================
/** A stand-in "xdg-open" early on PATH that writes each argument it gets on a line of its own. */
class FolderOpening : public Menu
{
protected:
    std::filesystem::path bin = tarnel::test::freshFolder ("bin");
    std::filesystem::path record = bin / "record.txt";
    // Read when the fixture is constructed, before SetUp puts the test's own folder in front. An
    // unset PATH is kept as an empty string.
    std::string oldPath = std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "";

    void SetUp() override
    {
        Menu::SetUp();
        // Each argument is printed in brackets on its own line, so a path split at its spaces
        // would show. The script writes to a .part file and renames it at the end, which keeps
        // recorded from reading a half-written record.
        writeBytes (bin / "xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > '"
                                          + record.string() + ".part'\nmv '" + record.string() + ".part' '"
                                          + record.string() + "'\n");
        // Without the execute permission the search along PATH would pass over this script and
        // might find the system's own xdg-open.
        std::filesystem::permissions (bin / "xdg-open", std::filesystem::perms::owner_all);
        ::setenv ("PATH", (bin.string() + ":" + oldPath).c_str(), 1);
    }

    void TearDown() override
    {
        ::setenv ("PATH", oldPath.c_str(), 1);
        Menu::TearDown();
    }

    std::string recorded()
    {
        // The opener runs as a process of its own, so the file appears some time after the call.
        // If it does not appear, the result is an empty string.
        pumpUntil ([&] { return std::filesystem::exists (record); }, 5000);
        return readBytes (record);
    }
};

TEST_F (FolderOpening, ShowsTheFolderCreatingItAndNeverThroughAShell)
{
    const auto marker = folder / "injected";
    // A shell would act on the quotes, the command substitution, the backticks and the operators,
    // and the touch would then create marker. The marker's path brings slashes with it, so this is
    // a chain of nested folders that all have to be created.
    const auto hostile = folder / ("it's $(touch '" + marker.string() + "') `touch x` ; \"q\" & | <>");
    menu = makeMenu ({ hostile.string(), (folder / "second").string() });

    menu->handleMenuResult (UserPresetMenu::showFolderId);
    EXPECT_TRUE (std::filesystem::is_directory (hostile));
    // A single bracketed line shows that the path arrived unchanged as one argument.
    EXPECT_EQ (recorded(), "[" + hostile.string() + "]\n");
    EXPECT_FALSE (std::filesystem::exists (marker));
    EXPECT_TRUE (openDialogs().empty());
}

TEST_F (FolderOpening, PrefersAFolderThatExists)
{
    std::filesystem::create_directories (folder / "second");
    menu = makeMenu ({ (folder / "first").string(), (folder / "second").string() });
    // The first folder in the list is missing and the second exists, so the second is opened and
    // the first is not created.
    menu->showPresetFolder();
    EXPECT_EQ (recorded(), "[" + (folder / "second").string() + "]\n");
    EXPECT_FALSE (std::filesystem::exists (folder / "first"));
}

TEST_F (FolderOpening, WithoutAFileBrowserNothingHappensAndNothingIsReported)
{
    ::setenv ("PATH", (folder / "empty").string().c_str(), 1);
    // PATH now names a folder that does not exist, so no xdg-open can be found through it, not
    // even the one from SetUp.
    menu->showPresetFolder();
    pump (100);
    EXPECT_FALSE (std::filesystem::exists (record));
    EXPECT_TRUE (openDialogs().empty());

    // No folder at all (a product folder name that is not allowed): nothing either.
    Adapter bare;
    bare.processor = &processor;
    bare.productCode = "Tst1";
    bare.folderName = "bad/name";
    UserPresetMenu noFolders (std::move (bare), editor);
    noFolders.showPresetFolder();
    pump (50);
    EXPECT_TRUE (openDialogs().empty());
}
} // namespace
