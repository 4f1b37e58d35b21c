#!/usr/bin/env bash
# The stand-alone application's editor follows real audio: under a JACK dummy server, a loud sine makes the
# coal ring glow and the readout show levels, a click on POWER shows "POWER OFF", and once the sine stops the
# ring and the readout go back to their silent look. Everything is seen in screen grabs of the window.
# usage: standalone_editor_test.sh <stand-alone binary> <pruma_jack_check>
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/jack_session.sh"
source "$here/standalone_home.sh"
[ $# -eq 2 ] || session_fail "usage: $0 <stand-alone binary> <pruma_jack_check>"
# A display of our own: the pointer clicks and screen grabs must not meet other tests' windows.
if [ -z "${PRUMA_OWN_DISPLAY:-}" ]; then
    export PRUMA_OWN_DISPLAY=1
    unset DISPLAY
fi
session_need_display "$@"
app="$1" check="$2"
[ -x "$app" ] || session_fail "no stand-alone application at '$app' (build PrumaSaturator_Standalone)"
[ -x "$check" ] || session_fail "no check program at '$check' (build pruma_jack_check)"
session_require xdotool import convert compare xwininfo xprop

session_begin
session_start_jack pruma-test-editor
standalone_start "$app"
standalone_wait_for_window

# JUCE's own window frame around the editor: a 4-pixel border and a 26-pixel title bar.
frame_left=4 frame_top=30
read -r window_width window_height < <(xwininfo -id "$app_window" \
    | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }')
editor_width=$(( window_width - 2 * frame_left )) editor_height=$(( window_height - frame_top - frame_left ))
[ "$editor_width" -eq 720 ] && [ "$editor_height" -eq 440 ] \
    || session_fail "the editor opened at ${editor_width} x ${editor_height} (window ${window_width} x ${window_height}), not 720 x 440"
echo "window ${window_width} x ${window_height}: editor 720 x 440"

shots="$session_dir/shots"
mkdir -p "$shots"
shot_count=0

# face_shot NAME: the editor's face, cut from a grab of the window, as $shots/NAME.ppm (quick to write and read).
face_shot() {
    import -window "$app_window" -crop "720x440+${frame_left}+${frame_top}" +repage "$shots/$1.ppm"
    shot_count=$(( shot_count + 1 ))
}

# The ring's annulus (radius 86 to 129 around its centre at (205, 250)), outside the knob it sits behind.
convert -size 720x440 xc:black -fill white -draw "circle 205,250 205,379" \
    -fill black -draw "circle 205,250 205,336" "$shots/ring-mask.ppm"
ring_mask_mean=$(convert "$shots/ring-mask.ppm" -format "%[fx:mean]" info:)

# ring_red NAME: mean red of the annulus, 0..1.
ring_red() {
    local masked
    masked=$(convert "$shots/$1.ppm" "$shots/ring-mask.ppm" -compose multiply -composite -format "%[fx:mean.r]" info:)
    awk -v m="$masked" -v a="$ring_mask_mean" 'BEGIN { printf "%.4f", m / a }'
}

# changed_pixels NAME REFERENCE GEOMETRY: how many pixels of the region differ clearly between two shots.
changed_pixels() {
    compare -metric AE -fuzz 10% "$shots/$1.ppm[$3]" "$shots/$2.ppm[$3]" null: 2>&1 || true
}

# mode_text_width NAME: width of the readout's right-aligned mode text ("AUTO ON", "POWER OFF").
mode_text_width() {
    convert "$shots/$1.ppm[94x22+588+320]" -colorspace gray -threshold 40% -trim -format "%w" info: 2>/dev/null
}

readout_area=294x22+388+320

now_seconds() { date +%s.%N; }
# until_seen SECONDS CONDITION...: grabs the face as "now" and evaluates CONDITION until it holds for a grab
# taken at most SECONDS after $since (default: the call); seen_after is the time of that grab. Timed by the
# grabs, not by the work of looking at them, so a slow machine makes the probe coarser, not later.
until_seen() {
    local seconds="$1" start="${since:-$(now_seconds)}" grabbed
    shift
    while :; do
        grabbed=$(now_seconds)
        face_shot now
        if "$@"; then
            seen_after=$(awk -v s="$start" -v e="$grabbed" 'BEGIN { printf "%.2f", e - s }')
            return 0
        fi
        awk -v s="$start" -v e="$grabbed" -v l="$seconds" 'BEGIN { exit !(e - s > l) }' && return 1
        # JUCE reads display events only when its connection has data waiting; one that came in during
        # its own round trip waits for the next. A property change on the window is such data, and nothing else.
        xdotool set_window --role pruma-test "$app_window" || true
        sleep 0.02
    done
}

above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# Silence: wait until two grabs in a row agree (first paints and the meters' first frames are over).
face_shot silent
until_seen 10 eval '[ "$(changed_pixels now silent 720x440+0+0)" -eq 0 ] || { cp "$shots/now.ppm" "$shots/silent.ppm"; false; }' \
    || session_fail "the editor's face never settled in silence"
cold_red=$(ring_red silent)
auto_width=$(mode_text_width silent)
echo "silent: ring red $cold_red, mode text ${auto_width} px wide"

# A loud sine, held until we stop it.
"$check" --server "$JACK_DEFAULT_SERVER" --client "$standalone_jack_client" --level -1 \
    --min-gain -30 --max-gain 30 --hold 60 >"$session_dir/check.log" 2>&1 &
check_pid=$!
session_add_client "$check_pid" check

ring_glows() { above "$(ring_red now)" "$(awk -v c="$cold_red" 'BEGIN { print c + 0.015 }')"; }
readout_moved() { [ "$(changed_pixels now silent "$readout_area")" -gt 40 ]; }
until_seen 10 eval 'ring_glows && readout_moved' \
    || { cat "$session_dir/check.log" >&2; session_fail "with the sine playing the ring stayed at red $(ring_red now) (silent $cold_red) or the readout did not change"; }
cp "$shots/now.ppm" "$shots/loud.ppm"
echo "sine: ring red $(ring_red loud) after ${seen_after} s; $(changed_pixels loud silent "$readout_area") readout pixels changed"

# POWER: the readout's right part turns to "POWER OFF", wider than "AUTO ON"; a second click brings it back.
power=( mousemove --window "$app_window" $(( 562 + frame_left )) $(( 375 + frame_top )) click 1 )
xdotool "${power[@]}"
until_seen 5 eval 'above "$(mode_text_width now)" "$(( auto_width + 4 ))"' \
    || session_fail "after a click on POWER the mode text is $(mode_text_width now) px wide, as wide as 'AUTO ON' (${auto_width} px)"
cp "$shots/now.ppm" "$shots/power-off.ppm"
echo "power off: mode text $(mode_text_width power-off) px wide after ${seen_after} s"
xdotool "${power[@]}"
until_seen 5 eval '[ "$(mode_text_width now)" -eq "$auto_width" ] && ring_glows' \
    || session_fail "a second click on POWER did not bring back 'AUTO ON' and the glow"

# The check's verdict on the audio that came back; it holds the sine on after that line.
for _ in $(seq 200); do
    grep -Eq '^(PASS|FAIL)' "$session_dir/check.log" && break
    kill -0 "$check_pid" 2>/dev/null || break
    sleep 0.05
done
cat "$session_dir/check.log"
grep -q '^PASS' "$session_dir/check.log" || session_fail "the sine did not come back through the application"

# Silence again: the check sends silence from its next cycle on; the ring cools and the readout shows "--"
# again. The readout's 0.6 s fall takes about 1.8 s from -1 dB down to "--".
since=$(now_seconds)
kill -INT "$check_pid"
back_to_silent() {
    above "$(awk -v c="$cold_red" 'BEGIN { print c + 0.003 }')" "$(ring_red now)" \
        && [ "$(changed_pixels now silent "$readout_area")" -eq 0 ]
}
until_seen 2.5 back_to_silent \
    || session_fail "2.5 s after the sine stopped: ring red $(ring_red now) (silent $cold_red), $(changed_pixels now silent "$readout_area") readout pixels differ from silence"
echo "silence: ring and readout back to their silent look ${seen_after} s after the sine stopped (${shot_count} grabs in all)"
unset since
check_status=0
session_stop_client "$check_pid" || check_status=$?
[ "$check_status" -eq 0 ] || session_fail "the check ended with status $check_status"

if [ -n "${PRUMA_KEEP_SESSION:-}" ]; then
    echo "grabs in $shots"
fi
session_expect_clean_exit "$app_pid" "$app_log" "the stand-alone application"
