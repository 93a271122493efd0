#!/usr/bin/env bash
# The doodlix program among other X clients and on X servers unlike the usual one: a client that
# takes the input focus (and gives it back), windows mapped over the saver, Debian's i3lock started
# beside it, the screen grown and shrunk with RandR, a DISPLAY that names the second screen, servers
# of 16, 15 and 8 bits, a kill while the "Exit Windows?" box is open, two displays at once, and the
# command line's --help, --version and unknown options. The focus and stacking cases run with
# openbox and without a window manager. Each server is a private Xvfb (lib.sh's start_xvfb).
#
# Usage: tests/desktop/run_neighbour_tests.sh [path/to/doodlix]   (default: build/release/doodlix)
# doodlix-sim is taken from beside the program. Needs what run_desktop_tests.sh needs, and i3lock,
# xrandr and xsetroot (x11-xserver-utils), ImageMagick's compare and convert, util-linux's unshare.
# Prints one line per check, then "N passed, N failed"; exits non-zero on any failure.
# DOODLIX_DESKTOP_KEEP=1 and DOODLIX_DESKTOP_CASES work as in lib.sh.

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
DESKTOP_EXTRA_TOOLS="i3lock xrandr xsetroot compare convert unshare"
desktop_setup "$@"
SIM=$(dirname "$DOODLIX")/doodlix-sim
if [[ ! -x $SIM ]]; then
  echo "no doodlix-sim beside $DOODLIX (build it too)" >&2
  exit 2
fi
MAIN_DISPLAY=$DISPLAY

echo "neighbour tests on display $DISPLAY with $DOODLIX"

ABOUT="About Doodlix'N Tavs!"

# ---- Helpers

# with_wm openbox|none: the desktop of the cases that follow: the main display, with openbox, or
# a bare X server of this script's own (started the first time), kept as a session keeps it.
with_wm() {
  if [[ $1 == openbox ]]; then
    export DISPLAY=$MAIN_DISPLAY
    return
  fi
  if [[ -z ${BARE_DISPLAY:-} ]]; then
    start_xvfb bare -screen 0 640x480x24 -noreset || { echo "the bare X server did not start" >&2; exit 2; }
    BARE_DISPLAY=":$XVFB_NUMBER"
  fi
  export DISPLAY=$BARE_DISPLAY
}

# The saver, started with the mouse parked; its pid in STARTED once its window covers W x H
# (default 640 x 480). Status 1, after a failed check named $1, when it does not.
start_saver() {
  local size=${2:-640x480}
  xdotool mousemove 5 5
  # shellcheck disable=SC2119  # the saver: no arguments
  start_doodlix
  if ! wait_geometry "$STARTED" "0,0 $size" 5 >/dev/null; then
    fail "$1: saver window" "no window of 0,0 $size within 5 s"
    return 1
  fi
  wait_saver_ready || { fail "$1: saver ready" "it did not paint and take the input"; return 1; }
}

# top_line: the topmost mapped window that shows on the screen, as x_probe stack prints it (window
# managers keep 1 x 1 helper windows off the screen, above everything); top_pid: its _NET_WM_PID
# ("?" when it has none).
top_line() { "$WORK/x_probe" stack | awk '$2 !~ /^1x1[+]/' | tail -n 1; }
top_pid() { top_line | sed -n 's/.* pid=//p'; }

# wait_top PID [SECONDS]: status 0 once the topmost window is PID's.
on_top() { [[ "$(top_pid)" == "$1" ]]; }
wait_top() { wait_for "${2:-3}" on_top "$1"; }

# A typed character ends the saver: the about window comes. Checked under the name $1.
check_key_ends_saver() {
  xdotool key a
  if wait_named "$ABOUT" 5 >/dev/null; then pass "$1: a typed key ends the saver"; else
    fail "$1: a typed key ends the saver" "no about window within 5 s"; fi
}

# ---- Cases

# Another client maps a window and takes the input focus, keeping it or giving it back 0.3 s
# later. The saver keeps (or takes back) keyboard and pointer and stays on top; a typed key still
# ends it, and the other client never receives a key.
case_focus_taken() {
  local wm mode
  for wm in openbox none; do
    with_wm "$wm"
    for mode in keep give-back; do
      local tag="focus taken ($mode, window manager: $wm)"
      start_saver "$tag" || { stop_all; continue; }
      local pid=$STARTED args=()
      [[ $mode == give-back ]] && args=(give-back)
      : >"$WORK/thief.out"  # emptied here, so that the last row's lines cannot be read as this one's
      "$WORK/x_probe" thief "${args[@]}" >"$WORK/thief.out" 2>&1 &
      PIDS+=("$!")
      local want="focus taken"
      [[ $mode == give-back ]] && want="focus given back"
      if ! wait_line "$WORK/thief.out" "^$want" 5; then
        fail "$tag: the other client" "did not report '$want': $(paste -sd ';' "$WORK/thief.out")"
        stop_all
        continue
      fi
      wait_grabs "keyboard grabbed pointer grabbed" 3
      check "$tag: the saver holds keyboard and pointer" "keyboard grabbed pointer grabbed" \
        "$("$WORK/x_probe" grabs)"
      if wait_top "$pid" 3; then pass "$tag: the saver is on top"; else
        fail "$tag: the saver is on top" "top of the stack: $(top_line)"; fi
      check_key_ends_saver "$tag"
      # A key the other client got would be printed by now: the about window has had 200 ms of
      # the program's time since.
      wait_program_ms "$TRACE" 200
      check "$tag: the other client received no key" "" "$(grep '^key ' "$WORK/thief.out" | paste -sd ' ' -)"
      stop_all
    done
  done
  with_wm openbox
}

# A window mapped over the saver: an ordinary full-screen one (activated through the window manager
# when there is one), a full-screen override-redirect one and an override-redirect pop-up as
# notifications show, both raising themselves twice. None of them takes the keyboard, so none is a
# locker (see the i3lock case): the saver comes back on top within a second, none of the window's
# green shows, and a key still ends it.
case_window_over_saver() {
  local wm kind
  for wm in openbox none; do
    with_wm "$wm"
    for kind in cover cover-or popup; do
      local tag="$kind window mapped over the saver (window manager: $wm)"
      start_saver "$tag" || { stop_all; continue; }
      local pid=$STARTED
      "$WORK/x_probe" "$kind" &
      PIDS+=("$!")
      local cover=""
      if ! cover=$(wait_named "probe-$kind" 5); then
        fail "$tag: the other window" "did not come up"
        stop_all
        continue
      fi
      [[ $kind == cover && $wm == openbox ]] && xdotool windowactivate "$cover" 2>/dev/null
      if wait_top "$pid" 5; then pass "$tag: the saver is raised back on top"; else
        fail "$tag: the saver is raised back on top" "top of the stack: $(top_line)"; fi
      check "$tag: none of its green shows once the saver is back" 0 "$(wait_pixels "0 0 640 480" green == 0 3)"
      check_key_ends_saver "$tag"
      stop_all
    done
  done
  with_wm openbox
}

# Debian's i3lock started while the saver runs: the lock takes over (its colour fills the screen,
# it keeps running and typed keys reach it, not the saver), and after it is unlocked the desktop
# works: the saver has gone, or is back on top and a key ends it. The unlock types a password and
# Enter; where a private mount namespace can be made, i3lock's PAM service is a test one that lets
# any password in, else i3lock is ended with SIGTERM (the check's name says which).
case_i3lock_beside_saver() {
  local pam="$WORK/pam-i3lock" lock_cmd unlock=password
  printf 'auth sufficient pam_permit.so\naccount sufficient pam_permit.so\n' >"$pam"
  bound_command "$pam" /etc/pam.d/i3lock i3lock --nofork --no-unlock-indicator --color=00ff00 ||
    unlock=SIGTERM
  lock_cmd=("${BOUND[@]}")
  local wm
  for wm in openbox none; do
    with_wm "$wm"
    local tag="i3lock beside the saver (window manager: $wm)"
    start_saver "$tag" || { stop_all; continue; }
    local pid=$STARTED
    "${lock_cmd[@]}" >"$WORK/i3lock.out" 2>&1 &
    local lock=$!
    PIDS+=("$lock")
    check "$tag: the lock's colour fills the screen within 5 s" 307200 \
      "$(wait_pixels "0 0 640 480" green == 307200 5)"
    wait_program_ms "$TRACE" 1000  # a second of the saver's time beside the lock
    if runs "$lock"; then pass "$tag: i3lock keeps running"; else
      wait "$lock"
      fail "$tag: i3lock keeps running" "it ended with status $?: $(paste -sd ';' "$WORK/i3lock.out")"
      stop_all
      continue
    fi
    xdotool type x
    wait_program_ms "$TRACE" 500
    check "$tag: a key typed into the lock does not reach the saver" "" "$(wait_named "$ABOUT" 0)"
    if [[ $unlock == password ]]; then
      xdotool type secret
      xdotool key Return
      wait_exit "$lock" 5
      check "$tag: unlocked with a password, i3lock ends with status 0" 0 "$?"
    else
      kill_own TERM "$lock"
      wait_exit "$lock" 3
      pass "$tag: i3lock ended with SIGTERM (no mount namespace for a test PAM service)"
    fi
    # Back on top, or gone by itself.
    top_or_gone() { on_top "$pid" || ! runs "$pid"; }
    wait_for 5 top_or_gone
    if runs "$pid"; then
      if wait_top "$pid" 0; then pass "$tag: after the unlock the saver is back on top"; else
        fail "$tag: after the unlock the saver is back on top" "top of the stack: $(top_line)"; fi
      check_key_ends_saver "$tag, after the unlock"
      kill_own TERM "$pid"
      wait_exit "$pid" 3
      check "$tag: the saver then ends on SIGTERM with status 0" 0 "$?"
    else
      wait "$pid"
      check "$tag: the saver had gone by itself, with status 0" 0 "$?"
    fi
    check_desktop_given_back "$tag"
    stop_all
  done
  with_wm openbox
}

# RandR on Xvfb: the server starts at its largest size (960 x 720: Xvfb allows no larger than
# that), is set to 640 x 480 before the saver starts, grown back to 960 x 720 and shrunk again.
# The saver covers each new size (the magenta root, a colour none of its drawings has, shows nowhere), its stamps reach into the grown part
# and, while shrunk, start within the smaller screen (from its trace); the about window opened
# after the last growth is placed for 960 x 720. The server keeps modes only while it is not reset
# (-noreset), and openbox runs on it.
case_screen_resized() {
  start_xvfb randr -screen 0 960x720x24 -noreset || { fail "resize: Xvfb" "did not start"; return; }
  local xvfb=$XVFB_PID
  local DISPLAY=":$XVFB_NUMBER"
  export DISPLAY
  {
    xrandr --newmode 640x480 25.175 640 656 752 800 480 490 492 525
    xrandr --addmode screen 640x480
    xrandr -s 640x480
  } 2>>"$WORK/xrandr.err"
  check "resize: the server is at 640x480 to begin with" "640x480" \
    "$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9x]*\) pixels.*/\1/p')"
  start_wm openbox-randr || { fail "resize: window manager" "openbox did not start"; return; }
  local wm=$WM_PID
  xsetroot -solid '#ff00ff'
  start_saver "resize" || { kill_own TERM "$wm" "$xvfb"; return; }
  local pid=$STARTED trace=$TRACE
  xrandr -s 960x720
  if wait_geometry "$pid" "0,0 960x720" 3 >/dev/null; then pass "resize: grown, the saver covers 960x720"; else
    fail "resize: grown, the saver covers 960x720" \
      "windows: $(for w in $(windows_of "$pid"); do window_geometry "$w"; done | paste -sd ';' -)"; fi
  check "resize: grown, none of the root shows" 0 "$(wait_pixels "0 0 960 720" magenta == 0 3)"
  shot resize-grown
  local beyond=0
  stamps_beyond() { beyond=$(( $(region_field 640 0 320 720 nonblack) + $(region_field 0 480 640 240 nonblack) )); ((beyond > 0)); }
  wait_for 10 stamps_beyond
  if ((beyond > 0)); then pass "resize: grown, stamps appear beyond 640x480"; else
    fail "resize: grown, stamps appear beyond 640x480" "the new part stayed black for 10 s"; fi
  # The time shrunk is the program's, from its trace: from the shrink to the growth again.
  local shrunk_ms regrown_ms
  shrunk_ms=$(trace_now "$trace")
  xrandr -s 640x480
  if wait_geometry "$pid" "0,0 640x480" 3 >/dev/null; then pass "resize: shrunk, the saver covers 640x480"; else
    fail "resize: shrunk, the saver covers 640x480" \
      "windows: $(for w in $(windows_of "$pid"); do window_geometry "$w"; done | paste -sd ';' -)"; fi
  wait_program_ms "$trace" 4000  # more than a row of stamps at 640 across
  regrown_ms=$(trace_now "$trace")
  xrandr -s 960x720
  wait_geometry "$pid" "0,0 960x720" 3 >/dev/null
  check "resize: grown again, none of the root shows" 0 "$(wait_pixels "0 0 960 720" magenta == 0 3)"
  shot resize-grown-again
  check_about_placed "resize: the about window is placed for 960x720" 960 720
  kill_own TERM "$pid"
  wait_exit "$pid" 3 >/dev/null
  # The stamps traced while the screen was 640 x 480 (half a second of margin each side, for the
  # server's and the program's news of the change) all start on that screen.
  local outside stamps
  stamps=$(awk -v a="$((shrunk_ms + 500))" -v b="$((regrown_ms - 500))" -F'[,:{}"]+' '
    /"ev":"blit","dst":"frmDoodlix"/ {
      for (i = 1; i < NF; ++i) v[$i] = $(i + 1)
      if (v["t"] + 0 >= a && v["t"] + 0 <= b) print v["x"], v["y"] }' "$trace" 2>/dev/null)
  outside=$(awk '$1 >= 640 || $2 >= 480' <<<"$stamps" | paste -sd ';' -)
  if [[ -z $stamps ]]; then
    fail "resize: shrunk, the stamps start within 640x480" "no stamps traced in that time ($trace)"
  else
    check "resize: shrunk, the stamps start within 640x480 ($(wc -l <<<"$stamps") traced)" "" "$outside"
  fi
  kill_own KILL "$wm" "$xvfb"
  wait "$wm" "$xvfb" 2>/dev/null
}

# A server with two screens: DISPLAY=:N.1 puts the saver on screen 1 (800 x 600) and nothing on
# screen 0, and a key ends it there. A copy on another display (the main one) runs at the same
# time, with the same runtime folder and home: one copy per display.
case_second_screen_and_two_displays() {
  start_xvfb screens -screen 0 640x480x24 -screen 1 800x600x24 ||
    { fail "second screen: Xvfb" "did not start"; return; }
  local xvfb=$XVFB_PID num=$XVFB_NUMBER
  DISPLAY=":$num.1" start_saver "second screen" 800x600 || { kill_own TERM "$xvfb"; return; }
  local pid=$STARTED
  check "second screen: the saver's window is on top of screen 1" "$pid" "$(DISPLAY=":$num.1" top_pid)"
  check "second screen: no window of it on screen 0" "" \
    "$(DISPLAY=":$num.0" "$WORK/x_probe" stack | grep " pid=$pid\$")"
  local drawn
  drawn=$(DISPLAY=":$num.1" wait_pixels "0 0 800 600" nonblack ">" 0 5)
  if ((drawn > 0)); then pass "second screen: stamps drawn on screen 1"; else
    fail "second screen: stamps drawn on screen 1" "screen 1 stayed black for 5 s"; fi

  # The main display, meanwhile: a second copy there runs too.
  start_saver "two displays, the copy on $MAIN_DISPLAY"
  local other=$STARTED
  if runs "$pid" && runs "$other"; then
    pass "two displays: a copy runs on each"
  else
    fail "two displays: a copy runs on each" "one of them ended"
  fi
  kill_own TERM "$other"
  wait_exit "$other" 3 >/dev/null

  DISPLAY=":$num.1" xdotool key a
  local about=""
  about_on_screen1() { about=$(DISPLAY=":$num.1" "$WORK/x_probe" stack | grep " pid=$pid\$" | grep -v ' 800x600+0+0 '); [[ -n $about ]]; }
  wait_for 5 about_on_screen1
  if [[ -n $about ]]; then pass "second screen: a key there opens the about window on screen 1"; else
    fail "second screen: a key there opens the about window on screen 1" \
      "screen 1: $(DISPLAY=":$num.1" "$WORK/x_probe" stack | paste -sd ';' -)"; fi
  kill_own TERM "$pid"
  wait_exit "$pid" 3 >/dev/null
  kill_own KILL "$xvfb"
  wait "$xvfb" 2>/dev/null
}

# Servers of 16 and 15 bits: the saver's finished first page shows the simulation's page at 24
# bits, each colour as the server keeps it (its top 5 or 6 bits, the way X maps a colour onto a
# TrueColor visual), pixel for pixel. Both run at once. On an 8-bit server (PseudoColor) the
# program either says in one line that it cannot show its colours there and ends non-zero, or
# draws: never a hang, a crash or a black screen.
case_server_depths() {
  printf 'start\nwait 19000\npng page\n' >"$WORK/page.scenario"
  if ! "$SIM" "$WORK/page.scenario" --png-dir "$WORK/sim" --trace "$WORK/page.trace" 2>"$WORK/sim.err"; then
    fail "depths: simulation screenshot of the page" "doodlix-sim failed: $(cat "$WORK/sim.err")"
    return
  fi
  local depth servers=() pids=() displays=() traces=()
  for depth in 16 15; do
    start_xvfb "depth$depth" -screen 0 "640x480x$depth" || { fail "depth $depth: Xvfb" "did not start"; continue; }
    servers+=("$XVFB_PID")
    displays[depth]=":$XVFB_NUMBER"
    DISPLAY=":$XVFB_NUMBER" xdotool mousemove 5 5
    DISPLAY=":$XVFB_NUMBER" start_doodlix
    pids[depth]=$STARTED
    traces[depth]=$TRACE
  done
  # Each channel's kept bits at each depth, as masks on ImageMagick's own quantum (16 bits on
  # Debian, where an 8-bit value v is held as 257 v, so that its top bits stay on top).
  local -A bits=([16]="5 6 5" [15]="5 5 5")
  local quantum
  quantum=$(convert xc: -format '%q' info:)
  mask_png() {  # IN OUT RBITS GBITS BBITS
    convert "$1" -depth 8 -channel R -evaluate And $(( ((1 << $3) - 1) << (quantum - $3) )) \
      -channel G -evaluate And $(( ((1 << $4) - 1) << (quantum - $4) )) \
      -channel B -evaluate And $(( ((1 << $5) - 1) << (quantum - $5) )) +channel "$2"
  }
  # Each page is shot once its trace has the page's 175 stamps, until it matches or the trace
  # shows the pause over. The shots are not noted for the replays, which draw in 24 bits.
  for depth in 16 15; do
    [[ -n ${pids[depth]:-} ]] || continue
    local r g b ae="" shots=0 last
    read -r r g b <<<"${bits[$depth]}"
    mask_png "$WORK/sim/page.png" "$WORK/sim-page-$depth.png" "$r" "$g" "$b"
    last=$(wait_trace -n 175 "${traces[depth]}" 40 blit dst=frmDoodlix)
    depth_shot() {
      DISPLAY=${displays[depth]} import -silent -window root "$WORK/real-$depth.png" 2>/dev/null
      shots=$((shots + 1))
      mask_png "$WORK/real-$depth.png" "$WORK/real-$depth-masked.png" "$r" "$g" "$b"
      ae=$(compare -metric AE "$WORK/real-$depth-masked.png" "$WORK/sim-page-$depth.png" \
        "$WORK/diff-$depth.png" 2>&1)
      [[ $ae == 0 ]] || trace_count "${traces[depth]}" "$(grep -nF -- "$last" "${traces[depth]}" | cut -d: -f1)" 1 cls
    }
    [[ -n $last ]] && wait_for 10 depth_shot
    check "depth $depth: the finished page equals the simulation's at 24 bits, in the server's colours (differing pixels; $shots shots)" 0 "$ae"
    kill_own TERM "${pids[depth]}"
    wait_exit "${pids[depth]}" 3
    check "depth $depth: ends on SIGTERM with status 0" 0 "$?"
  done
  kill_own KILL "${servers[@]}"
  wait "${servers[@]}" 2>/dev/null

  start_xvfb depth8 -screen 0 640x480x8 -br || { fail "depth 8: Xvfb" "did not start"; return; }
  local xvfb=$XVFB_PID
  : >"$WORK/depth8.err"
  DISPLAY=":$XVFB_NUMBER" "$DOODLIX" >/dev/null 2>"$WORK/depth8.err" &
  local pid=$!
  PIDS+=("$pid")
  local ended=0 drawn=0
  ended_or_drawn() {
    runs "$pid" || { ended=1; return 0; }
    drawn=$(DISPLAY=":$XVFB_NUMBER" region_field 0 0 640 480 nonblack)
    ((drawn > 0))
  }
  wait_for 10 ended_or_drawn
  if ((ended)); then
    wait "$pid"
    local status=$? lines
    lines=$(grep -c . "$WORK/depth8.err")
    if ((status != 0 && status < 128 && lines == 1)) && grep -q '^doodlix: ' "$WORK/depth8.err"; then
      pass "depth 8: ends with status $status and one line: $(cat "$WORK/depth8.err")"
    else
      fail "depth 8: ends with one line and a non-zero status, or draws" \
        "status $status, $lines lines on stderr: $(paste -sd ';' "$WORK/depth8.err")"
    fi
  elif ((drawn > 0)); then
    pass "depth 8: the saver draws ($drawn non-black pixels)"
  else
    fail "depth 8: ends with one line and a non-zero status, or draws" "still running with a black screen after 10 s"
  fi
  stop_pids
  kill_own KILL "$xvfb"
  wait "$xvfb" 2>/dev/null
}

# A kill while the "Exit Windows?" box of the configure window waits for its answer: nothing of
# the program is left (no process it started, no window, no grab, the cursor shown), and the next
# start shows the saver.
case_kill_during_exit_box() {
  local sig
  for sig in KILL TERM; do
    local tag="SIG$sig while the Exit Windows? box is open"
    start_about "$tag: about window" 5 start_doodlix /c || { stop_all; continue; }
    local pid=$ABOUT_PID about=$STARTED_ABOUT
    xdotool windowactivate --sync "$about" 2>/dev/null
    xdotool key ctrl+shift+w
    if ! wait_named "Doodlix'N Tavs!" 3 >/dev/null; then
      fail "$tag: message box" "none within 3 s"
      stop_all
      continue
    fi
    # Each child by pid and start time: once the program has gone, a pid of one that has ended
    # may by now be another program's.
    local children=() child
    for child in $(ps -o pid= --ppid "$pid"); do children+=("$child $(started "$child")"); done
    kill_own "$sig" "$pid"
    wait_exit "$pid" 3 2>/dev/null
    # shellcheck disable=SC2086  # a pid and its start time
    children_gone() { local c; for c in "${children[@]}"; do ended $c || return 1; done; }
    wait_for 3 children_gone
    local left=""
    for child in "${children[@]}"; do
      # shellcheck disable=SC2086  # a pid and its start time
      if ! ended $child; then
        left+=" ${child% *} ($(ps -o comm= -p "${child% *}"))"
        kill -KILL "${child% *}"
      fi
    done
    check "$tag: no process of the program is left" "" "$left"
    check_desktop_given_back "$tag"
    xdotool mousemove 5 5
    # shellcheck disable=SC2119  # the saver: no arguments
    start_doodlix
    if wait_geometry "$STARTED" "0,0 640x480" 5 >/dev/null; then pass "$tag: the next start shows the saver"; else
      fail "$tag: the next start shows the saver" "no full-screen window within 5 s ($(tail -n 1 "$WORK/doodlix.err"))"; fi
    stop_all
  done
}

# The command line of a Linux program: --help prints a usage naming the modes, the keys, the hack
# options and the environment variables, --version the version, both with status 0; an unknown
# option starting with -- one line and status 2. None of them opens a window.
case_command_line() {
  "$WORK/x_probe" maps >"$WORK/cmdline-maps.out" &
  PIDS+=("$!")
  wait_line "$WORK/cmdline-maps.out" '^ready' 3
  local out err status
  out=$(timeout 5 "$DOODLIX" --help 2>"$WORK/help.err")
  status=$?
  check "--help: status 0" 0 "$status"
  local word
  for word in /c --root --window-id XSCREENSAVER_WINDOW DISPLAY Ctrl+Shift+Q --version; do
    if grep -qF -- "$word" <<<"$out"; then pass "--help names $word"; else
      fail "--help names $word" "not in: $(head -n 3 <<<"$out" | paste -sd ';' -) ..."; fi
  done
  check "--help: nothing on stderr" "" "$(cat "$WORK/help.err")"
  out=$(timeout 5 "$DOODLIX" --version 2>/dev/null)
  status=$?
  check "--version: status 0" 0 "$status"
  check "--version: prints the version" "doodlix 1.34" "$out"
  err=$(timeout 5 "$DOODLIX" --no-such-option 2>&1 >/dev/null)
  status=$?
  check "unknown option: status 2" 2 "$status"
  check "unknown option: one line on stderr" 1 "$(grep -c . <<<"$err")"
  check_match "unknown option: the line names it" '^doodlix: .*--no-such-option' "$err"
  local before
  before=$(maps_flush "$WORK/cmdline-maps.out") || fail "the maps probe" "it did not see a window of its own mapped"
  check "the command-line runs opened no window" "" "$(head -n "$before" "$WORK/cmdline-maps.out" | grep '^map ' | paste -sd ';' -)"
}

desktop_run_cases
