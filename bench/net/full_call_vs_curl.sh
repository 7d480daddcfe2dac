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

work=$(mktemp -d)
server_pid=
cleanup() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
python3 - "$work/deploy.ini" <<'PY'
import secrets, string, sys
key = "".join(secrets.choice(string.ascii_lowercase + string.digits) for _ in range(15))
token = "".join(secrets.choice(string.ascii_letters + string.digits) for _ in range(24))
factor = secrets.randbelow(99_999_000) + 1_000
open(sys.argv[1], "w").write(f"[deploy]\nfixedKey={key}\nanswerFactor={factor}\naccessToken={token}\n")
PY
"$bin/lottery-server" --listen "127.0.0.1:$port" --deploy "$work/deploy.ini" --db "$work/lottery.db" \
    --interval 86400 >"$work/server.log" 2>&1 &
server_pid=$!
url=http://127.0.0.1:$port/draw.php
for _ in $(seq 100); do
    curl -s -o /dev/null "http://127.0.0.1:$port/newphase" && break
    sleep 0.1
done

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
