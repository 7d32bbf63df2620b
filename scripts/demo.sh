#!/usr/bin/env bash
# Builds the programs when needed and opens the demonstration shop in this terminal: the shop is
# made in the folder given (default ~/vrn-demo), or opened when it is there already.
# VRN_BUILD_DIR names the build directory (default build/ of the source tree).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${VRN_BUILD_DIR:-$src/build}"
if [ ! -x "$build/bin/VRN" ] || [ ! -x "$build/bin/VRNTKT" ] || [ ! -x "$build/bin/VRNREPT" ] ||
   [ ! -x "$build/bin/LAYAWAY" ]; then
  "$src/scripts/deps.sh" g++ cmake libncurses-dev less libarchive-dev zlib1g-dev pkg-config
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVRN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" -j"$(nproc)"
fi
exec "$build/bin/VRN" demo "${1:-$HOME/vrn-demo}"
