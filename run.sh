#!/usr/bin/env bash
# Builds when needed and opens the configuration tool linked to the simulated
# door station. Extra arguments go to the program (e.g. --port /dev/ttyUSB0
# to talk to real hardware instead).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_dir="${KV450_BUILD_DIR:-$root/build}"
export KV450_BUILD_DIR="$build_dir"

"$root/scripts/setup.sh"

bin="$build_dir/bin"
args=("$@")
[ ${#args[@]} -gt 0 ] || args=(--simulate)
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: running under xvfb-run."
  exec xvfb-run -a -s "-screen 0 1280x1024x24" "$bin/kv450config" "${args[@]}"
fi
exec "$bin/kv450config" "${args[@]}"
