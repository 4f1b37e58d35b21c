/*
 * Paints a ControllerWord into an off-screen image and looks for one exact colour, so the
 * underline's place and size can be checked without a reference picture. This works because
 * markTheme gives text, focus line and on mark colours of their own; MarkedWord supplies a word on
 * that theme and findMark measures the result. A test first sets the toggle, enabled,
 * justification or focus state and then paints afresh, as a Mark describes only the moment it was
 * taken. Tests about focus host the word in a DesktopWindow. The last two tests paint nothing and
 * check text, width and theme assignment.
 */
#include "midilearn/sheet/ControllerWord.h"
#include "support/DesktopWindow.h"

#include <gtest/gtest.h>

#include <cmath>

namespace tarnel::midi::test
{
namespace
{
/** A theme whose text and marks are told apart by colour alone. */
SheetTheme markTheme (float scale)
{
    SheetTheme theme;
    // The colours are opaque because findMark compares whole ARGB values. White or grey text
    // blended over black gives only greys, so soft glyph edges cannot be mistaken for the green or
    // red marks.
    theme.textStrong = juce::Colour (0xffffffff);
    theme.textNormal = juce::Colour (0xff808080);
    theme.textMuted = juce::Colour (0xff00ff00);
    theme.accentBar = juce::Colour (0xffff0000);
    theme.scale = scale;
    return theme;
}

/** "Rescan" in a 200 x 20 word on the mark theme at scale 2, and its text width. */
struct MarkedWord
{
    MarkedWord()
    {
        // The word keeps the address of the theme, not a copy, so the theme has to outlive it.
        word.theme = &theme;
        word.setSize (200, 20);
    }
    // Declared before word and textWidth: both need it first, and members are destroyed in reverse
    // order, so the word goes before the theme it points to.
    const SheetTheme theme = markTheme (2.0f);
    ControllerWord word { "Rescan", "tip" };
    // Rounded up to a whole pixel: a text width of 61.2 counts as 62.
    const int textWidth = juce::roundToInt (std::ceil (theme.getTextWidth (SheetTheme::Role::word, "Rescan")));
};

// Bounds of the pixels found. The defaults mean that no pixel matched, which the tests read as a
// width of 0.
struct Mark
{
    int x = -1, y = -1, width = 0, height = 0;
};

/** The rectangle of pixels exactly in `colour` (the underline), in a word painted on black. */
Mark findMark (ControllerWord& word, juce::Colour colour)
{
    juce::Image image (juce::Image::ARGB, word.getWidth(), word.getHeight(), true);
    {
        // The inner scope ends the Graphics before the pixels are read, so all drawing has reached
        // the image by then.
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        // Painted directly as neither hovered nor pressed, so the result depends on the word's own
        // state and not on the mouse.
        word.paintButton (g, false, false);
    }
    // Grows from the first hit to a box round all of them: hits at (0, 18) and (61, 19) give x 0,
    // y 18, width 62, height 2.
    juce::Rectangle<int> area;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt (x, y) == colour)
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });
    if (area.isEmpty())
        return {};
    return { area.getX(), area.getY(), area.getWidth(), area.getHeight() };
}
} // namespace

TEST (ControllerWord, UnderlineMarksOnAndFocusWhereTheTextIs)
{
    MarkedWord marked;
    auto& word = marked.word;
    const auto& theme = marked.theme;
    const auto textWidth = marked.textWidth;

    word.setToggleState (true, juce::dontSendNotification);
    // Kept inside the word: min (10 + 22, 20 - 2).
    auto mark = findMark (word, theme.accentBar);
    EXPECT_EQ (mark.x, 0);
    EXPECT_EQ (mark.y, 18);
    EXPECT_EQ (mark.width, textWidth);
    // Rows 18 and 19, so the line ends exactly at the bottom of the 20 pixel word.
    EXPECT_EQ (mark.height, 2);

    word.justification = juce::Justification::centredRight;
    mark = findMark (word, theme.accentBar);
    // The line follows the text to the right edge: it starts one text width before x = 200.
    EXPECT_EQ (mark.x, 200 - textWidth);

    word.justification = juce::Justification::centred;
    mark = findMark (word, theme.accentBar);
    // Half the text width is taken in whole pixels: a width of 61 starts at 100 - 30 = 70.
    EXPECT_EQ (mark.x, 100 - textWidth / 2);

    // The word is still toggled on here, so only the disabling can take the mark away.
    word.setEnabled (false);
    EXPECT_EQ (findMark (word, theme.accentBar).width, 0) << "a disabled word never underlines";

    // Enabled again before switching off, so that the off state alone explains the missing mark.
    word.setEnabled (true);
    word.setToggleState (false, juce::dontSendNotification);
    EXPECT_EQ (findMark (word, theme.accentBar).width, 0);
}

TEST (ControllerWord, KeyboardFocusUnderlinesMutedAndOnKeepsItsMark)
{
    MarkedWord marked;
    auto& word = marked.word;
    const auto& theme = marked.theme;
    const auto textWidth = marked.textWidth;
    // Declared after the word it hosts and therefore destroyed before it.
    pruma::test::DesktopWindow window (word);

    struct Case
    {
        bool on, focused;
        juce::Colour mark; // under the text; transparent: no underline at all
    };
    // Each row differs from the one before in a single state, so the same word also passes through
    // focus arriving while off, switching on while focused, and focus leaving while on.
    const Case cases[] = {
        { false, false, {} },
        { false, true, theme.textMuted },
        { true, true, theme.accentBar }, // the focus line then sits above it
        { true, false, theme.accentBar },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.on ? "on" : "off") + (c.focused ? ", focused" : ", not focused"));
        word.setToggleState (c.on, juce::dontSendNotification);
        if (c.focused)
            ASSERT_TRUE (window.grabFocus (word));
        else
            word.giveAwayKeyboardFocus();
        // Confirms the focus before painting, so a focus that did not move is not reported as a
        // wrong underline.
        ASSERT_EQ (word.hasKeyboardFocus (false), c.focused);

        for (const auto colour : { theme.textMuted, theme.accentBar })
        {
            const auto mark = findMark (word, colour);
            if (colour != c.mark)
            {
                // Only the muted colour gets here when the word is on and focused, since the
                // accent colour is then the expected mark.
                if (c.on && c.focused)
                {
                    EXPECT_EQ (mark.width, textWidth) << "the focus line shows, above the on mark";
                    // Bounds just the lower edge of the focus line; the next test pins its exact
                    // row in a taller word.
                    EXPECT_LT (mark.y + mark.height, 18);
                }
                else
                    EXPECT_EQ (mark.width, 0) << "no mark in " << colour.toDisplayString (true);
                continue;
            }
            EXPECT_EQ (mark.x, 0);
            EXPECT_EQ (mark.y, 18);
            EXPECT_EQ (mark.width, textWidth);
            EXPECT_EQ (mark.height, 2);
        }
    }
}

// The on mark alone does not change as the focus arrives: a focused word shows the focus line, on or off.
TEST (ControllerWord, AFocusedWordThatIsOnKeepsItsMarkAndShowsTheFocusAboveIt)
{
    const auto theme = markTheme (2.0f);
    ControllerWord word ("Rescan", "tip");
    word.theme = &theme;
    word.setSize (200, 40);
    pruma::test::DesktopWindow window (word);
    ASSERT_TRUE (window.grabFocus());
    const auto textWidth = juce::roundToInt (std::ceil (theme.getTextWidth (SheetTheme::Role::word, "Rescan")));

    // Off: the focus line takes the mark's place, min (20 + 22, 40 - 2).
    auto focus = findMark (word, theme.textMuted);
    EXPECT_EQ (focus.y, 38);
    EXPECT_EQ (focus.width, textWidth);

    word.setToggleState (true, juce::dontSendNotification);
    const auto on = findMark (word, theme.accentBar);
    EXPECT_EQ (on.y, 38);
    EXPECT_EQ (on.width, textWidth);
    focus = findMark (word, theme.textMuted);
    EXPECT_EQ (focus.x, on.x);
    EXPECT_EQ (focus.width, textWidth);
    EXPECT_EQ (focus.height, 2);
    // The focus line fills rows 34 and 35, rows 36 and 37 stay free, and the on mark fills 38 and
    // 39.
    EXPECT_EQ (focus.y, 38 - 2 - 2) << "one mark thickness and a gap of one scale above the on mark";

    word.giveAwayKeyboardFocus();
    EXPECT_EQ (findMark (word, theme.textMuted).width, 0) << "without the focus only the on mark";
}

TEST (ControllerWord, WithoutAThemeTheDefaultsAndPreferredWidth)
{
    ControllerWord word ("Rescan", "tip");
    // Compares addresses: a word without a theme refers to the shared default itself, not to a
    // copy of it.
    EXPECT_EQ (&word.getTheme(), &SheetTheme::getDefault());
    EXPECT_FLOAT_EQ (word.getTheme().scale, 1.0f);
    EXPECT_EQ (word.getPreferredWidth(),
               juce::roundToInt (std::ceil (SheetTheme::getDefault().getTextWidth (SheetTheme::Role::word, "Rescan")))
                   + 2);
    EXPECT_EQ (word.getTitle(), "Rescan");
    EXPECT_EQ (word.getTooltip(), "tip");

    // Once set, displayText is shown in place of the button text.
    word.displayText = "125";
    EXPECT_EQ (word.getShownText(), "125");
}

TEST (SheetTheme, AssigningCarriesTheStyleButKeepsTheTargetsScale)
{
    SheetTheme target;
    target.scale = 1.5f;
    // The source has a different scale from the target's 1.5, so a scale carried over by mistake
    // would show.
    auto source = markTheme (0.75f);
    source.cornerRadius = 4.0f;
    target = source;
    EXPECT_FLOAT_EQ (target.scale, 1.5f);
    EXPECT_EQ (target.accentBar, source.accentBar);
    EXPECT_FLOAT_EQ (target.cornerRadius, 4.0f);
    // Move assignment is a separate operator and must keep the target's scale too. The source is
    // not read after this.
    target = std::move (source);
    EXPECT_FLOAT_EQ (target.scale, 1.5f);

    target.upperCaseHeadings = false;
    // The switch affects the heading role only; a title is still put in capitals.
    EXPECT_EQ (target.applyCase (SheetTheme::Role::heading, "Input"), "Input");
    EXPECT_EQ (target.applyCase (SheetTheme::Role::title, "Controller"), "CONTROLLER");
    target.fontProvider = [] (int role, float scale) { return juce::Font (static_cast<float> (role) + scale); };
    // The provider gets the role as a number and the target's own scale: 5 + 1.5 = 6.5.
    EXPECT_FLOAT_EQ (target.getFont (SheetTheme::Role::note).getHeight(), 6.5f);
}
} // namespace tarnel::midi::test
