#!/usr/bin/env bash
# The doodlix program on a real X server (the private Xvfb and openbox of lib.sh, or no window
# manager with DOODLIX_TEST_WM=none) under faults:
# twenty copies started at once, stop signals while the about window counts down and while the
# "Exit Windows?" box waits, broken TADA.WAV files, hostile command lines, the X server's own
# screen saver while the saver runs, and a desktop of two monitors (a Xinerama X server).
# What run_desktop_tests.sh already covers is not repeated here: the stop signals during the
# saver and SIGTERM during the message box, a TADA.WAV of random bytes or that is a folder, and
# the missing display.
#
# Usage: tests/desktop/run_fault_tests.sh [path/to/doodlix]   (default: build/release/doodlix)
# Needs what run_desktop_tests.sh needs, setpriv (util-linux) when run as root, xset
# (x11-xserver-utils), and for the two monitors the Xorg server with its dummy driver
# (xserver-xorg-core, xserver-xorg-video-dummy), run as root. Prints one line per check, then
# "N passed, N failed"; exits non-zero on any failure. DOODLIX_DESKTOP_KEEP=1 and
# DOODLIX_DESKTOP_CASES work as in lib.sh.

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
DESKTOP_EXTRA_TOOLS="xset xdpyinfo setpriv"
desktop_setup "$@"

echo "fault tests on display $DISPLAY with $DOODLIX"

ABOUT="About Doodlix'N Tavs!"

# ---- Cases

# Twenty copies let go at the same moment (all blocked on one pipe until it is written): one
# takes the single-instance lock and runs; the other nineteen end at once with status 0, and no
# window of theirs is ever mapped (every map on the screen is watched with x_probe maps).
case_twenty_copies() {
  "$WORK/x_probe" maps >"$WORK/maps.out" &
  PIDS+=("$!")
  wait_line "$WORK/maps.out" '^ready' 5
  # The pipe is held open for writing here, so a copy's read waits for its line and none is lost.
  mkfifo "$WORK/go"
  local go wrappers=() n
  exec {go}<>"$WORK/go"
  for ((n = 1; n <= 20; n++)); do
    (
      echo "$n" >>"$WORK/waiting"
      read -r _ <"$WORK/go"
      t0=$(date +%s%N)
      "$DOODLIX" >>"$WORK/doodlix.out" 2>>"$WORK/doodlix.err"
      rc=$?
      echo "$rc $(( ($(date +%s%N) - t0) / 1000000 ))" >"$WORK/copy-$n.result"
    ) &
    wrappers+=("$!")
    PIDS+=("$!")
  done
  all_waiting() { [[ $(wc -l <"$WORK/waiting") == 20 ]]; }
  wait_for 10 all_waiting
  printf 'go\n%.0s' {1..20} >&"$go"
  exec {go}>&-
  results() { find "$WORK" -maxdepth 1 -name 'copy-*.result' | wc -l; }
  nineteen_ended() { (($(results) >= 19)); }
  wait_for 15 nineteen_ended
  local statuses slowest
  statuses=$(cat "$WORK"/copy-*.result 2>/dev/null | awk '{print $1}' | sort -u | paste -sd ' ' -)
  slowest=$(cat "$WORK"/copy-*.result 2>/dev/null | awk '$2 > m {m = $2} END {print m + 0}')
  check "twenty copies: the ones that ended did so with status 0" 0 "$statuses"
  if ((slowest < 3000)); then pass "twenty copies: each ended at once (slowest ${slowest} ms)"; else
    fail "twenty copies: each ended at once" "expected under 3000 ms each, the slowest took $slowest ms"; fi
  # The one still running: the program under the wrapper without a result.
  local runner="" child
  for ((n = 1; n <= 20; n++)); do
    [[ -f "$WORK/copy-$n.result" ]] && continue
    for child in $(ps -o pid= --ppid "${wrappers[n - 1]}"); do
      PIDS+=("$child")
      runner=$child
    done
  done
  # A twentieth that ended late shows once the one left has its window up.
  [[ -n $runner ]] && wait_window "$runner" 10 >/dev/null
  check "twenty copies: nineteen ended" 19 "$(results)"
  if [[ -z $runner ]]; then
    fail "twenty copies: one runs" "no copy still running"
    return
  fi
  pass "twenty copies: one runs"
  check "twenty copies: the one that runs shows one window" 1 "$(windows_of "$runner" | wc -l)"
  local others
  others=$(grep '^map ' "$WORK/maps.out" | grep -v " pid=$runner\$" | paste -sd ';' -)
  check "twenty copies: no other window was ever mapped" "" "$others"
  kill_own TERM "$runner"
  wait_exit "$runner" 3 >/dev/null
}

# Stop signals while the about window (after the saver) counts down, and while the
# "Exit Windows?" box of the configure window waits for its answer (SIGTERM there is in
# run_desktop_tests.sh): the program ends promptly with status 0, gives the desktop back, and the
# next start works.
case_signals_about_and_message_box() {
  local sig
  for sig in TERM INT HUP; do
    local tag="SIG$sig while the about window counts down"
    xdotool mousemove 320 240
    # shellcheck disable=SC2119  # the saver: no arguments
    start_doodlix
    local pid=$STARTED
    if ! wait_geometry "$pid" "0,0 640x480" 5 >/dev/null || ! wait_saver_ready; then
      fail "$tag: saver window" "no painted window holding the input within 10 s"
      stop_all
      continue
    fi
    xdotool key a
    if ! wait_title "$ABOUT" 5 >/dev/null; then
      fail "$tag: about window" "none within 5 s"
      stop_all
      continue
    fi
    # Counting: the counter has shown its first number.
    wait_trace "$TRACE" 5 text control=txtCounter >/dev/null
    kill_own "$sig" "$pid"
    wait_exit "$pid" 3 2>/dev/null
    check "$tag: ends within 3 s with status 0" 0 "$?"
    check_desktop_given_back "$tag"
    check_next_start "$tag"
  done
  for sig in INT HUP; do
    local tag="SIG$sig during the Exit Windows? box"
    start_about "$tag: about window" 5 start_doodlix /c || { stop_all; continue; }
    local pid=$ABOUT_PID about=$STARTED_ABOUT
    activate "$about"
    xdotool key ctrl+shift+w
    if ! wait_title "Doodlix'N Tavs!" 3 >/dev/null; then
      fail "$tag: message box" "none within 3 s"
      stop_all
      continue
    fi
    kill_own "$sig" "$pid"
    wait_exit "$pid" 3 2>/dev/null
    check "$tag: ends within 3 s with status 0" 0 "$?"
    check_desktop_given_back "$tag"
    check_next_start "$tag"
  done
}

# Broken sound files where "doodlix /c" looks for TADA.WAV: nothing is played (the disk audio
# driver writes nothing), the configure window still comes up and the program ends normally.
# An unreadable file needs a user the permission bits hold: as root the program runs as nobody
# (setpriv), from a folder of its own with its own runtime folder, since root reads any file.
case_broken_sound_files() {
  local kind
  for kind in empty truncated-header unreadable; do
    local dir="$WORK/badsound-$kind"
    mkdir -p "$dir/cwd" "$dir/run"
    chmod 700 "$dir/run"
    local wav="$dir/cwd/TADA.WAV"
    case $kind in
      empty) : >"$wav" ;;
      truncated-header) make_wav "$dir/whole.wav"; head -c 30 "$dir/whole.wav" >"$wav" ;;
      unreadable) make_wav "$wav"; chmod 000 "$wav" ;;
    esac
    local as_user=()
    if [[ $kind == unreadable && $EUID == 0 ]]; then
      cp "$DOODLIX" "$dir/doodlix"
      chown -R nobody:nogroup "$dir"
      chmod 755 "$dir"
      as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
      chmod 711 "$WORK"  # so that nobody can reach its folder inside
    fi
    local exe=$DOODLIX
    [[ ${#as_user[@]} -gt 0 ]] && exe="$dir/doodlix"
    (cd "$dir/cwd" && XDG_RUNTIME_DIR="$dir/run" SDL_DISKAUDIOFILE="$dir/played.raw" \
      exec "${as_user[@]}" "$exe" /c >>"$dir/doodlix.out" 2>>"$dir/doodlix.err") &
    local pid=$! trace
    PIDS+=("$pid")
    trace=$(trace_of "$pid")
    if [[ $kind == unreadable ]]; then
      local reads=no
      "${as_user[@]}" head -c 1 "$wav" >/dev/null 2>&1 && reads=yes
      check "sound $kind: the program's user cannot read the file" no "$reads"
    fi
    if ! wait_title "$ABOUT" 5 >/dev/null; then
      fail "sound $kind: configure window" "none within 5 s ($(cat "$dir/doodlix.err"))"
      chmod 700 "$WORK"
      continue
    fi
    pass "sound $kind: configure window shown"
    # The program asked for the sound; what a load on its own thread might still write is given a
    # second of the program's time.
    if wait_trace "$trace" 5 sndPlaySound >/dev/null; then pass "sound $kind: asked to play"; else
      fail "sound $kind: asked to play" "no sndPlaySound record"; fi
    wait_program_ms "$trace" 1000
    local bytes=0
    [[ -f "$dir/played.raw" ]] && bytes=$(stat -c %s "$dir/played.raw")
    check "sound $kind: nothing played (bytes written by the audio driver)" 0 "$bytes"
    kill_own TERM "$pid"
    wait_exit "$pid" 3
    check "sound $kind: the program ends with status 0" 0 "$?"
    chmod 700 "$WORK"
  done
}

# Command lines no user types: 100,000 characters (starting with "/c", which alone would be the
# configure switch), bytes that are not UTF-8, and 20,000 arguments. Each runs the saver (a
# full-screen window), still answers a typed character with the about window, and ends normally
# on SIGTERM: no crash.
case_hostile_command_lines() {
  local long many=()
  long="/c $(head -c 99997 /dev/zero | tr '\0' 'x')"
  for ((i = 0; i < 20000; i++)); do many+=("/c"); done
  local kinds=(long non-utf8 many)
  local kind
  for kind in "${kinds[@]}"; do
    xdotool mousemove 320 240
    case $kind in
      long) start_doodlix "$long" ;;
      non-utf8) start_doodlix $'\xff\xfe' $'/c\x80' $'\xc3' $'\xed\xa0\x80' ;;
      many) start_doodlix "${many[@]}" ;;
    esac
    local pid=$STARTED
    if ! wait_geometry "$pid" "0,0 640x480" 5 >/dev/null; then
      fail "command line $kind: saver window" "no full-screen window within 5 s"
      stop_all
      continue
    fi
    pass "command line $kind: the saver runs"
    wait_saver_ready
    xdotool key a
    if wait_title "$ABOUT" 5 >/dev/null; then pass "command line $kind: a key opens the about window"; else
      fail "command line $kind: a key opens the about window" "none within 5 s"; fi
    kill_own TERM "$pid"
    wait_exit "$pid" 3 2>/dev/null
    check "command line $kind: ends on SIGTERM with status 0" 0 "$?"
  done
}

# The X server's own screen saver still comes on while the saver runs: the program never suspends
# it. Without input for 2 s it must come on within a few seconds.
case_x_screen_saver_still_activates() {
  xset s 2 0
  xdotool mousemove 300 $((200 + RANDOM % 50))
  "$DOODLIX" >>"$WORK/doodlix.out" 2>>"$WORK/doodlix.err" &
  local pid=$!
  PIDS+=("$pid")
  local tag="screen saver"
  if ! wait_geometry "$pid" "0,0 640x480" 5 >/dev/null; then
    fail "$tag: saver window" "none within 5 s"
    stop_all
    xset s 600 600  # the server's default again
    return
  fi
  local state=""
  saver_on() { state=$("$WORK/x_probe" saver); [[ $state == "saver on"* ]]; }
  wait_for 10 saver_on
  check_match "$tag: the X server's screen saver comes on while the program runs" '^saver on' "$state"
  if runs "$pid"; then pass "$tag: the program was still running"; else
    fail "$tag: the program was still running" "it had ended"; fi
  stop_all
  xset s reset
  xset s 600 600  # the server's default again
}

# A desktop of two monitors side by side, as one X screen of 1280 x 480 with Xinerama. Xvfb
# cannot do it: it puts every screen at (0, 0), so "Xvfb +xinerama -screen 0 640x480x24 -screen
# 1 640x480x24" gives two heads that overlap ("head #1: 640x480 @ 0,0"). The Xorg server with its
# dummy driver places its screens as told. There RandR is off (Xorg disables it under Xinerama),
# so the program learns the monitors from Xinerama itself. The saver covers both monitors and stamps
# across both; the about window is placed on the primary (first) monitor.
case_two_monitors() {
  if ! command -v Xorg >/dev/null 2>&1 || [[ ! -e /usr/lib/xorg/modules/drivers/dummy_drv.so ]]; then
    fail "two monitors" "needs Xorg and its dummy driver (xserver-xorg-core xserver-xorg-video-dummy)"
    return
  fi
  if ((EUID != 0)); then
    fail "two monitors" "Xorg with the dummy driver is started as root here; run as root"
    return
  fi
  mkdir -p "$WORK/xorg.conf.d"
  local mode='Modeline "640x480" 25.175 640 656 752 800 480 490 492 525 -hsync -vsync'
  cat >"$WORK/xorg-dual.conf" <<XORGCONF
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
  Option "Xinerama" "on"
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  $mode
EndSection
Section "Device"
  Identifier "card0"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Device"
  Identifier "card1"
  Driver "dummy"
  VideoRam 16384
EndSection
Section "Screen"
  Identifier "left"
  Device "card0"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "640x480"
    Virtual 640 480
  EndSubSection
EndSection
Section "Screen"
  Identifier "right"
  Device "card1"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "640x480"
    Virtual 640 480
  EndSubSection
EndSection
Section "ServerLayout"
  Identifier "two monitors"
  Screen 0 "left"
  Screen 1 "right" RightOf "left"
EndSection
XORGCONF
  local fd
  : >"$WORK/xorg.display"
  exec {fd}>"$WORK/xorg.display"
  Xorg -displayfd "$fd" -config "$WORK/xorg-dual.conf" -configdir "$WORK/xorg.conf.d" -noreset \
    -nolisten tcp -novtswitch -sharevts -logfile "$WORK/xorg.log" >"$WORK/xorg.out" 2>&1 &
  local xorg=$!
  DESKTOP_PIDS+=("$xorg")
  xorg_up() { [[ -s "$WORK/xorg.display" ]] || ! runs "$xorg"; }
  wait_for 20 xorg_up
  exec {fd}>&-
  local xnum
  xnum=$(tr -dc '0-9' <"$WORK/xorg.display")
  if [[ -z $xnum ]]; then
    fail "two monitors: the Xorg server" "did not start: $(grep '(EE)' "$WORK/xorg.log" | tail -n 3 | paste -sd ';' -)"
    return
  fi
  local DISPLAY=":$xnum"
  export DISPLAY
  local heads
  heads=$(xdpyinfo -ext XINERAMA 2>/dev/null | sed -n 's/^ *head #[0-9]*: //p' | paste -sd ';' -)
  check "two monitors: the X server has the two heads side by side" "640x480 @ 0,0;640x480 @ 640,0" "$heads"
  local wm=()  # none without a window manager
  if have_wm; then
    if ! start_wm openbox-dual; then
      fail "two monitors: window manager" "openbox did not start"
      return
    fi
    wm=("$WM_PID")
  fi
  xdotool mousemove 320 240
  # shellcheck disable=SC2119  # the saver: no arguments
  start_doodlix
  local pid=$STARTED
  if wait_geometry "$pid" "0,0 1280x480" 5 >/dev/null; then
    pass "two monitors: the saver window covers both (0,0 1280x480)"
  else
    fail "two monitors: the saver window covers both (0,0 1280x480)" \
      "windows: $(for w in $(windows_of "$pid"); do window_geometry "$w"; done | paste -sd ';' -)"
  fi
  # The stamps run along the rows of the whole area: the first row reaches the right monitor.
  local right
  right=$(wait_pixels "640 0 640 480" nonblack ">" 0 10)
  if ((${right:-0} > 0)); then pass "two monitors: stamps appear beyond x = 640"; else
    fail "two monitors: stamps appear beyond x = 640" "the right monitor stayed black for 10 s"; fi
  # Centred across the primary monitor and a quarter of its free height down, as on one.
  check_about_placed "two monitors: about window placed on the primary monitor" 640 480
  kill_own TERM "$pid"
  wait_exit "$pid" 3 >/dev/null
  kill_own KILL "${wm[@]}" "$xorg"
  wait "${wm[@]}" "$xorg" 2>/dev/null
}

desktop_run_cases
