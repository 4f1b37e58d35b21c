#!/usr/bin/env bash
# Installs what is missing, checks the folder rules and the format of every file, builds everything and
# runs every test: a Release build, then the same tests again under AddressSanitizer and
# UndefinedBehaviorSanitizer. Window tests run on a virtual display.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
jobs="${PRUMA_JOBS:-$(nproc)}"

# Compile jobs: one per core and one per 1.5 GB of available memory, whichever allows fewer, at least one
# (a sanitizer compile of the window tests takes about 0.9 GB). Read before each build, as the machine's
# other work comes and goes. PRUMA_JOBS overrides both. Tests run one per core: they need far less.
build_jobs() {
    if [ -n "${PRUMA_JOBS:-}" ]; then
        echo "$PRUMA_JOBS"
        return
    fi
    local cores available_kb by_memory
    cores="$(nproc)"
    available_kb="$(awk '/^MemAvailable:/ { print $2 }' /proc/meminfo)"
    by_memory=$(( ${available_kb:-0} * 2 / (3 * 1024 * 1024) ))
    [ "$by_memory" -lt 1 ] && by_memory=1
    echo $(( by_memory < cores ? by_memory : cores ))
}

"$root/scripts/install-deps.sh"

echo "== Folder rules and code format"
"$root/scripts/check-includes.sh"
"$root/scripts/check-format.sh"

# run_suite <build dir> [cmake options...] [-- <targets to build> -- <ctest options>]
run_suite() {
    local build="$1"; shift
    local options=() targets=() selection=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do options+=("$1"); shift; done
    if [ $# -gt 0 ]; then
        shift
        while [ $# -gt 0 ] && [ "$1" != "--" ]; do targets+=(--target "$1"); shift; done
        [ $# -gt 0 ] && shift
        selection=("$@")
    fi
    cmake -S "$root" -B "$build" -G Ninja "${options[@]}" >/dev/null
    local compile_jobs
    compile_jobs="$(build_jobs)"
    echo "== Building $(basename "$build") with $compile_jobs parallel jobs"
    cmake --build "$build" -j "$compile_jobs" "${targets[@]}"
    if [ -n "${DISPLAY:-}" ]; then
        ctest --test-dir "$build" --output-on-failure -j "$jobs" "${selection[@]}"
    else
        xvfb-run -a -s "-screen 0 1280x1024x24" ctest --test-dir "$build" --output-on-failure -j "$jobs" "${selection[@]}"
    fi
}

echo "== Release build and tests"
run_suite "$root/build" -DCMAKE_BUILD_TYPE=Release -DPRUMA_BUILD_BENCH=ON
echo "== AddressSanitizer + UndefinedBehaviorSanitizer build and tests"
# The fuzz targets carry their own sanitizers and run in the Release suite; building them twice buys nothing.
ASAN_OPTIONS="abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
LSAN_OPTIONS="suppressions=$root/tests/support/lsan.supp:print_suppressions=0" \
    run_suite "$root/build-asan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRUMA_SANITIZE=ON -DPRUMA_FUZZ=OFF
echo "== ThreadSanitizer build: the threads of the update checker, the settings file, the engine and MIDI learn"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
    run_suite "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPRUMA_SANITIZE=thread -DPRUMA_FUZZ=OFF \
        -- tarnel_updates_tests plexa4_settings_tests pruma_engine_tests pruma_dsp_tests tarnel_midi_tests \
        -- -L '^(tarnel_updates_tests|plexa4_settings_tests|pruma_engine_tests|pruma_dsp_tests|tarnel_midi_tests)$' \
        -E 'tarnel_updates_https'
