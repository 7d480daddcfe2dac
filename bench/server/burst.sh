#!/usr/bin/env bash
# The burst of a draw against one lottery-server: for each count of clients, a fresh server on loopback
# drawing at a demonstration pace, and bench/server/burst following two draws with that many clients,
# each from its own loopback address. Prints each draw's figures (the times until 50 %, 99 % and 100 %
# of the clients held it, failed calls by cause, peak answers a second, the server's CPU and memory)
# with the machine's load beside them. Figures only: nothing here fails on time.
#   bench/server/burst.sh [BUILD_DIR] [CLIENTS...]   (build/release, 10000 30000 100000)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build/release}
shift || true
counts=("$@")
((${#counts[@]} > 0)) || counts=(10000 30000 100000)
server=$build_dir/bin/lottery-server
burst=$build_dir/bin/burst
for program in "$server" "$burst"; do
    [[ -x $program ]] || { echo "missing $program (build the targets lottery-server and burst)" >&2; exit 1; }
done

source bench/lib/loopback_server.sh
for clients in "${counts[@]}"; do
    # A pace that leaves each burst time to end before the next draw.
    interval=$((clients < 30000 ? 30 : clients < 100000 ? 45 : 90))
    stop_loopback_server
    work=$(mktemp -d)
    start_loopback_server "$server" --interval "$interval"
    echo "== $clients clients, one server (a draw every $interval s; load before: $(cut -d' ' -f1-3 /proc/loadavg))"
    "$burst" --target "$base/" --deploy "$work/deploy.ini" --clients "$clients" --draws 2 \
        --wait-per-draw $((interval - 5)) --watch "lottery-server=$server_pid"
    echo "   (load after: $(cut -d' ' -f1-3 /proc/loadavg))"
done
