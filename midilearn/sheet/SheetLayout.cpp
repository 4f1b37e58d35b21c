/*
 * Computes the rectangles of the controller sheet from sizes, text widths and flags, without
 * touching a component. build places the panel and then picks a wide layout with two columns or a
 * stacked one that can scroll. Section helpers take a top edge and return the bottom they reach,
 * so each section starts where the previous one ended. Panel, title, close word and viewport share
 * the coordinates of the whole sheet, the body's parts start from the body's own origin, and
 * device words from that of their list.
 */
#include "midilearn/sheet/SheetLayout.h"

namespace tarnel::midi
{
namespace
{
/** One layout in the making. The section helpers write their parts and return the bottom they reach; the
    stacked layout runs them again at a narrower width when its content needs a scroll bar. */
class Builder
{
public:
    // Only a reference is kept, so the input has to outlive the builder; compute uses both within
    // a single call.
    explicit Builder (const SheetLayout::Input& input) : in (input) {}

    SheetLayout build();

private:
    /** n units: n times the scale, rounded. */
    [[nodiscard]] int u (float n) const noexcept { return juce::roundToInt (n * in.scale); }
    void layoutListColumn (juce::Rectangle<int> rect, bool reserve, bool search);
    int layoutInputSection (int x, int y, int w, int maxRows);
    [[nodiscard]] int countSizeLines (int w) const;
    int layoutSizeSection (int x, int y, int w);
    int layoutMappingSection (int x, int y, int w);
    int measureStackedHeight (int w);

    const SheetLayout::Input& in;
    SheetLayout out;
};

// Traced at scale 1 for 960 by 640: margins of 32 give a panel of 880 by 560, padding of 24 leaves
// 832 inside, the title takes 52 and the bottom gap 8, so the viewport is 832 by 500 and the wide
// layout is chosen.
SheetLayout Builder::build()
{
    const auto W = in.width, H = in.height;
    // Margins are a sixteenth of the size, at least 8 pixels and at most 32 units, with the unit
    // limit winning at very small scales.
    const auto mx = juce::jmin (u (32), juce::jmax (8, W / 16));
    const auto my = juce::jmin (u (32), juce::jmax (8, H / 16));
    const auto pw = juce::jmin (juce::jmax (1, W - 2 * mx), u (880));
    const auto ph = juce::jmin (juce::jmax (1, H - 2 * my), u (560));
    out.panelArea = { (W - pw) / 2, (H - ph) / 2, pw, ph };

    const auto pad = juce::jmin (u (24), juce::jmax (10, pw / 20));
    const auto inner = juce::jmax (0, pw - 2 * pad);
    const auto th = juce::jmin (juce::jmax (0, ph), juce::jmin (u (52), juce::jmax (30, ph / 8)));
    const auto rest = juce::jmax (0, ph) - th;
    // The close word is cut to the available width, so the title's width cannot become negative.
    const auto cw = juce::jmin (inner, u (8) + in.closeWidth);
    out.closeWord = { out.panelArea.getX() + pad + inner - cw, out.panelArea.getY(), cw, th };
    out.titleArea = { out.panelArea.getX() + pad, out.panelArea.getY(), inner - cw, th };
    const auto gap = juce::jmin (rest, u (8));
    const auto vh = rest - gap;
    out.viewport = { out.panelArea.getX() + pad, out.panelArea.getY() + th, inner, vh };

    out.scrollBarThickness = juce::jmax (4, u (6));
    out.rowHeight = u (32);

    if (inner >= u (640) && vh >= u (400))
    {
        out.wide = true;
        out.bodyWidth = inner;
        out.bodyHeight = vh;
        const auto BW = inner, BH = vh;
        // For a body 832 wide at scale 1, the right column takes 232 from x 600, the divider lies
        // at 575 and the list column gets 551.
        const auto col = juce::jmin (BW, u (232));
        const auto rx = BW - col;
        const auto lw = rx - juce::jmin (rx, u (24));
        out.dividerX = lw - 1;
        layoutListColumn (
            { 0, juce::jmin (BH, u (20)), lw - juce::jmin (lw, u (24) + 1), BH - juce::jmin (BH, u (20)) }, true, true);
        const auto b = in.buttonRow ? 32 : 0;
        const auto t = in.sizeStatus ? u (20) : 0;
        // Counts the device rows that fit once the rest of the column is paid for. The 226 is the
        // mapping section with its note: 66 for title and name, 96 for fields, 32 for bits and 32
        // for the note. Then come two titles, two gaps and the top margin. A body of 500 with one
        // line of sizes, no button row and no size status leaves 110, so 3 rows of 28.
        auto n = (BH - countSizeLines (col) * u (28) - juce::roundToInt (static_cast<float> (226 + b) * in.scale)
                  - 2 * u (36) - 2 * u (22) - u (20) - t)
                 / juce::jmax (1, u (28));
        n = juce::jlimit (2, 6, n);
        const auto y1 = layoutInputSection (rx, u (20), col, n);
        const auto y2 = layoutSizeSection (rx, y1 + u (22), col);
        layoutMappingSection (rx, y2 + u (22), col);
    }
    else
    {
        out.wide = false;
        // Measuring also writes the rectangles. If the content is too tall, the second pass
        // overwrites them at a width that leaves room for the scroll bar, so the last call must be
        // the one whose width is kept.
        auto need = measureStackedHeight (inner);
        auto w = inner;
        if (vh < need)
        {
            w = juce::jmax (1, inner - out.scrollBarThickness - u (6));
            need = measureStackedHeight (w);
        }
        out.bodyWidth = w;
        out.bodyHeight = juce::jmax (vh, need);
    }

    // Must follow the branches above, which set deviceViewport. The words leave room for the
    // scroll bar: 232 wide becomes 222 at scale 1.
    const auto dw = juce::jmax (1, out.deviceViewport.getWidth() - out.scrollBarThickness - u (4));
    out.deviceWords.clear();
    for (int i = 0; i < in.deviceWords; ++i)
        out.deviceWords.emplace_back (0, i * u (28), dw, u (28));
    out.deviceList = { 0, 0, dw, juce::jmax (1, in.deviceWords * u (28)) };
    return out;
}

// Places search field, header, list and footer, then the columns. Heights are taken in turn from
// what is left, so a short rectangle shrinks parts to 0 rather than below. reserve frees 12 units
// at the right of everything but the list, which keeps the full width.
void Builder::layoutListColumn (juce::Rectangle<int> rect, bool reserve, bool search)
{
    const auto r = reserve ? u (12) : 0;
    const auto w = juce::jmax (0, rect.getWidth() - r);
    int y = 0, h = 0;
    if (search)
    {
        const auto sh = juce::jmin (rect.getHeight(), u (32));
        out.searchField = { rect.getX(), rect.getY(), w, sh };
        const auto gap = juce::jmin (rect.getHeight() - sh, u (14));
        y = rect.getY() + sh + gap;
        h = rect.getHeight() - sh - gap;
    }
    else
    {
        out.searchField = { rect.getX(), rect.getY(), w, 0 };
        y = rect.getY();
        h = rect.getHeight();
    }
    out.searchShown = search;
    const auto hh = juce::jmin (h, u (24));
    out.listHeaderArea = { rect.getX(), y, w, hh };
    const auto h2 = h - hh;
    const auto fh = juce::jmin (h2, u (40));
    out.footerArea = { rect.getX(), y + hh + h2 - fh, w, fh };
    const auto rowHeight = juce::jmax (1, out.rowHeight);
    // Rounds down to whole rows: 370 pixels with rows of 32 give 352, or 11 rows. The remainder
    // stays between list and footer, as the footer is anchored to the bottom.
    const auto L = (h2 - fh) - ((h2 - fh) % rowHeight);
    out.list = { rect.getX(), y + hh, rect.getWidth(), juce::jmax (0, L) };

    // The columns from the right: two buttons, range, channel and CC; the name takes what is left.
    const auto t = w - u (12);
    auto bw = u (64);
    auto rw = t - 2 * bw;
    const auto A = u (14), C = u (44), D = u (60), E = u (10), F = u (120);
    auto B = u (92);
    // The name should get 120 units. At scale 1, w = 400 leaves 260 beside the buttons and only 40
    // for the name, so the range column goes and the name gets 132. If that is still too little,
    // the buttons shrink from 64 to 56 each.
    if (rw - A - B - C - D - E < F)
        B = 0;
    if (rw - A - B - C - D - E < F)
    {
        bw = u (56);
        rw = t - 2 * bw;
    }
    auto& c = out.columns;
    c.buttonsX = rw;
    c.rangeX = rw - B;
    c.rangeWidth = B;
    c.channelX = c.rangeX - C;
    c.ccX = c.channelX - D;
    c.leftPad = A;
    c.nameWidth = juce::jmax (u (40), c.ccX - A - E);
    c.learnWidth = c.removeWidth = bw;

    // The footer from the right: Clear default, Save as default, then the status line in what is left.
    const auto fy = out.footerArea.getY() + 1;
    const auto fh2 = juce::jmax (0, fh - 1);
    // m is the width still free. Words and gaps are cut to it, so it stops at 0 and the status
    // line takes what remains.
    auto m = juce::jmax (0, out.footerArea.getWidth() - u (12));
    out.clearDefaultShown = in.hasDefault;
    if (in.hasDefault)
    {
        const auto cw = juce::jmin (m, u (2) + in.clearDefaultWidth);
        m -= cw;
        out.clearDefaultWord = { out.footerArea.getX() + m, fy, cw, fh2 };
        m -= juce::jmin (m, u (20));
    }
    out.saveDefaultShown = in.hasMappings;
    if (in.hasMappings)
    {
        const auto dw = juce::jmin (m, u (2) + in.saveDefaultWidth);
        m -= dw;
        out.saveDefaultWord = { out.footerArea.getX() + m, fy, dw, fh2 };
        m -= juce::jmin (m, u (16));
    }
    else
    {
        out.saveDefaultWord = {};
    }
    out.statusArea = { out.footerArea.getX(), fy, m, fh2 };
}

// Shows at least one row and at most maxRows; further devices are reached by scrolling. Five
// devices with a limit of 3 give a viewport of 84 units. The line for no device adds 24 below it
// only when needed.
int Builder::layoutInputSection (int x, int y, int w, int maxRows)
{
    out.inputTitleArea = { x, y, w, u (36) };
    const auto rw = juce::jmin (w, u (2) + in.rescanWidth);
    out.rescanWord = { x + w - rw, y, rw, juce::jmax (0, u (18)) };
    out.deviceRowsShown = juce::jmin (juce::jmax (1, in.deviceWords), juce::jmax (1, maxRows));
    out.deviceViewport = { x, y + u (36), w, out.deviceRowsShown * u (28) };
    out.noDeviceArea = { x, out.deviceViewport.getBottom(), w, in.noDevice ? u (24) : 0 };
    return out.noDeviceArea.getBottom();
}

int Builder::countSizeLines (int w) const
{
    const auto n = juce::jmax (1, static_cast<int> (in.sizeWidths.size()));
    int P = 0;
    for (const auto width : in.sizeWidths)
        P += width;
    // Two lines are needed when the words, 8 units between them and 18 for the percent mark do not
    // fit. Six words of 30 need 238 at scale 1, too much for a column of 232.
    return (n > 1 && w < (n - 1) * u (8) + u (18) + P) ? 2 : 1;
}

int Builder::layoutSizeSection (int x, int y, int w)
{
    out.sizeTitleArea = { x, y, w, u (36) };
    const auto y0 = y + u (36);
    const auto lines = countSizeLines (w);
    const auto n = static_cast<int> (in.sizeWidths.size());
    // Rounds up so that the first line takes the extra word: five sizes on two lines split into 3
    // and 2.
    const auto k = juce::jmax (1, (n - 1 + lines) / lines);
    out.sizeWords.assign (in.sizeWidths.size(), {});
    out.percentMarkArea = {};
    for (int i = 0; i < lines; ++i)
    {
        const auto first = i * k, last = juce::jmin ((i + 1) * k, n);
        const auto count = last - first;
        int P = 0;
        for (int j = first; j < last; ++j)
            P += in.sizeWidths[static_cast<size_t> (j)];
        int gap = 0;
        if (count >= 2)
        {
            const auto g = (w - u (18) - P) / (count - 1);
            // Spare width is shared between the words, but a gap stays within 6 to 16 units.
            gap = g < u (6) ? u (6) : (g > u (16) ? u (16) : g);
        }
        auto xp = x;
        for (int j = first; j < last; ++j)
        {
            const auto pw = in.sizeWidths[static_cast<size_t> (j)];
            out.sizeWords[static_cast<size_t> (j)] = { xp, y0 + i * u (28), pw, u (28) };
            xp += pw + gap;
        }
        // xp already includes the gap after the last word, so it is taken back before the mark's
        // own 6 units. Three words of 30 with gaps of 16 end at 122 and put the mark at 128.
        if (i == 0 && count > 0)
            out.percentMarkArea = { xp - gap + u (6), y0, u (16), u (28) };
    }
    out.sizeStatusArea = { x, y0 + lines * u (28), w, in.sizeStatus ? u (20) : 0 };
    return out.sizeStatusArea.getBottom();
}

int Builder::layoutMappingSection (int x, int y, int w)
{
    out.mappingEditorShown = in.mappingEditor;
    if (! in.mappingEditor)
    {
        // Empty rectangles hide the section, and paintBody stops at the empty title. Returning y
        // means it takes no height.
        for (auto* r : { &out.ccField, &out.channelField, &out.fromField, &out.toField, &out.highResWord,
                         &out.lowResWord, &out.followWord, &out.toggleWord, &out.applyWord, &out.bitsLabelArea,
                         &out.buttonLabelArea, &out.fieldLabelsArea, &out.mappingTitleArea, &out.controlNameArea })
            *r = {};
        out.mappingNoteArea = { x, y, w, 0 };
        return y;
    }
    out.mappingTitleArea = { x, y, w, u (36) };
    out.controlNameArea = { x, y + u (36), w, u (28) };
    const auto y1 = y + u (36) + u (30);
    // Fields are 26 high in rows of 32, so an offset of 3 centres them at scale 1.
    const auto r = u (32), fh = u (26), o = (r - fh) / 2, fw = u (56), lw = u (76);
    out.fieldLabelsArea = { x, y1, w, 3 * r };
    out.ccField = { x + lw, y1 + o, fw, fh };
    out.channelField = { x + lw, y1 + o + r, fw, fh };
    out.fromField = { x + lw, y1 + o + 2 * r, fw, fh };
    out.toField = { x + lw + fw + u (20), y1 + o + 2 * r, fw, fh };
    auto m = y1 + 3 * r;
    out.bitsLabelArea = { x, m, lw, r };
    out.lowResWord = { x + lw, m, in.lowResWidth, r };
    out.highResWord = { out.lowResWord.getRight() + u (16), m, in.highResWidth, r };
    if (in.buttonRow)
    {
        m += r;
        out.buttonLabelArea = { x, m, lw, r };
        out.followWord = { x + lw, m, in.followWidth, r };
        out.toggleWord = { out.followWord.getRight() + u (16), m, in.toggleWidth, r };
    }
    else
    {
        out.buttonLabelArea = out.followWord = out.toggleWord = {};
    }
    const auto aw = u (2) + in.applyWidth;
    // m is the last row placed, so Apply shares the button row when there is one and the bits row
    // otherwise.
    out.applyWord = { x + w - aw, m, aw, r };
    out.mappingNoteArea = { x, m + r, w, in.mappingNote ? u (32) : 0 };
    return out.mappingNoteArea.getBottom();
}

// Lays out the stacked body at width w and returns its height including the bottom margin.
int Builder::measureStackedHeight (int w)
{
    out.dividerX = -1;
    auto S = u (18);
    for (const auto width : in.sizeWidths)
        S += width + u (12);
    int e = 0;
    // Sizes and devices stand side by side only if the devices get at least 150 units. Five sizes
    // of 30 make S 228, so at scale 1 this needs a width of 402; below that, sizes go on top.
    if (w < u (24) + u (150) + S)
    {
        const auto y = layoutSizeSection (0, u (12), w);
        e = layoutInputSection (0, y + u (14), w, 3);
    }
    else
    {
        e = juce::jmax (layoutSizeSection (0, u (12), S), layoutInputSection (S + u (24), u (12), w - u (24) - S, 3));
    }
    // The stacked list shows all its rows, so it searches only once there are many.
    const auto search = in.controls >= 9;
    const auto q = search ? 46 : 0;
    // The height covers all rows plus 24 for the header, 40 for the footer and, with search, 32 +
    // 14. Ten rows give 430 at scale 1. With no rows, one row's height stays for the message.
    layoutListColumn ({ 0, e + u (14), w,
                        juce::jmax (1, in.rows) * juce::jmax (1, out.rowHeight)
                            + juce::roundToInt (static_cast<float> (q + 24 + 40) * in.scale) },
                      false, search);
    return layoutMappingSection (0, out.footerArea.getBottom() + u (12), w) + u (12);
}
} // namespace

SheetLayout SheetLayout::compute (const Input& input) { return Builder (input).build(); }

// Takes the smaller ratio so both dimensions fit, then limits it. An editor of 900 by 500 on a
// base of 600 by 400 gives 1.25 if the limits allow it. A base of 0 counts as 1, which avoids
// dividing by zero.
float SheetLayout::scaleFor (int editorWidth, int editorHeight, int baseWidth, int baseHeight, float minScale,
                             float maxScale)
{
    const auto r = juce::jmin (static_cast<float> (editorHeight) / static_cast<float> (juce::jmax (1, baseHeight)),
                               static_cast<float> (editorWidth) / static_cast<float> (juce::jmax (1, baseWidth)));
    return (r >= minScale && r <= maxScale) ? r : (r > maxScale ? maxScale : minScale);
}
} // namespace tarnel::midi
