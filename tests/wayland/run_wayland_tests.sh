#!/usr/bin/env bash
# Acceptance tests of doodlix on a real Wayland compositor: Debian's sway, headless, as an
# unprivileged user, one compositor per case, the cases side by side. The saver's finished page
# (grim's screenshot) equals doodlix-sim's pixel for pixel, on one output, on two outputs of
# different sizes, and on an output of scale 2 (each design pixel 2 x 2); an output added while it
# runs is covered, and one taken away dropped, the page on the output left equal to the replay of
# the run's record (sway nested in another, whose windows its outputs are); typed keys and a burst
# of mouse moves end the saver, and the about window's text equals the simulation's; Ctrl+Shift+Q
# ends the program; an ordinary window started over
# the saver gets neither a key nor the top; killed, it leaves no lock and no surface; a second
# copy ends quietly; its trace equals the simulation's for the same input, and its record replays
# to its trace. On weston (xdg-shell
# only) the about window opens, and the full-screen saver ends the moment another client takes the
# keyboard (weston on its X11 backend in an Xvfb, for a seat).
#
# Usage: tests/wayland/run_wayland_tests.sh [path/to/doodlix]   (default: build/release/doodlix)
# doodlix-sim and tests/wayland/wl-test-input are taken from beside the program. Prints one line
# per check, then "N passed, N failed"; exits non-zero on any failure. DOODLIX_WAYLAND_KEEP=1 keeps
# the work folder; DOODLIX_WAYLAND_CASES="page scale" runs only those cases.

# shellcheck source=tests/wayland/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_setup "$@"
echo "Wayland tests with $DOODLIX in $WORK"

ABOUT="About Doodlix'N Tavs!"

# ---- Cases, each in a compositor of its own

# The first page at 640 x 480, finished (the last stamp at 17.5 s) and held for the 5 s pause,
# against the simulation's screenshot at 19 s; then a typed character opens the about window, and
# Ctrl+Shift+Q ends the program with status 0 and the lock free.
case_page() {
  compositor_start page 1 "output HEADLESS-1 mode 640x480 position 0 0" || { fail "page: sway" "no compositor"; return; }
  sim_png page "$(printf 'start\nwait 19000\npng page')"
  input_start || { fail "page: test input" "no seat devices"; return; }
  doodlix_start
  wait_trace '"ev":"show","form":"frmDoodlix"' 10 || { fail "page: saver shown" "no show in the trace"; return; }
  wait_stamps_of page 40 || { fail "page: stamped" "fewer stamps than the simulation's page within 40 s"; return; }
  read -r ae shots < <(match_shot "$C_DIR/sim/page.png" 12)
  check "page: finished page equals the simulation's, pixel for pixel ($shots shots)" 0 "$ae"
  input keys a
  if wait_trace '"ev":"load","form":"frmAboutDoodlix"' 5; then pass "page: a typed character opens the about window"
  else fail "page: a typed character opens the about window" "no load of frmAboutDoodlix"; fi
  input keys ctrl+shift+q
  if wait_for 5 gone "$D_PID"; then
    wait "$D_PID"
    check "page: Ctrl+Shift+Q ends the program with status 0" 0 $?
  else
    fail "page: Ctrl+Shift+Q ends the program" "still running after 5 s"
  fi
  if lock_free; then pass "page: the lock is free once it ended"; else fail "page: the lock is free" "still held"; fi
  check "page: nothing on stderr" "" "$(cat "$C_DIR/doodlix.err")"
}

# Two outputs of different sizes side by side: one saver over their union (480 x 240), its first
# page (done at 7.7 s, then a 5 s pause) against the simulation's at 10 s.
case_two_outputs() {
  compositor_start two 2 "$(printf 'output HEADLESS-1 mode 320x240 position 0 0\noutput HEADLESS-2 mode 160x240 position 320 0')" ||
    { fail "two outputs: sway" "no compositor"; return; }
  sim_png two "$(printf 'screen 480 240\nstart\nwait 10000\npng two')"
  doodlix_start
  wait_trace '"ev":"show","form":"frmDoodlix"' 10 || { fail "two outputs: saver shown" "no show in the trace"; return; }
  wait_stamps_of two 30 || { fail "two outputs: stamped" "fewer stamps than the simulation's page within 30 s"; return; }
  read -r ae shots < <(match_shot "$C_DIR/sim/two.png" 10)
  check "two outputs: the page over both equals the simulation's at 480x240 ($shots shots)" 0 "$ae"
}

# An output of scale 2 (640 x 480 pixels, 320 x 240 logical): every design pixel is 2 x 2 pixels
# of the screenshot, which equals the simulation's 320 x 240 page doubled.
case_scale() {
  compositor_start scale 1 "output HEADLESS-1 mode 640x480 position 0 0 scale 2" ||
    { fail "scale 2: sway" "no compositor"; return; }
  sim_png scale "$(printf 'screen 320 240\nstart\nwait 7500\npng scale')"
  convert "$C_DIR/sim/scale.png" -scale 200% "$C_DIR/sim/scale2.png"
  doodlix_start
  wait_trace '"ev":"show","form":"frmDoodlix"' 10 || { fail "scale 2: saver shown" "no show in the trace"; return; }
  wait_stamps_of scale 30 || { fail "scale 2: stamped" "fewer stamps than the simulation's page within 30 s"; return; }
  read -r ae shots < <(match_shot "$C_DIR/sim/scale2.png" 10)
  check "scale 2: the page equals the simulation's, each pixel doubled ($shots shots)" 0 "$ae"
}

# An output added while the saver runs: covered at once (no pixel of the desktop's background on
# it), and the saver stamps onto it (a stamp traced right of the first output).
case_output_added() {
  compositor_start added 1 "$(printf 'output HEADLESS-1 mode 320x240 position 0 0\noutput HEADLESS-2 mode 160x240 position 320 0')" ||
    { fail "output added: sway" "no compositor"; return; }
  shot desktop -o HEADLESS-1
  local bg
  bg=$(convert "$C_DIR/desktop.png" -format '%[hex:p{0,0}]' info:)
  doodlix_start
  wait_trace '"ev":"blit"' 10 || { fail "output added: saver stamping" "no stamp traced"; return; }
  in_session swaymsg create_output >/dev/null
  local t0=$EPOCHREALTIME covered=""
  covered_new() {
    shot added -o HEADLESS-2 && ! convert "$C_DIR/added.png" -format %c histogram:info:- | grep -qi "#$bg"
  }
  if wait_for 5 covered_new; then
    covered=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')
    pass "output added: covered (within ${covered} ms of asking for it, screenshots included)"
  else
    fail "output added: covered" "the new output still shows the desktop after 5 s"
  fi
  right_stamp() { awk -F'"x":' '/"ev":"blit"/ { split($2, v, ","); if (v[1] + 0 >= 320) found = 1 } END { exit !found }' "$C_RUN/trace"; }
  if wait_for 15 right_stamp; then pass "output added: the saver stamps onto it"
  else fail "output added: the saver stamps onto it" "no stamp at x >= 320 within 15 s"; fi
}

# An output taken away while the saver runs (the output at the origin, of a sway nested in another
# so that closing its outer window unplugs it): the saver's surface on it goes, the screen the
# program sees shrinks to the output left, with its (0, 0) moved there, the program goes on, and
# the page it finishes there equals doodlix-sim's replay of the run's own record, pixel for pixel.
case_output_removed() {
  nested_start removed 2 "$(printf 'output WL-1 mode 160x240 position 0 0\noutput WL-2 mode 320x240 position 160 0')" ||
    { fail "output removed: nested sway" "no compositor"; return; }
  rm -f "$C_RUN/trace" "$C_RUN/record"
  run_bg "$C_DIR/doodlix.out" "$C_DIR/doodlix.err" env WAYLAND_DEBUG=1 DOODLIX_TRACE="$C_RUN/trace" \
    DOODLIX_RECORD="$C_RUN/record" "$WORK/bin/doodlix"
  D_PID=$STARTED
  # Both outputs drawn on: a stamp on the second one.
  right_stamp() { [[ -f $C_RUN/trace ]] && awk -F'"x":' '/"ev":"blit"/ { split($2, v, ","); if (v[1] + 0 >= 160) found = 1 } END { exit !found }' "$C_RUN/trace"; }
  wait_for 15 right_stamp || { fail "output removed: saver stamping on both" "no stamp at x >= 160 within 15 s"; return; }
  unplug WL-1
  wait_for 10 outputs_are 1 || { fail "output removed: WL-1 unplugged" "sway still has two outputs"; return; }
  if wait_for 10 grep -q '^input screen-changed' "$C_RUN/record"; then pass "output removed: the program hears of it"
  else fail "output removed: the program hears of it" "no screen change recorded within 10 s"; return; fi
  check "output removed: the screen it sees is the output left" "screen 320 240" "$(grep '^screen' "$C_RUN/record" | tail -n 1)"
  # The page at the new size finished: the pause after it (its records after the change).
  local from pause_t="" n=0 kept=()
  from=$(wc -l <"$C_RUN/trace")
  pause_at() { awk -v from="$from" 'NR > from && /"name":"tmrPause","enabled":true/ { sub(/^\{"t":/, ""); sub(/,.*/, ""); print; exit }' "$C_RUN/trace"; }
  paused() { [[ -n $(pause_at) ]]; }
  wait_for 20 paused || { fail "output removed: a page finished on the output left" "no pause within 20 s"; return; }
  pause_t=$(pause_at)
  # Screenshots through the pause, each kept only if the next page had not begun once it was taken.
  next_page() { awk -v from="$from" 'NR > from && /"name":"tmrPause","enabled":false/ { found = 1 } END { exit !found }' "$C_RUN/trace"; }
  while ((n < 8)) && ! next_page; do
    n=$((n + 1))
    shot "pause-$n" && ! next_page && kept+=("$C_DIR/pause-$n.png")
    sleep 0.2
  done
  if runs "$D_PID"; then pass "output removed: the program goes on"
  else fail "output removed: the program goes on" "it ended"; fi
  kill_own TERM "$D_PID"
  if wait_for 5 gone "$D_PID"; then
    wait "$D_PID"
    check "output removed: ended by SIGTERM with status 0" 0 $?
  else
    fail "output removed: ends on SIGTERM" "still running"
  fi
  check "output removed: nothing on stderr but libwayland's log" "" "$(grep -v '^\[' "$C_DIR/doodlix.err" | head -n 3)"
  # The layer surface on the unplugged output, destroyed once its global went: the wl_output bound to
  # that global, the layer surface made on it, its destroy request after the removal.
  local gone_surface
  gone_surface=$(awk -v global="$(sed -n 's/.*wl_registry@[0-9]*\.global_remove(\([0-9]*\)).*/\1/p' "$C_DIR/doodlix.err" | head -n 1)" '
    !removed && / -> wl_registry@[0-9]+\.bind\(/ && index($0, "bind(" global ", \"wl_output\"") { match($0, /@[0-9]+\)$/); out = "wl_output" substr($0, RSTART, RLENGTH - 1) }
    !removed && out != "" && /get_layer_surface\(/ && index($0, out ",") { match($0, /new id zwlr_layer_surface_v1@[0-9]+/); layer = substr($0, RSTART + 7, RLENGTH - 7) }
    /wl_registry@[0-9]+\.global_remove\(/ && index($0, "global_remove(" global ")") { removed = 1 }
    removed && layer != "" && index($0, " -> " layer ".destroy()") { print "destroyed"; exit }' "$C_DIR/doodlix.err")
  check "output removed: the saver's surface on it is destroyed" destroyed "$gone_surface"
  "$SIM" --replay "$C_RUN/record" --png-dir "$C_DIR/sim" --png "removed@$((pause_t + 1000))" >/dev/null 2>"$C_DIR/replay.err"
  local equal=0 png
  for png in "${kept[@]}"; do
    [[ $(compare -metric AE "$png" "$C_DIR/sim/removed.png" null: 2>&1) == 0 ]] && equal=$((equal + 1))
  done
  check "output removed: the page on the output left equals the replay's at 320x240 (of ${#kept[@]} shots in the pause)" \
    yes "$( ((equal > 0)) && echo yes || echo "no: $(cat "$C_DIR/replay.err")")"
}

# The saver among other clients and its ends: a burst of mouse moves from a pointer plugged in while
# it runs ends it; an ordinary window
# mapped over it gets no key and stays below it; killed, it leaves the lock free and its surface
# gone; a second copy ends at once and quietly.
case_neighbours() {
  compositor_start neighbours 1 "output HEADLESS-1 mode 320x240 position 0 0" ||
    { fail "neighbours: sway" "no compositor"; return; }
  # The seat has neither keyboard nor pointer until the saver runs: they come as devices plugged in.
  doodlix_start
  wait_trace '"ev":"blit"' 10 || { fail "neighbours: saver stamping" "no stamp traced"; return; }
  input_start || { fail "neighbours: test input" "no seat devices"; return; }
  input moves 12
  if wait_trace '"ev":"load","form":"frmAboutDoodlix"' 5; then pass "neighbours: a burst of mouse moves ends the saver"
  else fail "neighbours: a burst of mouse moves ends the saver" "no about window"; fi
  kill_own TERM "$D_PID"
  wait_for 5 gone "$D_PID" || fail "neighbours: SIGTERM ends it" "still running"
  # The desktop as it is without the program, the mouse where the moves left it (the compositor
  # draws its cursor into the screenshots).
  shot desktop

  doodlix_start
  wait_trace '"ev":"blit"' 10 || { fail "neighbours: saver again" "no stamp traced"; return; }
  run_bg "$C_DIR/other.out" "$C_DIR/other.err" "$WORK/bin/wl-test-input" window Other
  local other=$STARTED
  other_mapped() { in_session swaymsg -t get_tree -r | jq -e '.. | objects | select(.name? == "Other" and .visible == true)' >/dev/null; }
  wait_for 5 other_mapped || fail "neighbours: the other window mapped" "not in the tree"
  shot over
  local seen
  seen=$(convert "$C_DIR/over.png" -format %c histogram:info:- | grep -ci '#A1B2C3')
  check "neighbours: the saver stays above a window mapped over it (its pixels on screen)" 0 "$seen"
  input keys b
  wait_trace '"ev":"load","form":"frmAboutDoodlix"' 5 || fail "neighbours: the key reached the saver" "no about window"
  check "neighbours: the other window got no key while the saver was up" "" \
    "$(grep -E '^key' "$C_DIR/other.out" | head -n 1)"
  kill_own TERM "$other"

  kill_own KILL "$D_PID"; wait "$D_PID" 2>/dev/null
  if wait_for 5 lock_free; then pass "neighbours: killed, it leaves the lock free"; else fail "neighbours: killed, the lock" "still held"; fi
  desktop_back() { shot after && [[ $(compare -metric AE "$C_DIR/after.png" "$C_DIR/desktop.png" null: 2>&1) == 0 ]]; }
  if wait_for 5 desktop_back; then pass "neighbours: killed, its surfaces are gone (the desktop shows again)"
  else fail "neighbours: killed, its surfaces are gone" "the screen is not the desktop's"; fi

  doodlix_start
  local first=$D_PID
  wait_trace '"ev":"show"' 10 || { fail "neighbours: first copy" "not shown"; return; }
  mv "$C_RUN/trace" "$C_DIR/first.trace"
  doodlix_start
  if wait_for 5 gone "$D_PID"; then
    wait "$D_PID"
    check "neighbours: a second copy ends with status 0" 0 $?
    check "neighbours: a second copy says nothing" "" "$(cat "$C_DIR/doodlix.err")"
  else
    fail "neighbours: a second copy ends" "still running after 5 s"
  fi
  runs "$first" && pass "neighbours: the first copy goes on" || fail "neighbours: the first copy goes on" "it ended"
  kill_own TERM "$first"
}

# The trace of a run equals the simulation's for the same input, less the times and the timer's
# own records (how many ticks fit in the real seconds is the clock's business): the saver, a
# typed character, the about window, Ctrl+Shift+Q. And "doodlix /c": its text (the baked glyphs)
# equals the simulation's (FreeType's), cut from the window's client area.
case_trace_and_about() {
  compositor_start trace 1 "output HEADLESS-1 mode 640x480 position 0 0" ||
    { fail "trace: sway" "no compositor"; return; }
  input_start || { fail "trace: test input" "no seat devices"; return; }
  doodlix_start
  wait_trace '"ev":"blit"' 10 || { fail "trace: saver stamping" "no stamp traced"; return; }
  input keys a
  # Painted, so that the next key cannot come before its first paint (the simulation's comes 500 ms later).
  wait_trace '"ev":"paint","form":"frmAboutDoodlix"' 5 || { fail "trace: about window" "not painted"; return; }
  input keys ctrl+shift+q
  wait_for 5 gone "$D_PID" || { fail "trace: Ctrl+Shift+Q" "still running"; return; }
  # The run's record, replayed in the simulation, gives the run's own trace, times included.
  if "$SIM" --replay "$C_RUN/record" --trace "$C_DIR/replay.trace" >/dev/null 2>"$C_DIR/replay.err" &&
    cmp -s "$C_RUN/trace" "$C_DIR/replay.trace"; then
    pass "trace: the run's record replays to its trace, record for record ($(wc -l <"$C_RUN/trace") records)"
  else
    fail "trace: the run's record replays to its trace" \
      "$(head -c 300 "$C_DIR/replay.err") $(diff "$C_RUN/trace" "$C_DIR/replay.trace" 2>&1 | head -n 3 | tr '\n' ' ')"
  fi
  printf 'start\nwait 1000\nkey a\nwait 500\nkey ctrl+shift+q\n' >"$C_DIR/trace.scenario"
  "$SIM" "$C_DIR/trace.scenario" --trace "$C_DIR/sim.trace" >/dev/null
  # Left out: the times, the scenario's own lines, the stamps (how many fit is the clock's
  # business), and the records of the about window's timers (the cursor's every 200 ms, the
  # countdown's every second), whose number is too.
  untimed() {
    grep -Ev '"ev":"(tick|picture|blit|input)"' "$1" | sed -E 's/^\{"t":[0-9]+,/{/' | perl -0pe '
      s/\{"ev":"pointer","value":0\}\n\{"ev":"ShowCursor","show":true,"count":3\}\n\{"ev":"ShowCursor","show":false,"count":2\}\n\{"ev":"timer","name":"tmrCursor","enabled":true,"interval":200\}\n//g;
      s/\{"ev":"timer","name":"tmrEnd"[^\n]*\n(\{"ev":"text","control":"txt(Counter|Seconds)"[^\n]*\n)*//g'
  }
  untimed "$C_RUN/trace" >"$C_DIR/real.untimed"
  untimed "$C_DIR/sim.trace" >"$C_DIR/sim.untimed"
  if diff -u "$C_DIR/sim.untimed" "$C_DIR/real.untimed" >"$C_DIR/trace.diff"; then
    pass "trace: equals the simulation's for the same input ($(wc -l <"$C_DIR/real.untimed") records)"
  else
    fail "trace: equals the simulation's" "differs (see $C_DIR/trace.diff): $(grep -m 3 '^[-+][^-+]' "$C_DIR/trace.diff" | tr '\n' ' ')"
  fi

  sim_png about "$(printf 'start /c\nwait 1500\npng about')"
  doodlix_start /c
  about_rect() { in_session swaymsg -t get_tree -r | jq -er --arg t "$ABOUT" \
    '.. | objects | select(.name? == $t and .visible == true) | .rect | "\(.x) \(.y) \(.width) \(.height)"'; }
  local rect="" cx cy cw ch
  wait_for 5 about_rect >/dev/null && rect=$(about_rect)
  if [[ -z $rect ]]; then fail "about: window of doodlix /c" "not in the tree"; return; fi
  read -r cx cy cw ch <<<"$rect"
  check "about: its client area is configure mode's 335x316" "335x316" "${cw}x${ch}"
  # The simulation's window: its frame's corner where the program puts it, 4 px borders and a
  # 24 px caption above the client.
  local sim_x=$(((640 - 343) / 2 + 4)) sim_y=$(((480 - 371) / 4 + 24)) part name area
  for part in "labels 250x60+0+0" "ok-button 129x42+186+173"; do
    read -r name area <<<"$part"
    local size=${area%%+*} offset=${area#*+}
    local ox=${offset%+*} oy=${offset#*+}
    convert "$C_DIR/sim/about.png" -crop "$size+$((sim_x + ox))+$((sim_y + oy))" +repage "$C_DIR/sim/about-$name.png"
    read -r ae shots < <(match_shot "$C_DIR/sim/about-$name.png" 5 -g "$((cx + ox)),$((cy + oy)) ${size}")
    check "about: its $name equal the simulation's ($shots shots)" 0 "$ae"
  done
  kill_own TERM "$D_PID"
}

# weston, whose headless compositor offers xdg-shell alone: "doodlix /c" opens its about window as
# usual, and the saver runs as full-screen windows after saying once that the compositor does not
# let it hold the screen. (Debian's weston 10 headless has no seat: losing the keyboard is played
# on its X11 backend, case_weston_focus.)
case_weston() {
  if ! command -v weston >/dev/null; then
    fail "weston: compositor" "weston not installed"
    return
  fi
  weston_start weston || { fail "weston: compositor" "no socket within 15 s"; return; }
  start_about "weston: doodlix /c shows its about window" 10 doodlix_start /c &&
    pass "weston: doodlix /c shows its about window"
  kill_own TERM "$D_PID"
  if wait_for 5 gone "$D_PID"; then
    wait "$D_PID"
    check "weston: /c ended by SIGTERM with status 0" 0 $?
  else
    fail "weston: /c ends on SIGTERM" "still running"
  fi
  doodlix_start
  if wait_trace '"ev":"blit"' 10; then pass "weston: the saver stamps without layer-shell"
  else fail "weston: the saver stamps without layer-shell" "no stamp traced: $(head -c 300 "$C_DIR/doodlix.err")"; fi
  check "weston: one line on stderr says the compositor cannot let it hold the screen" \
    "1 1" "$(wc -l <"$C_DIR/doodlix.err") $(grep -c 'does not let a screen saver hold the screen' "$C_DIR/doodlix.err")"
  kill_own TERM "$D_PID"
}

# What the saver sends the compositor, from libwayland's own log (WAYLAND_DEBUG): after the first
# full frame each tick damages just its 34 x 34 stamp, and no buffer is attached again before the
# compositor has released it (so none was written while the compositor held it).
case_buffers() {
  compositor_start buffers 1 "output HEADLESS-1 mode 640x480 position 0 0" || { fail "buffers: sway" "no compositor"; return; }
  rm -f "$C_RUN/trace"
  run_bg "$C_DIR/doodlix.out" "$C_DIR/doodlix.err" env WAYLAND_DEBUG=1 DOODLIX_TRACE="$C_RUN/trace" "$WORK/bin/doodlix"
  D_PID=$STARTED
  twenty_stamps() { local n; n=$(grep -sc '"ev":"blit"' "$C_RUN/trace"); ((${n:-0} >= 20)); }
  wait_for 15 twenty_stamps || { fail "buffers: saver stamping" "fewer than 20 stamps traced"; return; }
  kill_own TERM "$D_PID"
  wait_for 5 gone "$D_PID"
  # The full frames (the first, and the first paint's black) and every other damage's size.
  local counts
  counts=$(grep -o 'wl_surface@[0-9]*\.damage_buffer([0-9-]*, [0-9-]*, [0-9]*, [0-9]*)' "$C_DIR/doodlix.err" |
    sed -E 's/.*, ([0-9]+), ([0-9]+)\)$/\1 \2/' |
    awk '$1 == 640 && $2 == 480 { full++; next } $1 <= 34 && $2 <= 34 { stamp++; next } { other++ }
      END { printf "%d %d %d", full, stamp, other }')
  local full stamp other
  read -r full stamp other <<<"$counts"
  check "buffers: damage beyond a stamp's 34x34 only in the first frames ($full full, $stamp within a stamp)" \
    "0 yes" "$other $( ((full <= 2 && stamp >= 18)) && echo yes || echo no)"
  local reused
  reused=$(awk '
    / -> wl_surface@[0-9]+\.attach\(wl_buffer@/ { match($0, /wl_buffer@[0-9]+/); b = substr($0, RSTART, RLENGTH)
      if (held[b]) bad++; held[b] = 1 }
    /wl_buffer@[0-9]+\.release\(\)/ && !/ -> / { match($0, /wl_buffer@[0-9]+/); held[substr($0, RSTART, RLENGTH)] = 0 }
    END { print bad + 0 }' "$C_DIR/doodlix.err")
  check "buffers: no buffer attached again while the compositor held it" 0 "$reused"
}

# doodlix-idle on Wayland: swayidle (through sway's idle protocol) starts the saver after the idle
# time; --stop ends swayidle. The saver it started ends by its keys.
case_idle() {
  compositor_start idle 1 "output HEADLESS-1 mode 320x240 position 0 0" || { fail "idle: sway" "no compositor"; return; }
  input_start || { fail "idle: test input" "no seat devices"; return; }
  rm -f "$C_RUN/trace"
  "${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$C_RUN" XDG_RUNTIME_DIR="$C_RUN" WAYLAND_DISPLAY="$C_DISPLAY" \
    DOODLIX_TRACE="$C_RUN/trace" "$WORK/bin/doodlix-idle" --program "$WORK/bin/doodlix" 2 >"$C_DIR/idle.out" 2>&1
  check "idle: doodlix-idle 2 starts swayidle" 0 $?
  if wait_trace '"ev":"show","form":"frmDoodlix"' 15; then pass "idle: the saver comes after 2 s without input"
  else fail "idle: the saver comes after 2 s without input" "none within 15 s: $(cat "$C_DIR/idle.out")"; fi
  local watcher
  watcher=$(sed -n 's/^pid=//p' "$C_RUN/doodlix-idle-wayland-$C_DISPLAY.state" 2>/dev/null)
  check "idle: its state names swayidle" swayidle "$(cat "/proc/${watcher:-0}/comm" 2>/dev/null)"
  "${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$C_RUN" XDG_RUNTIME_DIR="$C_RUN" WAYLAND_DISPLAY="$C_DISPLAY" \
    "$WORK/bin/doodlix-idle" --stop >>"$C_DIR/idle.out" 2>&1
  swayidle_gone() { [[ $(cat "/proc/$watcher/comm" 2>/dev/null) != swayidle ]]; }
  if [[ -n $watcher ]] && wait_for 5 swayidle_gone; then pass "idle: --stop ends swayidle"
  else fail "idle: --stop ends swayidle" "still running"; fi
  input keys a
  wait_trace '"ev":"load","form":"frmAboutDoodlix"' 5 && input keys ctrl+shift+q
  if wait_trace '"ev":"end"' 5; then pass "idle: the saver it started ends by its keys"
  else fail "idle: the saver it started ends by its keys" "no end traced"; fi
}

# weston with a seat (its X11 backend, fed by an Xvfb of its own) and two outputs, where the saver
# is a full-screen toplevel on each: it covers both, outlives the keyboard moving from its first
# window to its second, ends the moment another client takes the keyboard, and a key typed then
# reaches that client, no longer behind the saver.
case_weston_focus() {
  weston_x11_start focus || { fail "weston focus: compositor" "no socket or no second output within 15 s"; return; }
  desktop_up() { x_shot desktop && [[ $(convert "$C_DIR/desktop.png" -format %k info:) -gt 1 ]]; }
  wait_for 10 desktop_up || { fail "weston focus: desktop drawn" "weston's windows show one colour"; return; }
  local bg
  bg=$(convert "$C_DIR/desktop.png" -format %c histogram:info:- | sort -rn | head -n 1 | grep -o '#[0-9A-F]\{6\}')
  rm -f "$C_RUN/trace"
  run_bg "$C_DIR/doodlix.out" "$C_DIR/doodlix.err" env WAYLAND_DEBUG=1 DOODLIX_TRACE="$C_RUN/trace" "$WORK/bin/doodlix"
  D_PID=$STARTED
  wait_trace '"ev":"blit"' 10 || { fail "weston focus: saver stamping" "no stamp traced"; return; }
  covered() { x_shot saver && ! convert "$C_DIR/saver.png" -format %c histogram:info:- | grep -qi "$bg"; }
  if wait_for 5 covered; then pass "weston focus: the saver covers both outputs"
  else fail "weston focus: the saver covers both outputs" "the desktop's $bg still shows"; fi
  enters() { grep -c 'wl_keyboard@[0-9]*\.enter(' "$C_DIR/doodlix.err"; }
  both_entered() { (($(enters) >= 2)); }
  local stamps=""
  more_stamps() { (($(grep -c '"ev":"blit"' "$C_RUN/trace") > stamps)); }
  if wait_for 5 both_entered && stamps=$(grep -c '"ev":"blit"' "$C_RUN/trace") && wait_for 5 more_stamps &&
    runs "$D_PID"; then
    pass "weston focus: the keyboard moving between its own windows does not end it ($(enters) enters)"
  else
    fail "weston focus: the keyboard moving between its own windows" "$(enters) enters; running: $(runs "$D_PID" && echo yes || echo no)"
  fi
  run_bg "$C_DIR/other.out" "$C_DIR/other.err" "$WORK/bin/wl-test-input" window Other
  local other=$STARTED t0=$EPOCHREALTIME
  wait_for 10 grep -q '^focus' "$C_DIR/other.out" || { fail "weston focus: the other window focused" "no focus"; return; }
  if wait_for 5 gone "$D_PID"; then
    local ms
    ms=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')
    wait "$D_PID"
    check "weston focus: the saver ends when another client takes the keyboard, status 0 (${ms} ms after that client started)" 0 $?
  else
    fail "weston focus: the saver ends when another client takes the keyboard" "still running 5 s after the focus moved"
  fi
  check "weston focus: on stderr only the line that it cannot hold the screen" \
    "1 1" "$(grep -vc '^\[' "$C_DIR/doodlix.err") $(grep -c 'does not let a screen saver hold the screen' "$C_DIR/doodlix.err")"
  check "weston focus: its trace ends there, with no key, no about window" '{"ev":"end"} 0' \
    "$(tail -n 1 "$C_RUN/trace" | sed -E 's/^\{"t":[0-9]+,/{/') $(grep -Ec '"ev":"key|frmAboutDoodlix' "$C_RUN/trace")"
  shown() { x_shot after && convert "$C_DIR/after.png" -format %c histogram:info:- | grep -qi '#A1B2C3'; }
  wait_for 5 shown || fail "weston focus: the other window shows once the saver is gone" "none of its pixels on screen"
  check "weston focus: the other window got no key before" "" "$(grep '^key' "$C_DIR/other.out")"
  DISPLAY=$X_DISPLAY xdotool key b
  if wait_for 5 grep -q '^key 48$' "$C_DIR/other.out"; then pass "weston focus: a key typed then reaches the window now shown"
  else fail "weston focus: a key typed then reaches the window now shown" "no key b in it"; fi
  kill_own TERM "$other"
}

# The hand-over on COMPOSITOR (its session started, its typist chosen: type_keys): with an ordinary
# window focused behind the saver, ten keys typed with no pause (then 1, 5 and 20 ms apart) end
# the saver, and none of them reaches that window; the about window opens and takes the keys that
# follow (Ctrl+Shift+Q ends the program, status 0); a key typed once it has ended reaches the
# window behind, so that it was listening all along.
handover_rounds() {
  local name=$1 gap before keys rc
  for gap in 0 1 5 20; do
    wait_for 5 other_focused || { fail "$name: the window behind focused again (keys ${gap} ms apart)" "no focus"; continue; }
    before=$(grep -c '^key' "$C_DIR/other.out")
    doodlix_start
    if ! wait_trace '"ev":"blit"' 10; then fail "$name: saver stamping (keys ${gap} ms apart)" "no stamp: $(head -c 200 "$C_DIR/doodlix.err")"; continue; fi
    type_keys "$gap" a b c d e f g h i j
    if ! wait_trace '"ev":"load","form":"frmAboutDoodlix"' 5; then fail "$name: keys ${gap} ms apart end the saver" "no about window"; continue; fi
    type_keys 0 ctrl+shift+q
    if wait_for 5 gone "$D_PID"; then
      wait "$D_PID"
      rc=$?
    else
      rc="still running"
    fi
    keys=$(grep -cE '^input key code=(6[5-9]|7[0-4]) ' "$C_RUN/record")
    [[ $rc == 0 ]] || cp "$C_RUN/record" "$C_RUN/trace" "$C_DIR/" 2>/dev/null  # kept for a look (DOODLIX_WAYLAND_KEEP=1)
    check "$name: keys ${gap} ms apart: the about window takes the keys after them, Ctrl+Shift+Q ends it, status 0 ($keys of 10 reached the program)" 0 "$rc"
    kill_own KILL "$D_PID"
    wait_for 5 gone "$D_PID"
    # The keyboard back with the window behind (the saver took it seconds ago), then a key for it.
    wait_for 5 other_focused
    type_keys 0 z
    if ! wait_for 5 eval '(($(grep -c "^key" "$C_DIR/other.out") > before))'; then
      fail "$name: keys ${gap} ms apart: the window behind gets the key typed after the program" "no key"
      continue
    fi
    check "$name: keys ${gap} ms apart: none reaches the window behind" "key 44" \
      "$(grep '^key' "$C_DIR/other.out" | tail -n +$((before + 1)) | tr '\n' ' ' | sed 's/ $//')"
  done
}
other_focused() { [[ $(grep -E '^(focus|unfocus)$' "$C_DIR/other.out" | tail -n 1) == focus ]]; }
# other_start NAME: the ordinary window (wl-test-input's, all #A1B2C3), mapped and focused.
other_start() {
  run_bg "$C_DIR/other.out" "$C_DIR/other.err" "$WORK/bin/wl-test-input" window Other
  wait_for 10 grep -q '^focus' "$C_DIR/other.out" || { fail "$1: the window behind focused" "no focus: $(head -c 200 "$C_DIR/other.err")"; return 1; }
}
# covered_round NAME: on a compositor in an Xvfb with two 640 x 480 outputs side by side, the
# window behind focused: once the saver has stamped on the second output, each output shows its
# stamps, and no pixel of the window behind shows.
covered_round() {
  local name=$1
  doodlix_start
  stamp_right() { [[ -f $C_RUN/trace ]] && awk -F'"x":' '/"ev":"blit"/ { split($2, v, ","); if (v[1] + 0 >= 640) found = 1 } END { exit !found }' "$C_RUN/trace"; }
  wait_for 30 stamp_right || { fail "$name: the saver stamps onto the second output" "no stamp at x >= 640 within 30 s: $(head -c 200 "$C_DIR/doodlix.err")"; return; }
  both_drawn() {
    x_shot covered || return 1
    ! convert "$C_DIR/covered.png" -format %c histogram:info:- | grep -qi '#A1B2C3' || return 1
    local half
    for half in 640x480+0+0 640x480+640+0; do
      (($(convert "$C_DIR/covered.png" -crop "$half" +repage -format %k info:) > 1)) || return 1
    done
  }
  if wait_for 5 both_drawn; then pass "$name: the saver covers both outputs (stamps on each, nothing of the window behind)"
  else fail "$name: the saver covers both outputs" "see $C_DIR/covered.png"; fi
  kill_own TERM "$D_PID"
  wait_for 5 gone "$D_PID"
}
# type_keys MS KEY...: typed on the session's seat, MS ms apart (0: with no pause).
type_keys() {
  local gap=$1
  shift
  if [[ -n ${X_DISPLAY:-} ]]; then
    DISPLAY=$X_DISPLAY xdotool key --delay "$gap" "$@"
  else
    input burst "$gap" "$@"
  fi
}

# The compositor killed under the saver: one line saying so, status 1, the lock free.
killed_round() {
  local name=$1 rc
  doodlix_start
  wait_trace '"ev":"blit"' 10 || { fail "$name: saver stamping before the kill" "no stamp"; return; }
  { kill_own KILL "$C_PID"; wait "$C_PID"; } 2>/dev/null
  if wait_for 10 gone "$D_PID"; then
    wait "$D_PID"
    rc=$?
  else
    rc="still running"
  fi
  check "$name: compositor killed: status 1 and the one line that it went away" \
    "1|doodlix: the Wayland compositor at WAYLAND_DISPLAY=$C_DISPLAY went away" \
    "$rc|$(grep -v 'does not let a screen saver hold the screen' "$C_DIR/doodlix.err")"
  if lock_free; then pass "$name: compositor killed: the lock is free"; else fail "$name: compositor killed: the lock" "still held"; fi
}

# sway: the overlay keeps its exclusive keyboard until the about window is mapped under it. Then
# one copy however WAYLAND_DISPLAY names the compositor, and the compositor killed.
case_handover_sway() {
  compositor_start handover 1 "output HEADLESS-1 mode 320x240 position 0 0" || { fail "hand-over sway: sway" "no compositor"; return; }
  input_start || { fail "hand-over sway: test input" "no seat devices"; return; }
  other_start "hand-over sway" || return
  handover_rounds "hand-over sway"
  spellings_round "one copy"
  killed_round "hand-over sway"
}

# A copy running on WAYLAND_DISPLAY=wayland-N; every other spelling of that socket (its path, the
# path without XDG_RUNTIME_DIR, a link to it, a path with dots) starts a copy that ends at once,
# quietly, status 0, the first going on; the lock file is the user's alone.
spellings_round() {
  local name=$1 first spelling rc
  doodlix_start
  first=$D_PID
  wait_trace '"ev":"show"' 10 || { fail "$name: first copy" "not shown"; return; }
  ln -s "$C_RUN/$C_DISPLAY" "$C_DIR/link-to-socket"
  for spelling in "$C_RUN/$C_DISPLAY" "unset $C_RUN/$C_DISPLAY" "$C_DIR/link-to-socket" "$C_RUN/../run/./$C_DISPLAY"; do
    local env_args=(WAYLAND_DISPLAY="${spelling#unset }") said="WAYLAND_DISPLAY=${spelling#unset }"
    [[ $spelling == unset* ]] && env_args=(-u XDG_RUNTIME_DIR "${env_args[@]}") && said="XDG_RUNTIME_DIR unset, $said"
    run_bg "$C_DIR/second.out" "$C_DIR/second.err" env "${env_args[@]}" "$WORK/bin/doodlix"
    if wait_for 5 gone "$STARTED"; then
      wait "$STARTED"
      rc=$?
    else
      rc="still running"
      kill_own KILL "$STARTED"
    fi
    check "$name: ${said//$WORK\//} beside $C_DISPLAY: a second copy that ends at once, quietly, status 0" \
      "0|" "$rc|$(cat "$C_DIR/second.err")"
  done
  runs "$first" && pass "$name: the first copy goes on" || fail "$name: the first copy goes on" "it ended"
  check "$name: the lock file is the user's alone" "600 $TEST_UID" "$(stat -c '%a %u' "$C_RUN/doodlix-$C_DISPLAY.lock")"
  kill_own TERM "$first"
  wait_for 5 gone "$first"
}

# Start-up failures: one line each, naming the real cause, status 1; a dead Wayland display with
# DISPLAY set says how to use the X server instead.
case_startup_lines() {
  session_dirs startup
  # A socket left by a compositor that is gone: bound, nobody listening.
  perl -MIO::Socket::UNIX -e 'IO::Socket::UNIX->new(Type => SOCK_STREAM(), Local => $ARGV[0]) or die "$!\n"' "$C_RUN/wayland-dead"
  chown "$TEST_UID" "$C_RUN/wayland-dead"
  local long
  long=$(printf 'w%.0s' {1..200})
  local rows=(
    "XDG_RUNTIME_DIR unset|-u XDG_RUNTIME_DIR WAYLAND_DISPLAY=wayland-1|XDG_RUNTIME_DIR is not set, so WAYLAND_DISPLAY=wayland-1 names no socket"
    "a 200-character name|WAYLAND_DISPLAY=$long|names is a path of $((${#C_RUN} + 201)) bytes, longer than the 107 a socket's may be"
    "no such socket|WAYLAND_DISPLAY=wayland-9|no Wayland compositor at WAYLAND_DISPLAY=wayland-9 ($C_RUN/wayland-9): there is no such socket"
    "a socket nobody answers on|WAYLAND_DISPLAY=wayland-dead|no Wayland compositor answers at WAYLAND_DISPLAY=wayland-dead ($C_RUN/wayland-dead): Connection refused"
    "a dead display with DISPLAY set|WAYLAND_DISPLAY=wayland-9 DISPLAY=:77|there is no such socket; to use the X server at DISPLAY=:77, run doodlix --x11"
  )
  local row what env_line want err rc
  for row in "${rows[@]}"; do
    IFS='|' read -r what env_line want <<<"$row"
    # shellcheck disable=SC2086
    err=$("${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$C_RUN" XDG_RUNTIME_DIR="$C_RUN" env $env_line "$WORK/bin/doodlix" 2>&1 >/dev/null)
    rc=$?
    check "start-up: $what: status 1 and one line naming it" "1 1 yes" \
      "$rc $(printf '%s\n' "$err" | grep -c .) $([[ $err == "doodlix: cannot open the Wayland display: "*"$want"* ]] && echo yes || echo "no: $err")"
  done
  # A compositor that answers binding its wl_compositor with a protocol error: the one line names
  # the interface, the object and the compositor's message, as libwayland has them.
  run_bg "$C_DIR/server.out" "$C_DIR/server.err" env WAYLAND_DISPLAY= "$WORK/bin/wl-test-server" wayland-err
  wait_for 10 grep -q '^ready' "$C_DIR/server.out" || { fail "start-up: protocol error" "no test server: $(cat "$C_DIR/server.err")"; return; }
  err=$("${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$C_RUN" XDG_RUNTIME_DIR="$C_RUN" WAYLAND_DISPLAY=wayland-err "$WORK/bin/doodlix" 2>&1 >/dev/null)
  rc=$?
  check "start-up: a protocol error: status 1 and one line naming the interface and the message" \
    "1|doodlix: cannot open the Wayland display: the Wayland compositor ended the connection on a protocol error: wl_compositor@N: error 0: no surfaces here" \
    "$rc|$(sed -E 's/wl_compositor@[0-9]+/wl_compositor@N/' <<<"$err")"
}

# KWin (layer-shell, as on sway), mutter and weston (full-screen toplevels), each on its X11
# backend in an Xvfb of its own with two outputs, typed into through the X server; the mouse over
# the first output's window, so that it has the X server's keyboard focus. KWin and mutter: the
# saver covers both outputs first (weston's case_weston_focus sees that there).
case_handover_kwin() {
  kwin_start handover-kwin 2 || { fail "hand-over KWin: kwin_wayland" "no compositor: $(tail -n 3 "$C_DIR/kwin.log")"; return; }
  DISPLAY=$X_DISPLAY xdotool mousemove 320 240
  other_start "hand-over KWin" || return
  covered_round "hand-over KWin"
  handover_rounds "hand-over KWin"
  killed_round "hand-over KWin"
}
case_handover_mutter() {
  mutter_start handover-mutter 2 || { fail "hand-over mutter: mutter" "no compositor: $(tail -n 3 "$C_DIR/mutter.log")"; return; }
  DISPLAY=$X_DISPLAY xdotool mousemove 320 240
  other_start "hand-over mutter" || return
  covered_round "hand-over mutter"
  handover_rounds "hand-over mutter"
  killed_round "hand-over mutter"
}
case_handover_weston() {
  weston_x11_start handover-weston || { fail "hand-over weston: weston" "no compositor: $(tail -n 3 "$C_DIR/weston.log")"; return; }
  DISPLAY=$X_DISPLAY xdotool mousemove 320 240
  other_start "hand-over weston" || return
  handover_rounds "hand-over weston"
  killed_round "hand-over weston"
}

# cage, the kiosk compositor, running doodlix itself on two outputs side by side (1280 x 720
# each): cage makes every window as large as its whole layout, and the saver still shows on both
# outputs, a stamp drawn on the second one seen there and the first one's seen on the first.
case_cage() {
  session_dirs cage
  C_DISPLAY=wayland-0
  # cage will not start without an X display number for its XWayland, and a busy machine may
  # hold a socket for every one it tries (in /tmp/.X11-unix and, as abstract sockets, in the
  # network's namespace): as root it gets a folder and a namespace of its own.
  local own_x=()
  ((EUID == 0)) && own_x=(unshare --mount --net --propagation private sh -c 'mount -t tmpfs -o mode=1777 tmpfs /tmp/.X11-unix && exec "$@"' sh)
  "${own_x[@]}" "${AS_USER[@]}" env -i "${C_ENV[@]}" WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS=2 WLR_LIBINPUT_NO_DEVICES=1 \
    WLR_RENDERER=pixman cage -- env DOODLIX_TRACE="$C_RUN/trace" SDL_AUDIODRIVER=dummy "$WORK/bin/doodlix" \
    >"$C_DIR/cage.log" 2>&1 &
  C_PID=$!
  OWN_PIDS+=("$C_PID")
  wait_for 15 test -S "$C_RUN/$C_DISPLAY" || { fail "cage: compositor" "no socket: $(tail -n 3 "$C_DIR/cage.log")"; return; }
  stamp_right() { [[ -f $C_RUN/trace ]] && awk -F'"x":' '/"ev":"blit"/ { split($2, v, ","); if (v[1] + 0 >= 1280) found = 1 } END { exit !found }' "$C_RUN/trace"; }
  wait_for 40 stamp_right || { fail "cage: the saver stamps onto the second output" "no stamp at x >= 1280 within 40 s"; return; }
  drawn() { shot "$1" -g "$2" && (($(convert "$C_DIR/$1.png" -format %k info:) > 1)); }
  if wait_for 5 drawn left "0,0 1280x720"; then pass "cage: the first output shows the saver's stamps"
  else fail "cage: the first output shows the saver's stamps" "all one colour"; fi
  if wait_for 5 drawn right "1280,0 1280x720"; then pass "cage: the second output shows the stamps drawn there"
  else fail "cage: the second output shows the stamps drawn there" "all one colour"; fi
}

# ---- Running them side by side, each case's lines printed together once it is done

wl_run_cases
