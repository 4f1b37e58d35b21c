// libFuzzer entry for the plug-in state; built with clang by pruma_add_fuzzer.
#include "StateFuzzEntry.h"

#include "engine/PrumaAudioProcessor.h"

#include <cstdio>
#include <cstdlib>

namespace
{
PrumaAudioProcessor* processor = nullptr;
}

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    juce::MessageManager::getInstance();
    processor = new PrumaAudioProcessor(); // lives to the end: one processor takes every input in turn
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, std::size_t size)
{
    const auto problem = pruma::test::checkStateFuzzInput (*processor, data, size);
    if (! problem.empty())
    {
        std::fprintf (stderr, "%s\n", problem.c_str());
        std::abort();
    }
    return 0;
}
