#!/usr/bin/env bash
# A normal request's latency while slow connections are open: SLOW connections each send a request line
# and then one header line every 3 s, from other loopback addresses than the normal client's; meanwhile
# GET /newphase is timed from 127.0.0.1, and the server's resident memory is read before and during.
#   bench/server/slow_connections.sh [BUILD_DIR] [SLOW] [SOURCES]   (build/release, 200, 4)
# SOURCES: how many addresses the slow connections come from (127.0.0.2 ...); one address alone meets
# the server's cap of connections per address.
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build/release}
slow=${2:-200}
sources=${3:-4}
server=$build_dir/bin/lottery-server
[[ -x $server ]] || { echo "missing $server (build the target lottery-server)" >&2; exit 1; }

source bench/lib/loopback_server.sh
start_loopback_server "$server"

python3 - "$port" "$server_pid" "$slow" "$sources" <<'PY'
import socket, statistics, sys, threading, time, urllib.request

port, pid, slow, sources = (int(x) for x in sys.argv[1:5])
PERIOD_S, REQUESTS, TIMEOUT_S = 3.0, 30, 20

def rss_kib():
    for line in open(f"/proc/{pid}/status"):
        if line.startswith("VmRSS:"):
            return int(line.split()[1])

def timed_get():
    start = time.monotonic()
    try:
        urllib.request.urlopen(f"http://127.0.0.1:{port}/newphase", timeout=TIMEOUT_S).read()
        ok = True
    except OSError:
        ok = False
    return ok, (time.monotonic() - start) * 1000

before = [timed_get()[1] for _ in range(REQUESTS)]
rss_before = rss_kib()
held, refused = [], 0
for i in range(slow):
    s = socket.socket()
    s.bind((f"127.0.0.{2 + i % sources}", 0))
    try:
        s.connect(("127.0.0.1", port))
        s.sendall(b"GET /newphase HTTP/1.1\r\nHost: 127.0.0.1\r\n")
        held.append(s)
    except OSError:
        refused += 1
stop = False
def drip():
    line = 0
    while not stop:
        time.sleep(PERIOD_S)
        line += 1
        for s in list(held):
            try:
                s.sendall(b"X-Slow-%d: 1\r\n" % line)
            except OSError:
                held.remove(s)
threading.Thread(target=drip, daemon=True).start()
time.sleep(1)
results = []
for _ in range(REQUESTS):
    results.append(timed_get())
    time.sleep(0.2)
rss_during = rss_kib()
open_now = len(held)
stop = True
latencies = [ms for ok, ms in results]
failed = sum(1 for ok, _ in results if not ok)
print(f"{slow} slow connections from {sources} address(es): {slow - refused} connected, {open_now} still open after the requests")
print(f"GET /newphase before: median {statistics.median(before):.1f} ms, max {max(before):.1f} ms")
print(f"GET /newphase during: median {statistics.median(latencies):.1f} ms, max {max(latencies):.1f} ms, {failed} of {REQUESTS} failed")
print(f"server resident memory: {rss_before / 1024:.1f} MiB before, {rss_during / 1024:.1f} MiB during")
PY
