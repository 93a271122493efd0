#!/usr/bin/env bash
# doodlix as a hack of the real XScreenSaver daemon and in hack mode on its own. The daemon (as an
# unprivileged user when the tests run as root: XScreenSaver runs no hack as root) runs doodlix
# through ~/.xscreensaver's programs list, with the command line apps/doodlix/doodlix.xml gives;
# `xscreensaver-command -activate` then shows the stamps in XScreenSaver's window, pixel for pixel
# the simulation's at the same moment, and -deactivate ends doodlix. xscreensaver-settings, with
# doodlix.xml where it looks for settings files, previews doodlix in its own small window: no
# full-screen window, no grab. And hack mode by hand: --window-id, XSCREENSAVER_WINDOW and --root,
# following a resize, ending when the window goes away or on SIGTERM and SIGINT.
#
# Usage: tests/desktop/run_xscreensaver_tests.sh [path/to/doodlix]   (default: build/release/doodlix)
# doodlix-sim is taken from beside the program. Needs what run_desktop_tests.sh needs, and the
# Debian package xscreensaver (the daemon, xscreensaver-command, xscreensaver-settings), setpriv
# and unshare (util-linux), ImageMagick's compare. Prints one line per check, then "N passed,
# N failed"; exits non-zero on any failure. DOODLIX_DESKTOP_KEEP=1 and DOODLIX_DESKTOP_CASES work
# as in lib.sh.

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
DESKTOP_EXTRA_TOOLS="xscreensaver xscreensaver-command xscreensaver-settings setpriv unshare compare"
desktop_setup "$@"
SIM=$(dirname "$DOODLIX")/doodlix-sim
if [[ ! -x $SIM ]]; then
  echo "no doodlix-sim beside $DOODLIX (build it too)" >&2
  exit 2
fi
SETTINGS_XML=$ROOT/apps/doodlix/doodlix.xml
if [[ ! -f $SETTINGS_XML ]]; then
  echo "no $SETTINGS_XML" >&2
  exit 2
fi

echo "xscreensaver tests on display $DISPLAY with $DOODLIX"

# ---- The daemon's user and files

# As root everything of XScreenSaver's runs as nobody, with a home and runtime folder of its own
# and a copy of the program it can reach (the build folder may be closed to others).
XSS=$WORK/xss
mkdir -p "$XSS/home" "$XSS/run" "$XSS/bin" "$XSS/config"
chmod 700 "$XSS/run"
cp "$DOODLIX" "$XSS/bin/doodlix"
cp "$SETTINGS_XML" "$XSS/config/doodlix.xml"
AS_USER=()
if ((EUID == 0)); then
  AS_USER=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  chown -R nobody:nogroup "$XSS"
  chmod 711 "$WORK"
fi
XSS_ENV=(env HOME="$XSS/home" XDG_RUNTIME_DIR="$XSS/run" NO_AT_BRIDGE=1)

# The command line doodlix.xml gives: its <command arg="..."/> lines, in order.
HACK_ARGS=$(sed -n 's/.*<command arg="\([^"]*\)".*/\1/p' "$SETTINGS_XML" | paste -sd ' ' -)

# ~/.xscreensaver: only doodlix, no fading, no lock, no splash, and a long timeout (the tests
# blank with xscreensaver-command). An empty line ends the programs list.
cat >"$XSS/home/.xscreensaver" <<XSSRC
mode:		one
selected:	0
timeout:	0:30:00
cycle:		0:30:00
lock:		False
fade:		False
unfade:		False
splash:		False
captureStderr:	False
programs:								\\
  "Doodlix'N Tavs!"	$XSS/bin/doodlix $HACK_ARGS			\\n\\

XSSRC
((EUID == 0)) && chown nobody:nogroup "$XSS/home/.xscreensaver"

# start_daemon NAME: XScreenSaver on $DISPLAY; its pid in DAEMON, its log in $WORK/NAME.log. The
# hacks it runs record and trace as every run does (trace_of their pid).
daemon_answers() { "${XSS_ENV[@]}" "${AS_USER[@]}" xscreensaver-command -version >/dev/null 2>&1; }
start_daemon() {
  "${XSS_ENV[@]}" "${AS_USER[@]}" xscreensaver -no-splash -verbose \
    >"$WORK/$1.log" 2>&1 &
  DAEMON=$!
  PIDS+=("$DAEMON")
  wait_for 10 daemon_answers
}
xss_command() { "${XSS_ENV[@]}" "${AS_USER[@]}" xscreensaver-command "$@" >>"$WORK/xss-command.log" 2>&1; }

# wait_hack PATTERN [SECONDS]: the pid of the copy of $XSS/bin/doodlix whose command line matches
# PATTERN, once there is one.
hack_pid() { pgrep -f -- "^$XSS/bin/doodlix $1" | head -n 1; }
wait_hack() { wait_for "${2:-5}" first_line hack_pid "$1"; }

# page_blits NAME: how many stamps the simulation's page NAME has ($WORK/NAME.trace, up to the
# first clearing): the trace of a real run has them all once the page is finished.
page_blits() { sed '/"ev":"cls"/q' "$WORK/$1.trace" | grep -c '"ev":"blit"'; }

# sim_page W H MS NAME: doodlix-sim's screenshot of a W x H screen MS ms after the start, as
# $WORK/sim/NAME.png.
sim_page() {
  printf 'screen %s %s\nstart\nwait %s\npng %s\n' "$1" "$2" "$3" "$4" >"$WORK/$4.scenario"
  "$SIM" "$WORK/$4.scenario" --png-dir "$WORK/sim" --trace "$WORK/$4.trace" 2>"$WORK/$4.sim.err"
}

# match_shot NAME GEOMETRY SECONDS PID: shoots the screen's GEOMETRY (WxH+X+Y: the window of run
# PID, all of that run's screen) until it equals $WORK/sim/NAME.png or SECONDS have passed; the
# differing pixels of the last shot are in MATCH_AE, the shots taken in MATCH_SHOTS. Each shot is
# noted for the run's replay, which compares the last.
shot_matches() {
  import -silent -window root -crop "$2" +repage "$WORK/real-$1.png" 2>/dev/null
  note_shot "$3" "real-$1"
  MATCH_SHOTS=$((MATCH_SHOTS + 1))
  MATCH_AE=$(compare -metric AE "$WORK/real-$1.png" "$WORK/sim/$1.png" "$WORK/diff-$1.png" 2>&1)
  [[ $MATCH_AE == 0 ]]
}
match_shot() {
  MATCH_AE=""
  MATCH_SHOTS=0
  wait_for "$3" shot_matches "$1" "$2" "$4"
}

# own_maps FILE PID [WINDOW]: the windows x_probe maps (in FILE) saw mapped for PID, other than
# WINDOW (the one the program was given, which XScreenSaver marks with its hack's pid).
own_maps() {
  local id
  for id in $(sed -n "s/^map \(0x[0-9a-f]*\) pid=$2\$/\1/p" "$1"); do
    [[ -n ${3:-} ]] && (( id == $3 )) && continue
    echo "$id"
  done | paste -sd ';' -
}

# ---- Cases

# The daemon runs doodlix through its programs list, with doodlix.xml's command line, in the
# window it blanks the screen with: the finished first page (the stamps of 17.5 s, held for 5 s)
# equals the simulation's, and doodlix maps no window of its own. Deactivating ends it.
case_daemon_runs_doodlix() {
  check "doodlix.xml's command line" "--root" "$HACK_ARGS"
  if ! start_daemon xscreensaver; then
    fail "daemon" "xscreensaver did not answer: $(tail -n 3 "$WORK/xscreensaver.log" | paste -sd ';' -)"
    return
  fi
  if ! sim_page 640 480 19000 page; then
    fail "daemon: simulation screenshot" "doodlix-sim failed: $(cat "$WORK/page.sim.err")"
    return
  fi
  "$WORK/x_probe" maps >"$WORK/daemon-maps.out" &
  PIDS+=("$!")
  wait_line "$WORK/daemon-maps.out" '^ready' 3
  xss_command -activate
  local hack
  if ! hack=$(wait_hack "" 5); then
    fail "daemon: -activate starts doodlix" "no doodlix within 5 s: $(tail -n 3 "$WORK/xscreensaver.log" | paste -sd ';' -)"
    return
  fi
  pass "daemon: -activate starts doodlix"
  check "daemon: doodlix's command line" "$XSS/bin/doodlix $HACK_ARGS" "$(tr '\0' ' ' <"/proc/$hack/cmdline" | sed 's/ $//')"
  check_match "daemon: doodlix is given the window in XSCREENSAVER_WINDOW" '^XSCREENSAVER_WINDOW=0x[0-9a-fA-F]+$' \
    "$(tr '\0' '\n' <"/proc/$hack/environ" | grep '^XSCREENSAVER_WINDOW=')"
  local given
  given=$(tr '\0' '\n' <"/proc/$hack/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  # The page is finished once the hack's trace has its stamps; the pause holds it for 5 s.
  wait_trace -n "$(page_blits page)" "$(trace_of "$hack")" 40 blit dst=frmDoodlix >/dev/null
  match_shot page 640x480+0+0 4 "$hack"
  check "daemon: XScreenSaver's window shows the finished page, pixel for pixel the simulation's (differing pixels; $MATCH_SHOTS shots)" \
    0 "$MATCH_AE"
  check "daemon: doodlix mapped no window of its own" "" "$(own_maps "$WORK/daemon-maps.out" "$hack" "$given")"
  xss_command -deactivate
  # The daemon ends its graphics process, which then ends the hack: two processes to schedule on a
  # loaded machine, so the deadline is generous.
  if wait_gone "$hack" 15; then pass "daemon: -deactivate ends doodlix"; else
    fail "daemon: -deactivate ends doodlix" "still running 15 s later"; fi
  check "daemon: doodlix wrote no error" "" "$(grep '^doodlix' "$WORK/xscreensaver.log" | paste -sd ';' -)"
  kill_own TERM "$DAEMON"
  wait_exit "$DAEMON" 3 >/dev/null
}

# xscreensaver-settings (on a 1024 x 768 server, so that its window fits) previews the selected
# hack, doodlix, in a small window of its own: doodlix is run with --window-id, draws there, maps
# no window, grabs nothing and leaves the cursor alone; closing the settings ends it. Where a
# private mount namespace can be made, doodlix.xml is where xscreensaver-settings reads settings
# files (/usr/share/xscreensaver/config), and it reads it.
case_settings_preview() {
  start_xvfb settings -screen 0 1024x768x24 || { fail "preview: Xvfb" "did not start"; return; }
  local xvfb=$XVFB_PID
  local DISPLAY=":$XVFB_NUMBER"
  export DISPLAY
  if ! start_daemon xscreensaver-preview; then
    fail "preview: daemon" "xscreensaver did not answer"
    kill_own TERM "$xvfb"
    return
  fi
  local settings with_xml=1
  bound_command "$XSS/config" /usr/share/xscreensaver/config "${AS_USER[@]}" \
    xscreensaver-settings --debug || with_xml=0
  settings=("${BOUND[@]}")
  "$WORK/x_probe" maps >"$WORK/preview-maps.out" &
  PIDS+=("$!")
  wait_line "$WORK/preview-maps.out" '^ready' 3
  "${XSS_ENV[@]}" "${settings[@]}" >"$WORK/settings.log" 2>&1 &
  local dialog=$!
  PIDS+=("$dialog")
  local hack
  if ! hack=$(wait_hack "" 10); then
    fail "preview: xscreensaver-settings runs doodlix" "none within 10 s: $(grep -v 'pref changed' "$WORK/settings.log" | tail -n 3 | paste -sd ';' -)"
    kill_own TERM "$xvfb"
    return
  fi
  pass "preview: xscreensaver-settings runs doodlix"
  if ((with_xml)); then
    if grep -q "reading /usr/share/xscreensaver/config/doodlix.xml" "$WORK/settings.log" &&
       ! grep -qi "doodlix.xml.*\(error\|does not exist\)" "$WORK/settings.log"; then
      pass "preview: xscreensaver-settings reads doodlix.xml"
    else
      fail "preview: xscreensaver-settings reads doodlix.xml" "$(grep -i 'doodlix' "$WORK/settings.log" | head -n 3 | paste -sd ';' -)"
    fi
  fi
  check_match "preview: doodlix is run with --window-id" "^$XSS/bin/doodlix $HACK_ARGS --window-id 0x[0-9a-fA-F]+\$" \
    "$(tr '\0' ' ' <"/proc/$hack/cmdline" | sed 's/ $//')"
  local win geo cx cy cw ch drawn=0
  win=$(tr '\0' '\n' <"/proc/$hack/environ" | sed -n 's/^XSCREENSAVER_WINDOW=//p')
  # The dialog may still settle its layout, and the preview its size: the stamps are looked for
  # where the window is at each look.
  wait_trace "$(trace_of "$hack")" 10 blit dst=frmDoodlix >/dev/null
  drawn_in_preview() {
    geo=$(window_geometry "$win")
    IFS=', x' read -r cx cy cw ch <<<"${geo/ /,}"
    drawn=$(region_field "$cx" "$cy" "$cw" "$ch" nonblack)
    ((${drawn:-0} > 0))
  }
  wait_for 5 drawn_in_preview
  if ((${drawn:-0} > 0)); then pass "preview: stamps drawn in the preview window ($geo)"; else
    fail "preview: stamps drawn in the preview window ($geo)" "it stayed black"; fi
  check "preview: doodlix mapped no window" "" "$(own_maps "$WORK/preview-maps.out" "$hack" "$win")"
  check "preview: no window covers the screen" "" "$("$WORK/x_probe" stack | grep ' 1024x768+0+0 ')"
  check "preview: nobody holds keyboard or pointer" "keyboard free pointer free" "$("$WORK/x_probe" grabs)"
  check_match "preview: the cursor is shown" 'opaque=[1-9]' "$("$WORK/x_probe" cursor)"
  kill_own TERM "$dialog"
  wait_exit "$dialog" 3 >/dev/null
  if wait_gone "$hack" 15; then pass "preview: closing the settings ends doodlix"; else
    fail "preview: closing the settings ends doodlix" "still running 15 s later"; kill_run KILL "$hack"; fi
  kill_own TERM "$DAEMON"
  wait_exit "$DAEMON" 3 >/dev/null
  kill_own KILL "$xvfb"
  wait "$xvfb" 2>/dev/null
}

# Hack mode by hand, on a 200 x 150 window of the probe's: how the window is given, and how the
# program is ended; then a window of a 32-bit visual. Each way draws there without a window, a grab or a change to the cursor, and
# ends with status 0, leaving the window in place when it is not the one that went away. The
# first way also compares the finished page (2 s of stamps, held for 5 s) with the simulation's,
# and follows a resize to 320 x 240.
case_hack_mode() {
  sim_page 200 150 3000 small || { fail "hack mode: simulation screenshot" "$(cat "$WORK/small.sim.err")"; return; }
  local row given ending
  local rows=("--window-id window-gone" "XSCREENSAVER_WINDOW TERM" "--window-id INT" "--root TERM")
  for row in "${rows[@]}"; do
    read -r given ending <<<"$row"
    local tag="hack mode ($given, ended by ${ending/window-gone/the window going away})"
    local host="" win="" geo cx cy
    if [[ $given != --root ]]; then
      # Emptied first: the background job's own truncation may come after wait_line has read the
      # last row's line.
      : >"$WORK/host.out"
      "$WORK/x_probe" host 200 150 >"$WORK/host.out" 2>&1 &
      host=$!
      PIDS+=("$host")
      if ! wait_line "$WORK/host.out" '^window ' 3; then
        fail "$tag: the window to draw in" "did not come up"
        stop_all
        continue
      fi
      win=$(sed -n 's/^window //p' "$WORK/host.out")
      wait_framed "$win"  # framed and placed by the window manager
    fi
    : >"$WORK/hack-maps.out"
    "$WORK/x_probe" maps >"$WORK/hack-maps.out" &
    PIDS+=("$!")
    wait_line "$WORK/hack-maps.out" '^ready' 3
    case $given in
      --window-id) start_doodlix --window-id "$win" ;;
      XSCREENSAVER_WINDOW) XSCREENSAVER_WINDOW=$win start_doodlix ;;
      --root) start_doodlix --root ;;
    esac
    local pid=$STARTED
    local area="0 0 640 480"
    if [[ -n $win ]]; then
      geo=$(window_geometry "$win")
      IFS=', x' read -r cx cy _ <<<"${geo/ /,}"
      area="$cx $cy 200 150"
    fi
    local drawn
    drawn=$(wait_pixels "$area" nonblack ">" 0 5)
    if ((${drawn:-0} > 0)); then pass "$tag: draws"; else fail "$tag: draws" "no stamp within 5 s"; fi
    check "$tag: nobody holds keyboard or pointer" "keyboard free pointer free" "$("$WORK/x_probe" grabs)"
    check_match "$tag: the cursor is shown" 'opaque=[1-9]' "$("$WORK/x_probe" cursor)"
    if [[ $row == "--window-id window-gone" ]]; then
      wait_trace -n "$(page_blits small)" "$TRACE" 20 blit dst=frmDoodlix >/dev/null
      match_shot small "200x150+$cx+$cy" 4 "$pid"
      check "$tag: the finished page equals the simulation's at 200x150 (differing pixels; $MATCH_SHOTS shots)" \
        0 "$MATCH_AE"
      wait_traced_past "$TRACE" "$NOTED_MS"  # the shot's moment, for its replay
      xdotool windowsize "$win" 320 240
      local beyond=0
      stamps_beyond() { beyond=$(( $(region_field $((cx + 200)) "$cy" 120 240 nonblack) + $(region_field "$cx" $((cy + 150)) 200 90 nonblack) )); ((beyond > 0)); }
      wait_for 10 stamps_beyond
      if ((beyond > 0)); then pass "$tag: after a resize to 320x240, stamps reach the new part"; else
        fail "$tag: after a resize to 320x240, stamps reach the new part" "it stayed black for 10 s"; fi
    fi
    check "$tag: no window of its own" "" "$(own_maps "$WORK/hack-maps.out" "$pid" "${win:-}")"
    case $ending in
      window-gone) kill_own KILL "$host" ;;
      *) kill_own "$ending" "$pid" ;;
    esac
    wait_exit "$pid" 3 2>/dev/null
    check "$tag: ends with status 0" 0 "$?"
    if [[ -n $host && $ending != window-gone ]]; then
      check "$tag: the window it drew in is still there" "$((win))" \
        "$(xdotool search --onlyvisible --name '^probe-host$' 2>/dev/null | head -n 1)"
    fi
    stop_all
  done
  # A window of a 32-bit visual, as a compositing desktop gives: the page in its colours, and every
  # pixel opaque (a compositor would show a pixel of alpha 0 as a hole).
  "$WORK/x_probe" host32 200 150 >"$WORK/host32.out" 2>&1 &
  PIDS+=("$!")
  if wait_line "$WORK/host32.out" '^window ' 3; then
    local win32 geo32 x32 y32
    win32=$(sed -n 's/^window //p' "$WORK/host32.out")
    wait_framed "$win32"
    start_doodlix --window-id "$win32"
    local pid32=$STARTED
    geo32=$(window_geometry "$win32")
    IFS=', x' read -r x32 y32 _ <<<"${geo32/ /,}"
    wait_trace -n "$(page_blits small)" "$TRACE" 20 blit dst=frmDoodlix >/dev/null
    match_shot small "200x150+$x32+$y32" 4 "$pid32"
    check "hack mode (a 32-bit window): the finished page equals the simulation's (differing pixels; $MATCH_SHOTS shots)" \
      0 "$MATCH_AE"
    check "hack mode (a 32-bit window): every pixel opaque" "window pixels=30000 opaque=30000" \
      "$("$WORK/x_probe" opaque "$win32" | sed 's/ nonblack=.*//')"
    kill_own TERM "$pid32"
    wait_exit "$pid32" 3
    check "hack mode (a 32-bit window): ends on SIGTERM with status 0" 0 "$?"
  else
    fail "hack mode (a 32-bit window)" "no window of a 32-bit visual: $(cat "$WORK/host32.out")"
  fi
  stop_all

  local err status
  err=$(timeout 5 "$DOODLIX" --window-id 0x7ffffff0 2>&1 >/dev/null)
  status=$?
  if ((status != 0 && status != 124)) && [[ $(grep -c . <<<"$err") == 1 ]]; then
    pass "hack mode: a window that does not exist: status $status and one line ($err)"
  else
    fail "hack mode: a window that does not exist: a non-zero status and one line" "status $status: $(paste -sd ';' <<<"$err")"
  fi
}

desktop_run_cases
