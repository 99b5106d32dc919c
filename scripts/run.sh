#!/usr/bin/env bash
# Installs what is missing, builds the programs (Release) and starts
# PellanTablet, which starts PellanDriver; plugs one simulated tablet unless
# PELLAN_NO_SIM_TABLET=1, and starts Xvfb when there is no display.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh

BUILD_DIR=${BUILD_DIR:-build/release}
export CCACHE_DIR=${CCACHE_DIR:-$HOME/.cache/pellan-ccache}
export CCACHE_BASEDIR=$PWD
# Hits in any clone or build folder: paths below the base folder are made
# relative, and the working folder stays out of the hash despite debug info.
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime

cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLAN_TESTS=OFF >/dev/null
cmake --build "$BUILD_DIR" -j "$(nproc)"

APP="$BUILD_DIR/PellanTablet.app/Contents/MacOS/PellanTablet"
SIM="$BUILD_DIR/tools/tabletsim/tabletsim"
if [ ! -x "$APP" ]; then
  echo "The libraries are built; PellanTablet is missing from $BUILD_DIR."
  exit 1
fi

# Without a display: a virtual one.
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then
  export DISPLAY=:${PELLAN_XVFB_DISPLAY:-93}
  Xvfb "$DISPLAY" -screen 0 1920x1080x24 >/dev/null 2>&1 &
  XVFB=$!
  trap 'kill $XVFB 2>/dev/null || true' EXIT
  echo "No display: started Xvfb on $DISPLAY."
fi

# The driver (started by PellanTablet) listens for simulated tablets on this channel.
export PELLAN_SIM_SOCKET=${PELLAN_SIM_SOCKET:-tabletsim}
"$APP" &
APP_PID=$!
if [ "${PELLAN_NO_SIM_TABLET:-0}" != "1" ] && [ -x "$SIM" ]; then
  # Plug one tablet of our family once the driver is up.
  for _ in $(seq 1 60); do
    if "$SIM" plug-usb --model CUS31_V633 >/dev/null 2>&1; then
      echo "Plugged a simulated tablet (CUS31_V633). Drive it with:"
      echo "  PELLAN_SIM_SOCKET=$PELLAN_SIM_SOCKET $SIM --help"
      break
    fi
    sleep 1
  done
fi
echo "PellanTablet runs (pid $APP_PID); its tray item 退出 or mail 760001 ends it."
wait "$APP_PID"
