// User presets as a user makes them: the preset menu and its dialogs driven with the pointer and the keyboard
// of the test display, every step checked on screen and in the preset folder on disk.
#include "EditorOnScreen.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>

namespace
{
using pruma::test::EditorOnScreen;
using pruma::test::GestureLog;
using pruma::test::setPlain;
using pruma::test::shownMenuRows;
using pruma::test::ShownRow;

const juce::Point<int> toneCentre { 426, 178 };
constexpr std::array<const char*, 4> knobIds { "drive", "tone", "mix", "output" };

juce::String shownName (EditorOnScreen& s) { return s.editor->getPresetButton().getButtonText(); }

/** Each case gets a data folder of its own, and so a preset folder of its own: a file a failed case leaves
    behind is not in the next case's menu. */
class EditorUserPresetWindow : public ::testing::Test
{
protected:
    EditorUserPresetWindow()
        : previous (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {})),
          dataHome (pruma::test::sandboxHome().getNonexistentChildFile (
              juce::String ("data-") + ::testing::UnitTest::GetInstance()->current_test_info()->name(), {}, false))
    {
        EXPECT_TRUE (dataHome.createDirectory());
        ::setenv ("XDG_DATA_HOME", dataHome.getFullPathName().toRawUTF8(), 1);
    }

    ~EditorUserPresetWindow() override { ::setenv ("XDG_DATA_HOME", previous.toRawUTF8(), 1); }

    const juce::String previous;
    const juce::File dataHome;
};

/** The folder the case's own XDG_DATA_HOME gives this plug-in's presets. */
juce::File presetFolder()
{
    return juce::File (juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {}))
        .getChildFile ("Tarnel Audio/Presets/Pruma Saturator");
}

/** The preset files on disk, by file name, sorted. */
juce::StringArray presetFiles()
{
    juce::StringArray names;
    for (const auto& file : presetFolder().findChildFiles (juce::File::findFiles, false, "*"))
        names.add (file.getFileName());
    names.sort (true);
    return names;
}

std::array<float, 4> knobValues (EditorOnScreen& s)
{
    std::array<float, 4> values {};
    for (size_t i = 0; i < knobIds.size(); ++i)
        values[i] = s.plain (knobIds[i]);
    return values;
}

const ShownRow* rowTitled (const std::vector<ShownRow>& rows, const juce::String& title,
                           const juce::Component* notIn = nullptr)
{
    for (const auto& row : rows)
        if (row.title == title && (notIn == nullptr || row.component->getParentComponent() != notIn))
            return &row;
    return nullptr;
}

/** Opens the preset menu with a click on the preset name and waits for its rows. */
bool openPresetMenu (EditorOnScreen& s)
{
    const auto menuShown = [&] { return rowTitled (shownMenuRows (*s.editor), "Save preset...") != nullptr; };
    // A click a loaded machine loses leaves no menu behind: click again, but never on a menu on its way.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (! s.editor->isPresetMenuOpen() && ! s.click (s.centreOf (s.editor->getPresetButton())))
            return false;
        if (s.waitFor (menuShown, 4000))
            return true;
    }
    return false;
}

juce::Point<int> rowCentre (EditorOnScreen& s, const ShownRow& row)
{
    return row.component->getScreenBounds().getCentre() - s.editor->getScreenPosition();
}

/** Hovers, then clicks a row, as a hand does: a menu takes no release in its first 250 ms and highlights the
    row under the pointer when it polls. */
bool chooseRow (EditorOnScreen& s, const ShownRow& row)
{
    const auto at = rowCentre (s, row);
    if (! s.moveTo (at))
        return false;
    pruma::test::pump (400);
    return s.click (at) && s.waitFor ([&] { return shownMenuRows (*s.editor).empty(); });
}

/** Chooses `title` in the open menu's submenu `submenu`, which opens when the pointer rests on it. */
bool chooseInSubmenu (EditorOnScreen& s, const juce::String& submenu, const juce::String& title)
{
    const auto rows = shownMenuRows (*s.editor);
    const auto* parent = rowTitled (rows, submenu);
    if (parent == nullptr)
        return false;
    const auto* mainMenu = parent->component->getParentComponent();
    const auto centre = rowCentre (s, *parent);
    std::vector<ShownRow> now;
    // A loaded machine can miss the hover that opens a submenu: move off and back, a few times.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        if (! s.moveTo (centre.translated (attempt % 2 == 0 ? 0 : 3, 0)))
            return false;
        if (s.waitFor (
                [&]
                {
                    now = shownMenuRows (*s.editor);
                    return rowTitled (now, title, mainMenu) != nullptr;
                },
                4000))
            return chooseRow (s, *rowTitled (now, title, mainMenu));
    }
    return false;
}

/** The alert window titled `title` on the desktop, once the display has given its window the keyboard focus
    (JUCE's own focus comes first; typed keys go where the display's focus is). */
juce::AlertWindow* waitForDialog (EditorOnScreen& s, const juce::String& title)
{
    juce::AlertWindow* found = nullptr;
    (void) s.waitFor (
        [&]
        {
            found = nullptr;
            auto& desktop = juce::Desktop::getInstance();
            for (int i = 0; i < desktop.getNumComponents(); ++i)
                if (auto* alert = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));
                    alert != nullptr && alert->getName() == title && alert->isShowing())
                    found = alert;
            return found != nullptr && found->hasKeyboardFocus (true) && found->getPeer() != nullptr
                   && found->getPeer()->isFocused();
        });
    return found != nullptr && found->getPeer() != nullptr && found->getPeer()->isFocused() ? found : nullptr;
}

bool noDialogLeft()
{
    auto& desktop = juce::Desktop::getInstance();
    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i)) != nullptr)
            return false;
    return true;
}

/** Waits for the dialog to go, then gives the editor's window the display's focus back, as a desktop's window
    manager does when a dialog closes; the bare test display has none. */
bool dialogClosed (EditorOnScreen& s)
{
    return s.waitFor ([] { return noDialogLeft(); }) && s.refocus();
}

TEST_F (EditorUserPresetWindow, SaveChangeLoadRenameAndDeleteThroughTheMenuAndItsDialogs)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    ASSERT_TRUE (presetFiles().isEmpty()) << presetFiles().joinIntoString (", ");
    setPlain (screen.processor, "drive", 47.0f);
    setPlain (screen.processor, "tone", 1.5f);
    setPlain (screen.processor, "mix", 80.0f);
    setPlain (screen.processor, "output", -2.0f);
    ASSERT_TRUE (screen.waitFor ([&] { return shownName (screen) == "Custom"; })) << shownName (screen);
    const auto saved = knobValues (screen);

    // Save: the dialog starts empty, takes the typed name, and Return saves.
    ASSERT_TRUE (openPresetMenu (screen));
    EXPECT_TRUE (screen.shot ("user-presets-1-menu-empty"));
    ASSERT_TRUE (chooseRow (screen, *rowTitled (shownMenuRows (*screen.editor), "Save preset...")));
    auto* dialog = waitForDialog (screen, "Save preset");
    ASSERT_NE (dialog, nullptr) << "no focused save dialog";
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "");
    EXPECT_TRUE (dialog->getTextEditor ("name")->hasKeyboardFocus (false)) << "typing must go to the name";
    ASSERT_TRUE (screen.type ("Warm Bus"));
    ASSERT_TRUE (screen.waitFor ([&] { return dialog->getTextEditorContents ("name") == "Warm Bus"; }))
        << "typed into the name field: \"" << dialog->getTextEditorContents ("name") << "\"";
    EXPECT_TRUE (screen.shot ("user-presets-2-save-dialog"));
    ASSERT_TRUE (screen.key ("Return"));
    EXPECT_TRUE (screen.waitFor ([&] { return presetFiles() == juce::StringArray ("Warm Bus.tnpreset"); }))
        << presetFiles().joinIntoString (", ");
    ASSERT_TRUE (dialogClosed (screen));
    EXPECT_TRUE (screen.waitFor ([&] { return shownName (screen) == "Warm Bus"; })) << shownName (screen);
    EXPECT_TRUE (presetFolder().getChildFile ("Warm Bus.tnpreset").loadFileAsString().contains ("Warm Bus"));

    // Listed under "User" and ticked, the starting points not.
    ASSERT_TRUE (openPresetMenu (screen));
    {
        const auto rows = shownMenuRows (*screen.editor);
        const auto* listed = rowTitled (rows, "Warm Bus");
        ASSERT_NE (listed, nullptr);
        EXPECT_TRUE (listed->ticked);
        for (const auto& row : rows)
            EXPECT_EQ (row.ticked, row.title == "Warm Bus") << row.title;
        EXPECT_NE (rowTitled (rows, "Rename preset"), nullptr) << "a preset to rename now";
    }
    EXPECT_TRUE (screen.shot ("user-presets-3-menu-listed"));
    ASSERT_TRUE (screen.key ("Escape"));
    ASSERT_TRUE (screen.waitFor ([&] { return ! screen.editor->isPresetMenuOpen(); }));

    // A knob moved: the name is no longer the preset's.
    ASSERT_TRUE (screen.wheel (toneCentre, 1, false));
    EXPECT_TRUE (screen.waitFor ([&] { return screen.plain ("tone") == 2.0f && shownName (screen) == "Custom"; }))
        << "tone " << screen.plain ("tone") << ", name " << shownName (screen);

    // Loaded back, every value returns exactly, with no gesture.
    GestureLog log (screen.processor);
    ASSERT_TRUE (openPresetMenu (screen));
    ASSERT_TRUE (chooseRow (screen, *rowTitled (shownMenuRows (*screen.editor), "Warm Bus")));
    EXPECT_TRUE (screen.waitFor ([&] { return shownName (screen) == "Warm Bus"; })) << shownName (screen);
    EXPECT_EQ (knobValues (screen), saved);
    EXPECT_EQ (log.totalBegins(), 0);

    // Rename: the dialog holds the old name; the file is renamed and the shown name follows.
    ASSERT_TRUE (openPresetMenu (screen));
    ASSERT_TRUE (chooseInSubmenu (screen, "Rename preset", "Warm Bus"));
    dialog = waitForDialog (screen, "Rename preset");
    ASSERT_NE (dialog, nullptr) << "no focused rename dialog";
    EXPECT_EQ (dialog->getTextEditorContents ("name"), "Warm Bus");
    EXPECT_TRUE (dialog->getTextEditor ("name")->hasKeyboardFocus (false)) << "typing must go to the name";
    ASSERT_TRUE (screen.key ("ctrl+a"));
    ASSERT_TRUE (screen.type ("Night Bus"));
    ASSERT_TRUE (screen.waitFor ([&] { return dialog->getTextEditorContents ("name") == "Night Bus"; }));
    EXPECT_TRUE (screen.shot ("user-presets-4-rename-dialog"));
    ASSERT_TRUE (screen.key ("Return"));
    EXPECT_TRUE (screen.waitFor ([&] { return presetFiles() == juce::StringArray ("Night Bus.tnpreset"); }))
        << presetFiles().joinIntoString (", ");
    ASSERT_TRUE (dialogClosed (screen));
    EXPECT_TRUE (screen.waitFor ([&] { return shownName (screen) == "Night Bus"; })) << shownName (screen);
    EXPECT_EQ (knobValues (screen), saved) << "a rename changes no value";

    // Delete, confirmed with Return: the file goes, and so does the name.
    ASSERT_TRUE (openPresetMenu (screen));
    ASSERT_TRUE (chooseInSubmenu (screen, "Delete preset", "Night Bus"));
    dialog = waitForDialog (screen, "Delete preset?");
    ASSERT_NE (dialog, nullptr) << "no focused delete dialog";
    EXPECT_TRUE (screen.shot ("user-presets-5-delete-dialog"));
    ASSERT_TRUE (screen.key ("Return"));
    EXPECT_TRUE (screen.waitFor ([&] { return presetFiles().isEmpty(); })) << presetFiles().joinIntoString (", ");
    ASSERT_TRUE (dialogClosed (screen));
    EXPECT_TRUE (screen.waitFor ([&] { return shownName (screen) == "Custom"; })) << shownName (screen);
    EXPECT_EQ (knobValues (screen), saved);

    ASSERT_TRUE (openPresetMenu (screen));
    EXPECT_EQ (rowTitled (shownMenuRows (*screen.editor), "Night Bus"), nullptr);
    EXPECT_EQ (rowTitled (shownMenuRows (*screen.editor), "Rename preset"), nullptr) << "nothing left to rename";
    EXPECT_TRUE (screen.shot ("user-presets-6-menu-after-delete"));
    ASSERT_TRUE (screen.key ("Escape"));
    EXPECT_TRUE (screen.waitFor ([&] { return ! screen.editor->isPresetMenuOpen(); }));
}

// Escape in the save dialog saves nothing; Escape in the delete dialog keeps the file.
TEST_F (EditorUserPresetWindow, EscapeCancelsTheSaveAndTheDeleteDialogs)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    ASSERT_TRUE (presetFiles().isEmpty()) << presetFiles().joinIntoString (", ");

    ASSERT_TRUE (openPresetMenu (screen));
    ASSERT_TRUE (chooseRow (screen, *rowTitled (shownMenuRows (*screen.editor), "Save preset...")));
    ASSERT_NE (waitForDialog (screen, "Save preset"), nullptr);
    ASSERT_TRUE (screen.type ("Not Kept"));
    ASSERT_TRUE (screen.key ("Escape"));
    ASSERT_TRUE (dialogClosed (screen));
    pruma::test::pump (100);
    EXPECT_TRUE (presetFiles().isEmpty()) << presetFiles().joinIntoString (", ");
    EXPECT_EQ (shownName (screen), "Default");

    ASSERT_TRUE (screen.editor->getUserPresetMenu().save ("Kept", false).isOk());
    ASSERT_TRUE (openPresetMenu (screen));
    ASSERT_TRUE (chooseInSubmenu (screen, "Delete preset", "Kept"));
    ASSERT_NE (waitForDialog (screen, "Delete preset?"), nullptr);
    ASSERT_TRUE (screen.key ("Escape"));
    ASSERT_TRUE (dialogClosed (screen));
    pruma::test::pump (100);
    EXPECT_EQ (presetFiles(), juce::StringArray ("Kept.tnpreset"));

    ASSERT_TRUE (presetFolder().getChildFile ("Kept.tnpreset").deleteFile());
}

/** The load rows of the user section a menu builds now. */
juce::StringArray listedUserPresets (PrumaAudioProcessorEditor& editor)
{
    juce::PopupMenu menu;
    editor.getUserPresetMenu().addUserSection (menu);
    juce::StringArray names;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto id = it.getItem().itemID;
        if (id >= tarnel::presets::UserPresetMenu::firstLoadId && id < tarnel::presets::UserPresetMenu::firstRenameId)
            names.add (it.getItem().text);
    }
    return names;
}

// Two instances share one preset folder: what one saves, the other lists the next time its menu is built.
TEST_F (EditorUserPresetWindow, APresetSavedInOneInstanceIsListedByAnotherWhenItsMenuNextOpens)
{
    EditorOnScreen screen;
    ASSERT_TRUE (screen.isReady());
    ASSERT_TRUE (presetFiles().isEmpty()) << presetFiles().joinIntoString (", ");
    pruma::test::EditorFixture other;
    EXPECT_TRUE (listedUserPresets (*other.editor).isEmpty());

    ASSERT_TRUE (openPresetMenu (screen));
    ASSERT_TRUE (chooseRow (screen, *rowTitled (shownMenuRows (*screen.editor), "Save preset...")));
    ASSERT_NE (waitForDialog (screen, "Save preset"), nullptr);
    ASSERT_TRUE (screen.type ("Shared"));
    ASSERT_TRUE (screen.key ("Return"));
    ASSERT_TRUE (screen.waitFor ([&] { return presetFiles() == juce::StringArray ("Shared.tnpreset"); }))
        << presetFiles().joinIntoString (", ");
    ASSERT_TRUE (dialogClosed (screen));

    EXPECT_EQ (listedUserPresets (*other.editor), juce::StringArray ("Shared"));
    EXPECT_TRUE (other.editor->getUserPresetMenu().getShownName().isEmpty()) << "shown only where it was saved";

    ASSERT_TRUE (presetFolder().getChildFile ("Shared.tnpreset").deleteFile());
    EXPECT_TRUE (listedUserPresets (*other.editor).isEmpty());
}
} // namespace
