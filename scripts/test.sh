#!/usr/bin/env bash
# Installs what is missing, checks the formatting, builds, and runs every test: the sanitizer build, the
# optimised build that the run command uses (and clang-tidy over its sources), its Debian packages
# installed into a scratch root and run from there, and a short run of every fuzz target. Each step is
# one preset (or script), so any of them can be run by hand the same way (the sanitizer options live in
# the asan test preset).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

echo "== formatting (clang-format, the .clang-format at the root)"
git ls-files -z '*.cpp' '*.h' | xargs -0 clang-format --dry-run -Werror

# The suite runs twice: instrumented (the debug build under the sanitizers, where warnings are
# errors as in the dev preset) and optimised (the build the run command makes and the packages carry).
# The dev preset, the same code at -O2, is the developer's own (CONTRIBUTING.md).
echo "== build and test under AddressSanitizer and UndefinedBehaviorSanitizer (warnings are errors)"
scripts/build.sh asan
ctest --preset asan

echo "== build and test (release, as the run command builds it)"
scripts/build.sh release
ctest --preset release

echo "== clang-tidy over the programs' sources (.clang-tidy), with the release build's compile commands"
scripts/tidy.sh build/release

echo "== the Debian packages of the release build: lintian, validators, installed into a scratch root and run,"
echo "   and a second member of the family of clients built, installed beside the first and run"
tests/package/package_test.sh build/release

echo "== fuzz targets, a short run each"
scripts/build.sh fuzz
fuzz/run.sh build/fuzz "${SSC_FUZZ_SECONDS:-20}"
echo "== all tests passed"
