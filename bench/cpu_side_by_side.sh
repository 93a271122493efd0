#!/bin/bash
# CPU of several X programs measured over the same seconds, for a loaded machine where runs one after
# another drift apart: each round starts every program at once, each on an Xvfb of its own, and
# reads each one's CPU time (/proc/PID/schedstat) over the same window after a 2 s start.
#   bench/cpu_side_by_side.sh SIZE SECONDS ROUNDS PROGRAM...
# prints, per round, "round N" and each program's CPU in microseconds a second, in argument order.
set -u
size=$1 secs=$2 rounds=$3
shift 3
for r in $(seq "$rounds"); do
  pids=() servers=() runtimes=()
  for program in "$@"; do
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    servers+=($!)
    read -r display <"$fifo"
    rm -f "$fifo"
    runtime=$(mktemp -d)
    chmod 700 "$runtime"
    runtimes+=("$runtime")
    DISPLAY=:$display XDG_RUNTIME_DIR=$runtime "$program" >/dev/null 2>&1 &
    pids+=($!)
  done
  sleep 2  # past the start-up: only stamping is measured
  before=()
  for pid in "${pids[@]}"; do before+=("$(awk '{print $1}' "/proc/$pid/schedstat")"); done
  sleep "$secs"
  line="round $r"
  for i in "${!pids[@]}"; do
    after=$(awk '{print $1}' "/proc/${pids[$i]}/schedstat")
    line+=" $(((after - before[i]) / 1000 / secs))"
  done
  echo "$line"
  for pid in "${pids[@]}" "${servers[@]}"; do
    kill "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
  done
  rm -rf "${runtimes[@]}"
done
