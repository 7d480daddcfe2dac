#!/usr/bin/env bash
# lottery-server under wrk on loopback: requests a second for the latest-issue text (GET /newphase) and
# for the key request (POST "DATA=GETRAND?..."), with the failed requests of each run. wrk comes from one
# address, whose key requests beyond the server's per-address rate are refused (errcode 8, still status
# 200): the key-request figure is mostly refusals after the first few hundred.
#   bench/server/wrk_server.sh [BUILD_DIR] [SECONDS] [CONNECTIONS]   (default build/release, 10, 32)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build/release}
seconds=${2:-10}
connections=${3:-32}
server=$build_dir/bin/lottery-server
[[ -x $server ]] || { echo "missing $server (build the target lottery-server)" >&2; exit 1; }
command -v wrk >/dev/null || { echo "wrk is missing (scripts/install-deps.sh test)" >&2; exit 1; }

source bench/lib/loopback_server.sh
start_loopback_server "$server"

# Prints "NAME: R requests/s, F failed" from one wrk run; failed = socket errors + non-2xx answers.
run() {
    local name=$1
    shift
    local output
    output=$(wrk -t2 -c"$connections" -d"${seconds}s" --latency "$@")
    echo "$output" >"$work/wrk-$name.txt"
    python3 - "$name" "$work/wrk-$name.txt" <<'PY'
import re, sys
name, text = sys.argv[1], open(sys.argv[2]).read()
rate = float(re.search(r"Requests/sec:\s+([\d.]+)", text).group(1))
total = int(re.search(r"(\d+) requests in", text).group(1))
socket = re.search(r"Socket errors: connect (\d+), read (\d+), write (\d+), timeout (\d+)", text)
failed = sum(map(int, socket.groups())) if socket else 0
non2xx = re.search(r"Non-2xx or 3xx responses: (\d+)", text)
failed += int(non2xx.group(1)) if non2xx else 0
p99 = re.search(r"99%\s+(\S+)", text).group(1)
print(f"{name}: {rate:,.0f} requests/s ({total:,} requests, {failed} failed, 99th percentile {p99})")
PY
}

echo "lottery-server on $base, wrk with 2 threads and $connections connections for ${seconds}s each"
run latest-issue "$base/newphase"
run key-request -s bench/server/key_request.lua "$base/draw.php"
