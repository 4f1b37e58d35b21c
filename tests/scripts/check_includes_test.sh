#!/usr/bin/env bash
# The folder-rule check against a small repository of its own: each forbidden edge and a relative include
# fail it, the allowed directions pass.
# Usage: check_includes_test.sh <check-includes.sh>
set -euo pipefail
check="$(realpath "$1")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
git init -q .

header() { mkdir -p "$(dirname "$1")"; echo "#pragma once" > "$1"; }
for h in engine/Processor.h engine/dsp/Filter.h uikit/Slider.h uikit/SharedSettings.h uikit/glass/Look.h editor/Knob.h \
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
expect fail engine/Processor.cpp  '#include "editor/Knob.h"'        "engine must not include editor"
expect fail engine/Processor.cpp  '#include "uikit/Slider.h"'       "engine must not include kit"
expect fail engine/Processor.cpp  '#include "assets/Art.h"'         "engine must not include assets"
expect fail engine/Processor.cpp  '#include "updates/Checker.h"'    "engine must not include updates"
expect fail engine/dsp/Filter.cpp '#include "uikit/glass/Look.h"'   "dsp must not include glass"
expect fail uikit/Slider.cpp      '#include "engine/Processor.h"'   "kit must not include engine"
expect fail uikit/Slider.cpp      '#include "editor/Knob.h"'        "kit must not include editor"
expect fail uikit/glass/Look.cpp  '#include "uikit/Slider.h"'       "glass must not include kit"
expect fail presets/Store.cpp     '#include "editor/Knob.h"'        "presets must not include editor"
expect fail presets/Store.cpp     '#include "engine/Processor.h"'   "presets must not include engine"
expect fail presets/Store.cpp     '#include "presets/menu/Menu.h"'  "presets must not include presetsmenu"
expect fail engine/Processor.cpp  '#include "presets/menu/Menu.h"'  "engine must not include presetsmenu"
expect fail presets/menu/Menu.cpp '#include "editor/Knob.h"'        "presetsmenu must not include editor"
expect pass presets/menu/Menu.cpp '#include "presets/Store.h"'
expect pass editor/Knob.cpp       '#include "presets/menu/Menu.h"'
expect fail updates/Checker.cpp   '#include "editor/Knob.h"'        "updates must not include editor"
expect fail midilearn/Learn.cpp   '#include <editor/Knob.h>'        "midilearn must not include editor"
expect fail midilearn/Learn.cpp   '#include "uikit/Slider.h"'       "midilearn must not include kit"
expect fail midilearn/Learn.cpp   '#include "uikit/glass/Look.h"'   "midilearn must not include glass"
expect fail engine/Processor.cpp  '#include "uikit/SharedSettings.h"' "engine must not include settings"
expect fail uikit/SettingsText.cpp '#include "editor/Knob.h"'      "settings must not include editor"
expect fail uikit/glass/Look.cpp  '#include "../Slider.h"'          "by its path from the repository root"
expect fail engine/Processor.cpp  '#include "dsp/Filter.h"'         "by its path from the repository root"
expect pass engine/Processor.cpp  '#include "engine/dsp/Filter.h"'
expect pass engine/Processor.cpp  '#include "presets/Store.h"'
expect pass uikit/Slider.cpp      '#include "uikit/glass/Look.h"'
expect pass editor/Knob.cpp       '#include "engine/Processor.h"'
expect pass editor/Knob.cpp       '#include "uikit/Slider.h"'
expect pass app/Entry.cpp         '#include "editor/Knob.h"'
expect pass midilearn/Learn.cpp   '#include "uikit/SharedSettings.h"'
expect pass engine/Processor.cpp  '#include "midilearn/Learn.h"'
expect pass uikit/Slider.cpp      '#include "uikit/SharedSettings.h"'
expect pass updates/Checker.cpp   '#include <juce_core/juce_core.h>'
expect fail engine/Processor.cpp  '#include "midilearn/sheet/Sheet.h"' "engine must not include midisheet"
expect fail midilearn/Learn.cpp   '#include "midilearn/sheet/Sheet.h"' "midilearn must not include midisheet"
expect fail midilearn/sheet/Sheet.cpp '#include "editor/Knob.h"'    "midisheet must not include editor"
expect pass midilearn/sheet/Sheet.cpp '#include "uikit/Slider.h"'
expect pass midilearn/sheet/Sheet.cpp '#include "uikit/glass/Look.h"'
expect pass midilearn/sheet/Sheet.cpp '#include "midilearn/Learn.h"'
expect pass editor/Knob.cpp       '#include "midilearn/sheet/Sheet.h"'
# clang-format on

[ "$failures" -eq 0 ] && echo "check-includes: every case behaved"
exit "$failures"
