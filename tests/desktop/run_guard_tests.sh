#!/usr/bin/env bash
# The saver against a hostile client of our own (tests/desktop/hostile.c): grabs held when the
# saver starts, a full-screen InputOnly window that tries to grab like a locker, a locker window
# that goes while its grab stays, the saver's window unmapped, moved and resized or destroyed, a
# window that raises itself every 10 ms, the single-copy selection stolen, a close message sent
# to the saver, and keys typed right after the key that ends the saver (the hand-over); and the
# one-line messages of a program that cannot start, loses its server or cannot play its sound.
# Then the desktop given back and the input that counts: the focus after each way the program
# ends, keys, clicks and motions sent with XSendEvent to the saver, the about window and the box,
# the keyboard held by another client (said on stderr), the single-copy selection cleared every
# millisecond while 20 copies start, and RandR flipping the layout in each stage.
# The hostile client has the focus before each attack, as the program the user was typing into.
# After each, the saver is back on top with its grabs, a typed key ends it, and the hostile
# client received no key.
# Runs with openbox, or with DOODLIX_TEST_WM=none on the bare server (lib.sh).
#
# Usage: tests/desktop/run_guard_tests.sh [path/to/doodlix]   (default: build/release/doodlix)
# Needs what run_desktop_tests.sh needs (lib.sh lists it). Prints one line per check, then
# "N passed, N failed"; exits non-zero on any failure. DOODLIX_DESKTOP_KEEP=1 and
# DOODLIX_DESKTOP_CASES work as in lib.sh.

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
desktop_setup "$@"
if ! cc -std=c11 -O1 -o "$WORK/hostile" "$HERE/hostile.c" -lX11 2>"$WORK/cc-hostile.err"; then
  echo "cannot build the hostile client:" >&2
  cat "$WORK/cc-hostile.err" >&2
  exit 2
fi
echo "guard tests on display $DISPLAY with $DOODLIX (window manager: $TEST_WM)"

ABOUT="About Doodlix'N Tavs!"
HOSTILE_OUT="$WORK/hostile.out"

# ---- Helpers

# The topmost window that shows (window managers keep 1 x 1 helpers above everything) and its
# _NET_WM_PID.
top_line() { "$WORK/x_probe" stack | awk '$2 !~ /^1x1[+]/' | tail -n 1; }
top_pid() { top_line | sed -n 's/.* pid=//p'; }
on_top() { [[ "$(top_pid)" == "$1" ]]; }
wait_top() { wait_for "${2:-2}" on_top "$1"; }

# start_hostile MODE [ARG]: the hostile client, its output in HOSTILE_OUT, its window in
# HOSTILE_WIN once it has the focus. Status 1 (after a failed check) when it does not get there.
start_hostile() {
  : >"$HOSTILE_OUT"
  "$WORK/hostile" "$@" >"$HOSTILE_OUT" 2>&1 &
  PIDS+=("$!")
  if ! wait_line "$HOSTILE_OUT" '^ready 0x' 5; then
    fail "hostile $1: start" "it did not come up: $(paste -sd ';' "$HOSTILE_OUT")"
    return 1
  fi
  HOSTILE_WIN=$(sed -n 's/^ready //p' "$HOSTILE_OUT" | head -n 1)
}

# start_saver TAG [NOWAIT]: the saver with the mouse parked; its pid in SAVER, its window in
# SAVER_WIN once it covers the screen, and (unless NOWAIT) once both grabs are held.
start_saver() {
  xdotool mousemove 5 5
  # shellcheck disable=SC2119  # the saver: no arguments
  start_doodlix
  SAVER=$STARTED
  if ! SAVER_WIN=$(wait_geometry "$SAVER" "0,0 640x480" 5); then
    fail "$1: saver window" "no window of 0,0 640x480 within 5 s"
    return 1
  fi
  [[ ${2:-} == nowait ]] && return 0
  if ! wait_grabs "keyboard grabbed pointer grabbed" 3; then
    fail "$1: the saver holds its grabs" "keyboard and pointer not both held within 3 s"
    return 1
  fi
}

# hostile_keys: the keys the hostile client has logged, after a sync that every key typed before
# it has been delivered by then (hostile.c).
hostile_keys() {
  local n
  n=$(grep -c '^sync ' "$HOSTILE_OUT")
  xprop -id "$HOSTILE_WIN" -f HOSTILE_SYNC 8s -set HOSTILE_SYNC 1 2>/dev/null
  wait_line "$HOSTILE_OUT" "^sync $((n + 1))\$" 3 || echo "(no sync from the hostile client)"
  grep '^key ' "$HOSTILE_OUT" | awk '{ print $2 }' | paste -sd ' ' -
}

# check_saver_holds TAG: the saver is on top with its grabs, a typed word (its first letter ends
# the saver, the rest goes to the about window) ends it, and the hostile client got no key.
check_saver_holds() {
  local tag=$1
  if runs "$SAVER"; then pass "$tag: the saver still runs"; else
    fail "$tag: the saver still runs" "it ended"; return; fi
  if wait_top "$SAVER" 2; then pass "$tag: the saver is on top"; else
    fail "$tag: the saver is on top" "top of the stack: $(top_line)"; fi
  if wait_grabs "keyboard grabbed pointer grabbed" 2; then pass "$tag: keyboard and pointer are held"; else
    fail "$tag: keyboard and pointer are held" "$("$WORK/x_probe" grabs)"; fi
  check "$tag: its window covers the screen" "0,0 640x480" "$(window_geometry "$SAVER_WIN")"
  xdotool type --delay 10 secret
  if wait_named "$ABOUT" 3 >/dev/null; then pass "$tag: a typed key ends the saver"; else
    fail "$tag: a typed key ends the saver" "no about window within 3 s"; fi
  check "$tag: the hostile client received no key" "" "$(hostile_keys)"
}

# ---- Cases

# Another client holds keyboard and pointer for 2 s when the saver starts (longer than the old
# one-second retry): the saver takes them the moment they are let go.
case_grabs_held_at_start() {
  local tag="grabs held at start"
  start_hostile grab 2000 || return
  wait_line "$HOSTILE_OUT" '^grabbed' 5 || { fail "$tag: the hostile client grabs" "$(paste -sd ';' "$HOSTILE_OUT")"; return; }
  start_saver "$tag" nowait || return
  wait_line "$HOSTILE_OUT" '^released' 5 || { fail "$tag: the hostile client lets go" "$(paste -sd ';' "$HOSTILE_OUT")"; return; }
  check_saver_holds "$tag"
}

# A full-screen override-redirect InputOnly window (it shows nothing) that tries to grab the
# keyboard for 2 s is no locker: the saver keeps its grabs throughout.
case_inputonly_locker() {
  local tag="InputOnly full-screen window grabbing"
  start_hostile focus || return
  start_saver "$tag" || return
  stop_pids_but_saver
  start_hostile inputonly-locker || return
  wait_line "$HOSTILE_OUT" '^grab (got|never)' 5
  check "$tag: its grabs all fail" "grab never" "$(grep '^grab ' "$HOSTILE_OUT")"
  check_saver_holds "$tag"
}

# A locker-like window (full-screen, override-redirect, InputOutput) gets its moment and the
# keyboard, then destroys its window 300 ms later and keeps the grab 1.5 s more: the saver comes
# back on top at once and takes the grabs when they are let go (a grab without its window is no
# locker, and the saver does not give up).
case_locker_window_gone() {
  local tag="locker window gone, grab kept"
  start_saver "$tag" || return
  start_hostile locker-gone 1500 || return
  wait_line "$HOSTILE_OUT" '^(grabbed|grab never)' 5
  wait_line "$HOSTILE_OUT" '^window destroyed' 3
  if wait_top "$SAVER" 1; then pass "$tag: the saver is on top again while the grab lasts"; else
    fail "$tag: the saver is on top again while the grab lasts" "top of the stack: $(top_line)"; fi
  wait_line "$HOSTILE_OUT" '^(released|grab never)' 5 ||
    { fail "$tag: the hostile client lets go" "$(paste -sd ';' "$HOSTILE_OUT")"; return; }
  check_saver_holds "$tag"
}

# The saver's window unmapped, or moved and resized, by another client: undone at once.
case_window_unmapped_or_moved() {
  local what
  for what in unmap move; do
    local tag="saver window: $what by another client"
    start_hostile focus || continue
    start_saver "$tag" || { stop_all; continue; }
    stop_pids_but_saver
    start_hostile "$what" "$SAVER_WIN" || { stop_all; continue; }
    wait_line "$HOSTILE_OUT" '^(unmapped|moved)' 3
    if wait_geometry "$SAVER" "0,0 640x480" 2 >/dev/null; then pass "$tag: undone"; else
      fail "$tag: undone" "saver window at $(window_geometry "$SAVER_WIN")"; fi
    check_saver_holds "$tag"
    stop_all
  done
}

# The saver's window destroyed by another client cannot be undone: the program ends with status
# 0 and gives the desktop back (no grab, the cursor shown), and the next start works.
case_window_destroyed() {
  local tag="saver window destroyed by another client"
  start_saver "$tag" || return
  start_hostile destroy "$SAVER_WIN" || return
  wait_line "$HOSTILE_OUT" '^destroyed' 3
  wait_exit "$SAVER" 3
  check "$tag: the program ends with status 0" 0 "$?"
  check_desktop_given_back "$tag"
  check_next_start "$tag"
}

# A window that raises itself every 10 ms for 2 s is covered again each time within a frame.
case_self_raising_window() {
  local tag="window raising itself every 10 ms"
  start_saver "$tag" || return
  start_hostile raise 2000 || return
  if ! wait_line "$HOSTILE_OUT" '^raised ' 6; then
    fail "$tag: the raising window" "did not report: $(paste -sd ';' "$HOSTILE_OUT")"
    return
  fi
  local line longest share
  line=$(grep '^raised ' "$HOSTILE_OUT")
  longest=$(sed -n 's/.*longest_on_top_ms //p' <<<"$line")
  share=$(sed -n 's/.*on_top_percent \([0-9]*\).*/\1/p' <<<"$line")
  if [[ -n $longest ]] && ((longest < 100)); then pass "$tag: covered within 100 ms each time ($line)"; else
    fail "$tag: covered within 100 ms each time" "$line"; fi
  # Answered at once, not once in a while: on top for less than half of the time.
  if [[ -n $share ]] && ((share < 50)); then pass "$tag: on top less than half of the time"; else
    fail "$tag: on top less than half of the time" "$line"; fi
  check_saver_holds "$tag"
}

# The single-copy selection taken by another client and let go: the saver takes it back, so that
# a copy started afterwards ends at once (status 0) and no second saver runs.
case_selection_stolen() {
  local tag="selection stolen"
  start_saver "$tag" || return
  start_hostile steal-selection 0 || return
  wait_line "$HOSTILE_OUT" '^owner (back|none)' 5
  check "$tag: the hostile client held it" "stolen" "$(grep -m1 -E '^(not )?stolen' "$HOSTILE_OUT")"
  check "$tag: the saver owns it again" "owner back" "$(grep -m1 -E '^owner' "$HOSTILE_OUT")"
  "$DOODLIX" >/dev/null 2>"$WORK/second.err" &
  local second=$!
  PIDS+=("$second")
  wait_exit "$second" 3
  check "$tag: a second copy ends at once with status 0" 0 "$?"
  check "$tag: the saver's process is the only full-screen window" "1" \
    "$("$WORK/x_probe" stack | grep -c ' 640x480+0+0 override=1 ')"
  check_saver_holds "$tag"
}

# A close message (WM_DELETE_WINDOW) sent to the saver's window, which never offered it, is
# ignored; the move sent right after it is undone, so the message was read.
case_close_message() {
  local tag="close message to the saver"
  start_saver "$tag" || return
  start_hostile close "$SAVER_WIN" || return
  wait_line "$HOSTILE_OUT" '^close sent' 3
  if wait_geometry "$SAVER" "0,0 640x480" 2 >/dev/null; then pass "$tag: the move after it undone"; else
    fail "$tag: the move after it undone" "saver window at $(window_geometry "$SAVER_WIN")"; fi
  check_saver_holds "$tag"
}

# The hand-over: keys typed right after the one that ends the saver, 10 ms apart and then as a
# burst, land in the about window or nowhere, never in the client that had the focus before.
case_hand_over() {
  local pace
  for pace in 10 0; do
    local tag="keys right after the ending key (${pace} ms apart)"
    start_hostile focus || continue
    start_saver "$tag" || { stop_all; continue; }
    if [[ $pace == 10 ]]; then
      xdotool type --delay 10 abcdefghijklmn
    else
      xdotool type --delay 0 "$(printf 'x%.0s' $(seq 300))"
    fi
    if wait_named "$ABOUT" 3 >/dev/null; then pass "$tag: the about window comes"; else
      fail "$tag: the about window comes" "none within 3 s"; fi
    if runs "$SAVER"; then pass "$tag: the program still runs (the about window counts down)"; else
      fail "$tag: the program still runs" "it ended, so later keys may have gone anywhere"; fi
    check "$tag: the client that had the focus received no key" "" "$(hostile_keys)"
    stop_all
  done
}

# The "Exit Windows?" box says what it is to the window manager: a modal dialog kept above
# (_NET_WM_STATE holds both states; an atom left out of the table once made it "None, ABOVE").
case_message_box_state() {
  start_about "message box state: about window" 5 start_doodlix /c || return
  local pid=$ABOUT_PID about=$STARTED_ABOUT box
  activate "$about"
  xdotool key ctrl+shift+w
  if ! box=$(wait_named "Doodlix'N Tavs!" 3); then
    fail "message box state: the box" "none within 3 s"
    return
  fi
  local state
  state=$(xprop -id "$box" _NET_WM_STATE)
  check_match "message box: _NET_WM_STATE holds MODAL" '_NET_WM_STATE_MODAL' "$state"
  check_match "message box: _NET_WM_STATE holds ABOVE" '_NET_WM_STATE_ABOVE' "$state"
  kill_own TERM "$pid"
  wait_exit "$pid" 3 >/dev/null
}

# run_failing NAME CMD...: runs CMD (5 s at most) with stderr in $WORK/NAME.err; sets STATUS and
# ERR (its stderr).
run_failing() {
  local name=$1
  shift
  timeout 5 "$@" >/dev/null 2>"$WORK/$name.err"
  STATUS=$?
  ERR=$(cat "$WORK/$name.err")
}

# check_one_line TAG REGEX: status 1 (not a signal, not a time-out) and exactly one line on stderr,
# matching REGEX.
check_one_line() {
  check "$1: status 1" 1 "$STATUS"
  check "$1: one line on stderr" 1 "$(grep -c . <<<"$ERR")"
  check_match "$1: the line says why" "$2" "$ERR"
}

# A program that cannot start, or loses its server, says why in one line and fails: a screen the
# server lacks, too few file descriptors, a --window-id that names a pixmap (the id in hex as
# given), the X server killed under the running saver. And a sound that cannot play (no sound
# card through ALSA; the file is the program's own fanfare) costs at most one line of ours, no
# audio library's noise; with SDL hidden (in a private mount namespace) one line says so.
case_messages() {
  run_failing screen env DISPLAY="$DISPLAY.5" "$DOODLIX"
  check_one_line "DISPLAY=$DISPLAY.5" '^doodlix: .*has no screen 5$'
  # Four descriptors, of which the program gets 0, 1 and 2 alone: those a test runner leaves open
  # (CTest's own log among them) are closed first.
  # shellcheck disable=SC2016  # the inner shell expands them
  run_failing fds bash -c 'for fd in $(ls /proc/$$/fd); do ((fd > 2)) && eval "exec $fd>&-"; done
    ulimit -n 4 && exec "$0"' "$DOODLIX"
  check_one_line "ulimit -n 4" '^doodlix: too few file descriptors.*ulimit -n.* 4\)$'
  start_hostile pixmap || return
  wait_line "$HOSTILE_OUT" '^pixmap 0x' 3
  local pixmap
  pixmap=$(sed -n 's/^pixmap //p' "$HOSTILE_OUT")
  run_failing pixmap "$DOODLIX" --window-id "$pixmap"
  check_one_line "--window-id $pixmap (a pixmap)" "^doodlix: $pixmap is not a window"

  start_xvfb gone -screen 0 320x240x24 || { fail "server gone: Xvfb" "did not start"; return; }
  local xvfb=$XVFB_PID
  DISPLAY=":$XVFB_NUMBER" "$DOODLIX" >/dev/null 2>"$WORK/gone.err" &
  local pid=$!
  PIDS+=("$pid")
  if DISPLAY=":$XVFB_NUMBER" wait_geometry "$pid" "0,0 320x240" 5 >/dev/null; then
    kill_own KILL "$xvfb"
    wait "$xvfb" 2>/dev/null
    wait_exit "$pid" 5
    STATUS=$?
    ERR=$(cat "$WORK/gone.err")
    check_one_line "X server killed under the saver" "^doodlix: the X server at DISPLAY=:$XVFB_NUMBER went away$"
  else
    fail "server gone: the saver" "no window on :$XVFB_NUMBER within 5 s"
    kill_own KILL "$xvfb"
  fi

  # The fanfare beside the program plays in /c; ALSA without a card fails (on a machine with a
  # card it plays, and nothing is said).
  : >"$WORK/sound.err"
  SDL_AUDIODRIVER=alsa "$DOODLIX" /c >/dev/null 2>"$WORK/sound.err" &
  pid=$!
  PIDS+=("$pid")
  wait_line "$WORK/sound.err" 'the sound could not play' 5
  check_match "/c through ALSA without a sound card: at most one line, ours" \
    '^(|doodlix: the sound could not play: [^'$'\n'']*)$' "$(cat "$WORK/sound.err")"
  kill_own TERM "$pid"
  wait_exit "$pid" 3 >/dev/null
  local sdl
  sdl=$(ldconfig -p | awk '/libSDL2-2\.0\.so\.0 .*x86-64/ { print $NF; exit }')
  if [[ -n $sdl ]] && bound_command /dev/null "$sdl" "$DOODLIX" /c; then
    : >"$WORK/nosdl.err"
    "${BOUND[@]}" >/dev/null 2>"$WORK/nosdl.err" &
    pid=$!
    PIDS+=("$pid")
    wait_line "$WORK/nosdl.err" 'SDL' 5
    check_match "/c without SDL: one line saying so" '^doodlix: cannot play the sound: SDL 2 .* is not installed$' \
      "$(cat "$WORK/nosdl.err")"
  else
    echo "skip /c without SDL: no private mount namespace here"
  fi
}

# ---- The focus given back, input another client makes up, a keyboard held, one copy

# focus_on ID: the X server's input focus is on window ID (as the server has it, with or without a
# window manager).
focus_on() { [[ $(xdotool getwindowfocus 2>/dev/null) == "$(($1))" ]]; }

# to_about TAG: a typed key ends the saver (SAVER); the about window's id in ABOUT_WIN once it is
# up and active. Status 1 (after a failed check) when it does not come.
to_about() {
  xdotool key a
  if ! ABOUT_WIN=$(wait_title "$ABOUT" 5); then
    fail "$1: the about window" "none within 5 s"
    return 1
  fi
  activate "$ABOUT_WIN"
}

# open_box TAG: Ctrl+Shift+W in the about window; the box's id in BOX_WIN once it is up.
open_box() {
  xdotool key ctrl+shift+w
  if ! BOX_WIN=$(wait_title "Doodlix'N Tavs!" 3); then
    fail "$1: the box" "none within 3 s"
    return 1
  fi
  activate "$BOX_WIN"
}

# The focus goes back to the window that had it (the hostile client's, standing for the program
# the user was typing into) on every way the program ends: a key typed afterwards reaches it.
# Without a window manager the program puts it back itself; with one, openbox chooses, and
# chooses that window.
case_focus_given_back() {
  # label | how it starts (saver, about: the saver ended by a key, /c) | the steps that end it
  local rows=(
    "Ctrl+Shift+Q|about|key ctrl+shift+q"
    "Enter (OK)|about|key Return"
    "Alt+O in the /c window|/c|key alt+o"
    "the box answered No, then Space (OK)|about|box|key n|key space"
    "the box answered Yes and the session ends|/c|box|key y"
    "the box answered Yes, the session refuses, then Ctrl+Shift+Q|about|box|key y|beep|key ctrl+shift+q"
    "SIGTERM during the saver|saver|signal TERM"
    "SIGINT in the about window|about|signal INT"
    "SIGHUP while the box is up|/c|box|signal HUP"
    "the countdown's end|about|countdown"
  )
  have_wm && rows+=("the window manager's close button|about|close")
  local row
  for row in "${rows[@]}"; do
    local label stage steps tag step
    IFS='|' read -r label stage steps <<<"$row"
    tag="focus given back after $label"
    start_hostile focus || continue
    wait_for 3 focus_on "$HOSTILE_WIN"
    local session=()
    if [[ $label == *"session ends"* ]]; then
      : >"$WORK/login1.out"
      DBUS_SYSTEM_BUS_ADDRESS=$SYSTEM_BUS "$WORK/fake_session" login1 accept >"$WORK/login1.out" 2>&1 &
      PIDS+=("$!")
      wait_line "$WORK/login1.out" '^ready' 5
      session=(XDG_SESSION_ID=c7 DBUS_SYSTEM_BUS_ADDRESS="$SYSTEM_BUS")
    fi
    xdotool mousemove 5 5  # over the root, away from the client's window
    if [[ $stage == /c ]]; then
      env "${session[@]}" "$DOODLIX" /c >>"$WORK/doodlix.out" 2>>"$WORK/doodlix.err" &
      SAVER=$!
      PIDS+=("$SAVER")
      TRACE=$(trace_of "$SAVER")
      ABOUT_WIN=$(wait_title "$ABOUT" 5) || { fail "$tag: the /c window" "none within 5 s"; stop_all; continue; }
      activate "$ABOUT_WIN"
    else
      start_saver "$tag" || { stop_all; continue; }
      if [[ $stage == about ]]; then to_about "$tag" || { stop_all; continue; }; fi
    fi
    local ok=1 rest=$steps
    while ((ok)) && [[ -n $rest ]]; do
      step=${rest%%|*}
      [[ $rest == *"|"* ]] && rest=${rest#*|} || rest=
      case $step in
        box) open_box "$tag" || ok=0 ;;
        "key "*) xdotool key "${step#key }" ;;
        beep) wait_trace "$TRACE" 5 beep >/dev/null || ok=0 ;;
        "signal "*) kill_own "${step#signal }" "$SAVER" ;;
        close) wmctrl -i -c "$ABOUT_WIN" ;;
        countdown) : ;;  # the about window ends itself after its 55 s
      esac
    done
    ((ok)) || { fail "$tag: the steps" "a step did not come about"; stop_all; continue; }
    wait_exit "$SAVER" "$([[ $steps == countdown ]] && echo 75 || echo 5)" 2>/dev/null
    check "$tag: the program ends with status 0" 0 "$?"
    if wait_for 3 focus_on "$HOSTILE_WIN"; then pass "$tag: the focus is back on the window that had it"; else
      fail "$tag: the focus is back on the window that had it" "focus on $(xdotool getwindowfocus 2>/dev/null)"; fi
    xdotool type --delay 10 ok
    check "$tag: keys typed then reach that window" "o k" "$(hostile_keys)"
    stop_all
  done
}

# send_from_hostile WHAT ARGS...: the hostile client sends input made up with XSendEvent
# (hostile.c); prints how many events it sent.
send_from_hostile() {
  timeout 10 "$WORK/hostile" "$@" 2>>"$WORK/hostile-send.err" | sed -n 's/^sent //p'
}

# wait_dropped TAG KIND N FROM: the program's trace records N made-up events of KIND dropped
# after line FROM.
wait_dropped() {
  if wait_trace -n "$3" -f "$4" "$TRACE" 5 sent input="$2" >/dev/null; then pass "$1: all $3 seen and dropped"; else
    fail "$1: all $3 seen and dropped" "$(grep -c '"ev":"sent"' "$TRACE") sent records in $TRACE"; fi
}

# Keys, clicks and pointer motions that another client makes up (XSendEvent, as xdotool --window
# sends them to a window without the focus) do nothing in the saver, the about window or the box;
# the user's own keys right after them still do.
case_sent_input() {
  local tag="sent input" from n
  start_saver "$tag" || return
  # The saver: a typed word and the keys that end it, a mouse path far longer than the burst
  # that ends it, clicks. (Not xdotool type --window: it sends through XTEST, as a keyboard,
  # to the window that has the focus.)
  from=$(trace_lines "$TRACE")
  n=$(send_from_hostile send-keys "$SAVER_WIN" s e c r e t Return Escape space ctrl+a)
  wait_dropped "$tag: keys to the saver" key "$n" "$from"
  n=$(send_from_hostile send-moves "$SAVER_WIN" 60)
  wait_dropped "$tag: pointer motions to the saver" move "$n" "$from"
  n=$(send_from_hostile send-clicks "$SAVER_WIN" 160)
  wait_dropped "$tag: clicks to the saver" click "$n" "$from"
  # What only the server should say, made up: the screen resized, the saver's window destroyed,
  # its focus lost.
  from=$(trace_lines "$TRACE")
  n=$(send_from_hostile send-lies "$SAVER_WIN")
  wait_dropped "$tag: made-up window news, then a key, to the saver" key "$n" "$from"
  if runs "$SAVER"; then pass "$tag: a made-up DestroyNotify ends nothing"; else
    fail "$tag: a made-up DestroyNotify ends nothing" "the program ended"; fi
  check "$tag: the saver still covers the screen" "$SAVER_WIN" "$(wait_geometry "$SAVER" "0,0 640x480" 0)"
  check "$tag: no about window" "" "$(titled_id "$ABOUT")"
  wait_grabs "keyboard grabbed pointer grabbed" 2
  check "$tag: the saver still holds keyboard and pointer" "keyboard grabbed pointer grabbed" "$("$WORK/x_probe" grabs)"

  # The about window: its quit, OK, emblem, saver and box keys, and a click on every 6th pixel.
  to_about "$tag" || return
  from=$(trace_lines "$TRACE")
  n=$(send_from_hostile send-keys "$ABOUT_WIN" ctrl+shift+q Return space alt+o ctrl+shift+s ctrl+shift+r ctrl+shift+w)
  wait_dropped "$tag: keys to the about window" key "$n" "$from"
  n=$(send_from_hostile send-clicks "$ABOUT_WIN" 6)
  wait_dropped "$tag: clicks all over the about window" click "$n" "$from"
  if runs "$SAVER"; then pass "$tag: the about window still runs"; else fail "$tag: the about window still runs" "it ended"; fi
  check "$tag: no box opened" "" "$(titled_id "Doodlix'N Tavs!")"
  check "$tag: the saver did not come back" "" "$(wait_geometry "$SAVER" "0,0 640x480" 0)"

  # The box: Yes by key and clicks all over it; then the user's own No closes it.
  open_box "$tag" || return
  from=$(trace_lines "$TRACE")
  n=$(send_from_hostile send-keys "$BOX_WIN" y Return space alt+y)
  wait_dropped "$tag: keys to the box" key "$n" "$from"
  n=$(send_from_hostile send-clicks "$BOX_WIN" 4)
  wait_dropped "$tag: clicks all over the box" click "$n" "$from"
  check "$tag: the box is not answered" "" "$(grep '"ev":"msgbox"' "$TRACE")"
  xdotool key n
  wait_trace "$TRACE" 5 msgbox >/dev/null
  check_match "$tag: the user's own N answers it No" '"answer":7' "$(grep '"ev":"msgbox"' "$TRACE")"
  check "$tag: no beep (no Yes was taken)" "" "$(grep '"ev":"beep"' "$TRACE")"
  activate "$ABOUT_WIN"
  xdotool key ctrl+shift+q
  wait_exit "$SAVER" 5
  check "$tag: the user's own Ctrl+Shift+Q ends the program" 0 "$?"
}

# Another client holds the keyboard (grabbed before the saver starts, for 6 s): the saver comes
# up and goes on, one line on stderr says so and what to do, and the saver takes the keyboard
# once it is let go.
case_keyboard_held() {
  local tag="keyboard held by another client" before
  before=$(wc -l <"$WORK/doodlix.err")
  start_hostile grab 6000 || return
  wait_line "$HOSTILE_OUT" '^grabbed' 5 || { fail "$tag: the hostile client grabs" "$(paste -sd ';' "$HOSTILE_OUT")"; return; }
  start_saver "$tag" nowait || return
  held_said() { tail -n +$((before + 1)) "$WORK/doodlix.err" | grep -q 'holds the keyboard'; }
  if wait_for 5 held_said; then pass "$tag: stderr says so"; else fail "$tag: stderr says so" "nothing within 5 s"; fi
  check "$tag: while it is still held" "" "$(grep '^released' "$HOSTILE_OUT")"
  if runs "$SAVER"; then pass "$tag: the saver goes on"; else fail "$tag: the saver goes on" "it ended"; fi
  wait_line "$HOSTILE_OUT" '^released' 10 || { fail "$tag: the hostile client lets go" "$(paste -sd ';' "$HOSTILE_OUT")"; return; }
  check_saver_holds "$tag"
  local said
  said=$(tail -n +$((before + 1)) "$WORK/doodlix.err")
  check "$tag: one line in all" 1 "$(grep -c . <<<"$said")"
  check_match "$tag: it names what to do" '^doodlix: another program holds the keyboard.*: close or leave that program' "$said"
}

# A client sets the single-copy selection to no owner every millisecond while 20 copies are
# started at once beside the running saver: every one of them ends, quietly, and the first copy
# is the one that runs on.
case_selection_cleared_in_a_loop() {
  local tag="selection cleared in a loop"
  start_hostile focus || return
  start_saver "$tag" || return
  local first=$SAVER clearer="$WORK/clearer.out"
  : >"$clearer"
  "$WORK/hostile" clear-selection 0 4000 >"$clearer" 2>&1 &
  PIDS+=("$!")
  wait_line "$clearer" '^clearing' 3
  local copies=() i pid
  for i in $(seq 20); do
    "$DOODLIX" >/dev/null 2>>"$WORK/copies.err" &
    copies+=("$!")
    PIDS+=("$!")
  done
  local ended=0 zero=0 status
  for pid in "${copies[@]}"; do
    wait_exit "$pid" 15
    status=$?
    ((status != 124)) && ended=$((ended + 1))
    ((status == 0)) && zero=$((zero + 1))
  done
  check "$tag: of 20 copies started, all end" 20 "$ended"
  check "$tag: each with status 0" 20 "$zero"
  check "$tag: nothing said" "" "$(cat "$WORK/copies.err" 2>/dev/null)"
  check "$tag: one full-screen window, the first copy's" "$first" "$(top_pid)"
  check "$tag: ... and no other" "1" "$("$WORK/x_probe" stack | grep -c ' 640x480+0+0 override=1 ')"
  wait_line "$clearer" '^cleared' 6
  check_match "$tag: the client kept clearing" '^cleared [0-9]{3,}$' "$(grep '^cleared' "$clearer")"
  SAVER=$first
  check_saver_holds "$tag"
}

# frame_box ID: "X Y W H" of the frame around window ID (its client area and the frame extents;
# without a window manager the window itself).
frame_box() {
  local geo cx cy cw ch left right top bottom
  geo=$(window_geometry "$1")
  IFS=', x' read -r cx cy cw ch <<<"$geo"
  IFS=',' read -r left right top bottom <<<"$(frame_extents "$1")"
  [[ -n ${bottom:-} && -n ${ch:-} ]] || return 1
  echo "$((cx - left)) $((cy - top)) $((cw + left + right)) $((ch + top + bottom))"
}
# on_screen ID W H: the frame of window ID lies wholly on a W x H screen.
on_screen() {
  local x y w h
  read -r x y w h <<<"$(frame_box "$1")" && [[ -n ${h:-} ]] && ((x >= 0 && y >= 0 && x + w <= $2 && y + h <= $3))
}
# at_corner ID: the frame's corner is the screen's.
at_corner() { local x y; read -r x y _ <<<"$(frame_box "$1")" && [[ ${x:-} == 0 && ${y:-} == 0 ]]; }

# flap N FINAL: N flips of the layout between 320 x 240 and 640 x 480 as fast as xrandr makes
# them, ending at FINAL (640x480 or 320x240).
flap() {
  local i
  for ((i = 0; i < $1; ++i)); do xrandr -s 320x240; xrandr -s 640x480; done 2>>"$WORK/xrandr.err"
  if [[ $2 != 640x480 ]]; then xrandr -s "$2" 2>>"$WORK/xrandr.err"; fi
}

# corner_at ID X Y: the corner of the frame of window ID is at (X, Y), a pixel either way (the
# program computes in twips).
corner_at() {
  local x y
  read -r x y _ <<<"$(frame_box "$1")" && [[ -n ${y:-} ]] && (( (x - $2) ** 2 <= 1 && (y - $3) ** 2 <= 1 ))
}
check_corner() {
  if wait_for 3 corner_at "$2" "$3" "$4"; then pass "$1"; else
    fail "$1" "its frame is at $(frame_box "$2"), not at ($3, $4)"; fi
}

# check_placed TAG ID W H: the frame of window ID comes to lie wholly on the W x H screen.
check_placed() {
  if wait_for 3 on_screen "$2" "$3" "$4"; then pass "$1"; else
    fail "$1" "its frame is at $(frame_box "$2") on ${3}x$4"; fi
}

# RandR flips the layout between 320 x 240 and 640 x 480 (a server of the case's own, with openbox
# when the script has a window manager) during the saver and as the key that ends it is typed,
# while the about window is up, as the box opens and while it is up: each time the flips settle,
# the about window lies on the screen (343 x 371, at the corner of the small one) and the box is
# centred on it.
case_layout_flaps() {
  local tag="layout flaps"
  start_xvfb flaps -screen 0 640x480x24 -noreset || { fail "$tag: Xvfb" "did not start"; return; }
  local xvfb=$XVFB_PID DISPLAY=":$XVFB_NUMBER" wm=
  export DISPLAY
  {
    xrandr --newmode 320x240 6.0 320 328 360 400 240 241 244 250
    xrandr --addmode screen 320x240
  } 2>>"$WORK/xrandr.err"
  if have_wm; then
    start_wm openbox-flaps || { fail "$tag: window manager" "openbox did not start"; kill_own KILL "$xvfb"; return; }
    wm=$WM_PID
  fi
  if start_saver "$tag"; then
    flap 5 640x480
    check "$tag: during the saver, it covers the screen after" "$SAVER_WIN" "$(wait_geometry "$SAVER" "0,0 640x480" 3)"
    # The hand-over: the key typed while the layout flips.
    flap 5 640x480 &
    local flapper=$!
    xdotool key a
    wait "$flapper"
    if ABOUT_WIN=$(wait_title "$ABOUT" 5); then
      check_placed "$tag: the about window opened while they flip lies on the screen" "$ABOUT_WIN" 640 480
      flap 5 320x240
      if wait_for 3 at_corner "$ABOUT_WIN"; then pass "$tag: the about window up, ending small: at the corner"; else
        fail "$tag: the about window up, ending small: at the corner" "its frame is at $(frame_box "$ABOUT_WIN")"; fi
      flap 5 640x480
      check_placed "$tag: the about window up, ending large: on the screen" "$ABOUT_WIN" 640 480
      activate "$ABOUT_WIN"
      flap 5 640x480 &
      flapper=$!
      xdotool key ctrl+shift+w
      wait "$flapper"
      if BOX_WIN=$(wait_title "Doodlix'N Tavs!" 3); then
        # Centred on the screen: its corner 160 and 120 pixels nearer the screen's on the small
        # one, back where it was on the large one.
        check_placed "$tag: the box opened while they flip lies on the screen" "$BOX_WIN" 640 480
        local bx by
        read -r bx by _ <<<"$(frame_box "$BOX_WIN")"
        flap 5 320x240
        check_corner "$tag: the box up, ending small: centred" "$BOX_WIN" $((bx - 160)) $((by - 120))
        flap 5 640x480
        check_corner "$tag: the box up, ending large: centred as before" "$BOX_WIN" "$bx" "$by"
        activate "$BOX_WIN"
        xdotool key n
        wait_title_gone "Doodlix'N Tavs!" 3
      else
        fail "$tag: the box" "none within 3 s"
      fi
    else
      fail "$tag: the about window" "none within 5 s"
    fi
    kill_own TERM "$SAVER"
    wait_exit "$SAVER" 3 >/dev/null
  fi
  [[ -n $wm ]] && kill_own KILL "$wm"
  kill_own KILL "$xvfb"
  wait "$xvfb" ${wm:+"$wm"} 2>/dev/null
}

# Kills what a case started except the saver (the hostile client that only took the focus).
stop_pids_but_saver() {
  local keep=() pid
  for pid in "${PIDS[@]}"; do
    if [[ $pid == "$SAVER" ]]; then keep+=("$pid"); else kill_own KILL "$pid"; wait "$pid" 2>/dev/null; fi
  done
  PIDS=("${keep[@]}")
}

desktop_run_cases
