#!/usr/bin/env bash
# Acceptance tests of doodlix at home on the desktops people run, each compositor real, run as an
# unprivileged user, the cases side by side: the about window has a title bar on weston, mutter
# (the layer's own frame, pixel for pixel the simulation's, as the compositors draw none) and KWin
# (its own, asked for through xdg-decoration); a press in our title bar moves the window; GNOME's
# idle start through mutter's IdleMonitor starts the saver after the idle time and leaves it alone
# while an application inhibits idling; on weston, which tells no client of idling, doodlix-idle
# says so in one line.
#
# Usage: tests/wayland/run_wayland_desktop_tests.sh [path/to/doodlix]   (default: build/release/doodlix)
# Prints one line per check, then "N passed, N failed"; exits non-zero on any failure.
# DOODLIX_WAYLAND_KEEP=1 keeps the work folder; DOODLIX_WAYLAND_CASES="frame_weston" runs only those.

# shellcheck source=tests/wayland/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wl_setup "$@"
echo "Wayland desktop tests with $DOODLIX in $WORK"
HERE=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# ---- The about window's frame

# The simulation's about window of "doodlix /c", 343 x 344 with its frame, where the program puts it on
# a 640 x 480 screen), in $C_DIR/sim/frame.png.
sim_frame() {
  sim_png about "$(printf 'start /c\nwait 1500\npng about')"
  convert "$C_DIR/sim/about.png" -crop "343x344+$(((640 - 343) / 2))+$(((480 - 371) / 4))" +repage "$C_DIR/sim/frame.png"
}

# navy_bar FILE: the active title bar's rectangle in the picture, "W H X Y" (no other pixel on
# these desktops has its colour).
navy_bar() { convert "$1" -fill black +opaque '#000080' -fill white -opaque '#000080' -trim -format '%w %h %X %Y' info: 2>/dev/null; }

# frame_matches: the X server's screen holds the simulation's about window, frame and title bar
# included, pixel for pixel, its corner 4 px left of and above its title bar; FRAME_AT says where.
frame_matches() {
  x_shot frame || return 1
  local w h x y
  read -r w h x y <<<"$(navy_bar "$C_DIR/frame.png")"
  [[ $w == 335 && $h == 19 ]] || return 1
  FRAME_AT="$((x - 4)) $((y - 4))"
  convert "$C_DIR/frame.png" -crop "343x344+$((x - 4))+$((y - 4))" +repage "$C_DIR/frame-real.png"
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
  doodlix_start /c
  wait_trace '"ev":"show","form":"frmAboutDoodlix"' 10 || { fail "$label: about window" "not shown"; return; }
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
  check "frame KWin: nothing on stderr" "" "$(cat "$C_DIR/doodlix.err")"
  kill_own TERM "$D_PID"
}
