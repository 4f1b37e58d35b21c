#include "support/TestSupport.h"

#include <juce_events/juce_events.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <cstdlib>
#include <string>

namespace
{
juce::File sandbox;
std::atomic<int> assertions { 0 };
std::atomic<int> expectedDepth { 0 };

// With JUCE_LOG_ASSERTIONS every jassert reaches the current logger, in Release builds too. Only a build
// with tests sets it, so the plug-in we ship carries no assertions.
static_assert (JUCE_LOG_ASSERTIONS, "tests need JUCE's assertions logged: configure with PRUMA_BUILD_TESTS=ON");

class AssertionLogger final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        if (! message.startsWith ("JUCE Assertion failure"))
            return;

        ++assertions;
        if (expectedDepth.load() == 0)
            ADD_FAILURE() << message;
    }
};

void pointHomeAtSandbox()
{
    char pattern[] = "/tmp/pruma-test-XXXXXX";
    const char* dir = ::mkdtemp (pattern);
    if (dir == nullptr)
        std::abort();

    sandbox = juce::File (juce::CharPointer_UTF8 (dir));
    const auto path = [] (const char* sub) { return sandbox.getChildFile (sub).getFullPathName().toStdString(); };
    sandbox.getChildFile (".config").createDirectory();
    sandbox.getChildFile (".local/share").createDirectory();
    sandbox.getChildFile (".cache").createDirectory();
    ::setenv ("HOME", dir, 1);
    ::setenv ("XDG_CONFIG_HOME", path (".config").c_str(), 1);
    ::setenv ("XDG_DATA_HOME", path (".local/share").c_str(), 1);
    ::setenv ("XDG_CACHE_HOME", path (".cache").c_str(), 1);
    ::setenv ("TARNEL_NO_UPDATE_CHECK", "1", 1);
}
} // namespace

namespace pruma::test
{
juce::File sandboxHome() { return sandbox; }
int assertionCount() noexcept { return assertions.load(); }
ScopedExpectedAssertions::ScopedExpectedAssertions() { ++expectedDepth; }
ScopedExpectedAssertions::~ScopedExpectedAssertions() { --expectedDepth; }
} // namespace pruma::test

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);

    // Discovery (--gtest_list_tests) must not leave sandboxes behind or need a display.
    const bool listingOnly = ::testing::GTEST_FLAG (list_tests);
    if (! listingOnly)
        pointHomeAtSandbox();

    // A window created outside a JUCE application dies on a fresh X server (BadAtom) unless this is set.
    juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase* { return nullptr; };

    // JUCE loads libX11 itself and unloads it before the leak report, which then cannot name libX11's own
    // lasting tables (kept to the end by design) and so cannot suppress them. Held here, they stay named.
    (void) dlopen ("libX11.so.6", RTLD_NOW | RTLD_NODELETE);

    AssertionLogger logger;
    juce::Logger::setCurrentLogger (&logger);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juce;
        result = RUN_ALL_TESTS();
    }

    juce::Logger::setCurrentLogger (nullptr);
    if (! listingOnly && std::getenv ("PRUMA_KEEP_TEST_HOME") == nullptr)
        sandbox.deleteRecursively();
    return result;
}
