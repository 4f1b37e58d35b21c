// The plug-in's own editor as a host sees it: opened through the built VST3's view, resized by the host and
// closed, while another thread keeps the audio running.
#include "HostedBuild.h"

#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <thread>

namespace
{
using pruma::test::Format;
using pruma::test::HostedBuild;

constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** Plays blocks of a sine through the plug-in on its own thread, as a host's audio thread does. */
class AudioRunner
{
public:
    // The processor is prepared before the thread starts, so the first processBlock() finds rate
    // and block size set. The thread starts in the constructor body, when the atomics declared
    // after it are already initialised.
    explicit AudioRunner (juce::AudioProcessor& p) : processor (p)
    {
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
        thread = std::thread ([this] { run(); });
    }
    ~AudioRunner()
    {
        // The order matters: the flag ends the loop, join() waits for the block in progress, and
        // only then can resources be released without a block using them.
        stop = true;
        thread.join();
        processor.releaseResources();
    }

    // Both counters are atomic because the test thread reads them while run() is still counting.
    [[nodiscard]] long blocks() const noexcept { return blocksDone.load(); }
    [[nodiscard]] long nonFinite() const noexcept { return nonFiniteSamples.load(); }

private:
    void run()
    {
        // processBlock() works in place, so one buffer needs enough channels for the larger of the
        // two sides.
        juce::AudioBuffer<float> buffer (
            std::max (processor.getTotalNumInputChannels(), processor.getTotalNumOutputChannels()), blockSize);
        juce::MidiBuffer midi;
        double phase = 0.0;
        while (! stop)
        {
            // The buffer is filled again for each block because processBlock() has replaced the
            // sine with its output. The phase runs on across blocks, so there is no click; 0.0654
            // rad per sample at 48000 Hz is about 500 Hz.
            for (int i = 0; i < blockSize; ++i, phase += 0.0654)
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.setSample (c, i, static_cast<float> (0.7 * std::sin (phase)));
            processor.processBlock (buffer, midi);
            for (int c = 0; c < buffer.getNumChannels(); ++c)
                for (int i = 0; i < blockSize; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++nonFiniteSamples;
            ++blocksDone;
            std::this_thread::sleep_for (std::chrono::milliseconds (2));
        }
    }

    juce::AudioProcessor& processor;
    std::thread thread;
    std::atomic<bool> stop { false };
    std::atomic<long> blocksDone { 0 }, nonFiniteSamples { 0 };
};

using pruma::test::pump;

/** Takes what the process writes to its standard error while it lives. The plug-in's own copy of JUCE
    has no logger of ours: its assertions go there. */
class StandardErrorCapture
{
public:
    StandardErrorCapture()
    {
        std::cerr.flush();
        std::fflush (stderr);
        saved = ::dup (STDERR_FILENO);
        file = ::open (path.getFullPathName().toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (saved >= 0 && file >= 0)
            ::dup2 (file, STDERR_FILENO);
    }
    ~StandardErrorCapture() { (void) finish(); }

    StandardErrorCapture (const StandardErrorCapture&) = delete;
    StandardErrorCapture& operator= (const StandardErrorCapture&) = delete;

    /** Gives standard error back, passes on what was written to it, and returns that text. */
    juce::String finish()
    {
        if (saved < 0)
            return text;
        std::cerr.flush();
        std::fflush (stderr);
        ::dup2 (saved, STDERR_FILENO);
        ::close (saved);
        saved = -1;
        if (file >= 0)
            ::close (file);
        text = path.loadFileAsString();
        path.deleteFile();
        std::cerr << text;
        return text;
    }

private:
    juce::TemporaryFile temporary { ".stderr" };
    juce::File path { temporary.getFile() };
    int saved = -1, file = -1;
    juce::String text;
};

TEST (HostedVST3Editor, OpensAtItsSizeKeepsItsLimitsAndAspectWhenTheHostResizesAndClosesWhileAudioRuns)
{
    HostedBuild build;
    ASSERT_TRUE (build.load (Format::vst3, sampleRate, blockSize)) << build.error;
    auto& plugin = *build.instance;
    ASSERT_TRUE (plugin.hasEditor());

    AudioRunner audio (plugin);

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditor());
    ASSERT_NE (editor, nullptr);
    editor->setTopLeftPosition (20, 20);
    editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    editor->setVisible (true);
    pump (300);

    EXPECT_EQ (editor->getWidth(), 720);
    EXPECT_EQ (editor->getHeight(), 440);

    struct Case
    {
        int width, height;
        int minWidth, maxWidth;
    };
    // The host asks; the plug-in's limits and its 720 : 440 aspect decide.
    for (const auto& c : { Case { 1152, 704, 1152, 1152 }, Case { 2000, 900, 600, 1152 }, Case { 300, 200, 600, 601 },
                           Case { 900, 550, 880, 920 }, Case { 720, 440, 720, 720 } })
    {
        editor->setSize (c.width, c.height);
        pump (150);
        const auto w = editor->getWidth(), h = editor->getHeight();
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + " gave " + juce::String (w) + " x "
                      + juce::String (h));
        EXPECT_GE (w, c.minWidth);
        EXPECT_LE (w, c.maxWidth);
        EXPECT_GE (h, 367);
        EXPECT_LE (h, 704);
        EXPECT_NEAR (static_cast<double> (w) / static_cast<double> (h), 720.0 / 440.0, 0.01);
    }

    const auto blocksBefore = audio.blocks();
    editor->removeFromDesktop();
    editor.reset();
    pump (100);
    EXPECT_GT (audio.blocks(), blocksBefore) << "audio kept running around the close";
    EXPECT_EQ (audio.nonFinite(), 0);

    // The editor opens again on the same instance, at the size the host left it.
    std::unique_ptr<juce::AudioProcessorEditor> again (plugin.createEditor());
    ASSERT_NE (again, nullptr);
    again->addToDesktop (juce::ComponentPeer::windowIsTemporary);
    again->setVisible (true);
    pump (200);
    EXPECT_EQ (again->getWidth(), 720);
    again->removeFromDesktop();
    again.reset();
}

// A host that shows the editor once and then unloads the plug-in: the plug-in's copy of JUCE shuts down
// on the host's thread, and nothing of the editor's may still run there (a cache's timer did).
TEST (HostedVST3Editor, OpeningClosingAndUnloadingLogsNoAssertion)
{
    StandardErrorCapture capture;
    {
        HostedBuild build;
        ASSERT_TRUE (build.load (Format::vst3, sampleRate, blockSize)) << build.error;
        std::unique_ptr<juce::AudioProcessorEditor> editor (build.instance->createEditor());
        ASSERT_NE (editor, nullptr);
        editor->addToDesktop (juce::ComponentPeer::windowIsTemporary);
        editor->setVisible (true);
        pump (300);
        editor->removeFromDesktop();
        editor.reset();
        pump (100);
    }
    const auto logged = capture.finish();
    EXPECT_FALSE (logged.contains ("JUCE Assertion failure")) << logged;
}
} // namespace
