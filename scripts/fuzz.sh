#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and
# UndefinedBehaviorSanitizer; the libraries they reach carry the fuzzer's
# counters too) in a build of their own and runs each target on a copy of
# its seed corpus: the driver's report path, its mail path, its settings
# file, the texts of the files both programs rewrite and the readers of part
# of a settings text. RUNS (default 100000) bounds each run; TARGETS
# (default all five)
# picks targets; extra arguments go to libFuzzer (for example
# -max_total_time=600).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR=${BUILD_DIR:-build/fuzz}
TARGETS=${TARGETS:-"driver_reports driver_mail driver_settings user_files settings_text"}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/pellan-ccache}
export CCACHE_BASEDIR=$PWD
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Debug \
  -DPELLAN_SANITIZE=ON -DPELLAN_TESTS=OFF -DPELLAN_FUZZ=ON >/dev/null
for t in $TARGETS; do
  cmake --build "$BUILD_DIR" --target "fuzz_$t" -j "${JOBS:-$(nproc)}"
done
for t in $TARGETS; do
  corpus="$BUILD_DIR/corpus/$t"
  mkdir -p "$corpus"
  cp -n "fuzz/corpus/$t"/* "$corpus/"
  # A mail fills at most one box of 10240 bytes; settings files are longer.
  max_len=512
  [ "$t" = driver_mail ] && max_len=10240
  [ "$t" = driver_settings ] && max_len=16384
  [ "$t" = user_files ] && max_len=16384
  [ "$t" = settings_text ] && max_len=16384
  echo "== fuzz_$t"
  QT_QPA_PLATFORM=offscreen "$BUILD_DIR/fuzz/fuzz_$t" -runs="${RUNS:-100000}" -seed=1 \
    -max_len="$max_len" "$@" "$corpus"
done
