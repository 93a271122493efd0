#!/usr/bin/env bash
# Desktop tests of the doodlix program on a real X server: a private Xvfb with openbox as window
# manager (or none, with DOODLIX_TEST_WM=none), the program started as a user would start it, and what it did read back from the X
# server (windows and their properties with xwininfo/xprop/wmctrl, the cursor, the grabs and the
# screen's pixels with the small x_probe client beside this script), and the session service it
# asks to log out played by fake_session on private D-Bus daemons. The desktop itself is set up by
# lib.sh beside this script, shared with the other desktop test scripts.
#
# Usage: tests/desktop/run_desktop_tests.sh [path/to/doodlix]   (default: build/release/doodlix)
# Needs the Debian packages xvfb openbox xdotool wmctrl x11-utils imagemagick dbus-daemon, a C
# compiler, pkg-config and libx11-dev libxfixes-dev libxss-dev libdbus-1-dev (for the probes).
# Prints one line per check, then "N passed, N failed"; exits non-zero on any failure.
# DOODLIX_DESKTOP_KEEP=1 keeps the screenshots and logs (they are kept anyway after a failure);
# DOODLIX_DESKTOP_CASES="case_sound case_no_display" runs only the cases named.

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
desktop_setup "$@"

echo "desktop tests on display $DISPLAY with $DOODLIX"

# ---- Cases

# The saver covers the whole screen, a panel included, hides the cursor, holds keyboard and
# mouse, and draws.
case_saver_covers_screen() {
  "$WORK/x_probe" dock &
  local dock=$!
  PIDS+=("$dock")
  local panel
  panel=$(wait_pixels "0 0 640 30" red == 19200 5)
  check "panel shown before the saver (red pixels in the top strip)" 19200 "$panel"
  [[ $panel == 19200 ]] || xwininfo -name probe-dock | grep -E 'Absolute|Width|Height|Map State'

  xdotool mousemove 320 240
  start_doodlix
  local pid=$STARTED w
  if ! w=$(wait_window "$pid" 5); then
    fail "saver window" "no window within 5 s"
    return
  fi
  check "saver window geometry" "0,0 640x480" "$(window_geometry "$w")"
  # Ten stamps traced: the saver is up and drawing.
  wait_trace -n 10 "$TRACE" 10 blit dst=frmDoodlix >/dev/null
  shot saver
  wait_cursor hidden 3
  check "cursor hidden over the saver (XFixes cursor image)" "opaque=0" \
    "$("$WORK/x_probe" cursor | grep -o 'opaque=[0-9]*')"
  wait_grabs "keyboard grabbed pointer grabbed" 3
  check "saver holds keyboard and pointer" "keyboard grabbed pointer grabbed" "$("$WORK/x_probe" grabs)"
  local red drawn
  red=$(wait_pixels "0 0 640 30" red "<" $((19200 / 2)) 3)
  if [[ $panel != 19200 ]]; then
    fail "panel covered by the saver" "no panel to cover"
  elif ((red < 19200 / 2)); then
    pass "panel covered by the saver"
  else
    fail "panel covered by the saver" "expected under 9600 red pixels in the top strip, got $red"
  fi
  drawn=$(wait_pixels "0 0 640 480" nonblack ">" 0 3)
  if ((drawn > 0)); then pass "saver has drawn"; else
    fail "saver has drawn" "expected non-black pixels once ten stamps were traced, got $drawn"; fi
}

# Stopped by a signal, or killed outright, the program leaves the desktop as it was and the next
# start works.
case_signal_ends_cleanly() {
  local sig
  for sig in TERM INT HUP KILL; do
    xdotool mousemove 320 240
    start_doodlix
    local pid=$STARTED
    if ! wait_window "$pid" 5 >/dev/null || ! wait_saver_ready; then
      fail "saver window before SIG$sig" "no painted window holding the input within 10 s"
      continue
    fi
    kill_own "$sig" "$pid"
    wait_exit "$pid" 3 2>/dev/null  # quiet: bash reports a job killed by a signal
    local status=$?
    if [[ $sig == KILL ]]; then
      check "SIGKILL ends the saver" 137 "$status"
    else
      check "SIG$sig ends the saver with status 0" 0 "$status"
    fi
    wait_cursor shown 3
    check_match "cursor shown again after SIG$sig" 'opaque=[1-9]' "$("$WORK/x_probe" cursor)"
    wait_grabs "keyboard free pointer free" 3
    check "grabs released after SIG$sig" "keyboard free pointer free" "$("$WORK/x_probe" grabs)"
    check "no window left after SIG$sig" "" "$(windows_of "$pid")"
  done
  start_about "next start works after the copies were stopped" 5 start_doodlix /c &&
    pass "next start works after the copies were stopped"
  local pid=$ABOUT_PID
  kill_own TERM "$pid"
  wait_exit "$pid" 3
}

# /c shows the about window, topmost and fixed in size; a second copy started meanwhile ends at
# once and shows nothing.
case_about_and_second_copy() {
  start_about "about window titled \"About Doodlix'N Tavs!\"" 5 start_doodlix /c || return
  local pid=$ABOUT_PID id=$STARTED_ABOUT
  pass "about window titled \"About Doodlix'N Tavs!\""
  check_match "about window is topmost" '_NET_WM_STATE_ABOVE' "$(xprop -id "$id" _NET_WM_STATE)"
  check_match "about window has its icon" 'Icon \(32 x 32\)' "$(xprop -id "$id" _NET_WM_ICON | head -n 2)"
  local hints minsize maxsize
  hints=$(xprop -id "$id" WM_NORMAL_HINTS)
  minsize=$(sed -n 's/.*minimum size: //p' <<<"$hints")
  maxsize=$(sed -n 's/.*maximum size: //p' <<<"$hints")
  if [[ -n "$minsize" && "$minsize" == "$maxsize" ]]; then pass "about window cannot be resized"; else
    fail "about window cannot be resized" "expected equal minimum and maximum size, got '$minsize' and '$maxsize'"; fi
  wait_trace "$TRACE" 5 paint form=frmAboutDoodlix >/dev/null
  shot about
  local before after
  before=$(titled_windows | wc -l)
  local t0 t1
  t0=$(date +%s%N)
  timeout 5 "$DOODLIX" >>"$WORK/doodlix.out" 2>>"$WORK/doodlix.err"
  local status=$?
  t1=$(date +%s%N)
  check "second copy ends with status 0" 0 "$status"
  local ms=$(( (t1 - t0) / 1000000 ))
  if ((ms < 2000)); then pass "second copy ends at once"; else
    fail "second copy ends at once" "expected under 2000 ms, took $ms ms"; fi
  after=$(titled_windows | wc -l)
  check "second copy opened no window" "$before" "$after"
  kill_own TERM "$pid"
  wait_exit "$pid" 3
  check "about window's copy ends on SIGTERM with status 0" 0 "$?"
}

# Without a display: one line on stderr and status 1, whether DISPLAY is unset or names no server.
case_no_display() {
  local env_args
  for env_args in "-u DISPLAY" "DISPLAY=:$((number + 1000))"; do
    local err status lines
    # shellcheck disable=SC2086  # the options are words
    err=$(env $env_args timeout 5 "$DOODLIX" 2>&1 >/dev/null)
    status=$?
    lines=$(printf '%s\n' "$err" | grep -c .)
    check "no display ($env_args): status" 1 "$status"
    check "no display ($env_args): lines on stderr" 1 "$lines"
    check_match "no display ($env_args): message" '^doodlix: cannot open the display: .+' "$err"
  done
}

# sndPlaySound("TADA.WAV") of /c plays a WAV found in the current folder under either case of
# its name, and plays nothing for a file that is not a WAV or is a folder; the program goes on.
# The program runs as a copy in a folder of its own and with empty XDG data folders, so that
# neither the build's own TADA.WAV beside it nor an installed one is found instead.
case_sound() {
  local kind exe="$WORK/sound-exe/doodlix" data="$WORK/sound-data"
  mkdir -p "${exe%/*}" "$data"
  cp "$DOODLIX" "$exe"
  for kind in wav-upper wav-lower garbage folder missing; do
    local dir="$WORK/sound-$kind"
    mkdir -p "$dir"
    case $kind in
      wav-upper) make_wav "$dir/TADA.WAV" ;;
      wav-lower) make_wav "$dir/tada.wav" ;;
      garbage) head -c 3000 /dev/urandom >"$dir/TADA.WAV" ;;
      folder) mkdir -p "$dir/TADA.WAV" ;;
      missing) ;;
    esac
    (cd "$dir" && SDL_DISKAUDIOFILE="$dir/played.raw" XDG_DATA_HOME="$data" XDG_DATA_DIRS="$data" \
      exec "$exe" /c >>"$WORK/doodlix.out" 2>>"$WORK/doodlix.err") &
    local pid=$! trace
    PIDS+=("$pid")
    trace=$(trace_of "$pid")
    if ! wait_title "About Doodlix'N Tavs!" 5 >/dev/null; then
      fail "sound $kind: about window" "none within 5 s"
      continue
    fi
    # The program says whether it played; the driver's file says what reached it.
    local played bytes=0
    played=$(wait_trace "$trace" 5 sndPlaySound | sed -n 's/.*"played":\([a-z]*\).*/\1/p')
    if [[ $kind == wav-* ]]; then
      wait_for 5 test -s "$dir/played.raw"
      [[ -f "$dir/played.raw" ]] && bytes=$(stat -c %s "$dir/played.raw")
      if [[ $played == true ]] && ((bytes > 0)); then pass "sound $kind: played"; else
        fail "sound $kind: played" "expected audio written to the disk driver's file, got $bytes bytes (traced played: ${played:-no record})"; fi
    else
      # A file that exists is loaded on a thread of its own: what it might still write is given
      # 800 ms of the program's time.
      wait_program_ms "$trace" 800
      [[ -f "$dir/played.raw" ]] && bytes=$(stat -c %s "$dir/played.raw")
      check "sound $kind: the program asked to play, and nothing was played (bytes written)" "asked 0" \
        "$([[ -n $played ]] && echo asked || echo "no sndPlaySound record") $bytes"
    fi
    kill_own TERM "$pid"
    wait_exit "$pid" 3
    check "sound $kind: program went on and ended with status 0" 0 "$?"
  done
}

# Keys as the X server sends them, through the host's key translation to the saver, which ends on
# a key that makes a character (KeyPress) and stays for one that only goes down; and mouse moves.
case_saver_input() {
  local row input expect
  # input (an xdotool key name, or "moves") and whether the saver ends (1) or stays (0)
  local rows=(
    "a 1" "shift+a 1" "5 1" "space 1" "Return 1" "Escape 1" "BackSpace 1" "Tab 1" "ctrl+a 1"
    "Left 0" "F5 0" "Shift_L 0" "Control_L 0" "alt+a 0" "moves 1"
  )
  local what=(stays ends)
  for row in "${rows[@]}"; do
    read -r input expect <<<"$row"
    xdotool mousemove 320 240
    start_doodlix
    local pid=$STARTED
    if ! wait_window "$pid" 5 >/dev/null || ! wait_saver_ready; then
      fail "input $input: saver window" "no painted window holding the input within 10 s"
      stop_all
      continue
    fi
    if [[ $input == moves ]]; then
      for ((i = 1; i <= 12; i++)); do xdotool mousemove $((100 + 20 * i)) $((100 + 10 * i)); done
    else
      xdotool key "$input"
    fi
    local ended=0
    if [[ $expect == 1 ]]; then
      wait_title "About Doodlix'N Tavs!" 5 >/dev/null && ended=1
    else
      # Staying is seen over 700 ms of the program's own time after the input.
      wait_program_ms "$TRACE" 700
      wait_title "About Doodlix'N Tavs!" 0 >/dev/null && ended=1
    fi
    check "input $input: the saver ${what[$expect]}" "${what[$expect]}" "${what[$ended]}"
    stop_all
  done
}

# Ctrl+Shift+W on the about window asks "Exit Windows?" in a message box; Yes asks the session
# service to end the session: logind first (by $XDG_SESSION_ID, or the caller's own session),
# then GNOME's session manager. Success ends the program; a refusal or no service at all leaves
# it running with one beep (the X bell).
EXIT_ROW=0
case_exit_windows() {
  local row
  # label | logind fake | GNOME fake | XDG_SESSION_ID | answer key | calls seen | ends | bells
  local rows=(
    "no|accept|-|c7|Escape||0|0"
    "yes, logind by session id|accept|-|c7|Return|/org/freedesktop/login1 TerminateSession c7|1|0"
    "yes, logind own session|accept|-||Return|/org/freedesktop/login1/session/self Terminate|1|0"
    "yes, logind refuses, GNOME logs out|refuse|accept|c7|Return|/org/freedesktop/login1 TerminateSession c7;/org/gnome/SessionManager Logout 1|1|0"
    "yes, both refuse|refuse|refuse|c7|Return|/org/freedesktop/login1 TerminateSession c7;/org/gnome/SessionManager Logout 1|0|1"
    "yes, no session service|-|-|c7|Return||0|1"
  )
  local what=("goes on" ends)
  for row in "${rows[@]}"; do
    local label login1 gnome sid key calls ends bells
    IFS='|' read -r label login1 gnome sid key calls ends bells <<<"$row"
    EXIT_ROW=$((EXIT_ROW + 1))
    local tag="exit windows ($label)" dir="$WORK/exit-$EXIT_ROW"
    mkdir -p "$dir"
    : >"$dir/login1.out"
    : >"$dir/gnome.out"
    if [[ $login1 != - ]]; then
      DBUS_SYSTEM_BUS_ADDRESS=$SYSTEM_BUS "$WORK/fake_session" login1 "$login1" >"$dir/login1.out" 2>&1 &
      PIDS+=("$!")
    fi
    if [[ $gnome != - ]]; then
      DBUS_SESSION_BUS_ADDRESS=$SESSION_BUS "$WORK/fake_session" gnome "$gnome" >"$dir/gnome.out" 2>&1 &
      PIDS+=("$!")
    fi
    [[ $login1 == - ]] || wait_line "$dir/login1.out" '^ready' 5
    [[ $gnome == - ]] || wait_line "$dir/gnome.out" '^ready' 5
    "$WORK/x_probe" bells >"$dir/bells.out" &
    PIDS+=("$!")
    wait_line "$dir/bells.out" '^ready' 5
    local session_env=(-u XDG_SESSION_ID)
    [[ -n $sid ]] && session_env=(XDG_SESSION_ID="$sid")
    env "${session_env[@]}" DBUS_SYSTEM_BUS_ADDRESS="$SYSTEM_BUS" DBUS_SESSION_BUS_ADDRESS="$SESSION_BUS" \
      "$DOODLIX" /c >>"$WORK/doodlix.out" 2>>"$WORK/doodlix.err" &
    local pid=$! trace
    PIDS+=("$pid")
    trace=$(trace_of "$pid")
    local about box
    if ! about=$(wait_title "About Doodlix'N Tavs!" 5); then
      fail "$tag: about window" "none within 5 s"
      stop_all
      continue
    fi
    activate "$about"
    xdotool key ctrl+shift+w
    if ! box=$(wait_title "Doodlix'N Tavs!" 3); then
      fail "$tag: message box" "no window titled \"Doodlix'N Tavs!\" within 3 s"
      stop_all
      continue
    fi
    shot "exit-$EXIT_ROW-box"
    activate "$box"
    xdotool key "$key"
    local ended=0
    if [[ $ends == 1 ]]; then
      wait_exit "$pid" 5 && ended=1
    else
      # Going on is seen once the program has taken the answer and, after a Yes, beeped for the
      # refusal, and the X server has rung the bells it asked for.
      wait_trace "$trace" 5 msgbox >/dev/null
      [[ $key == Return ]] && wait_trace "$trace" 5 beep >/dev/null
      bells_rung() { (( $(grep -c '^bell$' "$dir/bells.out") >= bells )); }
      wait_for 3 bells_rung
      runs "$pid" || ended=1
    fi
    local seen
    seen=$(cat "$dir/login1.out" "$dir/gnome.out" | grep -v '^ready$' | paste -sd ';' -)
    check "$tag: calls to the session services" "$calls" "$seen"
    check "$tag: the program ${what[$ends]}" "${what[$ends]}" "${what[$ended]}"
    check "$tag: bells" "$bells" "$(grep -c '^bell$' "$dir/bells.out")"
    if [[ $ends == 0 ]]; then
      wait_title_gone "Doodlix'N Tavs!" 3
      check "$tag: message box gone" "" "$(wait_title "Doodlix'N Tavs!" 0)"
    fi
    stop_all
  done
}

# A stop signal while a message box waits for its answer still ends the program at once, with
# status 0 and the desktop given back.
case_signal_during_message_box() {
  start_about "signal during message box: about window" 5 start_doodlix /c || return
  local pid=$ABOUT_PID about=$STARTED_ABOUT
  activate "$about"
  xdotool key ctrl+shift+w
  if ! wait_title "Doodlix'N Tavs!" 3 >/dev/null; then
    fail "signal during message box: message box" "none within 3 s"
    return
  fi
  kill_own TERM "$pid"
  wait_exit "$pid" 3
  check "SIGTERM during a message box ends the program with status 0" 0 "$?"
  wait_for 3 no_named "Doodlix'N Tavs!"
  wait_grabs "keyboard free pointer free" 3
  check "no window left after SIGTERM during a message box" "" \
    "$(titled_windows | grep -F "Doodlix'N Tavs!")"
  check "grabs free after SIGTERM during a message box" "keyboard free pointer free" \
    "$("$WORK/x_probe" grabs)"
}

desktop_run_cases
