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
. bench/idle_lib.sh
idle_require "PellanDriver, tabletsim, mailtool and pellan_resources" "$DRIVER" "$SIM" "$MAILTOOL" "$BUILD_DIR/PellanTablet.app/Contents/Resources/Res.rs"

BOX_DRIVER=$(idle_brand_text Mail_Driver)

idle_private_world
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

if ! idle_wait_for 300 "$MAILTOOL" exists "$BOX_DRIVER"; then
  echo "The driver did not open its mailbox."
  exit 1
fi
if ! idle_wait_for 300 "$SIM" plug-usb --model CUS31_V633; then
  echo "Could not plug a simulated tablet."
  exit 1
fi
# The tablet is taken and the start-up work is over.
sleep "$SETTLE"

idle_measure "$DURATION" "one tablet plugged" "$PID"
