#include "editor/widgets/FacePainter.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <benchmark/benchmark.h>

#include <cmath>

// The editor face: rendering it is the cost of a cache rebuild (new size or display scale); drawing
// the cached image is what every other editor paint costs.
namespace
{
juce::Image freshFace (int width, int height, float scale)
{
    return juce::Image (juce::Image::RGB, static_cast<int> (std::ceil (static_cast<float> (width) * scale)),
                        static_cast<int> (std::ceil (static_cast<float> (height) * scale)), true,
                        juce::NativeImageType());
}

// Args: width, height, display scale in percent.
void renderFace (benchmark::State& state)
{
    const auto width = static_cast<int> (state.range (0)), height = static_cast<int> (state.range (1));
    const auto scale = static_cast<float> (state.range (2)) / 100.0f;
    for (auto _ : state)
    {
        auto face = freshFace (width, height, scale);
        juce::Graphics g (face);
        g.addTransform (juce::AffineTransform::scale (scale));
        pruma::ui::paintFace (g, width, height);
        benchmark::DoNotOptimize (face.getPixelData());
    }
}

// The cached face drawn 1 : 1 into a window-sized image, as the editor's paint does.
void drawCachedFace (benchmark::State& state)
{
    const auto width = static_cast<int> (state.range (0)), height = static_cast<int> (state.range (1));
    const auto scale = static_cast<float> (state.range (2)) / 100.0f;
    auto face = freshFace (width, height, scale);
    {
        juce::Graphics g (face);
        g.addTransform (juce::AffineTransform::scale (scale));
        pruma::ui::paintFace (g, width, height);
    }
    auto window = freshFace (width, height, scale);
    for (auto _ : state)
    {
        juce::Graphics g (window);
        g.addTransform (juce::AffineTransform::scale (scale));
        g.drawImageTransformed (face, juce::AffineTransform::scale (1.0f / scale));
        benchmark::DoNotOptimize (window.getPixelData());
    }
}

void faceSizes (benchmark::internal::Benchmark* b)
{
    for (const auto& [w, h] : { std::pair<int, int> { 720, 440 }, { 1152, 704 } })
        for (const auto percent : { 100, 200 })
            b->Args ({ w, h, percent });
    b->Unit (benchmark::kMillisecond);
}

BENCHMARK (renderFace)->Apply (faceSizes);
BENCHMARK (drawCachedFace)->Apply (faceSizes);
} // namespace

int main (int argc, char** argv)
{
    // Fonts and the image cache need JUCE started.
    juce::ScopedJuceInitialiser_GUI juce;
    benchmark::Initialize (&argc, argv);
    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
