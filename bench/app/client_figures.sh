#!/usr/bin/env bash
# Prints the client's figures against lottery-server on the loopback (offscreen platform):
#   bench/app/client_figures.sh [build directory] [long-run minutes] [draw interval seconds]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
minutes=${2:-30}
interval=${3:-2}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
cmake --build "$build" --target client-figures second-start lottery-server >/dev/null
program="$build/bin/client-figures"

echo "== start-up: process start to main window shown (5 runs)"
for run in 1 2 3 4 5; do "$program" startup 2>/dev/null; done
echo "== CPU while counting down (60 s)"
"$program" idle 60 2>/dev/null
echo "== resident memory over $minutes minutes, a draw every $interval s"
"$program" run "$minutes" "$interval" 2>/dev/null
echo "== a second start in the same folder: asks the first to come forward and ends (5 runs)"
"$build/bin/second-start" 5 2>/dev/null
