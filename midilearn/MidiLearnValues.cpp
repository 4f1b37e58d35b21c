// Controller events to parameter values: bindings, user gestures, the drain and the applied values.
#include "midilearn/MidiLearn.h"

#include "midilearn/Pump.h"

namespace tarnel::midi
{
namespace
{
// The event arrived before the latest start or end of a user gesture; the counter wraps.
bool predates (std::uint32_t stamp, std::uint32_t generation) noexcept
{
    // The unsigned difference read as signed survives the wrap: stamp 0xFFFFFFFF against
    // generation 1 gives -2, so it predates. Equal numbers give 0 and count as current.
    return static_cast<std::int32_t> (stamp - generation) < 0;
}

// The largest coarse and fine pair: 127 * 128 + 127.
constexpr float fullScale14 = 16383.0f;
constexpr float fullScale7 = 127.0f;
} // namespace

//==============================================================================
MidiLearn::Gesture::Gesture (MidiLearn& o, juce::RangedAudioParameter& p) : owner (o), parameter (p)
{
    parameter.addListener (this);
}

MidiLearn::Gesture::~Gesture() { parameter.removeListener (this); }

void MidiLearn::Gesture::parameterGestureChanged (int, bool gestureIsStarting)
{
    if (applyingThread.load() == juce::Thread::getCurrentThreadId())
        return; // the engine's own gesture around a controller value

    if (gestureIsStarting)
        held.store (true);
    // fetch_add returns the old count, hence the + 1: at 7 the generation becomes 8, and an event
    // stamped 7 predates it. At a gesture's end this must come before held is cleared, so that a
    // reader who sees the parameter released also sees the new generation.
    generation.store (owner.gestureCounter.fetch_add (1) + 1);
    if (! gestureIsStarting)
        held.store (false);
}

//==============================================================================
void MidiLearn::attachGestures()
{
    // Once shut down, nothing may listen to the parameters any more.
    if (! gestures.empty() || pump == nullptr)
        return;

    for (auto* parameter : state.processor.getParameters())
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
            gestures.push_back (std::make_unique<Gesture> (*this, *ranged));
}

// Compares addresses. Callers drop the value on null, since without a listener they cannot tell
// whether the user holds the parameter.
MidiLearn::Gesture* MidiLearn::findGesture (const juce::RangedAudioParameter& parameter) const noexcept
{
    for (const auto& g : gestures)
        if (&g->parameter == &parameter)
            return g.get();
    return nullptr;
}

void MidiLearn::clearControllerState()
{
    for (auto& b : bindings)
    {
        b.coarse.fill (0);
        b.fine.fill (0);
        b.received.fill (0);
        b.latch.fill (0);
        b.pending = false;
    }
}

void MidiLearn::syncBindings()
{
    const auto tree = controllerChild();
    const bool restored = restoreCounter != seenRestore;
    // ValueTree equality means the same underlying object, not equal contents, so a replaced tree
    // counts as a change even when its mappings are identical.
    if (tree == cachedTree && ! restored)
        return;

    // After a restore or a device change no controller state carries over.
    const bool keep = tree != cachedTree && ! restored && getDeviceId (cachedTree) == getDeviceId (tree);
    cachedTree = tree;

    if (restored)
    {
        learningParameterId.clear();
        status = nothingReceived;
        seenRestore = restoreCounter;
    }

    auto old = std::move (bindings);
    bindings.clear();
    attachGestures();

    for (const auto& m : readMappings (tree))
    {
        if (! isUsable (m))
            continue;

        // Only a mapping equal in full takes over its old binding; a changed one starts with empty
        // controller state.
        auto reused = keep ? std::find_if (old.begin(), old.end(),
                                           [&m] (const Binding& b) { return b.parameter != nullptr && b.mapping == m; })
                           : old.end();
        if (reused != old.end())
        {
            bindings.push_back (std::move (*reused));
            // The waiting value's event carries the token that the rearm below makes stale.
            bindings.back().pending = false;
            // Moving a raw pointer leaves it set in the source, so it is nulled to mark this entry
            // as taken.
            reused->parameter = nullptr;
        }
        else
        {
            Binding b;
            b.mapping = m;
            b.parameter = state.getParameter (m.parameter);
            bindings.push_back (std::move (b));
        }
    }

    // A learn must arm the input even with no bindings, or the controller for the first mapping
    // would never be queued.
    rearm (! bindings.empty() || learningParameterId.isNotEmpty());
}

//==============================================================================
bool MidiLearn::drain()
{
    Event event;
    // Bounded by the ring's capacity, so input arriving during the drain cannot keep the tick
    // running.
    for (std::uint32_t taken = 0; taken < EventRing::capacity && ring.pop (event); ++taken)
        if (! handleEvent (event))
            return false;
    return true;
}

bool MidiLearn::handleEvent (const Event& event)
{
    if (event.token != armToken.load (std::memory_order_acquire))
        return true;

    if (isReservedController (event.controller))
    {
        if (learningParameterId.isNotEmpty())
            status = unsupportedController;
        return true;
    }

    if (learningParameterId.isNotEmpty())
    {
        Mapping learned;
        learned.parameter = learningParameterId;
        learned.cc = event.controller;
        learned.channel = event.channel; // a learned mapping listens to the channel it was learned on
        // Cleared before setMapping, whose host call may re-enter the engine and whose
        // syncBindings reads this field to decide on arming.
        learningParameterId.clear();

        const bool bound = setMapping (learned);
        if (Pump::abandonedOnThisThread())
            return false;
        status = bound ? "Bound: CC " + juce::String (event.controller) + ", channel " + juce::String (event.channel)
                       : juce::String (nothingReceived);
        return true; // setMapping rearmed: the rest of the burst is stale
    }

    const auto c = static_cast<size_t> (event.channel - 1);
    const bool off = event.value < 64;

    // No break after a match, as one controller may drive several parameters. The index and the
    // reference are taken afresh each round because applyValue runs listeners that can change the
    // bindings.
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        auto& b = bindings[i];
        const auto& m = b.mapping;
        const bool coarse = event.controller == m.cc;
        const bool fine = m.highResolution && event.controller == m.cc + 32;
        if ((m.channel != 0 && m.channel != event.channel) || ! (coarse || fine))
            continue;

        auto* g = findGesture (*b.parameter);
        if (g == nullptr)
            continue;

        // A user gesture since the last event: a 14-bit pair starts over.
        const auto generation = g->generation.load();
        // Otherwise a coarse value from before the gesture could pair with a fine one from after
        // it. The latch is kept, since the button may still be down.
        if (generation != b.gestureGeneration)
        {
            b.coarse.fill (0);
            b.fine.fill (0);
            b.received.fill (0);
            b.pending = false;
            b.gestureGeneration = generation;
        }

        if (g->held.load() || predates (event.stamp, generation))
        {
            if (m.toggle)
                b.latch[c] = off ? 0 : 1; // the latch still follows the button
            continue;
        }

        float f = static_cast<float> (event.value) / fullScale7;
        if (m.highResolution)
        {
            if (coarse)
            {
                b.coarse[c] = event.value;
                b.received[c] |= 1;
            }
            else
            {
                b.fine[c] = event.value;
                b.received[c] |= 2;
            }
            // Nothing moves until both halves have arrived on this channel; from then on either
            // half alone updates the pair. Coarse 64 with fine 32 gives 8224 / 16383, about 0.502.
            if (b.received[c] != 3)
                continue;
            f = static_cast<float> (b.coarse[c] * 128 + b.fine[c]) / fullScale14;
        }

        float target = 0.0f;
        if (m.toggle)
        {
            // Only a press flips the parameter: values 127, 127, 0, 127 flip it, do nothing,
            // release the latch, then flip it again.
            if (off || b.latch[c] != 0)
            {
                b.latch[c] = off ? 0 : 1; // a release, or a repeat while held
                continue;
            }
            b.latch[c] = 1;
            // Flips from the parameter's present value, so a change made elsewhere is respected.
            target = b.parameter->getValue() >= 0.5f ? 0.0f : 1.0f;
        }
        else
        {
            target = m.min + (m.max - m.min) * f;
        }

        if (m.highResolution)
        {
            // Waiting hides the jump between halves: from 63/127 (8191), coarse 64 alone would
            // give 8319 before fine 0 brings 8192. The event is kept for its stamp and token,
            // which are checked again on applying.
            b.pendingValue = target;
            b.pendingEvent = event;
            b.pending = true;
            continue;
        }

        // After a mere token change the drain goes on, and the token check above discards what is
        // stale; only an abandoned tick ends it.
        if (! applyValue (*b.parameter, target, event))
            return ! Pump::abandonedOnThisThread();
    }
    return true;
}

void MidiLearn::applyPending()
{
    for (size_t i = 0; i < bindings.size(); ++i)
    {
        auto& b = bindings[i];
        if (! b.pending)
            continue;

        // Cleared and copied out first, because applyValue may replace the bindings and leave this
        // reference dangling.
        b.pending = false;
        const auto value = b.pendingValue;
        const auto event = b.pendingEvent;
        if (! applyValue (*b.parameter, value, event))
            return;
    }
}

bool MidiLearn::applyValue (juce::RangedAudioParameter& parameter, float normalisedValue, const Event& event)
{
    auto* g = findGesture (parameter);
    if (g == nullptr)
        return true;

    // Reads held before generation, the reverse of the order in which the end of a gesture writes
    // them.
    const auto isStale = [g, &event] { return g->held.load() || predates (event.stamp, g->generation.load()); };
    if (isStale())
        return true;

    const auto token = armToken.load (std::memory_order_acquire);
    if (token != event.token)
        return false;

    // Listeners run inside each of these calls and may change anything, even destroy the processor.
    g->applyingThread.store (juce::Thread::getCurrentThreadId());
    // The thread is marked beforehand so that our own listener ignores this call; otherwise it
    // would set held and the value would be dropped as stale.
    parameter.beginChangeGesture();
    if (Pump::abandonedOnThisThread())
        return false;

    // Checked again because a listener of the gesture start may have rearmed the engine or the
    // user may have taken hold. The gesture is still closed below.
    if (armToken.load (std::memory_order_acquire) == token && ! isStale())
    {
        const auto& range = parameter.getNormalisableRange();
        const auto v = juce::jlimit (0.0f, 1.0f, normalisedValue);
        // Snapping happens in real units: with a range of 0 to 10 in steps of 1, 0.504 becomes
        // 5.04, then 5, then 0.5.
        parameter.setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (range.convertFrom0to1 (v))));
        if (Pump::abandonedOnThisThread())
            return false;
    }

    parameter.endChangeGesture();
    if (Pump::abandonedOnThisThread())
        return false;
    // Reset only after the gesture has ended, so that its end is ignored as well.
    g->applyingThread.store (nullptr);

    if (armToken.load (std::memory_order_acquire) != token)
        return false;

    status = "Receiving: CC " + juce::String (event.controller);
    return true;
}
} // namespace tarnel::midi
