// libFuzzer entry for the preset reader; built with clang by pruma_add_fuzzer.
#include "fuzz/PresetFuzzEntry.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto problem = tarnel::test::checkPresetFuzzInput (data, size);
    if (! problem.empty())
    {
        std::fprintf (stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
