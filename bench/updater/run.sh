#!/usr/bin/env bash
# The updater's downloader on loopback: throughput for a 200 MB file side by side with the curl tool
# (same server, same file, same directory; runs alternate), and the speed limit's accuracy at 100,
# 1,000 and 10,000 units of 1,024 bytes a second, each measured over 10 seconds.
# Usage: bench/updater/run.sh [BUILD_DIR]   (default build/release; configured with the release preset
# when it does not exist yet). Prints figures; it does not fail on them.
set -euo pipefail
cd "$(dirname "$0")/../.."

build=${1:-build/release}
runs=${RUNS:-5}
file_mb=${FILE_MB:-200}
limit_seconds=${LIMIT_SECONDS:-10}

if [[ ! -f $build/build.ninja ]]; then
    cmake --preset release -B "$build" >/dev/null
fi
cmake --build "$build" -j2 --target ssc-download ssc-bench-file-server >/dev/null
command -v curl >/dev/null || { echo "curl is missing (scripts/install-deps.sh test)"; exit 1; }

work=$(mktemp -d)
server_pid=
cleanup() {
    [[ -n $server_pid ]] && kill "$server_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

head -c $((file_mb * 1000 * 1000)) /dev/urandom >"$work/source"
"$build/bin/ssc-bench-file-server" "$work/source" >"$work/port" &
server_pid=$!
for _ in $(seq 100); do
    [[ -s $work/port ]] && break
    sleep 0.05
done
url="http://127.0.0.1:$(cat "$work/port")/file"

seconds_of() { # command...: wall seconds of one run
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    awk -v ns=$((end - start)) 'BEGIN {printf "%.4f\n", ns / 1e9}'
}
median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }

echo "== throughput, ${file_mb} MB over loopback, $runs runs each (alternating), median"
: >"$work/curl.times"
: >"$work/ours.times"
for _ in $(seq "$runs"); do
    seconds_of curl -s -o "$work/by-curl" "$url" >>"$work/curl.times"
    seconds_of "$build/bin/ssc-download" "$url" "$work/by-ours" >>"$work/ours.times"
done
cmp -s "$work/source" "$work/by-curl" || echo "curl's copy differs from the source!"
cmp -s "$work/source" "$work/by-ours" || echo "the downloader's copy differs from the source!"
curl_s=$(median <"$work/curl.times")
ours_s=$(median <"$work/ours.times")
awk -v mb="$file_mb" -v c="$curl_s" -v o="$ours_s" 'BEGIN {
    printf "curl tool:   %.3f s  (%.1f MB/s)\n", c, mb / c
    printf "downloader:  %.3f s  (%.1f MB/s)\n", o, mb / o
    printf "ratio (downloader throughput / curl throughput): %.3f  (goal >= 0.9)\n", c / o
}'

echo "== speed limit over ${limit_seconds} s (goal: within 5 %)"
for units in 100 1000 10000; do
    "$build/bin/ssc-download" "$url" "$work/limited" --limit-units "$units" --seconds "$limit_seconds"
done
