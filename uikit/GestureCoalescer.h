#pragma once

#include "uikit/SliderFeel.h"

#include <memory>

namespace plexa4::ui
{
/** Turns a burst of value nudges (wheel clicks, arrow keys) on one parameter into one host change
    gesture: begun by the first nudge, ended 400 ms after the last, by flush(), by a change of
    parameter or by destruction. Each begin is paired with exactly one end.

    Message thread only. Safe against the host calling back (even destroying the owner) from inside
    beginChangeGesture, setValueNotifyingHost or endChangeGesture. */
class GestureCoalescer
{
public:
    struct State : private juce::Timer, public std::enable_shared_from_this<State>
    {
        juce::RangedAudioParameter* parameter = nullptr;
        juce::RangedAudioParameter* gestureParameter = nullptr; // whose gesture is open
        int idleMs = 400;
        int depth = 0; // calls into the parameter in progress
        bool enabled = true;
        bool open = false;
        bool endRequested = false; // an end asked for while depth was not 0
        juce::uint32 lastNudgeMs = 0;

        void nudge (int steps, const SliderFeel& feel, bool fine);
        void keepAlive();
        void endGesture();
        void finishDeferredEnd();

        static constexpr int tickMs = 60;

    private:
        void timerCallback() override;
        friend class GestureCoalescer;
    };

    GestureCoalescer();
    ~GestureCoalescer();

    /** A different parameter ends any open gesture first. */
    void setParameter (juce::RangedAudioParameter* parameter);
    /** Moves the parameter `steps` steps of the feel (shift-fine when `fine`), inside the burst's gesture. */
    void nudge (int steps, const SliderFeel& feel, bool fine);
    /** Keeps an open gesture open, for wheel events that made no whole step. */
    void keepAlive();
    /** Ends an open gesture now. */
    void flush();

    GestureCoalescer (const GestureCoalescer&) = delete;
    GestureCoalescer& operator= (const GestureCoalescer&) = delete;

private:
    std::shared_ptr<State> state;
};
} // namespace plexa4::ui
