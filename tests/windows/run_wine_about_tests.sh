#!/usr/bin/env bash
# Tests of DOODLIX.SCR under Wine: the about window after a key and the configure window of
# /c:NNNN, compared pixel for pixel with the simulation; their keys, message box and double click;
# the real cursor display count that Wine's ShowCursor keeps; the sound played; the session's
# end; and the starts that end at once.
# Usage: tests/windows/run_wine_about_tests.sh [DOODLIX.SCR [doodlix-sim [settings-standin.exe]]]
# (arguments, output and settings as tests/windows/lib.sh says).

# shellcheck source=tests/windows/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine_setup "$@"

# ---- Cases

# about_after_key SIZE: /s, then a key; the about window comes where the layer put it, and with its
# countdown equals the simulation's at the same screen size. Leaves the program running (its pid
# in STARTED, the client area in cx cy cw ch); status 1 when it could not get that far.
about_after_key() {
  printf 'screen %s\nstart\nwait 500\nkey a\npng c0\nwait 1000\npng c1\nwait 1000\npng c2\nwait 1000\npng c3\n' \
    "${1/x/ }" >"$WORK/about.txt"
  sim about || { fail "simulated about window" "doodlix-sim failed: $(cat "$WORK/about.sim.err")"; return 1; }
  read -r cx cy cw ch <<<"$(about_client "$WORK/about.jsonl")"
  start_scr /s
  local pid=$STARTED
  if ! wait_title "Doodlix'N Tavs!" "$FIRST_WINDOW_S" >/dev/null; then
    fail "saver window" "none within $FIRST_WINDOW_S s; $(what_runs "$pid")"; stop_all; return 1
  fi
  wait_painted frmDoodlix
  xdotool key a
  local id
  if ! id=$(wait_title "About Doodlix'N Tavs!" 5); then
    fail "a key brings the about window ($1)" "no window titled \"About Doodlix'N Tavs!\" within 5 s"; stop_all; return 1
  fi
  pass "a key brings the about window titled \"About Doodlix'N Tavs!\" ($1)"
  check "about window's client area is where the layer put it ($1)" "$cx,$cy ${cw}x$ch" "$(window_geometry "$id")"
  # Once the counter shows its first number (1 s in, by the program's clock) the window is one
  # of the simulation's at 1, 2 or 3 s.
  wait_trace "$TRACE" 10 text control=txtCounter >/dev/null
  local crop="${cw}x${ch}+$cx+$cy" best="" d
  one_of_the_countdown() {
    local n
    import -window root "$WORK/about.png"
    for n in 1 2 3; do
      d=$(same_pixels "$WORK/about.png" "$WORK/sim/c$n.png" "$crop")
      if [[ "$d" == 0 ]]; then best=$n; return 0; fi
    done
    return 1
  }
  wait_for 5 one_of_the_countdown
  if [[ -n "$best" ]]; then pass "about window with its countdown equals the simulation's ($1, $((best))s in)"; else
    fail "about window with its countdown equals the simulation's ($1)" "differs from each of 1 s, 2 s, 3 s in (last: $d pixels)"; fi
  STARTED=$pid
}

case_about_1024() {
  about_after_key 1024x768 || return
  stop_all
}

# A key brings the about window with its countdown, which equals the simulation's; Ctrl+Shift+W
# asks in a message box (No goes on); a double click stops the emblem; Ctrl+Shift+Q ends the
# program.
case_about() {
  about_after_key 640x480 || return
  local pid=$STARTED d

  # The box comes up over the middle of the window, where nothing moves (the emblem above and the
  # countdown below are left out); once it is gone that part is painted again as it was.
  local middle="${cw}x262+$cx+$((cy + 48))"
  xdotool key ctrl+shift+w
  if wait_title "Doodlix'N Tavs!" 5 >/dev/null; then
    pass "Ctrl+Shift+W asks in a message box"
    middle_is() {  # covered|uncovered
      import -window root "$WORK/box.png"
      d=$(same_pixels "$WORK/box.png" "$WORK/sim/c1.png" "$middle")
      [[ "$d" =~ ^[0-9]+$ ]] || return 1
      if [[ $1 == covered ]]; then ((d > 0)); else ((d == 0)); fi
    }
    if wait_for 5 middle_is covered; then pass "message box covers the about window"; else
      fail "message box covers the about window" "expected the middle of the window to differ, got '$d'"; fi
    xdotool key n
    if wait_title_gone "Doodlix'N Tavs!" 5; then pass "No closes the message box"; else
      fail "No closes the message box" "still there after 5 s"; fi
    check_running "program goes on after No" "$pid"
    wait_for 5 middle_is uncovered
    check "uncovered part painted again (differing pixels)" 0 "$d"
  else
    fail "Ctrl+Shift+W asks in a message box" "no box titled \"Doodlix'N Tavs!\" within 5 s"
  fi

  # A double click on the emblem stops it and shows the smiley instead.
  local ex=$((cx + 278 + 16)) ey=$((cy + 12 + 16))
  printf 'start\nwait 500\nkey a\nwait 1000\ndblclick %d %d\npng smiley\n' "$ex" "$ey" >"$WORK/smiley.txt"
  if sim smiley; then
    xdotool mousemove "$ex" "$ey" click --repeat 2 --delay 100 1
    smiley_shown() {
      import -window root "$WORK/smiley.png"
      d=$(same_pixels "$WORK/smiley.png" "$WORK/sim/smiley.png" "32x32+$((cx + 278))+$((cy + 12))")
      [[ $d == 0 ]]
    }
    wait_for 5 smiley_shown
    check "double click on the emblem shows the smiley (differing pixels)" 0 "$d"
  else
    fail "simulated double click" "doodlix-sim failed: $(cat "$WORK/smiley.sim.err")"
  fi

  xdotool key ctrl+shift+q
  wait_exit "$pid" 5
  check "Ctrl+Shift+Q ends the program (exit status)" 0 "$?"
  check "no window left after Ctrl+Shift+Q" "" "$(xdotool search --onlyvisible --name "Doodlix" 2>/dev/null)"
  stop_all
}

# The program's cursor display count is the system's: the counts Wine's ShowCursor returned, call
# by call, are the simulation host's for the same run: start, a key, Ctrl+Shift+R, a key, OK.
case_cursor_count() {
  printf 'start\nwait 500\nkey a\nwait 1000\n' >"$WORK/cursor_probe.txt"
  sim cursor_probe || { fail "simulated cursor run" "doodlix-sim failed"; return; }
  read -r cx cy cw ch <<<"$(about_client "$WORK/cursor_probe.jsonl")"
  # The OK button's middle: it sits at 194, 181 (41 x 25 pixels) in the client area.
  local okx=$((cx + 214)) oky=$((cy + 193))
  printf 'start\nwait 500\nkey a\nwait 1000\nkey ctrl+shift+R\nwait 1000\nkey a\nwait 1000\nclick %d %d\n' \
    "$okx" "$oky" >"$WORK/cursor.txt"
  sim cursor || { fail "simulated cursor run" "doodlix-sim failed: $(cat "$WORK/cursor.sim.err")"; return; }

  local log=$WORK/cursor.log
  rm -f "$log"
  DOODLIX_CURSOR_LOG="Z:${log//\//\\}" start_scr /s
  # Each "wait 1000" of the scenario is a second of the program's clock, from its trace.
  local pid=$STARTED ok=1
  wait_title "Doodlix'N Tavs!" "$FIRST_WINDOW_S" >/dev/null && wait_painted frmDoodlix || ok=0
  xdotool key a
  wait_title "About Doodlix'N Tavs!" 5 >/dev/null || ok=0
  wait_program_ms "$TRACE" 1000 || ok=0
  TRACE_FROM=$(trace_lines "$TRACE")
  xdotool key ctrl+shift+r
  wait_title_gone "About Doodlix'N Tavs!" 5 || ok=0
  wait_title "Doodlix'N Tavs!" 5 >/dev/null && wait_painted frmDoodlix 5 || ok=0
  wait_program_ms "$TRACE" 1000 || ok=0
  xdotool key a
  wait_title "About Doodlix'N Tavs!" 5 >/dev/null || ok=0
  wait_program_ms "$TRACE" 1000 || ok=0
  TRACE_FROM=
  xdotool mousemove "$okx" "$oky" click 1
  wait_exit "$pid" 5
  local status=$?
  if ((ok)); then pass "cursor run: saver, about, saver, about"; else
    fail "cursor run: saver, about, saver, about" "a window did not come in time"; fi
  check "OK ends the program (exit status)" 0 "$status"
  if [[ ! -s "$log" ]]; then fail "real ShowCursor calls logged" "no log at $log"; stop_all; return; fi
  local real simulated
  real=$(sed -nE 's/^layer=-?[0-9]+ real=(-?[0-9]+).*/\1/p' "$log" | collapse_pairs)
  simulated=$(sim_cursor_counts "$WORK/cursor.jsonl" | collapse_pairs)
  check "real cursor counts equal the simulation's, call by call" "$simulated" "$real"
  stop_all
}

# /c:NNNN shows the shortened configure window, equal to the simulation's, and plays TADA.WAV
# found in the current folder, beside the program or in %WINDIR%\Media, in that order; without the
# file nothing plays and the window still shows.
case_configure() {
  printf 'start /c\nwait 1000\npng conf\n' >"$WORK/conf.txt"
  sim conf || { fail "simulated configure window" "doodlix-sim failed: $(cat "$WORK/conf.sim.err")"; return; }
  read -r cx cy cw ch <<<"$(about_client "$WORK/conf.jsonl")"
  local where
  # TADA.WAV in: the program's folder (started from elsewhere), the current folder, Windows' own
  # sounds folder (%WINDIR%\Media), all three (the current folder's is played), nowhere.
  prefix_ready
  local media=$WINEPREFIX/drive_c/windows/Media
  mkdir -p "$media"
  for where in program current media all none; do
    rm -f "$WORK/app/TADA.WAV" "$WORK/elsewhere/TADA.WAV" "$media/TADA.WAV" "$WORK/sound.raw"
    case $where in
      program) make_wav "$WORK/app/TADA.WAV"; cp "$WORK/app/TADA.WAV.data" "$WORK/expected.raw" ;;
      current) make_wav "$WORK/elsewhere/TADA.WAV"; cp "$WORK/elsewhere/TADA.WAV.data" "$WORK/expected.raw" ;;
      media) make_wav "$media/TADA.WAV"; cp "$media/TADA.WAV.data" "$WORK/expected.raw" ;;
      all)
        make_wav "$WORK/app/TADA.WAV"; make_wav "$media/TADA.WAV"; make_wav "$WORK/elsewhere/TADA.WAV"
        cp "$WORK/elsewhere/TADA.WAV.data" "$WORK/expected.raw" ;;
      none) : >"$WORK/expected.raw" ;;
    esac
    RUN_DIR=$WORK/elsewhere start_about "/c:123 (TADA.WAV: $where) shows the configure window" \
      "$FIRST_WINDOW_S" start_scr /c:123 || { stop_all; continue; }
    local pid=$ABOUT_PID id=$STARTED_ABOUT
    pass "/c:123 (TADA.WAV: $where) shows the configure window"
    check "/c:123 (TADA.WAV: $where): shortened client area" "$cx,$cy ${cw}x$ch" "$(window_geometry "$id")"
    if [[ $where == program ]]; then
      local d
      conf_shown() {
        import -window root "$WORK/conf.png"
        d=$(same_pixels "$WORK/conf.png" "$WORK/sim/conf.png" "${cw}x${ch}+$cx+$cy")
        [[ $d == 0 ]]
      }
      wait_painted frmAboutDoodlix && wait_for 5 conf_shown
      check "configure window equals the simulation's (differing pixels)" 0 "$d"
    fi
    # Once the program has asked for the sound, its samples reach the file at their own pace; a
    # sound not found plays nothing, over a second of the program's time.
    wait_trace "$TRACE" 10 sndPlaySound >/dev/null
    if [[ $where == none ]]; then
      wait_program_ms "$TRACE" 1000
    else
      wait_for 8 cmp -s "$WORK/expected.raw" "$WORK/sound.raw"
    fi
    if cmp -s "$WORK/expected.raw" "$WORK/sound.raw" 2>/dev/null ||
       { [[ $where == none ]] && [[ ! -s "$WORK/sound.raw" ]]; }; then
      pass "/c:123 (TADA.WAV: $where): $( [[ $where == none ]] && echo "nothing played" || echo "its samples played")"
    else
      fail "/c:123 (TADA.WAV: $where): sound" "expected $(stat -c %s "$WORK/expected.raw") bytes of samples, got $(stat -c %s "$WORK/sound.raw" 2>/dev/null || echo no) bytes"
    fi
    stop_all
  done
  rm -f "$WORK/app/TADA.WAV" "$WORK/elsewhere/TADA.WAV" "$media/TADA.WAV"
}

# Ctrl+Shift+W and Yes ask the system to end the session (ExitWindowsEx, which Wine grants), and
# the program ends with it.
case_exit_windows() {
  start_about "configure window before Ctrl+Shift+W" "$FIRST_WINDOW_S" start_scr /c:1 || { stop_all; return; }
  local pid=$ABOUT_PID
  xdotool key ctrl+shift+w
  if ! wait_title "Doodlix'N Tavs!" 5 >/dev/null; then
    fail "Ctrl+Shift+W asks in a message box" "no box within 5 s"; stop_all; return
  fi
  xdotool key y
  wait_exit "$pid" 10
  check "Yes ends the session and the program (exit status)" 0 "$?"
  stop_all
}

# /p NNNN (the preview) and a second copy end at once, showing nothing.
case_ends_at_once() {
  local t0 ms status
  t0=$(date +%s%N)
  start_scr /p 123
  wait_exit "$STARTED" 10
  status=$?
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  check "/p 123 ends with status 0" 0 "$status"
  check "/p 123 showed no window" "" "$(xdotool search --onlyvisible --name "Doodlix" 2>/dev/null)"
  echo "     (/p 123 took $ms ms, Wine's start included)"

  start_scr /s
  local first=$STARTED
  if ! wait_title "Doodlix'N Tavs!" "$FIRST_WINDOW_S" >/dev/null; then
    fail "first copy's saver window" "none within $FIRST_WINDOW_S s; $(what_runs "$first")"
    stop_all; return
  fi
  local before
  before=$(xdotool search --onlyvisible --name "Doodlix" 2>/dev/null | wc -l)
  start_scr /s
  wait_exit "$STARTED" 10
  check "second copy ends with status 0" 0 "$?"
  check "second copy showed no window" "$before" "$(xdotool search --onlyvisible --name "Doodlix" 2>/dev/null | wc -l)"
  check_running "first copy still runs" "$first"
  stop_all
}

# The cases whose display is not 640x480 (without "case_"), and its size ("-": none).
wine_run_cases "about_1024:1024x768"
