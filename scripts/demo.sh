#!/usr/bin/env bash
# Builds the programs (an incremental build: only what changed since the last one) and opens the
# demonstration shop in this terminal: the shop is made in the folder given (default ~/vrn-demo),
# or opened when it is there already. VRN_BUILD_DIR names the build directory (default build/ of
# the source tree).
set -euo pipefail
src="$(cd "$(dirname "$0")/.." && pwd)"
build="${VRN_BUILD_DIR:-$src/build}"
"$src/scripts/deps.sh" g++ cmake libncurses-dev less libarchive-dev zlib1g-dev libsodium-dev pkg-config
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$src" -B "$build" -DCMAKE_BUILD_TYPE=Release -DVRN_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target VRN VRNTKT VRNREPT LAYAWAY LINORD
exec "$build/bin/VRN" demo "${1:-$HOME/vrn-demo}"
