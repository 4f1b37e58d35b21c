/*
 * Turns the engine's mappings into the sorted, filtered control list and keeps its selection and
 * the mapping fields in step. refresh compares the engine's state with the sheet's copy; on a
 * change rebuildRows remakes the rows and selectControl restores the selection and fills the
 * fields. The list box then asks refreshComponentForRow for row components, which copy what they
 * show from rows. Learn and remove act on the engine first and then call refresh, so the engine
 * stays the source of the mappings. selectedId is the selection that counts, and the list box's
 * selected row follows it.
 */
#include "midilearn/sheet/ControllerSheet.h"

#include "midilearn/sheet/ControllerSheetRow.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tarnel::midi
{
namespace
{
bool sameFloat (float a, float b)
{
    // A NaN on either side counts as a change.
    return ! std::isnan (a) && ! std::isnan (b) && ! (a < b) && ! (b < a);
}

// Compares every field without tolerance, so the smallest change of a range is noticed.
bool sameMapping (const Mapping& a, const Mapping& b)
{
    return a.parameter == b.parameter && a.cc == b.cc && a.channel == b.channel && sameFloat (a.min, b.min)
           && sameFloat (a.max, b.max) && a.highResolution == b.highResolution && a.toggle == b.toggle;
}

juce::String oneDecimal (double v) { return juce::String (v, 1); }
} // namespace

// Rounding comes before the ".0" is dropped, so 0.9999 becomes "100.0" and then "100".
juce::String ControllerSheet::formatPercent (float v)
{
    auto text = oneDecimal (static_cast<double> (v) * 100.0);
    if (text.endsWith (".0"))
        text = text.dropLastCharacters (2);
    return text;
}

// Returns the first match, or null when the control has no mapping. The pointer goes into mappings
// and must not be kept across a refresh, which can replace that vector.
const Mapping* ControllerSheet::findMapping (const juce::String& parameterId) const
{
    for (const auto& m : mappings)
        if (m.parameter == parameterId)
            return &m;
    return nullptr;
}

// Unless forced, it does work only for what differs from the last call. With no change in mappings
// or learn it doesn't reach selectControl, so text being typed into the mapping fields is not
// overwritten.
void ControllerSheet::refresh (bool force)
{
    const SafePointer<ControllerSheet> self (this);
    const auto deviceChanged = refreshDevicePart();
    if (self == nullptr)
        return;

    // Stays empty when the lock is busy. That counts as unchanged, and a forced refresh then
    // rebuilds the rows from the old mappings.
    std::optional<std::vector<Mapping>> fresh;
    {
        // Never wait: a state save or restore holding the lock leaves the last list on screen a tick.
        const juce::ScopedTryLock attempt (learn.getLock());
        if (attempt.isLocked())
            fresh = learn.getMappings();
    }
    const auto learning = learn.learningParameterId;
    const auto status = learn.status;

    const auto mappingsChanged = fresh.has_value()
                                 && (fresh->size() != mappings.size()
                                     || ! std::equal (fresh->begin(), fresh->end(), mappings.begin(), sameMapping));
    const auto learningChanged = learning != learningId;
    // A learn that has just started takes the selection; otherwise the current one is kept. It is
    // copied here because selectedId may be cleared below.
    const auto target = (learningChanged && learning.isNotEmpty()) ? learning : selectedId;

    if (force || mappingsChanged)
    {
        if (fresh.has_value())
            mappings = *fresh;
        if (mappingsChanged)
        {
            // With selectedId empty, rebuildRows has nothing to restore, and the selection is made
            // once, further down, from target.
            selectedId.clear();
            list.deselectAllRows();
            setEditingEnabled (false);
        }
        rebuildRows();
        if (self == nullptr)
            return;
        if (selectedId.isNotEmpty() && findMapping (selectedId) == nullptr)
            setEditingEnabled (false);
    }

    // Has to be set before updateContent, because the rows compare their id with learningId to
    // show a running learn.
    learningId = learning;
    if (learningChanged)
    {
        if (getWidth() > 0)
            resized();
        list.updateContent();
    }
    else if (deviceChanged)
    {
        // A row waiting in a learn depends on whether a device is chosen, so the rows are updated
        // for a device change too.
        list.updateContent();
    }

    if (force || mappingsChanged || learningChanged)
    {
        if (target.isNotEmpty())
            selectControl (target);
        if (self == nullptr)
            return;
    }
    else if (! deviceChanged && status == statusText)
    {
        // Nothing visible changed, so the repaints are skipped.
        return;
    }
    statusText = status;
    repaint();
    body.repaint();
    list.repaint();
}

// Builds rows afresh from controls, the search text and mappings, then selects the remembered
// control again. If the search now hides that control, selectControl doesn't find it and clears
// the selection.
void ControllerSheet::rebuildRows()
{
    const SafePointer<ControllerSheet> self (this);
    const auto remembered = selectedId;
    // Cleared before the rows go, so neither the sheet nor the list box keeps a selection that
    // belongs to the old rows.
    selectedId.clear();
    list.deselectAllRows();
    setEditingEnabled (false);
    rows.clear();

    const auto q = searchField.getText().trim();
    for (const auto& control : controls)
    {
        // A control stays if the text occurs in its name or its id, ignoring case; an empty search
        // keeps them all.
        if (q.isNotEmpty() && ! control.name.containsIgnoreCase (q) && ! control.parameterId.containsIgnoreCase (q))
            continue;
        RowEntry entry;
        entry.parameterId = control.parameterId;
        entry.name = control.name;
        if (const auto* m = findMapping (control.parameterId))
        {
            entry.mapped = true;
            entry.mapping = *m;
        }
        rows.push_back (std::move (entry));
    }
    // Mapped controls come first, each group ordered by name without regard to case. Being stable,
    // the sort leaves equal names in the order of controls. refreshComponentForRow relies on this
    // grouping to place its separator.
    std::stable_sort (rows.begin(), rows.end(),
                      [] (const RowEntry& a, const RowEntry& b)
                      {
                          if (a.mapped != b.mapped)
                              return a.mapped;
                          return a.name.compareIgnoreCase (b.name) < 0;
                      });

    list.updateContent();
    if (self == nullptr)
        return;
    if (! wide && getWidth() > 0)
        resized();
    if (remembered.isNotEmpty())
        selectControl (remembered);
    if (self != nullptr)
        repaint();
}

// Selects by id, since row numbers change with sorting and searching. An id without a row clears
// the selection; a control without a mapping can be selected, but editing is switched off.
void ControllerSheet::selectControl (const juce::String& id)
{
    const SafePointer<ControllerSheet> self (this);
    const auto found =
        std::find_if (rows.begin(), rows.end(), [&id] (const RowEntry& r) { return r.parameterId == id; });
    if (found == rows.end())
    {
        selectedId.clear();
        list.deselectAllRows();
        setEditingEnabled (false);
        mappingNote.clear();
        list.updateContent();
        repaint();
        return;
    }
    const auto index = static_cast<int> (std::distance (rows.begin(), found));
    // Set before selectRow, which calls selectedRowsChanged at once; that finds the id already
    // current and doesn't call back in here.
    selectedId = id;
    const auto* m = findMapping (id);
    setEditingEnabled (m != nullptr);
    mappingNote.clear();
    if (m != nullptr)
    {
        // The fields are filled without notifications, so loading a mapping isn't taken for an
        // edit by the user. Ranges are shown as percentages with one decimal: a min of 0.125 gives
        // "12.5" and a max of 1 gives "100.0".
        ccField.setText (juce::String (m->cc), juce::dontSendNotification);
        channelField.setText (juce::String (m->channel), juce::dontSendNotification);
        fromField.setText (oneDecimal (static_cast<double> (m->min) * 100.0), juce::dontSendNotification);
        toField.setText (oneDecimal (static_cast<double> (m->max) * 100.0), juce::dontSendNotification);
        highResWord.setToggleState (m->highResolution, juce::dontSendNotification);
        toggleWord.setToggleState (m->toggle, juce::dontSendNotification);
        if (! updateButtons())
            return;
    }
    if (list.getSelectedRow (0) != index)
        list.selectRow (index, false, true);
    if (self == nullptr)
        return;
    list.scrollToEnsureRowIsOnscreen (index);
    list.updateContent();

    // Outside the wide layout the outer viewport has to scroll as well, by just enough to show the
    // row. With rows of 24, index 10 and the list at 300, the row spans 540 to 564; a view from 0
    // to 400 moves to 0 + 540 + 24 - 400 = 164 and then ends at 564.
    if (! wide)
    {
        const auto r = juce::jmax (1, list.getRowHeight());
        const auto top = r * index + list.getY();
        const auto viewTop = viewport.getViewPositionY();
        const auto viewBottom = viewTop + viewport.getViewHeight();
        if (top < viewTop)
            viewport.setViewPosition (viewport.getViewPositionX(), top);
        else if (top + r > viewBottom)
            viewport.setViewPosition (viewport.getViewPositionX(), viewTop + top + r - viewBottom);
    }
    repaint();
}

void ControllerSheet::learnSelected (const juce::String& id)
{
    const SafePointer<ControllerSheet> self (this);
    learn.beginLearn (id);
    if (self == nullptr)
        return;
    notice.clear();
    refresh (false);
    if (self != nullptr)
        selectControl (id);
}

void ControllerSheet::removeSelected (const juce::String& id)
{
    const SafePointer<ControllerSheet> self (this);
    {
        // The mappings are read, filtered and stored under one lock, so a change made elsewhere
        // under that lock can't be lost in between.
        const juce::ScopedLock held (learn.getLock());
        auto kept = learn.getMappings();
        kept.erase (std::remove_if (kept.begin(), kept.end(), [&id] (const Mapping& m) { return m.parameter == id; }),
                    kept.end());
        learn.storeTree (MidiLearn::makeTree (kept), true);
        // A learn for the removed control ends with it. One for another control goes on, and the
        // status text is then left alone.
        if (learn.learningParameterId == id)
            learn.learningParameterId.clear();
        learn.syncBindings();
        // Checked after syncBindings, so the removal is reported only once no binding for the
        // control remains.
        const auto stillBound = std::any_of (learn.bindings.begin(), learn.bindings.end(),
                                             [&id] (const MidiLearn::Binding& b) { return b.mapping.parameter == id; });
        if (learn.learningParameterId.isEmpty() && ! stillBound)
            learn.status = "Mapping removed";
    }
    if (self == nullptr)
        return;
    notice.clear();
    // Finds the shorter list and rebuilds the rows, which moves the control among the unmapped
    // ones.
    refresh (false);
}

juce::String ControllerSheet::getNameForRow (int row)
{
    return juce::isPositiveAndBelow (row, getNumRows()) ? rows[static_cast<size_t> (row)].name : juce::String();
}

// The list box owns the returned component and passes it back for other rows, so everything a row
// shows is set again on each call. A component that isn't a Row is deleted here and replaced, as
// the list box expects.
juce::Component* ControllerSheet::refreshComponentForRow (int row, bool isSelected, juce::Component* existing)
{
    if (! juce::isPositiveAndBelow (row, getNumRows()))
        return existing;
    auto* component = dynamic_cast<Row*> (existing);
    if (component == nullptr)
    {
        delete existing;
        component = new Row (*this);
    }
    const auto& entry = rows[static_cast<size_t> (row)];
    component->parameterId = entry.parameterId;
    component->name = entry.name;
    component->mapped = entry.mapped;
    component->mapping = entry.mapping;
    component->selected = isSelected;
    component->learning = entry.parameterId == learningId;
    component->waiting = component->learning && learn.inputMode == 1 && deviceId.isEmpty();
    // True only for the last mapped row with an unmapped one after it, so there is no separator
    // when all rows or none are mapped.
    component->separator = entry.mapped && row + 1 < getNumRows() && ! rows[static_cast<size_t> (row + 1)].mapped;

    component->setTitle (entry.name);
    component->learnWord.setTitle ("Learn " + entry.name);
    component->removeWord.setTitle ("Remove mapping for " + entry.name);
    component->cancelWord.setTitle ("Cancel learn for " + entry.name);
    juce::String detail;
    // The fine controller is the coarse number plus 32, so CC 7 is shown with CC 39.
    if (entry.mapped && entry.mapping.highResolution)
        detail = "14-bit: CC " + juce::String (entry.mapping.cc) + " coarse with CC "
                 + juce::String (entry.mapping.cc + 32) + " fine; select to edit";
    else if (entry.mapped)
        detail = "select to edit its mapping";
    else
        detail = "choose Learn, then move a hardware control";
    component->setTooltip (entry.name + utf8 (" \xe2\x80\x94 ") + detail);
    component->learnWord.setButtonText ("Learn");
    component->removeWord.setEnabled (entry.mapped);
    component->updateButtonVisibility();
    component->resized();
    component->repaint();
    return component;
}

// Ignores the -1 sent when the selection is cleared, and the echo of a selection that
// selectControl made itself.
void ControllerSheet::selectedRowsChanged (int last)
{
    if (juce::isPositiveAndBelow (last, getNumRows()) && rows[static_cast<size_t> (last)].parameterId != selectedId)
        selectControl (rows[static_cast<size_t> (last)].parameterId);
}

void ControllerSheet::returnKeyPressed (int row)
{
    if (juce::isPositiveAndBelow (row, getNumRows()))
        learnSelected (rows[static_cast<size_t> (row)].parameterId);
}

// Does nothing on a row without a mapping, so the key can't end a learn running there.
void ControllerSheet::deleteKeyPressed (int row)
{
    if (juce::isPositiveAndBelow (row, getNumRows()) && rows[static_cast<size_t> (row)].mapped)
        removeSelected (rows[static_cast<size_t> (row)].parameterId);
}
} // namespace tarnel::midi
