#!/usr/bin/env bash
# Acceptance tests of the doodlix program's windows on a real X server (the private Xvfb and
# openbox of lib.sh, or no window manager with DOODLIX_TEST_WM=none): the saver's finished page equals, pixel for pixel, the simulation host's
# screenshot of the same moment; a typed character opens the about window where the formula puts
# it and it counts down; the about window's text (the desktop's baked glyphs) equals the
# simulation's (FreeType's); its keys go back to the saver or end the program; mouse moves end the
# saver and arrows do not; and "doodlix /c" stays above other windows and plays the TADA.WAV
# beside the program, as the bytes SDL's disk audio driver wrote show.
#
# Usage: tests/desktop/run_window_tests.sh [path/to/doodlix]   (default: build/release/doodlix)
# doodlix-sim is taken from beside the program. Needs what run_desktop_tests.sh needs, and
# ImageMagick's compare. Prints one line per check, then "N passed, N failed"; exits non-zero on
# any failure. DOODLIX_DESKTOP_KEEP=1 and DOODLIX_DESKTOP_CASES work as in lib.sh.

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
DESKTOP_EXTRA_TOOLS="compare od"
desktop_setup "$@"
SIM=$(dirname "$DOODLIX")/doodlix-sim
if [[ ! -x $SIM ]]; then
  echo "no doodlix-sim beside $DOODLIX (build it too)" >&2
  exit 2
fi

echo "window tests on display $DISPLAY with $DOODLIX"

ABOUT="About Doodlix'N Tavs!"
SCREEN_W=640
SCREEN_H=480
# The about window's outer size in pixels, with this program's own frame (4 px borders and a
# 20 px caption); the client inside is that less 8 x 28.
ABOUT_OUTER_W=343
ABOUT_OUTER_H=371

# Starts the saver with the mouse parked and waits for its full-screen window; the pid is in
# STARTED. Status 1 (after a failed check) when no window comes.
start_saver() {
  xdotool mousemove 320 240
  # shellcheck disable=SC2119  # the saver: no arguments
  start_doodlix
  if ! wait_geometry "$STARTED" "0,0 ${SCREEN_W}x${SCREEN_H}" 5 >/dev/null; then
    fail "$1: saver window" "no full-screen window within 5 s"
    return 1
  fi
  wait_saver_ready || { fail "$1: saver ready" "it did not paint and take the input"; return 1; }
}

# Ends the saver with a typed character and waits for the about window; its id is in ABOUT_ID.
open_about() {
  xdotool key a
  if ! ABOUT_ID=$(wait_title "$ABOUT" 5); then
    fail "$1: about window after a typed character" "none within 5 s"
    return 1
  fi
}

# ---- Cases

# The saver's first page, finished (175 stamps, the last at 17.5 s) and held still for the 5 s
# pause, against doodlix-sim's screenshot at 19 s. Once the trace has the 175th stamp the shot
# is retaken until it matches or the trace shows the pause over (the screen cleared): only the
# finished page can match, since every stamp changes it. The cursor cannot be in the
# shot: the saver hides it (checked through XFixes at the moment of the shot), and the X server
# never puts its cursor into the pixels GetImage reads (import -window root reads those).
case_page_matches_simulation() {
  printf 'start\nwait 19000\npng page\n' >"$WORK/page.scenario"
  if ! "$SIM" "$WORK/page.scenario" --png-dir "$WORK/sim" --trace "$WORK/page.trace" 2>"$WORK/sim.err"; then
    fail "simulation screenshot of the page" "doodlix-sim failed: $(cat "$WORK/sim.err")"
    return
  fi
  start_saver "page" || return
  local pid=$STARTED ae="" shots=0 cursor="" last
  if ! last=$(wait_trace -n 175 "$TRACE" 40 blit dst=frmDoodlix); then
    fail "the page's 175 stamps traced" "only $(grep -c '"ev":"blit"' "$TRACE") in 40 s"
    return
  fi
  page_shot() {
    cursor=$("$WORK/x_probe" cursor | grep -o 'opaque=[0-9]*')
    import -silent -window root "$WORK/real-page.png" 2>/dev/null
    note_shot "$pid" real-page
    shots=$((shots + 1))
    ae=$(compare -metric AE "$WORK/real-page.png" "$WORK/sim/page.png" "$WORK/page-diff.png" 2>&1)
    [[ $ae == 0 ]] || trace_count "$TRACE" "$(grep -nF -- "$last" "$TRACE" | cut -d: -f1)" 1 cls
  }
  wait_for 10 page_shot
  check "finished page equals the simulation's, pixel for pixel (differing pixels; $shots shots)" 0 "$ae"
  check "cursor hidden when the page was shot" "opaque=0" "$cursor"
  if [[ $ae == 0 ]]; then
    # A second of the 5 s pause after the last stamp, the time this check is about.
    wait_program_at "$pid" $(( $(record_t "$last") + 1000 ))
    import -silent -window root "$WORK/real-page-later.png" 2>/dev/null
    check "page still shown a second later (the pause)" 0 \
      "$(compare -metric AE "$WORK/real-page-later.png" "$WORK/sim/page.png" null: 2>&1)"
  fi
  if runs "$pid"; then pass "saver still running after its first page"; else
    fail "saver still running after its first page" "it ended"; fi
}

# A typed character: the saver's window goes and the about window comes, titled, its frame's
# corner where the program puts it (centred across, a quarter of the free height from the top),
# counting down; Ctrl+Shift+R brings the saver back, and Ctrl+Shift+Q ends the program.
# openbox draws its own frame, not ours: the frame's corner is the client's corner less the
# frame extents the window manager publishes (_NET_FRAME_EXTENTS), and the client is the outer
# size less our frame. Without a window manager there is no frame, and the client's corner is
# where the frame's would be.
case_about_window() {
  start_saver "about" || return
  local pid=$STARTED
  local mark
  mark=$(trace_lines "$TRACE")
  open_about "about" || return
  pass "typed character opens \"$ABOUT\""
  check "saver window gone once the about window is up" 1 "$(windows_of "$pid" | wc -l)"
  local geo cx cy cw ch
  geo=$(window_geometry "$ABOUT_ID")
  IFS=', x' read -r cx cy cw ch <<<"${geo/ /,}"
  check "about client size (outer size less our frame)" \
    "$((ABOUT_OUTER_W - 8))x$((ABOUT_OUTER_H - 28))" "${cw}x${ch}"
  check_frame_corner "about window's frame corner at ($(( (SCREEN_W - ABOUT_OUTER_W) / 2 )), $(( (SCREEN_H - ABOUT_OUTER_H) / 4 ))): (W-w)/2 across, (H-h)/4 down" \
    "$ABOUT_ID" $(( (SCREEN_W - ABOUT_OUTER_W) / 2 )) $(( (SCREEN_H - ABOUT_OUTER_H) / 4 ))

  # The counter (txtCounter) is 25 x 19 px at (129, 317) in the client; the emblem animates
  # elsewhere, so only the counter's own pixels are compared. It is blank until the first second
  # has passed, and then set once a second of the program's clock (its text records).
  local area="25x19+$((cx + 129))+$((cy + 317))" counter="$((cx + 129)) $((cy + 317)) 25 19" green1 green2
  local first second
  first=$(wait_trace -f "$mark" "$TRACE" 5 text control=txtCounter)
  green1=$(wait_pixels "$counter" green ">" 0 3)
  import -silent -window root -crop "$area" +repage "$WORK/counter-1.png" 2>/dev/null
  second=$(wait_trace -f "$mark" -n 2 "$TRACE" 5 text control=txtCounter)
  counter_changed() {
    import -silent -window root -crop "$area" +repage "$WORK/counter-2.png" 2>/dev/null
    diff=$(compare -metric AE "$WORK/counter-1.png" "$WORK/counter-2.png" null: 2>&1)
    [[ $diff =~ ^[0-9]+$ ]] && ((diff > 0))
  }
  local diff="" gap=$(( $(record_t "$second") - $(record_t "$first") ))
  wait_for 3 counter_changed
  green2=$(region_field $counter green)
  if [[ $diff =~ ^[0-9]+$ ]] && ((diff > 0 && gap <= 2500)); then pass "counter changes within 2.5 s"; else
    fail "counter changes within 2.5 s" "expected differing pixels in the counter area, got '$diff', $gap ms apart by the program's clock"; fi
  if ((${green1:-0} > 0 && ${green2:-0} > 0)); then pass "counter shows green digits"; else
    fail "counter shows green digits" "expected green pixels in both shots, got ${green1:-none} and ${green2:-none}"; fi

  # No click first: the keys go where the window manager (or, without one, the program) put the
  # focus, as a user's would.
  mark=$(trace_lines "$TRACE")
  xdotool key ctrl+shift+r
  if wait_geometry "$pid" "0,0 ${SCREEN_W}x${SCREEN_H}" 3 >/dev/null; then
    pass "Ctrl+Shift+R brings the full-screen saver back"
  else
    fail "Ctrl+Shift+R brings the full-screen saver back" "windows of the program: $(windows_of "$pid" | tr '\n' ' ')"
  fi
  if wait_title_gone "$ABOUT" 2; then pass "about window gone after Ctrl+Shift+R"; else
    fail "about window gone after Ctrl+Shift+R" "still there"; fi
  wait_cursor hidden 3
  check "cursor hidden again over the saver" "opaque=0" "$("$WORK/x_probe" cursor | grep -o 'opaque=[0-9]*')"

  wait_saver_ready "$TRACE" "$mark" || fail "saver back: ready" "it did not paint and take the input"
  open_about "about, second time" || return
  xdotool key ctrl+shift+q
  wait_exit "$pid" 3
  check "Ctrl+Shift+Q on the about window ends the program with status 0" 0 "$?"
  check "no window left after Ctrl+Shift+Q" "" "$(titled_windows | grep -F "$ABOUT")"
}

# Enter on the about window presses its OK button, which ends the program.
case_enter_ends() {
  start_saver "enter" || return
  local pid=$STARTED
  open_about "enter" || return
  xdotool key Return
  wait_exit "$pid" 3
  check "Enter on the about window ends the program with status 0" 0 "$?"
}

# The about window's text on the real screen, drawn from the glyphs baked into the program,
# against the simulation's, drawn by FreeType: the three labels (left of the animated emblem) and
# the OK button's box, each cut from its window's client area (the desktop's frame is openbox's,
# the simulation's is its own: 4 px borders and a 24 px caption above the client).
case_about_text_matches_simulation() {
  printf 'screen %s %s\nstart /c\nwait 1500\npng about\n' "$SCREEN_W" "$SCREEN_H" >"$WORK/about.scenario"
  if ! "$SIM" "$WORK/about.scenario" --png-dir "$WORK/sim" --trace "$WORK/about.trace" 2>"$WORK/sim.err"; then
    fail "simulation screenshot of the about window" "doodlix-sim failed: $(cat "$WORK/sim.err")"
    return
  fi
  local sim_x=$(( (SCREEN_W - ABOUT_OUTER_W) / 2 + 4 )) sim_y=$(( (SCREEN_H - ABOUT_OUTER_H) / 4 + 24 ))
  start_about "text: about window of doodlix /c" 5 start_doodlix /c || return
  local pid=$ABOUT_PID id=$STARTED_ABOUT
  local geo cx cy
  geo=$(window_geometry "$id")
  IFS=', x' read -r cx cy _ _ <<<"${geo/ /,}"
  wait_trace "$TRACE" 5 paint form=frmAboutDoodlix >/dev/null
  local part name area ae shots
  for part in "labels 250x60+0+0" "ok-button 129x42+186+173"; do
    read -r name area <<<"$part"
    local size=${area%%+*} offset=${area#*+}
    local ox=${offset%+*} oy=${offset#*+}
    convert "$WORK/sim/about.png" -crop "$size+$((sim_x + ox))+$((sim_y + oy))" +repage \
      "$WORK/sim-about-$name.png"
    ae="" shots=0
    # Retaken for a moment: what the trace says was painted may not be on the screen yet.
    text_shot() {
      import -silent -window root -crop "$size+$((cx + ox))+$((cy + oy))" +repage \
        "$WORK/real-about-$name.png" 2>/dev/null
      note_shot "$pid" "real-about-$name" "$size+$((sim_x + ox))+$((sim_y + oy))"
      shots=$((shots + 1))
      ae=$(compare -metric AE "$WORK/real-about-$name.png" "$WORK/sim-about-$name.png" \
        "$WORK/about-$name-diff.png" 2>&1)
      [[ $ae == 0 ]]
    }
    wait_for 5 text_shot
    check "text: the about window's $name, pixel for pixel the simulation's (differing pixels; $shots shots)" 0 "$ae"
  done
  kill_own TERM "$pid"
  wait_exit "$pid" 3
}

# Mouse moves between two clearings end the saver (the 9th does); arrows never do.
case_saver_ends_or_stays() {
  local row input count expect
  local rows=("moves 10 ends" "key Left stays" "key Down stays")
  for row in "${rows[@]}"; do
    read -r input count expect <<<"$row"
    start_saver "$input $count" || continue
    local pid=$STARTED
    if [[ $input == moves ]]; then
      for ((i = 1; i <= count; i++)); do xdotool mousemove $((100 + 30 * i)) $((100 + 20 * i)); done
    else
      xdotool key "$count"
    fi
    local seen=stays
    if [[ $expect == ends ]]; then
      wait_title "$ABOUT" 5 >/dev/null && seen=ends
    else
      wait_program_ms "$TRACE" 1000  # staying, over a second of the program's time
      wait_title "$ABOUT" 0 >/dev/null && seen=ends
      wait_geometry "$pid" "0,0 ${SCREEN_W}x${SCREEN_H}" 0 >/dev/null || seen="saver window gone"
    fi
    check "$input $count: the saver $expect" "$expect" "$seen"
    stop_all
  done
}

# "doodlix /c" run from a folder without TADA.WAV plays the one beside the program (a copy of the
# program in a folder with the sound), and its shortened about window is topmost: above an
# ordinary window opened and activated after it, by the stacking order (the window manager's, or
# the X server's without one) and by what the screen shows where the about window is.
case_configure_topmost_and_sound() {
  local exe_dir="$WORK/exe" cwd="$WORK/elsewhere"
  mkdir -p "$exe_dir" "$cwd"
  cp "$DOODLIX" "$exe_dir/doodlix"
  make_wav "$exe_dir/TADA.WAV" 4000
  tail -c 4000 "$exe_dir/TADA.WAV" >"$WORK/tada.samples"
  (cd "$cwd" && SDL_DISKAUDIOFILE="$WORK/played.raw" exec "$exe_dir/doodlix" /c \
    >>"$WORK/doodlix.out" 2>>"$WORK/doodlix.err") &
  local pid=$!
  PIDS+=("$pid")
  local about
  if ! about=$(wait_title "$ABOUT" 5); then
    fail "configure: about window" "none within 5 s"
    return
  fi
  check_match "configure: about window has _NET_WM_STATE_ABOVE" '_NET_WM_STATE_ABOVE' \
    "$(xprop -id "$about" _NET_WM_STATE)"

  "$WORK/x_probe" cover &
  PIDS+=("$!")
  local cover=""
  if ! cover=$(wait_named probe-cover 5); then
    fail "configure: a cover window to stack against" "the probe's window did not come up"
  else
    if have_wm; then
      activate "$cover"
    else
      # Nobody else gives it the focus: it takes it, as a program does on a bare X server.
      xdotool windowfocus --sync "$cover" 2>/dev/null
    fi
    has_focus() { [[ "$(focused_window)" == "$((cover))" ]]; }
    wait_for 3 has_focus
    check "configure: the cover window has the focus" "$((cover))" "$(focused_window)"
    local order=""
    stacking() {
      local w
      order=""
      for w in $(stacked_windows); do
        ((w == about)) && order+="${order:+ }about"
        ((w == cover)) && order+="${order:+ }cover"
      done
      [[ $order == "cover about" ]]
    }
    wait_for 3 stacking
    check "configure: stacked above the activated cover window (bottom to top)" "cover about" "$order"
    local geo cx cy cw ch
    geo=$(window_geometry "$about")
    IFS=', x' read -r cx cy cw ch <<<"${geo/ /,}"
    check "configure: none of the cover's green shows through the about window" 0 \
      "$(wait_pixels "$cx $cy $cw $ch" green == 0 3)"
    local around
    around=$(region_field 0 0 "$SCREEN_W" "$SCREEN_H" green)
    if ((around > 0)); then pass "configure: the cover is shown around it"; else
      fail "configure: the cover is shown around it" "no green on the screen"; fi
  fi

  # Half a second of sound; the disk driver writes it out at the sound's own pace.
  local found=0
  samples_played() {
    [[ -f "$WORK/played.raw" ]] &&
      grep -qF -- "$(hex_bytes "$WORK/tada.samples")" <<<"$(hex_bytes "$WORK/played.raw")"
  }
  wait_for 6 samples_played && found=1
  local bytes=0
  [[ -f "$WORK/played.raw" ]] && bytes=$(stat -c %s "$WORK/played.raw")
  check "configure: the audio SDL produced holds TADA.WAV's samples, in order ($bytes bytes written)" 1 "$found"
  kill_own TERM "$pid"
  wait_exit "$pid" 3
  check "configure: ends on SIGTERM with status 0" 0 "$?"
}

desktop_run_cases
