#!/usr/bin/env bash
# Fails when a C++ file of ours does not follow .clang-format, naming the files and their first lines that
# differ. The whole tree was formatted once (see .git-blame-ignore-revs), so every file is held to it.
# Usage: check-format.sh [--fix]   (--fix formats the files in place)
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

formatter=clang-format-14
command -v "$formatter" >/dev/null || { echo "check-format: $formatter is not installed" >&2; exit 1; }
mapfile -t files < <(git ls-files -- '*.h' '*.cpp')

if [ "${1:-}" = "--fix" ]; then
    "$formatter" -i "${files[@]}"
    exit 0
fi

report="$("$formatter" --dry-run --Werror "${files[@]}" 2>&1 | grep -E '^[^ ]+:[0-9]+:[0-9]+: error' || true)"
if [ -z "$report" ]; then
    echo "check-format: all ${#files[@]} files follow .clang-format"
    exit 0
fi
echo "$report" | cut -d: -f1,2 | sort -t: -k1,1 -u | head -40
echo "check-format: the files above do not follow .clang-format (scripts/check-format.sh --fix mends them)" >&2
exit 1
