#!/usr/bin/env bash
# Builds everything from scratch when needed and runs every test headless.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
build_dir="${KV450_BUILD_DIR:-$root/build}"
export KV450_BUILD_DIR="$build_dir"

"$root/scripts/setup.sh"

export QT_QPA_PLATFORM=offscreen
cd "$build_dir"
ctest --output-on-failure -j "$(nproc 2>/dev/null || echo 2)" --timeout 300
