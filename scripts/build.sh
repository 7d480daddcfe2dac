#!/usr/bin/env bash
# Configures and builds one preset: scripts/build.sh dev|asan|release|fuzz [ninja targets...]
# Configuring every time is quick when nothing changed, and keeps the preset's settings in force in a
# build directory made before they changed.
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-dev}
shift || true
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset" ${1:+--target "$@"}
