#!/usr/bin/env bash
# Installs what is missing, builds Release and starts the stand-alone application.
# Without a display it runs under a virtual X server with a JACK dummy audio server, so it really runs there too.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${PRUMA_BUILD_DIR:-$root/build}"

"$root/scripts/install-deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target PrumaSaturator_Standalone
app="$build/app/PrumaSaturator_artefacts/Release/Standalone/Pruma Saturator"

if [ -n "${DISPLAY:-}" ]; then
    exec "$app"
fi

echo "No display: starting Pruma Saturator under Xvfb with a JACK dummy audio server (Ctrl-C ends both)."
export JACK_DEFAULT_SERVER=pruma-run
jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r 48000 -p 256 >/dev/null 2>&1 &
jack_pid=$!
app_pid=""
stop() {
    # Clients first: a server killed together with its clients leaks one of JACK's eight server slots.
    [ -n "$app_pid" ] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null
    kill "$jack_pid" 2>/dev/null; wait "$jack_pid" 2>/dev/null || true
}
trap stop EXIT INT TERM
timeout 10 jack_wait -w -s "$JACK_DEFAULT_SERVER" >/dev/null 2>&1
xvfb-run -a -s "-screen 0 1280x800x24" "$app" &
app_pid=$!
wait "$app_pid"
