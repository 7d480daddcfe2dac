#!/usr/bin/env bash
# Two builds of lottery-server side by side: latest-issue requests a second (GET /newphase) of each, wrk on
# loopback in turns within one run, so that both see the same load of the machine; for a change that
# must cost nothing, the ratio stays within the noise of 1.
#   bench/server/wrk_two_builds.sh SERVER_A SERVER_B [SECONDS] [CONNECTIONS] [ROUNDS]   (5, 32, 5)
set -euo pipefail
cd "$(dirname "$0")/../.."
(($# >= 2)) || { echo "usage: bench/server/wrk_two_builds.sh SERVER_A SERVER_B [SECONDS] [CONNECTIONS] [ROUNDS]" >&2; exit 2; }
server_a=$1
server_b=$2
seconds=${3:-5}
connections=${4:-32}
rounds=${5:-5}
for program in "$server_a" "$server_b"; do
    [[ -x $program ]] || { echo "missing $program" >&2; exit 1; }
done
command -v wrk >/dev/null || { echo "wrk is missing (scripts/install-deps.sh test)" >&2; exit 1; }
source bench/lib/loopback_server.sh
source bench/lib/wrk_turns.sh

start_loopback_server "$server_a" --interval 86400
base_a=$base
# The second server in a folder of its own, stopped with the first.
work_b=$(mktemp -d)
port_b=$(free_loopback_port)
base_b=http://127.0.0.1:$port_b
"$write_deploy_ini" "$work_b/deploy.ini"
"$server_b" --listen "127.0.0.1:$port_b" --deploy "$work_b/deploy.ini" --db "$work_b/lottery.db" --interval 86400 \
    >"$work_b/server.log" 2>&1 &
pid_b=$!
trap 'kill "$pid_b" 2>/dev/null; wait "$pid_b" 2>/dev/null; rm -rf "$work_b"; stop_loopback_server' EXIT
wait_until_answering "$base_b/newphase" || { echo "$server_b did not answer on $base_b" >&2; exit 1; }

echo "GET /newphase, wrk -t2 -c$connections -d${seconds}s, $rounds rounds in turn (load: $(cut -d' ' -f1-3 /proc/loadavg))"
echo "A: $server_a"
echo "B: $server_b"
wrk_in_turns A "$base_a/newphase" B "$base_b/newphase"
