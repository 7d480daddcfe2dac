#!/usr/bin/env bash
# Latest-issue requests a second with and without If-None-Match: GET /newphase answered whole (200 and
# the issue), and answered 304 without a body because the request names the current entity tag; wrk on
# loopback, in turns within one run. The server draws nothing during the run, so the tag stays current.
#   bench/server/wrk_etag.sh [BUILD_DIR] [SECONDS] [CONNECTIONS] [ROUNDS]   (build/release, 5, 32, 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
source bench/lib/loopback_server.sh
source bench/lib/wrk_turns.sh
wrk_script_arguments "$@"
start_loopback_server "$server" --interval 86400

tag=$(curl -sI "$base/newphase" | tr -d '\r' | awk -F': ' 'tolower($1) == "etag" {print $2}')
[[ -n $tag ]] || { echo "the server sent no ETag" >&2; exit 1; }
status=$(curl -s -o /dev/null -w '%{http_code}' -H "If-None-Match: $tag" "$base/newphase")
[[ $status == 304 ]] || { echo "If-None-Match: $tag gave $status, not 304" >&2; exit 1; }

echo "GET /newphase, wrk -t2 -c$connections -d${seconds}s, $rounds rounds in turn (load: $(cut -d' ' -f1-3 /proc/loadavg))"
wrk_args_b=(-H "If-None-Match: $tag")
wrk_in_turns "200 whole" "$base/newphase" "304 If-None-Match" "$base/newphase"
