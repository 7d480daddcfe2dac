#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build, the sanitizer build, the
# optimised build that the run command uses, and a short run of every fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

echo "== build and test (dev)"
scripts/build.sh dev
ctest --preset dev

echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer"
scripts/build.sh asan
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp ctest --preset asan

echo "== build and test (release, as the run command builds it)"
scripts/build.sh release
ctest --preset release

if [[ -x fuzz/run.sh ]]; then
    echo "== fuzz targets, a short run each"
    scripts/build.sh fuzz
    fuzz/run.sh build/fuzz "${SSC_FUZZ_SECONDS:-20}"
fi
echo "== all tests passed"
