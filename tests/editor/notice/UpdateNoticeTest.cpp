#include "UpdateNoticeFixture.h"

namespace
{
using pruma::test::entriesOf;
using pruma::test::entryNamed;
using pruma::test::FakeXdgOpen;
using pruma::test::UpdateNoticeTest;

const juce::String ellipsis (juce::CharPointer_UTF8 ("\xe2\x80\xa6"));
// The text goes in as UTF-8 bytes, since a plain char literal given to juce::String is meant to be
// ASCII. A hex escape runs on through every hex digit after it; the 's' after \x99 is not one, so
// the escape ends there.
const juce::String whatsNew (juce::CharPointer_UTF8 ("What\xe2\x80\x99s new\xe2\x80\xa6"));

TEST_F (UpdateNoticeTest, ANewerVersionShowsAtTheTopOfTheMenuAndAsTheMark)
{
    openEditor();

    ASSERT_EQ (server.requestCount(), 1u) << "the editor checks when it opens";
    const auto request = server.requests().front().target;
    EXPECT_NE (request.find ("product=Prm1"), std::string::npos) << request;
    EXPECT_NE (request.find ("version=1.0.0"), std::string::npos) << request;

    EXPECT_TRUE (markShown());
    const auto menu = optionsMenu();
    // The notice takes entries 0 to 4 and the menu's usual first header is entry 5, so fewer than
    // six would make the indexing below run past the end.
    ASSERT_GE (menu.size(), 6u);
    EXPECT_TRUE (menu[0].header);
    EXPECT_EQ (menu[0].text, "NEW VERSION 1.2.0");
    EXPECT_EQ (menu[1].text, "Download 1.2.0" + ellipsis);
    EXPECT_EQ (menu[2].text, whatsNew);
    EXPECT_EQ (menu[3].text, "Dismiss this version");
    EXPECT_TRUE (menu[4].separator);
    EXPECT_EQ (menu[5].text, "INPUT CALIBRATION") << "the rest of the menu follows unchanged";
}

TEST_F (UpdateNoticeTest, AnOlderOrEqualVersionShowsNothing)
{
    for (const auto* offered : { "1.0.0", "1.0", "0.9.12", "1.0.0.0" })
    {
        SCOPED_TRACE (offered);
        // This also empties checkedAt. The clock stands still between passes, so a check time left
        // from the previous pass would keep the next editor from asking the server.
        clearStoredResults();
        serve (offered);
        openEditor();

        EXPECT_EQ (stored ("latest"), offered) << "the check ran and stored its answer";
        EXPECT_FALSE (markShown());
        EXPECT_EQ (optionsMenu().front().text, "INPUT CALIBRATION");
        // openEditor builds the new editor before its assignment destroys the old one, so without
        // this two editors would briefly share the processor.
        editor.reset();
    }
}

TEST_F (UpdateNoticeTest, ADismissedVersionStaysGoneUntilANewerOneIsOffered)
{
    openEditor();
    ASSERT_TRUE (markShown());
    // entryNamed returns a pointer into this vector, so the vector needs a name that outlives the
    // use of the item.
    const auto shown = optionsMenu();
    const auto* dismissItem = entryNamed (shown, "Dismiss this version");
    ASSERT_NE (dismissItem, nullptr);
    dismissItem->action();

    EXPECT_EQ (stored ("dismissed"), "1.2.0");
    EXPECT_FALSE (markShown()) << "the mark goes at once";
    EXPECT_EQ (optionsMenu().front().text, "INPUT CALIBRATION");

    // A new editor on a new Checker, as after a restart: the result and its dismissal come from the file.
    editor.reset();
    // shared() hands back the existing Checker as long as something holds it, so the fixture's
    // pointer has to go before holdChecker can get a new one.
    checker.reset();
    holdChecker();
    {
        // Read through an object of its own and not through the fixture's settings, to see what
        // was really written.
        plexa4::ui::detail::SharedSettingsFile fromDisk;
        EXPECT_EQ (fromDisk.getValue (key ("dismissed")).value_or ("<absent>"), "1.2.0");
    }
    openEditor();
    EXPECT_EQ (server.requestCount(), 1u) << "the day's check is done";
    EXPECT_FALSE (markShown());
    EXPECT_EQ (optionsMenu().front().text, "INPUT CALIBRATION");

    // A day later the service offers a newer version: the dismissal was of 1.2.0 only.
    editor.reset();
    // Exactly 24 hours is enough for the next check to be due: the request count goes from 1 to 2.
    wallMs += oneDayMs;
    serve ("1.3.0");
    openEditor();
    EXPECT_EQ (server.requestCount(), 2u);
    EXPECT_TRUE (markShown());
    EXPECT_EQ (optionsMenu().front().text, "NEW VERSION 1.3.0");
}

TEST_F (UpdateNoticeTest, TheDownloadItemHandsXdgOpenExactlyTheStoredAddress)
{
    // A shell would cut this address at the '&', the ';' or the '|'.
    serve ("1.2.0", "https://tarnel.example/get?file=pruma.tar.gz&from=menu;x=(1)|y");
    openEditor();
    const auto address = stored ("download");
    ASSERT_EQ (address, "https://tarnel.example/get?file=pruma.tar.gz&from=menu;x=(1)|y");

    // Has to exist before the item's action runs, since its constructor is what changes PATH.
    FakeXdgOpen xdgOpen;
    const auto menu = optionsMenu();
    const auto* item = entryNamed (menu, "Download 1.2.0" + ellipsis);
    ASSERT_NE (item, nullptr);
    item->action();

    const auto arguments = xdgOpen.waitForArguments();
    ASSERT_EQ (arguments.size(), 2) << arguments.joinIntoString ("\n");
    EXPECT_EQ (arguments[0], "1") << "one argument";
    EXPECT_EQ (arguments[1], address);
}

TEST_F (UpdateNoticeTest, OnlyHttpsAddressesAreOpened)
{
    openEditor();
    FakeXdgOpen xdgOpen;
    auto& notice = editor->getUpdateNotice();
    // Other schemes, command substitution and a leading dash are refused. Brackets alone are not
    // the reason: the test above opens an address with (1) in it.
    for (const auto* address : { "http://tarnel.example/pruma", "file:///etc/passwd", "https://tarnel.example/$(id)",
                                 "https://tarnel.example/`id`", "-https://tarnel.example/", "javascript:alert(1)", "" })
        EXPECT_FALSE (notice.openAddress (address)) << address;
    // That nothing was launched shows only by waiting, and the whole limit is spent, hence the
    // short one. This comes before the accepted address, whose record would stay in the folder.
    EXPECT_TRUE (xdgOpen.waitForArguments (std::chrono::milliseconds (300)).isEmpty());

    EXPECT_TRUE (notice.openAddress ("https://tarnel.example/pruma"));
    EXPECT_EQ (xdgOpen.waitForArguments(), juce::StringArray ({ "1", "https://tarnel.example/pruma" }));
}

TEST_F (UpdateNoticeTest, MenuItemsDoNothingOnceTheEditorIsGone)
{
    openEditor();
    // The entries hold copies of the actions, so they can still be called after the editor they
    // came from is destroyed.
    const auto menu = optionsMenu();
    editor.reset();

    FakeXdgOpen xdgOpen;
    for (const auto& entry : menu)
        if (entry.text.startsWith ("Download") || entry.text == whatsNew || entry.text == "Dismiss this version")
            entry.action();

    EXPECT_EQ (stored ("dismissed"), "");
    EXPECT_TRUE (xdgOpen.waitForArguments (std::chrono::milliseconds (300)).isEmpty());
}

TEST_F (UpdateNoticeTest, ACheckThatEndsAfterTheEditorIsGoneReachesNobody)
{
    // The reply comes late; the editor closes while the request runs.
    tarnel::test::LocalHttpServer slow (
        [] (const tarnel::test::HttpRequest&)
        {
            // Long enough for the editor to be built, seen checking and destroyed before the reply
            // arrives.
            std::this_thread::sleep_for (std::chrono::milliseconds (300));
            return tarnel::test::HttpReply::withBody (200, replyNaming ("1.2.0", defaultDownload));
        });
    pruma::ui::UpdateNotice::setEndpointForTests (juce::String (slow.url()));
    // Built directly, because openEditor would wait for the check to end and leave nothing running
    // to close the editor on.
    editor = std::make_unique<PrumaAudioProcessorEditor> (processor);
    ASSERT_TRUE (checker->isChecking());
    editor.reset();

    ASSERT_TRUE (waitUntilIdle());
    EXPECT_EQ (stored ("latest"), "1.2.0") << "the result is kept for the next editor";

    openEditor();
    EXPECT_TRUE (markShown());
}

TEST_F (UpdateNoticeTest, ChecksOffMeansNoRequestAndNoNotice)
{
    struct Case
    {
        const char* name;
        bool settingOn, variableSet;
    };
    for (const auto& c : { Case { "setting off", false, false }, Case { "TARNEL_NO_UPDATE_CHECK set", true, true },
                           Case { "TARNEL_NO_UPDATE_CHECK empty, setting off", false, true } })
    {
        SCOPED_TRACE (c.name);
        // A newer version already known from an earlier run.
        clearStoredResults();
        juce::NamedValueSet known;
        known.set (key ("latest"), "1.2.0");
        known.set (key ("download"), defaultDownload);
        // Two days old, so a check is due and only the switch under test can hold it back.
        known.set (key ("checkedAt"), juce::String (wallMs.load() - 2 * oneDayMs));
        ASSERT_TRUE (settings.setValues (known));
        checker.reset();
        holdChecker();

        ASSERT_TRUE (settings.setValue (plexa4::ui::SharedSettings::checkForUpdatesKey, c.settingOn));
        // settingOn also picks the variable's value: "1" in the second case, where the variable
        // alone has to stop the check, and empty in the third, where the setting does.
        if (c.variableSet)
            ::setenv (tarnel::test::ScopedUpdateChecksAllowed::name, c.settingOn ? "1" : "", 1);
        // Not through openEditor: it waits until the Checker is idle, which would hide a check
        // that had started.
        editor = std::make_unique<PrumaAudioProcessorEditor> (processor);
        EXPECT_FALSE (checker->isChecking());
        editor->getUpdateNotice().checkNow();
        EXPECT_FALSE (checker->isChecking());

        EXPECT_FALSE (markShown());
        EXPECT_EQ (optionsMenu().front().text, "INPUT CALIBRATION");
        editor.reset();
        ::unsetenv (tarnel::test::ScopedUpdateChecksAllowed::name);
    }
    // The server is shared by all three cases, so this covers their total.
    EXPECT_EQ (server.requestCount(), 0u);
}

TEST_F (UpdateNoticeTest, TurningChecksOffHidesAShownNotice)
{
    openEditor();
    ASSERT_TRUE (markShown());

    const auto menu = optionsMenu();
    const auto* item = entryNamed (menu, "Check for updates");
    ASSERT_NE (item, nullptr);
    item->action();
    // The fallback is true, so a missing entry fails here and cannot pass for a stored "off".
    ASSERT_FALSE (settings.getBool (plexa4::ui::SharedSettings::checkForUpdatesKey, true));

    // The order matters: the mark is brought up to date by building the menu, so it is read
    // afterwards.
    EXPECT_EQ (optionsMenu().front().text, "INPUT CALIBRATION");
    EXPECT_FALSE (markShown()) << "building the menu puts the mark right too";
}
} // namespace
