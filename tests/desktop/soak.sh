#!/usr/bin/env bash
# A long run of the doodlix program on a real X server (the private Xvfb and openbox of lib.sh),
# run by hand and not by tools/test: for DOODLIX_SOAK_SECONDS (default 600) one copy is cycled
# with real input, saver -> typed character -> about window -> Ctrl+Shift+R -> saver, every tenth
# time leaving the saver up for a whole page and its pause, while its resident memory (VmRSS) and
# open file descriptors (/proc/PID/fd) are sampled each time the saver is back. After the first
# minute (the warm-up) memory must stay flat (under 1 MiB of growth) and descriptors must not
# grow. Meanwhile, on a second private X server, "doodlix /c" must end by itself 300 s after its
# window came up, and then an about window opened from the saver must end by itself at 56 s.
#
# Usage: tests/desktop/soak.sh [path/to/doodlix]   (default: build/release/doodlix)
# Prints one line per check, then "N passed, N failed"; exits non-zero on any failure. The samples
# are kept in the work folder (soak-samples.txt: seconds, VmRSS in kB, open descriptors, cycles).

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
desktop_setup "$@"
DURATION=${DOODLIX_SOAK_SECONDS:-600}
WARMUP=60
DOODLIX_DESKTOP_KEEP=1  # the samples are the result

echo "soak on display $DISPLAY with $DOODLIX for $DURATION s"

ABOUT="About Doodlix'N Tavs!"

rss_kb() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status" 2>/dev/null; }
fd_count() { find "/proc/$1/fd" -mindepth 1 -maxdepth 1 2>/dev/null | wc -l; }
# median of the numbers on stdin
median() { sort -n | awk '{v[NR] = $1} END {print (NR ? v[int((NR + 1) / 2)] : "")}'; }

# ---- The long time-outs, on a display of their own so that their windows and their
# single-instance lock do not meet the cycling copy's.
# Runs in the background, on DISPLAY and XDG_RUNTIME_DIR set by the caller; writes one line for
# each time-out, measured on the program's own clock: from the about window's show to the end, in
# its trace.
shown_for() {  # TRACE: whole seconds from the about window's show to the program's end
  local shown ended
  shown=$(record_t "$(trace_find "$1" 0 1 show form=frmAboutDoodlix)")
  ended=$(record_t "$(trace_find "$1" 0 1 end)")
  [[ -n $shown && -n $ended ]] && echo $(( (ended - shown) / 1000 ))
}
long_timeouts() {
  "$DOODLIX" /c >>"$WORK/long.out" 2>>"$WORK/long.err" &
  local pid=$!
  if ! wait_title "$ABOUT" 5 >/dev/null; then
    echo "FAIL configure window ends after 300 s: no window within 5 s"
    kill_own KILL "$pid"
    return 1
  fi
  local status=running
  wait_exit "$pid" 330 && status=0 || status=$?
  echo "configure window ended by itself: status $status after $(shown_for "$(trace_of "$pid")") s"

  xdotool mousemove 320 240
  "$DOODLIX" >>"$WORK/long.out" 2>>"$WORK/long.err" &
  pid=$!
  if ! wait_geometry "$pid" "0,0 640x480" 5 >/dev/null || ! wait_saver_ready "$(trace_of "$pid")"; then
    echo "about window ends at 56 s: no saver window"
    kill_own KILL "$pid"
    return 1
  fi
  xdotool key a
  if ! wait_title "$ABOUT" 5 >/dev/null; then
    echo "about window ends at 56 s: no about window"
    kill_own KILL "$pid"
    return 1
  fi
  wait_exit "$pid" 80 && status=0 || status=$?
  echo "about window ended by itself: status $status after $(shown_for "$(trace_of "$pid")") s"
}

case_soak() {
  start_xvfb xvfb-long -screen 0 640x480x24 || { fail "soak: a second X server" "Xvfb did not start"; return; }
  mkdir -m 700 "$WORK/run-long"
  (
    export DISPLAY=":$XVFB_NUMBER" XDG_RUNTIME_DIR="$WORK/run-long"
    start_wm openbox-long || { echo "no window manager on the second X server"; exit 1; }
    long_timeouts
  ) >"$WORK/long-timeouts.txt" 2>&1 &
  local long=$!
  PIDS+=("$long")

  xdotool mousemove 320 240
  # shellcheck disable=SC2119  # the saver: no arguments
  start_doodlix
  local pid=$STARTED
  if ! wait_geometry "$pid" "0,0 640x480" 5 >/dev/null; then
    fail "soak: saver window" "none within 5 s"
    return
  fi
  local t0=$SECONDS cycles=0 broken="" samples="$WORK/soak-samples.txt" mark=0
  : >"$samples"
  while ((SECONDS - t0 < DURATION)); do
    cycles=$((cycles + 1))
    # Every tenth time a whole page and its pause (until the screen is cleared), else 1.5 s, of
    # the program's own time; then a second of the about window's.
    if ((cycles % 10 == 0)); then
      wait_trace -f "$mark" "$TRACE" 40 cls form=frmDoodlix >/dev/null
    else
      wait_program_ms "$TRACE" 1500
    fi
    xdotool key a
    if ! wait_title "$ABOUT" 5 >/dev/null; then broken="cycle $cycles: no about window"; break; fi
    wait_program_ms "$TRACE" 1000
    mark=$(trace_lines "$TRACE")
    xdotool key ctrl+shift+r
    if ! wait_geometry "$pid" "0,0 640x480" 5 >/dev/null || ! wait_saver_ready "$TRACE" "$mark"; then
      broken="cycle $cycles: the saver did not come back"
      break
    fi
    echo "$((SECONDS - t0)) $(rss_kb "$pid") $(fd_count "$pid") $cycles" >>"$samples"
  done
  check "soak: cycled saver -> about -> saver for $DURATION s without a hitch ($cycles cycles)" "" "$broken"
  if runs "$pid"; then pass "soak: the same copy still runs"; else
    fail "soak: the same copy still runs" "it ended"; fi

  local early late fd_early fd_late
  early=$(awk -v w=$WARMUP '$1 >= w' "$samples" | head -n 5 | awk '{print $2}' | median)
  late=$(tail -n 5 "$samples" | awk '{print $2}' | median)
  fd_early=$(awk -v w=$WARMUP '$1 >= w' "$samples" | head -n 5 | awk '{print $3}' | median)
  fd_late=$(tail -n 5 "$samples" | awk '{print $3}' | median)
  local fd_max
  fd_max=$(awk -v w=$WARMUP '$1 >= w {if ($3 > m) m = $3} END {print m + 0}' "$samples")
  echo "   VmRSS after warm-up ${early:-?} kB, at the end ${late:-?} kB;" \
    "descriptors ${fd_early:-?} then ${fd_late:-?} (most $fd_max)"
  if [[ -n $early && -n $late ]] && ((late - early < 1024)); then
    pass "soak: resident memory flat after warm-up (grew $((late - early)) kB)"
  else
    fail "soak: resident memory flat after warm-up" "expected under 1024 kB of growth, went from ${early:-?} to ${late:-?} kB"
  fi
  if [[ -n $fd_early ]] && ((fd_max <= fd_early)); then
    pass "soak: open descriptors do not grow ($fd_early)"
  else
    fail "soak: open descriptors do not grow" "from ${fd_early:-?} up to $fd_max"
  fi
  kill_own TERM "$pid"
  wait_exit "$pid" 3
  check "soak: ends on SIGTERM with status 0" 0 "$?"

  # The long time-outs need about 6 minutes; the soak is longer, but wait for them anyway.
  wait_gone "$long" 400
  local line took
  line=$(grep '^configure window ended by itself' "$WORK/long-timeouts.txt")
  took=$(sed -n 's/.* after \([0-9]*\) s$/\1/p' <<<"$line")
  if [[ $line == *"status 0 "* ]] && ((took >= 299 && took <= 302)); then
    pass "configure window ends by itself 300 s after it came up ($took s, status 0)"
  else
    fail "configure window ends by itself 300 s after it came up" "$(paste -sd ';' "$WORK/long-timeouts.txt")"
  fi
  line=$(grep '^about window ended by itself' "$WORK/long-timeouts.txt")
  took=$(sed -n 's/.* after \([0-9]*\) s$/\1/p' <<<"$line")
  if [[ $line == *"status 0 "* ]] && ((took >= 55 && took <= 58)); then
    pass "about window ends by itself at 56 s ($took s, status 0)"
  else
    fail "about window ends by itself at 56 s" "$(paste -sd ';' "$WORK/long-timeouts.txt")"
  fi
}

desktop_run_cases
