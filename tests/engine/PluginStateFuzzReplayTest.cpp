/*
 * Runs each file of the corpus directory through the fuzzer's own check, with a new processor per
 * file, and shows on one literal text how raw fuzz input becomes a state blob that the processor
 * accepts.
 */
#include "fuzz/StateFuzzEntry.h"

#include "engine/PrumaAudioProcessor.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace
{
// The state fuzzer's seeds, the inputs of every fault found in the state reader, replayed on each run.
TEST (PluginStateFuzzInputs, KeptInputsHoldEveryPromise)
{
    int inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator (PRUMA_STATE_FUZZ_CORPUS))
    {
        juce::MemoryBlock bytes;
        ASSERT_TRUE (juce::File (entry.path().string()).loadFileAsData (bytes));
        PrumaAudioProcessor processor;
        // An empty result means success; any other text appears in the failure message beside the
        // path.
        EXPECT_EQ (pruma::test::checkStateFuzzInput (processor, static_cast<const std::uint8_t*> (bytes.getData()),
                                                     bytes.getSize()),
                   "")
            << entry.path();
        ++inputs;
    }
    // Keeps the test from passing on an empty directory, where the loop would check nothing.
    EXPECT_GE (inputs, 10);
}

TEST (PluginStateFuzzInputs, TextInputsAreWrappedAsAHostWould)
{
    const std::string text = R"(<PRUMA stateVersion="1" editorW="300" editorH="200"/>)";
    const auto blob =
        pruma::test::stateBlobFromFuzzInput (reinterpret_cast<const std::uint8_t*> (text.data()), text.size());
    PrumaAudioProcessor processor;
    processor.setStateInformation (blob.data(), static_cast<int> (blob.size()));
    EXPECT_EQ (processor.stateRestoreCount.load(), 1);
    EXPECT_EQ (processor.editorWidth.load(), 300);
}
} // namespace
