#!/usr/bin/env bash
# Installs what is missing, builds everything, starts the reference lottery server on 127.0.0.1:19200 at
# a demonstration pace when nothing listens there yet, and starts the client, which finds the server
# through its loopback fallback (scripts/run-built.sh: DRAW_INTERVAL sets the pace in seconds, default
# 30; SSC_VERBOSE=1 lets the client's graphics and web-engine messages through).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
# The release preset makes a throw-away release-signing key pair in build/release/release-key and builds
# its public half into the client and the updater (README, "Signed releases"): fine for this
# demonstration, never for a client that is shipped.
scripts/build.sh release

exec scripts/run-built.sh "$PWD/build/release/bin"
