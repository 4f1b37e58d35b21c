#!/usr/bin/env bash
# Fails when a line of C++ changed since the style was last set (the last commit that changed .clang-format)
# does not follow .clang-format; lines older than that are left as they are. Uncommitted changes count.
# Usage: check-format.sh [--fix]   (--fix rewrites the offending lines in place)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

if [ "$(git rev-parse --is-shallow-repository)" = "true" ]; then
    echo "check-format: a shallow clone has no base to compare with; fetch the history (git fetch --unshallow)" >&2
    exit 1
fi
base="$(git log -1 --format=%H -- .clang-format)"
if [ -z "$base" ]; then
    echo "check-format: .clang-format is not committed" >&2
    exit 1
fi

formatter=(git clang-format-14 --binary clang-format-14 --extensions h,cpp)
if [ "${1:-}" = "--fix" ]; then
    "${formatter[@]}" --force "$base"
    exit 0
fi

diff="$("${formatter[@]}" --diff "$base")"
case "$diff" in
    "" | "no modified files to format" | "clang-format did not modify any files")
        echo "check-format: every line changed since ${base:0:12} follows .clang-format"
        exit 0 ;;
esac
echo "$diff"
echo "check-format: the lines above do not follow .clang-format (scripts/check-format.sh --fix mends them)" >&2
exit 1
