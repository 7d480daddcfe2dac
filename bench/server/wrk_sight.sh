#!/usr/bin/env bash
# What the one rule of sight costs: requests a second of the latest issue (GET /newphase) and of the
# protocol's calls that read stored draws (newestdraw; select_draw of 50 draws; select_draw_date of
# today), from two builds of lottery-server side by side in one run: each an archive (--source none,
# whose draws the rule bounds) of the same week of draws, wrk on loopback asking the two in turns so
# that both see the same load. A call is a key request and the call (protocol_call.lua), each pair from
# a client address of its own behind the loopback, which the servers trust as a proxy.
#   bench/server/wrk_sight.sh BEFORE_SERVER AFTER_SERVER [SECONDS] [CONNECTIONS] [ROUNDS]   (5, 8, 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
before=${1:?BEFORE_SERVER}
after=${2:?AFTER_SERVER}
seconds=${3:-5}
connections=${4:-8}
rounds=${5:-3}
command -v wrk >/dev/null || { echo "wrk is missing (scripts/install-deps.sh test)" >&2; exit 1; }
source bench/lib/loopback_server.sh # free_loopback_port, wait_until_answering, a work folder

packaging/write-deploy-ini.sh "$work/deploy.ini"
echo "trustedProxies=127.0.0.1" >>"$work/deploy.ini"
ini_value() { awk -F= -v key="$1" '$1 == key {print substr($0, length(key) + 2)}' "$work/deploy.ini"; }

# A week of draws of the standard timetable up to now, in lottery time (UTC+8).
python3 - "$work/draws.csv" <<'PY'
import random, sys, time
times = [5 * i for i in range(1, 24)] + [600 + 10 * i for i in range(73)] + [1325 + 5 * i for i in range(24)]
now = time.time() + 8 * 3600
today = int(now // 86400)
random.seed(7)
with open(sys.argv[1], "w") as out:
    out.write("issue,result\n")
    for day in range(today - 7, today + 1):
        date = time.strftime("%Y%m%d", time.gmtime(day * 86400))
        for sequence, minute in enumerate(times, 1):
            if day * 86400 + minute * 60 <= now - 60:
                out.write(f"{date}{sequence:03d},{random.randrange(100000):05d}\n")
PY
today=$(python3 -c 'import time; print(time.strftime("%Y-%m-%d", time.gmtime(time.time() + 8 * 3600)))')

pids=()
stop_servers() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
    done
    stop_loopback_server
}
trap stop_servers EXIT

# Starts an archive of the week's draws with the program (in this shell, so that the trap stops it);
# sets `base` to its address.
start_archive() {
    local program=$1 name=$2 port
    port=$(free_loopback_port)
    "$program" import "$work/draws.csv" --db "$work/$name.db" --deploy "$work/deploy.ini" >/dev/null
    "$program" --source none --listen "127.0.0.1:$port" --deploy "$work/deploy.ini" --db "$work/$name.db" \
        >"$work/$name.log" 2>&1 &
    pids+=($!)
    base=http://127.0.0.1:$port
    wait_until_answering "$base/newphase" || { echo "$name did not answer" >&2; exit 1; }
}
start_archive "$before" before
base_before=$base
start_archive "$after" after
base_after=$base
[[ $(curl -s "$base_before/newphase") == $(curl -s "$base_after/newphase") ]] ||
    { echo "the two archives show different latest issues" >&2; exit 1; }

export SIGHT_FIXED_KEY=$(ini_value fixedKey) SIGHT_TOKEN=$(ini_value accessToken)

# Requests a second of GET /newphase.
latest_rate() {
    wrk -t2 -c"$connections" -d"${seconds}s" "$1/newphase" | awk '/Requests\/sec/ {print $2}'
}
# Calls a second of SIGHT_FUNCTION (key requests not counted); every call must succeed.
call_rate() {
    local output
    output=$(wrk -t"$connections" -c"$connections" -d"${seconds}s" -s bench/server/protocol_call.lua "$1")
    python3 - "$output" <<'PY'
import re, sys
calls, failed, seconds = re.search(r"calls (\d+) failed (\d+) seconds ([\d.]+)", sys.argv[1]).groups()
if int(failed) > 0:
    sys.exit(f"{failed} calls failed")
print(f"{int(calls) / float(seconds):.0f}")
PY
}

measure() {
    local label=$1 rate=$2 a b
    local rates_a=() rates_b=()
    for _ in $(seq "$rounds"); do
        a=$($rate "$base_before")
        b=$($rate "$base_after")
        rates_a+=("$a")
        rates_b+=("$b")
    done
    python3 - "$label" "${rates_a[*]}" "${rates_b[*]}" <<'PY'
import statistics, sys
a = [float(x) for x in sys.argv[2].split()]
b = [float(x) for x in sys.argv[3].split()]
print(f"{sys.argv[1]:<28} before {statistics.median(a):>9,.0f}/s   after {statistics.median(b):>9,.0f}/s"
      f"   ratio {statistics.median(b) / statistics.median(a):.3f}   (rounds: {' '.join(f'{x:.0f}' for x in a)} | {' '.join(f'{x:.0f}' for x in b)})")
PY
}

echo "archives of $(($(wc -l <"$work/draws.csv") - 1)) draws; wrk ${seconds}s a turn, $rounds rounds in turn;" \
    "load: $(cut -d' ' -f1-3 /proc/loadavg)"
measure "GET /newphase (c$connections)" latest_rate
for call in "newestdraw:" "select_draw:50" "select_draw_date:$today"; do
    export SIGHT_FUNCTION=${call%%:*} SIGHT_PARAM=${call#*:}
    measure "$SIGHT_FUNCTION (t$connections c$connections)" call_rate
done
