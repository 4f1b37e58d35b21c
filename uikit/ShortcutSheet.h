#pragma once

#include "uikit/ShortcutTable.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace plexa4::ui
{
/** An overlay that dims its parent and lists every key and mouse gesture of a ShortcutTable on a
    card, grouped in sections; Escape or a click outside the card hides it. The owner makes it once,
    and on each opening gives it the rows (setRows), its bounds, shows it and gives it focus.
    Message thread only. */
class ShortcutSheet : public juce::Component, public juce::SettableTooltipClient
{
public:
    static constexpr int scrollBarThickness = 8;

    /** The rows under the card's title, scrolled by the sheet's viewport. */
    class ListComponent : public juce::Component
    {
    public:
        void paint (juce::Graphics&) override;

        /** Height of the rows with their section headings (pixels). */
        [[nodiscard]] static int getContentHeight (const std::vector<ShortcutTable::Row>& rows);
        /** The width a row's key text takes: each token's width plus 4. */
        [[nodiscard]] static float getKeyWidth (const ShortcutTable::Row& row);
        /** A token without lower-case letters (and not "+") is drawn as a key cap. */
        [[nodiscard]] static bool isKeyCap (const juce::String& token);
        [[nodiscard]] static float getTokenWidth (const juce::String& token);

        std::vector<ShortcutTable::Row> rows;
        int keyColumnWidth = 150;
    };

    ShortcutSheet();

    /** Copies the rows and lays the sheet out again when it has a size. */
    void setRows (const std::vector<ShortcutTable::Row>& rows);
    void dismiss();

    [[nodiscard]] juce::Rectangle<int> getCardBounds() const noexcept { return cardBounds; }
    [[nodiscard]] const juce::Viewport& getViewport() const noexcept { return viewport; }
    [[nodiscard]] const ListComponent& getList() const noexcept { return list; }

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    /** Escape without modifiers hides the sheet; every other key goes on to the owner. */
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void parentSizeChanged() override;

private:
    juce::Rectangle<int> cardBounds;
    juce::Viewport viewport;
    ListComponent list;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ShortcutSheet)
};
} // namespace plexa4::ui
