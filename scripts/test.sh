#!/usr/bin/env bash
# Installs what a fresh Debian machine lacks, builds everything (a compiler warning fails the
# build) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh g++ cmake libncurses-dev libgtest-dev tmux less libarchive-dev zlib1g-dev libsodium-dev pkg-config

cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DVRN_BUILD_TESTS=ON -DVRN_WERROR=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build --no-tests=error --output-on-failure -j"$(nproc)" --timeout 600
