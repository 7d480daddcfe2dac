#!/usr/bin/env bash
# The burst of a draw, in one run: against one lottery-server for each count of clients (a fresh server
# on loopback drawing at a demonstration pace), then through a cluster's front (deploy/cluster/run-local.sh:
# HAProxy, three replicas, a primary drawing a draw a minute by its timetable). bench/server/burst
# follows two draws each time, every client from its own loopback address, and prints each draw's
# figures: the times until 50 %, 99 % and 100 % of the clients held it, failed calls by cause, peak
# answers a second, and the CPU and peak memory of every process serving them. The machine's load
# stands beside each run. Figures only: nothing here fails on time.
#   bench/server/burst.sh [BUILD_DIR] [CLIENTS...]   (build/release, 10000 30000 100000)
#   CLUSTER_CLIENTS=N (default 30000; 0 leaves the cluster out); CLIENTS 0 leaves one server out;
#   LISTEN_QUEUE=N|keep (default 65535: the kernel's listen queues for the run, below)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build/release}
shift || true
counts=("$@")
((${#counts[@]} > 0)) || counts=(10000 30000 100000)
cluster_clients=${CLUSTER_CLIENTS:-30000}
server=$(realpath "$build_dir/bin/lottery-server")
burst=$build_dir/bin/burst
for program in "$server" "$burst"; do
    [[ -x $program ]] || { echo "missing $program (build the targets lottery-server and burst)" >&2; exit 1; }
done
load() { cut -d' ' -f1-3 /proc/loadavg; }

source bench/lib/loopback_server.sh
# The kernel's listen queue: the burst's fresh connections overflow its usual 4096 (net.core.somaxconn)
# and 2048 half-open ones (tcp_max_syn_backlog), and each connection dropped there costs its client a
# time-out. Raised to LISTEN_QUEUE (default 65535, "keep": as it is) for the run where this may (root),
# and put back when it ends.
queue_keys=(net.core.somaxconn net.ipv4.tcp_max_syn_backlog)
mapfile -t queue_before < <(sysctl -n "${queue_keys[@]}")
restore_queue() { sysctl -q -w "${queue_keys[0]}=${queue_before[0]}" "${queue_keys[1]}=${queue_before[1]}" 2>/dev/null || true; }
trap 'stop_loopback_server; restore_queue' EXIT
queue=${LISTEN_QUEUE:-65535}
if [[ $queue != keep ]] && ! sysctl -q -w "${queue_keys[0]}=$queue" "${queue_keys[1]}=$queue" 2>/dev/null; then
    echo "the listen queue stays as it is (raising it needs root)"
fi
echo "listen queue: $(sysctl -n "${queue_keys[@]}" | paste -sd/) (somaxconn/tcp_max_syn_backlog)"
for clients in "${counts[@]}"; do
    ((clients > 0)) || continue
    # A pace that leaves each burst time to end before the next draw.
    interval=$((clients < 30000 ? 30 : clients < 100000 ? 45 : 90))
    stop_loopback_server
    work=$(mktemp -d)
    start_loopback_server "$server" --interval "$interval"
    echo "== $clients clients, one server (a draw every $interval s; load before: $(load))"
    "$burst" --target "$base/" --deploy "$work/deploy.ini" --clients "$clients" --draws 2 \
        --wait-per-draw $((interval - 5)) --watch "lottery-server=$server_pid"
    echo "   (load after: $(load))"
done
stop_loopback_server
((cluster_clients > 0)) || exit 0

# The cluster: its primary draws by the timetable, once a minute for three hours from half an hour ago
# (lottery time, UTC+8) within the lottery's day, so that every replica announces the next draw's true
# time.
now_minute=$(($(date -u -d '+8 hours' +%-H) * 60 + $(date -u -d '+8 hours' +%-M)))
if ((now_minute > 1439 - 5)); then
    echo "the lottery's day (UTC+8) ends within 5 minutes, too soon for the cluster's draws: run it after" >&2
    exit 1
fi
start_minute=$((now_minute >= 30 ? now_minute - 30 : 0))
work=$(mktemp -d)
"$write_deploy_ini" "$work/deploy.ini"
end_minute=$((start_minute + 180 < 1439 ? start_minute + 180 : 1439))
printf 'lotteryTimetable=%02d:%02d-%02d:%02d/1\n' $((start_minute / 60)) $((start_minute % 60)) \
    $((end_minute / 60)) $((end_minute % 60)) >>"$work/deploy.ini"
front_port=$(free_loopback_port)
# The replicas ask the primary every half second from each draw's time (a relay's default is every
# 10 s, which would add up to 10 s to every figure below): the figures show the front and the replicas.
LOTTERY_SERVER=$server CLUSTER_STATE=$work/state REPLICA_ARGS="--test-control --relay-timing 500,10000,10000" \
    deploy/cluster/run-local.sh --replicas 3 --port "$front_port" --deploy "$work/deploy.ini" >"$work/cluster.out" &
cluster_pid=$!
trap 'kill $cluster_pid 2>/dev/null; wait $cluster_pid 2>/dev/null || true; rm -rf "$work"; restore_queue' EXIT
for _ in $(seq 300); do
    grep -q '^front' "$work/cluster.out" 2>/dev/null && break
    sleep 0.2
done
grep -q '^front' "$work/cluster.out" || { echo "the cluster did not start" >&2; cat "$work/cluster.out" >&2; exit 1; }
watch=()
while read -r name url _ pid; do
    [[ $name == deploy ]] && continue
    [[ $name == front ]] && front=$url && name=haproxy
    [[ $name == primary ]] && primary=$url
    watch+=(--watch "$name=$pid")
done <"$work/cluster.out"
echo "== $cluster_clients clients through the front: HAProxy, 3 replicas, a primary (a draw a minute; load before: $(load))"
"$burst" --target "$front/" --deploy "$work/deploy.ini" --clients "$cluster_clients" --draws 2 \
    --admitted-from "$primary/newphase" --wait-per-draw 50 "${watch[@]}"
echo "   (load after: $(load))"
