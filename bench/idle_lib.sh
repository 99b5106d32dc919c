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
#   idle_until_quiet [OPTIONS] FILE PID... [-- COMMAND...]
#                                     # runs the command, then waits until
#                                     # the processes are idle (below)
#   idle_wait_for TRIES COMMAND...     # until the command succeeds, while
#                                     # PID runs (TRIES times 0.2 s)
#   idle_app_world / idle_app_start / idle_app_stop / idle_app_driver DRIVER
#                                     # PellanTablet (APP) in a private
#                                     # world, the process id of its driver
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

# From now (the command run, if any, its output printed) until none of the
# processes was busy a tenth of a core over 100 ms for 1.5 s, as the connect
# benchmarks count it; the last line: "quiet MS WRITES CPU_MS..." with the
# time to the end of the last busy sample, the writes of FILE that landed
# (from inotify: renamed onto it, or closed after writing it in place; a
# file renamed onto it while open and closed with no change after the rename
# is one write) and each process's
# run time until that sample. The wait for idle begins once the command has
# returned and, with --done LOGS REGEX, once the files LOGS (a glob) hold
# one more match of REGEX than before the command (looked at every 10 ms,
# for at most a minute); with --after MS, not before MS from now.
idle_until_quiet() {
  perl -MTime::HiRes=clock_gettime,usleep,CLOCK_MONOTONIC -e '
    use strict;
    require "syscall.ph";
    my ($busy, $quiet, $period, $giveUp) = (10, 1500, 100, 180000);
    my ($after, $logs, $done) = (0, "", "");
    while (@ARGV && $ARGV[0] =~ /^--(after|done)$/) {
      shift;
      if ($1 eq "after") { $after = shift } else { ($logs, $done) = (shift, shift) }
    }
    my $matches = sub {
      my $n = 0;
      for my $log (glob $logs) {
        open(my $in, "<", $log) or next;
        local $/;
        my $text = <$in>;
        $n++ while $text =~ /$done/g;
      }
      $n;
    };
    my $before = $done eq "" ? 0 : $matches->();
    my $file = shift;
    my @pids;
    push @pids, shift while @ARGV && $ARGV[0] ne "--";
    shift;
    my ($dir, $name) = $file =~ m{^(.*)/([^/]+)$} or die "$file: not a path\n";
    my $fd = syscall(&SYS_inotify_init1, 04000);   # not blocking
    die "no inotify: $!\n" if $fd < 0;
    open(my $events, "<&=", $fd) or die "$!\n";
    syscall(&SYS_inotify_add_watch, $fd, $dir, 0x80 | 0x08 | 0x02) >= 0 or die "cannot watch $dir: $!\n";
    my ($writes, $moved) = (0, 0);
    # IN_MOVED_TO, or IN_CLOSE_WRITE unless the file renamed last was not
    # changed (IN_MODIFY) since: then it is the close of that file.
    my $count = sub {
      while (my $n = sysread($events, my $buf, 65536)) {
        for (my $o = 0; $o + 16 <= $n;) {
          my ($mask, $len) = unpack("x4 I x4 I", substr($buf, $o, 16));
          if (unpack("Z*", substr($buf, $o + 16, $len)) eq $name) {
            if ($mask & 0x80) {
              $writes++;
              $moved = 1;
            } elsif ($mask & 0x02) {
              $moved = 0;
            } elsif ($moved) {
              $moved = 0;
            } else {
              $writes++;
            }
          }
          $o += 16 + $len;
        }
      }
    };
    my $cpu = sub {
      map { my $t = clock_gettime(-8 * $_ - 6); die "process $_ ended\n" if $t < 0; $t * 1e3 } @pids;
    };
    my @start = $cpu->();
    my $t0 = clock_gettime(CLOCK_MONOTONIC);
    my $now = sub { (clock_gettime(CLOCK_MONOTONIC) - $t0) * 1e3 };
    if (@ARGV) {
      $| = 1;
      open(my $out, "-|", @ARGV) or die "$ARGV[0]: $!\n";
      print while <$out>;
      close($out) or die "$ARGV[0] failed\n";
    }
    if ($done ne "") {
      while ($matches->() <= $before) {
        die "no match of $done in $logs within a minute\n" if $now->() > 60000;
        usleep(10000);
      }
    }
    usleep(($after - $now->()) * 1000) if $now->() < $after;
    my $busyUntil = $now->();
    my $sampled = $busyUntil;
    my @last = $cpu->();
    my @atBusy = @last;
    while ($now->() - $busyUntil < $quiet && $now->() < $giveUp) {
      my $wait = $period - ($now->() - $sampled);
      usleep($wait * 1000) if $wait > 0;
      $sampled = $now->();
      my @c = $cpu->();
      if (grep { $c[$_] - $last[$_] >= $busy } 0 .. $#c) {
        $busyUntil = $sampled;
        @atBusy = @c;
      }
      @last = @c;
      $count->();
    }
    $count->();
    printf "quiet %.0f %d%s\n", $busyUntil, $writes, join("", map { sprintf " %.1f", $atBusy[$_] - $start[$_] } 0 .. $#pids);
  ' -- "$@"
}

# Until COMMAND succeeds, while the process PID runs, at most TRIES times
# 0.2 s.
PID=""
idle_wait_for() {
  local tries=$1
  shift
  while [ "$tries" -gt 0 ] && kill -0 "$PID" 2>/dev/null; do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.2
    tries=$((tries - 1))
  done
  return 1
}

# PellanTablet (APP) in a private world (WORLD, its output in out.log, left
# in place when KEEP is set), which starts its driver: PID, once both have
# opened their mailboxes (BOX_APP, BOX_DRIVER, through MAILTOOL). At the
# script's end the application is told to quit.
idle_app_world() {
  BOX_DRIVER=$(idle_brand_text Mail_Driver)
  BOX_APP=$(idle_brand_text Mail_CfgApp)
  idle_private_world
  export PELLAN_SIM_SOCKET=tabletsim QT_QPA_PLATFORM=offscreen
  trap idle_app_finish EXIT
}
idle_app_finish() {
  idle_app_stop
  if [ -n "${KEEP:-}" ]; then echo "kept $WORLD"; else rm -rf "$WORLD"; fi
}
idle_app_start() {
  "$APP" >>"$WORLD/out.log" 2>&1 &
  PID=$!
  if ! idle_wait_for 300 "$MAILTOOL" exists "$BOX_APP" || ! idle_wait_for 300 "$MAILTOOL" exists "$BOX_DRIVER"; then
    echo "The application or its driver did not open its mailbox; see its output:"
    tail -n 20 "$WORLD/out.log"
    exit 1
  fi
}
idle_app_stop() {   # the tray's quit; until neither box is left, for a while
  if [ -n "$PID" ] && kill -0 "$PID" 2>/dev/null; then
    "$MAILTOOL" send "$BOX_APP" '{"cmd": 760001}' >/dev/null 2>&1 || kill "$PID" 2>/dev/null || true
    wait "$PID" 2>/dev/null || true
  fi
  PID=""
  local tries=100
  while { "$MAILTOOL" exists "$BOX_APP" || "$MAILTOOL" exists "$BOX_DRIVER"; } >/dev/null 2>&1 && [ "$tries" -gt 0 ]; do
    sleep 0.2
    tries=$((tries - 1))
  done
}
# The driver the application started: the one running the program DRIVER in
# this private world; nothing when there is none.
idle_app_driver() {
  local p found=""
  for p in $(pgrep -x PellanDriver || true); do
    if [ "$(readlink "/proc/$p/exe" 2>/dev/null)" = "$1" ] \
      && tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "TMPDIR=$TMPDIR"; then
      found=$p
    fi
  done
  echo "$found"
}
