// The one place where the engine meets the editor: the factory gives each processor its editor.
#include "editor/PrumaAudioProcessorEditor.h"
#include "engine/PrumaAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace
{
juce::AudioProcessorEditor* makeEditor (PrumaAudioProcessor& processor)
{
    return new PrumaAudioProcessorEditor (processor);
}
} // namespace

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    auto processor = std::make_unique<PrumaAudioProcessor>();
    processor->editorFactory = &makeEditor;
    return processor.release();
}
