/*
 * Turns a tooltip's text into a card of up to four text parts, finds a place for it near the
 * pointer or the control it explains, and paints it. getTooltipBounds measures the card, describes
 * its surroundings in a Placement and lets placeCard choose the cheapest of many candidate
 * positions; drawTooltip then lays the same text out again to paint it. Both take the wrap width
 * from getCardWidth, so their line breaks agree. That width is cached by text alone and the tint
 * is kept once found, so a change of style or face colour needs forgetMeasurements() to take
 * effect.
 */
#include "uikit/TooltipCardLookAndFeel.h"

#include "uikit/glass/Fonts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

namespace plexa4::ui
{
namespace
{
using Chars = std::basic_string<juce::juce_wchar>;

constexpr juce::juce_wchar noBreakSpace = 0x00a0;
constexpr juce::juce_wchar wordJoiner = 0x2060;

// Placement: regions of at least this weight are hard (the card also tries just outside them).
constexpr float hardWeight = 1.5f;
// Slides along a side go in steps of this many pixels, each pixel off centre costing 1/slideCost.
constexpr float slideStep = 4.0f, slideCost = 1000.0f;
// Each pixel farther from the target than the usual gap costs 1/farCost; beside a target it explains,
// 1/besideCost: 40 px as much as covering a whole control.
constexpr float farCost = 500.0f, besideCost = 40.0f;
// Covering the middle of a soft region (its central half) costs its weight this many times more.
constexpr float middleCost = 3.0f;

Chars toChars (const juce::String& text)
{
    // Whole code points in a flat array let the passes below index, replace and insert by
    // position; a juce::String would have to be walked from its start for each index.
    Chars chars;
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        chars.push_back (p.getAndAdvance());
    return chars;
}

juce::String fromChars (const Chars& chars) { return juce::String (juce::CharPointer_UTF32 (chars.c_str())); }

bool isDecimalDigit (juce::juce_wchar c) noexcept { return c >= '0' && c <= '9'; }

// The space before a unit becomes a no-break space, so "-6 dB" never breaks between number and unit.
void keepUnitsToNumbers (Chars& chars)
{
    static const std::array<Chars, 12> units { toChars ("%"),  toChars ("dB"),   toChars ("dBFS"), toChars ("dBTP"),
                                               toChars ("Hz"), toChars ("kHz"),  toChars ("ms"),   toChars ("s"),
                                               toChars ("LU"), toChars ("LUFS"), toChars ("x"),    toChars ("st") };
    static const Chars trailing = toChars (".,;:)");

    for (size_t j = 1; j < chars.size(); ++j)
    {
        if (chars[j] != ' ' || ! isDecimalDigit (chars[j - 1]))
            continue;

        auto end = j + 1;
        while (end < chars.size() && ! juce::CharacterFunctions::isWhitespace (chars[end]))
            ++end;
        // "80 Hz, then" gives the word "Hz,", which loses its comma and matches "Hz". The match is
        // on the whole word and case-sensitive, so "db" keeps an ordinary space.
        auto word = chars.substr (j + 1, end - (j + 1));
        while (! word.empty() && trailing.find (word.back()) != Chars::npos)
            word.pop_back();

        if (std::find (units.begin(), units.end(), word) != units.end())
            chars[j] = noBreakSpace;
    }
}

void holdEqualsSigns (Chars& chars)
{
    // Written as a sum because size() is unsigned: size() - 2 would wrap round on a text shorter
    // than two characters.
    for (size_t j = 0; j + 2 < chars.size(); ++j)
        if (chars[j] == ' ' && chars[j + 1] == '=' && chars[j + 2] == ' ')
            chars[j] = chars[j + 2] = noBreakSpace;
}

void joinHyphenatedWords (Chars& chars)
{
    // Letters are needed on both sides, so "low-pass" is joined while "-6" and "12-15" stay as
    // they are. The insertion lengthens the text, and the loop reads the new size on its next
    // round.
    for (size_t j = 1; j + 1 < chars.size(); ++j)
        if (chars[j] == '-' && juce::CharacterFunctions::isLetter (chars[j - 1])
            && juce::CharacterFunctions::isLetter (chars[j + 1]))
            chars.insert (j + 1, 1, wordJoiner);
}

// A line of four or more words keeps its last two together.
void avoidLoneLastWords (Chars& chars)
{
    size_t lineStart = 0;
    // lineStart may equal the size, which is an empty last line; the step past lineEnd then ends
    // the loop.
    while (lineStart <= chars.size())
    {
        auto lineEnd = chars.find ('\n', lineStart);
        if (lineEnd == Chars::npos)
            lineEnd = chars.size();

        // Only ordinary spaces count; those the earlier passes made no-break no longer offer a
        // place to wrap. "Sets the output level" has three, so "output level" is held together.
        const auto spaces = std::count (chars.begin() + static_cast<std::ptrdiff_t> (lineStart),
                                        chars.begin() + static_cast<std::ptrdiff_t> (lineEnd), ' ');
        if (spaces > 2)
        {
            const auto last = chars.rfind (' ', lineEnd - 1);
            if (last != Chars::npos && last >= lineStart + 1)
                chars[last] = noBreakSpace;
        }
        lineStart = lineEnd + 1;
    }
}

void appendPart (juce::AttributedString& text, const juce::String& part, const juce::Font& font, juce::Colour colour)
{
    // An empty part adds neither text nor a line break, so a card without a title starts directly
    // with its body.
    if (part.isEmpty())
        return;

    auto rewritten = TooltipCardLookAndFeel::rewriteParagraph (part);
    if (text.getNumAttributes() > 0)
        rewritten = "\n" + rewritten;
    text.append (rewritten, font, colour);
}

// Three characters long, like " - "; parseFreeText skips either separator with the same s + 3.
juce::String emDashSeparator() { return juce::String (juce::CharPointer_UTF8 (" \xe2\x80\x94 ")); }

juce::TextLayout layoutAt (const juce::String& tip, float width, const TooltipCardLookAndFeel::Style& style)
{
    return TooltipCardLookAndFeel::layoutCard (tip, width, style);
}

float area (const juce::Rectangle<float>& r) noexcept { return r.getWidth() * r.getHeight(); }
} // namespace

juce::Font TooltipCardLookAndFeel::Style::getFont (float height, bool bold) const
{
    return font ? font (height, bold) : glass::makeFont (height, bold);
}

//==============================================================================
TooltipCardLookAndFeel::CardText TooltipCardLookAndFeel::parseCardText (const juce::String& text)
{
    if (text[0] != structuredMark)
        return parseFreeText (text);

    // A marked text is cut at its separators and taken as written, without the trimming and
    // capitalising of free text. Parts it does not supply stay empty.
    std::array<juce::String, 4> pieces;
    size_t piece = 0;
    auto p = text.getCharPointer();
    ++p;
    juce::String current;
    while (! p.isEmpty() && piece < pieces.size())
    {
        const auto c = p.getAndAdvance();
        if (c == pieceSeparator)
        {
            pieces[piece++] = current;
            current.clear();
        }
        else
        {
            current += juce::String::charToString (c);
        }
    }
    // The last piece has no separator behind it and is stored here. After four separators piece is
    // 4, and whatever follows the fourth is dropped.
    if (piece < pieces.size())
        pieces[piece] = current;

    return { pieces[0], pieces[1], pieces[2], pieces[3] };
}

TooltipCardLookAndFeel::CardText TooltipCardLookAndFeel::parseFreeText (const juce::String& text)
{
    // "Drive — adds warmth. shift-click resets" splits at the dash into the title "Drive" and a
    // rest; the first ". " in that rest ends the body, "Adds warmth.", and leaves "Shift-click
    // resets" as the detail.
    CardText card;
    auto t = text.trim();
    const auto nl = t.indexOfChar ('\n');

    auto s = t.indexOf (emDashSeparator());
    if (s < 0)
    {
        // A plain hyphen separates a title only after a shouted word, so "12 - 15" stays one phrase.
        const auto h = t.indexOf (" - ");
        // h is -1 without a hyphen, which gives an empty string here. "EQ - sets the tone" splits;
        // "Low - high" does not, as it changes when upper-cased. Digits do not change either, so a
        // capital letter is asked for as well.
        const auto before = t.substring (0, juce::jmax (h, 0));
        if (h > 0 && before.isNotEmpty() && before == before.toUpperCase()
            && before.containsAnyOf ("ABCDEFGHIJKLMNOPQRSTUVWXYZ"))
            s = h;
    }

    // The separator must stand on the first line and leave a title of at most 47 characters;
    // otherwise a short first line may still become the title.
    if (s >= 1 && s <= 47 && (nl < 0 || s < nl))
    {
        card.title = t.substring (0, s).trim();
        t = t.substring (s + 3).trim();
    }
    else if (nl > 0)
    {
        const auto first = t.substring (0, nl).trim();
        const auto rest = t.substring (nl + 1).trim();
        if (first.length() <= 40 && rest.isNotEmpty())
        {
            card.title = first;
            t = rest;
        }
    }

    const auto firstBreak = t.indexOfChar ('\n');
    const auto p = firstBreak >= 0 ? t.substring (0, firstBreak).trim() : t;
    const auto more = firstBreak >= 0 ? t.substring (firstBreak + 1).trim() : juce::String();

    // The space after the full stop is part of the search, so "0.5" does not end a sentence. With
    // nothing behind it, the whole paragraph stays in the body.
    const auto k = p.indexOf (". ");
    if (k > 0 && p.substring (k + 2).trim().isNotEmpty())
    {
        card.body = p.substring (0, k + 1);
        card.detail = p.substring (k + 2).trim();
    }
    else
    {
        card.body = p;
    }

    if (more.isNotEmpty())
        card.body = card.body + "\n" + more;

    // Without a title the body is the start of the tip and keeps its writer's case; behind a title
    // it was the middle of a phrase. The detail follows a full stop and is capitalised either way.
    if (card.title.isNotEmpty())
        card.body = capitalise (card.body);
    card.detail = capitalise (card.detail);
    return card;
}

juce::String TooltipCardLookAndFeel::capitalise (const juce::String& text)
{
    // An empty string reads as 0 here and is returned unchanged.
    const auto first = text[0];
    if (first == 0 || first >= 0x10000 || ! juce::CharacterFunctions::isLowerCase (first))
        return text;
    return juce::String::charToString (juce::CharacterFunctions::toUpperCase (first)) + text.substring (1);
}

juce::String TooltipCardLookAndFeel::rewriteParagraph (const juce::String& text)
{
    auto chars = toChars (text);
    // The last pass counts the ordinary spaces that are left, so it must run after the others. In
    // "Gain = -6 dB" the first two replace all three spaces, and there is nothing left for it to
    // hold.
    keepUnitsToNumbers (chars);
    holdEqualsSigns (chars);
    joinHyphenatedWords (chars);
    avoidLoneLastWords (chars);
    return fromChars (chars);
}

//==============================================================================
juce::TextLayout TooltipCardLookAndFeel::layoutCard (const juce::String& tip, float width, const Style& s)
{
    const auto card = parseCardText (tip);

    juce::AttributedString text;
    text.setLineSpacing (2.0f);
    text.setJustification (juce::Justification::topLeft);
    text.setWordWrap (juce::AttributedString::byWord);

    appendPart (text, s.uppercaseTitle ? card.title.toUpperCase() : card.title,
                s.getFont (s.titleHeight, s.boldTitle).withExtraKerningFactor (s.titleKerning), s.titleColour);
    appendPart (text, card.body, s.getFont (s.bodyHeight, false), s.bodyColour);
    appendPart (text, card.detail, s.getFont (s.noteHeight, false), s.noteColour);
    appendPart (text, card.footer, s.getFont (s.noteHeight, false), s.noteColour);

    juce::TextLayout layout;
    // The height is practically unlimited: lines are limited by width alone, and the caller reads
    // the resulting height.
    layout.createLayout (text, width, 1.0e7f);
    return layout;
}

float TooltipCardLookAndFeel::getCardWidth (const juce::String& tip)
{
    // Only the text is compared, not the style. After forgetMeasurements() the key is empty, so an
    // empty tip gets width 0.
    if (tip == widthCacheTip)
        return widthCacheWidth;

    widthCacheTip = tip;
    // The line count at the widest setting is the target that the steps below must not exceed.
    const auto widest = layoutAt (tip, maxTextWidth, style);
    const auto lines = widest.getNumLines();
    auto w = std::ceil (widest.getWidth()) + 1.0f;

    // The natural width can wrap once more than the widest setting did; widen until it does not.
    for (;;)
    {
        // Growth stops at maxTextWidth at the latest, where the test for a narrower width fails.
        w = juce::jmin (w, maxTextWidth);
        if (w < maxTextWidth && layoutAt (tip, w, style).getNumLines() > lines)
            w += 2.0f;
        else
            break;
    }

    if (lines >= 2)
    {
        // Balance: the narrowest width that needs no more lines, but never a thin column.
        auto lo = juce::jmax (0.45f * w, 40.0f);
        if (layoutAt (tip, lo, style).getNumLines() <= lines)
        {
            w = lo;
        }
        else
        {
            // Bisection: w is known to keep the line count and lo to exceed it. From w = 200, lo
            // starts at 90 and the first try is 145; if that fits, the next is 117. It ends within
            // a pixel or after nine rounds.
            for (int i = 0; i < 9 && w - lo > 1.0f; ++i)
            {
                const auto mid = std::floor ((lo + w) / 2.0f);
                if (layoutAt (tip, mid, style).getNumLines() <= lines)
                    w = mid;
                else
                    lo = mid;
            }
        }
    }

    widthCacheWidth = w;
    return w;
}

void TooltipCardLookAndFeel::forgetMeasurements()
{
    widthCacheTip.clear();
    widthCacheWidth = 0.0f;
    tint.reset();
}

//==============================================================================
juce::Rectangle<int> TooltipCardLookAndFeel::getTooltipBounds (const juce::String& tip, juce::Point<int> pointer,
                                                               juce::Rectangle<int> parentArea)
{
    // Asked for here and not while painting; drawTooltip uses whatever tint is held by then.
    if (style.tintFromFace && ! tint.has_value() && colourProvider)
        tint = colourProvider();

    const auto width = getCardWidth (tip);
    const auto layout = layoutCard (tip, width, style);

    Placement request;
    // The text is inset by 11 px left and right and 8 px above and below, as drawTooltip draws it,
    // with 2 px of width to spare. A layout of 120.4 by 30.2 makes a card of 145 by 47.
    request.cardWidth = static_cast<int> (std::ceil (layout.getWidth() + 2.0f + 22.0f));
    request.cardHeight = static_cast<int> (std::ceil (layout.getHeight() + 16.0f));
    request.area = parentArea;
    request.margin = style.margin;

    const auto anchor = anchorProvider ? anchorProvider (tip, pointer) : std::nullopt;
    if (avoidProvider)
        request.avoid = avoidProvider (anchor.has_value() ? anchor->area : juce::Rectangle<int>());

    const auto px = static_cast<float> (pointer.x), py = static_cast<float> (pointer.y);
    const juce::Rectangle<float> pointerSquare (px - 26.0f, py - 26.0f, 52.0f, 52.0f);
    const auto aw = static_cast<float> (parentArea.getWidth()), ah = static_cast<float> (parentArea.getHeight());

    if (! anchor.has_value())
    {
        // With nothing to anchor to, a square reaching 26 px around the pointer stands in as the
        // target, which keeps the card clear of the cursor.
        request.target = pointerSquare;
        request.preferBelow = pointer.y < parentArea.getY() + parentArea.getHeight() / 2;
    }
    else
    {
        const auto a = anchor->area.toFloat();
        // In a 1000 by 600 parent an anchor is large above 72,000 square pixels or 270 px of
        // height, so a 400 by 200 panel is. A control never is, however big.
        const bool large =
            ! anchor->isControl && (a.getWidth() * a.getHeight() > aw * 0.12f * ah || a.getHeight() > ah * 0.45f);
        if (large)
        {
            // A panel-sized anchor: the card goes by the pointer, never over it.
            request.target = pointerSquare;
            request.preferBelow = a.getY() + a.getHeight() / 2.0f > py;
            request.hasZone = true;
            request.zone = a;
            // A weight above hardWeight makes this square around the pointer a hard region, so
            // placeCard also tries positions just outside it.
            request.avoid.push_back ({ { px - 70.0f, py - 70.0f, 140.0f, 140.0f }, 2.5f });
        }
        else
        {
            request.target = a;
            request.besideTarget = true;
            request.roundTarget = anchor->round;
            if (const auto c = anchor->clearance; c > 0.0f)
            {
                // Strips as wide as the control, directly above and below it. They are hard
                // regions, so a card above or below moves past the strip, or one beside the
                // control wins.
                request.avoid.push_back ({ { a.getX(), a.getY() - c, a.getWidth(), c }, 4.0f });
                request.avoid.push_back ({ { a.getX(), a.getBottom(), a.getWidth(), c }, 4.0f });
            }
        }
    }

    return placeCard (request);
}

juce::Rectangle<int> TooltipCardLookAndFeel::placeCard (const Placement& request)
{
    const auto cw = static_cast<float> (request.cardWidth), ch = static_cast<float> (request.cardHeight);
    const auto& target = request.target;
    const auto tx = target.getX(), ty = target.getY(), tw = target.getWidth(), th = target.getHeight();
    const auto ax = static_cast<float> (request.area.getX()), ay = static_cast<float> (request.area.getY());
    const auto aw = static_cast<float> (request.area.getWidth()), ah = static_cast<float> (request.area.getHeight());

    // The margin shrinks in a small area, so at least half of each dimension stays usable.
    const auto m = juce::jmin (request.margin, aw / 4.0f, ah / 4.0f);
    const auto lx = ax + m, ly = ay + m;
    const auto uw = juce::jmax (aw - 2.0f * m, 0.0f), uh = juce::jmax (ah - 2.0f * m, 0.0f);
    // A card larger than the usable area gets the left or top edge as its only position instead of
    // an inverted range.
    const auto maxX = juce::jmax (lx + uw - cw, lx), maxY = juce::jmax (ly + uh - ch, ly);
    const auto clampX = [&] (float v) { return v < lx ? lx : juce::jmin (v, maxX); };
    const auto clampY = [&] (float v) { return v < ly ? ly : juce::jmin (v, maxY); };

    enum class Side
    {
        above,
        below,
        right,
        left,
        corner
    };
    struct Candidate
    {
        float x, y, penalty;
        Side side;
    };
    std::vector<Candidate> candidates;
    candidates.reserve (28 + 2 * static_cast<size_t> ((tw + cw + th + ch) / slideStep + 2.0f));

    // The centred position comes first and costs nothing extra; the two edge-aligned ones cost
    // 0.01. Penalties this small decide between places that are otherwise equally free.
    const std::array<float, 3> xs { tx + tw / 2.0f - cw / 2.0f, tx, tx + tw - cw };
    const std::array<float, 3> ys { ty + th / 2.0f - ch / 2.0f, ty, ty + th - ch };
    for (size_t i = 0; i < xs.size(); ++i)
    {
        const auto off = i == 0 ? 0.0f : 0.01f;
        const auto x = clampX (xs[i]);
        // Only x is clamped. A card of height 50 above a target at y = 20 starts at -38 and is
        // rejected below; clamping y would push it onto the target.
        candidates.push_back ({ x, ty - 8.0f - ch, request.preferBelow ? off + 0.03f : off, Side::above });
        candidates.push_back ({ x, ty + th + 8.0f, request.preferBelow ? off : off + 0.03f, Side::below });
    }
    for (size_t i = 0; i < ys.size(); ++i)
    {
        const auto off = i == 0 ? 0.0f : 0.01f;
        const auto y = clampY (ys[i]);
        candidates.push_back ({ tx + tw + 8.0f, y, off + 0.05f, Side::right });
        candidates.push_back ({ tx - 8.0f - cw, y, off + 0.06f, Side::left });
    }

    // Slides along each side, from corner to corner: on a crowded face the free place beside a control is
    // seldom centred or edge-aligned on it.
    for (auto x = tx - cw; x <= tx + tw; x += slideStep)
    {
        const auto cx = clampX (x);
        // 40 px off centre costs 0.01 + 0.04 = 0.05, as much as a card centred to the right of the
        // target.
        const auto off = 0.01f + std::abs (cx - xs[0]) / slideCost;
        candidates.push_back ({ cx, ty - 8.0f - ch, request.preferBelow ? off + 0.03f : off, Side::above });
        candidates.push_back ({ cx, ty + th + 8.0f, request.preferBelow ? off : off + 0.03f, Side::below });
    }
    for (auto y = ty - ch; y <= ty + th; y += slideStep)
    {
        const auto cy = clampY (y);
        const auto off = 0.01f + std::abs (cy - ys[0]) / slideCost;
        candidates.push_back ({ tx + tw + 8.0f, cy, off + 0.05f, Side::right });
        candidates.push_back ({ tx - 8.0f - cw, cy, off + 0.06f, Side::left });
    }

    // Escapes: just past the hard regions a base position runs into.
    const auto baseCount = candidates.size();
    for (size_t i = 0; i < baseCount; ++i)
    {
        // A copy, because the push_back below may reallocate the vector and leave a reference
        // dangling. The count was taken beforehand, so escapes do not produce further escapes.
        const auto base = candidates[i];
        const juce::Rectangle<float> rect (base.x, base.y, cw, ch);
        std::optional<juce::Rectangle<float>> hit;
        for (const auto& region : request.avoid)
        {
            if (region.weight < hardWeight || region.area.isEmpty() || rect.isEmpty()
                || ! rect.intersects (region.area))
                continue;
            // The union lets one jump clear every region that was hit. If the card lands on
            // another region, the scoring charges for that.
            hit = hit.has_value() ? hit->getUnion (region.area) : region.area;
        }
        if (! hit.has_value())
            continue;

        auto escape = base;
        escape.penalty += 0.02f;
        switch (base.side)
        {
            case Side::above:
                escape.y = hit->getY() - 8.0f - ch;
                break;
            case Side::below:
                escape.y = hit->getBottom() + 8.0f;
                break;
            case Side::right:
                escape.x = hit->getRight() + 8.0f;
                break;
            case Side::left:
                escape.x = hit->getX() - 8.0f - cw;
                break;
            // Corners are added after this loop, so no base position has this side.
            case Side::corner:
                break;
        }
        candidates.push_back (escape);
    }

    if (request.hasZone)
    {
        const auto& z = request.zone;
        const auto left = z.getX() + 8.0f, top = z.getY() + 8.0f;
        // In a zone narrower than the card, right falls left of left; clampX still brings the
        // candidate into the area.
        const auto right = left + juce::jmax (z.getWidth() - 16.0f, 0.0f) - cw;
        const auto bottom = top + juce::jmax (z.getHeight() - 16.0f, 0.0f) - ch;
        for (const auto& [x, y] : { std::pair { left, top }, std::pair { right, top }, std::pair { left, bottom },
                                    std::pair { right, bottom } })
            candidates.push_back ({ clampX (x), clampY (y), 0.04f, Side::corner });
    }

    const auto cardArea = juce::jmax (cw * ch, 1.0f);
    const auto gapToTarget = [&] (juce::Rectangle<float> rect)
    {
        if (request.roundTarget)
        {
            // Measured from the circle, not its bounding box. For a knob 40 px across whose centre
            // is 30 px and 40 px from the card's nearest corner, the gap is 50 - 20 = 30; the box
            // would give about 22.
            const auto centre = target.getCentre();
            const auto nearest = juce::Point<float> (juce::jlimit (rect.getX(), rect.getRight(), centre.x),
                                                     juce::jlimit (rect.getY(), rect.getBottom(), centre.y));
            return juce::jmax (nearest.getDistanceFrom (centre) - juce::jmin (tw, th) / 2.0f, 0.0f);
        }
        const auto gx = juce::jmax (0.0f, tx - rect.getRight(), rect.getX() - (tx + tw));
        const auto gy = juce::jmax (0.0f, ty - rect.getBottom(), rect.getY() - (ty + th));
        return std::sqrt (gx * gx + gy * gy);
    };
    std::optional<juce::Point<float>> best;
    float bestScore = 0.0f;
    for (const auto& c : candidates)
    {
        const juce::Rectangle<float> rect (c.x, c.y, cw, ch);
        // Leaving the usable area or touching the target rules a position out altogether; the rest
        // is a matter of cost.
        if (c.x < lx || c.y < ly || c.x + cw > lx + uw || c.y + ch > ly + uh)
            continue;
        if (! rect.isEmpty() && ! target.isEmpty() && rect.intersects (target))
            continue;

        auto score = c.penalty;
        for (const auto& region : request.avoid)
        {
            const auto overlap = rect.getIntersection (region.area);
            // Dividing by the smaller of region and card makes a full overlap cost exactly the
            // weight, whatever the sizes. Covering half of a small control of weight 1 costs 0.5.
            score += area (overlap) * region.weight / juce::jmax (juce::jmin (area (region.area), cardArea), 1.0f);
            // Over the middle of a soft region (a control of the face) the card hides it, not just an edge.
            if (region.weight < hardWeight)
            {
                // The middle is a quarter of the region's area. A soft region of weight 1 that is
                // smaller than the card and fully covered costs 1 + 3 = 4.
                const auto middle =
                    region.area.withSizeKeepingCentre (region.area.getWidth() / 2.0f, region.area.getHeight() / 2.0f);
                if (const auto middleArea = area (middle); middleArea > 0.0f)
                    score += area (rect.getIntersection (middle)) / middleArea * region.weight * middleCost;
            }
        }
        // The first 8 px are free. A gap of 48 px costs 1 beside an explained target, but only
        // 0.08 by the pointer.
        score += juce::jmax (gapToTarget (rect) - 8.0f, 0.0f) / (request.besideTarget ? besideCost : farCost);

        // Near-equal scores keep the earlier candidate, so rounding noise does not decide and the
        // order in which candidates were added matters.
        if (! best.has_value() || score < bestScore - 0.0001f)
        {
            best = juce::Point<float> (c.x, c.y);
            bestScore = score;
        }
    }

    if (! best.has_value())
    {
        // Nothing fits: below or above, whichever has more room, pushed into the area.
        const auto y = (ly + uh - (ty + th)) >= (ty - ly) ? ty + th + 8.0f : ty - 8.0f - ch;
        // Only here may the card cover the target: clampY puts staying inside the area first.
        best = juce::Point<float> (clampX (tx + tw / 2.0f - cw / 2.0f), clampY (y));
    }

    // Rounds outwards, so the bounds never get smaller than the measured card.
    return juce::Rectangle<float> (best->x, best->y, cw, ch).getSmallestIntegerContainer();
}

//==============================================================================
void TooltipCardLookAndFeel::drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height)
{
    // A copy, so the tint colours this painting only. Just the colours change, so the width
    // measured with the unchanged style still fits.
    auto s = style;
    if (s.tintFromFace && tint.has_value())
    {
        const auto hue = tint->getHue();
        // Only hue and a limited saturation come from the face; the fixed low brightness keeps the
        // card dark under a bright face, as the text colours are not adapted. A saturation of 0.8
        // becomes 0.45 in the fill and 0.27 in the edge.
        const auto saturation = juce::jmin (tint->getSaturation(), 0.45f);
        s.fillColour = juce::Colour (hue, saturation, 0.075f, static_cast<juce::uint8> (255));
        s.edgeColour = juce::Colour (hue, saturation * 0.6f, 0.25f, static_cast<juce::uint8> (255));
    }

    const auto w = static_cast<float> (width), h = static_cast<float> (height);
    g.setColour (s.shadowColour);
    // The shadow fills the whole bounds and the fill sits 1 px inside it, so the larger radius
    // keeps the two curves parallel. The edge is inset by 1.5 px to put its 1 px line on whole
    // pixels.
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, s.cornerRadius + 1.0f);
    g.setColour (s.fillColour);
    g.fillRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), s.cornerRadius);
    g.setColour (s.edgeColour);
    g.drawRoundedRectangle (1.5f, 1.5f, juce::jmax (w - 3.0f, 0.0f), juce::jmax (h - 3.0f, 0.0f), s.cornerRadius, 1.0f);

    // These insets must match the sums in getTooltipBounds; larger ones here would wrap or cut off
    // the text.
    layoutCard (text, getCardWidth (text), s)
        .draw (g, { 11.0f, 8.0f, juce::jmax (w - 22.0f, 0.0f), juce::jmax (h - 16.0f, 0.0f) });
}
} // namespace plexa4::ui
