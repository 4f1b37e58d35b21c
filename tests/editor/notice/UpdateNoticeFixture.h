#pragma once

#include "../EditorTestSupport.h"
#include "updates/CheckerFixture.h"

#include "editor/UpdateNotice.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace pruma::test
{
/** The options menu's entries as a user reads them: section headers, items and separators. */
struct MenuEntry
{
    juce::String text;
    bool header = false, separator = false;
    std::function<void()> action;
};

inline std::vector<MenuEntry> entriesOf (const juce::PopupMenu& menu)
{
    std::vector<MenuEntry> entries;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        entries.push_back ({ item.text, item.isSectionHeader, item.isSeparator, item.action });
    }
    return entries;
}

inline const MenuEntry* entryNamed (const std::vector<MenuEntry>& entries, const juce::String& text)
{
    for (const auto& entry : entries)
        if (entry.text == text)
            return &entry;
    return nullptr;
}

/** A stand-in xdg-open first on PATH: it writes its argument count and then each argument on a line
    of its own to `record`. PATH is put back at the end. */
class FakeXdgOpen
{
public:
    FakeXdgOpen()
    {
        // Inside this process's own home: test processes run side by side, and a name picked in the shared
        // temp folder can be picked by two of them before either creates it.
        folder = sandboxHome().getNonexistentChildFile ("fake-xdg-open", "", false);
        (void) folder.createDirectory();
        record = folder.getChildFile ("arguments.txt");
        const auto script = folder.getChildFile ("xdg-open");
        (void) script.replaceWithText (
            "#!/bin/sh\n{ echo \"$#\"; for a in \"$@\"; do printf '%s\\n' \"$a\"; done; } > \""
                + record.getFullPathName() + ".part\"\nmv \"" + record.getFullPathName() + ".part\" \""
                + record.getFullPathName() + "\"\n",
            false, false, "\n");
        (void) script.setExecutePermission (true);
        if (const auto* path = std::getenv ("PATH"))
            savedPath = path;
        ::setenv ("PATH", (folder.getFullPathName().toStdString() + ":" + savedPath).c_str(), 1);
    }

    ~FakeXdgOpen()
    {
        ::setenv ("PATH", savedPath.c_str(), 1);
        (void) folder.deleteRecursively();
    }

    /** The recorded lines once the stand-in has run, waiting up to `limit`; empty when it never ran. */
    [[nodiscard]] juce::StringArray waitForArguments (std::chrono::milliseconds limit = std::chrono::seconds (5)) const
    {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (! record.existsAsFile() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for (std::chrono::milliseconds (5));
        juce::StringArray lines;
        if (record.existsAsFile())
            lines.addLines (record.loadFileAsString().trimEnd());
        return lines;
    }

    juce::File folder, record;

    FakeXdgOpen (const FakeXdgOpen&) = delete;
    FakeXdgOpen& operator= (const FakeXdgOpen&) = delete;

private:
    std::string savedPath;
};

/** The update service of these tests: a loopback server whose reply names `latest`, and an editor on
    it. The fixture holds the process's Checker from before the first editor, with plain HTTP to the
    loopback server and its clocks under the test's control, and wipes the build's stored results,
    so every test starts as a first run. */
class UpdateNoticeTest : public ::testing::Test
{
public:
    using Checker = tarnel::updates::Checker;

    void SetUp() override
    {
        clearStoredResults();
        ASSERT_TRUE (settings.setValue (plexa4::ui::SharedSettings::checkForUpdatesKey, true));
        holdChecker();
        ui::UpdateNotice::setEndpointForTests (juce::String (server.url()));
    }

    void TearDown() override
    {
        editor.reset();
        if (checker != nullptr)
        {
            EXPECT_TRUE (waitUntilIdle());
        }
        checker.reset();
        ui::UpdateNotice::setEndpointForTests ({});
    }

    /** Takes the process's Checker (a new one when nothing holds it) with the test switches. */
    void holdChecker()
    {
        checker = Checker::shared();
        Checker::TestSwitches switches;
        switches.allowPlainHttpToLoopback = true;
        switches.wallClock = [this] { return wallMs.load(); };
        checker->setTestSwitches (std::move (switches));
    }

    void clearStoredResults()
    {
        juce::NamedValueSet batch;
        for (const auto* name : { "latest", "page", "download", "checkedAt", "dismissed" })
            batch.set (key (name), juce::String());
        ASSERT_TRUE (settings.setValues (batch));
    }

    /** Opens an editor (the editor's first check starts here) and waits for that check to end. */
    void openEditor()
    {
        editor = std::make_unique<PrumaAudioProcessorEditor> (processor);
        ASSERT_TRUE (waitUntilIdle());
    }

    [[nodiscard]] bool waitUntilIdle (std::chrono::milliseconds limit = std::chrono::seconds (10)) const
    {
        // Its change message is what the notice listens for.
        return tarnel::test::waitUntilCheckerIdle (*checker, limit);
    }

    [[nodiscard]] std::vector<MenuEntry> optionsMenu() const { return entriesOf (editor->buildOptionsMenu()); }
    [[nodiscard]] bool markShown() const { return editor->getOptionsButton().hasNoticeMark(); }

    [[nodiscard]] static juce::String key (const juce::String& name) { return "updates.Prm1." + name; }
    [[nodiscard]] juce::String stored (const juce::String& name) const
    {
        return settings.getString (key (name), "<absent>");
    }

    static std::string replyNaming (const std::string& version, const std::string& address)
    {
        return R"({"latest":")" + version + R"(","page":"https://tarnel.example/pruma/)" + version
               + R"(","download":{"linux":")" + address + R"("}})";
    }

    static constexpr juce::int64 oneDayMs = 86400000;

    tarnel::test::ScopedUpdateChecksAllowed checksAllowed;
    plexa4::ui::SharedSettings settings;
    /** What the server names from now on. */
    void serve (const std::string& newLatest, const std::string& newDownload = defaultDownload)
    {
        const std::lock_guard<std::mutex> lock (replyLock);
        latest = newLatest;
        download = newDownload;
    }

    static constexpr const char* defaultDownload = "https://tarnel.example/get?file=pruma.tar.gz&from=menu";

    std::mutex replyLock;
    std::string latest = "1.2.0";
    std::string download = defaultDownload;
    tarnel::test::LocalHttpServer server { [this] (const tarnel::test::HttpRequest&)
                                           {
                                               const std::lock_guard<std::mutex> lock (replyLock);
                                               return tarnel::test::HttpReply::withBody (
                                                   200, replyNaming (latest, download));
                                           } };
    std::atomic<juce::int64> wallMs { juce::Time::currentTimeMillis() };
    std::shared_ptr<Checker> checker;
    PrumaAudioProcessor processor;
    std::unique_ptr<PrumaAudioProcessorEditor> editor;
};
} // namespace pruma::test
