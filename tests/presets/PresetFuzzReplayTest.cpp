/*
 * Replays stored fuzzer inputs as ordinary tests, so an input that once broke the reader stays
 * covered without running a fuzzer. The first test hands each file's raw bytes to the fuzzer's own
 * check, which answers with an empty string when nothing is wrong. The second turns three named
 * seeds into preset text and parses it.
 */
#include "fuzz/PresetFuzzEntry.h"

#include "PresetTestSupport.h"
#include "presets/PresetText.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// The fuzzer's seeds and every input it ever broke the reader with, replayed on each test run.
TEST (PresetFuzzInputs, KeptInputsHoldEveryPromise)
{
    int inputs = 0;
    for (const char* sub : { "corpus", "regressions" })
    {
        for (const auto& entry :
             std::filesystem::directory_iterator (std::filesystem::path (TARNEL_FUZZ_INPUTS_DIR) / sub))
        {
            const auto bytes = tarnel::test::readBytes (entry.path());
            const auto* data = reinterpret_cast<const std::uint8_t*> (bytes.data());
            EXPECT_EQ (tarnel::test::checkPresetFuzzInput (data, bytes.size()), "") << entry.path();
            ++inputs;
        }
    }
    // A floor on the count over both folders, so that empty ones cannot pass by checking nothing.
    EXPECT_GE (inputs, 4);
}

TEST (PresetFuzzInputs, RehashModeMakesTheSeedsValidPresets)
{
    for (const char* seed : { "rehashed-one-param", "rehashed-full", "rehashed-empty" })
    {
        const auto bytes = tarnel::test::readBytes (std::filesystem::path (TARNEL_FUZZ_INPUTS_DIR) / "corpus" / seed);
        const auto text =
            tarnel::test::presetTextFromFuzzInput (reinterpret_cast<const std::uint8_t*> (bytes.data()), bytes.size());
        tarnel::presets::PresetData preset;
        const auto status = tarnel::presets::parsePresetText (text, "Prm1", preset);
        EXPECT_EQ (status.code, 0) << seed << ": " << status.message;
    }
}
} // namespace
