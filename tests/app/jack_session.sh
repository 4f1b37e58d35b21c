# Runs our builds under a JACK dummy server on a display, and stops everything cleanly.
# Sourced (bash) by the tests in this folder and by scripts/screenshot.sh:
#
#   session_need_display "$@"     re-runs the calling script under xvfb-run when there is no display
#                                 (its screen: $session_screen, default 1280x800x24; its DPI: $session_dpi)
#   session_begin                 temporary folder $session_dir, cleanup on every exit
#   session_start_jack NAME       jackd -d dummy at 48 kHz, 256 frames; exports JACK_DEFAULT_SERVER
#   session_add_client PID NAME   a process to stop before the server (SIGINT; SIGTERM for jalv)
#   session_wait_for_ports REGEX PID LOG SECONDS
#   session_stop_client PID       stops one client now; returns its exit status
#   session_expect_audio CHECK REGEX LOG WHAT      pruma_jack_check on the client, or fail showing LOG
#   session_expect_clean_exit PID LOG WHAT         stop the client now; it must exit with status 0
#
# JACK allows only eight servers per machine and leaks a slot when a server dies together with its clients,
# so the server names are fixed and the clients always go first.

session_fail() {
    echo "FAIL: $*" >&2
    exit 1
}

session_require() {
    local command
    for command in "$@"; do
        command -v "$command" >/dev/null 2>&1 \
            || session_fail "'$command' is not installed (Debian packages: jackd2 jalv xvfb xauth x11-utils imagemagick xdotool)"
    done
}

session_need_display() {
    [ -n "${DISPLAY:-}" ] && return 0
    session_require xvfb-run xauth
    # -noreset: what a script sets on the server (the root window's properties) outlives its own connection.
    exec xvfb-run -a -s "-screen 0 ${session_screen:-1280x800x24}${session_dpi:+ -dpi $session_dpi} -noreset" bash "$0" "$@"
}

session_begin() {
    session_dir="$(mktemp -d "${TMPDIR:-/tmp}/pruma-session-XXXXXX")"
    session_client_pids=()
    session_client_names=()
    session_jack_pid=""
    export JACK_NO_START_SERVER=1   # no client may start a server of its own behind our back
    trap session_end EXIT
    trap 'echo "interrupted" >&2; exit 130' INT TERM HUP
}

# Waits up to $2 seconds for process $1 to end.
session_wait_gone() {
    local pid="$1" tenths=$(( $2 * 10 ))
    while kill -0 "$pid" 2>/dev/null; do
        [ "$tenths" -le 0 ] && return 1
        tenths=$(( tenths - 1 ))
        sleep 0.1
    done
    return 0
}

# Stops process $1 with signal $2 (JUCE applications quit cleanly on SIGINT), harder after a grace period.
# Returns the process's exit status.
session_stop_pid() {
    local pid="$1" signal="$2" status=0
    if kill -0 "$pid" 2>/dev/null; then
        kill -s "$signal" "$pid" 2>/dev/null || true
        if ! session_wait_gone "$pid" 10; then
            echo "process $pid ignored SIG$signal for 10 s; terminating it" >&2
            kill -TERM "$pid" 2>/dev/null || true
            session_wait_gone "$pid" 3 || kill -KILL "$pid" 2>/dev/null || true
        fi
    fi
    wait "$pid" 2>/dev/null || status=$?
    return "$status"
}

session_start_jack() {
    local name="$1" waited=0
    session_require jackd jack_wait jack_lsp

    # Another run of the same test (a second build tree) may still hold the name: wait for it to finish.
    while [ "$(jack_wait -c -s "$name" 2>/dev/null)" = "running" ]; do
        [ "$waited" -ge 30 ] && session_fail "a JACK server named '$name' has been running for 30 s; is another test run stuck?"
        waited=$(( waited + 1 ))
        sleep 1
    done

    export JACK_DEFAULT_SERVER="$name"
    jackd --no-realtime -n "$name" -d dummy -r 48000 -p 256 >"$session_dir/jackd.log" 2>&1 &
    session_jack_pid=$!
    if ! timeout 10 jack_wait -w -t 10 -s "$name" >/dev/null 2>&1 \
        || [ "$(jack_wait -c -s "$name" 2>/dev/null)" != "running" ]; then
        tail -n 20 "$session_dir/jackd.log" >&2
        session_fail "the JACK dummy server '$name' did not start (only eight servers may run per machine)"
    fi
}

session_add_client() {
    session_client_pids+=("$1")
    session_client_names+=("$2")
}

session_stop_client() {
    local pid="$1" i status=0 signal=INT
    for i in "${!session_client_pids[@]}"; do
        if [ "${session_client_pids[$i]}" = "$pid" ]; then
            [ "${session_client_names[$i]}" = "jalv" ] && signal=TERM
            unset "session_client_pids[$i]" "session_client_names[$i]"
        fi
    done
    session_stop_pid "$pid" "$signal" || status=$?
    return "$status"
}

# Waits until a JACK client whose whole name matches the extended regex has an audio output port;
# fails at once when the process that should create it has ended.
session_wait_for_ports() {
    local pattern="$1" pid="$2" log="$3" seconds="$4" tenths
    tenths=$(( seconds * 10 ))
    until jack_lsp -s "$JACK_DEFAULT_SERVER" 2>/dev/null | grep -Eq "^($pattern):"; do
        if ! kill -0 "$pid" 2>/dev/null; then
            tail -n 30 "$log" >&2
            session_fail "the process ended before its JACK ports appeared"
        fi
        if [ "$tenths" -le 0 ]; then
            tail -n 30 "$log" >&2
            session_fail "no JACK client matching '$pattern' on '$JACK_DEFAULT_SERVER' after $seconds s"
        fi
        tenths=$(( tenths - 1 ))
        sleep 0.1
    done
}

session_expect_audio() {
    local check="$1" pattern="$2" log="$3" what="$4"
    "$check" --server "$JACK_DEFAULT_SERVER" --client "$pattern" --wait 10 \
        || { tail -n 20 "$log" >&2; session_fail "$what did not pass the sine"; }
}

session_expect_clean_exit() {
    local pid="$1" log="$2" what="$3" status=0
    session_stop_client "$pid" || status=$?
    [ "$status" -eq 0 ] || { tail -n 20 "$log" >&2; session_fail "$what exited with status $status when asked to quit"; }
}

session_end() {
    local status=$? i
    trap - EXIT INT TERM HUP
    for i in $(printf '%s\n' "${!session_client_pids[@]}" | sort -rn); do
        session_stop_client "${session_client_pids[$i]}" || true
    done
    if [ -n "$session_jack_pid" ]; then
        session_stop_pid "$session_jack_pid" TERM || true
    fi
    if [ -n "${PRUMA_KEEP_SESSION:-}" ]; then
        echo "session files kept in $session_dir" >&2
    else
        rm -rf "$session_dir"
    fi
    exit "$status"
}
