#!/usr/bin/env bash
# One full client call (key request plus enciphered call) against lottery-server on loopback, side by
# side with a bare curl POST of the same body to the same server, in one hyperfine run.
#   bench/net/full_call_vs_curl.sh [BUILD_DIR] [RUNS]     (default build/release, 200 runs)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build/release}
runs=${2:-200}
bin=$build_dir/bin
for program in lottery-server bench_full_call; do
    [[ -x $bin/$program ]] || { echo "missing $bin/$program (build the targets lottery-server and bench_full_call)" >&2; exit 1; }
done
command -v hyperfine >/dev/null || { echo "hyperfine is missing (scripts/install-deps.sh test)" >&2; exit 1; }

source bench/lib/loopback_server.sh
start_loopback_server "$bin/lottery-server" --interval 86400
url=$base/draw.php

"$bin/bench_full_call" --deploy "$work/deploy.ini" --url "$url" --print-body >"$work/body.txt"
echo "call body: $(wc -c <"$work/body.txt") bytes"
"$bin/bench_full_call" --deploy "$work/deploy.ini" --url "$url" --calls 1000

hyperfine -N --warmup 10 --runs "$runs" --export-json "$work/hyperfine.json" \
    -n "client full call (key request + call)" "$bin/bench_full_call --deploy $work/deploy.ini --url $url" \
    -n "bare curl POST of the call body" "curl -s -o /dev/null --data-binary @$work/body.txt $url"

python3 - "$work/hyperfine.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[1]))["results"]
client, curl = results[0]["mean"], results[1]["mean"]
print(f"client full call {client * 1e3:.2f} ms, bare curl POST {curl * 1e3:.2f} ms, ratio {client / curl:.2f}")
PY
