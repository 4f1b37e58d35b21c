#include "SheetTestSupport.h"
#include "support/DesktopWindow.h"

#include <gtest/gtest.h>

#include <set>
#include <typeinfo>
#include <utility>

namespace tarnel::midi::test
{
namespace
{
/** A theme whose scroll-bar thumb cannot be mistaken for JUCE's default. */
SheetTheme distinctTheme()
{
    SheetTheme theme;
    theme.textDim = juce::Colour (0xff123456);
    return theme;
}

/** Eight inputs in all: the rig's "dev-1" and seven more. */
void plugEightInputs (SheetRig& s)
{
    for (int i = 2; i <= 8; ++i)
        s.rig.devices->plug ("dev-" + juce::String (i), "Input " + juce::String (i));
    s.sheet->rescanWord.onClick();
}

/** What the part looks like where it is laid out (the list with its header, where its focus shows),
    painted by the scrolled content that holds it, so that scrolling does not change the picture. */
juce::Image paintedArea (ControllerSheet& sheet, juce::Component& part)
{
    juce::Component* host = &sheet;
    for (auto* content : { &sheet.deviceList, static_cast<juce::Component*> (&sheet.body) })
        if (content->isParentOf (&part))
        {
            host = content;
            break;
        }
    auto area = host->getLocalArea (&part, part.getLocalBounds());
    if (&part == &sheet.list)
        area = area.getUnion (sheet.listHeaderArea);
    if (area.isEmpty())
        return {};
    return host->createComponentSnapshot (area, true, 1.0f);
}

int differingPixels (const juce::Image& a, const juce::Image& b)
{
    if (! a.isValid() || ! b.isValid() || a.getBounds() != b.getBounds())
        return 0;
    int n = 0;
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                ++n;
    return n;
}

juce::String nameOf (juce::Component* c)
{
    return c == nullptr ? juce::String ("nothing") : juce::String (typeid (*c).name()) + " \"" + c->getTitle() + "\"";
}
} // namespace

// Without the editor re-theming it, the sheet's own bars carry its theme: a device list that scrolls too.
TEST (SheetScrollBars, EveryBarWearsTheSheetsColours)
{
    const auto theme = distinctTheme();
    SheetRig s (0, theme);
    plugEightInputs (s);
    ASSERT_EQ (s.sheet->deviceWords.size(), 9u);
    ASSERT_TRUE (s.sheet->deviceViewport.getVerticalScrollBar().isVisible()) << "nine words in three rows scroll";

    struct Case
    {
        const char* name;
        juce::Viewport* view;
    };
    for (const auto& c : { Case { "body", &s.sheet->viewport }, Case { "devices", &s.sheet->deviceViewport },
                           Case { "list", s.sheet->list.getViewport() } })
    {
        ASSERT_NE (c.view, nullptr) << c.name;
        auto& bar = c.view->getVerticalScrollBar();
        EXPECT_EQ (bar.findColour (juce::ScrollBar::thumbColourId),
                   theme.textDim.withAlpha (static_cast<juce::uint8> (0x8c)))
            << c.name;
        EXPECT_EQ (bar.findColour (juce::ScrollBar::trackColourId), juce::Colours::transparentBlack) << c.name;
        EXPECT_EQ (bar.findColour (juce::ScrollBar::backgroundColourId), juce::Colours::transparentBlack) << c.name;
        EXPECT_EQ (c.view->getScrollBarThickness(), s.u (6)) << c.name;
    }
}

// A selection kept from the last time scrolls the stacked body to its row; the sheet opens at its top anyway.
TEST (SheetOpening, ReopeningAfterScrollingStartsAtTheTopAndKeepsTheSelection)
{
    SheetRig s (4); // nine controls: the last row lies below the first screen
    plugEightInputs (s);
    s.sheet->selectControl ("steps"); // the last row: the body scrolls down to it
    s.sheet->viewport.setViewPosition (0, s.sheet->body.getHeight());
    ASSERT_GT (s.sheet->viewport.getViewPositionY(), 0);
    s.sheet->close();

    s.sheet->open();
    EXPECT_EQ (s.sheet->viewport.getViewPositionY(), 0);
    EXPECT_EQ (s.sheet->selectedId, "steps");
    const auto shown = s.sheet->viewport.getViewArea();
    EXPECT_TRUE (shown.contains (s.sheet->sizeTitleArea)) << s.sheet->sizeTitleArea.toString();
    EXPECT_TRUE (shown.contains (s.sheet->inputTitleArea)) << s.sheet->inputTitleArea.toString();

    // The device list starts at its top too, or with the chosen input at its foot: never between rows.
    auto& devices = s.sheet->deviceViewport;
    const auto rowHeight = s.u (28);
    for (const auto& [word, top] : { std::pair { 8, 6 * rowHeight }, std::pair { 0, 0 }, std::pair { 2, 0 } })
    {
        s.sheet->deviceWords[static_cast<size_t> (word)]->onClick();
        (void) dispatchUntil ([] { return false; }, 30); // the refresh the click posts
        devices.setViewPosition (0, rowHeight / 2 + rowHeight * 3);
        s.sheet->close();
        s.sheet->open();
        EXPECT_EQ (devices.getViewPositionY(), top) << "input " << word << " chosen";
        EXPECT_TRUE (devices.getViewArea().contains (s.sheet->deviceWords[static_cast<size_t> (word)]->getBounds()));
    }

    // A learn running as the sheet opens keeps its row in view instead.
    s.sheet->close();
    s.sheet->viewport.setViewPosition (0, 0);
    s.rig.learn().beginLearn ("steps");
    s.sheet->open();
    ASSERT_EQ (s.rowIds().back(), "steps");
    ASSERT_EQ (s.sheet->learningId, "steps");
    const auto row = s.sheet->list.getY() + (s.sheet->getNumRows() - 1) * s.sheet->list.getRowHeight();
    EXPECT_GT (s.sheet->viewport.getViewPositionY(), 0);
    EXPECT_GE (s.sheet->viewport.getViewPositionY() + s.sheet->viewport.getViewHeight(),
               row + s.sheet->list.getRowHeight());
}

// A full Tab cycle over every kind of part: each stop has an area and looks different while it has the focus.
TEST (SheetKeys, EveryTabStopShowsItsFocus)
{
    SheetRig s;
    pruma::test::DesktopWindow window (s.editor);
    plugEightInputs (s);
    s.rig.map (follow ("power", 20, 1)); // a switch: its mapping shows the Follow / Toggle row
    s.sheet->refresh (false);
    s.sheet->selectControl ("power");
    ASSERT_TRUE (s.sheet->followWord.isEnabled());
    ASSERT_TRUE (window.grabFocus (*s.sheet));

    const auto tab = juce::KeyPress (juce::KeyPress::tabKey);
    std::vector<juce::Component*> stops;
    std::vector<juce::Image> focusedLook;
    for (int i = 0; i < 80; ++i)
    {
        ASSERT_TRUE (s.sheet->keyPressed (tab));
        auto* focused = juce::Component::getCurrentlyFocusedComponent();
        ASSERT_TRUE (s.sheet->isParentOf (focused)) << i;
        if (! stops.empty() && focused == stops.front())
            break;
        ASSERT_EQ (std::find (stops.begin(), stops.end(), focused), stops.end())
            << nameOf (focused) << " came round before the first stop";
        stops.push_back (focused);
        focusedLook.push_back (paintedArea (*s.sheet, *focused));
    }
    ASSERT_FALSE (stops.empty());
    ASSERT_NE (juce::Component::getCurrentlyFocusedComponent(), stops.back()) << "Tab never came round";

    // Every kind a user meets: words that are on, words that are off, fields, the list, a row's word.
    const std::set<juce::Component*> visited (stops.begin(), stops.end());
    for (juce::Component* expected :
         { static_cast<juce::Component*> (&s.sheet->closeWord), static_cast<juce::Component*> (&s.sheet->lowResWord),
           static_cast<juce::Component*> (&s.sheet->followWord), static_cast<juce::Component*> (&s.sheet->list),
           static_cast<juce::Component*> (&s.sheet->ccField), static_cast<juce::Component*> (&s.sheet->applyWord),
           static_cast<juce::Component*> (s.sheet->deviceWords[1].get()),
           static_cast<juce::Component*> (s.sheet->deviceWords[8].get()) })
        EXPECT_EQ (visited.count (expected), 1u) << nameOf (expected) << " is no stop";
    EXPECT_TRUE (s.sheet->deviceWords[1]->getToggleState());
    EXPECT_TRUE (s.sheet->lowResWord.getToggleState());

    ASSERT_TRUE (window.grabFocus (*s.sheet));
    for (size_t i = 0; i < stops.size(); ++i)
    {
        auto* stop = stops[i];
        EXPECT_EQ (dynamic_cast<juce::Viewport*> (stop), nullptr) << nameOf (stop);
        EXPECT_FALSE (stop->getBounds().isEmpty()) << nameOf (stop) << " has no area";
        EXPECT_GE (differingPixels (focusedLook[i], paintedArea (*s.sheet, *stop)), 6)
            << nameOf (stop) << " (stop " << i << ") looks the same with and without the focus";
    }
}
} // namespace tarnel::midi::test
