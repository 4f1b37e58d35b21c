#!/usr/bin/env bash
# Measures the stand-alone application's CPU share with its editor open: the process's CPU time
# (utime + stime from /proc/PID/stat) over a span, as a percentage of one core, and the message thread's
# part of it. Runs on a JACK dummy server (48 kHz, 256 frames) under a virtual X server of its own.
# usage: scripts/measure-cpu.sh [--size WxH] [--signal silence|drums] [--reduce-effects] [--seconds N]
#                               [--pointer-on-drive] [stand-alone binary]
#   --signal drums   feeds jack_metro into both inputs: 4 clicks a second of 60 ms, from silence to -3 dBFS
#                    (jumps of far more than 20 dB) and then a decay, as drums swing a meter
#   --reduce-effects "reduceVisualEffects" on in the shared settings of the run's fresh home
#   --pointer-on-drive  the pointer rests on the Drive knob (its tooltip card shows over the ring);
#                    without it the pointer stays off the window
#   --perf FILE      also records a profile of the span with perf (Debian: linux-perf; it adds its own cost)
# Prints one line: size, signal, effects, total %, message thread %. Builds nothing. Run it under
# flock /tmp/pruma-jack.lock, as everything that starts jackd.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
source "$root/tests/app/jack_session.sh"
source "$root/tests/app/standalone_home.sh"

size="1152x704" signal="silence" reduce=0 seconds=30 pointer="off" profile=""
arguments=("$@")
while [ $# -gt 0 ]; do
    case "$1" in
        --size) size="${2:-}"; shift 2 ;;
        --signal) signal="${2:-}"; shift 2 ;;
        --reduce-effects) reduce=1; shift ;;
        --seconds) seconds="${2:-}"; shift 2 ;;
        --pointer-on-drive) pointer="drive"; shift ;;
        --perf) profile="${2:-}"; shift 2 ;;
        *) break ;;
    esac
done
[[ "$size" =~ ^[0-9]+x[0-9]+$ ]] || session_fail "--size wants W x H in pixels, like 1152x704"
[[ "$signal" =~ ^(silence|drums)$ ]] || session_fail "--signal wants silence or drums"
[[ "$seconds" =~ ^[0-9]+$ ]] || session_fail "--seconds wants a whole number"

app="${1:-$root/build-app/app/PrumaSaturator_artefacts/Release/Standalone/Pruma Saturator}"
[ -x "$app" ] || session_fail "no stand-alone application at '$app'; build it first (scripts/run.sh builds it)"

# A server of our own: another program's windows must not share the display's work.
if [ -z "${PRUMA_OWN_DISPLAY:-}" ]; then
    export PRUMA_OWN_DISPLAY=1
    unset DISPLAY
fi
session_screen="1280x800x24"
session_need_display "${arguments[@]}"
session_require xdotool xwininfo xprop jack_connect
[ "$signal" = "silence" ] || session_require jack_metro

session_begin
session_start_jack pruma-measure-cpu
home="$session_dir/home"
mkdir -p "$home/.config/Tarnel Audio"
cat >"$home/.config/Tarnel Audio/TarnelUI.settings" <<XML
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="reduceVisualEffects" val="$reduce"/>
</PROPERTIES>
XML
standalone_start "$app"
standalone_wait_for_window

width="${size%x*}" height="${size#*x}"
xdotool windowmove "$app_window" 0 0 windowsize "$app_window" $(( width + 8 )) $(( height + 34 ))
if [ "$pointer" = "drive" ]; then
    # The Drive knob's centre: face unit (205, 250) of 720 x 440, below the 30-pixel title bar.
    xdotool mousemove $(( 4 + 205 * width / 720 )) $(( 30 + 250 * width / 720 ))
else
    xdotool mousemove 1279 799
fi

if [ "$signal" = "drums" ]; then
    jack_metro -n pruma-metro -b 240 -f 70 -A 0.7 -D 60 -a 2 -d 95 >"$session_dir/metro.log" 2>&1 &
    metro_pid=$!
    session_add_client "$metro_pid" metro
    session_wait_for_ports "pruma-metro" "$metro_pid" "$session_dir/metro.log" 10
    out="$(jack_lsp -s "$JACK_DEFAULT_SERVER" | grep '^pruma-metro:' | head -n 1)"
    for port in $(jack_lsp -s "$JACK_DEFAULT_SERVER" | grep "^$standalone_jack_client:" | sed 's/^[^:]*://' | grep -i '^in'); do
        jack_connect -s "$JACK_DEFAULT_SERVER" "$out" "$standalone_jack_client:$port"
    done
fi

sleep 3 # the window's first paints, the caches' first frames

# utime + stime, fields 14 and 15 of stat; the name in parentheses before them may hold spaces ("Pruma Saturator").
ticks() { sed 's/^.*) //' "$1" | awk '{ print $12 + $13 }'; }
hz="$(getconf CLK_TCK)"
total_before="$(ticks /proc/$app_pid/stat)" main_before="$(ticks /proc/$app_pid/task/$app_pid/stat)"
start_ns="$(date +%s%N)"
if [ -n "$profile" ]; then
    perf record -q -F 999 --call-graph dwarf,16384 -p "$app_pid" -o "$profile" -- sleep "$seconds" >/dev/null 2>&1
else
    sleep "$seconds"
fi
total_after="$(ticks /proc/$app_pid/stat)" main_after="$(ticks /proc/$app_pid/task/$app_pid/stat)"
end_ns="$(date +%s%N)"

shown="$(xwininfo -id "$app_window" | awk '/^ *Width:/ { w = $2 - 8 } /^ *Height:/ { h = $2 - 34 } END { print w "x" h }')"
awk -v t=$(( total_after - total_before )) -v m=$(( main_after - main_before )) -v hz="$hz" \
    -v ns=$(( end_ns - start_ns )) -v size="$shown" -v signal="$signal" -v reduce="$reduce" -v pointer="$pointer" \
    'BEGIN { s = ns / 1e9; printf "editor %s  %-7s  reduce effects %s  pointer %-5s  total %.2f %%  message thread %.2f %%\n",
             size, signal, reduce ? "on " : "off", pointer, 100 * t / hz / s, 100 * m / hz / s }'
session_expect_clean_exit "$app_pid" "$app_log" "the stand-alone application"
