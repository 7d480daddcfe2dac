# Sourced by the benchmark scripts: wrk against two addresses in turns within one run, so that both
# see the same load of the machine; prints each round, the medians and their ratio (second / first).
#   wrk_in_turns LABEL_A URL_A LABEL_B URL_B   (uses $connections, $seconds and $rounds; the arrays
#   wrk_args_a and wrk_args_b, when set, add wrk arguments to one side, such as a header)
#   wrk_script_arguments "$@" reads the scripts' common arguments, [BUILD_DIR] [SECONDS] [CONNECTIONS]
#   [ROUNDS] (build/release, 5, 32, 3), into build_dir, seconds, connections and rounds, and the built
#   server into $server; it ends the script when the server or wrk is missing.

wrk_args_a=()
wrk_args_b=()

wrk_rate() {
    wrk -t2 -c"$connections" -d"${seconds}s" "${@:2}" "$1" | awk '/Requests\/sec/ {print $2}'
}

wrk_in_turns() {
    local label_a=$1 url_a=$2 label_b=$3 url_b=$4
    local rates_a=() rates_b=() a b round
    for round in $(seq "$rounds"); do
        a=$(wrk_rate "$url_a" "${wrk_args_a[@]}")
        b=$(wrk_rate "$url_b" "${wrk_args_b[@]}")
        rates_a+=("$a")
        rates_b+=("$b")
        printf 'round %d: %s %10.0f/s   %s %10.0f/s   ratio %.3f\n' "$round" "$label_a" "$a" "$label_b" "$b" \
            "$(python3 -c "print($b / $a)")"
    done
    python3 - "$label_a" "${rates_a[*]}" "$label_b" "${rates_b[*]}" <<'PY'
import statistics, sys
a = statistics.median(float(x) for x in sys.argv[2].split())
b = statistics.median(float(x) for x in sys.argv[4].split())
print(f"median: {sys.argv[1]} {a:,.0f}/s, {sys.argv[3]} {b:,.0f}/s, ratio {b / a:.3f}")
PY
}

wrk_script_arguments() {
    build_dir=${1:-build/release}
    seconds=${2:-5}
    connections=${3:-32}
    rounds=${4:-3}
    server=$build_dir/bin/lottery-server
    [[ -x $server ]] || { echo "missing $server (build the target lottery-server)" >&2; exit 1; }
    command -v wrk >/dev/null || { echo "wrk is missing (scripts/install-deps.sh test)" >&2; exit 1; }
}
