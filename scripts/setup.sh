#!/usr/bin/env bash
# Shared set-up of run.sh and test.sh: install what the build needs when it is
# missing, then configure and build into build/ (or $KV450_BUILD_DIR).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${KV450_BUILD_DIR:-$root/build}"

# Debian packages the build, the tests and the window need (ser2net: the tests of the
# network ports start their own instance on 127.0.0.1; librsvg2-bin renders the icon,
# dpkg-dev lets cpack list the package's libraries, the validators and groff check the
# desktop files and manual pages; the history archive needs Qt's SQLite and PostgreSQL
# drivers, and its tests start their own PostgreSQL server; systemd's systemd-analyze verifies
# the user units of the nightly fleet backup; python3 runs the layer check).
packages=(build-essential cmake ninja-build pkg-config qt6-base-dev libgtest-dev libgmock-dev
          xvfb xauth fonts-dejavu-core poppler-utils ser2net qt6-translations-l10n
          librsvg2-bin dpkg-dev desktop-file-utils appstream groff-base
          libqt6sql6-sqlite libqt6sql6-psql postgresql systemd python3)
# Callers add their own (fuzz.sh: clang and its fuzzer runtime) and may stop after installing.
read -r -a extra_packages <<< "${KV450_EXTRA_PACKAGES:-}"
packages+=("${extra_packages[@]}")

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "Installing missing packages: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq "${missing[@]}"
fi

[ "${KV450_PACKAGES_ONLY:-0}" = 1 ] && exit 0

jobs="$(nproc 2>/dev/null || echo 2)"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build_dir" -j "$jobs"
