#pragma once

#include <juce_core/juce_core.h>

namespace pruma::test
{
/** The fresh folder that HOME and the XDG folders point at for this test run (created by the test main). */
juce::File sandboxHome();

/** Counts jassert failures seen so far; a test that expects an assertion reads it before and after.
    Every unexpected assertion already fails the running test. */
int assertionCount() noexcept;

/** Within its lifetime assertions are counted but do not fail the test: for tests that feed JUCE
    deliberately bad input. */
class ScopedExpectedAssertions
{
public:
    ScopedExpectedAssertions();
    ~ScopedExpectedAssertions();
    ScopedExpectedAssertions (const ScopedExpectedAssertions&) = delete;
    ScopedExpectedAssertions& operator= (const ScopedExpectedAssertions&) = delete;
};
} // namespace pruma::test
