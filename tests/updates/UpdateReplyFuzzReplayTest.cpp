#include "fuzz/UpdateReplyFuzzEntry.h"

#include "updates/UpdateReply.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace
{
std::string readBytes (const std::filesystem::path& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// The fuzzer's seeds (the hostile replies it was started from and a few good ones), replayed on
// every test run.
TEST (UpdateReplyFuzzInputs, SeedsHoldEveryPromise)
{
    int inputs = 0, good = 0;
    for (const auto& entry :
         std::filesystem::directory_iterator (std::filesystem::path (TARNEL_UPDATE_FUZZ_INPUTS_DIR) / "corpus"))
    {
        const auto bytes = readBytes (entry.path());
        EXPECT_EQ (tarnel::test::checkUpdateReplyFuzzInput (reinterpret_cast<const std::uint8_t*> (bytes.data()),
                                                            bytes.size()),
                   "")
            << entry.path();
        ++inputs;

        // The good seeds must stay good, or the fuzzer would no longer start from replies that reach
        // the field reader.
        if (entry.path().filename().string().rfind ("good-", 0) == 0)
        {
            const auto text = tarnel::detail::replyText (bytes.data(), bytes.size());
            ASSERT_TRUE (text.has_value()) << entry.path();
            EXPECT_TRUE (tarnel::detail::readReply (*text, "linux").latest.isNotEmpty()) << entry.path();
            ++good;
        }
    }
    EXPECT_GE (inputs, 8);
    EXPECT_GE (good, 3);
}
} // namespace
