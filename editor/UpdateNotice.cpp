/*
 * Links the process-wide update checker to one editor's menu mark and menu items. Construction
 * configures the checker, listens to it and starts a timer; both the timer and the checker's
 * change messages end in refresh, which sets the mark from isShown. addToMenu uses the same test,
 * and its items lead back to openAddress or dismiss. Started xdg-open processes stay in openers
 * until a timer tick or the next opening finds them ended.
 */
#include "editor/UpdateNotice.h"

#include "updates/Endpoint.h"
#include "updates/WebAddress.h"

#include <algorithm>
#include <cstdlib>

namespace pruma::ui
{
namespace
{
juce::String& testEndpoint()
{
    // Made on first use, so it is ready even for a call during static initialisation.
    static juce::String endpoint;
    return endpoint;
}

bool checksAllowed (const plexa4::ui::SharedSettings& settings)
{
    return std::getenv ("TARNEL_NO_UPDATE_CHECK") == nullptr
           && settings.getBool (plexa4::ui::SharedSettings::checkForUpdatesKey, true);
}
} // namespace

UpdateNotice::Build UpdateNotice::thisBuild()
{
    const auto& endpoint = testEndpoint();
    return { PRUMA_UPDATE_PRODUCT_CODE, PRUMA_VERSION_STRING,
             endpoint.isNotEmpty() ? endpoint : tarnel::updates::defaultEndpoint() };
}

void UpdateNotice::setEndpointForTests (const juce::String& endpoint) { testEndpoint() = endpoint; }

UpdateNotice::UpdateNotice (MenuDots& markToShow, Build build)
    : mark (markToShow), checker (tarnel::updates::Checker::shared())
{
    // The checker has to know the product, version and endpoint before checkNow can ask it
    // anything.
    checker->configure (build.productCode, build.version, build.endpoint);
    checker->addChangeListener (this);
    checkNow();
    startTimer (checkIntervalMs);
}

UpdateNotice::~UpdateNotice()
{
    stopTimer();
    checker->removeChangeListener (this);
}

bool UpdateNotice::isShown() const
{
    // The settings are asked each time, so switching checks off hides the notice at the next
    // refresh, even with a newer version known.
    return checksAllowed (settings) && checker->isUpdateAvailable() && ! checker->isDismissed();
}

void UpdateNotice::checkNow()
{
    (void) checker->checkIfDue();
    refresh();
}

void UpdateNotice::refresh() { mark.setNoticeMark (isShown()); }

void UpdateNotice::changeListenerCallback (juce::ChangeBroadcaster*) { refresh(); }

void UpdateNotice::timerCallback()
{
    forgetEndedOpeners();
    checkNow();
}

void UpdateNotice::dismiss()
{
    // With no latest version known there is nothing to dismiss, and storing an empty one would
    // overwrite an earlier dismissal.
    const auto latest = checker->getInfo().latest;
    if (latest.isNotEmpty())
        (void) settings.setValue (checker->settingsKey ("dismissed"), latest);
    refresh();
}

void UpdateNotice::addToMenu (juce::PopupMenu& menu)
{
    // Brings the mark up to date first, so that it agrees with the items the menu is about to
    // show.
    refresh();
    if (! isShown())
        return;

    const auto info = checker->getInfo();
    const juce::WeakReference<UpdateNotice> self (this);
    // Two steps: the outer lambda takes an address and returns the menu action, which holds its
    // own copy because info is gone by the time the user picks an item.
    const auto opener = [self] (juce::String address)
    {
        return [self, address]
        {
            if (self != nullptr)
                (void) self->openAddress (address);
        };
    };

    menu.addSectionHeader ("NEW VERSION " + info.latest);
    if (tarnel::detail::isSafeWebAddress (info.download))
        menu.addItem ("Download " + info.latest + juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa6")),
                      opener (info.download));
    if (tarnel::detail::isSafeWebAddress (info.page))
        menu.addItem (juce::String (juce::CharPointer_UTF8 ("What\xe2\x80\x99s new\xe2\x80\xa6")), opener (info.page));
    menu.addItem ("Dismiss this version",
                  [self]
                  {
                      if (self != nullptr)
                          self->dismiss();
                  });
    menu.addSeparator();
}

bool UpdateNotice::openAddress (const juce::String& address)
{
    // The address came over the network: it goes to xdg-open as one argument, never through a shell.
    if (! tarnel::detail::isSafeWebAddress (address))
        return false;

    forgetEndedOpeners();
    // The flags of 0 ask for neither output stream, as nothing here reads what xdg-open prints.
    auto process = std::make_unique<juce::ChildProcess>();
    if (! process->start (juce::StringArray { "xdg-open", address }, 0))
        return false;
    openers.push_back (std::move (process));
    return true;
}

void UpdateNotice::forgetEndedOpeners()
{
    // isRunning reaps a child that has ended.
    openers.erase (std::remove_if (openers.begin(), openers.end(), [] (const auto& p) { return ! p->isRunning(); }),
                   openers.end());
}
} // namespace pruma::ui
