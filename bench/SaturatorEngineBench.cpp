#include "engine/dsp/SaturatorEngine.h"

#include <benchmark/benchmark.h>

// Whole stereo blocks at host sizes. Absolute times vary between machines; the figure that matters is
// the engine's cost over the bare oversampling round trip (same stages and filters) at the same rate
// and block size: compare engineBlock with oversamplingRoundTrip.
namespace
{
using Engine = pruma::dsp::SaturatorEngine;

juce::AudioBuffer<float> makeNoise (int samples)
{
    juce::Random random (17);
    juce::AudioBuffer<float> buffer (2, samples);
    for (int c = 0; c < 2; ++c)
        for (int n = 0; n < samples; ++n)
            buffer.setSample (c, n, 0.5f * (2.0f * random.nextFloat() - 1.0f));
    return buffer;
}

// Args: rate in Hz, block size, drive moving (0 = steady at 50 %, 1 = alternating 30 % / 70 % per block).
void engineBlock (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    const auto block = static_cast<int> (state.range (1));
    const bool moving = state.range (2) != 0;

    Engine engine;
    Engine::Parameters p;
    p.drive = 50.0f;
    engine.setParameters (p);
    engine.prepare (rate, block);
    const auto source = makeNoise (block);
    juce::AudioBuffer<float> buffer (2, block);
    bool up = false;

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        if (moving)
        {
            p.drive = up ? 70.0f : 30.0f;
            up = ! up;
        }
        engine.setParameters (p);
        engine.process (buffer);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * block);
    state.SetLabel ("x" + std::to_string (engine.getOversamplingFactor()) + (moving ? " moving" : " steady"));
}

// Args: rate in Hz, block size. Up, nothing, down: the floor any oversampled engine pays.
void oversamplingRoundTrip (benchmark::State& state)
{
    const auto rate = static_cast<double> (state.range (0));
    const auto block = static_cast<int> (state.range (1));
    const int stages = Engine::stagesForRate (rate);
    auto oversampling = Engine::makeOversampling (stages, block);
    const auto source = makeNoise (block);
    juce::AudioBuffer<float> buffer (2, block);

    for (auto _ : state)
    {
        buffer.makeCopyOf (source, true);
        juce::dsp::AudioBlock<float> audio (buffer);
        auto oversampled = oversampling->processSamplesUp (audio);
        benchmark::DoNotOptimize (oversampled.getChannelPointer (0));
        oversampling->processSamplesDown (audio);
        benchmark::DoNotOptimize (buffer.getReadPointer (0));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed (state.iterations() * block);
    state.SetLabel ("x" + std::to_string (1 << stages));
}

void engineArguments (benchmark::internal::Benchmark* b)
{
    for (const int rate : { 48000, 96000, 192000 })
        for (const int block : { 32, 64, 256, 512, 2048, 4096 })
            for (const int moving : { 0, 1 })
                b->Args ({ rate, block, moving });
}

void roundTripArguments (benchmark::internal::Benchmark* b)
{
    for (const int rate : { 48000, 96000, 192000 })
        for (const int block : { 32, 64, 256, 512, 2048, 4096 })
            b->Args ({ rate, block });
}
} // namespace

BENCHMARK (engineBlock)->Apply (engineArguments);
BENCHMARK (oversamplingRoundTrip)->Apply (roundTripArguments);
BENCHMARK_MAIN();
