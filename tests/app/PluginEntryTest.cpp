#include "engine/PrumaAudioProcessor.h"

#include <gtest/gtest.h>

#include <memory>

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter();

namespace
{
// Every format creates the processor here; a processor without the app's factory would show the wrong editor.
TEST (PluginEntry, TheFactoryGivesEachProcessorTheAppsEditor)
{
    std::unique_ptr<juce::AudioProcessor> plugin (createPluginFilter());
    auto* processor = dynamic_cast<PrumaAudioProcessor*> (plugin.get());
    ASSERT_NE (processor, nullptr);
    ASSERT_NE (processor->editorFactory, nullptr);

    std::unique_ptr<juce::AudioProcessorEditor> editor (processor->createEditor());
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor->getAudioProcessor(), processor);
}
} // namespace
