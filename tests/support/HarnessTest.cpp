/*
 * Checks the test program's own set-up: user folders lie in the sandbox, and a JUCE assertion
 * fails the running test unless a ScopedExpectedAssertions is alive, in which case it just raises
 * the count.
 */
#include "support/TestSupport.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace
{
TEST (TestHarness, UserFoldersPointIntoTheSandbox)
{
    const auto sandbox = pruma::test::sandboxHome();
    ASSERT_TRUE (sandbox.isDirectory());
    for (const char* variable : { "HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME" })
    {
        const char* value = std::getenv (variable);
        ASSERT_NE (value, nullptr) << variable;
        EXPECT_TRUE (juce::File (value).isAChildOf (sandbox) || juce::File (value) == sandbox) << variable;
    }
    EXPECT_EQ (juce::File::getSpecialLocation (juce::File::userHomeDirectory), sandbox);
}

void failAnAssertion() { jassertfalse; }

TEST (TestHarness, AnAssertionFailsTheRunningTest)
{
    // Catches the failure raised by the assertion, so this test passes only if exactly one arrives
    // with that text.
    EXPECT_NONFATAL_FAILURE (failAnAssertion(), "JUCE Assertion failure");
}

TEST (TestHarness, ExpectedAssertionsAreCountedNotFailed)
{
    const auto before = pruma::test::assertionCount();
    {
        pruma::test::ScopedExpectedAssertions expected;
        failAnAssertion();
    }
    EXPECT_EQ (pruma::test::assertionCount(), before + 1);
}
} // namespace
