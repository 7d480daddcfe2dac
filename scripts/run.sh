#!/usr/bin/env bash
# Installs what is missing, builds, and shows a forecast plan back-tested over the draws that ship with
# the project.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
scripts/build.sh release plan-backtest
build/release/bin/plan-backtest --plan "${PLAN:-后一大小}" data/sample-draws.txt
