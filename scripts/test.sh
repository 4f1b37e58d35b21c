#!/usr/bin/env bash
# Installs what is missing, checks the folder rules and the format of changed lines, builds everything and
# runs every test: a Release build, then the same tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Window tests run on a virtual display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${PRUMA_JOBS:-$(nproc)}"

"$root/scripts/install-deps.sh"

echo "== Folder rules and code format"
"$root/scripts/check-includes.sh"
"$root/scripts/check-format.sh"

run_suite() {
    local build="$1"; shift
    cmake -S "$root" -B "$build" -G Ninja "$@" >/dev/null
    cmake --build "$build" -j "$jobs"
    if [ -n "${DISPLAY:-}" ]; then
        ctest --test-dir "$build" --output-on-failure -j "$jobs"
    else
        xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "$jobs"
    fi
}

echo "== Release build and tests"
run_suite "$root/build" -DCMAKE_BUILD_TYPE=Release -DPRUMA_BUILD_BENCH=ON
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
# The fuzz targets carry their own sanitizers and run in the Release suite; building them twice buys nothing.
ASAN_OPTIONS="abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0" \
    run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRUMA_SANITIZE=ON -DPRUMA_FUZZ=OFF
