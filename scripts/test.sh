#!/usr/bin/env bash
# Installs what is missing, builds the tests three times, with
# AddressSanitizer and UndefinedBehaviorSanitizer (build/asan), optimised as
# users run the programs (build/opt), and with ThreadSanitizer (build/tsan),
# and runs the test programs of the builds whole, in one process each, in a
# random order.
#
# The ThreadSanitizer build holds the test programs of the code that runs on
# more than one thread (TSAN_PROGRAMS: the settings store's thread and its
# users), run whole, and the application's tests that run it in their own
# process (TSAN_APP_SUITES), one process each. Every report, also of the
# programs the tests start, is kept in build/tsan/tsan-reports and fails the
# run; what Qt's own code does is left out (scripts/tsan.supp).
#
# With arguments, they go to ctest, which runs each test in a process of its
# own, in the sanitizer build only (BUILDS="asan opt" runs them in both,
# BUILDS=tsan in the ThreadSanitizer build):
#   bash scripts/test.sh -R 'ZLogFile\.'
#   BUILDS=tsan bash scripts/test.sh -R '^StoreSaverTest\.'
# JOBS (default: all cores) is the number of build jobs and of test programs
# run at once; GTEST_RANDOM_SEED repeats an earlier order.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

JOBS=${JOBS:-$(nproc)}
if [ $# -eq 0 ]; then
  BUILDS=${BUILDS:-asan opt tsan}
else
  BUILDS=${BUILDS:-asan}
fi
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/pellan-ccache}
export CCACHE_BASEDIR=$PWD
# Hits in any clone or build folder: paths below the base folder are made
# relative, and the working folder stays out of the hash despite debug info.
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

# Seconds of wall time and of CPU (user + system) a command took.
timings=()
timed() {
  local label=$1; shift
  local start=$SECONDS cpu0 cpu1 status=0
  cpu0=$(cpu_seconds)
  "$@" || status=$?
  cpu1=$(cpu_seconds)
  timings+=("$(printf '%-28s %5d s wall %6d s CPU' "$label" $((SECONDS - start)) $((cpu1 - cpu0)))")
  return $status
}
cpu_seconds() {
  # User and system time of this shell's finished children (fields 16 and 17).
  awk -v hz="$(getconf CLK_TCK)" '{ printf "%d", ($16 + $17) / hz }' "/proc/$$/stat"
}

# Names of the failed tests in a ctest log, and of those a program died in.
failed_names() {
  awk '/^\[ RUN      \] / { running = $4 }
       /^\[       OK \] |^\[  SKIPPED \] / { running = "" }
       /^\[  FAILED  \] [^ ,]+\.[^ ,]+/ { name = $4; sub(/,$/, "", name); print "  " name; running = "" }
       /^<end of output>/ { if (running != "") print "  " running " (the program ended in it)"; running = "" }' "$1" | sort -u
}

# Tests passed and failed in a ctest log of whole programs ("P F"); a
# program that died counts its running test as failed.
counts() {
  awk '/^\[  PASSED  \] [0-9]+ tests?\./ { p += $4 }
       /^\[  FAILED  \] [0-9]+ tests?, listed below/ { f += $4 }
       /^\[ RUN      \] / { running = 1 }
       /^\[       OK \] |^\[  FAILED  \] [^ ,]+\.|^\[  SKIPPED \] / { running = 0 }
       /^<end of output>/ { f += running; running = 0 }
       END { printf "%d %d\n", p, f }' "$1"
}

# The test programs of the ThreadSanitizer build: those whose tests run the
# settings store's thread (saves, reloads, imports, the keyboards' file) and
# the threads and locks below it, run whole; and of the application's tests
# (test_app) those that run it in the test's process, each in a process of
# its own. The application's tests that start the real programs are left
# out: a forked child of a sanitized program can hang before it starts the
# program.
TSAN_PROGRAMS=${TSAN_PROGRAMS:-test_common test_settings test_model test_pages}
TSAN_APP_SUITES=${TSAN_APP_SUITES:-AppFixture DamagedFiles DevListPage FileNotice FileNoticeOnScreen MainWin UserPaths}
TSAN_REPORTS=$PWD/build/tsan/tsan-reports

build() {
  local flags targets=()
  case $1 in
    asan) flags=(-DCMAKE_BUILD_TYPE=Debug -DPELLAN_SANITIZE=ON -DPELLAN_TSAN=OFF) ;;
    opt) flags=(-DCMAKE_BUILD_TYPE=Release -DPELLAN_SANITIZE=OFF -DPELLAN_TSAN=OFF) ;;
    tsan)
      flags=(-DCMAKE_BUILD_TYPE=Debug -DPELLAN_SANITIZE=OFF -DPELLAN_TSAN=ON)
      read -r -a targets <<<"$TSAN_PROGRAMS test_app"
      targets=(--target "${targets[@]}") ;;
    *) echo "unknown build '$1' (asan, opt or tsan)" >&2; return 2 ;;
  esac
  cmake -S . -B "build/$1" -G Ninja "${flags[@]}" -DPELLAN_TESTS=ON -DPELLAN_BENCH=OFF >/dev/null || return
  if [ "$1" = tsan ]; then
    # The tools the build runs (pictures, archives) are sanitized too.
    TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp" setarch "$(uname -m)" -R \
      cmake --build "build/$1" -j "$JOBS" "${targets[@]}"
  else
    cmake --build "build/$1" -j "$JOBS"
  fi
}

# The ctest arguments that keep a run of build/$1 to the programs it built:
# of the whole programs ($2 = whole) or of the tests in a process each.
only_built() {
  [ "$1" = tsan ] || return 0
  if [ "$2" = whole ]; then
    local names
    names=$(printf '%s|' $TSAN_PROGRAMS)
    echo "-R ^(${names%|})\$"
  else
    echo "-E _NOT_BUILT\$"
  fi
}

# Runs ctest on build/$1 (with the rest of the arguments); in build/tsan with
# the sanitizer's options, failing on any report it kept (in the folder
# named by TSAN_RUN below TSAN_REPORTS).
run_ctest() {
  local b=$1; shift
  if [ "$b" != tsan ]; then
    ctest --test-dir "build/$b" "$@"
    return
  fi
  local reports=$TSAN_REPORTS/${TSAN_RUN:-tests} status=0
  rm -rf "$reports"
  mkdir -p "$reports"
  # Without address-space randomisation: a kernel that randomises more bits
  # than the sanitizer's memory layout allows would stop every program.
  TSAN_OPTIONS="suppressions=$PWD/scripts/tsan.supp:second_deadlock_stack=1:log_path=$reports/report" \
    setarch "$(uname -m)" -R ctest --test-dir "build/$b" "$@" || status=$?
  if compgen -G "$reports/report.*" >/dev/null; then
    echo "ThreadSanitizer reports (kept in $reports):"
    cat "$reports"/report.*
    echo "Reports by kind and place:"
    grep -h '^SUMMARY: ThreadSanitizer' "$reports"/report.* | sort | uniq -c | sort -rn
    status=1
  fi
  return $status
}

for b in $BUILDS; do
  timed "build $b" build "$b"
done

failed=0
passed_tests=0
failed_tests=0
if [ $# -eq 0 ]; then
  export GTEST_RANDOM_SEED=${GTEST_RANDOM_SEED:-$((RANDOM % 99999 + 1))}
  echo "Test order: GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED"
  for b in $BUILDS; do
    echo "== Test programs of build/$b, each whole and shuffled"
    # shellcheck disable=SC2046
    if ! timed "tests $b" run_ctest "$b" -L whole $(only_built "$b" whole) -j "$JOBS" --output-on-failure \
        --test-output-size-failed 1000000 --test-output-truncation tail; then
      failed=1
      echo "Failed in build/$b (GTEST_RANDOM_SEED=$GTEST_RANDOM_SEED):"
      failed_names "build/$b/Testing/Temporary/LastTest.log"
    fi
    read -r p f < <(counts "build/$b/Testing/Temporary/LastTest.log")
    passed_tests=$((passed_tests + p))
    failed_tests=$((failed_tests + f))
    if [ "$b" = tsan ]; then
      suites=$(printf '%s|' $TSAN_APP_SUITES)
      echo "== The application's tests in build/tsan that run it in their process"
      if ! TSAN_RUN=app timed "tests tsan app" run_ctest tsan -L case -R "^(${suites%|})\\." -j "$JOBS" \
          --output-on-failure; then
        failed=1
        failed_names "build/tsan/Testing/Temporary/LastTest.log"
      fi
      read -r p f < <(counts "build/tsan/Testing/Temporary/LastTest.log")
      passed_tests=$((passed_tests + p))
      failed_tests=$((failed_tests + f))
    fi
  done
else
  # The whole-program runs are left out unless a label is asked for.
  labels=(-LE whole)
  for a in "$@"; do
    case $a in -L|--label-regex|-L*) labels=() ;; esac
  done
  for b in $BUILDS; do
    # shellcheck disable=SC2046
    timed "tests $b" run_ctest "$b" "${labels[@]}" $(only_built "$b" cases) --output-on-failure -j "$JOBS" "$@" || failed=1
  done
fi

echo "== Time taken (JOBS=$JOBS, $(nproc) cores)"
printf '%s\n' "${timings[@]}"
if [ $# -eq 0 ]; then
  echo "tests: $passed_tests passed, $failed_tests failed"
fi
exit $failed
