// libFuzzer entry for the shared settings file's reader; built with clang by pruma_add_fuzzer.
#include "SettingsFuzzEntry.h"

#include <cstdio>
#include <cstdlib>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    static const auto scratch = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                    .getChildFile ("plexa4-settings-fuzz-" + juce::String (::getpid()) + ".settings");
    const auto problem = plexa4::test::checkSettingsFuzzInput (scratch, data, size);
    if (! problem.empty())
    {
        std::fprintf (stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
