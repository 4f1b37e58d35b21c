#pragma once

#include "editor/widgets/MenuDots.h"
#include "uikit/settings/SharedSettings.h"
#include "updates/Checker.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace pruma::ui
{
/** The editor's side of the update checker: configures the process's Checker with this build's
    product code, version and endpoint, asks it for a check when the editor opens and about once a
    minute while it stays open, and, when a newer version is known and the user has not dismissed
    it, shows the accent mark on the options dots and puts the notice at the top of the options menu.

    Nothing is asked and nothing is shown while "checkForUpdates" is off or TARNEL_NO_UPDATE_CHECK
    exists. Message thread only. Menu actions that run after the notice is gone do nothing. */
class UpdateNotice : private juce::ChangeListener, private juce::Timer
{
public:
    /** What the build tells the checker. */
    struct Build
    {
        juce::String productCode;
        juce::String version;
        juce::String endpoint;
    };

    /** The product code, version and update endpoint of this build (or the tests' endpoint). */
    [[nodiscard]] static Build thisBuild();
    /** Tests only: the endpoint thisBuild gives from now on; empty = the build's own. */
    static void setEndpointForTests (const juce::String& endpoint);

    static constexpr int checkIntervalMs = 60000;

    /** `mark` must outlive the notice. Configures the Checker and runs the first check. */
    UpdateNotice (MenuDots& mark, Build build);
    ~UpdateNotice() override;

    /** True when the notice is to be shown now: checks allowed, a newer version known, not dismissed. */
    [[nodiscard]] bool isShown() const;

    /** When shown: a header naming the latest version, "Download <version>…" and "What's new…" for the
        stored https addresses, "Dismiss this version", then a separator. Otherwise adds nothing. */
    void addToMenu (juce::PopupMenu& menu);

    /** Asks the Checker for a check (it starts one only when due), then updates the mark. */
    void checkNow();
    /** Updates the mark from what is known now. */
    void refresh();

    /** Stores the known latest version as dismissed; the notice goes until a newer one is known. */
    void dismiss();

    /** Opens an "https://" address with xdg-open, the address as its only argument (no shell).
        False, and nothing started, for any other address or when xdg-open cannot be started. */
    bool openAddress (const juce::String& address);

    UpdateNotice (const UpdateNotice&) = delete;
    UpdateNotice& operator= (const UpdateNotice&) = delete;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void forgetEndedOpeners();

    MenuDots& mark;
    std::shared_ptr<tarnel::updates::Checker> checker;
    plexa4::ui::SharedSettings settings;
    // Kept until they end, so that each finished xdg-open is reaped.
    std::vector<std::unique_ptr<juce::ChildProcess>> openers;

    JUCE_DECLARE_WEAK_REFERENCEABLE (UpdateNotice)
};
} // namespace pruma::ui
