#!/usr/bin/env bash
# Installs what is missing, builds the programs (Release) and starts them.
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
DRIVER="$BUILD_DIR/PellanTablet.app/Contents/Resources/PellanDriver.app/Contents/MacOS/PellanDriver"
if [ -x "$APP" ]; then
  exec "$APP"
fi
if [ -x "$DRIVER" ]; then
  echo "PellanTablet does not exist yet: starting PellanDriver alone (mail 21 ends it)."
  exec "$DRIVER"
fi
echo "The libraries are built. The programs PellanTablet and PellanDriver do not exist yet;"
echo "once they do, this command starts PellanTablet, which starts PellanDriver."
