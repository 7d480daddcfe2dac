#!/usr/bin/env bash
# Runs every libFuzzer target of a fuzz build for a while: fuzz/run.sh BUILD_DIR SECONDS
# Each target keeps its corpus under BUILD_DIR/fuzz-corpus/<target> (seeded from fuzz/*/seeds/<target>
# when present); a crash leaves its input under BUILD_DIR/fuzz-artifacts and makes the script fail.
set -uo pipefail

if (($# != 2)); then
    echo "usage: fuzz/run.sh BUILD_DIR SECONDS" >&2
    exit 2
fi
build_dir=$(cd "$1" && pwd) || exit 2
seconds=$2
source_dir=$(cd "$(dirname "$0")" && pwd)

shopt -s nullglob
targets=("$build_dir"/bin/fuzz_*)
if ((${#targets[@]} == 0)); then
    echo "no fuzz targets in $build_dir/bin" >&2
    exit 1
fi

# run_target TARGET: one target's run; its outcome is the exit status, its output in its log.
run_target() {
    local target=$1 name corpus artifacts seeds
    name=$(basename "$target")
    corpus=$build_dir/fuzz-corpus/$name
    artifacts=$build_dir/fuzz-artifacts/$name/
    mkdir -p "$corpus" "$artifacts"
    seeds=("$source_dir"/*/seeds/"$name")
    "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" >"$build_dir/fuzz-$name.log" 2>&1
}

# As many targets at once as there are processors: each is one process, and the run takes the
# longest share rather than the sum.
parallel=$(nproc)
declare -A running=() # process id -> target name
failed=()
collect_one() {
    local pid status=0
    wait -n -p pid || status=$?
    local name=${running[$pid]}
    unset "running[$pid]"
    if ((status != 0)); then
        echo "!! $name failed; log: $build_dir/fuzz-$name.log, inputs: $build_dir/fuzz-artifacts/$name/" >&2
        tail -n 30 "$build_dir/fuzz-$name.log" >&2
        failed+=("$name")
    fi
}
for target in "${targets[@]}"; do
    [[ -x $target ]] || continue
    while ((${#running[@]} >= parallel)); do
        collect_one
    done
    name=$(basename "$target")
    echo "== $name for ${seconds}s"
    run_target "$target" &
    running[$!]=$name
done
while ((${#running[@]} > 0)); do
    collect_one
done

if ((${#failed[@]} > 0)); then
    echo "fuzz targets that failed: ${failed[*]}" >&2
    exit 1
fi
echo "== every fuzz target ran ${seconds}s without a crash"
