/*
 * Checks the keyboard shortcut guide, from the key table up to the sheet that shows it. A
 * ShortcutTable collects rows of keys, display text, description, section and action, and runs the
 * action that belongs to a pressed key. Its rows are copied into a ShortcutSheet, whose inner list
 * measures and paints them inside a centred, scrollable card. Tests that measure text or build
 * components first bring JUCE up with ScopedJuceInitialiser_GUI. Painting, key presses and clicks
 * are driven by direct calls, so no window is opened.
 */
#include "support/FakeMouse.h"
#include "uikit/ShortcutSheet.h"
#include "uikit/ShortcutTable.h"

#include <gtest/gtest.h>

#include <ostream>

using plexa4::ui::ShortcutSheet;
using plexa4::ui::ShortcutTable;
using List = ShortcutSheet::ListComponent;

namespace
{
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

constexpr int ctrl = juce::ModifierKeys::ctrlModifier;
constexpr int shift = juce::ModifierKeys::shiftModifier;
constexpr int alt = juce::ModifierKeys::altModifier;

struct KeyTextCase
{
    const char* name;
    juce::KeyPress key;
    const char* text;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name in failure
// messages instead of the struct's raw bytes.
void PrintTo (const KeyTextCase& c, std::ostream* os) { *os << c.name; }

class KeyText : public ::testing::TestWithParam<KeyTextCase>
{
};

TEST_P (KeyText, NamesModifiersThenTheKey) { EXPECT_EQ (ShortcutTable::keyTextFor (GetParam().key), GetParam().text); }

// Modifiers come out in the order CTRL, ALT, SHIFT, whatever order the flags were combined in. A
// text character, where given, replaces the key code: code '/' with text '?' reads "SHIFT ?".
// Without one, a letter's code is shown in upper case, so 'a' gives "A". Backspace and delete
// share the word DELETE.
INSTANTIATE_TEST_SUITE_P (
    Tips, KeyText,
    ::testing::Values (KeyTextCase { "CtrlShiftP", juce::KeyPress ('p', ctrl | shift, 0), "CTRL SHIFT P" },
                       KeyTextCase { "AllModifiersInOrder", juce::KeyPress ('x', shift | alt | ctrl, 0),
                                     "CTRL ALT SHIFT X" },
                       KeyTextCase { "LowerCaseCodeWithoutText", juce::KeyPress ('a'), "A" },
                       KeyTextCase { "TextCharacterWins", juce::KeyPress ('/', shift, '?'), "SHIFT ?" },
                       KeyTextCase { "QuestionMark", juce::KeyPress ('?'), "?" },
                       KeyTextCase { "Bracket", juce::KeyPress ('['), "[" },
                       KeyTextCase { "Escape", juce::KeyPress (juce::KeyPress::escapeKey), "ESC" },
                       KeyTextCase { "Delete", juce::KeyPress (juce::KeyPress::deleteKey), "DELETE" },
                       KeyTextCase { "Backspace", juce::KeyPress (juce::KeyPress::backspaceKey), "DELETE" },
                       KeyTextCase { "Tab", juce::KeyPress (juce::KeyPress::tabKey), "TAB" },
                       KeyTextCase { "Return", juce::KeyPress (juce::KeyPress::returnKey), "ENTER" },
                       KeyTextCase { "Space", juce::KeyPress (juce::KeyPress::spaceKey), "SPACE" },
                       KeyTextCase { "Arrows", juce::KeyPress (juce::KeyPress::leftKey, shift, 0), "SHIFT LEFT" },
                       KeyTextCase { "Up", juce::KeyPress (juce::KeyPress::upKey), "UP" },
                       KeyTextCase { "FunctionKeyOnce", juce::KeyPress (juce::KeyPress::F1Key, ctrl, 0), "CTRL F1" }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST (ShortcutTable, RowsCarryTheirSectionKeysAndAction)
{
    ShortcutTable table;
    // Tells the two actions apart: the first adds 1 and the second 10, so the 12 checked below
    // means two runs of the first and one of the second.
    int ran = 0;
    table.addKey (juce::KeyPress ('a'), "first", [&] { ++ran; });
    table.setSection ("PRUMA");
    table.addRow ({ juce::KeyPress ('b'), juce::KeyPress ('c') }, "B / C", "second", [&] { ran += 10; });
    table.addRow ({}, "?", "info", {});

    const auto& rows = table.getRows();
    ASSERT_EQ (rows.size(), 3u);
    EXPECT_EQ (rows[0].section, "");
    EXPECT_EQ (rows[0].keyText, "A");
    EXPECT_EQ (rows[1].section, "PRUMA");
    EXPECT_EQ (rows[1].keys.size(), 2);
    EXPECT_EQ (rows[2].section, "PRUMA");

    // The stored key has no text character while the pressed one carries 'a'; they still match,
    // because juce::KeyPress compares text characters only when both are set.
    EXPECT_TRUE (table.invoke (juce::KeyPress ('a', 0, 'a')));
    EXPECT_TRUE (table.invoke (juce::KeyPress ('A', 0, 0))) << "codes below 256 compare in lower case";
    EXPECT_TRUE (table.invoke (juce::KeyPress ('c')));
    EXPECT_EQ (ran, 12);
    EXPECT_FALSE (table.invoke (juce::KeyPress ('a', ctrl, 0))) << "modifiers must match";
    EXPECT_FALSE (table.invoke (juce::KeyPress ('a', shift, 'A')));
    EXPECT_FALSE (table.invoke (juce::KeyPress ('?'))) << "information rows are never dispatched";
    EXPECT_EQ (ran, 12);
}

// The action deletes the table while invoke is still running. The callable must therefore outlive
// its row, since its captures are read again after reset(), and invoke must not touch a member
// once the action returns.
TEST (ShortcutTable, ActionMayDestroyItsTable)
{
    auto table = std::make_unique<ShortcutTable>();
    bool ran = false;
    table->addKey (juce::KeyPress ('q'), "quit",
                   [&]
                   {
                       table.reset();
                       ran = true;
                   });
    EXPECT_TRUE (table->invoke (juce::KeyPress ('q')));
    EXPECT_TRUE (ran);
}

struct GestureCase
{
    const char* name;
    plexa4::ui::FeelModifiers modifiers;
    const char* fineDrag;
    const char* resetClick;
};

void PrintTo (const GestureCase& c, std::ostream* os) { *os << c.name; }

class MouseGestures : public ::testing::TestWithParam<GestureCase>
{
};

// The rows name the modifiers the sliders really test, so the guide never says a key the user
// does not press (there is no CMD key on Linux or Windows).
TEST_P (MouseGestures, NameTheKeysTheSlidersUse)
{
    ShortcutTable table;
    table.addMouseGestures (GetParam().modifiers);

    // The order is part of the check. The rows at index 1 and 5 follow the modifiers; the wheel
    // and arrow rows say SHIFT for either host.
    const std::vector<std::pair<juce::String, juce::String>> expected {
        { "Drag", "Adjust" },
        { GetParam().fineDrag, "Fine adjust, 10x finer" },
        { "Wheel", "Step on the parameter grid" },
        { "SHIFT + wheel", "Fine steps" },
        { "Double-click", "Reset to default; value box: type an exact value" },
        { GetParam().resetClick, "Reset to default" },
        { "ARROWS", "Nudge one grid step; SHIFT = fine" },
    };
    const auto& rows = table.getRows();
    ASSERT_EQ (rows.size(), expected.size());
    for (size_t i = 0; i < rows.size(); ++i)
    {
        EXPECT_EQ (rows[i].keyText, expected[i].first) << i;
        EXPECT_EQ (rows[i].description, expected[i].second) << i;
        EXPECT_EQ (rows[i].section, "CONTROLS");
        EXPECT_TRUE (rows[i].keys.isEmpty());
        EXPECT_FALSE (rows[i].action);
    }
    // The call leaves its own section current, so a row added next lands under CONTROLS unless
    // setSection is called first.
    EXPECT_EQ (table.getSection(), "CONTROLS");
}

INSTANTIATE_TEST_SUITE_P (
    Tips, MouseGestures,
    ::testing::Values (GestureCase { "AnyOtherHost", plexa4::ui::feelModifiersFor (juce::PluginHostType::UnknownHost),
                                     "SHIFT + drag", "CTRL + click" },
                       GestureCase { "ProTools", plexa4::ui::feelModifiersFor (juce::PluginHostType::AvidProTools),
                                     "CTRL + drag", "ALT + click" }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST (MouseGestures, ThisProcessUsesItsOwnHostsModifiers)
{
    ShortcutTable here, expected;
    here.addMouseGestures();
    expected.addMouseGestures (plexa4::ui::getFeelModifiers());
    ASSERT_EQ (here.getRows().size(), 7u);
    EXPECT_EQ (here.getRows()[1].keyText, expected.getRows()[1].keyText);
    EXPECT_EQ (here.getRows()[5].keyText, expected.getRows()[5].keyText);
}

//==============================================================================
TEST (ShortcutList, KeyCapsAndPlainWords)
{
    // A key cap is a token in capitals or a single symbol such as "/" or "?". The joining "+",
    // words with lower-case letters and the empty string are plain text.
    EXPECT_TRUE (List::isKeyCap ("SHIFT"));
    EXPECT_TRUE (List::isKeyCap ("/"));
    EXPECT_TRUE (List::isKeyCap ("?"));
    EXPECT_FALSE (List::isKeyCap ("+"));
    EXPECT_FALSE (List::isKeyCap ("drag"));
    EXPECT_FALSE (List::isKeyCap ("Double-click"));
    EXPECT_FALSE (List::isKeyCap (""));

    const juce::ScopedJuceInitialiser_GUI gui;
    ShortcutTable::Row row { "SHIFT + drag", "d", "", {}, {} };
    // "SHIFT + drag" splits at its spaces into three tokens, and each adds 4 px to its own width:
    // 3 x 4 gives the 12 below.
    const auto caps = List::getTokenWidth ("SHIFT") + List::getTokenWidth ("+") + List::getTokenWidth ("drag");
    EXPECT_FLOAT_EQ (List::getKeyWidth (row), caps + 12.0f) << "each token plus 4";
    EXPECT_GT (List::getTokenWidth ("SHIFT"), 12.0f) << "a cap is its text plus 12";
}

// A heading takes 24 px, a row 25, the gap before a later heading 10 and the end 4. The 34 in the
// sums is gap plus heading, so the sections A, A, B need 24 + 50 + 34 + 25 + 4 = 137.
TEST (ShortcutList, ContentHeightCountsHeadingsAndGaps)
{
    const auto rows = [] (std::initializer_list<const char*> sections)
    {
        std::vector<ShortcutTable::Row> r;
        for (auto* s : sections)
            r.push_back ({ "A", "x", s, {}, {} });
        return r;
    };
    EXPECT_EQ (List::getContentHeight ({}), 4);
    EXPECT_EQ (List::getContentHeight (rows ({ "A" })), 24 + 25 + 4) << "no gap before the first heading";
    EXPECT_EQ (List::getContentHeight (rows ({ "A", "A", "B" })), 24 + 50 + 34 + 25 + 4);
    EXPECT_EQ (List::getContentHeight (rows ({ "", "" })), 50 + 4) << "rows without a section have no heading";
    // A heading is due when the section differs from that of the row before, not when it is new:
    // the second A gets its own heading and gap, 171 in all.
    EXPECT_EQ (List::getContentHeight (rows ({ "A", "B", "A" })), 24 + 25 + 34 + 25 + 34 + 25 + 4);
}

//==============================================================================
struct SheetTest : ::testing::Test
{
    // All rows share one section, so their content height is 24 + 25 x count + 4. They are
    // returned by value because the table dies here.
    static std::vector<ShortcutTable::Row> tableRows (int count, const juce::String& keyText = "A")
    {
        ShortcutTable table;
        table.setSection ("PRUMA");
        for (int i = 0; i < count; ++i)
            table.addRow ({}, keyText, "row " + juce::String (i), {});
        return table.getRows();
    }

    // Declared before the sheet, so JUCE is up before the sheet is built and goes down after it is
    // destroyed.
    juce::ScopedJuceInitialiser_GUI gui;
    ShortcutSheet sheet;
};

struct CardCase
{
    int width, height, rows;
    juce::Rectangle<int> card;
};

void PrintTo (const CardCase& c, std::ostream* os) { *os << c.width << "x" << c.height << "_" << c.rows << "rows"; }

// Takes its parameter through WithParamInterface, as SheetTest already derives from testing::Test
// and TestWithParam would add a second copy of that base.
class SheetCard : public SheetTest, public ::testing::WithParamInterface<CardCase>
{
};

TEST_P (SheetCard, IsCentredAndSizedByWidthAndContent)
{
    // With 20 rows in a 720 x 440 sheet the content is 24 + 500 + 4 = 528, and 528 + 72 = 600
    // exceeds 0.8 x 440, so the card is 352 high at y = (440 - 352) / 2 = 44. No rows need 76,
    // which is raised to 97. The width stays between 280 and 620 even in a narrower sheet: 200 px
    // puts the card at x = -40.
    const auto& c = GetParam();
    sheet.setRows (tableRows (c.rows));
    sheet.setSize (c.width, c.height);
    EXPECT_EQ (sheet.getCardBounds(), c.card);

    const auto card = sheet.getCardBounds();
    // The viewport is inset by 22 px at either side, 40 above and 32 below. In the 400 x 600 case
    // it is 296 wide and 200 - 72 = 128 high, exactly the height of four rows with their heading.
    EXPECT_EQ (sheet.getViewport().getBounds(),
               juce::Rectangle<int> (card.getX() + 22, card.getY() + 40, card.getWidth() - 44, card.getHeight() - 72));
    // Room is kept for the 8 px scroll bar and 2 px more, so a card 340 wide has a list 286 wide;
    // 50 is the lower bound.
    EXPECT_EQ (sheet.getList().getWidth(), juce::jmax (card.getWidth() - 44 - 8 - 2, 50));
    EXPECT_EQ (sheet.getList().getHeight(), List::getContentHeight (sheet.getList().rows));
}

// Content: 24 + 25 per row + 4; card height min(0.8 H, content + 72), at least 97.
INSTANTIATE_TEST_SUITE_P (Tips, SheetCard,
                          ::testing::Values (CardCase { 400, 600, 4, { 30, 200, 340, 200 } },
                                             CardCase { 2000, 600, 4, { 690, 200, 620, 200 } },
                                             CardCase { 300, 600, 4, { 10, 200, 280, 200 } },
                                             CardCase { 200, 600, 4, { -40, 200, 280, 200 } },
                                             CardCase { 720, 440, 20, { 50, 44, 620, 352 } },
                                             CardCase { 720, 440, 0, { 50, 171, 620, 97 } },
                                             CardCase { 720, 60, 0, { 50, -18, 620, 97 } },
                                             CardCase { 720, 3000, 0, { 50, 1451, 620, 97 } }),
                          [] (const auto& p)
                          {
                              std::ostringstream os;
                              PrintTo (p.param, &os);
                              return os.str();
                          });

TEST_F (SheetTest, KeyColumnIsBoundedBothWays)
{
    sheet.setRows (tableRows (3, "A"));
    sheet.setSize (720, 440);
    EXPECT_EQ (sheet.getList().keyColumnWidth, 110);

    // No setSize follows, so setRows itself has to measure the keys and lay the list out again.
    sheet.setRows (tableRows (3, "CTRL ALT SHIFT PAGE DOWN OR THE OTHER KEYS"));
    EXPECT_EQ (sheet.getList().keyColumnWidth, 240) << "relaid out when the rows change";
    EXPECT_LE (sheet.getList().keyColumnWidth + 14, 254);

    auto rows = tableRows (1, "CTRL SHIFT P");
    sheet.setRows (rows);
    EXPECT_EQ (sheet.getList().keyColumnWidth,
               juce::jlimit (110, 240, static_cast<int> (std::ceil (List::getKeyWidth (rows.front())))));
}

TEST_F (SheetTest, RowsAreCopiedWhole)
{
    int ran = 0;
    ShortcutTable table;
    table.setSection ("S");
    table.addKey (juce::KeyPress ('a'), "A row", [&] { ++ran; });
    sheet.setRows (table.getRows());
    ASSERT_EQ (sheet.getList().rows.size(), 1u);
    const auto& row = sheet.getList().rows.front();
    EXPECT_EQ (row.keyText, "A");
    EXPECT_EQ (row.description, "A row");
    EXPECT_EQ (row.section, "S");
    EXPECT_EQ (row.keys.size(), 1);
    row.action();
    EXPECT_EQ (ran, 1);
}

TEST_F (SheetTest, FirstHeadingAtTheTopLaterOnesAfterAGap)
{
    ShortcutTable table;
    table.setSection ("ONE");
    table.addRow ({}, "A", "a", {});
    table.setSection ("TWO");
    table.addRow ({}, "B", "b", {});
    sheet.setRows (table.getRows());
    sheet.setSize (720, 440);

    const auto& list = sheet.getList();
    // The last argument clears the image to transparent, so a pixel with any alpha was painted by
    // the list.
    juce::Image image (juce::Image::ARGB, list.getWidth(), list.getHeight(), true);
    {
        juce::Graphics g (image);
        const_cast<List&> (list).paint (g);
    }
    const auto ruleAt = [&] (int y) { return image.getPixelAt (list.getWidth() - 4, y).getAlpha() > 0; };
    // The rule runs through the middle of each 24-pixel heading: y 11.5 for the first, and after
    // one row (25) and the gap (10) at 59 + 11.5 for the second.
    EXPECT_TRUE (ruleAt (11) || ruleAt (12));
    EXPECT_TRUE (ruleAt (70) || ruleAt (71));
    // These rows lie beside the rule in the first heading (0 to 20), in the first row (40), in the
    // gap from 49 to 59 (55), around the second rule (60 to 80) and in the last row (100).
    for (const int y : { 0, 5, 20, 40, 55, 60, 65, 80, 100 })
        EXPECT_FALSE (ruleAt (y)) << y;
}

TEST_F (SheetTest, EscapeWithoutModifiersClosesOthersGoOn)
{
    sheet.setVisible (true);
    // False hands the key on, so it can still reach whoever handles keys next while the sheet is
    // open.
    EXPECT_FALSE (sheet.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, ctrl, 0)));
    EXPECT_FALSE (sheet.keyPressed (juce::KeyPress ('a')));
    EXPECT_TRUE (sheet.isVisible());
    EXPECT_TRUE (sheet.keyPressed (juce::KeyPress (juce::KeyPress::escapeKey, 0, 27)));
    EXPECT_FALSE (sheet.isVisible());
}

juce::MouseEvent pressAt (juce::Component& c, juce::Point<float> at)
{
    return pruma::test::fakeMouseEvent (c, at, juce::ModifierKeys::leftButtonModifier);
}

TEST_F (SheetTest, ClickOnTheDimmedAreaClosesClickOnTheCardDoesNot)
{
    sheet.setRows (tableRows (4));
    sheet.setSize (720, 440);
    sheet.setVisible (true);
    const auto card = sheet.getCardBounds().toFloat();

    // Four rows at 720 x 440 give a card from x 50 to 670 and y 120 to 320. The left and top edges
    // belong to it, the right and bottom ones do not, so the last point steps back by 1 px to
    // (669, 319).
    for (const auto inside : { card.getTopLeft(), card.getCentre(), card.getBottomRight() - juce::Point<float> (1, 1) })
    {
        sheet.mouseDown (pressAt (sheet, inside));
        EXPECT_TRUE (sheet.isVisible()) << inside.toString();
    }
    sheet.mouseDown (pressAt (sheet, { card.getRight(), card.getCentreY() }));
    EXPECT_FALSE (sheet.isVisible()) << "the right edge is outside";

    sheet.setVisible (true);
    sheet.mouseDown (pressAt (sheet, { 3.0f, 3.0f }));
    EXPECT_FALSE (sheet.isVisible());
}

TEST_F (SheetTest, FollowsItsParentsSizeAndSaysWhatItIs)
{
    juce::Component editor;
    editor.setSize (500, 300);
    editor.addAndMakeVisible (sheet);
    sheet.setBounds (editor.getLocalBounds());
    // Only the parent is resized here; the sheet must notice and fill it by itself.
    editor.setSize (800, 500);
    EXPECT_EQ (sheet.getBounds(), juce::Rectangle<int> (0, 0, 800, 500));
    EXPECT_EQ (sheet.getCardBounds().getWidth(), 620);

    EXPECT_EQ (sheet.getTitle(), "Keyboard shortcuts");
    EXPECT_EQ (sheet.getDescription(), "The plugin's shortcut and gesture guide");
    EXPECT_EQ (sheet.getTooltip(),
               utf8 ("KEYBOARD SHORTCUTS \xe2\x80\x94 gesture and key guide; Esc or click outside closes"));
    EXPECT_TRUE (sheet.getWantsKeyboardFocus());
    EXPECT_TRUE (sheet.getViewport().isVerticalScrollBarShown());
    EXPECT_FALSE (sheet.getViewport().isHorizontalScrollBarShown());
    EXPECT_EQ (sheet.getViewport().getScrollBarThickness(), 8);

    sheet.dismiss();
    EXPECT_FALSE (sheet.isVisible());
    // The sheet is a fixture member and outlives the local editor, so it is detached while both
    // are alive.
    editor.removeChildComponent (&sheet);
}
} // namespace
