#!/usr/bin/env bash
# Latest-issue requests a second: lottery-server's GET /newphase beside nginx serving the same bytes
# from a file, on loopback, in turns within one run (wrk; nginx with as many workers as the server has
# event threads). Prints each turn and the ratio of the medians.
#   bench/server/wrk_vs_nginx.sh [BUILD_DIR] [SECONDS] [CONNECTIONS] [ROUNDS]   (build/release, 5, 32, 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build/release}
seconds=${2:-5}
connections=${3:-32}
rounds=${4:-3}
server=$build_dir/bin/lottery-server
[[ -x $server ]] || { echo "missing $server (build the target lottery-server)" >&2; exit 1; }
for tool in wrk nginx; do
    command -v "$tool" >/dev/null || [[ -x /usr/sbin/$tool ]] ||
        { echo "$tool is missing (scripts/install-deps.sh test)" >&2; exit 1; }
done
nginx_program=$(command -v nginx || echo /usr/sbin/nginx)

source bench/lib/loopback_server.sh
start_loopback_server "$server"

# nginx's workers may run as another user: the folder must be readable by all.
chmod 755 "$work"
mkdir -p "$work/www"
curl -s "$base/newphase" >"$work/www/newphase"
chmod 644 "$work/www/newphase"
nginx_port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()')
cat >"$work/nginx.conf" <<CONF
worker_processes 2;
daemon off;
pid $work/nginx.pid;
error_log $work/nginx-error.log;
events { worker_connections 4096; }
http {
    access_log off;
    server {
        listen 127.0.0.1:$nginx_port;
        root $work/www;
        location = /newphase { default_type "text/plain; charset=utf-8"; }
    }
}
CONF
"$nginx_program" -c "$work/nginx.conf" -p "$work" &
nginx_pid=$!
trap 'kill $nginx_pid 2>/dev/null; wait $nginx_pid 2>/dev/null; stop_loopback_server' EXIT
for _ in $(seq 50); do
    curl -s -o /dev/null "http://127.0.0.1:$nginx_port/newphase" && break
    sleep 0.1
done
cmp -s <(curl -s "$base/newphase") <(curl -s "http://127.0.0.1:$nginx_port/newphase") ||
    echo "note: the latest issue changed during set-up; both still answer 11 bytes" >&2

rate() {
    wrk -t2 -c"$connections" -d"${seconds}s" "$1" | awk '/Requests\/sec/ {print $2}'
}

echo "GET /newphase, wrk -t2 -c$connections -d${seconds}s, $rounds rounds in turn (load: $(cut -d' ' -f1-3 /proc/loadavg))"
server_rates=()
nginx_rates=()
for round in $(seq "$rounds"); do
    s=$(rate "$base/newphase")
    n=$(rate "http://127.0.0.1:$nginx_port/newphase")
    server_rates+=("$s")
    nginx_rates+=("$n")
    printf 'round %d: lottery-server %10.0f/s   nginx %10.0f/s   ratio %.2f\n' "$round" "$s" "$n" \
        "$(python3 -c "print($s / $n)")"
done
python3 - "${server_rates[*]}" "${nginx_rates[*]}" <<'PY'
import statistics, sys
server = [float(x) for x in sys.argv[1].split()]
nginx = [float(x) for x in sys.argv[2].split()]
s, n = statistics.median(server), statistics.median(nginx)
print(f"median: lottery-server {s:,.0f}/s, nginx {n:,.0f}/s, ratio {s / n:.2f}")
PY
