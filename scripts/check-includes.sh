#!/usr/bin/env bash
# Fails when a source file includes across a forbidden edge between our folders, or spells an include of
# our own headers other than by its path from the repository root (a relative path such as "../X.h" slips
# past the include roots, which otherwise stop a wrong-way include at compile time). tests/ is exempt.
#
# Usage: check-includes.sh [repository root]   (default: the repository this script lives in)
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
cd "$root"

# The layer a path belongs to; empty for files outside the layered folders.
layer_of() {
    case "$1" in
        engine/dsp/*) echo dsp ;;
        engine/*) echo engine ;;
        uikit/glass/*) echo glass ;;
        # The shared settings file: a service without widgets that the MIDI-learn engine may use.
        uikit/ProcessLock.* | uikit/SettingsText.* | uikit/SharedSettings.*) echo settings ;;
        uikit/*) echo kit ;;
        editor/*) echo editor ;;
        assets/*) echo assets ;;
        presets/menu/*) echo presetsmenu ;;
        presets/*) echo presets ;;
        # The controller sheet: widgets over the learn engine, linked by the editor only.
        midilearn/sheet/*) echo midisheet ;;
        midilearn/*) echo midilearn ;;
        updates/*) echo updates ;;
        app/*) echo app ;;
        *) echo "" ;;
    esac
}

# Edges that must never exist, as "from:to" (dsp counts as engine, glass as kit, where the rule says so).
forbidden=" \
    engine:kit engine:settings engine:glass engine:editor engine:assets engine:updates \
    dsp:kit dsp:settings dsp:glass dsp:editor dsp:assets dsp:updates dsp:engine \
    kit:engine kit:dsp kit:editor glass:engine glass:dsp glass:editor \
    settings:engine settings:dsp settings:editor \
    glass:kit glass:settings \
    presets:editor updates:editor midilearn:editor midilearn:kit midilearn:glass \
    presets:engine presets:dsp \
    presets:presetsmenu engine:presetsmenu dsp:presetsmenu \
    presetsmenu:editor presetsmenu:engine presetsmenu:dsp \
    midisheet:editor midilearn:midisheet engine:midisheet dsp:midisheet "

failures=0
while IFS= read -r file; do
    from="$(layer_of "$file")"
    [ -n "$from" ] || continue
    dir="$(dirname "$file")"
    lineNumber=0
    while IFS= read -r line; do
        lineNumber=$((lineNumber + 1))
        [[ "$line" =~ ^[[:space:]]*#[[:space:]]*include[[:space:]]*[\"\<]([^\"\>]+)[\"\>] ]] || continue
        written="${BASH_REMATCH[1]}"
        # Resolve as the compiler would: next to the including file first, then from the root.
        if [ -f "$dir/$written" ]; then
            target="$(realpath -m --relative-to="$root" "$dir/$written")"
        elif [ -f "$written" ]; then
            target="$written"
        else
            continue   # a system, JUCE or generated header
        fi
        to="$(layer_of "$target")"
        [ -n "$to" ] || continue
        if [ "$written" != "$target" ]; then
            echo "$file:$lineNumber: include \"$target\" by its path from the repository root, not \"$written\""
            failures=$((failures + 1))
        fi
        if [[ "$forbidden" == *" $from:$to "* ]]; then
            echo "$file:$lineNumber: $from must not include $to ($target)"
            failures=$((failures + 1))
        fi
    done < "$file"
done < <(git ls-files -- '*.h' '*.cpp' '*.hpp' '*.inl')

if [ "$failures" -gt 0 ]; then
    echo "check-includes: $failures include(s) break the folder rules" >&2
    exit 1
fi
echo "check-includes: every include keeps the folder rules"
