#include "editor/PrumaAudioProcessorEditor.h"
#include "editor/widgets/WidgetTestSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

// The editor's steady cost: what one display frame costs with audio playing. A frame runs animateFrame and
// then repaints the ring and the readout when their shown state moved; everything else is the cached face.
namespace
{
struct EditorOnDesk
{
    explicit EditorOnDesk (int width) { editor.setSize (width, juce::roundToInt (width * 440.0 / 720.0)); }
    PrumaAudioProcessor processor;
    PrumaAudioProcessorEditor editor { processor };
};

juce::Image makeTarget (const juce::Component& c, float scale)
{
    return { juce::Image::RGB, juce::roundToInt (static_cast<float> (c.getWidth()) * scale),
             juce::roundToInt (static_cast<float> (c.getHeight()) * scale), true, juce::NativeImageType() };
}

void paintInto (juce::Image& target, juce::Component& c, float scale, juce::Rectangle<int> area)
{
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.reduceClipRegion (area);
    c.paintEntireComponent (g, false);
}

// Args: editor width, display scale x 100.
void editorPaintCached (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EditorOnDesk desk (static_cast<int> (state.range (0)));
    const auto scale = static_cast<float> (state.range (1)) / 100.0f;
    auto target = makeTarget (desk.editor, scale);
    paintInto (target, desk.editor, scale, desk.editor.getLocalBounds()); // builds the face once
    for (auto _ : state)
        paintInto (target, desk.editor, scale, desk.editor.getLocalBounds());
    state.counters["faceBuilds"] = desk.editor.getFaceBuildCount();
}

void faceRebuild (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EditorOnDesk desk (static_cast<int> (state.range (0)));
    const auto scale = static_cast<float> (state.range (1)) / 100.0f;
    auto target = makeTarget (desk.editor, scale);
    for (auto _ : state)
    {
        desk.editor.resized(); // drops the face
        paintInto (target, desk.editor, scale, { 0, 0, 1, 1 });
    }
}

// One accepted frame with audio playing, then what a peer repaints (the ring and the readout) over the
// cached face. Arg 2: 0 = music-like, the ring trembling between neighbouring levels and the readout's
// tenths moving every frame; 1 = the worst case, the ring sweeping through all 21 levels; 2 = the ring
// steady, only the readout moving.
void animatedFrame (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EditorOnDesk desk (static_cast<int> (state.range (0)));
    const auto scale = static_cast<float> (state.range (1)) / 100.0f;
    const auto mode = state.range (2);
    const bool sweeping = mode == 1;
    auto target = makeTarget (desk.editor, scale);
    paintInto (target, desk.editor, scale, desk.editor.getLocalBounds());

    double now = 1.0;
    int frame = 0, lastLevel = -1;
    for (auto _ : state)
    {
        ++frame;
        const auto phase = static_cast<float> (frame % 64) / 64.0f;
        if (sweeping)
            desk.processor.heat = phase < 0.5f ? 0.5f : 0.0f;
        else if (mode == 0)
            desk.processor.heat = (frame & 1) != 0 ? 0.03f : 0.02f;
        else
            desk.processor.heat = 0.025f;
        desk.processor.inputPeakHold.raise (0.3f + 0.2f * phase);
        desk.processor.outputPeakHold.raise (0.25f + 0.2f * phase);
        desk.editor.animateFrame (now += 0.0126);
        const auto level = desk.editor.getCoalRing().level;
        if (level != lastLevel)
            paintInto (target, desk.editor, scale, desk.editor.getCoalRing().getBounds());
        lastLevel = level;
        paintInto (target, desk.editor, scale, desk.editor.getReadout().getBounds());
    }
    state.counters["ringRenders"] = desk.editor.getCoalRing().getScaledFrames().getRenderCount();
}

// A drum bus on the meters: a hit every 250 ms jumps from -60 dBFS to -3 dBFS (57 dB) and decays with a
// 60 ms time constant; the added harmonics follow the level's square, as a saturator's do.
struct DrumLevel
{
    static constexpr double hitPeriod = 0.25;
    float peakAt (double t) const
    {
        const auto sinceHit = std::fmod (t, hitPeriod);
        return std::max (0.001f, 0.7f * static_cast<float> (std::exp (-sinceHit / 0.06)));
    }
    float heatAt (double t) const
    {
        const auto level = peakAt (t) / 0.7f;
        return 0.3f * level * level;
    }
};

// The display's refresh at 60 Hz with a drum bus playing: each refresh runs animateFrame, then paints what
// was asked to repaint, clipped to it, into a window-sized image, as the peer does. Args: editor width,
// display scale x 100. Counters: repaints and repainted device pixels per second of display time, the
// time per refresh as a share of one core, and the ring frames' pixels held.
void drumFrames (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EditorOnDesk desk (static_cast<int> (state.range (0)));
    const auto scale = static_cast<float> (state.range (1)) / 100.0f;
    auto target = makeTarget (desk.editor, scale);
    target = target.convertedToFormat (juce::Image::ARGB);
    paintInto (target, desk.editor, scale, desk.editor.getLocalBounds());
    desk.editor.setVisible (true);
    auto* recorder = new pruma::test::RepaintRecorder (desk.editor);
    desk.editor.setCachedComponentImage (recorder);

    constexpr double refresh = 1.0 / 60.0;
    const DrumLevel drums;
    double now = 10.0;
    double repaints = 0.0, pixels = 0.0, refreshes = 0.0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state)
    {
        now += refresh;
        refreshes += 1.0;
        // What the audio thread leaves between two refreshes: the blocks' peak, the last block's heat.
        desk.processor.heat = drums.heatAt (now);
        desk.processor.inputPeakHold.raise (std::max (drums.peakAt (now - refresh), drums.peakAt (now)));
        desk.processor.outputPeakHold.raise (std::max (drums.peakAt (now - refresh), drums.peakAt (now)));
        desk.editor.animateFrame (now);
        if (recorder->dirty.isEmpty())
            continue;

        repaints += 1.0;
        for (const auto& r : recorder->dirty)
        {
            const auto d = (r.toFloat() * scale).getSmallestIntegerContainer();
            pixels += static_cast<double> (d.getWidth()) * d.getHeight();
        }
        pruma::test::repaintRegion (target, desk.editor, scale, recorder->dirty);
        recorder->dirty.clear();
    }
    const auto seconds = refreshes * refresh;
    state.counters["repaints/s"] = repaints / seconds;
    state.counters["Mpx/s"] = pixels / seconds * 1.0e-6;
    state.counters["ringRenders"] = desk.editor.getCoalRing().getScaledFrames().getRenderCount();
    state.counters["ringMB"] =
        static_cast<double> (desk.editor.getCoalRing().getScaledFrames().getHeldBytes()) * 1.0e-6;
    // The time per refresh as a share of one core at 60 refreshes a second.
    const auto spent = std::chrono::duration<double> (std::chrono::steady_clock::now() - started).count();
    state.counters["core%"] = 100.0 * spent / std::max (refreshes, 1.0) / refresh;
}

void animateFrameOnly (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI juce;
    EditorOnDesk desk (720);
    double now = 1.0;
    int frame = 0;
    for (auto _ : state)
    {
        const auto phase = static_cast<float> (frame++ % 64) / 64.0f;
        desk.processor.heat = phase < 0.5f ? 0.5f : 0.0f;
        desk.processor.inputPeakHold.raise (0.1f + phase);
        desk.editor.animateFrame (now += 0.0126);
    }
}
} // namespace

BENCHMARK (editorPaintCached)
    ->Args ({ 720, 100 })
    ->Args ({ 720, 200 })
    ->Args ({ 1152, 100 })
    ->Args ({ 1152, 200 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (faceRebuild)
    ->Args ({ 720, 100 })
    ->Args ({ 720, 200 })
    ->Args ({ 1152, 100 })
    ->Args ({ 1152, 200 })
    ->Unit (benchmark::kMillisecond);
BENCHMARK (animatedFrame)
    ->Args ({ 720, 100, 0 })
    ->Args ({ 1152, 100, 0 })
    ->Args ({ 1152, 200, 0 })
    ->Args ({ 1152, 100, 1 })
    ->Args ({ 720, 100, 2 })
    ->Args ({ 1152, 100, 2 })
    ->Args ({ 1152, 200, 2 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (drumFrames)
    ->Args ({ 720, 100 })
    ->Args ({ 1152, 100 })
    ->Args ({ 720, 200 })
    ->Args ({ 1152, 200 })
    ->Unit (benchmark::kMicrosecond);
BENCHMARK (animateFrameOnly)->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
