/*
 * Draws everything in the controller sheet that is not a child component: the panel, headings,
 * rules, status line and notes. paint covers the fixed panel and its title, while paintBody draws
 * the content in body coordinates, using rectangles and column offsets that the layout has already
 * set. An empty rectangle generally means that the part is not shown, so resized must have run
 * after a change of state. getStatusText and getMappingNote choose which message wins, and
 * painting takes its colours from the same state.
 */
#include "midilearn/sheet/ControllerSheet.h"

namespace tarnel::midi
{
namespace
{
constexpr auto left = juce::Justification::centredLeft;

const char* const hintText = "Pick a control, then Learn. Or right-click a control on the plugin.";
const char* const deviceOffText = "Device off.";
} // namespace

void ControllerSheet::paint (juce::Graphics& g)
{
    g.fillAll (theme.scrim);
    const auto panel = panelArea.toFloat();
    const auto radius = theme.cornerRadius * theme.scale;
    g.setColour (theme.panel);
    g.fillRoundedRectangle (panel, radius);
    g.setColour (theme.edge);
    // The half-pixel inset puts the one-pixel stroke on whole pixels inside the panel. The jmax
    // calls keep a tiny panel from giving a negative size.
    g.drawRoundedRectangle (panel.getX() + 0.5f, panel.getY() + 0.5f, juce::jmax (0.0f, panel.getWidth() - 1.0f),
                            juce::jmax (0.0f, panel.getHeight() - 1.0f), radius, 1.0f);
    theme.drawText (g, "Controller", titleArea, SheetTheme::Role::title, theme.title, left);
    g.setColour (theme.rule);
    // One pixel is left free at either side so the rule does not cross the panel's edge line.
    g.fillRect (panelArea.getX() + 1, titleArea.getBottom(), panelArea.getWidth() - 2, 1);
}

// Text takes the top 18 units and the rule lies at 25. The layout gives a title area 36 units, so
// about 10 remain between the rule and the content.
void ControllerSheet::drawSectionTitle (juce::Graphics& g, juce::Rectangle<int> area, const juce::String& text)
{
    if (area.getWidth() <= 0 || area.getHeight() <= 0)
        return;
    theme.drawText (g, text, area.withHeight (juce::jmax (0, u (18))), SheetTheme::Role::heading, theme.textMuted,
                    left);
    g.setColour (theme.rule);
    g.fillRect (area.getX(), area.getY() + u (25), area.getWidth(), 1);
}

void ControllerSheet::paintBody (juce::Graphics& g)
{
    const auto lx = list.getX(), ly = list.getY(), lw = list.getWidth();
    const auto& header = listHeaderArea;
    theme.drawText (g, "Control", { lx + leftPad, header.getY(), nameWidth, header.getHeight() },
                    SheetTheme::Role::heading, theme.textMuted, left);
    // With nothing mapped and nothing being learned, the rows have no values to head, so only
    // "Control" is drawn.
    if (! mappings.empty() || learningId.isNotEmpty())
    {
        theme.drawText (g, "CC", { lx + ccX, header.getY(), channelX - ccX, header.getHeight() },
                        SheetTheme::Role::heading, theme.textMuted, left);
        theme.drawText (g, "Ch", { lx + channelX, header.getY(), rangeX - channelX, header.getHeight() },
                        SheetTheme::Role::heading, theme.textMuted, left);
        // The layout sets this width to 0 when it drops the range column to leave room for names.
        if (rangeWidth > 0)
            theme.drawText (g, "Range", { lx + rangeX, header.getY(), rangeWidth, header.getHeight() },
                            SheetTheme::Role::heading, theme.textMuted, left);
    }
    // A focused list marks nothing of its own: its header's rule becomes a focus line, as a focused word
    // underlines itself.
    const auto listFocused = list.hasKeyboardFocus (false);
    const auto ruleThickness =
        listFocused ? juce::jmax (1, juce::roundToInt (theme.scale * theme.underlineThickness)) : 1;
    g.setColour (listFocused ? theme.textMuted : theme.rule);
    g.fillRect (header.getX(), header.getBottom() - ruleThickness, header.getWidth(), ruleThickness);

    // The message takes the place of the list's first row; the stacked layout keeps one row's
    // height even with no rows.
    if (rows.empty())
        theme.drawText (g, searchField.getText().isNotEmpty() ? "No control has that name." : "No controls.",
                        { lx + leftPad, ly, juce::jmax (0, lw - leftPad), juce::jmax (0, list.getRowHeight()) },
                        SheetTheme::Role::name, theme.textMuted, left);

    g.setColour (theme.rule);
    g.fillRect (footerArea.getX(), footerArea.getY(), footerArea.getWidth(), 1);

    // The status line.
    {
        // Decides the dot's colour by the opening words of statusText, so rewording "Receiving" or
        // "Bound" where that text is set would change the dot as well.
        const auto active =
            (learn.inputMode == 1 && deviceId.isEmpty())
                ? false
                : (learningId.isNotEmpty() || statusText.startsWith ("Receiving") || statusText.startsWith ("Bound"));
        const auto s = getStatusText();
        juce::String text;
        auto isHint = false;
        // The hint replaces the status only while there is nothing better to say: no notice, no
        // learning, no mappings and an idle status.
        if (notice.isEmpty() && learningId.isEmpty() && mappings.empty()
            && (s == MidiLearn::nothingReceived || s == deviceOffText || s.isEmpty()))
        {
            text = hintText;
            isHint = true;
        }
        else if (! (s == deviceOffText && notice.isEmpty()))
        {
            text = s;
        }
        // During learning the line is left empty unless a notice has to be shown.
        if (text.isNotEmpty() && (learningId.isEmpty() || notice.isNotEmpty()))
        {
            auto colour = theme.textMuted;
            if (! isHint)
            {
                // At scale 1 the dot spans 2 to 8 units from the left and the text starts at
                // leftPad, 14 units. The hint has no dot but keeps the same indent.
                const auto d = juce::jmax (4, u (6));
                g.setColour (active ? theme.accent : theme.textDim);
                g.fillEllipse (static_cast<float> (statusArea.getX() + u (2)),
                               static_cast<float> (statusArea.getY() + statusArea.getHeight() / 2 - d / 2),
                               static_cast<float> (d), static_cast<float> (d));
                colour = active ? theme.textNormal : theme.textMuted;
            }
            theme.drawText (g, text,
                            { statusArea.getX() + leftPad, statusArea.getY(),
                              juce::jmax (0, statusArea.getWidth() - leftPad), statusArea.getHeight() },
                            SheetTheme::Role::note, colour, left);
        }
    }

    // The stacked layout sets dividerX to -1. Otherwise the line starts 20 units down and ends 12
    // above the bottom: a body of 500 gives 20 to 488 at scale 1.
    if (dividerX >= 0)
    {
        g.setColour (theme.rule);
        g.fillRect (dividerX, u (20), 1, juce::jmax (0, body.getHeight() - u (32)));
    }

    drawSectionTitle (g, inputTitleArea, "Input");
    if (! noDeviceArea.isEmpty())
        theme.drawText (g, "No MIDI device connected.", noDeviceArea, SheetTheme::Role::note, theme.textMuted, left);

    drawSectionTitle (g, sizeTitleArea, "Window size");
    if (! sizeChoices.empty())
        theme.drawText (g, "%", percentMarkArea, SheetTheme::Role::note, theme.textMuted, left);
    if (! sizeStatusArea.isEmpty())
        theme.drawText (g, sizeStatus, sizeStatusArea, SheetTheme::Role::note, theme.textMuted, left);

    // The layout empties this area when no mapping editor is shown, so whatever is drawn below may
    // rely on the fields having been placed.
    if (mappingTitleArea.isEmpty())
        return;
    drawSectionTitle (g, mappingTitleArea, "Mapping");
    juce::String selectedName;
    for (const auto& row : rows)
        if (row.parameterId == selectedId)
        {
            selectedName = row.name;
            break;
        }
    theme.drawText (g, selectedName, controlNameArea, SheetTheme::Role::name, theme.textStrong, left);

    const auto toggleOn = toggleWord.getToggleState();
    // The layout makes the label area three field rows high, so each third lines up with its
    // field. "Range" is dimmed under toggle, which does not use it.
    const auto h3 = fieldLabelsArea.getHeight() / 3;
    const char* const labels[] = { "CC", "Channel", "Range" };
    for (int i = 0; i < 3; ++i)
        theme.drawText (g, labels[i], { fieldLabelsArea.getX(), fieldLabelsArea.getY() + i * h3, u (76), h3 },
                        SheetTheme::Role::heading, (i == 2 && toggleOn) ? theme.textDim : theme.textMuted, left);

    syncWordPairs();
    if (! bitsLabelArea.isEmpty())
        theme.drawText (g, "Bits", bitsLabelArea, SheetTheme::Role::heading, theme.textMuted, left);
    if (! buttonLabelArea.isEmpty())
        theme.drawText (g, "Button", buttonLabelArea, SheetTheme::Role::heading, theme.textMuted, left);

    const auto cc = ccField.getText();
    // A 14-bit controller sends its fine part 32 numbers above the coarse one, so 7 shows "fine:
    // CC 39". The text is read as typed, before Apply, hence the check for digits.
    if (highResWord.getToggleState() && cc.isNotEmpty() && cc.containsOnly ("0123456789"))
        theme.drawText (g, "fine: CC " + juce::String (cc.getIntValue() + 32),
                        { ccField.getRight() + u (10), ccField.getY(), juce::jmax (0, u (100)), ccField.getHeight() },
                        SheetTheme::Role::note, theme.textMuted, left);
    theme.drawText (
        g, "0 = any",
        { channelField.getRight() + u (10), channelField.getY(), juce::jmax (0, u (80)), channelField.getHeight() },
        SheetTheme::Role::note, theme.textMuted, left);
    const auto rangeColour = toggleOn ? theme.textDim : theme.textMuted;
    // The dash is centred in the gap the layout leaves between the two range fields.
    theme.drawText (
        g, utf8 ("\xe2\x80\x93"),
        { fromField.getRight(), fromField.getY(), toField.getX() - fromField.getRight(), fromField.getHeight() },
        SheetTheme::Role::value, rangeColour, juce::Justification::centred);
    theme.drawText (g, "%", { toField.getRight() + u (6), toField.getY(), juce::jmax (0, u (16)), toField.getHeight() },
                    SheetTheme::Role::note, rangeColour, left);

    if (! mappingNoteArea.isEmpty())
    {
        g.setFont (theme.getFont (SheetTheme::Role::note));
        // This compares the exact text that applyEdits sets, so both places must change together.
        // Other notes get the stronger colour.
        g.setColour (mappingNote == "Mapping updated." ? theme.textMuted : theme.textNormal);
        // Two lines at most, and a minimum scale of 1 keeps the letters from being squeezed.
        g.drawFittedText (getMappingNote(), mappingNoteArea, left, 2, 1.0f);
    }
}

// A notice outranks the device state, which outranks statusText. Only with no known devices is the
// result exactly deviceOffText, which paintBody compares against.
juce::String ControllerSheet::getStatusText() const
{
    if (notice.isNotEmpty())
        return notice;
    if (learn.inputMode == 1 && deviceId.isEmpty())
    {
        if (learningId.isNotEmpty())
            return "Choose a device to begin learning.";
        return knownDevices.isEmpty() ? juce::String (deviceOffText)
                                      : juce::String ("Device off. Choose a device to learn from it.");
    }
    return statusText;
}

// A message from applyEdits comes first. The toggle hint needs Apply enabled, so it does not
// appear while editing is off.
juce::String ControllerSheet::getMappingNote() const
{
    if (mappingNote.isNotEmpty())
        return mappingNote;
    if (applyWord.isEnabled() && toggleWord.getToggleState())
        return "Toggle switches Off/On once per press; range is unused.\n7-bit only. Release does not switch.";
    return {};
}
} // namespace tarnel::midi
