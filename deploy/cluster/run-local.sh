#!/usr/bin/env bash
# A lottery-server cluster on this machine's loopback: a primary that makes the draws, N replicas that
# relay them, and HAProxy in front of the replicas. Prints each part's address and process, the front's
# last; stops everything it started on Ctrl+C, on SIGTERM, or when the process that started it ends.
#   deploy/cluster/run-local.sh [--replicas N] [--port PORT] [--deploy FILE]
# PORT (default 19200) is the front's; the primary listens on PORT+1 and the replicas on PORT+2 on.
# FILE holds the settings every server and every client shares (default deploy.ini in the state
# folder); it is written with fresh secrets when missing and otherwise only read. The servers run on a
# copy in the state folder (servers-deploy.ini) that names the front as where clients reach them
# (publicBaseUrl) when FILE names nowhere, and trusts the front (trustedProxies) beside whatever FILE
# trusts; cluster-deploy-ini, built beside the server, reads FILE as the servers themselves do.
# The primary draws by FILE's lotteryTimetable, as a real lottery does, so that every replica announces
# the same next draw time (write lotteryTimetable=00:00-16:38/1 for a draw a minute until 16:38, the
# 999 draws a day may hold at most).
# The front listens on 127.0.0.1:PORT, and on [::1]:PORT too where this machine has IPv6.
# Environment: LOTTERY_SERVER, the program (default build/release/bin/lottery-server, else the one on
# PATH); CLUSTER_STATE, the folder for the databases, the logs, the servers' deploy.ini and the front's
# configuration (default a temporary folder, removed at the end); PRIMARY_ARGS and REPLICA_ARGS, more
# options for the primary and for each replica (the tests' --test-control, say).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

replicas=3
port=19200
deploy=
while (($# > 0)); do
    case $1 in
    --replicas) replicas=$2 ;;
    --port) port=$2 ;;
    --deploy) deploy=$2 ;;
    *) echo "usage: run-local.sh [--replicas N] [--port PORT] [--deploy FILE]" >&2; exit 2 ;;
    esac
    shift 2
done

server=${LOTTERY_SERVER:-$root/build/release/bin/lottery-server}
[[ -x $server ]] || server=$(command -v lottery-server || true)
[[ -x $server ]] || { echo "run-local.sh: no lottery-server (build the release preset, or set LOTTERY_SERVER)" >&2; exit 1; }
command -v haproxy >/dev/null || { echo "run-local.sh: haproxy is missing (apt install haproxy)" >&2; exit 1; }
servers_ini_writer=$(dirname "$server")/cluster-deploy-ini
[[ -x $servers_ini_writer ]] || servers_ini_writer=$root/build/release/bin/cluster-deploy-ini
[[ -x $servers_ini_writer ]] || { echo "run-local.sh: no cluster-deploy-ini beside $server (build the release preset)" >&2; exit 1; }

state=${CLUSTER_STATE:-}
remove_state=
if [[ -z $state ]]; then
    state=$(mktemp -d)
    remove_state=1
fi
mkdir -p "$state"

parent=$PPID
children=()
stop_all() {
    trap - INT TERM EXIT
    # Every child, those a signal came too soon to see listed among them too.
    for pid in "${children[@]}" $(jobs -p); do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    [[ -n $remove_state ]] && rm -rf "$state"
}
trap stop_all EXIT
trap 'exit 0' INT TERM

deploy=${deploy:-$state/deploy.ini}
servers_deploy=$state/servers-deploy.ini
front=127.0.0.1:$port
listen=$front
# IPv6 clients of this machine come from ::1, where it has that address.
if grep -qs '^0\{31\}1 ' /proc/net/if_inet6; then
    listen="$listen,[::1]:$port"
fi
# The front reaches the replicas from an address of its own, the only one whose X-Forwarded-For they
# believe: clients on this machine (127.0.0.1) cannot pose as others.
proxy_source=127.0.0.2

"$root/packaging/write-deploy-ini.sh" "$deploy"
"$servers_ini_writer" "$deploy" "$servers_deploy" "http://$front" "$proxy_source"

# Each part ends with this script even when it is killed outright.
start() {
    local name=$1
    shift
    setpriv --pdeathsig TERM -- "$@" >"$state/$name.log" 2>&1 &
    children+=($!)
}

# A server answers a few milliseconds after its start: asked every 10 ms, for ten seconds at most.
wait_until_answering() {
    for _ in $(seq 1000); do
        curl -s -o /dev/null "$1" && return 0
        sleep 0.01
    done
    echo "run-local.sh: nothing answers at $1 (see $state)" >&2
    return 1
}

primary_port=$((port + 1))
read -ra primary_args <<<"${PRIMARY_ARGS:-}"
read -ra replica_args <<<"${REPLICA_ARGS:-}"
start primary "$server" --listen "127.0.0.1:$primary_port" --deploy "$servers_deploy" --db "$state/primary.db" \
    "${primary_args[@]}"
wait_until_answering "http://127.0.0.1:$primary_port/newphase"
echo "primary   http://127.0.0.1:$primary_port pid ${children[-1]}"

backends=()
for index in $(seq "$replicas"); do
    replica_port=$((primary_port + index))
    start "replica-$index" "$server" --listen "127.0.0.1:$replica_port" --deploy "$servers_deploy" \
        --db "$state/replica-$index.db" --source "http://127.0.0.1:$primary_port/feed.json?rows=2000" \
        --accept-generated "${replica_args[@]}"
    wait_until_answering "http://127.0.0.1:$replica_port/newphase"
    echo "replica-$index http://127.0.0.1:$replica_port pid ${children[-1]}"
    backends+=("127.0.0.1:$replica_port")
done

# Each connection through the front takes two open files.
files=$(ulimit -Hn)
[[ $files == unlimited ]] && files=1048576
ulimit -n "$files"
"$here/write-haproxy-cfg.sh" --maxconn $(((files - 256) / 2)) --source "$proxy_source" "$listen" "${backends[@]}" \
    >"$state/haproxy.cfg"
haproxy -c -q -f "$state/haproxy.cfg"
start front haproxy -db -f "$state/haproxy.cfg"
wait_until_answering "http://$front/newphase"
echo "deploy    $deploy"
echo "front     http://$front pid ${children[-1]}"

# Until the process that started the script ends (tail notices within a second) or a signal comes: the
# shell runs its trap at once while it waits on a child, not after a foreground sleep.
tail --pid="$parent" -f /dev/null &
children+=($!)
wait "${children[-1]}"
