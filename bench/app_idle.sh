#!/usr/bin/env bash
# Idle cost of the configuration application in the tray: starts PellanTablet
# of a build (which starts its PellanDriver) in a private home on the
# offscreen platform, plugs one simulated tablet, and measures both processes
# for DURATION seconds (default 60) while the window is hidden: CPU in % of
# one core and wake-ups per second, as bench/driver_idle.sh does.
#
#   bash bench/app_idle.sh [BUILD_DIR]      # default build/rel
#   DURATION=120 bash bench/app_idle.sh build/release
#
# The application starts twice: the first start of a version shows its
# window with the guide, the second stays in the tray. Its settings live in
# the build's bundle (Contents/Resources/Pellan/data), as with
# scripts/run.sh. The build needs the targets PellanTablet, PellanDriver,
# tabletsim, mailtool and pellan_resources. IDLE_HOLD=<seconds> prints both
# process ids and waits that long before measuring (to look at them with
# perf or /proc meanwhile).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=$(cd "${1:-build/rel}" && pwd)
DURATION=${DURATION:-60}
SETTLE=${SETTLE:-5}

APP="$BUILD_DIR/PellanTablet.app/Contents/MacOS/PellanTablet"
DRIVER="$BUILD_DIR/PellanTablet.app/Contents/Resources/PellanDriver.app/Contents/MacOS/PellanDriver"
SIM="$BUILD_DIR/tools/tabletsim/tabletsim"
MAILTOOL="$BUILD_DIR/tools/mailtool/mailtool"
. bench/idle_lib.sh
idle_require "PellanTablet, PellanDriver, tabletsim, mailtool and pellan_resources" "$APP" "$DRIVER" "$SIM" "$MAILTOOL" "$BUILD_DIR/PellanTablet.app/Contents/Resources/Res.rs"

BOX_DRIVER=$(idle_brand_text Mail_Driver)
BOX_APP=$(idle_brand_text Mail_CfgApp)

idle_private_world
export PELLAN_SIM_SOCKET=tabletsim QT_QPA_PLATFORM=offscreen

PID=""
wait_gone() {   # until neither program's box is left, for a while
  local tries=100
  while { "$MAILTOOL" exists "$BOX_APP" || "$MAILTOOL" exists "$BOX_DRIVER"; } >/dev/null 2>&1 && [ "$tries" -gt 0 ]; do
    sleep 0.2
    tries=$((tries - 1))
  done
}
stop_app() {
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
    "$MAILTOOL" send "$BOX_APP" '{"cmd": 760001}' >/dev/null 2>&1 || kill "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
  fi
  PID=""
  wait_gone
}
finish() {
  stop_app
  rm -rf "$WORLD"
}
trap finish EXIT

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
start_app() {
  "$APP" >>"$WORLD/out.log" 2>&1 &
  PID=$!
  if ! wait_for 300 "$MAILTOOL" exists "$BOX_APP" || ! wait_for 300 "$MAILTOOL" exists "$BOX_DRIVER"; then
    echo "The application or its driver did not open its mailbox; see its output:"
    tail -n 20 "$WORLD/out.log"
    exit 1
  fi
}

# The first start of this version (it shows the window), then the one that
# stays in the tray.
start_app
stop_app
start_app
if ! wait_for 300 "$SIM" plug-usb --model CUS31_V633; then
  echo "Could not plug a simulated tablet."
  exit 1
fi
# The tablet is taken and the start-up work is over.
sleep "$SETTLE"
# The driver this application started: the one running our build's program
# in this private world.
DRIVER_PID=""
for p in $(pgrep -x PellanDriver || true); do
  if [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$DRIVER" ] \
    && tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "TMPDIR=$TMPDIR"; then
    DRIVER_PID=$p
  fi
done

[ -z "${IDLE_HOLD:-}" ] || { echo "app $PID driver $DRIVER_PID"; sleep "$IDLE_HOLD"; }
if [ -n "$DRIVER_PID" ]; then
  idle_measure "$DURATION" "window hidden, one tablet plugged" "$PID" "$DRIVER_PID"
else
  idle_measure "$DURATION" "window hidden, one tablet plugged" "$PID"
fi
