// The editor's menus on the real window: each wears the glass look, its colours as the display shows them,
// and the preset menu reads top to bottom in one column.
#include "EditorOnScreen.h"
#include "uikit/glass/Colours.h"

#include <gtest/gtest.h>

#include <set>

namespace
{
using pruma::test::EditorOnScreen;
using pruma::test::shownMenuRows;

const juce::Colour surface = plexa4::glass::colours::surface;
// The accent highlight as the display shows it: the product accent at alpha 0xe6 over the menu's surface.
const juce::Colour highlight =
    surface.overlaidWith (juce::Colour (0xffff1e2du).withAlpha (static_cast<juce::uint8> (0xe6)));

/** The open menu window holding a row, or null. */
juce::Component* menuWindowOf (juce::Component* row)
{
    for (auto* c = row; c != nullptr; c = c->getParentComponent())
        if (c->getName() == "menu")
            return c;
    return nullptr;
}

/** One open menu as the display shows it: its window and its rows. */
struct OpenMenu
{
    juce::Component* window = nullptr;
    std::vector<pruma::test::ShownRow> rows;

    [[nodiscard]] int columns() const
    {
        std::set<int> lefts;
        for (const auto& row : rows)
            lefts.insert (row.component->getX());
        return static_cast<int> (lefts.size());
    }
    [[nodiscard]] juce::Component* row (const juce::String& title) const
    {
        for (const auto& r : rows)
            if (r.title == title)
                return r.component;
        return nullptr;
    }
};

/** The open menus, in the order their first rows are found. */
std::vector<OpenMenu> openMenus (PrumaAudioProcessorEditor& editor)
{
    std::vector<OpenMenu> menus;
    for (const auto& row : shownMenuRows (editor))
    {
        auto* window = menuWindowOf (row.component);
        auto found =
            std::find_if (menus.begin(), menus.end(), [window] (const OpenMenu& m) { return m.window == window; });
        if (found == menus.end())
            found = menus.insert (menus.end(), OpenMenu { window, {} });
        found->rows.push_back (row);
    }
    return menus;
}

/** The menu holding a row of this title, once it shows. */
std::optional<OpenMenu> waitForMenuWith (EditorOnScreen& s, const juce::String& title)
{
    std::optional<OpenMenu> menu;
    (void) s.waitFor (
        [&]
        {
            for (const auto& m : openMenus (*s.editor))
                if (m.row (title) != nullptr && m.window != nullptr)
                    menu = m;
            return menu.has_value();
        },
        5000);
    return menu;
}

/** What the display shows, the whole screen. */
juce::Image grabScreen()
{
    const auto file = juce::File::createTempFile (".png");
    if (! EditorOnScreen::run ({ "import", "-window", "root", file.getFullPathName() }))
        return {};
    auto image = juce::ImageFileFormat::loadFrom (file);
    (void) file.deleteFile();
    return image;
}

bool near (juce::Colour a, juce::Colour b)
{
    const auto close = [] (juce::uint8 x, juce::uint8 y) { return std::abs (int (x) - int (y)) <= 3; };
    return close (a.getRed(), b.getRed()) && close (a.getGreen(), b.getGreen()) && close (a.getBlue(), b.getBlue());
}

/** The display's colour a few pixels inside the right end of a row: past its text, on its background. */
juce::Colour rowBackground (const juce::Image& screen, juce::Component& row)
{
    const auto area = row.getScreenBounds();
    return screen.getPixelAt (area.getRight() - 5, area.getCentreY());
}

/** Hovers a row until the menu highlights it, then reads the display. */
juce::Image hoverRow (EditorOnScreen& s, juce::Component& row)
{
    const auto at = row.getScreenBounds().getCentre() - s.editor->getScreenPosition();
    if (! s.moveTo (at))
        return {};
    pruma::test::pump (500); // a menu highlights the row under the pointer when it polls
    return grabScreen();
}

/** The menu's window wears the glass look and the display shows its surface and, under the pointer, the
    accent highlight. */
void expectGlass (EditorOnScreen& s, const OpenMenu& menu, const juce::String& hovered, const juce::String& plain,
                  const juce::String& what)
{
    SCOPED_TRACE (what.toStdString());
    ASSERT_NE (menu.window, nullptr);
    EXPECT_NE (dynamic_cast<plexa4::glass::GlassLookAndFeel*> (&menu.window->getLookAndFeel()), nullptr)
        << "the menu wears another look";
    auto* hoveredRow = menu.row (hovered);
    auto* plainRow = menu.row (plain);
    ASSERT_NE (hoveredRow, nullptr);
    ASSERT_NE (plainRow, nullptr);
    const auto screen = hoverRow (s, *hoveredRow);
    ASSERT_TRUE (screen.isValid());
    const auto background = rowBackground (screen, *plainRow), lit = rowBackground (screen, *hoveredRow);
    EXPECT_TRUE (near (background, surface)) << "background " << background.toDisplayString (false);
    EXPECT_TRUE (near (lit, highlight)) << "highlight " << lit.toDisplayString (false) << ", wanted "
                                        << highlight.toDisplayString (false);
}

bool closeMenus (EditorOnScreen& s)
{
    // A submenu takes the first Escape.
    for (int attempt = 0; attempt < 2; ++attempt)
        if (s.key ("Escape") && s.waitFor ([&] { return shownMenuRows (*s.editor).empty(); }, 1500))
            return true;
    return false;
}

TEST (EditorMenuLookWindow, EveryMenuWearsTheGlassLookAndThePresetMenuIsOneColumn)
{
    for (const auto width : { 600, 720, 1152 })
    {
        SCOPED_TRACE ("editor width " + std::to_string (width));
        juce::PopupMenu::dismissAllActiveMenus(); // the knob menu the last editor closed with
        EditorOnScreen screen;
        ASSERT_TRUE (screen.isReady());
        screen.editor->setSize (width, width * 440 / 720);
        ASSERT_TRUE (screen.waitFor ([&] { return screen.editor->getWidth() == width; }));
        pruma::test::pump (200);
        const auto tag = juce::String (width);

        // The preset menu, from its button.
        ASSERT_TRUE (screen.click (screen.centreOf (screen.editor->getPresetButton())));
        auto presets = waitForMenuWith (screen, "Parallel Crush");
        ASSERT_TRUE (presets.has_value());
        ASSERT_NE (presets->row ("Show preset folder"), nullptr);
        EXPECT_TRUE (screen.shot ("menu-presets-" + tag));
        // At the smallest size the menu is taller than the editor that holds it, and JUCE splits it.
        if (width > 600)
        {
            EXPECT_EQ (presets->columns(), 1) << "the preset menu breaks into columns";
        }
        expectGlass (screen, *presets, "808 Weight", "Parallel Crush", "preset menu");
        ASSERT_TRUE (closeMenus (screen));

        // The options menu and its trim submenu.
        ASSERT_TRUE (screen.key ("o"));
        auto options = waitForMenuWith (screen, "Character trim");
        ASSERT_TRUE (options.has_value());
        expectGlass (screen, *options, "Character trim", "Show tooltips", "options menu");
        auto trim = waitForMenuWith (screen, "+3 dB");
        ASSERT_TRUE (trim.has_value()) << "the trim submenu did not open";
        EXPECT_NE (trim->window, options->window);
        expectGlass (screen, *trim, "-6 dB", "+6 dB", "trim submenu");
        EXPECT_TRUE (screen.shot ("menu-options-trim-" + tag));
        ASSERT_TRUE (closeMenus (screen));

        // A knob's right-click menu.
        ASSERT_TRUE (screen.moveTo (screen.centreOf (screen.editor->getKnob (1))));
        ASSERT_TRUE (screen.xdotool ({ "click", "3" }));
        auto knob = waitForMenuWith (screen, "Learn controller");
        ASSERT_TRUE (knob.has_value());
        expectGlass (screen, *knob, "Reset to default", "Learn controller", "knob menu");
        EXPECT_TRUE (screen.shot ("menu-knob-" + tag));
        // The editor closes with the knob's menu, a window of its own, still open: the test's main fails on
        // JUCE's assertion when the look goes while the menu wears it.
    }
    juce::PopupMenu::dismissAllActiveMenus();
}
} // namespace
