/*
 * Shows a dimmed overlay with a centred card that lists keyboard shortcuts in a scrolling list,
 * grouped by section. New rows go into the list, and resized() then measures them to set the card
 * height, the key column and the list size, which both paint methods rely on. Measuring and
 * painting walk the rows by the same rules and share the same metrics, so a change to one needs
 * the same change in the other. Escape or a press outside the card hides the sheet, and its rows
 * stay in place.
 */
#include "uikit/ShortcutSheet.h"

#include "uikit/glass/Fonts.h"

#include <cmath>

namespace plexa4::ui
{
namespace
{
namespace colour
{
const juce::Colour dimming { 0x8c000000 };
// The cast picks the byte form of withAlpha, where 0xfb is 251 of 255; the float form expects 0 to
// 1.
const juce::Colour cardTop = juce::Colour (0xff14161c).brighter (0.05f).withAlpha (static_cast<juce::uint8> (0xfb));
const juce::Colour cardBottom = juce::Colour (0xff0b0d11).withAlpha (static_cast<juce::uint8> (0xfb));
const juce::Colour outline { 0xff272c35 };
const juce::Colour highlight = juce::Colour (0xfff2f5f8).withAlpha (static_cast<juce::uint8> (0x0e));
const juce::Colour heading { 0xff79818c }; // title, section headings, plain key words
const juce::Colour footer { 0xff4e555f };  // and the scroll-bar thumb
const juce::Colour capFill { 0xff1b1f26 };
const juce::Colour capOutline { 0xff272c35 };
const juce::Colour text { 0xffc4cad3 }; // key-cap text and descriptions
const juce::Colour rule { 0xff1a1e25 };
} // namespace colour

// In pixels, and used by both getContentHeight() and the list's paint(); the 97 in resized() also
// counts on a row of 25.
constexpr int rowHeight = 25;
constexpr int headingHeight = 24;
constexpr int sectionGap = 10;

juce::Font capFont() { return glass::makeFontWithKerning (9.5f, 0.08f, true); }
juce::Font plainFont() { return glass::makeFont (11.5f, false); }

juce::StringArray tokensOf (const juce::String& keyText)
{
    juce::StringArray tokens;
    // Two spaces in a row give an empty token, which draws nothing but still takes the 4 px token
    // gap.
    tokens.addTokens (keyText, " ", {});
    return tokens;
}
} // namespace

//==============================================================================
bool ShortcutSheet::ListComponent::isKeyCap (const juce::String& token)
{
    // Any lower-case ASCII letter makes a token a plain word: "ESC", "F1" and "/" get a cap, while
    // "Click" and "+" do not. The spelling in the table therefore decides the look.
    return token.isNotEmpty() && token != "+" && ! token.containsAnyOf ("abcdefghijklmnopqrstuvwxyz");
}

float ShortcutSheet::ListComponent::getTokenWidth (const juce::String& token)
{
    // The 12 px leave 6 on either side of the centred cap text. paint() advances by this same
    // width.
    return isKeyCap (token) ? capFont().getStringWidthFloat (token) + 12.0f : plainFont().getStringWidthFloat (token);
}

float ShortcutSheet::ListComponent::getKeyWidth (const ShortcutTable::Row& row)
{
    float width = 0.0f;
    // The 4 px gap is counted after the last token as well, just as paint() advances x.
    for (const auto& token : tokensOf (row.keyText))
        width += getTokenWidth (token) + 4.0f;
    return width;
}

// Adds up what paint() will use. Two sections with two rows and one row give 24 + 25 + 25, then 10
// + 24 + 25, which is 133, and 137 with the 4 px at the end.
int ShortcutSheet::ListComponent::getContentHeight (const std::vector<ShortcutTable::Row>& rows)
{
    int height = 0;
    juce::String section;
    for (const auto& row : rows)
    {
        // Each row is compared only with the one before it, so the rows of a section must be
        // adjacent or its heading appears again. Leading rows with an empty section get no
        // heading.
        if (row.section != section)
        {
            section = row.section;
            height += height == 0 ? headingHeight : sectionGap + headingHeight;
        }
        height += rowHeight;
    }
    return height + 4;
}

void ShortcutSheet::ListComponent::paint (juce::Graphics& g)
{
    const auto width = static_cast<float> (getWidth());
    float o = 0.0f;
    juce::String section;

    for (const auto& row : rows)
    {
        if (row.section != section)
        {
            section = row.section;
            // The first heading sits at the top without a gap, matching the height == 0 case in
            // getContentHeight().
            if (o != 0.0f)
                o += static_cast<float> (sectionGap);

            const auto title = section.toUpperCase();
            const auto font = glass::makeFontWithKerning (9.5f, 0.18f, true);
            // Capped at the list width, so that the space left for the rule cannot become
            // negative; a longer title is cut with an ellipsis.
            const auto hw = juce::jmin (width, font.getStringWidthFloat (title) + 2.0f);
            g.setFont (font);
            g.setColour (colour::heading);
            g.drawText (title, juce::Rectangle<float> (0.0f, o, hw, static_cast<float> (headingHeight)),
                        juce::Justification::centredLeft, true);

            // The rule fills what the title leaves, after a gap of up to 8 px, and is dropped when
            // 1 px or less remains.
            const auto gap = juce::jmin (width - hw, 8.0f);
            if (const auto rest = width - hw - gap; rest > 1.0f)
            {
                g.setColour (colour::rule);
                g.fillRect (juce::Rectangle<float> (hw + gap, o + 11.5f, rest, 1.0f));
            }
            o += static_cast<float> (headingHeight);
        }

        // Centre line of the key caps. For a row at o = 24 it is 36, and the 17 px cap spans 27.5
        // to 44.5 inside the row's 24 to 49.
        const auto c = o + 12.0f;
        float x = 0.0f;
        for (const auto& token : tokensOf (row.keyText))
        {
            const auto w = getTokenWidth (token);
            if (isKeyCap (token))
            {
                const juce::Rectangle<float> cap (x, c - 8.5f, w, 17.0f);
                g.setColour (colour::capFill);
                g.fillRoundedRectangle (cap, 4.0f);
                g.setColour (colour::capOutline);
                // Inset by half a pixel on each side, so the 1 px stroke stays within the filled
                // cap.
                g.drawRoundedRectangle ({ x + 0.5f, c - 8.0f, juce::jmax (w - 1.0f, 0.0f), 16.0f }, 4.0f, 1.0f);
                g.setColour (colour::text);
                g.setFont (capFont());
                g.drawText (token, cap, juce::Justification::centred, true);
            }
            else
            {
                g.setColour (colour::heading);
                g.setFont (plainFont());
                g.drawText (token, juce::Rectangle<float> (x, o, w + 2.0f, static_cast<float> (rowHeight)),
                            juce::Justification::centredLeft, true);
            }
            x += w + 4.0f;
        }

        // Descriptions start at one common x, however wide their own keys are; resized() must have
        // set keyColumnWidth first.
        const auto descriptionX = static_cast<float> (keyColumnWidth + 14);
        g.setColour (colour::text);
        g.setFont (glass::makeFont (13.0f, false));
        g.drawText (row.description,
                    juce::Rectangle<float> (descriptionX, o, juce::jmax (width - descriptionX, 0.0f),
                                            static_cast<float> (rowHeight)),
                    juce::Justification::centredLeft, true);
        o += static_cast<float> (rowHeight);
    }
}

//==============================================================================
ShortcutSheet::ShortcutSheet()
{
    setTitle ("Keyboard shortcuts");
    setDescription ("The plugin's shortcut and gesture guide");
    setTooltip (juce::String (
        juce::CharPointer_UTF8 ("KEYBOARD SHORTCUTS \xe2\x80\x94 gesture and key guide; Esc or click outside closes")));
    // keyPressed() gets Escape only while this sheet or a child of it has the keyboard focus.
    setWantsKeyboardFocus (true);

    addAndMakeVisible (viewport);
    // The false keeps the viewport from deleting the list, which is this object's own member.
    viewport.setViewedComponent (&list, false);
    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (scrollBarThickness);
    auto& bar = viewport.getVerticalScrollBar();
    bar.setColour (juce::ScrollBar::thumbColourId, colour::footer);
    bar.setColour (juce::ScrollBar::trackColourId, juce::Colours::transparentBlack);
    bar.setColour (juce::ScrollBar::backgroundColourId, juce::Colours::transparentBlack);
}

void ShortcutSheet::setRows (const std::vector<ShortcutTable::Row>& rows)
{
    list.rows = rows;
    // Card height and key column depend on the rows, so the layout is redone at once. With no
    // width yet, the first real sizing does it.
    if (getWidth() > 0)
        resized();
    // Rows can change without changing the list's size, and then setSize() alone would not redraw
    // it.
    list.repaint();
}

void ShortcutSheet::dismiss() { setVisible (false); }

void ShortcutSheet::resized()
{
    const auto w = getWidth(), h = getHeight();
    // Leaves 30 px on each side between the limits: a width of 500 gives 440, while 300 gives the
    // minimum of 280.
    const auto cardW = juce::jlimit (280, 620, w - 60);
    const auto contentHeight = ListComponent::getContentHeight (list.rows);
    // The 72 px are 40 above the list for the title and 32 below it for the footer; 97 adds one
    // row. At height 600, content of 137 gives a card of 209, while content of 900 stops at 480
    // and scrolls in the remaining 408.
    const auto cardH = juce::jmax (juce::jmin (static_cast<int> (h * 0.8), contentHeight + 72), 97);
    cardBounds = { (w - cardW) / 2, (h - cardH) / 2, cardW, cardH };

    viewport.setBounds (cardBounds.getX() + 22, cardBounds.getY() + 40, cardW - 44, cardH - 72);

    float widest = 0.0f;
    for (const auto& row : list.rows)
        widest = juce::jmax (widest, ListComponent::getKeyWidth (row));
    // Rounded up so the widest keys fit, then held to 110 to 240: 131.2 becomes 132, and 90
    // becomes 110.
    list.keyColumnWidth = juce::jlimit (110, 240, static_cast<int> (std::ceil (widest)));

    // The width leaves room for the vertical scroll bar and 2 px more, since there is no
    // horizontal bar to reach hidden text.
    list.setSize (juce::jmax (cardW - 44 - scrollBarThickness - 2, 50), contentHeight);
}

void ShortcutSheet::parentSizeChanged()
{
    // Covering the whole parent is what lets a press beside the card arrive here. A change of size
    // runs resized() through setBounds().
    if (auto* parent = getParentComponent())
        setBounds (0, 0, parent->getWidth(), parent->getHeight());
}

void ShortcutSheet::paint (juce::Graphics& g)
{
    // Painted from back to front: dimming, shadow, card, highlight, outline, then text. The list
    // is a child component, so it comes on top.
    g.fillAll (colour::dimming);

    const auto card = cardBounds.toFloat();
    juce::Path path;
    path.addRoundedRectangle (card, 10.0f);

    juce::DropShadow (juce::Colours::black.withAlpha (static_cast<juce::uint8> (0x80)), 22, { 0, 8 })
        .drawForPath (g, path);

    g.setGradientFill (juce::ColourGradient (colour::cardTop, card.getCentreX(), card.getY(), colour::cardBottom,
                                             card.getCentreX(), card.getBottom(), false));
    g.fillPath (path);

    {
        // The clip keeps the highlight inside the rounded corners. The scope ends it before the
        // outline, whose stroke lies half outside the path.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (path);
        g.setColour (colour::highlight);
        g.fillRect (juce::Rectangle<float> (card.getX() + 6.0f, card.getY() + 0.8f, card.getWidth() - 12.0f, 1.0f));
    }

    g.setColour (colour::outline);
    g.strokePath (path, juce::PathStrokeType (1.0f));

    const auto x = cardBounds.getX() + 22, y = cardBounds.getY();
    const auto cardW = cardBounds.getWidth(), cardH = cardBounds.getHeight();

    g.setColour (colour::heading);
    g.setFont (glass::makeFontWithKerning (11.0f, 0.22f, true));
    // Runs from 14 to 40 px below the card's top, ending where the viewport starts.
    g.drawText ("KEYBOARD SHORTCUTS",
                juce::Rectangle<int> (x, y + 14, cardW - 44, juce::jmax (juce::jmin (cardH, 40) - 14, 0)),
                juce::Justification::centredLeft, true);

    g.setColour (colour::footer);
    g.setFont (glass::makeFontWithKerning (9.5f, 0.1f, true));
    // Starts 32 px above the card's bottom, where the viewport ends, and leaves 14 px below the
    // text.
    g.drawText ("ESC OR CLICK OUTSIDE TO CLOSE",
                juce::Rectangle<int> (x, y + cardH - juce::jmin (cardH, 32), cardW - 44,
                                      juce::jmax (juce::jmin (cardH, 32) - 14, 0)),
                juce::Justification::centredLeft, true);
}

bool ShortcutSheet::keyPressed (const juce::KeyPress& key)
{
    // The comparison includes modifiers, so Shift+Escape does not match; unmatched keys return
    // false and JUCE passes them on.
    if (key == juce::KeyPress (juce::KeyPress::escapeKey))
    {
        dismiss();
        return true;
    }
    return false;
}

void ShortcutSheet::mouseDown (const juce::MouseEvent& e)
{
    const auto p = e.getPosition();
    // The right and bottom edges count as outside: a card at x = 30 with width 440 holds 30 to
    // 469. Presses on the list go to the child components instead.
    if (p.x >= cardBounds.getX() && p.y >= cardBounds.getY() && p.x < cardBounds.getRight()
        && p.y < cardBounds.getBottom())
        return;
    dismiss();
}
} // namespace plexa4::ui
