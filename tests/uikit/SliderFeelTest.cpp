/*
 * Checks the arithmetic behind slider control: where the next step lies, how wheel events become
 * whole steps, and which modifier keys mean fine adjustment or reset. nextStepIndex works on a
 * position counted in steps, while stepValue takes a real value and a SliderFeel, which picks the
 * grid, and clamps to the range. WheelStepper carries state from one event to the next, so its
 * results depend on the order and time of the calls. Times are passed in as plain numbers, so no
 * test waits for a real clock.
 */
#include "uikit/SliderFeel.h"

#include <gtest/gtest.h>

#include <ostream>

using namespace plexa4::ui;

namespace
{
struct StepIndexCase
{
    const char* name;
    double position;
    int direction;
    double expected;
    friend void PrintTo (const StepIndexCase& c, std::ostream* os) { *os << c.name; }
};
class NextStepIndexCases : public ::testing::TestWithParam<StepIndexCase>
{
};

// A position between steps moves to the neighbour in the given direction, so 2.3 goes to 3 or to
// 2, while one on a step moves a whole step: -2 goes down to -3.
TEST_P (NextStepIndexCases, MovesToTheNextStep)
{
    EXPECT_DOUBLE_EQ (nextStepIndex (GetParam().position, GetParam().direction), GetParam().expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, NextStepIndexCases, ::testing::Values (
    StepIndexCase { "on_step_within_tolerance_up",   2.0004,  1, 3.0 },
    StepIndexCase { "between_steps_up",              2.3,     1, 3.0 },
    StepIndexCase { "between_steps_down",            2.3,    -1, 2.0 },
    StepIndexCase { "on_step_within_tolerance_down", 1.9995, -1, 1.0 },
    StepIndexCase { "negative_on_step_down",        -2.0,    -1, -3.0 },
    StepIndexCase { "negative_between_up",          -2.5,     1, -2.0 },
    StepIndexCase { "zero_direction_floors",         2.3,     0, 2.0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

SliderFeel feelOf (int mode, double step, double fine, double origin)
{
    SliderFeel f;
    // The mode decides what a step means. In 0 it is a share of the range: 0.05 of -12 to 12 is
    // 1.2. In 1 it is a distance on a grid through the origin: step 5 from origin 2 takes 3 up to
    // 7. In 2 it is a ratio: powers of 2 take 3 up to 4 or down to 2.
    f.stepMode = mode;
    f.step = step;
    f.fineStep = fine;
    f.stepOrigin = origin;
    return f;
}

struct StepCase
{
    const char* name;
    SliderFeel feel;
    double value;
    int direction;
    bool fine;
    double lo, hi;
    double expected;
    friend void PrintTo (const StepCase& c, std::ostream* os) { *os << c.name; }
};
class StepValueCases : public ::testing::TestWithParam<StepCase>
{
};

TEST_P (StepValueCases, StepsOnTheFeelsGrid)
{
    const auto& c = GetParam();
    // Zero has no logarithm, so mode 2 starts it from a tiny positive value and reaches 2^-19,
    // about 1.9e-6. A ratio of 1 spans no grid and leaves the value at 3, and an unknown mode only
    // clamps, 15 to 12. A reversed range, 12 to -12, clamps like an ordered one.
    EXPECT_NEAR (stepValue (c.value, c.direction, c.feel, c.fine, c.lo, c.hi), c.expected, 1e-9);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P (Table, StepValueCases, ::testing::Values (
    StepCase { "origin_off_grid_up",      feelOf (1, 0.5, 0.1, 0), 1.2,  1, false, -12, 12, 1.5 },
    StepCase { "origin_on_grid_up",       feelOf (1, 0.5, 0.1, 0), 1.5,  1, false, -12, 12, 2.0 },
    StepCase { "origin_on_grid_down",     feelOf (1, 0.5, 0.1, 0), 1.5, -1, false, -12, 12, 1.0 },
    StepCase { "origin_fine",             feelOf (1, 0.5, 0.1, 0), 1.5,  1, true,  -12, 12, 1.6 },
    StepCase { "origin_offset_grid",      feelOf (1, 5.0, 1.0, 2), 3.0,  1, false,   0, 100, 7.0 },
    StepCase { "origin_clamped_top",      feelOf (1, 0.5, 0.1, 0), 11.9, 1, false, -12, 12, 12.0 },
    StepCase { "origin_reversed_range",   feelOf (1, 0.5, 0.1, 0), -11.9, -1, false, 12, -12, -12.0 },
    StepCase { "log_up",                  feelOf (2, 2.0, 1.1, 1), 3.0,  1, false, 0, 100, 4.0 },
    StepCase { "log_down",                feelOf (2, 2.0, 1.1, 1), 3.0, -1, false, 0, 100, 2.0 },
    StepCase { "log_zero_is_tiny",        feelOf (2, 2.0, 1.1, 1), 0.0,  1, false, 0, 100, 1.9073486328125e-06 },
    StepCase { "log_origin_not_positive", feelOf (2, 2.0, 1.1, -3), 2.0, 1, false, 0, 100, 4.0 },
    StepCase { "log_ratio_not_above_one", feelOf (2, 1.0, 1.0, 1), 3.0,  1, false, 0, 100, 3.0 },
    StepCase { "linear_up",               feelOf (0, 0.05, 0.01, 0), 0.0,  1, false, -12, 12, 1.2 },
    StepCase { "linear_off_grid_down",    feelOf (0, 0.25, 0.01, 0), 1.0, -1, false, -12, 12, 0.0 },
    StepCase { "linear_empty_range",      feelOf (0, 0.25, 0.01, 0), 5.0,  1, false, 5, 5, 5.0 },
    StepCase { "unknown_mode_clamps",     feelOf (7, 0.25, 0.01, 0), 15.0, 1, false, -12, 12, 12.0 }),
    [] (const auto& testInfo) { return std::string (testInfo.param.name); });
// clang-format on

juce::MouseWheelDetails wheel (float dy, bool smooth, float dx = 0.0f, bool reversed = false)
{
    juce::MouseWheelDetails w {};
    w.deltaX = dx;
    w.deltaY = dy;
    w.isSmooth = smooth;
    w.isReversed = reversed;
    w.isInertial = false;
    return w;
}

TEST (WheelStepper, SmoothDeltasAccumulateWithinHalfASecond)
{
    WheelStepper stepper;
    EXPECT_EQ (stepper.next (wheel (0.05f, true), 1000), 0);
    EXPECT_FLOAT_EQ (stepper.remainder, 0.05f);
    // The two deltas add up to 0.10 with only 200 ms between them; one step uses 0.06 and 0.04 is
    // carried over.
    EXPECT_EQ (stepper.next (wheel (0.05f, true), 1200), 1);
    EXPECT_NEAR (stepper.remainder, 0.04f, 1e-6);

    EXPECT_EQ (stepper.next (wheel (0.05f, true), 1800), 0) << "600 ms of silence drops the remainder";
    EXPECT_FLOAT_EQ (stepper.remainder, 0.05f);

    // Added to the old remainder, -0.05 would cancel to 0; the check below sees -0.05, so the new
    // direction starts from nothing.
    EXPECT_EQ (stepper.next (wheel (-0.05f, true), 1900), 0) << "a reversal drops the remainder";
    EXPECT_FLOAT_EQ (stepper.remainder, -0.05f);
}

TEST (WheelStepper, NotchedWheelsDirectionsAndBounds)
{
    WheelStepper stepper;
    EXPECT_EQ (stepper.next (wheel (0.1f, false), 0), 1);
    // A notched event is not counted in portions of 0.06: a delta of 0.1 gives one step and 1.0
    // gives two.
    EXPECT_EQ (stepper.next (wheel (1.0f, false), 10), 2);
    EXPECT_EQ (stepper.next (wheel (-1.0f, false), 20), -2);
    EXPECT_EQ (stepper.next (wheel (1.0f, false, 0.0f, true), 30), -2);
    EXPECT_EQ (stepper.next (wheel (0.1f, false, -0.5f), 40), 1) << "horizontal counts when larger, negated";
    EXPECT_EQ (stepper.next (wheel (0.0f, false), 50), 0);
    EXPECT_EQ (stepper.lastEventMs, 40) << "no movement changes nothing";

    // An absurd delta must not become an absurd number of steps (or overflow an int).
    EXPECT_EQ (stepper.next (wheel (1.0e30f, false), 60), WheelStepper::maxStepsPerEvent);
    EXPECT_EQ (stepper.next (wheel (-1.0e30f, true), 70), -WheelStepper::maxStepsPerEvent);
    // Movement beyond the cap is discarded, otherwise the next events would go on stepping from
    // it.
    EXPECT_EQ (stepper.remainder, 0.0f);
    EXPECT_EQ (stepper.next (wheel (std::numeric_limits<float>::quiet_NaN(), true), 80), 0);
}

TEST (FeelModifiers, ProToolsSwapsTheModifiers)
{
    const auto proTools = feelModifiersFor (juce::PluginHostType::AvidProTools);
    EXPECT_EQ (proTools.fine, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (proTools.resetClick, juce::ModifierKeys::altModifier);

    const auto other = feelModifiersFor (juce::PluginHostType::UnknownHost);
    EXPECT_EQ (other.fine, juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (other.resetClick, juce::ModifierKeys::ctrlModifier);
    EXPECT_EQ (getFeelModifiers().fine, other.fine) << "a test runner is no plug-in host";

    // The button flag is set as in a real click, so isResetClick has to ignore it and compare the
    // modifier keys alone.
    const juce::ModifierKeys ctrlLeft (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::leftButtonModifier);
    const juce::ModifierKeys ctrlShiftLeft (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier
                                            | juce::ModifierKeys::leftButtonModifier);
    EXPECT_TRUE (other.isResetClick (ctrlLeft));
    EXPECT_FALSE (other.isResetClick (ctrlShiftLeft)) << "only exactly the reset modifier";
    // Fine needs its modifier to be present, not to be alone, so CTRL held beside SHIFT does not
    // matter here.
    EXPECT_TRUE (other.isFine (ctrlShiftLeft));
    EXPECT_FALSE (proTools.isFine (juce::ModifierKeys (juce::ModifierKeys::shiftModifier)));
}
} // namespace
