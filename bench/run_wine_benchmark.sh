#!/usr/bin/env bash
# The Windows build's memory under Wine: the peak working set of DOODLIX.SCR running the saver and
# then its about window, on a 640 x 480 and a 3840 x 2160 screen, and how much of it is Wine's own
# copy of the saver window (its X11 driver keeps each window's pixels in a shared-memory image in
# the process, where Windows keeps them in the compositor). Run by hand; no test checks a figure.
#
#   bench/run_wine_benchmark.sh [DOODLIX.SCR ...] [--rounds N] [--seconds S]
#
# Each DOODLIX.SCR given (default build/windows/DOODLIX.SCR) runs N rounds (default 3) at each
# size: /s for S seconds (default 10), a key, 3 s of the about window, then it is ended. The peak
# is VmHWM of its process; Wine's window images are the resident parts of its /SYSV mappings,
# read at the end of the saver's stretch. Prints one line per run and then, per program, the
# medians and the ratio of 3840 x 2160 to 640 x 480. Needs wine64, xvfb, xdotool.
set -euo pipefail

ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
rounds=3
seconds=10
programs=()
while (($#)); do
  case $1 in
    --rounds) rounds=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    -*) echo "usage: bench/run_wine_benchmark.sh [DOODLIX.SCR ...] [--rounds N] [--seconds S]" >&2; exit 2 ;;
    *) programs+=("$(cd "$(dirname "$1")" && pwd)/$(basename "$1")"); shift ;;
  esac
done
((${#programs[@]})) || programs=("$ROOT/build/windows/DOODLIX.SCR")

WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
for tool in "$WINE" "$WINESERVER"; do
  [[ -x $tool ]] || { echo "missing $tool (apt-get install -y wine64)" >&2; exit 2; }
done
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "missing $tool (apt-get install -y xvfb xdotool)" >&2; exit 2; }
done

WORK=$(mktemp -d /tmp/doodlix-wine-bench.XXXXXX)
export WINEPREFIX=$WORK/prefix WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all HOME=$WORK
XVFB_PID=
cleanup() {
  "$WINESERVER" -k >/dev/null 2>&1 || true
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT

# start_xvfb WxH: a private X server on a free display; DISPLAY names it.
start_xvfb() {
  [[ -n "$XVFB_PID" ]] && kill "$XVFB_PID" 2>/dev/null && wait "$XVFB_PID" 2>/dev/null
  : >"$WORK/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$WORK/display" >/dev/null 2>&1 &
  XVFB_PID=$!
  for ((i = 0; i < 100; i++)); do [[ -s "$WORK/display" ]] && break; sleep 0.05; done
  DISPLAY=":$(head -n 1 "$WORK/display")"
  export DISPLAY
}

# kB of a /proc status field.
status_kb() { awk -v f="$2:" '$1 == f { print $2 }' "/proc/$1/status"; }
# kB resident in the process's /SYSV mappings (the X11 driver's window images).
sysv_kb() { awk '/^[0-9a-f]+-[0-9a-f]+ / { sysv = ($6 ~ /^\/SYSV/) } /^Rss:/ && sysv { kb += $2 } END { print kb + 0 }' "/proc/$1/smaps"; }
median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

start_xvfb 640x480
timeout 120 "$WINE" wineboot -i >/dev/null 2>&1
"$WINESERVER" -w

echo "program size round peak_kB wine_window_images_kB peak_without_them_kB"
for scr in "${programs[@]}"; do
  for size in 640x480 3840x2160; do
    start_xvfb "$size"
    for ((r = 1; r <= rounds; r++)); do
      "$WINESERVER" -k >/dev/null 2>&1 || true
      "$WINESERVER" -w
      "$WINE" "$scr" /s >/dev/null 2>&1 &
      pid=$!
      for ((i = 0; i < 400; i++)); do
        xdotool search --onlyvisible --name "^Doodlix'N Tavs!\$" >/dev/null 2>&1 && break
        sleep 0.05
      done
      sleep "$seconds"
      images=$(sysv_kb "$pid")
      xdotool key a
      sleep 3
      peak=$(status_kb "$pid" VmHWM)
      echo "$scr $size $r $peak $images $((peak - images))" | tee -a "$WORK/runs"
      "$WINESERVER" -k >/dev/null 2>&1 || true
      wait "$pid" 2>/dev/null || true
    done
  done
done

echo
echo "program: median peak_kB at 640x480 and 3840x2160, ratio; the same without Wine's window images"
# medians PROGRAM FIELD: the median of FIELD at 640x480, then at 3840x2160, on one line.
medians() {
  local size
  for size in 640x480 3840x2160; do
    awk -v p="$1" -v s="$size" -v f="$2" '$1 == p && $2 == s { print $f }' "$WORK/runs" | median
  done | paste -sd ' '
}
for scr in "${programs[@]}"; do
  read -r small big <<<"$(medians "$scr" 4)"
  read -r small2 big2 <<<"$(medians "$scr" 6)"
  awk -v p="$scr" -v a="$small" -v b="$big" -v c="$small2" -v d="$big2" \
    'BEGIN { printf "%s: %d %d %.2fx; %d %d %.2fx\n", p, a, b, b / a, c, d, d / c }'
done
