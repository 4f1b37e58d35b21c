#pragma once

#include "../MidiLearnTestSupport.h"
#include "midilearn/sheet/ControllerSheet.h"
#include "uikit/EditorSize.h"

#include <memory>

namespace tarnel::midi::test
{
/** A bare editor over the rig's processor, 720 x 440 at its base, with the size keeper the sheet uses. */
class SheetEditor : public juce::AudioProcessorEditor
{
public:
    explicit SheetEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (720, 440); }
    plexa4::ui::EditorSize size { *this, "SheetTest", 720, 440 };
};

/** The engine rig (fake device "dev-1" chosen), an editor and a sheet opened over it. */
struct SheetRig
{
    explicit SheetRig (int extraParameters = 0, SheetTheme theme = {})
        : rig (extraParameters), editor (*rig.processor),
          sheet (std::make_unique<ControllerSheet> (rig.learn(), editor, editor.size, std::move (theme)))
    {
        sheet->open();
    }
    ~SheetRig() { sheet.reset(); }

    /** Resizes the editor; the sheet follows as its child. */
    void resize (int w, int h)
    {
        editor.setSize (w, h);
        sheet->resized();
    }
    [[nodiscard]] int u (float n) const { return juce::roundToInt (n * sheet->theme.scale); }
    [[nodiscard]] std::vector<juce::String> rowIds() const
    {
        std::vector<juce::String> ids;
        for (const auto& r : sheet->rows)
            ids.push_back (r.parameterId);
        return ids;
    }

    Rig rig;
    SheetEditor editor;
    std::unique_ptr<ControllerSheet> sheet;
};
} // namespace tarnel::midi::test
