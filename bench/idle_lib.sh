# Measurement of an idle process, sourced by driver_idle.sh and app_idle.sh.
#
#   idle_require TARGETS FILE...      # ends the script when a file is missing
#   idle_brand_text KEY               # a text of the brand file (box names)
#   idle_private_world                # WORLD: a private home, temporary and
#                                     # runtime folder, exported
#   idle_measure SECONDS LABEL PID... # prints one line per process
#
# For each process: its CPU in % of one core over SECONDS (the exact run
# time of its threads from the scheduler, and in parentheses utime + stime
# from /proc/<pid>/stat, which count whole clock ticks and can read several
# times higher) and its wake-ups per second (voluntary and involuntary
# context switches of all its threads).

idle_cpu_ticks() {   # utime + stime of a process, in clock ticks
  local rest
  # Fields after the command name, which is in parentheses.
  rest=$(sed 's/^.*) //' "/proc/$1/stat")
  set -- $rest
  echo $((${12} + ${13}))
}

idle_switches() {   # context switches of every thread of a process
  cat /proc/"$1"/task/*/status 2>/dev/null \
    | awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { s += $2 } END { print s + 0 }'
}

idle_run_ns() {   # time on a CPU of every thread of a process (nanoseconds)
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d\n", s }'
}

idle_measure() {
  local seconds=$1 label=$2
  shift 2
  local pids=("$@") t0=() w0=() r0=() p i
  for p in "${pids[@]}"; do
    t0+=("$(idle_cpu_ticks "$p")")
    w0+=("$(idle_switches "$p")")
    r0+=("$(idle_run_ns "$p")")
  done
  local s0 s1 hz
  s0=$(date +%s.%N)
  sleep "$seconds"
  s1=$(date +%s.%N)
  hz=$(getconf CLK_TCK)
  for i in "${!pids[@]}"; do
    p=${pids[$i]}
    if ! kill -0 "$p" 2>/dev/null; then
      echo "A measured program ended during the measurement."
      return 1
    fi
    local name t w r
    name=$(cat "/proc/$p/comm")
    t=$(($(idle_cpu_ticks "$p") - ${t0[$i]}))
    w=$(($(idle_switches "$p") - ${w0[$i]}))
    r=$(($(idle_run_ns "$p") - ${r0[$i]}))
    awk -v t="$t" -v w="$w" -v r="$r" -v hz="$hz" -v a="$s0" -v b="$s1" -v n="$name" -v l="$label" \
      'BEGIN { s = b - a; printf "%s, %s, %.0f s: run time %.3f %% of a core (clock ticks %.3f %%), %.2f wake-ups/s\n", n, l, s, 100 * r / 1e9 / s, 100 * t / hz / s, w / s }'
  done
}

idle_require() {   # the build's targets (for the message), then the files they make
  local targets=$1 program
  shift
  for program in "$@"; do
    if [ ! -e "$program" ]; then
      echo "$program is missing: build $targets in $BUILD_DIR."
      exit 1
    fi
  done
}

idle_brand_text() { sed -n "s/^ *\"$1\": *\"\\([^\"]*\\)\".*/\\1/p" resources/Res/cfg/AppCfg.json | head -n 1; }

# A private world: home, temporary folder and runtime folder (mailboxes and
# simulation channel), short enough for a socket address.
idle_private_world() {
  WORLD=$(mktemp -d /tmp/pellan-idle.XXXXXX)
  mkdir -p "$WORLD/home/.config" "$WORLD/home/.local/share" "$WORLD/home/.cache" "$WORLD/tmp" "$WORLD/run"
  chmod 700 "$WORLD/run"
  export HOME="$WORLD/home" XDG_CONFIG_HOME="$WORLD/home/.config" XDG_DATA_HOME="$WORLD/home/.local/share"
  export XDG_CACHE_HOME="$WORLD/home/.cache" XDG_RUNTIME_DIR="$WORLD/run" TMPDIR="$WORLD/tmp"
}
