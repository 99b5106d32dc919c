#!/usr/bin/env bash
# The application's end as users meet it: the real PellanTablet of a build
# (which starts its PellanDriver) in a private home on the offscreen
# platform, with a settings file of ENTRIES application entries (default
# 20 000, about 900 bytes each) for a CUS31_V633; once both programs have
# opened their mailboxes, the tray's quit (mail 760001), and the time from
# it until the application's process has ended. RUNS starts (default 3),
# one line each, then their median.
#
#   bash bench/app_end.sh [BUILD_DIR]      # default build/bench
#   ENTRIES=1000 RUNS=5 bash bench/app_end.sh build/opt
#
# The build needs the targets PellanTablet, PellanDriver, mailtool and
# pellan_resources. Each run has a bundle of its own (a copy of the
# build's), so the build's data folder is left alone.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -gt 1 ]; then
  echo "app_end.sh takes one build folder, not '$*'." >&2
  exit 2
fi
BUILD_DIR=$(cd "${1:-build/bench}" && pwd)
ENTRIES=${ENTRIES:-20000}
RUNS=${RUNS:-3}
case "$ENTRIES$RUNS" in
  *[!0-9]*) echo "ENTRIES and RUNS take whole numbers, not '$ENTRIES' and '$RUNS'." >&2; exit 2 ;;
esac
if [ -z "$ENTRIES" ] || [ -z "$RUNS" ] || [ "$RUNS" -lt 1 ]; then
  echo "RUNS takes a number of at least 1, not '$RUNS'; ENTRIES a whole number, not '$ENTRIES'." >&2
  exit 2
fi

BUILT="$BUILD_DIR/PellanTablet.app"
MAILTOOL="$BUILD_DIR/tools/mailtool/mailtool"
. bench/idle_lib.sh
idle_require "PellanTablet, PellanDriver, mailtool and pellan_resources" \
  "$BUILT/Contents/MacOS/PellanTablet" "$BUILT/Contents/Resources/PellanDriver.app/Contents/MacOS/PellanDriver" \
  "$MAILTOOL" "$BUILT/Contents/Resources/Res.rs"

idle_app_world

# The settings file: one tablet with ENTRIES application entries of eight
# keys each.
settings() {
  perl -e '
    my $n = shift;
    print "{\"CUS31_V633\":{\"KeyCfgGroupNum\":0,\"Apps\":[";
    for my $i (0 .. $n - 1) {
      print "," if $i;
      print "{\"AppName\":\"/usr/bin/program-$i\",\"KeyGroup\":{\"0\":{\"HKeys\":{";
      print join(",", map { "\"key$_\":{\"EKFunc\":1,\"Keys\":[56," . ($_ + 2) . "],\"Name\":\"function of key $_\"}" } 0 .. 7);
      print "}}}}";
    }
    print "]}}\n";' "$1"
}

times=()
for run in $(seq 1 "$RUNS"); do
  BUNDLE="$WORLD/run$run/PellanTablet.app/Contents"
  mkdir -p "$WORLD/run$run"
  cp -a "$BUILT" "$WORLD/run$run/"
  mkdir -p "$BUNDLE/Resources/Pellan/data"
  settings "$ENTRIES" >"$BUNDLE/Resources/Pellan/data/EKeySetting.dt"
  APP="$BUNDLE/MacOS/PellanTablet"
  idle_app_start
  t0=$(date +%s%N)
  "$MAILTOOL" send "$BOX_APP" '{"cmd": 760001}' >/dev/null
  wait "$PID" || true
  t1=$(date +%s%N)
  PID=""
  ms=$(((t1 - t0) / 1000000))
  times+=("$ms")
  echo "run $run: $ENTRIES entries, end $ms ms"
  idle_app_stop
  rm -rf "$WORLD/run$run"
done
printf '%s\n' "${times[@]}" | sort -n | awk -v e="$ENTRIES" '{ t[NR] = $1 } END { printf "median end at %d entries: %d ms\n", e, t[int((NR + 1) / 2)] }'
