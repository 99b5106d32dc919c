# Measurement of an idle process, sourced by driver_idle.sh and app_idle.sh.
#
#   idle_require TARGETS FILE...      # ends the script when a file is missing
#   idle_brand_text KEY               # a text of the brand file (box names)
#   idle_private_world                # WORLD: a private home, temporary and
#                                     # runtime folder, exported
#   idle_measure SECONDS LABEL PID... # prints one line per process (whole
#                                     # seconds)
#   idle_begin PID... / idle_look / idle_end LABEL
#                                     # the same window, opened and closed by
#                                     # the caller (idle_look now and then
#                                     # while it is open)
#
# For each process: its CPU in % of one core over the window (the exact run
# time of all its threads from the scheduler, threads that ended in the
# window included, also in ms; and in parentheses utime + stime from
# /proc/<pid>/stat, which count whole clock ticks and can read several times
# higher) and its wake-ups per second (voluntary and involuntary context
# switches of its threads, each thread's as last seen; a thread that ends
# loses those after its last look, once a second in idle_measure).
# Large counts stay in the shell's 64-bit arithmetic; awk only divides.

idle_cpu_ticks() {   # utime + stime of a process, in clock ticks
  local rest
  # Fields after the command name, which is in parentheses.
  rest=$(sed 's/^.*) //' "/proc/$1/stat")
  set -- $rest
  echo $((${12} + ${13}))
}

# Time on a processor of every thread of a process, those that ended
# included (nanoseconds): the process's CPU clock, which any process may
# read (clock id -8 * pid - 6: the scheduler's clock of a whole process).
idle_run_ns() {
  perl -MTime::HiRes=clock_gettime -e \
    'my $t = clock_gettime(-8 * $ARGV[0] - 6); exit 1 if $t < 0; printf "%.0f\n", $t * 1e9' "$1"
}

# "tid switches" for every thread of a process.
idle_thread_switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null \
    | awk '/^Pid:/ { tid = $2 } /^(voluntary|nonvoluntary)_ctxt_switches:/ { s[tid] += $2 }
           END { for (t in s) print t, s[t] }'
}

declare -a IDLE_PIDS=() IDLE_T0=() IDLE_R0=()
declare -A IDLE_SW0=() IDLE_SW=()
IDLE_S0=""

idle_begin() {
  if ! perl -MTime::HiRes=clock_gettime -e 1 2>/dev/null; then
    echo "perl with Time::HiRes is needed to read the processes' run time."
    return 1
  fi
  IDLE_PIDS=("$@") IDLE_T0=() IDLE_R0=() IDLE_SW0=() IDLE_SW=()
  local p tid n
  for p in "${IDLE_PIDS[@]}"; do
    IDLE_T0+=("$(idle_cpu_ticks "$p")")
    IDLE_R0+=("$(idle_run_ns "$p")")
    while read -r tid n; do
      IDLE_SW0[$p:$tid]=$n
      IDLE_SW[$p:$tid]=$n
    done < <(idle_thread_switches "$p")
  done
  IDLE_S0=$(date +%s%N)
}

idle_look() {   # every thread's switches as of now
  local p tid n
  for p in "${IDLE_PIDS[@]}"; do
    while read -r tid n; do
      IDLE_SW[$p:$tid]=$n
    done < <(idle_thread_switches "$p")
  done
}

idle_end() {
  local label=$1 s1 hz i p
  idle_look
  s1=$(date +%s%N)
  hz=$(getconf CLK_TCK)
  for i in "${!IDLE_PIDS[@]}"; do
    p=${IDLE_PIDS[$i]}
    if ! kill -0 "$p" 2>/dev/null; then
      echo "A measured program ended during the measurement."
      return 1
    fi
    local name t r w=0 key
    name=$(cat "/proc/$p/comm")
    t=$(($(idle_cpu_ticks "$p") - ${IDLE_T0[$i]}))
    r=$(($(idle_run_ns "$p") - ${IDLE_R0[$i]}))
    for key in "${!IDLE_SW[@]}"; do
      [ "${key%%:*}" = "$p" ] || continue
      w=$((w + ${IDLE_SW[$key]} - ${IDLE_SW0[$key]:-0}))
    done
    awk -v t="$t" -v w="$w" -v r="$r" -v hz="$hz" -v ns="$((s1 - IDLE_S0))" -v n="$name" -v l="$label" \
      'BEGIN { s = ns / 1e9; printf "%s, %s, %.0f s: run time %.3f %% of a core (%.1f ms; clock ticks %.3f %%), %.2f wake-ups/s\n", n, l, s, 100 * r / 1e9 / s, r / 1e6, 100 * t / hz / s, w / s }'
  done
}

idle_measure() {
  local seconds=$1 label=$2 end
  shift 2
  idle_begin "$@" || return
  end=$((IDLE_S0 + seconds * 1000000000))
  local left
  while left=$((end - $(date +%s%N))); [ "$left" -gt 0 ]; do
    if [ "$left" -gt 1000000000 ]; then
      sleep 1
      idle_look
    else
      sleep "0.$(printf '%09d' "$left")"
    fi
  done
  idle_end "$label"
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
