#!/usr/bin/env bash
# The folder-rule check against a small repository of its own: a relative include and a GUI type where
# nothing is drawn fail it; root paths, tests/ and drawing code pass.
# Usage: check_includes_test.sh <check-includes.sh>
set -euo pipefail
check="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
git init -q .

header() { mkdir -p "$(dirname "$1")"; echo "#pragma once" > "$1"; }
for h in engine/Processor.h engine/dsp/Filter.h uikit/Slider.h uikit/settings/SharedSettings.h uikit/glass/Look.h editor/Knob.h \
         assets/Art.h presets/Store.h presets/menu/Menu.h updates/Checker.h midilearn/Learn.h midilearn/sheet/Sheet.h \
         app/Entry.h; do
    header "$h"
done

failures=0
expect() {   # expect <pass|fail> <file> <include line> [expected message]
    local want="$1" file="$2" line="$3" message="${4:-}"
    mkdir -p "$(dirname "$file")"
    printf '%s\n' "$line" > "$file"
    git add -A
    local output status=0
    output="$("$check" "$work" 2>&1)" || status=$?
    if { [ "$want" = pass ] && [ "$status" -ne 0 ]; } || { [ "$want" = fail ] && [ "$status" -eq 0 ]; } \
        || { [ -n "$message" ] && [[ "$output" != *"$message"* ]]; }; then
        echo "FAILED: $file with '$line' should $want${message:+ with \"$message\"}; got status $status:"
        echo "$output"
        failures=$((failures + 1))
    fi
    git rm -q -f "$file"
}

# clang-format off
expect fail uikit/glass/Look.cpp  '#include "../Slider.h"'          "by its path from the repository root"
expect fail engine/Processor.cpp  '#include "dsp/Filter.h"'         "by its path from the repository root"
expect fail midilearn/sheet/Sheet.cpp '#include "../Learn.h"'       "by its path from the repository root"
expect pass engine/Processor.cpp  '#include "engine/dsp/Filter.h"'
expect pass editor/Knob.cpp       '#include "uikit/Slider.h"'
expect pass updates/Checker.cpp   '#include <juce_core/juce_core.h>'
expect pass tests/KnobTest.cpp    '#include "../editor/Knob.h"'
expect fail engine/Processor.cpp  'void paint (juce::Graphics& g);'  "draws nothing, but names a GUI type"
expect fail engine/dsp/Tint.h     'juce::Colour tint;'               "draws nothing, but names a GUI type"
expect fail midilearn/Learn.cpp   'g.fillAll (juce::Colours::red);'  "draws nothing, but names a GUI type"
expect fail presets/Thumb.h       'juce::Image thumbnail;'           "draws nothing, but names a GUI type"
expect fail updates/Notice.h      'class Notice : public juce::Component {};' "draws nothing, but names a GUI type"
expect fail updates/Checker.cpp   'auto f = juce::Font (13.0f);'     "draws nothing, but names a GUI type"
expect pass midilearn/sheet/Sheet.cpp 'void paint (juce::Graphics& g);'
expect pass presets/menu/Menu.cpp 'juce::Component* parent = nullptr;'
expect pass editor/Knob.cpp       'juce::Image frame;'
expect pass engine/Processor.cpp  'juce::ComponentPeer* unusedName = nullptr; juce::FontOptions* alsoFine = nullptr;'
expect pass midilearn/Learn.cpp   'juce::MidiInput* input = nullptr;'
# clang-format on

[ "$failures" -eq 0 ] && echo "check-includes: every case behaved"
exit "$failures"
