#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using pruma::test::EditorFixture;

void paintAt (PrumaAudioProcessorEditor& editor, float scale)
{
    juce::Image target (juce::Image::RGB, juce::roundToInt (static_cast<float> (editor.getWidth()) * scale) + 1,
                        juce::roundToInt (static_cast<float> (editor.getHeight()) * scale) + 1, true,
                        juce::SoftwareImageType());
    juce::Graphics g (target);
    g.addTransform (juce::AffineTransform::scale (scale));
    editor.paint (g);
}

TEST (EditorFaceCache, IsRenderedOncePerSizeAndDisplayScale)
{
    EditorFixture f;
    auto& e = *f.editor;
    EXPECT_TRUE (e.getFaceCache().isNull()) << "nothing is rendered before the first paint";

    paintAt (e, 1.0f);
    paintAt (e, 1.0f);
    EXPECT_EQ (e.getFaceBuildCount(), 1);
    EXPECT_EQ (e.getFaceCache().getWidth(), 720);
    EXPECT_EQ (e.getFaceCache().getHeight(), 440);

    // Animated children repaint over it; their state changes never touch the face.
    e.getCoalRing().level = 12;
    e.getCoalRing().repaint();
    paintAt (e, 1.0f);
    EXPECT_EQ (e.getFaceBuildCount(), 1);

    paintAt (e, 2.0f);
    EXPECT_EQ (e.getFaceBuildCount(), 2);
    EXPECT_EQ (e.getFaceCache().getWidth(), 1440);

    // Below 1 the face is still rendered at one pixel per unit.
    paintAt (e, 0.5f);
    EXPECT_EQ (e.getFaceBuildCount(), 3);
    EXPECT_EQ (e.getFaceCache().getWidth(), 720);
    paintAt (e, 1.0f);
    EXPECT_EQ (e.getFaceBuildCount(), 3);

    // Fractional scale: the pixel size is raised to whole pixels, then reused.
    e.setSize (721, 441);
    ASSERT_EQ (e.getWidth(), 721);
    EXPECT_TRUE (e.getFaceCache().isNull()) << "a new size drops the face";
    paintAt (e, 1.25f);
    EXPECT_EQ (e.getFaceCache().getWidth(), 902);
    EXPECT_EQ (e.getFaceCache().getHeight(), 552);
    const auto builds = e.getFaceBuildCount();
    paintAt (e, 1.25f);
    EXPECT_EQ (e.getFaceBuildCount(), builds);
}
} // namespace
