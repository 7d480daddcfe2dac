#!/usr/bin/env bash
# Latest-issue requests a second: lottery-server's GET /newphase beside nginx serving the same bytes
# from a file, on loopback, in turns within one run (wrk; nginx with as many workers as the server has
# event threads). Prints each turn and the ratio of the medians.
#   bench/server/wrk_vs_nginx.sh [BUILD_DIR] [SECONDS] [CONNECTIONS] [ROUNDS]   (build/release, 5, 32, 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib/loopback_server.sh
source bench/lib/wrk_turns.sh
wrk_script_arguments "$@"
command -v nginx >/dev/null || [[ -x /usr/sbin/nginx ]] ||
    { echo "nginx is missing (scripts/install-deps.sh test)" >&2; exit 1; }
nginx_program=$(command -v nginx || echo /usr/sbin/nginx)

start_loopback_server "$server"

# nginx's workers may run as another user: the folder must be readable by all.
chmod 755 "$work"
mkdir -p "$work/www"
curl -s "$base/newphase" >"$work/www/newphase"
chmod 644 "$work/www/newphase"
nginx_port=$(free_loopback_port)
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
wait_until_answering "http://127.0.0.1:$nginx_port/newphase" || { echo "nginx did not answer" >&2; exit 1; }
cmp -s <(curl -s "$base/newphase") <(curl -s "http://127.0.0.1:$nginx_port/newphase") ||
    echo "note: the latest issue changed during set-up; both still answer 11 bytes" >&2

echo "GET /newphase, wrk -t2 -c$connections -d${seconds}s, $rounds rounds in turn (load: $(cut -d' ' -f1-3 /proc/loadavg))"
wrk_in_turns nginx "http://127.0.0.1:$nginx_port/newphase" lottery-server "$base/newphase"
