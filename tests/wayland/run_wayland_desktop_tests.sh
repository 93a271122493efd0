#!/usr/bin/env bash
# Acceptance tests of doodlix at home on the desktops people run, each compositor real, run as an
# unprivileged user, the cases side by side. Frames: on weston and mutter, which draw none, the
# about window and the "Exit Windows?" box draw the layer's own, pixel for pixel the simulation's;
# a drag in the title bar moves the window; a click inside reaches the client (OK ends the
# program); on KWin the window asks for KWin's frame (xdg-decoration) and gets it, and its close
# button ends the program. Idle start: through mutter's IdleMonitor, not while a video inhibits
# idling and after the idle time once it has gone; on KWin through swayidle; on weston, which tells
# no client of idling, one line saying so. Fractional scale: on sway and KWin at 1.5 the saver's
# pixels equal the simulation's at the output's real size, and at an uneven size every pixel is
# covered.
#
# Usage: tests/wayland/run_wayland_desktop_tests.sh [path/to/doodlix]   (default: build/release/doodlix)
# Prints one line per check, then "N passed, N failed"; exits non-zero on any failure.
# DOODLIX_WAYLAND_KEEP=1 keeps the work folder; DOODLIX_WAYLAND_CASES="frame_weston" runs only those.

# shellcheck source=tests/wayland/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_setup "$@"
echo "Wayland desktop tests with $DOODLIX in $WORK"
cp "$(dirname "${BASH_SOURCE[0]}")/session_manager_standin.py" "$WORK/bin/session-manager"
chmod 755 "$WORK/bin/session-manager"

# ---- The about window's frame

# The simulation's about window of "doodlix /c", 343 x 344 with its frame, where the program puts it on
# a 640 x 480 screen), in $C_DIR/sim/frame.png.
sim_frame() {
  sim_png about "$(printf 'start /c\nwait 1500\npng about')"
  convert "$C_DIR/sim/about.png" -crop "343x344+$(((640 - 343) / 2))+$(((480 - 371) / 4))" +repage "$C_DIR/sim/frame.png"
  frame_only "$C_DIR/sim/frame.png"
}
# The simulation's "Exit Windows?" box over it (Ctrl+Shift+W), 208 x 134 with its frame, found by
# its active title bar, in $C_DIR/sim/box.png.
sim_box() {
  sim_png exit "$(printf 'start /c\nwait 1500\nmsgbox-png box\nanswer no\nkey ctrl+shift+w\nwait 500')"
  local w h x y
  read -r w h x y <<<"$(navy_bar "$C_DIR/sim/box.png")"
  convert "$C_DIR/sim/box.png" -crop "208x134+$((x - 4))+$((y - 4))" +repage "$C_DIR/sim/box-frame.png"
}

# navy_bar FILE [X Y]: the active title bar's rectangle in the picture, "W H X Y" (no other pixel on
# these desktops has its colour); with X Y, the about window's title bar, whose frame's corner is
# there, left out.
navy_bar() {
  local mask=()
  (($# == 3)) && mask=(-fill black -draw "rectangle $(($2 + 4)),$(($3 + 4)) $(($2 + 338)),$(($3 + 22))")
  convert "$1" "${mask[@]}" -fill black +opaque '#000080' -fill white -opaque '#000080' -trim \
    -format '%w %h %X %Y' info: 2>/dev/null
}
# frame_only FILE: the about window's picture with its client area painted over, since its emblem
# moves: what is left is the frame and the title bar.
frame_only() { convert "$1" -fill magenta -draw "rectangle 4,24 338,339" "$1"; }

# frame_matches: the X server's screen holds the simulation's about window's frame and title bar,
# pixel for pixel, its corner 4 px left of and above its title bar; FRAME_AT says where.
frame_matches() {
  x_shot frame || return 1
  local w h x y
  read -r w h x y <<<"$(navy_bar "$C_DIR/frame.png")"
  [[ $w == 335 && $h == 19 ]] || return 1
  FRAME_AT="$((x - 4)) $((y - 4))"
  convert "$C_DIR/frame.png" -crop "343x344+$((x - 4))+$((y - 4))" +repage "$C_DIR/frame-real.png"
  frame_only "$C_DIR/frame-real.png"
  [[ $(compare -metric AE "$C_DIR/frame-real.png" "$C_DIR/sim/frame.png" "$C_DIR/frame-diff.png" 2>&1) == 0 ]]
}

# bar_at: where the frame's corner is, from its title bar alone (the compositor's pointer may be
# drawn over the window), in FRAME_AT.
bar_at() {
  x_shot frame || return 1
  local w h x y
  read -r w h x y <<<"$(navy_bar "$C_DIR/frame.png")"
  [[ $w == 335 && $h == 19 ]] && FRAME_AT="$((x - 4)) $((y - 4))"
}

# The about window on a compositor that draws no frame (on its X11 backend in an Xvfb): the
# layer's own frame, equal to the simulation's; a press in its title bar dragged by (DX, DY) moves
# the window as far (the compositor's move), the button held until the bar is seen there, and
# the frame there is the simulation's still once the pointer has left it.
own_frame_case() {
  local label=$1 dx=$2 dy=$3
  sim_frame
  start_about "$label: about window" 10 doodlix_start /c || return
  FRAME_AT=""
  if wait_for 10 frame_matches; then pass "$label: the about window's frame and title bar equal the simulation's"
  else fail "$label: the about window's frame and title bar equal the simulation's" "no match (see $C_DIR/frame-diff.png)"; return; fi
  local fx fy
  read -r fx fy <<<"$FRAME_AT"
  local want="$((fx + dx)) $((fy + dy))" px=$((fx + 100)) py=$((fy + 12)) step=0
  DISPLAY=$X_DISPLAY xdotool mousemove "$px" "$py" mousedown 1
  dragged() {
    step=$((1 - step))
    DISPLAY=$X_DISPLAY xdotool mousemove "$((px + dx + step))" "$((py + dy))" mousemove "$((px + dx))" "$((py + dy))"
    bar_at && [[ $FRAME_AT == "$want" ]]
  }
  if wait_for 10 dragged; then pass "$label: a press in the title bar dragged by ($dx, $dy) moves the window as far"
  else fail "$label: a press in the title bar moves the window" "frame at '$FRAME_AT', wanted '$want'"; fi
  DISPLAY=$X_DISPLAY xdotool mouseup 1 mousemove 0 479
  moved_frame() { frame_matches && [[ $FRAME_AT == "$want" ]]; }
  if wait_for 10 moved_frame; then pass "$label: moved, the window still equals the simulation's"
  else fail "$label: moved, the window still equals the simulation's" "frame at '$FRAME_AT' (see $C_DIR/frame-diff.png)"; fi
  # Ctrl+Shift+W: the box's frame is ours too, its title bar active, the box equal to the
  # simulation's (whether the about window's bar goes inactive meanwhile is the compositor's
  # say: mutter takes its focus, weston leaves it); N answers No and the about window stays.
  sim_box
  DISPLAY=$X_DISPLAY xdotool key ctrl+shift+w
  box_matches() {
    x_shot box || return 1
    local w h x y
    read -r w h x y <<<"$(navy_bar "$C_DIR/box.png" $want)"
    [[ $w == 200 && $h == 19 ]] || return 1
    convert "$C_DIR/box.png" -crop "208x134+$((x - 4))+$((y - 4))" +repage "$C_DIR/box-real.png"
    [[ $(compare -metric AE "$C_DIR/box-real.png" "$C_DIR/sim/box-frame.png" "$C_DIR/box-diff.png" 2>&1) == 0 ]]
  }
  if wait_for 10 box_matches; then pass "$label: the Exit Windows? box's frame, title bar and face equal the simulation's"
  else fail "$label: the Exit Windows? box equals the simulation's" "no match (see $C_DIR/box.png)"; fi
  DISPLAY=$X_DISPLAY xdotool key n
  box_gone() {
    frame_matches && [[ $FRAME_AT == "$want" && $(navy_bar "$C_DIR/frame.png" $want | cut -d' ' -f1) != 200 ]]
  }
  if wait_for 10 box_gone; then pass "$label: No closes the box, the about window active where it was"
  else fail "$label: No closes the box" "the about window is not back as it was, or the box stays"; fi
  # A click on the OK button, at its place inside our frame, reaches the button: the program ends.
  read -r fx fy <<<"$FRAME_AT"
  DISPLAY=$X_DISPLAY xdotool mousemove "$((fx + 217))" "$((fy + 217))" click 1
  if wait_for 10 gone "$D_PID"; then
    wait "$D_PID"
    check "$label: a click on OK inside the frame ends the program with status 0" 0 $?
  else
    fail "$label: a click on OK inside the frame ends the program" "still running after 10 s"
  fi
  check "$label: nothing on stderr" "" "$(cat "$C_DIR/doodlix.err")"
  kill_own TERM "$D_PID"
}

# weston on its X11 backend (two outputs side by side; xdg-shell, no xdg-decoration).
case_frame_weston() {
  weston_x11_start frame-weston || { fail "frame weston: compositor" "no compositor"; return; }
  own_frame_case "frame weston" 100 60
}

# mutter nested in an Xvfb (one 640 x 480 monitor; no xdg-decoration).
case_frame_mutter() {
  mutter_start frame-mutter || { fail "frame mutter: compositor" "no compositor: $(tail -n 3 "$C_DIR/mutter.log")"; return; }
  own_frame_case "frame mutter" -60 80
}

# KWin on its X11 backend, which offers xdg-decoration: the window asks for the compositor's frame
# and gets it. Its client area (found by the about window's grey) equals the simulation's, and the
# 20 rows above it are KWin's title bar: not the desktop, and not a title bar of ours.
case_frame_kwin() {
  kwin_start frame-kwin || { fail "frame KWin: kwin_wayland" "no compositor: $(tail -n 3 "$C_DIR/kwin.log")"; return; }
  sim_png about "$(printf 'start /c\nwait 1500\npng about')"
  convert "$C_DIR/sim/about.png" -crop "335x316+$(((640 - 343) / 2 + 4))+$(((480 - 371) / 4 + 24))" +repage "$C_DIR/sim/client.png"
  x_shot desktop
  local desktop cx="" cy=""
  desktop=$(convert "$C_DIR/desktop.png" -format '%[hex:p{0,0}]' info:)
  doodlix_start /c
  client_matches() {
    x_shot about || return 1
    local w h
    read -r w h cx cy <<<"$(convert "$C_DIR/about.png" -fill black +opaque '#808080' -fill white -opaque '#808080' \
      -trim -format '%w %h %X %Y' info: 2>/dev/null)"
    [[ $w == 335 && $h == 316 ]] || return 1
    convert "$C_DIR/about.png" -crop "335x316$cx$cy" +repage "$C_DIR/client.png"
    [[ $(compare -metric AE "$C_DIR/client.png" "$C_DIR/sim/client.png" null: 2>&1) == 0 ]]
  }
  if wait_for 10 client_matches; then pass "frame KWin: the about window's client area equals the simulation's"
  else fail "frame KWin: the about window's client area equals the simulation's" "no match in $C_DIR/about.png"; return; fi
  cx=${cx#+} cy=${cy#+}
  if ((cy < 20)); then fail "frame KWin: a title bar above the client" "the client is at the top ($cy)"; return; fi
  convert "$C_DIR/about.png" -crop "335x20+$cx+$((cy - 20))" +repage "$C_DIR/bar.png"
  local colours
  colours=$(convert "$C_DIR/bar.png" -format %c histogram:info:- | grep -ciE "#$desktop|#000080")
  check "frame KWin: the 20 rows above the client are KWin's title bar (no desktop, no title bar of ours)" 0 "$colours"
  # The close button at the bar's right end (Breeze's, 19 px in from the client's right edge):
  # the compositor's close ends the program, status 0, as the window manager's does on X11.
  DISPLAY=$X_DISPLAY xdotool mousemove "$((cx + 335 - 19))" "$((cy - 19))" click 1
  if wait_for 10 gone "$D_PID"; then
    wait "$D_PID"
    check "frame KWin: its close button ends the program with status 0" 0 $?
  else
    fail "frame KWin: its close button ends the program" "still running after 10 s"
  fi
  check "frame KWin: nothing on stderr" "" "$(cat "$C_DIR/doodlix.err")"
  kill_own TERM "$D_PID"
}

# ---- Idle start

# on_bus CMD...: CMD as the test user in the session, on its session bus.
on_bus() { in_session env DBUS_SESSION_BUS_ADDRESS="$C_BUS" DOODLIX_TRACE="$C_RUN/trace" SDL_AUDIODRIVER=dummy "$@"; }
idle_log() { cat "$C_RUN/doodlix-idle-wayland-$C_DISPLAY.log" 2>/dev/null; }
# The watcher doodlix-idle left running (in a session of its own, so no child of ours: known by
# the pid it recorded), and the saver it started, its child. Both are ended when the run ends.
WATCHERS=()
watcher_pid() { sed -n 's/^pid=//p' "$C_RUN/doodlix-idle-wayland-$C_DISPLAY.state" 2>/dev/null; }
saver_of() { pgrep -P "$1" -x doodlix | head -n 1; }
end_watchers() {
  local w s
  for w in "${WATCHERS[@]}"; do
    [[ $(cat "/proc/$w/comm" 2>/dev/null) == @(doodlix-gnome|swayidle) ]] || continue
    s=$(saver_of "$w")
    kill -KILL "$w" ${s:+"$s"} 2>/dev/null
  done
}

idle_said() { idle_log | grep -q "$1"; }

# GNOME: mutter (nested in an Xvfb; its IdleMonitor is mutter's own) with a stand-in for the
# session manager, where a video player holds an idle inhibitor. "doodlix-idle 2" watches mutter's
# idle time; at 2 s idle it leaves the saver alone, saying why; once the player has gone the saver
# starts after 2 s more without input; ended, the mouse moved (input: the count starts anew), it
# starts again after 2 s; --stop ends the watch.
case_idle_gnome() {
  mutter_start idle-gnome || { fail "idle GNOME: mutter" "no compositor: $(tail -n 3 "$C_DIR/mutter.log")"; return; }
  IN=/dev/null run_bg "$C_DIR/sm.out" "$C_DIR/sm.err" env DBUS_SESSION_BUS_ADDRESS="$C_BUS" "$WORK/bin/session-manager" serve
  wait_for 10 grep -q ready "$C_DIR/sm.out" || { fail "idle GNOME: session manager stand-in" "$(cat "$C_DIR/sm.err")"; return; }
  run_bg "$C_DIR/player.out" "$C_DIR/player.err" env DBUS_SESSION_BUS_ADDRESS="$C_BUS" "$WORK/bin/session-manager" inhibit
  local player=$STARTED
  wait_for 10 grep -q inhibited "$C_DIR/player.out" || { fail "idle GNOME: inhibitor" "$(cat "$C_DIR/player.err")"; return; }
  rm -f "$C_RUN/trace"
  local said
  said=$(on_bus "$WORK/bin/doodlix-idle" --program "$WORK/bin/doodlix" 2 2>&1)
  local watcher
  watcher=$(watcher_pid)
  WATCHERS+=("$watcher")
  check "idle GNOME: doodlix-idle says it watches GNOME's IdleMonitor" 1 "$(grep -c "GNOME's IdleMonitor" <<<"$said")"
  if wait_for 15 idle_said "inhibited from idling: not started"; then
    pass "idle GNOME: idle for 2 s while a video inhibits idling: not started, and it says so"
  else
    fail "idle GNOME: the inhibitor is respected" "no word of it in the log: $(idle_log)"
  fi
  check "idle GNOME: no saver while inhibited" no "$([[ -e $C_RUN/trace ]] && echo yes || echo no)"
  local t0=$EPOCHREALTIME
  kill_own TERM "$player"
  if wait_trace '"ev":"show","form":"frmDoodlix"' 15; then
    local waited
    waited=$(awk -v a="$t0" -v b="$EPOCHREALTIME" 'BEGIN { printf "%d", (b - a) * 1000 }')
    pass "idle GNOME: the video gone, the saver starts (after $waited ms)"
    check "idle GNOME: not before 2 s more without input" yes "$( ((waited >= 2000)) && echo yes || echo no)"
  else
    fail "idle GNOME: the video gone, the saver starts" "no saver within 15 s: $(idle_log)"
  fi
  local saver
  saver=$(saver_of "$watcher")
  [[ -n $saver ]] && kill -TERM "$saver" && wait_for 5 test ! -e "/proc/$saver"
  rm -f "$C_RUN/trace"
  DISPLAY=$X_DISPLAY xdotool mousemove 300 200 mousemove 310 210
  if wait_trace '"ev":"show","form":"frmDoodlix"' 15; then pass "idle GNOME: after input and 2 s idle again the saver starts again"
  else fail "idle GNOME: after input and 2 s idle again the saver starts again" "no saver within 15 s: $(idle_log)"; fi
  saver=$(saver_of "$watcher")
  [[ -n $saver ]] && kill -TERM "$saver"
  on_bus "$WORK/bin/doodlix-idle" --stop >/dev/null
  check "idle GNOME: --stop ends the watch" 1 "$(on_bus "$WORK/bin/doodlix-idle" --status >/dev/null; echo $?)"
}

# KDE: KWin tells of idling through the idle protocol swayidle speaks, and doodlix-idle uses it
# there as on sway: the saver starts after 2 s without input.
case_idle_kwin() {
  kwin_start idle-kwin || { fail "idle KWin: kwin_wayland" "no compositor: $(tail -n 3 "$C_DIR/kwin.log")"; return; }
  rm -f "$C_RUN/trace"
  local said watcher saver
  said=$(in_session env DOODLIX_TRACE="$C_RUN/trace" SDL_AUDIODRIVER=dummy "$WORK/bin/doodlix-idle" --program "$WORK/bin/doodlix" 2 2>&1)
  watcher=$(watcher_pid)
  WATCHERS+=("$watcher")
  check "idle KWin: doodlix-idle watches through swayidle" 1 "$(grep -c "swayidle pid" <<<"$said")"
  if wait_trace '"ev":"show","form":"frmDoodlix"' 15; then pass "idle KWin: the saver starts after 2 s without input"
  else fail "idle KWin: the saver starts after 2 s without input" "no saver within 15 s: $(idle_log)"; fi
  saver=$(saver_of "$watcher")
  [[ -n $saver ]] && kill -TERM "$saver"
  in_session "$WORK/bin/doodlix-idle" --stop >/dev/null
}

# weston tells no client of idling (no idle protocol) and has no GNOME session bus: one line says
# so, status 1, and nothing is left running.
case_idle_weston() {
  weston_start idle-weston || { fail "idle weston: weston" "no socket"; return; }
  local status
  in_session "$WORK/bin/doodlix-idle" --program "$WORK/bin/doodlix" 5 >"$C_DIR/idle.out" 2>"$C_DIR/idle.err"
  status=$?
  check "idle weston: status 1" 1 "$status"
  check "idle weston: one line on stderr, naming what is missing" "1 1" \
    "$(wc -l <"$C_DIR/idle.err") $(grep -c "tells no client when it is idle" "$C_DIR/idle.err")"
  check "idle weston: not running afterwards" 1 "$(in_session "$WORK/bin/doodlix-idle" --status >/dev/null; echo $?)"
}

# ---- Fractional scale

# sway with an output of 480 x 360 pixels at scale 1.5 (320 x 240 logical): the saver's buffer is
# the output's real size shown through a viewport, each design pixel drawn once (the whole factor
# nearest 1.5, halves going down), so the program sees 480 x 360 and grim's screenshot equals the
# simulation's first page at 480 x 360, pixel for pixel: every pixel covered (no column of the
# desktop) and sharp (not one blended colour).
case_scale_sway() {
  compositor_start scale-sway 1 "output HEADLESS-1 mode 480x360 position 0 0 scale 1.5" ||
    { fail "scale 1.5 sway: sway" "no compositor"; return; }
  sim_png scale "$(printf 'screen 480 360\nstart\nwait 13000\npng scale')"
  doodlix_start
  wait_trace '"ev":"show","form":"frmDoodlix"' 10 || { fail "scale 1.5 sway: saver shown" "no show in the trace"; return; }
  wait_stamps_of scale 40 || { fail "scale 1.5 sway: stamped" "fewer stamps than the simulation's page within 40 s"; return; }
  local ae shots
  read -r ae shots < <(match_shot "$C_DIR/sim/scale.png" 10)
  check "scale 1.5 sway: the 480x360 pixels equal the simulation's page at 480x360 ($shots shots)" 0 "$ae"
  kill_own TERM "$D_PID"
}

# sway with a 1366 x 768 output at scale 1.5, whose logical width (910) falls short of the pixels
# by two thirds of one: the surface reaches past the edge, so that not one pixel shows the
# desktop's colour, the last column and row included, once the saver stamps.
case_scale_sway_uneven() {
  compositor_start scale-uneven 1 "output HEADLESS-1 mode 1366x768 position 0 0 scale 1.5" ||
    { fail "scale 1.5 uneven: sway" "no compositor"; return; }
  shot desktop || { fail "scale 1.5 uneven: screenshot" "grim failed"; return; }
  local bg
  bg=$(convert "$C_DIR/desktop.png" -format '%[hex:p{100,100}]' info:)
  doodlix_start
  wait_trace '"ev":"blit"' 10 || { fail "scale 1.5 uneven: saver stamping" "no stamp traced"; return; }
  covered() { shot uneven && ! convert "$C_DIR/uneven.png" -format %c histogram:info:- | grep -qi "#$bg"; }
  if wait_for 5 covered; then pass "scale 1.5 uneven: every one of the 1366x768 pixels covered (no #$bg of the desktop)"
  else fail "scale 1.5 uneven: every pixel covered" "the desktop's #$bg shows in $C_DIR/uneven.png"; fi
  kill_own TERM "$D_PID"
}

# KWin (its X11 backend) with one output at scale 1.5, 320 x 240 logical, 480 x 360 pixels (the
# library's kwin_start with a scale): its window in the Xvfb equals the simulation's page at
# 480 x 360 as on sway.
case_scale_kwin() {
  session_dirs scale-kwin
  xvfb_start 480x360 || { fail "scale 1.5 KWin: Xvfb" "none"; return; }
  "${AS_USER[@]}" env -i "${C_ENV[@]}" DISPLAY="$X_DISPLAY" "$WORK/bin/kwin_wayland" --x11-display "$X_DISPLAY" \
    --no-lockscreen --socket "$C_DISPLAY" --width 320 --height 240 --scale 1.5 >"$C_DIR/kwin.log" 2>&1 &
  OWN_PIDS+=("$!")
  wait_for 20 test -S "$C_RUN/$C_DISPLAY" || { fail "scale 1.5 KWin: kwin_wayland" "no compositor: $(tail -n 3 "$C_DIR/kwin.log")"; return; }
  sim_png scale "$(printf 'screen 480 360\nstart\nwait 13000\npng scale')"
  doodlix_start
  wait_trace '"ev":"show","form":"frmDoodlix"' 10 || { fail "scale 1.5 KWin: saver shown" "no show in the trace"; return; }
  wait_stamps_of scale 40 || { fail "scale 1.5 KWin: stamped" "fewer stamps than the simulation's page within 40 s"; return; }
  local ae="no shot" shots=0
  x_matches() {
    x_shot real || return 1
    shots=$((shots + 1))
    convert "$C_DIR/real.png" -crop 480x360+0+0 +repage "$C_DIR/real-output.png"
    ae=$(compare -metric AE "$C_DIR/real-output.png" "$C_DIR/sim/scale.png" "$C_DIR/diff.png" 2>&1)
    [[ $ae == 0 ]]
  }
  wait_for 10 x_matches
  check "scale 1.5 KWin: the 480x360 pixels equal the simulation's page at 480x360 ($shots shots)" 0 "$ae"
  kill_own TERM "$D_PID"
}

# ---- Running them side by side, each case's lines printed together once it is done

wl_run_cases end_watchers
