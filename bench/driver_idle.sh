#!/usr/bin/env bash
# Idle cost of the real driver: starts PellanDriver of a build in a private
# home, plugs one simulated tablet, lets it sit for DURATION seconds (default
# 60) and prints the process's CPU in % of one core and its wake-ups per
# second (voluntary and involuntary context switches of all its threads).
#
#   bash bench/driver_idle.sh [BUILD_DIR]      # default build/rel
#   DURATION=120 bash bench/driver_idle.sh build/release
#
# The build needs the targets PellanDriver, tabletsim, mailtool and
# pellan_resources.
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=$(cd "${1:-build/rel}" && pwd)
DURATION=${DURATION:-60}
SETTLE=${SETTLE:-3}

DRIVER="$BUILD_DIR/PellanTablet.app/Contents/Resources/PellanDriver.app/Contents/MacOS/PellanDriver"
SIM="$BUILD_DIR/tools/tabletsim/tabletsim"
MAILTOOL="$BUILD_DIR/tools/mailtool/mailtool"
for program in "$DRIVER" "$SIM" "$MAILTOOL" "$BUILD_DIR/PellanTablet.app/Contents/Resources/Res.rs"; do
  if [ ! -e "$program" ]; then
    echo "$program is missing: build PellanDriver, tabletsim, mailtool and pellan_resources in $BUILD_DIR."
    exit 1
  fi
done

brand_text() { sed -n "s/^ *\"$1\": *\"\\([^\"]*\\)\".*/\\1/p" resources/Res/cfg/AppCfg.json | head -n 1; }
BOX_DRIVER=$(brand_text Mail_Driver)

# A private world: home, temporary folder and runtime folder (mailboxes and
# simulation channel), short enough for a socket address.
WORLD=$(mktemp -d /tmp/pellan-idle.XXXXXX)
mkdir -p "$WORLD/home/.config" "$WORLD/home/.local/share" "$WORLD/home/.cache" "$WORLD/tmp" "$WORLD/run"
chmod 700 "$WORLD/run"
export HOME="$WORLD/home" XDG_CONFIG_HOME="$WORLD/home/.config" XDG_DATA_HOME="$WORLD/home/.local/share"
export XDG_CACHE_HOME="$WORLD/home/.cache" XDG_RUNTIME_DIR="$WORLD/run" TMPDIR="$WORLD/tmp"
export PELLAN_SIM_SOCKET=tabletsim QT_QPA_PLATFORM=offscreen

PID=""
finish() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
    "$MAILTOOL" send "$BOX_DRIVER" '{"cmd": 21}' >/dev/null 2>&1 || kill "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
  fi
  local tries=50
  while "$MAILTOOL" exists "$BOX_DRIVER" >/dev/null 2>&1 && [ "$tries" -gt 0 ]; do
    sleep 0.2
    tries=$((tries - 1))
  done
  rm -rf "$WORLD"
}
trap finish EXIT

"$DRIVER" >"$WORLD/out.log" 2>&1 &
PID=$!

wait_for() {
  local tries=$1
  shift
  while [ "$tries" -gt 0 ] && kill -0 "$PID" 2>/dev/null; do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.2
    tries=$((tries - 1))
  done
  return 1
}
if ! wait_for 300 "$MAILTOOL" exists "$BOX_DRIVER"; then
  echo "The driver did not open its mailbox."
  exit 1
fi
if ! wait_for 300 "$SIM" plug-usb --model CUS31_V633; then
  echo "Could not plug a simulated tablet."
  exit 1
fi
# The tablet is taken and the start-up work is over.
sleep "$SETTLE"

PIDS=("$PID")

cpu_ticks() {   # utime + stime of the processes, in clock ticks
  local sum=0 p
  for p in "${PIDS[@]}"; do
    # Fields after the command name, which is in parentheses.
    local rest
    rest=$(sed 's/^.*) //' "/proc/$p/stat")
    set -- $rest
    sum=$((sum + ${12} + ${13}))
  done
  echo "$sum"
}
switches() {   # context switches of every thread of the processes
  local sum=0 p f
  for p in "${PIDS[@]}"; do
    for f in /proc/"$p"/task/*/status; do
      local n
      n=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { s += $2 } END { print s + 0 }' "$f" 2>/dev/null || echo 0)
      sum=$((sum + n))
    done
  done
  echo "$sum"
}

run_ns() {   # time on a CPU of every thread, from the scheduler (nanoseconds)
  local p
  for p in "${PIDS[@]}"; do cat /proc/"$p"/task/*/schedstat 2>/dev/null; done | awk '{ s += $1 } END { printf "%d\n", s }'
}

HZ=$(getconf CLK_TCK)
t0=$(cpu_ticks)
w0=$(switches)
r0=$(run_ns)
s0=$(date +%s.%N)
sleep "$DURATION"
t1=$(cpu_ticks)
w1=$(switches)
r1=$(run_ns)
s1=$(date +%s.%N)
for p in "${PIDS[@]}"; do
  if ! kill -0 "$p" 2>/dev/null; then
    echo "A measured program ended during the measurement."
    exit 1
  fi
done

# utime + stime count whole clock ticks; the scheduler's run time of the
# threads is exact and follows in parentheses.
awk -v t="$((t1 - t0))" -v w="$((w1 - w0))" -v r="$((r1 - r0))" -v hz="$HZ" -v a="$s0" -v b="$s1" \
  'BEGIN { s = b - a; printf "PellanDriver, one tablet plugged, %.0f s: %.3f %% of a core (run time %.3f %%), %.2f wake-ups/s\n", s, 100 * t / hz / s, 100 * r / 1e9 / s, w / s }'
