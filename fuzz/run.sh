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

failed=()
for target in "${targets[@]}"; do
    [[ -x $target ]] || continue
    name=$(basename "$target")
    corpus=$build_dir/fuzz-corpus/$name
    artifacts=$build_dir/fuzz-artifacts/$name/
    mkdir -p "$corpus" "$artifacts"
    seeds=("$source_dir"/*/seeds/"$name")
    echo "== $name for ${seconds}s"
    if ! "$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 \
        -artifact_prefix="$artifacts" "$corpus" "${seeds[@]}" >"$build_dir/fuzz-$name.log" 2>&1; then
        echo "!! $name failed; log: $build_dir/fuzz-$name.log, inputs: $artifacts" >&2
        tail -n 30 "$build_dir/fuzz-$name.log" >&2
        failed+=("$name")
    fi
done

if ((${#failed[@]} > 0)); then
    echo "fuzz targets that failed: ${failed[*]}" >&2
    exit 1
fi
echo "== every fuzz target ran ${seconds}s without a crash"
