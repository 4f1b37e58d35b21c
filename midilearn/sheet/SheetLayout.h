#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace tarnel::midi
{
/** Where every part of the controller sheet goes at one size: a pure function of the sheet's size, its
    scale and what it holds, computed without any component, so tests lay a sheet out without a window.
    The sheet's `resized` computes it and only applies it.

    Lengths are in pixels. A length of n units is roundToInt (n * scale) pixels. Rectangles of the title
    row are in sheet pixels; all others in the scrolling body's, except the row columns (a list row's) and
    the device words (the device list's). Any thread: it touches no component. */
struct SheetLayout
{
    /** What the layout depends on besides the sheet's size. */
    struct Input
    {
        /** The sheet's size. */
        int width = 0, height = 0;
        float scale = 1.0f;
        /** The words' preferred widths at `scale`: text width plus 2 units. */
        int closeWidth = 0, rescanWidth = 0, saveDefaultWidth = 0, clearDefaultWidth = 0;
        int lowResWidth = 0, highResWidth = 0, followWidth = 0, toggleWidth = 0, applyWidth = 0;
        /** One per window-size choice, in order. */
        std::vector<int> sizeWidths;
        /** The device list's words: "Off" and one per MIDI input. */
        int deviceWords = 1;
        /** No MIDI input besides Off, so a note goes below the device list. */
        bool noDevice = false;
        /** Every control (from 9 the stacked list gets its search field) and the rows the search leaves. */
        int controls = 0, rows = 0;
        /** A saved default exists (Clear default shows); mappings exist (Save as default shows). */
        bool hasDefault = false, hasMappings = false;
        /** A mapped control is selected and no learn runs. */
        bool mappingEditor = false;
        /** The selected control is a switch, or is mapped as a toggle: the Follow and Toggle row. */
        bool buttonRow = false;
        /** The mapping editor has a note to show below it. */
        bool mappingNote = false;
        /** The window-size choices have a status line. */
        bool sizeStatus = false;
    };

    /** Columns of a list row, in its pixels. */
    struct RowColumns
    {
        int leftPad = 0, nameWidth = 0, ccX = 0, channelX = 0, rangeX = 0, rangeWidth = 0, buttonsX = 0, learnWidth = 0,
            removeWidth = 0;
        /** Rows too narrow for a range column drop it first. */
        [[nodiscard]] bool showsRange() const noexcept { return rangeWidth > 0; }
    };

    /** Lays the sheet out. */
    [[nodiscard]] static SheetLayout compute (const Input& input);
    /** The scale of a sheet over an editor of editorWidth x editorHeight whose base size is baseWidth x
        baseHeight: the smaller of the two ratios, held within minScale..maxScale. */
    [[nodiscard]] static float scaleFor (int editorWidth, int editorHeight, int baseWidth, int baseHeight,
                                         float minScale, float maxScale);

    // Sizes that every scrolling part and list row takes.
    int scrollBarThickness = 0, rowHeight = 0;

    // Sheet pixels: the panel, its title row and the viewport that shows the body below it.
    juce::Rectangle<int> panelArea, titleArea, closeWord, viewport;

    /** Two columns (the list left, inputs, sizes and mapping right) instead of one stacked column; the
        body then fits the viewport. */
    bool wide = false;
    /** The line between the wide columns; -1 when stacked. */
    int dividerX = -1;
    /** The body's size; taller than the viewport when stacked content scrolls. */
    int bodyWidth = 0, bodyHeight = 0;

    // The control list with its search field and footer.
    bool searchShown = false, clearDefaultShown = false, saveDefaultShown = false;
    juce::Rectangle<int> searchField, listHeaderArea, list, footerArea, statusArea, saveDefaultWord, clearDefaultWord;
    RowColumns columns;

    // Inputs: the device list shows deviceRowsShown rows and scrolls through the rest.
    juce::Rectangle<int> inputTitleArea, rescanWord, deviceViewport, noDeviceArea;
    int deviceRowsShown = 0;
    /** The device list's size (at 0, 0) and its words in it, in order. */
    juce::Rectangle<int> deviceList;
    std::vector<juce::Rectangle<int>> deviceWords;

    // Window sizes, on one line or two.
    juce::Rectangle<int> sizeTitleArea, percentMarkArea, sizeStatusArea;
    std::vector<juce::Rectangle<int>> sizeWords;

    // The mapping editor: all empty while it is closed, but mappingNoteArea, which keeps its place.
    bool mappingEditorShown = false;
    juce::Rectangle<int> mappingTitleArea, controlNameArea, fieldLabelsArea, ccField, channelField, fromField, toField,
        bitsLabelArea, lowResWord, highResWord, buttonLabelArea, followWord, toggleWord, applyWord, mappingNoteArea;
};
} // namespace tarnel::midi
