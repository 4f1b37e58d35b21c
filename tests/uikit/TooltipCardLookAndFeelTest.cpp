/*
 * Checks how raw tip text is split into card pieces, how it is rewritten so that units and
 * hyphenated words do not break, how wide a card becomes, and where it is placed. The text rules
 * run as tables of named cases; the width and bounds tests share a fixture that starts JUCE before
 * the look and feel exists. The static functions are tested alone, then getTooltipBounds and
 * drawTooltip, which also depend on the anchor and colour callbacks. Widths and the tint are
 * remembered between calls, so the order of calls in those tests matters.
 */
#include "uikit/TooltipCardLookAndFeel.h"

#include <gtest/gtest.h>

#include <ostream>

using plexa4::ui::TooltipCardLookAndFeel;
using Placement = TooltipCardLookAndFeel::Placement;

namespace
{
// Decodes explicitly as UTF-8, because juce::String's plain const char* constructor expects ASCII
// and would mangle the dashes used below.
juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

// Kept as UTF-8 bytes so that they can be joined into std::string expectations; utf8() decodes
// both sides just before the comparison.
const char* const nbsp = "\xc2\xa0";
const char* const wordJoiner = "\xe2\x81\xa0";

struct ParseCase
{
    const char* name;
    const char* text; // UTF-8
    const char* title;
    const char* body;
    const char* detail;
    const char* footer;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name; without it a
// failure would dump the struct's raw bytes.
void PrintTo (const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseCardText : public ::testing::TestWithParam<ParseCase>
{
};

TEST_P (ParseCardText, SplitsTitleBodyDetailAndFooter)
{
    const auto& c = GetParam();
    const auto card = TooltipCardLookAndFeel::parseCardText (utf8 (c.text));
    EXPECT_EQ (card.title, utf8 (c.title));
    EXPECT_EQ (card.body, utf8 (c.body));
    EXPECT_EQ (card.detail, utf8 (c.detail));
    EXPECT_EQ (card.footer, utf8 (c.footer));
}

// Prefixes exactly 47 and 48 characters long, before " — ".
#define PREFIX47 "Forty-seven characters of title text, exactly!!"
#define PREFIX48 "Forty-eight characters of title text, exactly!!!"
static_assert (sizeof (PREFIX47) - 1 == 47 && sizeof (PREFIX48) - 1 == 48);
#define LINE41 "A first line of forty-one characters, yes"
static_assert (sizeof (LINE41) - 1 == 41);

// With a title the body gets a capital (rest becomes Rest); without one it is left alone, as
// "mix." shows, though its detail still gets one. A tip starting with \x1f is structured: \x1e
// separates its pieces, which are taken as they are. Some literals are cut after \x1e because the
// next letter is a hex digit: \x1eb would be read as one longer escape.
INSTANTIATE_TEST_SUITE_P (
    Tips, ParseCardText,
    ::testing::Values (
        ParseCase { "EmDashTitle", "Drive \xe2\x80\x94 Pushes the shaper harder", "Drive", "Pushes the shaper harder",
                    "", "" },
        ParseCase { "DashAt47IsATitle", PREFIX47 " \xe2\x80\x94 rest", PREFIX47, "Rest", "", "" },
        ParseCase { "DashAt48IsNot", PREFIX48 " \xe2\x80\x94 rest", "", PREFIX48 " \xe2\x80\x94 rest", "", "" },
        ParseCase { "DashAfterTheFirstNewlineIsNot", "Line one\nDrive \xe2\x80\x94 more", "Line one",
                    "Drive \xe2\x80\x94 more", "", "" },
        ParseCase { "HyphenAfterAShoutedWord", "AUTO - matches loudness", "AUTO", "Matches loudness", "", "" },
        ParseCase { "HyphenAfterLowerCaseIsNot", "Auto - matches", "", "Auto - matches", "", "" },
        ParseCase { "HyphenAfterNoLetterIsNot", "12 - 15", "", "12 - 15", "", "" },
        ParseCase { "HyphenAtTheStartIsNot", " - x", "", "- x", "", "" },
        ParseCase { "FirstLineTitle", "Tone\nTilts the spectrum.", "Tone", "Tilts the spectrum.", "", "" },
        ParseCase { "FirstLineOf41StaysInTheBody", LINE41 "\nmore", "", LINE41 "\nmore", "", "" },
        ParseCase { "NoTitleNoCapitalBodyButCapitalDetail", "mix. blends dry and wet.", "", "mix.",
                    "Blends dry and wet.", "" },
        ParseCase { "LaterParagraphsJoinTheBody", "Drive \xe2\x80\x94 pushes harder. more heat.\nSecond one", "Drive",
                    "Pushes harder.\nSecond one", "More heat.", "" },
        ParseCase { "FullStopWithNothingAfterIsBody", "Mix \xe2\x80\x94 blend.  ", "Mix", "Blend.", "", "" },
        ParseCase { "StructuredTwoPieces",
                    "\x1ftitle\x1e"
                    "body",
                    "title", "body", "", "" },
        ParseCase { "StructuredKeepsSpacesAndCase", "\x1f t \x1e b \x1e d \x1e f ", " t ", " b ", " d ", " f " },
        ParseCase { "StructuredFifthPieceIgnored",
                    "\x1f"
                    "a\x1e"
                    "b\x1e"
                    "c\x1e"
                    "d\x1e"
                    "e",
                    "a", "b", "c", "d" },
        ParseCase { "StructuredEmptyPiecesCount",
                    "\x1f\x1e\x1e"
                    "d",
                    "", "", "d", "" },
        ParseCase { "StructuredEmptyRest", "\x1f", "", "", "", "" }),
    [] (const auto& p) { return std::string (p.param.name); });

TEST (Capitalise, OnlyAFirstLowerCaseLetterChanges)
{
    EXPECT_EQ (TooltipCardLookAndFeel::capitalise ("abc"), "Abc");
    EXPECT_EQ (TooltipCardLookAndFeel::capitalise ("Abc"), "Abc");
    EXPECT_EQ (TooltipCardLookAndFeel::capitalise ("1abc"), "1abc");
    EXPECT_EQ (TooltipCardLookAndFeel::capitalise (""), "");
    EXPECT_EQ (TooltipCardLookAndFeel::capitalise (utf8 ("\xe2\x80\x94x")), utf8 ("\xe2\x80\x94x"));
}

struct RewriteCase
{
    const char* name;
    std::string text;
    std::string expected;
};

void PrintTo (const RewriteCase& c, std::ostream* os) { *os << c.name; }

class RewriteParagraph : public ::testing::TestWithParam<RewriteCase>
{
};

TEST_P (RewriteParagraph, HoldsWhatMustNotBreak)
{
    const auto& c = GetParam();
    EXPECT_EQ (TooltipCardLookAndFeel::rewriteParagraph (utf8 (c.text.c_str())), utf8 (c.expected.c_str()));
}

// Units are joined first, and only then are the pieces between ordinary spaces counted; a line
// with four or more gets its last two joined. So "at -6 dB now" has three pieces left and keeps
// its final space, while in "a b c d" the d is tied to the c. The last literal is cut before dB
// because d would extend the hex escape.
INSTANTIATE_TEST_SUITE_P (
    Tips, RewriteParagraph,
    ::testing::Values (RewriteCase { "UnitKeepsToItsNumber", "-6 dB", std::string ("-6") + nbsp + "dB" },
                       RewriteCase { "TrailingPunctuationIgnored", "0 dBFS.", std::string ("0") + nbsp + "dBFS." },
                       RewriteCase { "ClosingBracket", "(800 Hz)", std::string ("(800") + nbsp + "Hz)" },
                       RewriteCase { "PercentAndSeconds", "5 % 2 s", std::string ("5") + nbsp + "% 2" + nbsp + "s" },
                       RewriteCase { "WrongCaseIsNoUnit", "6 db", "6 db" },
                       RewriteCase { "LongerWordIsNoUnit", "6 dB-ish", std::string ("6 dB-") + wordJoiner + "ish" },
                       RewriteCase { "NoDigitBefore", "six dB", "six dB" },
                       RewriteCase { "EqualsSign", "x = 2", std::string ("x") + nbsp + "=" + nbsp + "2" },
                       RewriteCase { "HyphenatedWord", "dry-wet", std::string ("dry-") + wordJoiner + "wet" },
                       RewriteCase { "HyphenBeforeANumber", "a -6", "a -6" },
                       RewriteCase { "LastTwoWordsOfALongLine", "one two three four",
                                     std::string ("one two three") + nbsp + "four" },
                       RewriteCase { "ThreeWordsStayFree", "one two three", "one two three" },
                       RewriteCase { "EachLineOnItsOwn", "a b c d\ne f g", std::string ("a b c") + nbsp + "d\ne f g" },
                       RewriteCase { "NoBreakSpacesAreNotCounted", "at -6 dB now",
                                     "at -6\xc2\xa0"
                                     "dB now" }),
    [] (const auto& p) { return std::string (p.param.name); });

//==============================================================================
struct CardLookTest : ::testing::Test
{
    // Declared before look, so JUCE is up before the look and feel is built and is shut down only
    // after it is gone.
    juce::ScopedJuceInitialiser_GUI gui;
    TooltipCardLookAndFeel look;

    static int lines (const juce::String& tip, float width)
    {
        return TooltipCardLookAndFeel::layoutCard (tip, width, {}).getNumLines();
    }
    static float naturalWidth (const juce::String& tip)
    {
        return TooltipCardLookAndFeel::layoutCard (tip, TooltipCardLookAndFeel::maxTextWidth, {}).getWidth();
    }
};

TEST_F (CardLookTest, OneLineTipKeepsItsNaturalWidthPlusOne)
{
    for (const juce::String tip :
         { "Pushes harder", "Pushes the shaper harder, so that it saturates earlier and more" })
    {
        const auto width = look.getCardWidth (tip);
        EXPECT_LE (width, TooltipCardLookAndFeel::maxTextWidth);
        // Whether the longer tip fits on one line depends on the font of the machine, so the exact
        // width is checked only when it does.
        if (lines (tip, TooltipCardLookAndFeel::maxTextWidth) == 1)
        {
            // Rounded up, then one pixel spare: a natural width of 83.2 gives 84 + 1 = 85.
            EXPECT_FLOAT_EQ (width, std::ceil (naturalWidth (tip)) + 1.0f) << tip;
            EXPECT_EQ (lines (tip, width), 1) << tip;
        }
    }

    // Title and body are two lines already, so even a short card is balanced, never below 40.
    const auto titled = utf8 ("Drive \xe2\x80\x94 more");
    EXPECT_GE (look.getCardWidth (titled), 40.0f);
    EXPECT_EQ (lines (titled, look.getCardWidth (titled)), 2);
}

TEST_F (CardLookTest, LongTipIsBalancedToTheNarrowestWidthOfTheSameLineCount)
{
    const auto tip =
        utf8 ("Tone \xe2\x80\x94 tilt around 800 Hz on the saturated path, so that the top end gets brighter "
              "or darker while the low end moves the other way around the pivot. Wheel = 0.5 dB steps");
    const auto n = lines (tip, TooltipCardLookAndFeel::maxTextWidth);
    ASSERT_GE (n, 3);

    const auto width = look.getCardWidth (tip);
    EXPECT_LE (width, TooltipCardLookAndFeel::maxTextWidth);
    EXPECT_LT (width, std::ceil (naturalWidth (tip)) + 1.0f) << "balancing narrows a wrapped tip";
    EXPECT_EQ (lines (tip, width), n);
    // The balanced width has a floor: 40 px or 45 % of the unbalanced width, whichever is larger.
    // A natural width of 199.4 gives 201 unbalanced and a floor of 90.45; the 0.5 is tolerance.
    EXPECT_GE (width, juce::jmax (40.0f, 0.45f * (std::ceil (naturalWidth (tip)) + 1.0f)) - 0.5f);
    // Only a width above the floor was stopped by the line count, so only then must one pixel less
    // cost a line.
    if (width > juce::jmax (40.0f, 0.45f * (std::ceil (naturalWidth (tip)) + 1.0f)))
    {
        EXPECT_GT (lines (tip, width - 1.0f), n) << "a pixel narrower would need another line";
    }

    EXPECT_FLOAT_EQ (look.getCardWidth (tip), width) << "cached";
}

TEST_F (CardLookTest, StyleChangeMeasuresAfresh)
{
    const juce::String tip ("Blends dry and wet");
    const auto before = look.getCardWidth (tip);
    look.style.bodyHeight = 20.0f;
    EXPECT_FLOAT_EQ (look.getCardWidth (tip), before) << "the cache holds until told";
    look.forgetMeasurements();
    EXPECT_GT (look.getCardWidth (tip), before);
}

// TextLayout breaks only at white space, so the no-break rewrite must keep "6" and "dB" on one line
// at every width; the wrong-case "db" is free to break there.
TEST_F (CardLookTest, NumberAndUnitNeverSplitAcrossLines)
{
    const auto lineStarts = [] (const juce::String& body, const juce::String& word)
    {
        // An empty title in structured form: the body arrives uncut and without a capital, so the
        // card holds just the rewritten body and line ranges can index into text.
        const auto tip = juce::String::charToString (TooltipCardLookAndFeel::structuredMark) + "\x1e" + body;
        const auto text = TooltipCardLookAndFeel::rewriteParagraph (body);
        // Tries 180 widths from 20 to 199 px, since a split would show only where a line happens
        // to end between number and unit.
        for (float width = 20.0f; width < 200.0f; width += 1.0f)
        {
            const auto layout = TooltipCardLookAndFeel::layoutCard (tip, width, {});
            for (int i = 0; i < layout.getNumLines(); ++i)
            {
                const auto range = layout.getLine (i).stringRange;
                if (text.substring (range.getStart(), range.getEnd()).trimStart().startsWith (word))
                    return true;
            }
        }
        return false;
    };

    EXPECT_FALSE (lineStarts ("cut it by -6 dB or 0 dBFS.", "dB"));
    // The counterpart proves that the search can find a split at all; without it the line above
    // would pass even if lineStarts never matched.
    EXPECT_TRUE (lineStarts ("cut it by -6 db or more", "db"));
}

//==============================================================================
TEST (PlaceCard, PrefersTheSideItIsAskedAndCentresOnTheTarget)
{
    Placement p;
    p.cardWidth = 100;
    p.cardHeight = 40;
    p.target = { 300.0f, 200.0f, 100.0f, 50.0f };
    p.area = { 0, 0, 720, 440 };
    p.margin = 6.0f;

    // Centre x 350 less half of 100 gives 300. A gap of 8 px separates card and target: 200 - 8 -
    // 40 = 152 above, 250 + 8 = 258 below.
    EXPECT_EQ (TooltipCardLookAndFeel::placeCard (p), juce::Rectangle<int> (300, 152, 100, 40)) << "above";
    p.preferBelow = true;
    EXPECT_EQ (TooltipCardLookAndFeel::placeCard (p), juce::Rectangle<int> (300, 258, 100, 40)) << "below";
}

TEST (PlaceCard, KeepsClearOfHardRegions)
{
    Placement p;
    p.cardWidth = 100;
    p.cardHeight = 40;
    p.target = { 300.0f, 200.0f, 100.0f, 50.0f };
    p.area = { 0, 0, 720, 440 };
    p.margin = 6.0f;

    // Spans y 130 to 190 and so cuts into the card's place above, y 152 to 192. The second value
    // is the weight, here high enough to make the region a hard one.
    p.avoid.push_back ({ { 250.0f, 130.0f, 200.0f, 60.0f }, 3.0f });
    EXPECT_EQ (TooltipCardLookAndFeel::placeCard (p), juce::Rectangle<int> (300, 258, 100, 40))
        << "above is covered: below, though not preferred";

    p.avoid.push_back ({ { 250.0f, 250.0f, 200.0f, 60.0f }, 3.0f });
    // Right of the target x is 400 + 8 = 408, and y is 225 - 20 = 205. The card ends at 245 and so
    // fits between the two regions, which stop at 190 and start again at 250.
    EXPECT_EQ (TooltipCardLookAndFeel::placeCard (p), juce::Rectangle<int> (408, 205, 100, 40))
        << "above and below covered: to the right, centred";

    // Every side covered: the nearest position just past a hard region wins.
    p.avoid.push_back ({ { 400.0f, 100.0f, 300.0f, 300.0f }, 3.0f });
    p.avoid.push_back ({ { 50.0f, 100.0f, 250.0f, 300.0f }, 3.0f });
    const auto escaped = TooltipCardLookAndFeel::placeCard (p).toFloat();
    for (const auto& region : p.avoid)
        EXPECT_FALSE (escaped.intersects (region.area)) << escaped.toString();
    // The card clears the region above the target by the same gap: 130 - 8 - 40 = 82. Its x range,
    // 300 to 400, just touches the left and right regions, and shared edges do not count as an
    // intersection.
    EXPECT_EQ (escaped, juce::Rectangle<float> (300.0f, 82.0f, 100.0f, 40.0f));
}

TEST (PlaceCard, WithNoRoomItIsClampedOnTheRoomierSide)
{
    Placement p;
    p.cardWidth = 100;
    p.cardHeight = 40;
    p.area = { 0, 0, 120, 60 };
    p.margin = 6.0f;

    p.target = { 40.0f, 20.0f, 40.0f, 20.0f }; // 14 px free above and below: a tie goes below
    // Neither side has the 40 px the card needs, so it covers the target and is held 6 px inside
    // the area: 60 - 6 - 40 = 14.
    EXPECT_EQ (TooltipCardLookAndFeel::placeCard (p), juce::Rectangle<int> (10, 14, 100, 40));
    p.target = { 40.0f, 34.0f, 40.0f, 10.0f }; // more room above
    // 28 px are free above and 10 below, so the card goes up and stops at the margin, y = 6.
    EXPECT_EQ (TooltipCardLookAndFeel::placeCard (p), juce::Rectangle<int> (10, 6, 100, 40));
}

TEST (PlaceCard, ResultIsTheSmallestIntegerRectangleAroundTheCard)
{
    Placement p;
    p.cardWidth = 100;
    p.cardHeight = 40;
    p.target = { 300.5f, 200.25f, 100.0f, 50.0f };
    p.area = { 0, 0, 720, 440 };
    // The exact card is x 300.5 to 400.5, y 152.25 to 192.25. Rounding outwards gives 300 to 401
    // and 152 to 193, hence one pixel more each way; rounding to nearest could cut off an edge.
    EXPECT_EQ (TooltipCardLookAndFeel::placeCard (p), juce::Rectangle<int> (300, 152, 101, 41));
}

//==============================================================================
struct BoundsTest : CardLookTest
{
    const juce::Rectangle<int> area { 0, 0, 720, 440 };
    const juce::String tip = utf8 ("Drive \xe2\x80\x94 pushes the shaper harder");
};

TEST_F (BoundsTest, WithoutAnAnchorTheCardSitsByThePointer)
{
    const auto below = look.getTooltipBounds (tip, { 200, 100 }, area);
    // The pointer square reaches 26 px from the pointer and the gap adds 8, so the card starts at
    // 134; in the lower half it ends at 366.
    EXPECT_EQ (below.getY(), 100 + 26 + 8) << "upper half: below the pointer square";
    const auto above = look.getTooltipBounds (tip, { 200, 400 }, area);
    EXPECT_EQ (above.getBottom(), 400 - 26 - 8);
}

TEST_F (BoundsTest, SliderClearanceBandsStayFree)
{
    const juce::Rectangle<int> knob (300, 150, 120, 120);
    look.anchorProvider = [&] (const juce::String&, juce::Point<int>) {
        return std::optional<TooltipCardLookAndFeel::Anchor> ({ knob, true, 20.0f });
    };

    const auto card = look.getTooltipBounds (tip, { 360, 210 }, area);
    EXPECT_FALSE (card.intersects (knob.expanded (0, 20))) << card.toString();
    EXPECT_TRUE (card.intersects (knob.expanded (40))) << "still beside the knob: " << card.toString();
}

TEST_F (BoundsTest, LargePanelPutsTheCardNearThePointerButNotOnIt)
{
    const juce::Rectangle<int> panel (20, 20, 500, 400); // far more than 12 % of the area
    look.anchorProvider = [&] (const juce::String&, juce::Point<int>) {
        return std::optional<TooltipCardLookAndFeel::Anchor> ({ panel, false, 0.0f });
    };

    for (const auto pointer : { juce::Point<int> (100, 100), juce::Point<int> (300, 220), juce::Point<int> (480, 380) })
    {
        const auto card = look.getTooltipBounds (tip, pointer, area).toFloat();
        const juce::Rectangle<float> pointerSquare (static_cast<float> (pointer.x) - 70.0f,
                                                    static_cast<float> (pointer.y) - 70.0f, 140.0f, 140.0f);
        EXPECT_FALSE (card.intersects (pointerSquare)) << pointer.toString() << " " << card.toString();
        EXPECT_LT (card.getCentre().getDistanceFrom (pointer.toFloat()), 250.0f) << "still near the pointer";
    }
}

TEST_F (BoundsTest, TintIsAskedUntilGivenAndFilled)
{
    int asked = 0;
    std::optional<juce::Colour> answer;
    // Answers nothing at first and a colour later. The empty answer must not be stored, or a face
    // that has no colour yet would leave the card untinted for good.
    look.colourProvider = [&]
    {
        ++asked;
        return answer;
    };
    (void) look.getTooltipBounds (tip, { 10, 10 }, area);
    answer = juce::Colour (0xff2040a0);
    (void) look.getTooltipBounds (tip, { 10, 10 }, area);
    (void) look.getTooltipBounds (tip, { 10, 10 }, area);
    EXPECT_EQ (asked, 2);
    ASSERT_TRUE (look.getTint().has_value());

    juce::Image image (juce::Image::ARGB, 200, 80, true);
    {
        juce::Graphics g (image);
        look.drawTooltip (g, tip, 200, 80);
    }
    const auto fill = image.getPixelAt (100, 3);
    EXPECT_NEAR (fill.getHue(), answer->getHue(), 0.04f) << "the card is tinted from the face";
    // The given blue has a brightness of 160 / 255, about 0.63; its hue carries over but its
    // brightness does not, so the card stays nearly black.
    EXPECT_NEAR (fill.getBrightness(), 0.075f, 0.02f);
}
} // namespace
