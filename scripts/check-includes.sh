#!/usr/bin/env bash
# The two folder rules the include roots cannot keep (tests/ is exempt from both):
# - an include of our own headers is spelled by its path from the repository root: a relative "../X.h"
#   would slip past the include roots, which otherwise stop a wrong-way include at compile time;
# - the code that must draw nothing names no GUI type: juce_audio_processors pulls JUCE's GUI modules in,
#   so the compiler cannot refuse them in engine/, midilearn/ outside sheet/, presets/ outside menu/ or
#   updates/.
#
# Usage: check-includes.sh [repository root]   (default: the repository this script lives in)
set -euo pipefail
root="$(cd "${1:-$(dirname "${BASH_SOURCE[0]}")/..}" && pwd)"
cd "$root"

# The folders whose sources follow the rules.
checked() {
    case "$1" in
        engine/* | uikit/* | editor/* | assets/* | presets/* | midilearn/* | updates/* | app/*) return 0 ;;
        *) return 1 ;;
    esac
}

draws_nothing() {
    case "$1" in
        midilearn/sheet/* | presets/menu/*) return 1 ;;
        engine/* | midilearn/* | presets/* | updates/*) return 0 ;;
        *) return 1 ;;
    esac
}

gui_types='juce::(Graphics|Component|Colours?|Font|Image)\b'

failures=0
while IFS= read -r file; do
    checked "$file" || continue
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
        checked "$target" || continue
        if [ "$written" != "$target" ]; then
            echo "$file:$lineNumber: include \"$target\" by its path from the repository root, not \"$written\""
            failures=$((failures + 1))
        fi
    done < "$file"
    if draws_nothing "$file"; then
        while IFS= read -r hit; do
            echo "$file:${hit%%:*}: draws nothing, but names a GUI type: ${hit#*:}"
            failures=$((failures + 1))
        done < <(grep -nE "$gui_types" "$file" || true)
    fi
done < <(git ls-files -- '*.h' '*.cpp' '*.hpp' '*.inl')

if [ "$failures" -gt 0 ]; then
    echo "check-includes: $failures line(s) break the folder rules" >&2
    exit 1
fi
echo "check-includes: every file keeps the folder rules"
