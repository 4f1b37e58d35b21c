#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the stand-alone application.
# Without a display it runs under a virtual X server with a JACK dummy audio server, so it really runs there too.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
# A build of its own without tests: a test build keeps JUCE's assertions live, the application does not.
build="${PRUMA_BUILD_DIR:-$root/build-app}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPRUMA_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" --target PrumaSaturator_Standalone
app="$build/app/PrumaSaturator_artefacts/Release/Standalone/Pruma Saturator"

if [ -n "${DISPLAY:-}" ]; then
    exec "$app"
fi

echo "No display: starting Pruma Saturator on a virtual X server (Xvfb) with a JACK dummy audio server."
echo "Ctrl-C stops all three."
# Every helper runs in a session of its own, so that Ctrl-C reaches only this script, which stops them in
# order: the application before the servers (a JACK server that dies together with its clients leaks one of
# JACK's eight server slots, and an application that loses its display cannot shut down cleanly).
app_pid="" jack_pid="" xvfb_pid=""
stop() {
    trap - EXIT INT TERM
    [ -n "$app_pid" ] && { kill -INT "$app_pid" 2>/dev/null; wait "$app_pid" 2>/dev/null; }   # JUCE quits on SIGINT
    [ -n "$jack_pid" ] && { kill -TERM "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null; }
    [ -n "$xvfb_pid" ] && { kill -TERM "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null; }
    return 0
}
trap stop EXIT
trap 'exit 130' INT TERM

display=99
while [ -e "/tmp/.X$display-lock" ] && [ "$display" -gt 10 ]; do display=$((display - 1)); done
setsid Xvfb ":$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display" JACK_DEFAULT_SERVER=pruma-run JACK_NO_START_SERVER=1
setsid jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
jack_pid=$!
for _ in $(seq 50); do [ -S "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done
[ -S "/tmp/.X11-unix/X$display" ] || { echo "The virtual X server did not start." >&2; exit 1; }
timeout 10 jack_wait -w -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1 || { echo "The JACK dummy server did not start." >&2; exit 1; }

setsid "$app" &
app_pid=$!
wait "$app_pid"
