#!/usr/bin/env bash
# Sanitizer runs, repeatable by anyone:
#   scripts/sanitize.sh address   the soak (10000 exchanges) under AddressSanitizer,
#                                 LeakSanitizer and UndefinedBehaviorSanitizer (build-asan/)
#   scripts/sanitize.sh thread    the link, operation, simulator and fleet tests under
#                                 ThreadSanitizer (build-tsan/)
# Only the targets run are built. KV450_SOAK_EXCHANGES overrides the soak's count; extra
# arguments go to every test program (e.g. --gtest_filter=EndToEnd.*).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:-}"
shift || true

case "$mode" in
  address)
    build_dir="${KV450_SANITIZE_BUILD_DIR:-$root/build-asan}"
    targets=(test_ops_soak)
    ;;
  thread)
    build_dir="${KV450_SANITIZE_BUILD_DIR:-$root/build-tsan}"
    targets=(test_link_codecs test_link_frame test_link_cmd test_link_commthread
             test_link_netport test_link_serialport test_link_e2e
             test_ops_units test_ops_card_lists test_ops_diag_units test_namelist_exchange
             test_hostile_files test_ops_station test_ops_cards test_ops_diag test_ops_download_partway
             test_ops_soak
             test_sim test_fleet)
    ;;
  *)
    echo "usage: $0 address|thread [test arguments...]" >&2
    exit 2
    ;;
esac

# Builds are shared through ccache across worktrees.
export CCACHE_BASEDIR="${CCACHE_BASEDIR:-$(dirname "$root")}" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DKV450_SANITIZE="$mode" >/dev/null
cmake --build "$build_dir" -j "${KV450_JOBS:-2}" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/lsan.supp:print_suppressions=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# die_after_fork=0: the network tests start ser2net through QProcess from a process that already
# runs threads; ThreadSanitizer would end the run there although the child only executes ser2net.
export TSAN_OPTIONS="suppressions=$root/tests/tsan.supp:print_suppressions=1:die_after_fork=0"
if [ "$mode" = address ]; then
  export KV450_SOAK_EXCHANGES="${KV450_SOAK_EXCHANGES:-10000}"
fi

failed=()
for target in "${targets[@]}"; do
  echo "=== $target ($mode)"
  if ! "$build_dir/bin/$target" "$@"; then
    failed+=("$target")
  fi
done
if ((${#failed[@]})); then
  echo "FAILED under the $mode sanitizer: ${failed[*]}" >&2
  exit 1
fi
echo "all clean under the $mode sanitizer: ${targets[*]}"
