#!/usr/bin/env bash
# A connect as users meet it, to compare with BM_ConnectTablet: for 20, 1 000
# and 20 000 application entries, the real PellanTablet of a build (which
# starts its PellanDriver) in a private home on the offscreen platform, with
# the settings file BM_ConnectTablet starts its case with; once both
# programs are idle, a CUS31_V633 plugged through tabletsim, and the time
# from the plug until both are idle again (neither busy a tenth of a core
# over 100 ms, for 1.5 s), the writes of the settings file, the reloads the
# driver handled (mails 4, from its log) and each program's CPU (all its
# threads, ended ones included). First the first connect of the case, then
# LATER connects (default 3) after an unplug, each once both are idle, and
# their mean, as the benchmark's "first_*" and later figures.
#
#   bash bench/app_connect.sh [BUILD_DIR]       # default build/bench
#   ENTRIES="20 1000" LATER=5 WINDOW=hidden bash bench/app_connect.sh
#
# WINDOW=shown (the default) shows the window, as the benchmark does, with
# the mail a second start sends; WINDOW=hidden leaves it in the tray. Each
# case has a bundle of its own (a copy of the build's), so the build's data
# folder is left alone. The build needs the targets PellanTablet,
# PellanDriver, tabletsim, mailtool, pellan_resources and bench_app_bar
# (which writes the settings: scripts/bench.sh builds them all).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=$(cd "${1:-build/bench}" && pwd)
ENTRIES=${ENTRIES:-20 1000 20000}
LATER=${LATER:-3}
WINDOW=${WINDOW:-shown}

BUILT="$BUILD_DIR/PellanTablet.app"
SIM="$BUILD_DIR/tools/tabletsim/tabletsim"
MAILTOOL="$BUILD_DIR/tools/mailtool/mailtool"
WRITER="$BUILD_DIR/bench/bench_app_bar"
. bench/idle_lib.sh
idle_require "PellanTablet, PellanDriver, tabletsim, mailtool, pellan_resources and bench_app_bar" \
  "$BUILT/Contents/MacOS/PellanTablet" "$BUILT/Contents/Resources/PellanDriver.app/Contents/MacOS/PellanDriver" \
  "$SIM" "$MAILTOOL" "$WRITER" "$BUILT/Contents/Resources/Res.rs"

idle_app_world

# The driver's log, where its reloads are counted.
driver_logs() { echo "$BUNDLE/Resources/Pellan/Log/PellanDriver*.txt"; }

driver_opened() { cat $(driver_logs) 2>/dev/null | grep -q '"cmd" : 1,'; }

# The reloads the driver handled so far (mails 4).
reloads() {
  perl -0777 -ne 'while (/Driver recv JSReq:\{[^}]*?"cmd" : (\d+)/g) { $n++ if $1 == 4 } END { print $n + 0, "\n" }' \
    /dev/null $(driver_logs)
}

# Waits until both programs are idle, after the start-up, a plug of the
# tablet (DEVICE: its key) or its unplug: sets QUIET to "MS WRITES
# APP_CPU_MS DRIVER_CPU_MS RELOADS". The application learns of a plug or an
# unplug on its next heartbeat (every 2 s): the wait after a plug begins once
# it has taken the tablet (its mail 8 to the driver), as the benchmark's
# does, the wait after an unplug 2.5 s after it.
measure() {
  local r0 lines
  local -a args=("$SETTINGS" "$PID" "$DRIVER_PID")
  case $1 in
    plug) args=(--done "$(driver_logs)" 'Driver recv JSReq:\{[^}]*?"cmd" : 8,' "${args[@]}" -- "$SIM" plug-usb --model CUS31_V633) ;;
    unplug) args=(--after 2500 "${args[@]}" -- "$SIM" unplug "$DEVICE") ;;
  esac
  r0=$(reloads)
  lines=$(idle_until_quiet "${args[@]}") || { echo "$lines"; exit 1; }
  QUIET="$(sed -n 's/^quiet //p' <<<"$lines") $(($(reloads) - r0))"
  [ "$1" != plug ] || DEVICE=$(sed -n 's/^{"device":"\([^"]*\)".*/\1/p' <<<"$lines")
}

# "S s; writes N, reloads N; CPU PellanTablet MS ms, PellanDriver MS ms"
# of the QUIET figures given (their mean when several).
describe() {
  awk '{ for (i = 1; i <= 5; i++) s[i] += $i; n++ }
       END { printf "%.2f s; writes %g, reloads %g; CPU PellanTablet %.0f ms, PellanDriver %.0f ms", s[1] / n / 1000, s[2] / n, s[5] / n, s[3] / n, s[4] / n }'
}

echo "load average: $(uptime | sed 's/.*load average: //')"
for entries in $ENTRIES; do
  # A bundle of the case's own: the build's programs and resources.
  root="$WORLD/case$entries/Applications"
  mkdir -p "$root"
  cp -a "$BUILT" "$root/"
  BUNDLE="$root/PellanTablet.app/Contents"
  rm -rf "$BUNDLE/Resources/Pellan"
  APP="$BUNDLE/MacOS/PellanTablet"
  DRIVER="$BUNDLE/Resources/PellanDriver.app/Contents/MacOS/PellanDriver"
  # The driver keeps its log, where its reloads are counted.
  printf on >"$BUNDLE/Resources/PellanDriver.app/Contents/Resources/LogConfig.txt"
  if ! SETTINGS=$("$WRITER" --write-settings "$entries" "$APP" 2>>"$WORLD/writer.log"); then
    tail -n 5 "$WORLD/writer.log"
    exit 1
  fi

  idle_app_start
  [ "$WINDOW" = hidden ] || "$MAILTOOL" send "$BOX_APP" '{"cmd": 760000}' >/dev/null
  DRIVER_PID=$(idle_app_driver "$DRIVER")
  if [ -z "$DRIVER_PID" ]; then
    echo "The application started no driver; see its output:"
    tail -n 20 "$WORLD/out.log"
    exit 1
  fi
  # Its start-up over: the first heartbeat's mail 1 (up to 2 s after the
  # box opens) has had the settings read, the first answers given.
  if ! idle_wait_for 300 driver_opened; then
    echo "The driver was not told to open; see its log: $(driver_logs)"
    exit 1
  fi
  measure start

  later=""
  for ((i = 0; i <= LATER; i++)); do
    measure plug
    if [ "$i" -eq 0 ]; then
      echo "$entries entries, window $WINDOW, first connect: $(describe <<<"$QUIET")"
    else
      echo "$entries entries, window $WINDOW, connect $i: $(describe <<<"$QUIET")"
      later+="$QUIET"$'\n'
    fi
    measure unplug
  done
  [ "$LATER" -eq 0 ] || echo "$entries entries, window $WINDOW, later connects (mean of $LATER): $(describe <<<"${later%$'\n'}")"
  idle_app_stop
  echo "load average: $(uptime | sed 's/.*load average: //')"
done
