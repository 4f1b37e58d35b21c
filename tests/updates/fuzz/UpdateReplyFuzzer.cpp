// libFuzzer entry for the update reply: the body's way through the UTF-8 and hazard checks, JUCE's
// JSON parser and the field reader.
#include "UpdateReplyFuzzEntry.h"

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

namespace
{
// JUCE's assertions (logged in this build) mean its parser met a state it does not expect: a finding.
class AbortOnAssertion final : public juce::Logger
{
    void logMessage (const juce::String& message) override
    {
        std::fprintf (stderr, "%s\n", message.toRawUTF8());
        if (message.startsWith ("JUCE Assertion failure"))
            std::abort();
    }
};
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    // Never destroyed: JUCE asserts when the current logger dies, and this one stays current to the end.
    static auto* logger = new AbortOnAssertion();
    juce::Logger::setCurrentLogger (logger);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto problem = tarnel::test::checkUpdateReplyFuzzInput (data, size);
    if (! problem.empty())
    {
        std::fprintf (stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
