# shellcheck shell=bash
# What the Wayland tests share (sourced): a headless sway of their own per case, run as an
# unprivileged user (sway refuses root) with a private runtime folder; the test input client on its
# seat; doodlix started in that session with a trace; and waits for what happened, each with a
# deadline. Every process started here is killed by its pid when the case or the run ends.

# shellcheck source=tests/harness/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/../harness/common.sh"  # the checks, wait_for, run_cases, start_about

# wl_setup DOODLIX: the programs, copied where the test user can run them, and the work folder.
wl_setup() {
  DOODLIX=${1:-build/release/doodlix}
  local bin_dir
  bin_dir=$(dirname "$DOODLIX")
  SIM=$bin_dir/doodlix-sim
  local input=$bin_dir/tests/wayland/wl-test-input server=$bin_dir/tests/wayland/wl-test-server tool
  for tool in "$DOODLIX" "$SIM" "$input" "$server"; do
    if [[ ! -x $tool ]]; then
      echo "no $tool (build the release preset first)" >&2
      exit 2
    fi
  done
  for tool in sway swaymsg grim jq compare convert import flock Xvfb xdotool xwininfo weston kwin_wayland mutter cage dbus-daemon; do
    command -v "$tool" >/dev/null || skip_test "the Wayland tests need $tool (tools/lib/deps.sh lists the packages)"
  done
  WORK=$(mktemp -d "${TMPDIR:-/tmp}/doodlix-wayland.XXXXXX")
  chmod 711 "$WORK"
  mkdir -p "$WORK/bin"
  cp "$DOODLIX" "$WORK/bin/doodlix"
  cp "$input" "$WORK/bin/wl-test-input"
  cp "$server" "$WORK/bin/wl-test-server"
  cp "$(dirname "${BASH_SOURCE[0]}")/../../tools/doodlix-idle" "$WORK/bin/doodlix-idle"
  # A copy runs unprivileged where the installed file, with its capability, is refused.
  cp "$(command -v kwin_wayland)" "$WORK/bin/kwin_wayland"
  chmod 755 "$WORK/bin" "$WORK/bin/"*
  if ((EUID == 0)); then
    AS_USER=(setpriv --reuid=65534 --regid=65534 --clear-groups)
    TEST_UID=65534
  else
    AS_USER=()
    TEST_UID=$EUID
  fi
  OWN_PIDS=()
  trap wl_cleanup EXIT
}

wl_cleanup() {
  kill_own KILL "${OWN_PIDS[@]}"
  [[ ${DOODLIX_WAYLAND_KEEP:-0} == 1 ]] && { echo "kept $WORK"; return; }
  rm -rf "$WORK"
}

# Started in the background as the test user in the current session, its input from IN (default
# /dev/null); the pid is in STARTED. [IN=FILE] run_bg OUT ERR CMD...
run_bg() {
  local out=$1 err=$2 in=${IN:-/dev/null}
  shift 2
  "${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$C_RUN" XDG_RUNTIME_DIR="$C_RUN" \
    WAYLAND_DISPLAY="$C_DISPLAY" SWAYSOCK="$C_SOCK" SDL_AUDIODRIVER=dummy "$@" <"$in" >"$out" 2>"$err" &
  STARTED=$!
  OWN_PIDS+=("$STARTED")
}
# The same in the foreground.
in_session() {
  "${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$C_RUN" XDG_RUNTIME_DIR="$C_RUN" \
    WAYLAND_DISPLAY="$C_DISPLAY" SWAYSOCK="$C_SOCK" "$@"
}

# compositor_start NAME OUTPUTS CONFIG_LINES [OUTER_DISPLAY]: a headless sway with OUTPUTS outputs,
# the configuration given (one line a "output ..." rule or setting); its folder, socket and pid in
# C_*. With OUTER_DISPLAY (a socket's path) it runs on wlroots' Wayland backend instead, its outputs
# (WL-1, ...) windows of the compositor there.
compositor_start() {
  local backend=(WLR_BACKENDS=headless WLR_HEADLESS_OUTPUTS="$2")
  [[ -n ${4:-} ]] && backend=(WLR_BACKENDS=wayland WLR_WL_OUTPUTS="$2" WAYLAND_DISPLAY="$4")
  C_DIR=$WORK/$1
  C_RUN=$C_DIR/run
  mkdir -p "$C_RUN"
  chown "$TEST_UID" "$C_RUN"
  chmod 700 "$C_RUN"
  printf 'default_border none\ndefault_floating_border none\nfocus_follows_mouse no\n%s\n' "$3" >"$C_DIR/config"
  chmod 644 "$C_DIR/config"
  chmod 711 "$C_DIR"
  "${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$C_RUN" XDG_RUNTIME_DIR="$C_RUN" "${backend[@]}" \
    WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$C_DIR/config" >"$C_DIR/sway.log" 2>&1 &
  C_PID=$!
  OWN_PIDS+=("$C_PID")
  if ! wait_for 15 compositor_up; then
    echo "sway did not come up in $C_DIR (see sway.log)" >&2
    return 1
  fi
  C_DISPLAY=$(basename "$(compgen -G "$C_RUN/wayland-[0-9]" | head -n 1)")
  C_SOCK=$(compgen -G "$C_RUN/sway-ipc.*.sock" | head -n 1)
  # Every output configured and reported.
  wait_for 10 outputs_are "$2"
}
# nested_start NAME OUTPUTS CONFIG_LINES: sway as compositor_start makes it, but with its outputs
# floating windows of a headless sway beneath (whose IPC socket is OUTER_SOCK): closing such a
# window unplugs that output, which a headless output cannot be.
nested_start() {
  compositor_start "$1-outer" 1 "$(printf 'for_window [app_id="wlroots"] floating enable\noutput HEADLESS-1 mode 1024x768')" ||
    return 1
  OUTER_SOCK=$C_SOCK
  compositor_start "$1" "$2" "$3" "$C_RUN/$C_DISPLAY"
}
# unplug OUTPUT: the outer window of a nested session's output closed, and with it the output.
unplug() { in_session swaymsg -s "$OUTER_SOCK" "[title=\"wlroots - $1\"] kill" >/dev/null; }

# session_dirs NAME: a session's folder and runtime folder (the test user's own), and its
# socket's name, in C_*.
session_dirs() {
  C_DIR=$WORK/$1
  C_RUN=$C_DIR/run
  mkdir -p "$C_RUN"
  chown "$TEST_UID" "$C_RUN"
  chmod 700 "$C_RUN"
  chmod 711 "$C_DIR"
  C_DISPLAY=wayland-1
  C_SOCK=
  # What every compositor and client of the session is run with.
  C_ENV=(PATH=/usr/bin:/bin HOME="$C_RUN" XDG_RUNTIME_DIR="$C_RUN")
}

# weston_start NAME: weston's headless compositor (xdg-shell only: no layer-shell, and in Debian's
# weston 10 no seat), 640 x 480; its folder, socket and pid in C_*.
weston_start() {
  session_dirs "$1"
  "${AS_USER[@]}" env -i PATH=/usr/bin:/bin HOME="$C_RUN" XDG_RUNTIME_DIR="$C_RUN" \
    weston --backend=headless-backend.so --width=640 --height=480 --socket="$C_DISPLAY" --idle-time=0 \
    >"$C_DIR/weston.log" 2>&1 &
  C_PID=$!
  OWN_PIDS+=("$C_PID")
  wait_for 15 test -S "$C_RUN/$C_DISPLAY"
}

# xvfb_start WxH: an X server of the session's own, its display in X_DISPLAY, for a compositor on
# its X11 backend (whose seat the X server feeds, so that xdotool types into it).
xvfb_start() {
  local fifo=$C_DIR/displayfd number
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 "${1}x24" -nolisten tcp 3>"$fifo" >"$C_DIR/xvfb.log" 2>&1 &
  OWN_PIDS+=("$!")
  read -r -t 15 number <"$fifo" || return 1
  X_DISPLAY=:$number
}
# x_side_by_side PATTERN N W: the compositor's N output windows (whose titles match the awk
# PATTERN), which open at the X screen's corner without a window manager, moved W pixels apart.
x_side_by_side() {
  local ids=()
  _x_windows() {
    mapfile -t ids < <(xwininfo -display "$X_DISPLAY" -root -children 2>/dev/null | awk -v p="$1" '$0 ~ p { print $1 }')
    ((${#ids[@]} >= $2))
  }
  wait_for 10 _x_windows "$1" "$2" || return 1
  local i
  for ((i = 1; i < $2; i++)); do
    DISPLAY=$X_DISPLAY xdotool windowmove --sync "${ids[$i]}" $((i * $3)) 0 || return 1
  done
}

# weston_x11_start NAME: weston on its X11 backend with two 640 x 480 outputs, their windows side
# by side in an Xvfb of its own (X_DISPLAY): unlike its headless backend it has a seat, fed by the
# X server, so that xdotool types into it. Its folder, socket and pid in C_*.
weston_x11_start() {
  session_dirs "$1"
  xvfb_start 1280x480 || return 1
  "${AS_USER[@]}" env -i "${C_ENV[@]}" DISPLAY="$X_DISPLAY" \
    weston --backend=x11-backend.so --use-pixman --output-count=2 --width=640 --height=480 --socket="$C_DISPLAY" \
    --idle-time=0 >"$C_DIR/weston.log" 2>&1 &
  C_PID=$!
  OWN_PIDS+=("$C_PID")
  wait_for 15 test -S "$C_RUN/$C_DISPLAY" || return 1
  x_side_by_side '"Weston Compositor - screen' 2 640
}

# kwin_start NAME [OUTPUTS]: KDE's KWin (kwin_wayland, a copy: the installed one carries a file
# capability that an unprivileged exec is refused) on its X11 backend in an Xvfb of its own,
# OUTPUTS (default 1) outputs of 640 x 480 side by side; layer-shell, xdg-activation and
# server-side decorations offered. Its folder, socket and pid in C_*, the X server in X_DISPLAY.
kwin_start() {
  session_dirs "$1"
  local n=${2:-1}
  xvfb_start "$((640 * n))x480" || return 1
  "${AS_USER[@]}" env -i "${C_ENV[@]}" DISPLAY="$X_DISPLAY" "$WORK/bin/kwin_wayland" --x11-display "$X_DISPLAY" \
    --no-lockscreen --socket "$C_DISPLAY" --width 640 --height 480 --output-count "$n" >"$C_DIR/kwin.log" 2>&1 &
  C_PID=$!
  OWN_PIDS+=("$C_PID")
  wait_for 20 test -S "$C_RUN/$C_DISPLAY" || return 1
  x_side_by_side '"KDE Wayland Compositor' "$n" 640
}

# mutter_start NAME [OUTPUTS]: GNOME's mutter as a nested compositor (its X11 backend) in an Xvfb
# of its own, OUTPUTS (default 1) monitors of 640 x 480 side by side in its one window, on a
# session bus of its own (mutter will not run without one): xdg-shell only, no layer-shell. Its
# folder, socket and pid in C_*, the bus in C_BUS, the X server in X_DISPLAY.
mutter_start() {
  session_dirs "$1"
  local n=${2:-1}
  xvfb_start "$((640 * n))x480" || return 1
  C_BUS=unix:path=$C_RUN/bus
  "${AS_USER[@]}" env -i "${C_ENV[@]}" dbus-daemon --session --nofork --nopidfile --address="$C_BUS" \
    >"$C_DIR/dbus.log" 2>&1 &
  OWN_PIDS+=("$!")
  wait_for 10 test -S "$C_RUN/bus" || return 1
  "${AS_USER[@]}" env -i "${C_ENV[@]}" DISPLAY="$X_DISPLAY" DBUS_SESSION_BUS_ADDRESS="$C_BUS" \
    MUTTER_DEBUG_NUM_DUMMY_MONITORS="$n" MUTTER_DEBUG_DUMMY_MODE_SPECS=640x480 mutter --nested --no-x11 --wayland-display="$C_DISPLAY" \
    >"$C_DIR/mutter.log" 2>&1 &
  C_PID=$!
  OWN_PIDS+=("$C_PID")
  wait_for 20 test -S "$C_RUN/$C_DISPLAY"
}
# x_shot NAME: the X server's screen (weston's window on it), $C_DIR/NAME.png.
x_shot() { import -display "$X_DISPLAY" -window root "$C_DIR/$1.png" 2>/dev/null; }

compositor_up() {
  compgen -G "$C_RUN/wayland-[0-9]" >/dev/null && compgen -G "$C_RUN/sway-ipc.*.sock" >/dev/null
}
outputs_are() {
  [[ $(in_session swaymsg -t get_outputs -r 2>/dev/null | jq 'map(select(.active)) | length') == "$1" ]]
}

# The test input client on the session's seat (a keyboard with the us keymap and a pointer):
# input_start, then input COMMAND (waits until the compositor has had it).
input_start() {
  mkfifo "$C_DIR/input.fifo"
  IN=$C_DIR/input.fifo run_bg "$C_DIR/input.out" "$C_DIR/input.err" "$WORK/bin/wl-test-input" serve
  exec {INPUT_FD}>"$C_DIR/input.fifo"
  wait_for 10 grep -q '^ready' "$C_DIR/input.out"
}
input_done() { (($(grep -c '^done' "$C_DIR/input.out") >= $1)); }
input() {
  local before
  before=$(grep -c '^done' "$C_DIR/input.out")
  echo "$*" >&"$INPUT_FD"
  wait_for 10 input_done $((before + 1))
}

# doodlix_start ARGS...: doodlix in the session, tracing to $C_RUN/trace; pid in D_PID.
doodlix_start() {
  rm -f "$C_RUN/trace" "$C_RUN/record"
  run_bg "$C_DIR/doodlix.out" "$C_DIR/doodlix.err" env DOODLIX_TRACE="$C_RUN/trace" \
    DOODLIX_RECORD="$C_RUN/record" "$WORK/bin/doodlix" "$@"
  D_PID=$STARTED
}
# wait_trace PATTERN SECONDS: a trace line matching the extended regex has come.
wait_trace() { wait_for "$2" grep -sEq "$1" "$C_RUN/trace"; }
gone() { ! runs "$1"; }
# For start_about: the about window shown, as the trace tells it; and how the program stands when
# it is not.
wait_about() { wait_trace '"ev":"show","form":"frmAboutDoodlix"' "$1"; }
what_runs() {
  local state="the program ended"
  runs "$1" && state="the program still runs"
  echo "$state; its stderr: $(head -c 300 "$C_DIR/doodlix.err")"
}

# wl_run_cases [END]: the script's cases side by side (run_cases -p; those DOODLIX_WAYLAND_CASES
# names, if set), each in a subshell that kills what it started when it ends, after calling the
# function END if given; then "N passed, N failed", status 0 only when all passed and some did.
wl_run_cases() {
  WL_CASE_END=${1:-}
  run_cases -p wl_run_case "${DOODLIX_WAYLAND_CASES:-}" && ((PASSED > 0))
}
wl_run_case() {
  OWN_PIDS=()
  trap '${WL_CASE_END:-:}; kill_own KILL "${OWN_PIDS[@]}"' EXIT
  "case_$1"
}

# shot NAME [GRIM OPTIONS]: a screenshot of the session, $C_DIR/NAME.png.
shot() {
  local name=$1
  shift
  in_session grim "$@" "$C_RUN/$name.png" 2>/dev/null && cp "$C_RUN/$name.png" "$C_DIR/$name.png"
}
# match_shot WANT.png SECONDS [GRIM OPTIONS]: retakes the screenshot until it equals WANT pixel for
# pixel or the deadline passes; prints the differing pixels of the last shot and the count of shots.
_shot_matches() {
  local want=$1
  shift
  shot real "$@" || return 1
  shots=$((shots + 1))
  ae=$(compare -metric AE "$C_DIR/real.png" "$want" "$C_DIR/diff.png" 2>&1)
  [[ $ae == 0 ]]
}
match_shot() {
  local want=$1 seconds=$2 ae="no shot" shots=0
  shift 2
  wait_for "$seconds" _shot_matches "$want" "$@"
  echo "$ae $shots"
}

# wait_stamps_of NAME SECONDS: status 0 once the program has stamped as many times as the
# simulation had when it took its screenshot NAME: the page that screenshot shows is then drawn.
stamps_in() { grep -c '"ev":"blit","dst":"frmDoodlix"' "$1" 2>/dev/null; }
stamps_reached() { local n; n=$(stamps_in "$C_RUN/trace"); ((${n:-0} >= $1)); }
wait_stamps_of() { wait_for "$2" stamps_reached "$(stamps_in "$C_DIR/$1.sim-trace")"; }

# sim_png NAME SCENARIO_LINES: doodlix-sim's screenshot NAME.png of the scenario, in $C_DIR/sim.
sim_png() {
  printf '%s\n' "$2" >"$C_DIR/$1.scenario"
  "$SIM" "$C_DIR/$1.scenario" --png-dir "$C_DIR/sim" --trace "$C_DIR/$1.sim-trace" >/dev/null
}

# The lock doodlix takes on this display, free again.
lock_free() { flock -n "$C_RUN/doodlix-$C_DISPLAY.lock" true; }
