#!/usr/bin/env bash
# The LV2 build runs in jalv, a real LV2 host, under a JACK dummy server and passes audio.
# usage: jalv_jack_test.sh <LV2 bundle folder> <plug-in URI> <pruma_jack_check>
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/jack_session.sh"
[ $# -eq 3 ] || session_fail "usage: $0 <LV2 bundle folder> <plug-in URI> <pruma_jack_check>"
bundle="$1" uri="$2" check="$3"
[ -f "$bundle/manifest.ttl" ] || session_fail "no LV2 bundle at '$bundle' (build PrumaSaturator_LV2)"
bundle="$(cd "$bundle" && pwd)"   # lilv needs an absolute LV2_PATH
[ -x "$check" ] || session_fail "no check program at '$check' (build pruma_jack_check)"
session_require jalv

session_begin
session_start_jack pruma-test-jalv

# jalv's console quits at the end of its input: a fifo that we hold open keeps it running.
mkfifo "$session_dir/jalv.in"
exec 3<>"$session_dir/jalv.in"
client=pruma-lv2-test
HOME="$session_dir" LV2_PATH="$(dirname "$bundle")" \
    jalv -n "$client" -x "$uri" <&3 >"$session_dir/jalv.log" 2>&1 &
jalv_pid=$!
session_add_client "$jalv_pid" jalv
session_wait_for_ports "$client" "$jalv_pid" "$session_dir/jalv.log" 20
session_expect_audio "$check" "$client" "$session_dir/jalv.log" "the LV2 build in jalv"
session_expect_clean_exit "$jalv_pid" "$session_dir/jalv.log" "jalv"
