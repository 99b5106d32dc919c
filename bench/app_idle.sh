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

idle_app_world

# The first start of this version (it shows the window), then the one that
# stays in the tray.
idle_app_start
idle_app_stop
idle_app_start
if ! idle_wait_for 300 "$SIM" plug-usb --model CUS31_V633; then
  echo "Could not plug a simulated tablet."
  exit 1
fi
# The tablet is taken and the start-up work is over.
sleep "$SETTLE"
DRIVER_PID=$(idle_app_driver "$DRIVER")

[ -z "${IDLE_HOLD:-}" ] || { echo "app $PID driver $DRIVER_PID"; sleep "$IDLE_HOLD"; }
if [ -n "$DRIVER_PID" ]; then
  idle_measure "$DURATION" "window hidden, one tablet plugged" "$PID" "$DRIVER_PID"
else
  idle_measure "$DURATION" "window hidden, one tablet plugged" "$PID"
fi
