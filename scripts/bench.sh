#!/usr/bin/env bash
# Builds the benchmarks in a Release configuration of their own and runs them.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build/bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLAN_TESTS=OFF -DPELLAN_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"
for b in "$BUILD_DIR"/bench/bench_*; do
  [ -x "$b" ] && "$b" "$@"
done
