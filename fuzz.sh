#!/usr/bin/env bash
# Builds the fuzz targets (clang; libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer)
# into build-fuzz/ and runs each for SECONDS (default 60) on a scratch copy of its seed corpus
# (fuzz/corpus/<target>; the committed corpus never grows). Prints per target the executions
# and whether it found anything; exits nonzero when any target did.
#   ./fuzz.sh [SECONDS]        KV450_FUZZ_BUILD_DIR overrides build-fuzz/,
#                              KV450_FUZZ_TARGETS="fuzz_x fuzz_y" runs only those.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
seconds="${1:-60}"
if ! [[ "$seconds" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [SECONDS]" >&2
    exit 2
fi
build_dir="${KV450_FUZZ_BUILD_DIR:-$root/build-fuzz}"

KV450_EXTRA_PACKAGES="clang libclang-rt-14-dev" KV450_PACKAGES_ONLY=1 "$root/scripts/setup.sh"

jobs="$(nproc 2>/dev/null || echo 2)"
CC=clang CXX=clang++ cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKV450_FUZZ=ON -DKV450_TESTS=OFF >/dev/null
cmake --build "$build_dir" --target fuzz_targets -j "$jobs"

# Every target of fuzz/CMakeLists.txt, in its order.
mapfile -t all_targets < <(sed -n 's/^kv450_add_fuzz_target(\(fuzz_[a-z_]*\).*/\1/p' \
    "$root/fuzz/CMakeLists.txt")
read -r -a targets <<< "${KV450_FUZZ_TARGETS:-${all_targets[*]}}"

# The longest input worth trying: a few times the largest real file of the kind.
max_len() {
    case "$1" in
        fuzz_stuffed_frame | fuzz_parse_reply) echo 300 ;;
        fuzz_device_file | fuzz_card_file) echo 16384 ;;
        fuzz_language_file) echo 20000 ;;
        *) echo 4096 ;;
    esac
}

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
runs="$build_dir/fuzz-runs"
found=0
for target in "${targets[@]}"; do
    scratch="$runs/$target"
    rm -rf "$scratch"
    mkdir -p "$scratch/corpus" "$scratch/artifacts"
    cp -r "$root/fuzz/corpus/$target/." "$scratch/corpus/"
    rc=0
    (cd "$scratch" && "$build_dir/bin/$target" -max_total_time="$seconds" \
        -max_len="$(max_len "$target")" -timeout=20 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$scratch/artifacts/" corpus >"$scratch/log" 2>&1) || rc=$?
    executions="$(sed -n 's/^stat::number_of_executed_units: *//p' "$scratch/log" | tail -n 1)"
    artifacts="$(find "$scratch/artifacts" -type f | head -n 5)"
    if [ "$rc" -ne 0 ] || [ -n "$artifacts" ]; then
        found=1
        echo "$target: ${executions:-?} executions, FOUND something (exit $rc)"
        grep -m 5 -E 'ERROR|invariant|runtime error|deadly|timeout|leak' "$scratch/log" | sed 's/^/    /' || true
        [ -z "$artifacts" ] || echo "$artifacts" | sed 's/^/    input: /'
        echo "    log: $scratch/log"
    else
        echo "$target: ${executions:-?} executions, nothing found"
    fi
done
exit "$found"
