#!/usr/bin/env bash
# lottery-server import into SQLite: draws a second for DRAWS draws in each form (draw table, CSV, feed
# JSON; half the draws without a seedBase in the CSV and the JSON, so the derived one is part of the
# figure), into an empty database and again into the full one (every draw skipped). The goal is at
# least 50,000 draws a second. Each figure is the best of ROUNDS runs of the whole program.
#   bench/server/import.sh [BUILD_DIR] [DRAWS] [ROUNDS]   (default build/release, 100000, 3)
set -euo pipefail
cd "$(dirname "$0")/../.."
build_dir=${1:-build/release}
draws=${2:-100000}
rounds=${3:-3}
server=$build_dir/bin/lottery-server
[[ -x $server ]] || { echo "missing $server (build the target lottery-server)" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

echo "lottery-server import, $draws draws a file, best of $rounds (load: $(cut -d' ' -f1-3 /proc/loadavg))"
python3 - "$server" "$work" "$draws" "$rounds" <<'PY'
import datetime, os, random, subprocess, sys, time

server, work, count, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])
open(f"{work}/deploy.ini", "w").write("[deploy]\nfixedKey=abcdefghijklmno\nanswerFactor=7\n")

# The standard timetable: 00:05-01:55/5 (23), 10:00-22:00/10 (73), 22:05-24:00/5 (24).
times = [5 + 5 * i for i in range(23)] + [600 + 10 * i for i in range(73)] + [1325 + 5 * i for i in range(24)]
random.seed(7)
rows = []
day = datetime.date(2010, 1, 1)
for i in range(count):
    d = day + datetime.timedelta(days=i // 120)
    minute = times[i % 120]
    moment = datetime.datetime(d.year, d.month, d.day) + datetime.timedelta(minutes=minute, seconds=40)
    seed = random.randint(1, 2**31 - 1) if i % 2 == 0 else None
    rows.append((d.strftime("%Y%m%d"), f"{i % 120 + 1:03d}", moment.strftime("%Y-%m-%d %H:%M:%S"),
                 f"{random.randrange(100000):05d}", seed))

with open(f"{work}/draws.txt", "w") as f:
    for date, seq, when, result, seed in reversed(rows):
        f.write(f"{date}|+|{seq}|+|{when}|+|{result}|+|{seed or 1}\r\n")
with open(f"{work}/draws.csv", "w") as f:
    f.write("issue,time,result,seedBase\r\n")
    for date, seq, when, result, seed in rows:
        f.write(f"{date}{seq},{when},{result},{seed or ''}\r\n")
with open(f"{work}/draws.json", "w") as f:
    f.write('{"data":[')
    f.write(",".join(
        f'{{"expect":"{date}{seq}","opencode":"{",".join(result)}","opentime":"{when}"'
        + (f',"seedbase":{seed}' if seed else "") + "}"
        for date, seq, when, result, seed in reversed(rows)))
    f.write("]}")

def run(path, database):
    started = time.perf_counter()
    done = subprocess.run([server, "import", path, "--db", database, "--deploy", f"{work}/deploy.ini"],
                          capture_output=True, text=True)
    elapsed = time.perf_counter() - started
    if done.returncode != 0:
        sys.exit(f"import failed: {done.stderr}")
    return elapsed

for form in ("txt", "csv", "json"):
    path = f"{work}/draws.{form}"
    fresh, again = [], []
    for _ in range(rounds):
        database = f"{work}/lottery.db"
        for suffix in ("", "-wal", "-shm"):
            if os.path.exists(database + suffix):
                os.remove(database + suffix)
        fresh.append(run(path, database))
        again.append(run(path, database))
    size = os.path.getsize(path) / 2**20
    print(f"{form:>4} ({size:5.1f} MiB): into an empty database {count / min(fresh):>9,.0f} draws/s "
          f"({min(fresh):.2f} s); again, all skipped {count / min(again):>9,.0f} draws/s ({min(again):.2f} s)")
PY
