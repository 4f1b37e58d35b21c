#!/usr/bin/env bash
# The stand-alone application opens the JACK dummy server by itself and passes audio through the plug-in.
# usage: standalone_jack_test.sh <stand-alone binary> <pruma_jack_check>
set -euo pipefail
here="$(dirname "${BASH_SOURCE[0]}")"
source "$here/jack_session.sh"
source "$here/standalone_home.sh"
[ $# -eq 2 ] || session_fail "usage: $0 <stand-alone binary> <pruma_jack_check>"
session_need_display "$@"
app="$1" check="$2"
[ -x "$app" ] || session_fail "no stand-alone application at '$app' (build PrumaSaturator_Standalone)"
[ -x "$check" ] || session_fail "no check program at '$check' (build pruma_jack_check)"

session_begin
session_start_jack pruma-test-standalone
standalone_start "$app"
session_expect_audio "$check" "$standalone_jack_client" "$app_log" "the stand-alone application"

# It must also quit cleanly on request (SIGINT, as from a terminal), leaving the server running.
session_expect_clean_exit "$app_pid" "$app_log" "the stand-alone application"
[ "$(jack_wait -c -s "$JACK_DEFAULT_SERVER" 2>/dev/null)" = "running" ] || session_fail "the JACK server ended with the application"
