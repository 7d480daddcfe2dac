#!/usr/bin/env bash
# What a relay costs the server's latest-issue requests: wrk on GET /newphase of two lottery-servers in
# turns within one run, one making its draws (--source generate) and one relaying (--source URL) the
# /feed.json?rows=2000 of a third, an archive whose next issue is long overdue, so that the relay asks
# without pause: every ASK_MS (default 100 ms, through the test-only --relay-timing) it fetches, reads
# and checks 2,000 draws it already holds. A real relay asks every 10 s, and only while an issue is
# late: a hundred times and more less. Prints each turn, the medians, their ratio (relay / generate)
# and how often the relay asked; then the CPU time both servers use while nobody asks them.
#   bench/server/relay_cost.sh [BUILD_DIR] [SECONDS] [CONNECTIONS] [ROUNDS] [ASK_MS]
#   (default build/release, 5, 32, 3, 100)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib/loopback_server.sh
source bench/lib/wrk_turns.sh
wrk_script_arguments "$@"
ask_ms=${5:-100}

start_loopback_server "$server" # the generating one: $base
generating=$base

# Two more servers beside it, with the same deploy.ini; stopped when the script ends.
extra_pids=()
trap 'for pid in "${extra_pids[@]}"; do kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null; done; stop_loopback_server' EXIT
start_extra() { # NAME ARGS...: sets extra_base once it answers (not in a subshell: it keeps the pid)
    local name=$1
    shift
    extra_base=http://127.0.0.1:$(free_loopback_port)
    "$server" --listen "${extra_base#http://}" --deploy "$work/deploy.ini" --db "$work/$name.db" "$@" \
        >"$work/$name.log" 2>&1 &
    extra_pids+=($!)
    wait_until_answering "$extra_base/newphase" && return 0
    echo "lottery-server $name did not answer" >&2
    return 1
}

# The archive: 2,000 draws of January 2019, imported.
python3 - "$work/archive.csv" <<'PY'
import sys
with open(sys.argv[1], "w") as f:
    f.write("issue,result\n")
    for i in range(2000):
        f.write(f"201901{i // 120 + 1:02d}{i % 120 + 1:03d},{(i * 7919) % 100000:05d}\n")
PY
"$server" import "$work/archive.csv" --db "$work/archive.db" --deploy "$work/deploy.ini" >/dev/null
start_extra archive --source none --test-control
archive=$extra_base
start_extra relay --source "$archive/feed.json?rows=2000" --test-control --relay-timing "$ask_ms,$ask_ms,10000"
relaying=$extra_base
for _ in $(seq 100); do
    [[ $(curl -s "$relaying/newphase") == $(curl -s "$archive/newphase") ]] && break
    sleep 0.1
done

asks() {
    curl -s "$archive/control/requests" | python3 -c 'import json, sys; print(json.load(sys.stdin).get("/feed.json", 0))'
}

echo "GET /newphase, wrk -t2 -c$connections -d${seconds}s, $rounds rounds in turn; the relay asks every ${ask_ms} ms"
echo "(load before: $(cut -d' ' -f1-3 /proc/loadavg))"
asks_before=$(asks)
wrk_in_turns "--source generate" "$generating/newphase" "--source URL" "$relaying/newphase"
echo "the relay asked $(($(asks) - asks_before)) times meanwhile"

# The same cost without wrk's noise: CPU time each server spends over a few idle seconds.
cpu_ms() { # PID: user + system CPU time so far, in ms
    awk -v tick="$(getconf CLK_TCK)" '{print int(($14 + $15) * 1000 / tick)}' "/proc/$1/stat"
}
relay_pid=${extra_pids[1]}
g0=$(cpu_ms "$server_pid")
r0=$(cpu_ms "$relay_pid")
sleep "$seconds"
echo "idle for ${seconds}s: the generating server used $(($(cpu_ms "$server_pid") - g0)) ms of CPU, the relaying one $(($(cpu_ms "$relay_pid") - r0)) ms"
