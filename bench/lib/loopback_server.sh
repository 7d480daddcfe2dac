# Sourced by the benchmark scripts: starts lottery-server on a free loopback port with fresh secrets in
# a temporary folder, waits until it answers, and stops it and removes the folder when the script ends.
#   start_loopback_server SERVER_PROGRAM [EXTRA_SERVER_ARGUMENTS...]
# Sets: work (the temporary folder, holding deploy.ini), port, base (http://127.0.0.1:PORT).
# Also for a script's other servers: free_loopback_port, wait_until_answering URL.

work=$(mktemp -d)
server_pid=
write_deploy_ini=$(dirname "${BASH_SOURCE[0]}")/../../packaging/write-deploy-ini.sh
stop_loopback_server() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
    rm -rf "$work"
}
trap stop_loopback_server EXIT

free_loopback_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()'
}

# True once the URL answers, within about 10 s.
wait_until_answering() {
    for _ in $(seq 100); do
        curl -s -o /dev/null "$1" && return 0
        sleep 0.1
    done
    return 1
}

start_loopback_server() {
    local program=$1
    shift
    port=$(free_loopback_port)
    base=http://127.0.0.1:$port
    "$write_deploy_ini" "$work/deploy.ini"
    "$program" --listen "127.0.0.1:$port" --deploy "$work/deploy.ini" --db "$work/lottery.db" "$@" \
        >"$work/server.log" 2>&1 &
    server_pid=$!
    wait_until_answering "$base/newphase" && return 0
    echo "lottery-server did not answer on $base" >&2
    return 1
}
