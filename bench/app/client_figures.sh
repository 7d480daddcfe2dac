#!/usr/bin/env bash
# Prints the client's figures against lottery-server on the loopback:
#   bench/app/client_figures.sh [build directory] [long-run minutes] [draw interval seconds]
# Start-up and CPU while counting down run on the offscreen platform; the long run starts the client
# program as a user does, on the desktop's display or, without one, on a virtual one (Xvfb), with the
# bare panel window (panel-window) beside it.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
minutes=${2:-30}
interval=${3:-3}
cmake --build "$build" --target client-figures client-footprint second-start lottery-server >/dev/null
program="$build/bin/client-figures"

echo "== machine load: $(cut -d' ' -f1-3 /proc/loadavg) ($(nproc) cores)"
echo "== start-up: process start to main window shown (5 runs)"
for run in 1 2 3 4 5; do QT_QPA_PLATFORM=offscreen "$program" startup 2>/dev/null; done
echo "== CPU while counting down (60 s)"
QT_QPA_PLATFORM=offscreen "$program" idle 60 2>/dev/null
echo "== proportional set size of the client and its helpers, beside a bare window of the same panel page,"
echo "   over $minutes minutes, a draw every $interval s"
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    "$build/bin/client-footprint" "$minutes" "$interval" 2>/dev/null
else
    QT_QPA_PLATFORM=xcb xvfb-run -a -s "-screen 0 1280x1024x24" \
        "$build/bin/client-footprint" "$minutes" "$interval" 2>/dev/null
fi
echo "== a second start in the same folder: asks the first to come forward and ends (5 runs)"
QT_QPA_PLATFORM=offscreen "$build/bin/second-start" 5 2>/dev/null
