#!/usr/bin/env bash
# Installs what is missing, builds the programs (Release) and starts
# PellanTablet, which starts PellanDriver; plugs one simulated tablet unless
# PELLAN_NO_SIM_TABLET=1, shows the main window, and starts Xvfb when there is
# no display. Ctrl+C (or SIGTERM) ends both programs.
#
# JOBS: parallel build jobs (default: all cores). BUILD_DIR: build folder
# (default build/release). PELLAN_SKIP_BUILD=1 runs what BUILD_DIR holds,
# installing and building nothing. PELLAN_XVFB_DISPLAY: display number of
# the virtual display (default: the first free one from :1 on; :0 is left to
# the machine's own display); one in use ends the run before the build. The
# programs on the virtual display use no OpenGL (QT_XCB_GL_INTEGRATION=none
# unless set).
#
# The per-user state of the run (login item, Qt message log, caches,
# temporary and runtime files) stays in BUILD_DIR/demo. One run at a time
# per build folder: a second start while a run is up says where it is and
# ends, leaving that run as it is. What a run killed without its end left
# running (its programs, its Xvfb) the next start ends, saying so, before
# it installs or builds.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$PWD

BUILD_DIR=${BUILD_DIR:-build/release}
JOBS=${JOBS:-$(nproc)}
case $BUILD_DIR in
  /*) DEMO="$BUILD_DIR/demo" ;;
  *) DEMO="$ROOT/$BUILD_DIR/demo" ;;
esac

# Names from the brand configuration the programs carry.
brand_text() { sed -n "s/^ *\"$1\": *\"\\([^\"]*\\)\".*/\\1/p" resources/Res/cfg/AppCfg.json | head -n 1; }
BOX_APP=$(brand_text Mail_CfgApp)
BOX_DRIVER=$(brand_text Mail_Driver)
TITLE=$(brand_text WndTitle)

# The run of this build folder: the record names the script's process by its
# pid, its start time and the boot, and once the run is up its display and
# demo-env, and the processes it runs (its Xvfb, PellanTablet and the driver
# PellanTablet started, "<pid> <start time>" each) and a runtime folder of
# its own. A record whose process has ended, or whose pid another process
# has taken since, is what a killed run left: it stops no one, and what it
# names that still runs (same pid, same start time, same boot) the next
# start ends.
RECORD="$DEMO/run-record"
boot_id() { cat /proc/sys/kernel/random/boot_id 2>/dev/null || true; }
# Start time of process $1, in clock ticks after the boot (field 22 of its
# stat, counted after the name, which may hold spaces and parentheses); none
# for a process that has ended, also one not yet reaped.
process_start() {
  local stat fields
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  read -r -a fields <<<"${stat##*) }"
  case ${fields[0]:-} in Z | X | x | '') return 1 ;; esac
  [ -n "${fields[19]:-}" ] || return 1
  echo "${fields[19]}"
}
record_field() { sed -n "s/^$1=//p" "$RECORD" 2>/dev/null | head -n 1; }
REC_STATE="" REC_DISPLAY="" REC_ENV="" REC_XVFB="" REC_APP="" REC_DRIVER="" REC_RUNTIME=""
write_record() {
  printf 'pid=%s\nstart=%s\nboot=%s\nstate=%s\ndisplay=%s\ndemo_env=%s\nxvfb=%s\napp=%s\ndriver=%s\nruntime=%s\n' \
    "$$" "$(process_start $$)" "$(boot_id)" "$REC_STATE" "$REC_DISPLAY" "$REC_ENV" \
    "$REC_XVFB" "$REC_APP" "$REC_DRIVER" "$REC_RUNTIME" >"$RECORD.~$$"
  mv -f "$RECORD.~$$" "$RECORD"
}
# "<pid> <start time>" of process $1 while it runs.
process_entry() {
  local start
  start=$(process_start "$1") || return 1
  echo "$1 $start"
}
# Whether the record names a run whose script still runs: fills UP_PID,
# UP_STATE, UP_DISPLAY and UP_ENV.
run_up() {
  local pid start
  [ -f "$RECORD" ] || return 1
  pid=$(record_field pid)
  start=$(record_field start)
  [[ "$pid" =~ ^[1-9][0-9]{0,9}$ ]] && [ -n "$start" ] || return 1
  [ "$(process_start "$pid" || true)" = "$start" ] && [ "$(record_field boot)" = "$(boot_id)" ] || return 1
  UP_PID=$pid
  UP_STATE=$(record_field state)
  UP_DISPLAY=$(record_field display)
  UP_ENV=$(record_field demo_env)
}
# Says where the run that is up is, and how to reach or end it; this run
# ends there, touching nothing of it.
tell_run_up() {
  local env=${UP_ENV#"$ROOT"/} where="without a display" build=${DEMO%/demo}
  build=${build#"$ROOT"/}
  if [ -n "$UP_DISPLAY" ]; then where="on display $UP_DISPLAY"; fi
  if [ "$UP_STATE" = up ] && [ -n "$UP_ENV" ]; then
    echo "A run of scripts/run.sh is up in $build (pid $UP_PID), $where; it stays as it is."
    echo "Reach it with its demo-env, in $ROOT:"
    echo "  $env <command>     (for example: $env tabletsim list)"
    echo "End it with:"
    echo "  $env mailtool send $BOX_APP '{\"cmd\": 760001}'"
    echo "or Ctrl+C in its terminal; then start this one again."
  else
    echo "A run of scripts/run.sh is starting in $build (pid $UP_PID): it installs, builds or starts the programs."
    echo "Its display and the commands to reach it come in its terminal once they are up;"
    echo "Ctrl+C there ends it, and then this one can start."
  fi
  exit 1
}
# The pid of the process that the record's entry $1 names, when that very
# process still runs: same pid, same start time, same boot. A pid another
# process has taken since names nothing.
left_pid() {
  local entry pid start
  entry=$(record_field "$1")
  pid=${entry%% *}
  start=${entry#* }
  [[ "$pid" =~ ^[1-9][0-9]{0,9}$ && "$start" =~ ^[0-9]+$ ]] || return 1
  [ "$(record_field boot)" = "$(boot_id)" ] || return 1
  [ "$(process_start "$pid" || true)" = "$start" ] || return 1
  echo "$pid"
}
# Whether the process of entry $1 has gone (or was gone) within $2 seconds.
gone_within() {
  local pid start deadline=$((SECONDS + $2))
  pid=$(left_pid "$1") || return 0
  start=$(record_field "$1")
  start=${start#* }
  while [ "$(process_start "$pid" || true)" = "$start" ]; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.2
  done
}
# Asks the process of entry $1 to end (SIGTERM, which the programs and Xvfb
# take as a request to end cleanly) and waits until it has gone.
end_entry() {
  local pid
  pid=$(left_pid "$1") || return 0
  kill -TERM "$pid" 2>/dev/null || true
  gone_within "$1" 30
}
# What a killed run left running: ended, and said so, before this run
# installs, builds or starts anything; what does not end is named with the
# way to end it, and this run ends there.
end_left_overs() {
  local app driver xvfb display build=${DEMO%/demo} named="" left=() runtime entry pid how
  [ -f "$RECORD" ] || return 0
  build=${build#"$ROOT"/}
  app=$(left_pid app || true)
  driver=$(left_pid driver || true)
  xvfb=$(left_pid xvfb || true)
  display=$(record_field display)
  if [ -n "$app$driver$xvfb" ]; then
    if [ -n "$app" ]; then named="PellanTablet (pid $app)"; fi
    if [ -n "$driver" ]; then named+="${named:+, }PellanDriver (pid $driver)"; fi
    if [ -n "$xvfb" ]; then named+="${named:+, }Xvfb${display:+ on $display} (pid $xvfb)"; fi
    how="was killed"
    if [ "$(record_field state)" = ended ]; then how="ended"; fi
    echo "A run of scripts/run.sh in $build $how and left running: $named."
    echo "Ending them before this run starts."
    # PellanTablet first: on its way out it ends the driver it started.
    end_entry app || true
    if [ -n "$app" ] && ! left_pid app >/dev/null; then gone_within driver 15 || true; fi
    end_entry driver || true
    end_entry xvfb || true
    for entry in app driver xvfb; do
      pid=$(left_pid "$entry" || true)
      if [ -n "$pid" ]; then left+=("$pid"); fi
    done
    if [ "${#left[@]}" -gt 0 ]; then
      echo "Still running after a request to end: pid ${left[*]}."
      echo "End them with:"
      echo "  kill -9 ${left[*]}"
      echo "then start this run again."
      exit 1
    fi
    echo "Ended $named."
  fi
  # A runtime folder of the killed run's own goes too.
  runtime=$(record_field runtime)
  if [[ "$runtime" =~ ^/tmp/pellan-run\.[A-Za-z0-9]{6}$ ]] && [ -d "$runtime" ] && [ -O "$runtime" ]; then
    rm -rf "$runtime"
  fi
}
# The record is this build folder's: a run checks and writes it, and ends
# what a killed run left, holding its lock, one run after the other.
LOCKED=0
take_build_folder() {
  mkdir -p "$DEMO"
  exec {LOCK_FD}>>"$RECORD.lock"
  if ! flock -w 60 "$LOCK_FD"; then
    echo "$RECORD.lock stays locked: another run of scripts/run.sh is checking this build folder."
    exit 1
  fi
  LOCKED=1
}

# Told at once, before anything else; checked again below, under the lock,
# where this run takes the build folder.
if run_up; then tell_run_up; fi
# A killed run's Xvfb may hold the display asked for: what it left goes first.
if [ -f "$RECORD" ]; then
  take_build_folder
  if run_up; then tell_run_up; fi
  end_left_overs
fi

# Whether X display number $1 is taken: its lock file names a process that
# runs (the next server takes over a lock whose process has ended), or a
# server listens on its abstract socket (also one with a /tmp of its own).
display_taken() {
  local lock="/tmp/.X$1-lock" pid
  if [ -e "$lock" ]; then
    pid=$(tr -dc '0-9' <"$lock" 2>/dev/null || true)
    if [ -z "$pid" ] || [ -d "/proc/$pid" ]; then return 0; fi
  fi
  grep -q " @/tmp/.X11-unix/X$1\$" /proc/net/unix 2>/dev/null
}
# The first number from 1 on that no server has: :0 is the one a machine's
# own display, or another user's, takes for itself.
first_free_display() {
  local number=1
  while [ "$number" -le 99 ]; do
    if ! display_taken "$number" && [ ! -e "/tmp/.X11-unix/X$number" ]; then
      echo "$number"
      return 0
    fi
    number=$((number + 1))
  done
  return 1
}
# Without a display the run starts a virtual one: a number of the user's is
# checked before the build, which takes long.
NEED_XVFB=0
if [ -z "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then NEED_XVFB=1; fi
XVFB_NUMBER=${PELLAN_XVFB_DISPLAY:-}
XVFB_NUMBER=${XVFB_NUMBER#:}
if [ "$NEED_XVFB" = 1 ] && [ -n "${PELLAN_XVFB_DISPLAY:-}" ]; then
  if ! [[ "$XVFB_NUMBER" =~ ^[0-9]+$ ]]; then
    echo "PELLAN_XVFB_DISPLAY=$PELLAN_XVFB_DISPLAY is not a display number (PELLAN_XVFB_DISPLAY=5 takes :5)."
    exit 1
  fi
  # 041 is display 41, for the check, the server and the messages alike.
  while [[ "$XVFB_NUMBER" == 0?* ]]; do XVFB_NUMBER=${XVFB_NUMBER#0}; done
  if display_taken "$XVFB_NUMBER"; then
    free=$(first_free_display || true)
    echo "Display :$XVFB_NUMBER is in use: another X server has it."
    echo "Choose another number with PELLAN_XVFB_DISPLAY${free:+ (:$free is free: PELLAN_XVFB_DISPLAY=$free bash scripts/run.sh)},"
    echo "or leave PELLAN_XVFB_DISPLAY unset to take the first free one from :1 on."
    exit 1
  fi
fi

# This run takes the build folder: two started at the same moment check and
# write the record one after the other.
if [ "$LOCKED" = 0 ]; then take_build_folder; fi
if run_up; then tell_run_up; fi
end_left_overs
# A record cut short stays beside as it was.
if [ -f "$RECORD" ] && ! [[ "$(record_field pid)" =~ ^[1-9][0-9]*$ && -n "$(record_field start)" ]]; then
  mv -f "$RECORD" "$RECORD.bad"
fi
REC_STATE=starting
write_record
exec {LOCK_FD}>&-
# The record goes with this run, unless another run has taken its place, or
# this run leaves a process the next start is to end.
KEEP_RECORD=0
release_record() {
  if [ "$KEEP_RECORD" = 0 ] && [ "$(record_field pid)" = "$$" ] && [ "$(record_field start)" = "$(process_start $$)" ]; then
    rm -f "$RECORD"
  fi
}
trap release_record EXIT

if [ "${PELLAN_SKIP_BUILD:-0}" != "1" ]; then
  bash scripts/install-deps.sh
  # The compiler cache stays in the clone unless CCACHE_DIR names a shared one.
  export CCACHE_DIR=${CCACHE_DIR:-$PWD/build/ccache}
  export CCACHE_BASEDIR=$PWD
  # Hits in any clone or build folder: paths below the base folder are made
  # relative, and the working folder stays out of the hash despite debug info.
  export CCACHE_NOHASHDIR=1
  export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
  cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPELLAN_TESTS=OFF >/dev/null
  cmake --build "$BUILD_DIR" -j "$JOBS"
fi
BUILD_DIR=$(cd "$BUILD_DIR" && pwd)

APP="$BUILD_DIR/PellanTablet.app/Contents/MacOS/PellanTablet"
SIM="$BUILD_DIR/tools/tabletsim/tabletsim"
MAILTOOL="$BUILD_DIR/tools/mailtool/mailtool"
for program in "$APP" "$MAILTOOL"; do
  if [ ! -x "$program" ]; then
    echo "$program is missing: the build in $BUILD_DIR is not complete."
    exit 1
  fi
done

# Per-user state of this run, below the build folder.
DEMO="$BUILD_DIR/demo"
mkdir -p "$DEMO/home/.config" "$DEMO/home/.local/share" "$DEMO/home/.local/state" "$DEMO/home/.cache" "$DEMO/tmp"
# The driver (started by PellanTablet) listens for simulated tablets on this
# channel, a socket in the runtime folder; when the socket's path would not
# fit a socket address, the runtime folder is a short one of the run's own.
export PELLAN_SIM_SOCKET=${PELLAN_SIM_SOCKET:-tabletsim}
RUNTIME="$DEMO/run"
OWN_RUNTIME=""
if [ $((${#RUNTIME} + ${#PELLAN_SIM_SOCKET} + 17)) -gt 107 ]; then
  RUNTIME=$(mktemp -d /tmp/pellan-run.XXXXXX)
  OWN_RUNTIME=$RUNTIME
  REC_RUNTIME=$RUNTIME
  write_record
fi
mkdir -p "$RUNTIME"
chmod 700 "$RUNTIME"
export HOME="$DEMO/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_DATA_HOME="$HOME/.local/share"
export XDG_STATE_HOME="$HOME/.local/state" XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$RUNTIME" TMPDIR="$DEMO/tmp"

XVFB=""
APP_PID=""
finish() {
  # Left early: PellanTablet goes too.
  if [ -n "$APP_PID" ] && kill -0 "$APP_PID" 2>/dev/null; then
    "$MAILTOOL" send "$BOX_APP" '{"cmd": 760001}' >/dev/null 2>&1 || kill "$APP_PID" 2>/dev/null || true
    wait "$APP_PID" 2>/dev/null || true
  fi
  if [ -n "$XVFB" ]; then
    kill "$XVFB" 2>/dev/null || true
    wait "$XVFB" 2>/dev/null || true
  fi
  if [ -n "$OWN_RUNTIME" ]; then rm -rf "$OWN_RUNTIME"; fi
  release_record
}
trap finish EXIT
# Ctrl+C and SIGTERM end the programs through the close mail below; the
# programs, started in the background, do not get Ctrl+C themselves.
STOP=0
trap 'STOP=1' INT TERM HUP

# Without a display: a virtual one. Xvfb writes its display number once it
# takes connections.
# Starts Xvfb on display number $1; fails when it ends before it takes
# connections (another server has that number).
start_xvfb() {
  rm -f "$DEMO/display"
  # In a session of its own: Ctrl+C would end it before the programs.
  setsid Xvfb ":$1" -displayfd 3 -screen 0 1920x1080x24 -br -nolisten tcp \
    3>"$DEMO/display" >/dev/null 2>&1 </dev/null &
  XVFB=$!
  # Named in the record before it takes connections: a kill of the script
  # now leaves it for the next start to end.
  REC_XVFB=$(process_entry "$XVFB" || true)
  REC_DISPLAY=":$1"
  write_record
  until grep -q '^[0-9][0-9]*$' "$DEMO/display" 2>/dev/null; do
    if ! kill -0 "$XVFB" 2>/dev/null; then
      wait "$XVFB" 2>/dev/null || true
      XVFB=""
      REC_XVFB="" REC_DISPLAY=""
      write_record
      return 1
    fi
    sleep 0.1
  done
}
if [ "$NEED_XVFB" = 1 ]; then
  if [ -n "$XVFB_NUMBER" ]; then
    if ! start_xvfb "$XVFB_NUMBER"; then
      echo "Xvfb did not start on :$XVFB_NUMBER: another X server may have taken it since the start of this run."
      echo "Choose another number with PELLAN_XVFB_DISPLAY, or leave it unset to take the first free one."
      exit 1
    fi
  else
    number=1
    while :; do
      if ! display_taken "$number" && [ ! -e "/tmp/.X11-unix/X$number" ] && start_xvfb "$number"; then
        break
      fi
      number=$((number + 1))
      if [ "$number" -gt 99 ]; then
        echo "Xvfb did not start: no free display from :1 to :99."
        exit 1
      fi
    done
  fi
  export DISPLAY=":$(cat "$DEMO/display")"
  # A virtual display has no graphics card: the programs draw without
  # OpenGL, and load no GL driver (unless the user chose an integration).
  export QT_XCB_GL_INTEGRATION=${QT_XCB_GL_INTEGRATION:-none}
  echo "No display: started Xvfb on $DISPLAY."
fi

# Runs a command in the environment of this run (for a second terminal).
{
  echo '#!/usr/bin/env bash'
  echo '# Runs a command in the environment of the run of scripts/run.sh.'
  for name in HOME XDG_CONFIG_HOME XDG_DATA_HOME XDG_STATE_HOME XDG_CACHE_HOME XDG_RUNTIME_DIR TMPDIR \
              PELLAN_SIM_SOCKET DISPLAY; do
    printf 'export %s=%q\n' "$name" "${!name:-}"
  done
  printf 'export PATH=%q:%q:"$PATH"\n' "$BUILD_DIR/tools/tabletsim" "$BUILD_DIR/tools/mailtool"
  echo 'exec "$@"'
} >"$DEMO/demo-env.~$$"
chmod +x "$DEMO/demo-env.~$$"
mv -f "$DEMO/demo-env.~$$" "$DEMO/demo-env"
# Up: a second start names this display and demo-env.
SHOWN_DISPLAY=""
if [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then SHOWN_DISPLAY=${DISPLAY:-}; fi
REC_STATE=up REC_DISPLAY=$SHOWN_DISPLAY REC_ENV="$DEMO/demo-env"
write_record

"$APP" &
APP_PID=$!
REC_APP=$(process_entry "$APP_PID" || true)
write_record

# The driver PellanTablet runs for this run: a PellanDriver in this run's
# runtime folder (the one whose mailbox PellanTablet talks to). The record
# names it, and the one PellanTablet starts again in its place. Names are
# read without a process each: the look is cheap enough for every second.
find_driver() {
  local dir pid name
  for dir in /proc/[1-9]*; do
    name=""
    { read -r name <"$dir/comm"; } 2>/dev/null || continue
    [ "$name" = PellanDriver ] || continue
    tr '\0' '\n' 2>/dev/null <"$dir/environ" | grep -qxF "XDG_RUNTIME_DIR=$RUNTIME" || continue
    pid=${dir#/proc/}
    process_entry "$pid" && return 0
  done
  return 1
}
note_driver() {
  local found
  if [ -n "$REC_DRIVER" ] && [ "$(process_start "${REC_DRIVER%% *}" || true)" = "${REC_DRIVER#* }" ]; then
    return 0
  fi
  found=$(find_driver) || return 1
  if [ "$found" != "$REC_DRIVER" ]; then
    REC_DRIVER=$found
    write_record
  fi
}

# Waits until the command succeeds, while PellanTablet runs and no stop was asked.
wait_for() {
  local tries=$1
  shift
  while [ "$tries" -gt 0 ] && [ "$STOP" = 0 ] && kill -0 "$APP_PID" 2>/dev/null; do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.2
    tries=$((tries - 1))
  done
  return 1
}
window_info() { xwininfo -display "$DISPLAY" -name "$TITLE" 2>/dev/null; }
window_shown() { window_info | grep -q 'IsViewable'; }
# Shown and still shown a second later: a later start maps the window for a
# moment before its first event loop pass sends it to the tray.
window_stays() { window_shown && sleep 1 && window_shown; }
# The driver knows the plugged tablet: it describes it (mail 3, answered to
# the asking box alone; its device list would take the programs' replies).
# PellanTablet learns of it from the driver, whether or not its settings
# file changes.
device_known() {
  "$MAILTOOL" talk -n 1 -t 2000 "RunScript_$$" "$BOX_DRIVER" \
    "{\"cmd\": 3, \"param\": {\"UUID\": \"$UUID\"}}" 2>/dev/null | grep -q '"param"'
}

DEVICE=""
# The X display the window goes to, when there is one.
SCREEN=""
if [ -n "${DISPLAY:-}" ] && [ "${QT_QPA_PLATFORM:-}" != "offscreen" ]; then SCREEN=$DISPLAY; fi
SHOWN="was asked to show its main window"
if wait_for 300 "$MAILTOOL" exists "$BOX_APP"; then
  wait_for 300 "$MAILTOOL" exists "$BOX_DRIVER" || true
  wait_for 100 note_driver || true
  if [ "${PELLAN_NO_SIM_TABLET:-0}" != "1" ] && [ -x "$SIM" ]; then
    # Plug one tablet of our family once the driver is up, unless the
    # driver has one of that model already.
    plugged=""
    had=0
    plug() {
      local listed
      listed=$("$SIM" list) || return 1
      # One line of JSON: a device's own fields lie between its braces.
      plugged=$(printf '%s' "$listed" | tr '{}' '\n\n' | grep '"customer" *: *"CUS31"' | grep '"rd" *: *"V633"' | head -n 1)
      if [ -n "$plugged" ]; then
        had=1
        return 0
      fi
      plugged=$("$SIM" plug-usb --model CUS31_V633)
    }
    if wait_for 300 plug; then
      DEVICE=$(printf '%s' "$plugged" | grep -o '"device" *: *"[^"]*"' | head -n 1 | sed 's/.*"\([^"]*\)"$/\1/')
      UUID="V633_${DEVICE#usb:}"
      if [ "$had" = 1 ]; then
        echo "The driver has a simulated CUS31_V633 already (device $DEVICE): no second one is plugged."
      else
        echo "Plugged a simulated tablet (CUS31_V633), device $DEVICE."
      fi
      wait_for 100 device_known || true
    fi
  fi
  # The request of a second start shows a hidden window and hides a shown
  # one: it goes again when the window is not seen after it (a window that
  # was still on its way to the tray).
  if [ -n "$SCREEN" ] && command -v xwininfo >/dev/null; then
    wait_for 300 window_info || true
    for _ in 1 2 3; do
      if window_stays || [ "$STOP" = 1 ]; then break; fi
      "$MAILTOOL" send "$BOX_APP" '{"cmd": 760000}' >/dev/null || true
      if wait_for 50 window_stays; then break; fi
    done
    if window_shown; then SHOWN="shows its main window on $DISPLAY"; else SHOWN="did not show its main window"; fi
  else
    "$MAILTOOL" send "$BOX_APP" '{"cmd": 760000}' >/dev/null || true
  fi
fi

if [ "$STOP" = 0 ] && kill -0 "$APP_PID" 2>/dev/null; then
  REL=${DEMO#"$ROOT"/}
  cat <<EOF
PellanTablet runs (pid $APP_PID) and $SHOWN.
Per-user state of this run (login item, Qt message log, temporary files): $DEMO
In another terminal, in $ROOT:
EOF
  if [ -n "$SCREEN" ]; then
    cat <<EOF
  save a picture of the screen:  import -display $SCREEN -window root $REL/screen.png
  of the main window only:       import -display $SCREEN -window $(printf %q "$TITLE") $REL/window.png
EOF
  fi
  if [ -n "$DEVICE" ]; then
    cat <<EOF
  draw a pen line on the tablet: $REL/demo-env tabletsim stroke $DEVICE 10000 8000 40000 24000 --pressure 8000
  see the events it posts:       $REL/demo-env tabletsim watch
EOF
  fi
  cat <<EOF
  end both programs:             $REL/demo-env mailtool send $BOX_APP '{"cmd": 760001}'
Ctrl+C here ends them too.
EOF
fi

# Until PellanTablet ends; a stop request sends it the close mail. The
# record follows the driver PellanTablet runs (it starts a new one when one
# ends).
CLOSE_SENT=0
APP_CODE=""
while [ -z "$APP_CODE" ]; do
  if [ "$STOP" = 1 ] && [ "$CLOSE_SENT" = 0 ]; then
    if "$MAILTOOL" send "$BOX_APP" '{"cmd": 760001}' >/dev/null 2>&1; then
      CLOSE_SENT=1
      echo "Ending PellanTablet and PellanDriver."
    elif kill -0 "$APP_PID" 2>/dev/null; then
      # Not taken yet: the program is still starting.
      sleep 0.2
      continue
    fi
  fi
  if ! kill -0 "$APP_PID" 2>/dev/null; then
    # Ended, and reaped by the shell, which keeps its exit code.
    if wait "$APP_PID"; then APP_CODE=0; else APP_CODE=$?; fi
    break
  fi
  note_driver || true
  # A second, cut short by a signal that asks to stop.
  sleep 1 &
  wait $! || true
done
APP_PID=""
# PellanTablet tells the driver to end on its way out.
driver_gone() { ! "$MAILTOOL" exists "$BOX_DRIVER" >/dev/null; }
tries=150
until driver_gone || [ "$tries" -eq 0 ]; do sleep 0.2; tries=$((tries - 1)); done
if ! driver_gone; then
  # The record stays and names it: the next start ends it.
  note_driver || true
  REC_STATE=ended
  write_record
  KEEP_RECORD=1
  driver=${REC_DRIVER%% *}
  echo "PellanTablet ended ($APP_CODE), but PellanDriver${driver:+ (pid $driver)} still runs."
  echo "The next start of scripts/run.sh ends it${driver:+; or end it now with: kill $driver}."
  exit 1
fi
echo "PellanTablet ended ($APP_CODE), and PellanDriver with it."
exit "$APP_CODE"
