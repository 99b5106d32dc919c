#!/usr/bin/env bash
# Builds the benchmarks in a Release configuration of their own and runs each
# benchmark program once; extra arguments go to every program (for example
# --benchmark_filter=Load). Ends with the list of programs that ran.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
BUILD_DIR=${BUILD_DIR:-build/bench}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/pellan-ccache}
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLAN_TESTS=OFF -DPELLAN_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"

# The build writes the list of benchmark programs, one path a line.
ran=()
failed=()
while IFS= read -r program; do
  [ -n "$program" ] || continue
  name=$(basename "$program")
  echo "=== $name"
  if "$program" "$@"; then
    ran+=("$name")
  else
    failed+=("$name")
  fi
done < "$BUILD_DIR/bench/benchmarks.txt"

echo "Benchmarks run: ${ran[*]:-none}"
if [ ${#failed[@]} -gt 0 ]; then
  echo "Benchmarks failed: ${failed[*]}"
  exit 1
fi
