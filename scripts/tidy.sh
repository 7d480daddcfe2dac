#!/usr/bin/env bash
# Runs clang-tidy (the checks of .clang-tidy at the root) over the programs' own sources, with the
# compile commands of a configured build (default build/dev); any finding fails. Tests, benchmarks and
# fuzz targets are left out: they are checked by the compiler's warnings alone.
#   scripts/tidy.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
[[ -f $build/compile_commands.json ]] || { echo "tidy.sh: no $build/compile_commands.json (configure first)" >&2; exit 2; }
mapfile -t sources < <(git ls-files '*.cpp' | grep -vE '^(tests|bench|fuzz)/')
# GCC's own warning options in the compile commands mean nothing to clang.
run-clang-tidy -p "$build" -quiet -extra-arg=-Wno-unknown-warning-option "${sources[@]}" >"$build/tidy.log" 2>&1 ||
    { grep -E 'warning:|error:' "$build/tidy.log" | sort -u; echo "tidy.sh: clang-tidy found the above" >&2; exit 1; }
echo "clang-tidy: ${#sources[@]} sources, nothing found"
