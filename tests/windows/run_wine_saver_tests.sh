#!/usr/bin/env bash
# Tests of DOODLIX.SCR under Wine: the saver started with /s covers the screen and stamps, and
# at the pauses after its full pages the screen equals the simulation's, pixel for pixel, at
# several screen sizes and at 200 %.
# Usage: tests/windows/run_wine_saver_tests.sh [DOODLIX.SCR [doodlix-sim [settings-standin.exe]]]
# (arguments, output and settings as tests/windows/lib.sh says).

# shellcheck source=tests/windows/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine_setup "$@"

# ---- Cases

# sim_pauses NAME SIZE SECONDS: runs the saver for SECONDS in doodlix-sim at SIZE (WxH) with a
# screenshot every 250 ms, and prints one line "FROM_MS TO_MS PNG" for each stretch of at least
# a second in which the screen stays the same (the pause after a full page).
sim_pauses() {
  local name=$1 size=$2 seconds=$3 k
  {
    echo "screen ${size/x/ }"; echo start
    for ((k = 1; k <= seconds * 4; k++)); do echo "wait 250"; echo "png $name-$k"; done
  } >"$WORK/$name.txt"
  sim "$name" || return 1
  for ((k = 1; k <= seconds * 4; k++)); do
    echo "$((k * 250)) $(md5sum <"$WORK/sim/$name-$k.png" | cut -c1-16)"
  done | awk -v dir="$WORK/sim" -v name="$name" '
    $2 != last { if (n >= 4) print from, to, dir "/" name "-" first ".png"; n = 0; from = $1; first = NR; last = $2 }
    { n++; to = $1 }
    END { if (n >= 4) print from, to, dir "/" name "-" first ".png" }'
}

# saver_pages SIZE PAGES SECONDS [SCALE]: /s covers the screen, topmost, and stamps; at each of
# the first PAGES pauses after a full page (found in the first SECONDS of the simulation) the
# screen equals the simulation's, pixel for pixel. With SCALE (the display's factor, 2 at 200 %)
# the simulation runs on a screen SCALE times smaller, and its screenshots are enlarged that many
# times, each pixel a square. Ends the program afterwards.
saver_pages() {
  local size=$1 pages=$2 seconds=$3 scale=${4:-1} name="page-$1" pauses sim_size
  sim_size="$(( ${1%x*} / scale ))x$(( ${1#*x} / scale ))"
  if ! pauses=$(sim_pauses "$name" "$sim_size" "$seconds"); then
    fail "simulated pages ($size)" "doodlix-sim failed: $(cat "$WORK/$name.sim.err")"; return
  fi
  if ((scale > 1)); then
    local from to png
    while read -r from to png; do convert "$png" -scale "$((scale * 100))%" "$png"; done <<<"$pauses"
    size="$size at ${scale}x"
  fi
  start_scr /s
  local pid=$STARTED w
  if ! w=$(wait_title "Doodlix'N Tavs!" "$FIRST_WINDOW_S"); then
    fail "saver window ($size)" "none within $FIRST_WINDOW_S s; $(what_runs "$pid")"; stop_all; return
  fi
  check "saver window covers the screen ($size)" "0,0 ${size%% *}" "$(window_geometry "$w")"
  check_match "saver window is topmost ($size)" '_NET_WM_STATE_ABOVE' "$(xprop -id "$w" _NET_WM_STATE)"
  wait_trace "$TRACE" 10 blit dst=frmDoodlix >/dev/null
  local black
  stamped() {
    import -window root "$WORK/stamps.png"
    black=$(compare -metric AE "$WORK/stamps.png" -size "${size%% *}" xc:black null: 2>&1)
    [[ "$black" =~ ^[0-9]+$ ]] && ((black > 0))
  }
  if wait_for 5 stamped; then pass "saver stamps ($size)"; else
    fail "saver stamps ($size)" "expected non-black pixels once a stamp was traced, got '$black' differing from black"; fi
  # Each pause is looked at, by the program's own clock (its trace), from its start until a
  # second after its end, until the screen matches.
  local page=0 from to png diff
  page_in_pause() {
    local now
    now=$(trace_now "$TRACE")
    ((${now:-0} > to + 1000)) && return 0
    ((${now:-0} + 300 >= from)) || return 1
    import -window root "$WORK/page.png"
    diff=$(same_pixels "$WORK/page.png" "$png")
    [[ "$diff" == 0 ]] || return 1
    # The replay is shown a finished page too: half a second on the program's clock after what the
    # trace holds once the shot is taken, so the page's last stamp is in it, and long before the
    # pause ends. The page is kept under a name of its own, as the next shots overwrite page.png.
    if ((scale == 1)); then
      cp "$WORK/page.png" "$WORK/paused-page.png"
      NOTE_SHOT_MS=$(( $(trace_now "$TRACE") + 500 )) note_shot - paused-page
    fi
  }
  while read -r from to png && ((page < pages)); do
    page=$((page + 1))
    diff="no screenshot in time"
    wait_for $((to / 1000 + 60)) page_in_pause
    check "page $page equals the simulation's during its pause ($size, differing pixels)" 0 "$diff"
  done <<<"$pauses"
  ((page == pages)) || fail "simulated pages ($size)" "only $page pauses in $seconds s"
  check_running "saver still runs after the pages ($size)" "$pid"
  stop_all
}

case_saver_page() { saver_pages 320x240 1 12; }
case_saver_pages_640() { saver_pages 640x480 2 55; }
case_saver_pages_1024() { saver_pages 1024x768 1 45; }
# The preview draws the saver at its picture's size, 152 x 112; Wine does not put on the screen
# what one process draws inside another's window, so the pixels at that size are looked at here,
# on a screen of that size.
case_saver_pages_152() { saver_pages 152x112 3 20; }

# set_dpi DPI: the DPI Wine gives every monitor (read when its server starts again).
set_dpi() {
  prefix_ready
  stop_all
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  "$WINE" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
    /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  "$WINESERVER" -w
}

# At 200 % (192 DPI) every pixel of the program is 2 x 2 device pixels: the saver on a 1280 x 960
# screen is the simulation's 640 x 480 screen doubled, pixel for pixel, and the about window the
# simulation's doubled, where the layer put it doubled. The prefix is the case's own, so the DPI
# is not set back.
case_scaled_200() {
  set_dpi 192
  saver_pages 1280x960 1 30 2
  start_scr /s
  local pid=$STARTED
  if ! wait_title "Doodlix'N Tavs!" "$FIRST_WINDOW_S" >/dev/null; then
    fail "saver window at 200 %" "none within $FIRST_WINDOW_S s; $(what_runs "$pid")"; stop_all; return
  fi
  wait_painted frmDoodlix
  printf 'screen 640 480\nstart\nwait 500\nkey a\nwait 1000\npng scaled-about\n' >"$WORK/scaled-about.txt"
  if sim scaled-about; then
    convert "$WORK/sim/scaled-about.png" -scale 200% "$WORK/sim/scaled-about-2x.png"
    read -r cx cy cw ch <<<"$(about_client "$WORK/scaled-about.jsonl")"
    xdotool key a
    local id
    if id=$(wait_title "About Doodlix'N Tavs!" 5); then
      check "about window at 200 %: client area where the layer put it, doubled" \
        "$((cx * 2)),$((cy * 2)) $((cw * 2))x$((ch * 2))" "$(window_geometry "$id")"
      # The countdown line moves each second; the rest of the window stays as it first was.
      local d
      about_doubled() {
        import -window root "$WORK/scaled-about.png"
        d=$(same_pixels "$WORK/scaled-about.png" "$WORK/sim/scaled-about-2x.png" "$((cw * 2))x$((ch * 2 - 60))+$((cx * 2))+$((cy * 2))")
        [[ $d == 0 ]]
      }
      wait_painted frmAboutDoodlix && wait_for 5 about_doubled
      check "about window at 200 % equals the simulation's, doubled (differing pixels, countdown left out)" 0 "$d"
      # The mouse comes back in the program's pixels: a click on OK's middle (214, 193 in the
      # client area) ends the program.
      xdotool mousemove $(( (cx + 214) * 2 )) $(( (cy + 193) * 2 )) click 1
      wait_exit "$pid" 5
      check "a click on OK at 200 % ends the program (exit status)" 0 "$?"
    else
      fail "a key brings the about window at 200 %" "none within 5 s"
    fi
  else
    fail "simulated about window" "doodlix-sim failed"
  fi
  stop_all
}

# The cases whose display is not 640x480 (without "case_"), and its size ("-": none).
wine_run_cases "saver_page:320x240 saver_pages_152:152x112 saver_pages_1024:1024x768 scaled_200:1280x960"
