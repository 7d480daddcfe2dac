#!/usr/bin/env bash
# plan-backtest over made-up histories: speed over 1,000 days (120,000 draws) with hyperfine, the
# summary of every standard bet type over the same draws, and peak memory at two history lengths, to
# show that memory grows with the rows kept and with nothing else.
# Usage: bench/plans/backtest.sh [path/to/plan-backtest]   (default: the release build, built first)
set -euo pipefail
cd "$(dirname "$0")/../.."

tool=${1:-}
if [[ -z $tool ]]; then
    scripts/build.sh release plan-backtest
    tool=build/release/bin/plan-backtest
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# history DAYS FILE: a draw table, newest first, 120 issues a day, random results and seedBases.
history() {
    awk -v days="$1" 'BEGIN {
        srand(20170204)
        for (i = days * 120 - 1; i >= 0; --i) {
            day = int(i / 120)
            printf "%08d|+|%03d|+|2020-01-01 12:00:00|+|%05d|+|%d\r\n", 20000101 + day, i % 120 + 1,
                   int(rand() * 100000), 1 + int(rand() * 2147483646)
        }
    }' > "$2"
}

history 1000 "$work/1000days.txt"
history 500 "$work/500days.txt"
draws=120000
plans=("后一大小" "后二单式50注")

echo "== speed: $draws draws"
for plan in "${plans[@]}"; do
    hyperfine --warmup 1 --runs 10 -N --export-json "$work/speed.json" "$tool --plan $plan $work/1000days.txt"
    field() { grep -o "\"$1\": *[0-9.e+-]*" "$work/speed.json" | head -1 | grep -o '[0-9.e+-]*$'; }
    awk -v plan="$plan" -v draws="$draws" -v mean="$(field mean)" -v min="$(field min)" \
        -v cpu="$(awk -v u="$(field user)" -v s="$(field system)" 'BEGIN { print u + s }')" 'BEGIN {
            printf "%s: %.0f draws a second by mean wall time (%.1f ms), %.0f by the fastest run (%.1f ms),", \
                plan, draws / mean, mean * 1000, draws / min, min * 1000
            printf " %.0f by CPU time (user + system %.1f ms)\n\n", draws / cpu, cpu * 1000
        }'
done

echo "== summary of the standard set: $draws draws"
hyperfine --warmup 1 --runs 5 -N --export-json "$work/summary.json" "$tool --summary --all $work/1000days.txt"
awk -v mean="$(grep -o '"mean": *[0-9.e+-]*' "$work/summary.json" | head -1 | grep -o '[0-9.e+-]*$')" \
    'BEGIN { printf "--summary --all: %.2f s by mean wall time\n\n", mean }'
/usr/bin/time -f '%M' -o "$work/rss" "$tool" --summary --all "$work/1000days.txt" > /dev/null
echo "--summary --all: peak RSS $(cat "$work/rss") KiB (settled rows are tallied and dropped as the replay goes)"
echo

echo "== peak memory against rows kept"
for plan in "${plans[@]}"; do
    for days in 500 1000; do
        /usr/bin/time -f '%M' -o "$work/rss" "$tool" --plan "$plan" "$work/${days}days.txt" > "$work/out"
        rows=$(grep -o '总计[0-9]*期' "$work/out" | grep -o '[0-9]*')
        kib=$(cat "$work/rss")
        echo "$plan $days days: $rows rows, peak RSS $kib KiB"
        eval "rows_$days=$rows kib_$days=$kib"
    done
    # Growth per row between the two lengths: the same figure at any length means linear growth.
    awk -v plan="$plan" -v r1="$rows_500" -v k1="$kib_500" -v r2="$rows_1000" -v k2="$kib_1000" \
        'BEGIN { printf "%s: %.0f bytes per row kept (from %d to %d rows)\n\n", plan, (k2 - k1) * 1024 / (r2 - r1), r1, r2 }'
done
