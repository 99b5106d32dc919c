#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer) in a build of their own and runs the report
# target on a copy of its seed corpus. RUNS (default 100000) bounds the run;
# extra arguments go to libFuzzer (for example -max_total_time=600).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build/fuzz}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/pellan-ccache}
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DPELLAN_SANITIZE=ON -DPELLAN_TESTS=OFF -DPELLAN_FUZZ=ON >/dev/null
cmake --build "$BUILD_DIR" --target fuzz_driver_reports -j "${JOBS:-$(nproc)}"
corpus="$BUILD_DIR/corpus/driver_reports"
mkdir -p "$corpus"
cp -n fuzz/corpus/driver_reports/* "$corpus/"
QT_QPA_PLATFORM=offscreen "$BUILD_DIR/fuzz/fuzz_driver_reports" -runs="${RUNS:-100000}" -seed=1 \
  -max_len=512 "$@" "$corpus"
