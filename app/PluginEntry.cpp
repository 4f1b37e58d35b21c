// The one place where the engine meets the editor: the factory and createEditor.
#include "engine/PrumaAudioProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

juce::AudioProcessorEditor* PrumaAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new PrumaAudioProcessor();
}
