#!/usr/bin/env bash
# What serving the metrics costs: two servers in turns within one run, alike but for --metrics-listen,
# the second scraped ten times a second (forty times Prometheus's usual pace) while wrk asks both for the
# latest issue; then the time of one scrape, as curl sees it, over many scrapes.
#   bench/server/metrics_cost.sh [BUILD_DIR] [SECONDS] [CONNECTIONS] [ROUNDS]   (default build/release, 5, 32, 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib/loopback_server.sh
source bench/lib/wrk_turns.sh
wrk_script_arguments "$@"
start_loopback_server "$server" --interval 86400
plain=$base
metrics_port=$(free_loopback_port)
scraped_port=$(free_loopback_port)
"$server" --listen "127.0.0.1:$scraped_port" --deploy "$work/deploy.ini" --db "$work/scraped.db" --interval 86400 \
    --metrics-listen "127.0.0.1:$metrics_port" >"$work/scraped.log" 2>&1 &
scraped_pid=$!
trap 'kill "$scraped_pid" "${scraper_pid:-}" 2>/dev/null; stop_loopback_server' EXIT
scraped=http://127.0.0.1:$scraped_port
metrics=http://127.0.0.1:$metrics_port/metrics
wait_until_answering "$scraped/newphase" && wait_until_answering "$metrics" || {
    echo "the scraped server did not answer" >&2
    exit 1
}

(while :; do curl -s -o /dev/null "$metrics"; sleep 0.1; done) &
scraper_pid=$!

echo "GET /newphase, wrk -t2 -c$connections -d${seconds}s, $rounds rounds in turn; the second server scraped every 0.1 s"
echo "(load before: $(cut -d' ' -f1-3 /proc/loadavg))"
wrk_in_turns "no metrics" "$plain/newphase" "scraped" "$scraped/newphase"
kill "$scraper_pid"

scrapes=200
for _ in $(seq "$scrapes"); do
    curl -s -o /dev/null -w '%{time_total}\n' "$metrics"
done | python3 -c '
import statistics, sys
ms = sorted(float(line) * 1000 for line in sys.stdin)
print(f"one scrape ({len(ms)} scrapes, connection included): median {statistics.median(ms):.2f} ms, "
      f"99th percentile {ms[int(len(ms) * 0.99) - 1]:.2f} ms")
'
echo "exposition: $(curl -s "$metrics" | wc -c) bytes, $(curl -s "$metrics" | grep -vc '^#') series"
