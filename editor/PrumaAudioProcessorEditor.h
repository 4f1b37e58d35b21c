#pragma once

#include "editor/UpdateNotice.h"
#include "editor/widgets/CoalRing.h"
#include "editor/widgets/ConsoleButton.h"
#include "editor/widgets/MenuDots.h"
#include "editor/widgets/PrumaButton.h"
#include "editor/widgets/PrumaKnob.h"
#include "editor/widgets/SignalReadout.h"
#include "editor/widgets/TipsKey.h"
#include "engine/PrumaAudioProcessor.h"
#include "midilearn/sheet/ControllerSheet.h"
#include "midilearn/sheet/SheetTheme.h"
#include "presets/menu/UserPresetMenu.h"
#include "uikit/EditorSize.h"
#include "uikit/FeelSlider.h"
#include "uikit/ParameterValueEntry.h"
#include "uikit/ShortcutSheet.h"
#include "uikit/ShortcutTable.h"
#include "uikit/StripUnitSuffix.h"
#include "uikit/TooltipHost.h"
#include "uikit/glass/GlassLookAndFeel.h"
#include "uikit/settings/SharedSettings.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>
#include <memory>
#include <optional>
#include <vector>

/** The plug-in's window content: one face of 720 x 440 units, drawn and laid out at a uniform scale of
    width / 720, its height following the fixed aspect ratio 720 : 440.

    The stand-alone wrapper or the host owns the editor and deletes it when the window closes; the
    processor lives on. Everything here runs on the message thread; the editor reads the processor's
    atomics (raw parameter values, meters) without locks and the audio thread never touches it. */
class PrumaAudioProcessorEditor : public juce::AudioProcessorEditor, public plexa4::ui::ControllerContext
{
public:
    explicit PrumaAudioProcessorEditor (PrumaAudioProcessor&);
    ~PrumaAudioProcessorEditor() override;

    //==============================================================================
    static constexpr int faceWidth = 720, faceHeight = 440;
    static constexpr int minWidth = 600, minHeight = 367, maxWidth = 1152, maxHeight = 704;

    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;
    void learnController (const juce::String& parameterId) override;

    //==============================================================================
    /** One animation step at time `now` (seconds): meters, ring, readout and the shown preset name.
        The display refresh calls it; tests call it with their own clock. */
    void animateFrame (double now);

    //==============================================================================
    /** Returns every value entry to its display state and ends their pending wheel gestures. */
    void closeValueEntries();
    /** Ends every knob's gesture, then closeValueEntries. Run first by every action that changes
        parameters from a menu or a key. */
    void cancelKnobGestures();

    /** The face's title, logo, value boxes with the readout, and the switch labels with the maker line,
        scaled to the editor: the tooltip cards keep clear of them. */
    [[nodiscard]] std::vector<plexa4::ui::detail::Avoid> tooltipAvoidAreas() const;

    //==============================================================================
    // Keys and menus.
    /** Switches a parameter inside one host gesture; a missing parameter does nothing. */
    void toggleParameter (const juce::String& parameterId);
    void openShortcutSheet();
    /** Shows the controller sheet (made on first use), re-themed in the editor's colours. */
    void openControllerSheet();
    /** The editor's colours for the controller sheet. */
    [[nodiscard]] static tarnel::midi::SheetTheme makeSheetTheme();
    void showOptionsMenu();
    /** The options menu, as showOptionsMenu shows it (tests read it). */
    [[nodiscard]] juce::PopupMenu buildOptionsMenu();
    /** Sets "incal" to `decibels` (snapped) inside one host gesture. */
    void setInputCalibration (float decibels);

    [[nodiscard]] static juce::String formatValueText (float value, bool percent);
    [[nodiscard]] static std::optional<float> parseValueText (const juce::String& text, bool percent);

    //==============================================================================
    // Starting points and the preset name.
    void refreshPresetName();
    void stepStartingPoint (int direction);
    void showPresetMenu();
    void buildStartingPoints (juce::PopupMenu& menu);
    void handlePresetMenuResult (int id);
    void snapshotUserPreset();
    void clearShownUserPreset();
    [[nodiscard]] std::array<float, 4> readPresetValues() const;

    //==============================================================================
    // Read by tests; the widgets' state is what a user sees.
    [[nodiscard]] pruma::ui::PrumaKnob& getKnob (int index) noexcept;
    [[nodiscard]] pruma::ui::CoalRing& getCoalRing() noexcept { return coalRing; }
    [[nodiscard]] pruma::ui::SignalReadout& getReadout() noexcept { return readout; }
    [[nodiscard]] pruma::ui::PrumaButton& getAutoButton() noexcept { return autoButton; }
    [[nodiscard]] pruma::ui::PrumaButton& getPowerButton() noexcept { return powerButton; }
    [[nodiscard]] pruma::ui::ConsoleButton& getPresetButton() noexcept { return presetButton; }
    [[nodiscard]] pruma::ui::ConsoleButton& getPreviousButton() noexcept { return previousButton; }
    [[nodiscard]] pruma::ui::ConsoleButton& getNextButton() noexcept { return nextButton; }
    [[nodiscard]] pruma::ui::MenuDots& getOptionsButton() noexcept { return optionsButton; }
    [[nodiscard]] pruma::ui::TipsKey& getTipsKey() noexcept { return tipsKey; }
    [[nodiscard]] plexa4::ui::ParameterValueEntry* getValueEntry (int index) const noexcept;
    [[nodiscard]] plexa4::ui::EditorSize& getEditorSize() noexcept { return editorSize; }
    [[nodiscard]] plexa4::ui::TooltipHost& getTooltipHost() noexcept { return tooltipHost; }
    [[nodiscard]] pruma::ui::UpdateNotice& getUpdateNotice() noexcept { return updateNotice; }
    [[nodiscard]] const plexa4::ui::ShortcutTable& getShortcuts() const noexcept { return shortcuts; }
    [[nodiscard]] plexa4::ui::ShortcutSheet* getShortcutSheet() const noexcept { return shortcutSheet.get(); }
    [[nodiscard]] tarnel::midi::ControllerSheet* getControllerSheet() const noexcept { return controllerSheet.get(); }
    [[nodiscard]] double getFrameInterval() const noexcept { return frameInterval; }
    [[nodiscard]] int getStartingPointIndex() const noexcept { return startingPointIndex; }
    [[nodiscard]] tarnel::presets::UserPresetMenu& getUserPresetMenu() noexcept { return userPresetMenu; }
    [[nodiscard]] bool isPresetMenuOpen() const noexcept { return presetMenuOpen; }
    [[nodiscard]] const juce::Image& getFaceCache() const noexcept { return faceCache; }
    [[nodiscard]] int getFaceBuildCount() const noexcept { return faceBuilds; }

private:
    void buildKnobFeel();
    void buildValueEntries();
    void applySavedSize (int stateWidth, int stateHeight);
    void fillShortcuts();

    PrumaAudioProcessor& pluginProcessor;
    plexa4::glass::GlassLookAndFeel look;
    pruma::ui::CoalRing coalRing;
    pruma::ui::PrumaKnob driveKnob { 1 };
    pruma::ui::PrumaKnob toneKnob { 0 }, mixKnob { 0 }, outputKnob { 0 };
    pruma::ui::PrumaButton autoButton { true };
    pruma::ui::PrumaButton powerButton { false };
    pruma::ui::MenuDots optionsButton;
    pruma::ui::TipsKey tipsKey;
    pruma::ui::ConsoleButton previousButton { "<" };
    pruma::ui::ConsoleButton presetButton { "Default" };
    pruma::ui::ConsoleButton nextButton { ">" };
    pruma::ui::SignalReadout readout;
    std::array<std::unique_ptr<plexa4::ui::ParameterValueEntry>, 4> valueEntries;
    const std::atomic<float>* rawPower = nullptr;
    const std::atomic<float>* rawAuto = nullptr;
    int startingPointIndex = -1;
    float lastInputDb = -100.0f, lastOutputDb = -100.0f;
    bool presetMenuOpen = false;
    tarnel::presets::UserPresetMenu userPresetMenu { pluginProcessor.makeUserPresetAdapter(), *this };
    juce::String shownUserPreset;
    std::array<float, 4> userPresetSnapshot {};
    int seenRestoreCount = 0;
    bool restoreCountSeen = false;
    plexa4::ui::ShortcutTable shortcuts;
    std::unique_ptr<plexa4::ui::ShortcutSheet> shortcutSheet;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<juce::AudioProcessorValueTreeState::ButtonAttachment>> buttonAttachments;
    plexa4::ui::EditorSize editorSize;
    // After editorSize, which it uses: destroyed first.
    std::unique_ptr<tarnel::midi::ControllerSheet> controllerSheet;
    plexa4::ui::TooltipHost tooltipHost { *this, 850 };
    plexa4::ui::SharedSettings settings;
    pruma::ui::UpdateNotice updateNotice { optionsButton, pruma::ui::UpdateNotice::thisBuild() };
    double frameInterval = 0.0125;
    double lastFrameTime = -1.0, lastTickTime = -1.0;
    juce::Image faceCache;
    float faceCacheScale = 0.0f;
    int faceBuilds = 0;
    juce::VBlankAttachment vblank;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PrumaAudioProcessorEditor)
};
