#!/usr/bin/env bash
# The performance benchmarks of doodlix, run by hand (never by the tests): CPU time of the saver and
# of the X server on its behalf, wake-ups while stamping, start-up time, peak memory, timer accuracy
# and the simulation's speed, side by side in one run with two floors doing the same drawing, a
# plain Xlib program (bench/xlib_floor.c) and a minimal SDL2 one (bench/floor.c), each program on
# its own Xvfb of each size. Prints medians and ratios; docs/performance.md explains every figure.
#
#   bench/run_benchmarks.sh [--quick] [--rounds N] [--seconds S] [--programs L] [--sizes L]
#                           [--callgrind] [--out DIR]
#
#   --quick       short runs (2 rounds of 3 s, 5 s of ticks), to check that everything works
#   --rounds N    rounds of the interleaved runs (default 3)
#   --seconds S   measured seconds of each CPU run (default 15, so that at 640x480 the whole run
#                 falls within doodlix's first page, while it stamps); the timer runs take 60 s
#                 (5 s with --quick), all sizes at once
#   --programs L  which programs to run, comma-separated (default doodlix,xlib,floor; the
#                 xscreensaver hacks deco and greynetic can be added)
#   --sizes L     screen sizes, comma-separated (default 640x480,1920x1080,3840x2160,7680x4320)
#   --callgrind   also count instructions: per saver second on the simulation host, and per second
#                 of doodlix and both floors on Xvfb (3840x2160) under valgrind (slow)
#   --out DIR     where raw results go (default: a new folder under /tmp)
#
# Needs: Xvfb (xvfb), xsetroot (x11-xserver-utils), the build tools with libsdl2-dev and
# libx11-dev, valgrind for --callgrind, and for the hacks xscreensaver-data (deco) and
# xscreensaver-data-extra (greynetic). Environment: BUILD_DIR (default /tmp/build-bench) is the
# Release build the script makes and uses.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
repo="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-/tmp/build-bench}"
rounds=3
seconds=15
warmup=2
idle=5
timer_seconds=60
quick=0
callgrind=0
programs=(doodlix xlib floor)
sizes=(640x480 1920x1080 3840x2160 7680x4320)
out=""
while [[ $# -gt 0 ]]; do
  case "$1" in
    --quick) quick=1; rounds=2; seconds=3; warmup=1; idle=1; timer_seconds=5 ;;
    --rounds) rounds="$2"; shift ;;
    --seconds) seconds="$2"; shift ;;
    --programs) IFS=, read -r -a programs <<<"$2"; shift ;;
    --sizes) IFS=, read -r -a sizes <<<"$2"; shift ;;
    --callgrind) callgrind=1 ;;
    --out) out="$2"; shift ;;
    -h|--help) sed -n '2,/^set -e/p' "$0" | sed '$d; s/^# \{0,1\}//'; exit 0 ;;
    *) echo "run_benchmarks: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done
[[ -n "$out" ]] || out="$(mktemp -d /tmp/doodlix-bench.XXXXXX)"
mkdir -p "$out"

hacks=/usr/libexec/xscreensaver
tools=(Xvfb xsetroot cmake ninja)
[[ $callgrind -eq 1 ]] && tools+=(valgrind)
[[ " ${programs[*]} " == *" deco "* ]] && tools+=("$hacks/deco")
[[ " ${programs[*]} " == *" greynetic "* ]] && tools+=("$hacks/greynetic")
for tool in "${tools[@]}"; do
  if ! command -v "$tool" >/dev/null; then
    echo "run_benchmarks: $tool is missing; apt-get install -y xvfb x11-xserver-utils" \
         "xscreensaver-data xscreensaver-data-extra valgrind cmake ninja-build" >&2
    exit 2
  fi
done
# The programs started with first_frame: the saver and the floors, not the hacks (they draw on the
# root window, whose pixel the probe reads, only when they first draw).
starters=()
for name in "${programs[@]}"; do
  case "$name" in doodlix|xlib|floor) starters+=("$name") ;; esac
done

log() { echo "[$(date +%H:%M:%S)] $*" >&2; }

log "building $build (Release)"
cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  >"$out/build.log" 2>&1
# A shared machine: at most 8 jobs.
ninja -C "$build" -j8 doodlix doodlix-sim doodlix-floor doodlix-xlib-floor doodlix-first-frame \
  >>"$out/build.log" 2>&1

doodlix="$build/doodlix"
floor="$build/bench/doodlix-floor"
xlib_floor="$build/bench/doodlix-xlib-floor"
first_frame="$build/bench/doodlix-first-frame"
sim="$build/doodlix-sim"

# ---- Helpers ----------------------------------------------------------------------------------

# Median of the numbers on standard input (one a line).
median() {
  sort -g | awk '{ v[NR] = $1 } END { if (NR == 0) print "nan";
                  else if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}

now_ns() { date +%s%N; }

# CPU time in ns of every live thread of PID (/proc/PID/task/*/schedstat, first field).
sched_ns() {
  cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%.0f", s }'
}

# utime + stime of PID and its finished threads in clock ticks (/proc/PID/stat fields 14 and 15;
# read after the last ')' since the name may hold spaces).
stat_ticks() {
  sed 's/.*) //' /proc/"$1"/stat | awk '{ print $12 + $13 }'
}

# Voluntary + involuntary context switches of every live thread of PID.
ctx_switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches:/ { s += $2 } END { print s + 0 }'
}

vmhwm_kb() { awk '/^VmHWM:/ { print $2 }' /proc/"$1"/status; }

clk_tck="$(getconf CLK_TCK)"

declare -A xvfb_pid xvfb_display
start_xvfb() {  # SIZE (WxH)
  local size="$1" fifo dfd
  fifo="$(mktemp -u "$out/displayfd.XXXXXX")"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" \
    >"$out/xvfb-$size.log" 2>&1 &
  xvfb_pid[$size]=$!
  read -r dfd <"$fifo"
  rm -f "$fifo"
  xvfb_display[$size]=":$dfd"
}

# Ends what this script started and still runs (the servers, and the program being measured when
# the run is interrupted): its own background jobs, by their ids.
stop_all() {
  local p
  for p in $(jobs -pr); do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
}
trap stop_all EXIT

# Sets cmd to the command that runs program NAME. The hacks draw on the root window, as they do
# under a screen-saver daemon.
set_cmd() {
  case "$1" in
    doodlix) cmd=("$doodlix") ;;
    floor) cmd=("$floor") ;;
    xlib) cmd=("$xlib_floor") ;;
    deco) cmd=("$hacks/deco" -root) ;;
    greynetic) cmd=("$hacks/greynetic" -root) ;;
  esac
}

# A private runtime folder per run: doodlix's single-instance lock lives there, so runs never see
# each other's (or another user's) copy.
private_runtime() { local d; d="$(mktemp -d)"; chmod 700 "$d"; echo "$d"; }

# PID, a background job of this script: SIGTERM, then SIGKILL if it still runs after 5 s.
stop_pid() {
  local pid="$1" i state
  if kill -TERM "$pid" 2>/dev/null; then
    for i in $(seq 50); do
      # Ended: gone (bash reaps its jobs as they end) or a zombie (state Z).
      state="$(sed 's/.*) //' /proc/"$pid"/stat 2>/dev/null | cut -d' ' -f1 || true)"
      if [[ -z "$state" || "$state" == Z ]]; then break; fi
      sleep 0.1
    done
    if [[ -n "$state" && "$state" != Z ]]; then kill -KILL "$pid" 2>/dev/null || true; fi
  fi
  wait "$pid" 2>/dev/null || true
}

# One measured run: ROUND SIZE NAME. Appends a line to raw.tsv.
measure_run() {
  local round="$1" size="$2" name="$3" rt pid xp
  xp="${xvfb_pid[$size]}"
  rt="$(private_runtime)"
  set_cmd "$name"
  DISPLAY="${xvfb_display[$size]}" XDG_RUNTIME_DIR="$rt" "${cmd[@]}" \
    >"$out/run-$name-$size-$round.log" 2>&1 &
  pid=$!
  sleep "$warmup"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "run_benchmarks: $name ended during its warm-up; see $out/run-$name-$size-$round.log" >&2
    exit 1
  fi
  local t0 c0 s0 w0 x0 t1 c1 s1 w1 x1 hwm
  t0=$(now_ns); c0=$(sched_ns "$pid"); s0=$(stat_ticks "$pid"); w0=$(ctx_switches "$pid")
  x0=$(sched_ns "$xp")
  sleep "$seconds"
  t1=$(now_ns); c1=$(sched_ns "$pid"); s1=$(stat_ticks "$pid"); w1=$(ctx_switches "$pid")
  x1=$(sched_ns "$xp")
  hwm=$(vmhwm_kb "$pid")
  stop_pid "$pid"
  rm -rf "$rt"
  # Per minute of running saver: program CPU (schedstat and stat), Xvfb CPU minus its idle rate.
  awk -v r="$round" -v sz="$size" -v n="$name" -v t="$((t1 - t0))" -v c="$((c1 - c0))" \
      -v s="$((s1 - s0))" -v w="$((w1 - w0))" -v x="$((x1 - x0))" -v hwm="$hwm" \
      -v idle_rate="${xvfb_idle_rate[$size]}" -v tck="$clk_tck" 'BEGIN {
    min = t / 60e9
    prog = c / 1e6 / min; progstat = s * 1000 / tck / min
    xv = x / 1e6 / min - idle_rate; if (xv < 0) xv = 0
    printf "%s\t%s\t%s\t%.2f\t%.1f\t%.2f\t%.2f\t%.4f\t%.2f\t%d\t%.3f\n", r, sz, n, prog, progstat,
      xv, prog + xv, (prog + xv) / 600, w / (t / 1e9), hwm, t / 1e9 }' >>"$out/raw.tsv"
}

declare -A xvfb_idle_rate
measure_idle() {  # SIZE: Xvfb's own CPU in ms per minute with no client
  local size="$1" xp t0 x0 t1 x1
  xp="${xvfb_pid[$size]}"
  t0=$(now_ns); x0=$(sched_ns "$xp")
  sleep "$idle"
  t1=$(now_ns); x1=$(sched_ns "$xp")
  xvfb_idle_rate[$size]=$(awk -v x="$((x1 - x0))" -v t="$((t1 - t0))" \
    'BEGIN { printf "%.3f", x / 1e6 / (t / 60e9) }')
}

startup_run() {  # ROUND SIZE NAME: exec to first frame, appended to startup.tsv
  local round="$1" size="$2" name="$3" rt line
  rt="$(private_runtime)"
  DISPLAY="${xvfb_display[$size]}" xsetroot -solid '#ff00ff'
  set_cmd "$name"
  line=$(DISPLAY="${xvfb_display[$size]}" XDG_RUNTIME_DIR="$rt" \
         "$first_frame" --timeout-ms 10000 -- "${cmd[@]}" 2>>"$out/startup.log")
  rm -rf "$rt"
  printf '%s\t%s\t%s\t%s\n' "$round" "$size" "$name" \
    "$(echo "$line" | sed -n 's/^first_frame_ms=\([0-9.]*\).*/\1/p')" >>"$out/startup.tsv"
}

# ---- (a) (b) (c) CPU, wake-ups, peak memory, start-up ------------------------------------------

for size in "${sizes[@]}"; do start_xvfb "$size"; done
log "Xvfb ${sizes[*]} on ${xvfb_display[*]}; results in $out"
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"

printf 'round\tsize\tprogram\tcpu_ms_per_min\tcpu_stat_ms_per_min\txvfb_ms_per_min\ttotal_ms_per_min\tcore_percent\twakeups_per_s\tvmhwm_kb\tseconds\n' \
  >"$out/raw.tsv"
printf 'round\tsize\tprogram\tfirst_frame_ms\n' >"$out/startup.tsv"

# One unmeasured start of each program on each server first, so every measured start finds the
# files and the fonts in the page cache alike.
# Those are round 0, which the report leaves out.
for size in "${sizes[@]}"; do
  for name in "${starters[@]}"; do startup_run 0 "$size" "$name"; done
done

for round in $(seq "$rounds"); do
  for size in "${sizes[@]}"; do
    measure_idle "$size"
    # The order turns each round, so no program always runs first or last.
    n=${#programs[@]}
    for i in $(seq 0 $((n - 1))); do
      name="${programs[$(((i + round) % n))]}"
      log "round $round $size $name"
      measure_run "$round" "$size" "$name"
    done
    # Two starts of each, the second time in the other order.
    for name in "${starters[@]}"; do startup_run "$round" "$size" "$name"; done
    for ((i = ${#starters[@]} - 1; i >= 0; i--)); do startup_run "$round" "$size" "${starters[i]}"; done
  done
done

# ---- (d) Timer accuracy: the tick times doodlix itself traces -----------------------------------

timer_run() {  # SIZE
  local size="$1" rt pid trace="$out/trace-$1.jsonl"
  rt="$(private_runtime)"
  DISPLAY="${xvfb_display[$size]}" XDG_RUNTIME_DIR="$rt" DOODLIX_TRACE="$trace" "$doodlix" \
    >"$out/timer-$size.log" 2>&1 &
  pid=$!
  sleep "$((timer_seconds + 2))"
  stop_pid "$pid"
  rm -rf "$rt"
}
# All sizes at once, each on its own server: the timer runs only ask for the program's own trace.
log "timer accuracy ${sizes[*]} ($timer_seconds s)"
timer_jobs=()
for size in "${sizes[@]}"; do timer_run "$size" & timer_jobs+=("$!"); done
wait "${timer_jobs[@]}"

# Lateness of each tick in the first WINDOW ms, and the ticks counted against the slots
# (bench/lateness.awk says how).
lateness() {  # TRACE WINDOW_MS -> one lateness a line, then "count N expected M"
  awk -v window="$2" -F'[,:{}"]+' -f "$here/lateness.awk" "$1"
}

# ---- (e) Simulation speed and instruction counts ------------------------------------------------

log "simulation speed"
printf 'round\tsize\twall_ms\tspeed\n' >"$out/sim.tsv"
for size in "${sizes[@]}"; do
  printf 'screen %s %s\nstart\nwait 3600000\n' "${size%x*}" "${size#*x}" >"$out/hour-$size.txt"
done
for round in $(seq "$rounds"); do
  for size in "${sizes[@]}"; do
    t0=$(now_ns)
    "$sim" "$out/hour-$size.txt" --trace "$out/sim-hour-$size.jsonl"
    t1=$(now_ns)
    rm -f "$out/sim-hour-$size.jsonl"
    awk -v r="$round" -v s="$size" -v t="$((t1 - t0))" \
      'BEGIN { printf "%s\t%s\t%.1f\t%.0f\n", r, s, t / 1e6, 3600000 / (t / 1e6) }' >>"$out/sim.tsv"
  done
done

# Instructions, with --callgrind: per saver second on the simulation host (a run of N saver
# seconds less a run of none, over N), and per second on Xvfb, counters zeroed after start-up and
# dumped S seconds later. At 3840x2160 doodlix's first page lasts longer than the run, so every
# program ticks all along.
callgrind_total() { awk '/^summary:/ { print $2; exit }' "$1"; }
declare -A real_ir
sim_ir_per_s=""
sim_seconds=600
[[ $quick -eq 1 ]] && sim_seconds=60
if [[ $callgrind -eq 1 ]]; then
  printf 'start\n' >"$out/cg-0.txt"
  printf 'start\nwait %d\n' "$((sim_seconds * 1000))" >"$out/cg-n.txt"
  log "callgrind on doodlix-sim ($sim_seconds saver seconds)"
  for f in 0 n; do
    valgrind --tool=callgrind --callgrind-out-file="$out/cg-sim-$f.out" \
      "$sim" "$out/cg-$f.txt" --trace /dev/null >/dev/null 2>"$out/cg-sim-$f.log"
  done
  sim_ir_per_s=$(awk -v a="$(callgrind_total "$out/cg-sim-0.out")" \
    -v b="$(callgrind_total "$out/cg-sim-n.out")" -v n="$sim_seconds" 'BEGIN { printf "%.0f", (b - a) / n }')
  size=3840x2160
  [[ -n ${xvfb_display[$size]:-} ]] || size=${sizes[-1]}
  for name in "${starters[@]}"; do
    log "callgrind on $name at $size ($seconds s)"
    rt="$(private_runtime)"
    set_cmd "$name"
    DISPLAY="${xvfb_display[$size]}" XDG_RUNTIME_DIR="$rt" valgrind --tool=callgrind \
      --callgrind-out-file="$out/cg-$name.out" "${cmd[@]}" >"$out/cg-$name.log" 2>&1 &
    pid=$!
    sleep 15
    callgrind_control -z "$pid" >/dev/null 2>&1
    sleep "$seconds"
    callgrind_control -d "$pid" >/dev/null 2>&1
    sleep 1
    stop_pid "$pid"
    rm -rf "$rt"
    # The dump on request is part 1; the file without a number is the rest, written at exit.
    real_ir[$name]=$(awk -v a="$(callgrind_total "$out/cg-$name.out.1")" -v n="$seconds" \
      'BEGIN { printf "%.0f", a / n }')
  done
fi

# ---- Report -------------------------------------------------------------------------------------

col() {  # SIZE PROGRAM COLUMN: median of that column
  awk -F'\t' -v s="$1" -v p="$2" -v c="$3" 'NR > 1 && $2 == s && $3 == p { print $c }' \
    "$out/raw.tsv" | median
}
# Median over the rounds of the ratio A/B of one column, paired by round: sizes SA/SB, programs PA/PB.
paired_ratio() {  # FILE COLUMN SA PA SB PB
  awk -F'\t' -v c="$2" -v sa="$3" -v pa="$4" -v sb="$5" -v pb="$6" '
    NR > 1 && $2 == sa && $3 == pa { a[$1] = $c }
    NR > 1 && $2 == sb && $3 == pb { b[$1] = $c }
    END { for (r in a) if ((r in b) && b[r] > 0) printf "%.3f\n", a[r] / b[r] }' "$1" | median
}
has_program() { [[ " ${programs[*]} " == *" $1 "* ]]; }
startup_median() {  # SIZE PROGRAM
  awk -F'\t' -v s="$1" -v p="$2" 'NR > 1 && $1 > 0 && $2 == s && $3 == p { print $4 }' \
    "$out/startup.tsv" | median
}

{
  echo "doodlix benchmarks: $(date -u +%Y-%m-%dT%H:%MZ), $(nproc) cores, $(awk -F': ' '/^model name/ { print $2; exit }' /proc/cpuinfo), load before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
  echo "rounds $rounds, $seconds s measured per run after $warmup s, Xvfb idle baseline over $idle s; raw data: $out"
  echo
  echo "(a) CPU ms per minute of running saver (medians), (b) wake-ups per second, peak RSS"
  printf '%-10s %-10s %9s %9s %9s %9s %8s %9s %9s\n' size program prog prog_stat xvfb total core% wakeup/s VmHWM_kB
  for size in "${sizes[@]}"; do
    for name in "${programs[@]}"; do
      printf '%-10s %-10s %9s %9s %9s %9s %8s %9s %9s\n' "$size" "$name" "$(col "$size" "$name" 4)" \
        "$(col "$size" "$name" 5)" "$(col "$size" "$name" 6)" "$(col "$size" "$name" 7)" \
        "$(col "$size" "$name" 8)" "$(col "$size" "$name" 9)" "$(col "$size" "$name" 10)"
    done
  done
  echo
  echo "ratios (median of the per-round ratios)"
  for size in "${sizes[@]}"; do
    for base in xlib floor; do
      if ! has_program doodlix || ! has_program "$base"; then continue; fi
      echo "  $size doodlix/$base: program CPU $(paired_ratio "$out/raw.tsv" 4 "$size" doodlix "$size" "$base")," \
        "program+Xvfb $(paired_ratio "$out/raw.tsv" 7 "$size" doodlix "$size" "$base")," \
        "wake-ups $(paired_ratio "$out/raw.tsv" 9 "$size" doodlix "$size" "$base")," \
        "VmHWM $(paired_ratio "$out/raw.tsv" 10 "$size" doodlix "$size" "$base")"
    done
  done
  echo
  echo "(c) exec to first frame, ms (medians of $((rounds * 2)) starts)"
  for size in "${sizes[@]}"; do
    line="  $size"
    for name in "${starters[@]}"; do line+=" $name $(startup_median "$size" "$name")"; done
    echo "$line"
  done
  echo
  echo "(d) timer accuracy: lateness of the tmrDoodlix ticks in $timer_seconds s, ms (1 ms resolution)"
  for size in "${sizes[@]}"; do
    lateness "$out/trace-$size.jsonl" "$((timer_seconds * 1000))" >"$out/lateness-$size.txt"
    counts=$(tail -1 "$out/lateness-$size.txt")
    sed '$d' "$out/lateness-$size.txt" | sort -g >"$out/lateness-$size.sorted"
    stats=$(awk '{ v[NR] = $1 } END { if (NR == 0) { print "no ticks"; exit }
      p99 = v[int(0.99 * (NR - 1)) + 1]
      printf "median %s p99 %s max %s", (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), p99, v[NR] }' \
      "$out/lateness-$size.sorted")
    echo "  $size $stats; ticks $(echo "$counts" | awk '{ print $2 " of " $4 " slots enabled" }')"
  done
  echo
  echo "(e) simulation: one hour of program time"
  for size in "${sizes[@]}"; do
    w=$(awk -F'\t' -v s="$size" 'NR > 1 && $2 == s { print $3 }' "$out/sim.tsv" | median)
    sp=$(awk -F'\t' -v s="$size" 'NR > 1 && $2 == s { print $4 }' "$out/sim.tsv" | median)
    echo "  $size wall ${w} ms, program time / wall time ${sp}x"
  done
  if [[ $callgrind -eq 1 ]]; then
    echo "  callgrind: ${sim_ir_per_s} instructions per saver second on the simulation host (640x480, $sim_seconds s)"
    line="  callgrind on Xvfb $size, instructions per second:"
    for name in "${starters[@]}"; do line+=" $name ${real_ir[$name]}"; done
    echo "$line"
  fi
} | tee "$out/summary.txt"
