// Not a test: renders the controller sheet over the editor in the states a user meets, to PNGs.
// Usage: pruma_controller_sheet_shots <folder>

#include "editor/PrumaAudioProcessorEditor.h"
#include "editor/widgets/FacePainter.h"
#include "midilearn/MidiLearnTestSupport.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
// The old file goes first because FileOutputStream appends to an existing one. At scale 1 the PNG
// has exactly the component's size in pixels.
bool save (juce::Component& c, const juce::File& file)
{
    const auto image = c.createComponentSnapshot (c.getLocalBounds(), true, 1.0f);
    file.deleteFile();
    juce::FileOutputStream stream (file);
    juce::PNGImageFormat png;
    return stream.openedOk() && png.writeImageToStream (image, stream);
}

/** The face under a sheet driven by fake MIDI devices. */
class FaceEditor : public juce::AudioProcessorEditor
{
public:
    explicit FaceEditor (juce::AudioProcessor& p) : juce::AudioProcessorEditor (p) { setSize (720, 440); }
    void paint (juce::Graphics& g) override { pruma::ui::paintFace (g, getWidth(), getHeight()); }
    plexa4::ui::EditorSize size { *this, "Pruma", 720, 440 };
};

tarnel::midi::Mapping mapping (const char* id, int cc, int channel, float min, float max, bool high)
{
    return { id, cc, channel, min, max, high, false };
}
} // namespace

// Returns 2 for a wrong argument count, 1 if the folder or any picture could not be written, and 0
// otherwise.
int main (int argc, char** argv)
{
    if (argc != 2)
        return 2;
    // Has to outlive every component, so both scenes sit in inner blocks that end before it does.
    juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    if (! folder.createDirectory())
        return 1;
    auto ok = true;

    {
        PrumaAudioProcessor processor;
        PrumaAudioProcessorEditor editor (processor);
        editor.setSize (720, 440);
        editor.openControllerSheet();
        // save stands before && ok so that it still runs after an earlier failure; the other way
        // round, one failed picture would skip the rest.
        ok = save (editor, folder.getChildFile ("sheet-100-no-device.png")) && ok;

        // 1.35 times the 720 x 440 base; 1152 x 704 below is 1.6 times.
        editor.setSize (972, 594);
        editor.learnController ("drive");
        // No message loop runs here, so timers do not fire and the tick is called by hand.
        editor.getControllerSheet()->timerCallback();
        ok = save (editor, folder.getChildFile ("sheet-135-learning.png")) && ok;
        editor.getControllerSheet()->close();

        (void) processor.midiLearn.setMapping (mapping ("drive", 1, 0, 0.0f, 1.0f, true));
        (void) processor.midiLearn.setMapping (mapping ("tone", 20, 3, 0.2f, 0.8f, false));
        editor.setSize (1152, 704);
        editor.openControllerSheet();
        auto& sheet = *editor.getControllerSheet();
        sheet.selectControl ("tone");
        // The body's full height lies past the last scroll position; the viewport limits it, which
        // shows the foot.
        sheet.viewport.setViewPosition (0, sheet.body.getHeight());
        ok = save (editor, folder.getChildFile ("sheet-160-mappings.png")) && ok;
    }
    {
        auto devices = std::make_shared<tarnel::midi::test::FakeDevices>();
        devices->plug ("dev-1", "Desk Controller");
        devices->plug ("dev-2", "Pad Bank");
        tarnel::midi::test::TestProcessor processor (tarnel::midi::test::makeFakeBackend (devices), "Shots");
        FaceEditor editor (processor);
        // Declared last, so it is destroyed before the processor and editor it was built on.
        tarnel::midi::ControllerSheet sheet (processor.midiLearn, editor, editor.size,
                                             PrumaAudioProcessorEditor::makeSheetTheme());
        sheet.open();
        // Word 0 is not an input, so index 1 is the first one plugged, "dev-1".
        sheet.deviceWords[1]->onClick();
        (void) processor.midiLearn.setMapping (mapping ("drive", 1, 0, 0.0f, 1.0f, true));
        (void) processor.midiLearn.setMapping (mapping ("mix", 33, 3, 0.25f, 0.75f, false));
        sheet.refresh (false);
        sheet.selectControl ("mix");
        // In MIDI, controllers 32 to 63 carry the fine halves of 0 to 31, so CC 40 cannot lead a
        // high-resolution pair. Both edits are set before applyEdits, which takes them together.
        sheet.ccField.setText ("40", false);
        sheet.highResWord.setToggleState (true, juce::dontSendNotification);
        sheet.applyEdits();
        // The mapping editor and its note sit at the foot of the stacked body.
        sheet.viewport.setViewPosition (0, sheet.body.getHeight());
        ok = save (editor, folder.getChildFile ("sheet-100-two-devices-refused.png")) && ok;

        sheet.close();
        // Drops the stored controller state while the sheet is closed, so reopening shows it
        // empty. The nullptr means no undo step.
        processor.parameters.state.removeChild (processor.parameters.state.getChildWithName ("Controller"), nullptr);
        sheet.open();
        ok = save (editor, folder.getChildFile ("sheet-100-two-devices-empty.png")) && ok;
        sheet.close();
    }
    return ok ? 0 : 1;
}
