#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <ostream>
#include <string>

#include <sys/syscall.h>
#include <unistd.h>

namespace
{
std::atomic<int> closesOfNothing { 0 };
} // namespace

// Every close() made by code linked into this test, JUCE's included, comes here. In one thread, closing a
// descriptor twice shows as EBADF; with other threads about, the second close takes whatever descriptor
// was given that number in between.
extern "C" int close (int fd)
{
    const auto result = static_cast<int> (::syscall (SYS_close, fd));
    if (result != 0 && errno == EBADF)
        ++closesOfNothing;
    return result;
}

namespace
{
int openDescriptors() { return juce::File ("/proc/self/fd").getNumberOfChildFiles (juce::File::findFiles); }

struct Run
{
    const char* name;
    bool readOutput;
};

void PrintTo (const Run& run, std::ostream* os) { *os << run.name; }

class ChildProcessPipe : public ::testing::TestWithParam<Run>
{
};

TEST_P (ChildProcessPipe, IsClosedOnceAndNotLeft)
{
    const auto closesBefore = closesOfNothing.load();
    const auto openBefore = openDescriptors();
    {
        juce::ChildProcess child;
        ASSERT_TRUE (child.start (juce::StringArray { "/bin/echo", "hello" }));
        if (GetParam().readOutput)
        {
            EXPECT_EQ (child.readAllProcessOutput().trim(), "hello");
        }
        ASSERT_TRUE (child.waitForProcessToFinish (10000));
    }
    EXPECT_EQ (closesOfNothing.load(), closesBefore) << "a descriptor was closed that was no longer open";
    EXPECT_EQ (openDescriptors(), openBefore) << "the pipe was left open";
}

INSTANTIATE_TEST_SUITE_P (Output, ChildProcessPipe, ::testing::Values (Run { "read", true }, Run { "notRead", false }),
                          [] (const auto& run) { return std::string (run.param.name); });
} // namespace
