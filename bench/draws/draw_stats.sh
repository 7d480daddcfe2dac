#!/usr/bin/env bash
# draw-stats over 1,000,000 made-up draws (about 23 years at 120 a day) in each of the three forms it
# reads: the time of a whole run with hyperfine (text and JSON output; wall and CPU time, the latter
# telling more on a busy machine), and its peak memory.
# Usage: bench/draws/draw_stats.sh [path/to/draw-stats]   (default: the release build, built first)
set -euo pipefail
cd "$(dirname "$0")/../.."

tool=${1:-}
if [[ -z $tool ]]; then
    scripts/build.sh release draw-stats
    tool=build/release/bin/draw-stats
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
draws=1000000

# The draws oldest first, on real calendar days from 2001-01-01, 120 a day, random results: a draw
# table (reversed below: it is newest first), CSV and results-feed JSON.
awk -v draws="$draws" -v table="$work/table.txt" -v csv="$work/draws.csv" -v json="$work/draws.json" 'BEGIN {
    srand(20010101)
    split("31 28 31 30 31 30 31 31 30 31 30 31", days)
    y = 2001; m = 1; d = 1; seq = 0
    print "issue,result,seedBase" > csv
    printf "{\"data\":[" > json
    for (i = 0; i < draws; ++i) {
        if (++seq > 120) {
            seq = 1
            last = days[m] + (m == 2 && (y % 4 == 0 && (y % 100 != 0 || y % 400 == 0)))
            if (++d > last) { d = 1; if (++m > 12) { m = 1; ++y } }
        }
        date = sprintf("%04d%02d%02d", y, m, d)
        r = sprintf("%05d", int(rand() * 100000))
        seed = 1 + int(rand() * 2147483646)
        printf "%s|+|%03d|+|%04d-%02d-%02d 12:00:00|+|%s|+|%d\r\n", date, seq, y, m, d, r, seed > table
        printf "%s%03d,%s,%d\n", date, seq, r, seed > csv
        printf "%s{\"expect\":\"%s%03d\",\"opencode\":\"%s,%s,%s,%s,%s\",\"seedbase\":%d}", (i ? "," : ""),
               date, seq, substr(r, 1, 1), substr(r, 2, 1), substr(r, 3, 1), substr(r, 4, 1), substr(r, 5, 1),
               seed > json
    }
    print "]}" > json
}'
tac "$work/table.txt" > "$work/draws.txt"
rm "$work/table.txt"

field() { grep -o "\"$1\": *[0-9.e+-]*" "$work/run.json" | head -1 | grep -o '[0-9.e+-]*$'; }
echo "== draw-stats over $draws draws"
for input in draws.txt draws.csv draws.json; do
    for format in text json; do
        hyperfine --warmup 1 --runs 5 -N --export-json "$work/run.json" \
            "$tool --format $format $work/$input" > /dev/null
        /usr/bin/time -f '%M' -o "$work/rss" "$tool" --format "$format" "$work/$input" > /dev/null
        awk -v what="$input --format $format" -v mean="$(field mean)" -v min="$(field min)" \
            -v cpu="$(awk -v u="$(field user)" -v s="$(field system)" 'BEGIN { print u + s }')" \
            -v size="$(stat -c %s "$work/$input")" -v rss="$(cat "$work/rss")" 'BEGIN {
                printf "%-26s %5.0f ms mean, %5.0f ms fastest, %5.0f ms CPU (%3.0f MB in, peak RSS %3.0f MB)\n",
                       what, mean * 1000, min * 1000, cpu * 1000, size / 1e6, rss / 1024
            }'
    done
done
