#include "fuzz/SettingsFuzzEntry.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// The settings fuzzer's seeds, the inputs of every fault found in the settings reader, replayed on each run.
TEST (SettingsFuzzInputs, KeptInputsHoldEveryPromise)
{
    const auto scratch = pruma::test::sandboxHome().getChildFile ("settings-fuzz-replay.settings");
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator (PLEXA4_SETTINGS_FUZZ_CORPUS))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (entry.path().string()).loadFileAsData (bytes));
        EXPECT_EQ (plexa4::test::checkSettingsFuzzInput (scratch, static_cast<const std::uint8_t*> (bytes.getData()),
                                                         bytes.getSize()),
                   "")
            << entry.path();
        ++inputs;
    }
    EXPECT_GE (inputs, 10);
}
} // namespace
