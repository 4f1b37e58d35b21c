#!/usr/bin/env bash
# Takes a PNG of the stand-alone application's window while it runs on a JACK dummy audio server.
# usage: scripts/screenshot.sh [stand-alone binary] [output.png]
# Builds nothing. Uses the current display, or a virtual X server when there is none.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tests/app/jack_session.sh"
source "$root/tests/app/standalone_home.sh"

app="${1:-$root/build-app/app/PrumaSaturator_artefacts/Release/Standalone/Pruma Saturator}"
out="${2:-$root/build-app/pruma-saturator.png}"
[ -x "$app" ] || session_fail "no stand-alone application at '$app'; build it first (scripts/run.sh builds it)"
mkdir -p "$(dirname "$out")"
out="$(cd "$(dirname "$out")" && pwd)/$(basename "$out")"
session_need_display "$app" "$out"
session_require import identify xwininfo xprop

session_begin
session_start_jack pruma-screenshot
standalone_start "$app"

# Our application's top-level window once it is mapped (on a shared display, another one may run too).
find_window() {
    local id
    for id in $(xwininfo -root -tree 2>/dev/null | awk '/"Pruma Saturator":/ { print $1 }'); do
        if xprop -id "$id" _NET_WM_PID 2>/dev/null | grep -q "= $app_pid\$" \
            && xwininfo -id "$id" 2>/dev/null | grep -q "Map State: IsViewable"; then
            echo "$id"
            return 0
        fi
    done
    return 1
}

window=""
for _ in $(seq 100); do
    window="$(find_window)" && break
    kill -0 "$app_pid" 2>/dev/null || { tail -n 20 "$app_log" >&2; session_fail "the application ended before its window appeared"; }
    sleep 0.1
done
[ -n "$window" ] || session_fail "no window of the application after 10 s"

sleep 1   # first paint, and the meters' first frames
import -window "$window" "$out"
session_expect_clean_exit "$app_pid" "$app_log" "the stand-alone application"
echo "wrote $out ($(identify -format '%wx%h' "$out") pixels)"
