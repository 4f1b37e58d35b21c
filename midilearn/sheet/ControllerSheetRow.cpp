/*
 * Paints one row of the control list and passes clicks on to the sheet. The row takes its columns,
 * widths and theme from the sheet, and its words call the sheet with the row's parameterId. Its
 * data members are public and filled from outside, so painting and clicks work with whatever they
 * hold at that moment. Mouse movement over the row or its words runs updateButtonVisibility, which
 * decides whether Learn, Remove or Cancel can be seen.
 */
#include "midilearn/sheet/ControllerSheetRow.h"

namespace tarnel::midi
{
ControllerSheet::Row::Row (ControllerSheet& owner)
    : sheet (owner),
      learnWord ("Learn", utf8 ("LEARN \xe2\x80\x94 move a hardware control to bind the next CC to this parameter")),
      removeWord ("Remove", utf8 ("REMOVE \xe2\x80\x94 remove this mapping; the parameter stays at its current value")),
      cancelWord ("Cancel", utf8 ("CANCEL \xe2\x80\x94 stop listening for a controller"))
{
    for (auto* w : { &learnWord, &removeWord, &cancelWord })
    {
        w->theme = &sheet.theme;
        // Added hidden; updateButtonVisibility shows the words when they are needed.
        addChildComponent (*w);
        // Makes the row hear enter, exit and press events on its words too, so hover is worked out
        // again when the mouse moves between row and word.
        w->addMouseListener (this, false);
    }
    removeWord.secondary = cancelWord.secondary = true;
    // Captures the row rather than the id, because a reused row may stand for another control by
    // the time of the click.
    learnWord.onClick = [this] { sheet.learnSelected (parameterId); };
    removeWord.onClick = [this] { sheet.removeSelected (parameterId); };
    cancelWord.onClick = [this]
    {
        // Runs the handler of the sheet's own Cancel word, so both words do the same. Calling an
        // empty std::function would throw, hence the check.
        if (sheet.cancelLearnWord.onClick)
            sheet.cancelLearnWord.onClick();
    };
}

ControllerSheet::Row::~Row()
{
    // The words are members and still exist here; they are destroyed after this body.
    for (auto* w : { &learnWord, &removeWord, &cancelWord })
        w->removeMouseListener (this);
}

void ControllerSheet::Row::resized()
{
    const auto h = getHeight();
    learnWord.setBounds (sheet.buttonsX, 0, sheet.learnWidth, h);
    removeWord.setBounds (sheet.buttonsX + sheet.learnWidth, 0, sheet.removeWidth, h);
    // Cancel can share Remove's place because one shows while learning and the other while not.
    cancelWord.setBounds (removeWord.getBounds());
    removeWord.justification = cancelWord.justification = juce::Justification::centredRight;
}

void ControllerSheet::Row::paint (juce::Graphics& g)
{
    const auto& t = sheet.theme;
    const auto u = [&t] (float n) { return juce::roundToInt (n * t.scale); };
    // Highlight and separator end at the width of the search field, or at the row's edge if that
    // comes first.
    const auto w = juce::jmax (1, juce::jmin (sheet.searchField.getWidth(), getWidth()));
    const auto h = getHeight();
    // The argument true counts the child words, so the highlight stays while the mouse is over
    // Learn or Remove.
    const auto hovered = isMouseOverOrDragging (true);
    if (selected)
    {
        g.setColour (t.fieldFill);
        g.fillRect (0, 0, w, h);
        g.setColour (t.accentBar);
        // The accent bar leaves 7 units free above and below: at scale 1 a row of 36 px gets a bar
        // 22 px high.
        g.fillRect (0, u (7), juce::jmax (2, u (2)), juce::jmax (1, h - 2 * u (7)));
    }
    else if (hovered)
    {
        g.setColour (t.fieldFill.withMultipliedAlpha (0.55f));
        g.fillRect (0, 0, w, h);
    }

    // Selected, mapped and learning names are strongest; an idle unmapped name is blended 55 %
    // towards the muted colour.
    const auto nameColour = (selected || mapped || learning)
                                ? t.textStrong
                                : (hovered ? t.textNormal : t.textNormal.interpolatedWith (t.textMuted, 0.55f));
    t.drawText (g, name, { sheet.leftPad, 0, sheet.nameWidth, h }, SheetTheme::Role::name, nameColour,
                juce::Justification::centredLeft);

    if (learning)
    {
        const auto d = juce::jmax (4, u (6));
        g.setColour (waiting ? t.textDim : t.accent);
        g.fillEllipse (static_cast<float> (sheet.ccX), static_cast<float> (h / 2 - d / 2), static_cast<float> (d),
                       static_cast<float> (d));
        const auto x = sheet.ccX + d + u (10);
        // The prompt may run up to 8 units before Cancel. With x at 216 and Cancel at 400 that
        // leaves 176 px at scale 1, and a wider prompt is swapped for its short form.
        const auto room = cancelWord.getX() - x - u (8);
        juce::String text = waiting ? "Choose a device first" : "Move a control on your device";
        if (t.getTextWidth (SheetTheme::Role::note, text) > static_cast<float> (room))
            text = waiting ? "Choose a device" : "Move a control";
        t.drawText (g, text, { x, 0, room, h }, SheetTheme::Role::note, waiting ? t.textMuted : t.textNormal,
                    juce::Justification::centredLeft);
    }
    else if (mapped)
    {
        const auto colour = selected ? t.textStrong : t.textNormal;
        // A 14-bit mapping shows both of its controllers: CC 7 reads "7+39".
        const auto cc = mapping.highResolution ? juce::String (mapping.cc) + "+" + juce::String (mapping.cc + 32)
                                               : juce::String (mapping.cc);
        t.drawText (g, cc, { sheet.ccX, 0, sheet.channelX - sheet.ccX - u (6), h }, SheetTheme::Role::value, colour,
                    juce::Justification::centredLeft);
        t.drawText (g, mapping.channel == 0 ? juce::String ("Any") : juce::String (mapping.channel),
                    { sheet.channelX, 0, sheet.rangeX - sheet.channelX - u (6), h }, SheetTheme::Role::value, colour,
                    juce::Justification::centredLeft);
        if (sheet.rangeWidth >= 1)
        {
            if (mapping.toggle)
            {
                t.drawText (g, "Toggle", { sheet.rangeX, 0, sheet.rangeWidth, h }, SheetTheme::Role::value, colour,
                            juce::Justification::centredLeft);
            }
            else
            {
                const auto range = formatPercent (mapping.min) + utf8 (" \xe2\x80\x93 ") + formatPercent (mapping.max);
                t.drawText (g, range, { sheet.rangeX, 0, sheet.rangeWidth, h }, SheetTheme::Role::value, colour,
                            juce::Justification::centredLeft);
                // The percent sign has its own role and colour, so it is placed by the measured
                // width of the range: 41.3 px is rounded up to 42, and the sign starts 4 units
                // after that.
                const auto textWidth = juce::roundToInt (std::ceil (t.getTextWidth (SheetTheme::Role::value, range)));
                t.drawText (g, "%", { sheet.rangeX + textWidth + u (4), 0, u (14), h }, SheetTheme::Role::note,
                            t.textMuted, juce::Justification::centredLeft);
            }
        }
    }

    if (separator)
    {
        g.setColour (t.edge);
        g.fillRect (0, h - 1, w, 1);
    }
}

void ControllerSheet::Row::mouseDown (const juce::MouseEvent& event)
{
    // The constructor registered the row as a listener on its words, so their presses arrive here
    // as well; without this test, clicking Learn would also select the row.
    if (event.eventComponent == this)
        sheet.selectControl (parameterId);
}

void ControllerSheet::Row::mouseEnter (const juce::MouseEvent&)
{
    updateButtonVisibility();
    repaint();
}

void ControllerSheet::Row::mouseExit (const juce::MouseEvent&)
{
    updateButtonVisibility();
    repaint();
}

void ControllerSheet::Row::updateButtonVisibility()
{
    // A word with keyboard focus keeps the row hot; hiding it would take the focus away from
    // someone using the keys.
    const auto wordFocused =
        learnWord.hasKeyboardFocus (true) || removeWord.hasKeyboardFocus (true) || cancelWord.hasKeyboardFocus (true);
    const auto hot = selected || learning || wordFocused || isMouseOverOrDragging (true);
    learnWord.setVisible (hot && ! learning);
    removeWord.setVisible (hot && mapped && ! learning);
    cancelWord.setVisible (learning);
}
} // namespace tarnel::midi
