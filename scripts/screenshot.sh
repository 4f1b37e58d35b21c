#!/usr/bin/env bash
# Takes a PNG of the stand-alone application's window while it runs on a JACK dummy audio server.
# usage: scripts/screenshot.sh [--size WxH] [--scale N] [--editor] [stand-alone binary] [output.png]
#   --size WxH   the editor is resized to W x H first (through its window, as a user would; it keeps its
#                aspect ratio and limits, so the size it takes is reported)
#   --scale N    display scale N, always on a virtual X server of its own (see standalone_display_scale)
#   --editor     only the editor, without the window's title bar and border
# Builds nothing. Uses the current display, or a virtual X server when there is none.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tests/app/jack_session.sh"
source "$root/tests/app/standalone_home.sh"

size="" scale=1 editor_only=""
arguments=("$@")
while [ $# -gt 0 ]; do
    case "$1" in
        --size) size="${2:-}"; shift 2 ;;
        --scale) scale="${2:-}"; shift 2 ;;
        --editor) editor_only=1; shift ;;
        *) break ;;
    esac
done
[ -z "$size" ] || [[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || session_fail "--size wants W x H in pixels, like 1152x704"
[[ "$scale" =~ ^[1-4]$ ]] || session_fail "--scale wants a whole number from 1 to 4"

app="${1:-$root/build-app/app/PrumaSaturator_artefacts/Release/Standalone/Pruma Saturator}"
out="${2:-$root/build-app/pruma-saturator.png}"
[ -x "$app" ] || session_fail "no stand-alone application at '$app'; build it first (scripts/run.sh builds it)"
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"

# A display scale is set on the X server itself, so it must be a server of our own, big enough for the window.
if [ "$scale" -ne 1 ] && [ -z "${PRUMA_OWN_DISPLAY:-}" ]; then
    export PRUMA_OWN_DISPLAY=1
    unset DISPLAY
fi
session_screen="$(( 1280 * scale ))x$(( 800 * scale ))x24"
[ "$scale" -eq 1 ] || session_dpi=$(( 96 * scale ))
session_need_display "${arguments[@]}"
session_require import identify xwininfo xprop
[ -z "$size" ] || session_require xdotool

session_begin
session_start_jack pruma-screenshot
[ "$scale" -eq 1 ] || standalone_display_scale "$scale"
standalone_start "$app"
standalone_wait_for_window

# JUCE's own window frame around the editor: a 4-unit border and a 26-unit title bar, at the display scale.
frame_left=$(( 4 * scale )) frame_top=$(( 30 * scale ))
window_size() { xwininfo -id "$app_window" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w "x" h }'; }

if [ -n "$size" ]; then
    width="${size%x*}" height="${size#*x}"
    # Grown from the top left corner of the screen, the window stays on it (a grab takes only what is on screen).
    xdotool windowmove "$app_window" 0 0 windowsize "$app_window" $(( (width + 8) * scale )) $(( (height + 34) * scale ))
    wanted="$(( (width + 8) * scale ))x$(( (height + 34) * scale ))"
    for _ in $(seq 50); do
        [ "$(window_size)" = "$wanted" ] && break
        sleep 0.1
    done
fi

shown="$(window_size)"
editor_width=$(( ${shown%x*} / scale - 8 )) editor_height=$(( ${shown#*x} / scale - 34 ))
[ -z "$size" ] || [ "${editor_width}x${editor_height}" = "$size" ] \
    || echo "note: the editor took ${editor_width} x ${editor_height}, not $size (its aspect ratio and limits)" >&2

sleep 1   # first paint after the last change, and the meters' first frames
if [ -n "$editor_only" ]; then
    import -window "$app_window" -crop "$(( editor_width * scale ))x$(( editor_height * scale ))+${frame_left}+${frame_top}" \
        +repage "$out"
else
    import -window "$app_window" "$out"
fi
session_expect_clean_exit "$app_pid" "$app_log" "the stand-alone application"
echo "wrote $out ($(identify -format '%wx%h' "$out") pixels; editor ${editor_width} x ${editor_height} at display scale $scale)"
