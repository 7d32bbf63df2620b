#!/usr/bin/env bash
# Builds the programs when needed and opens the demonstration shop in this terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ ! -x build/bin/VRN ] || [ ! -x build/bin/VRNTKT ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVRN_BUILD_TESTS=OFF >/dev/null
  cmake --build build -j"$(nproc)"
fi
exec build/bin/VRN demo "${1:-$HOME/vrn-demo}"
