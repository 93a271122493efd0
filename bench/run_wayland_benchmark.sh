#!/usr/bin/env bash
# doodlix's saver on Wayland against the Wayland floor (bench/wayland_floor.c: one layer surface
# doing the same drawing on wl_shm), side by side in one run under headless sway at 640x480,
# 1920x1080 and 3840x2160: CPU of the program and of sway over the same time, wake-ups a second,
# peak memory. Three rounds, the order of the two programs turning each round; medians printed as a
# Markdown table for docs/performance.md. Run by hand (about 4 minutes):
#
#   bench/run_wayland_benchmark.sh [build/release]
#
# ROUNDS, MEASURE (seconds) and SIZES (space-separated) shorten it while iterating. BEFORE=path
# to another build's doodlix measures it too, in the same rounds, for a before-and-after table.
#
# As root the compositor and the programs run as nobody (sway refuses root), with a private
# runtime folder per size.
set -u
BUILD=${1:-build/release}
cd "$(dirname "${BASH_SOURCE[0]}")/.." || exit 1
cmake --build "$BUILD" --target doodlix doodlix-wayland-floor >/dev/null || exit 1
# shellcheck source=tests/wayland/lib.sh
source tests/wayland/lib.sh
wl_setup "$BUILD/doodlix"
cp "$BUILD/bench/doodlix-wayland-floor" "$WORK/bin/"
chmod 755 "$WORK/bin/doodlix-wayland-floor"
PROGS=(doodlix floor)
if [[ -n ${BEFORE:-} ]]; then
  cp "$BEFORE" "$WORK/bin/doodlix-before"
  chmod 755 "$WORK/bin/doodlix-before"
  PROGS=(doodlix floor before)
fi

SETTLE=2
MEASURE=${MEASURE:-15}
ROUNDS=${ROUNDS:-3}
read -r -a SIZES <<<"${SIZES:-640x480 1920x1080 3840x2160}"

# cpu_ns PID: ns on the CPU over all its threads.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{ s += $1 } END { printf "%d", s }'; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null |
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { printf "%d", s }'
}
hwm_kib() { awk '/^VmHWM/ { print $2 }' /proc/"$1"/status 2>/dev/null; }

# measure NAME CMD...: one run; prints "cpu_ms_per_min sway_ms_per_min wakeups_per_s peak_kib".
measure() {
  run_bg "$C_DIR/$1.out" "$C_DIR/$1.err" "${@:2}"
  local pid=$STARTED
  sleep "$SETTLE"
  local c0 s0 w0 c1 s1 w1 peak
  c0=$(cpu_ns "$pid") s0=$(cpu_ns "$C_PID") w0=$(switches "$pid")
  sleep "$MEASURE"
  c1=$(cpu_ns "$pid") s1=$(cpu_ns "$C_PID") w1=$(switches "$pid") peak=$(hwm_kib "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null
  awk -v c="$((c1 - c0))" -v s="$((s1 - s0))" -v w="$((w1 - w0))" -v p="$peak" -v t="$MEASURE" \
    'BEGIN { printf "%.1f %.1f %.2f %d\n", c / 1e6 * 60 / t, s / 1e6 * 60 / t, w / t, p }'
}

# first_frame NAME CMD...: ms from the first configure of its layer surface to its first commit
# with a buffer, from libwayland's own log (WAYLAND_DEBUG, microsecond times).
first_frame() {
  run_bg "$C_DIR/$1.out" "$C_DIR/$1.debug" env WAYLAND_DEBUG=1 "${@:2}"
  local pid=$STARTED
  wait_for 5 grep -sq 'attach(wl_buffer' "$C_DIR/$1.debug"
  sleep 0.5
  kill "$pid"
  wait "$pid" 2>/dev/null
  awk -F'[][]' '/zwlr_layer_surface_v1@[0-9]+\.configure\(/ && !c { c = $2 }
    / -> wl_surface@[0-9]+\.commit\(\)/ && a && !f { f = $2 }
    / -> wl_surface@[0-9]+\.attach\(wl_buffer/ && c { a = 1 }
    END { printf "%.2f\n", f - c }' "$C_DIR/$1.debug"
}

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

declare -A results=()
for size in "${SIZES[@]}"; do
  compositor_start "bench-$size" 1 "output HEADLESS-1 mode $size position 0 0" || exit 1
  for ((round = 0; round < ROUNDS; round++)); do
    # The order turns each round: each program goes first in one of them.
    order=("${PROGS[@]:round % ${#PROGS[@]}}" "${PROGS[@]:0:round % ${#PROGS[@]}}")
    for prog in "${order[@]}"; do
      case $prog in
        doodlix) line=$(measure doodlix "$WORK/bin/doodlix") ;;
        floor) line=$(measure floor "$WORK/bin/doodlix-wayland-floor") ;;
        before) line=$(measure before "$WORK/bin/doodlix-before") ;;
      esac
      results[$size,$prog]+="$line"$'\n'
      echo "$size round $round $prog: $line" >&2
    done
  done
  for ((round = 0; round < ROUNDS; round++)); do
    results[$size,first]+="$(first_frame first "$WORK/bin/doodlix")"$'\n'
    [[ -n ${BEFORE:-} ]] && results[$size,first_before]+="$(first_frame first "$WORK/bin/doodlix-before")"$'\n'
  done
  echo "$size first frames after the configure: $(printf '%s' "${results[$size,first]}" | tr '\n' ' ')ms" >&2
  kill "$C_PID"
  wait "$C_PID" 2>/dev/null
done

echo "| size | doodlix: program | sway | **total** | floor: program | sway | **total** | ratio, total | wake-ups/s doodlix, floor | peak MiB doodlix, floor |"
echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
# col PROGRAM K, total PROGRAM: the medians at $size of a program's field K and of its totals.
col() { printf '%s' "${results[$size,$1]}" | awk -v k="$2" 'NF { print $k }' | median; }
total() { printf '%s' "${results[$size,$1]}" | awk 'NF { print $1 + $2 }' | median; }
for size in "${SIZES[@]}"; do
  dt=$(total doodlix) ft=$(total floor)
  printf '| %s | %s | %s | **%s** | %s | %s | **%s** | %s | %s, %s | %s, %s |\n' "$size" \
    "$(col doodlix 1)" "$(col doodlix 2)" "$dt" "$(col floor 1)" "$(col floor 2)" "$ft" \
    "$(awk -v a="$dt" -v b="$ft" 'BEGIN { printf "%.2f", a / b }')" \
    "$(col doodlix 3)" "$(col floor 3)" \
    "$(awk -v k="$(col doodlix 4)" 'BEGIN { printf "%.1f", k / 1024 }')" \
    "$(awk -v k="$(col floor 4)" 'BEGIN { printf "%.1f", k / 1024 }')"
done
for size in "${SIZES[@]}"; do
  echo "first frame after the first configure, $size: $(printf '%s' "${results[$size,first]}" | awk 'NF' | median) ms (median of $ROUNDS)"
done
echo "(CPU in ms per minute, medians of $ROUNDS rounds of ${MEASURE} s; the ratio is of the medians of the totals)"
if [[ -n ${BEFORE:-} ]]; then
  echo
  echo "| size | CPU total, before | after | wake-ups/s, before | after | peak MiB, before | after | first frame ms, before | after |"
  echo "| --- | ---: | ---: | ---: | ---: | ---: | ---: | ---: | ---: |"
  for size in "${SIZES[@]}"; do
    mib() { awk -v k="$1" 'BEGIN { printf "%.1f", k / 1024 }'; }
    printf '| %s | %s | %s | %s | %s | %s | %s | %s | %s |\n' "$size" "$(total before)" "$(total doodlix)" \
      "$(col before 3)" "$(col doodlix 3)" "$(mib "$(col before 4)")" "$(mib "$(col doodlix 4)")" \
      "$(printf '%s' "${results[$size,first_before]}" | awk 'NF' | median)" \
      "$(printf '%s' "${results[$size,first]}" | awk 'NF' | median)"
  done
fi
