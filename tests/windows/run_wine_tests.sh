#!/usr/bin/env bash
# Tests of DOODLIX.SCR, the Windows build, run under Wine on private Xvfb displays with openbox as
# window manager: the saver started as Windows starts it (/s, /c:NNNN, /p NNNN), what it shows
# compared pixel for pixel with the simulation host (doodlix-sim) at the same point, keys typed
# with xdotool, the real cursor display count that Wine's ShowCursor keeps, the sound it plays,
# and the resources of the file itself.
#
# Usage: tests/windows/run_wine_tests.sh [DOODLIX.SCR [doodlix-sim]]
#        (defaults: build/windows/DOODLIX.SCR and build/release/doodlix-sim)
#        DOODLIX_WINE_CASES="about configure" runs only the cases named (see the end of the file).
# Needs the Debian packages wine64 xvfb openbox xdotool wmctrl x11-utils imagemagick icoutils
# libasound2 file, and binutils-mingw-w64-x86-64 for the DLL check (skipped without it). Prints
# one line per check, then "N passed, N failed"; exits non-zero on any failure.
# DOODLIX_WINE_KEEP=1 keeps the screenshots and logs.
#
# One Wine prefix is made per run (a few seconds) and used by every case. Every wait is a bounded
# poll; everything started is ended at exit (wineserver -k for the prefix, then the X servers).
# Sound goes to ALSA's "file" device (a private ~/.asoundrc), so what Wine really played can be
# read back. Time-dependent screens are compared during stretches in which the program draws
# nothing new: the pause after a full page, and the about window's first seconds. The checks,
# waits and X server pieces are the desktop tests' (tests/desktop/lib.sh).

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../desktop/lib.sh"
SCR=${1:-$ROOT/build/windows/DOODLIX.SCR}
SIM=${2:-$ROOT/build/release/doodlix-sim}

WINE=
for candidate in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)"; do
  if [[ -n "$candidate" && -x "$candidate" ]]; then WINE=$candidate; break; fi
done
WINESERVER=
for candidate in /usr/lib/wine/wineserver "$(command -v wineserver 2>/dev/null)"; do
  if [[ -n "$candidate" && -x "$candidate" ]]; then WINESERVER=$candidate; break; fi
done

missing=()
[[ -n "$WINE" ]] || missing+=(wine64)
[[ -n "$WINESERVER" ]] || missing+=(wineserver)
for tool in Xvfb openbox xdotool wmctrl xwininfo xprop import convert compare wrestool od file timeout; do
  command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
done
if ((${#missing[@]} > 0)); then
  echo "missing tools: ${missing[*]}" >&2
  echo "install: apt-get install -y wine64 xvfb openbox xdotool wmctrl x11-utils imagemagick icoutils libasound2 file binutils-mingw-w64-x86-64" >&2
  exit 2
fi
for f in "$SCR" "$SIM"; do
  if [[ ! -f "$f" ]]; then echo "no file at $f (build it, or pass its path)" >&2; exit 2; fi
done
SCR=$(cd "$(dirname "$SCR")" && pwd)/$(basename "$SCR")
SIM=$(cd "$(dirname "$SIM")" && pwd)/$(basename "$SIM")

WORK=$(mktemp -d /tmp/doodlix-wine.XXXXXX)
export WINEPREFIX=$WORK/prefix
DOODLIX_DESKTOP_KEEP=${DOODLIX_WINE_KEEP:-0}
cleanup() {
  "$WINESERVER" -k >/dev/null 2>&1
  desktop_teardown
}
trap cleanup EXIT

# ---- Checks and helpers (beyond lib.sh's; wait_title and stop_all are Wine's own)

# check_running NAME PID
check_running() {
  if kill -0 "$2" 2>/dev/null; then pass "$1"; else fail "$1" "expected it to run, it had ended"; fi
}

# Starts the saver in the background under Wine, from the folder $RUN_DIR (default: the folder
# the copy of DOODLIX.SCR is in); its pid is in STARTED.
start_scr() {
  (cd "${RUN_DIR:-$WORK/app}" && exec "$WINE" "$WORK/app/DOODLIX.SCR" "$@") \
    >>"$WORK/wine.out" 2>>"$WORK/wine.err" &
  STARTED=$!
}

# wait_title TITLE [SECONDS]: prints the X window of the visible window with exactly that title
# (Wine's windows by their X names, managed or not).
wait_title() {
  local tries=$(( ${2:-5} * 20 )) id
  for ((i = 0; i < tries; i++)); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1)
    if [[ -n "$id" ]]; then echo "$id"; return 0; fi
    sleep 0.05
  done
  return 1
}

# wait_gone TITLE [SECONDS]: status 0 once no visible window has that title.
wait_gone() {
  local tries=$(( ${2:-5} * 20 ))
  for ((i = 0; i < tries; i++)); do
    [[ -z "$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null)" ]] && return 0
    sleep 0.05
  done
  return 1
}

# How long the first window of a run may take: after each restart of the prefix's server Wine
# starts its own services first.
FIRST_WINDOW_S=20
# what_runs PID: the state of things, for a failure message.
what_runs() {
  local state="the program ended"
  kill -0 "$1" 2>/dev/null && state="the program still runs"
  echo "$state; windows: $(wmctrl -l | tr '\n' ';')"
}

# Ends every program of the prefix, so a failed case leaves nothing for the next one.
stop_all() {
  "$WINESERVER" -k >/dev/null 2>&1
  "$WINESERVER" -w >/dev/null 2>&1
}

# same_pixels A B [CROP]: the number of differing pixels of two images (cropped alike), or an
# error text. 0 is equal.
same_pixels() {
  local a=$1 b=$2 crop=${3:-}
  if [[ -n "$crop" ]]; then
    convert "$a" -crop "$crop" +repage "$a.crop.png" && a=$a.crop.png
    convert "$b" -crop "$crop" +repage "$b.crop.png" && b=$b.crop.png
  fi
  compare -metric AE "$a" "$b" null: 2>&1
}

# sim NAME: runs the scenario $WORK/NAME.txt in doodlix-sim; screenshots land in $WORK/sim/.
sim() {
  mkdir -p "$WORK/sim"
  "$SIM" "$WORK/$1.txt" --trace "$WORK/$1.jsonl" --png-dir "$WORK/sim" 2>"$WORK/$1.sim.err"
}

# about_client TRACE: "X Y W H" of the about window's client area in the simulation (its last
# move), in screen pixels: the layer's frame is 4 pixels and a 20-pixel title bar.
about_client() {
  grep '"ev":"move","form":"frmAboutDoodlix"' "$1" | tail -n 1 |
    sed -E 's/.*"left":([0-9]+),"top":([0-9]+),"width":([0-9]+),"height":([0-9]+).*/\1 \2 \3 \4/' |
    awk '{ l = int(($1 + 7) / 15); t = int(($2 + 7) / 15);
           w = int(($3 + 7) / 15); h = int(($4 + 7) / 15); print l + 4, t + 24, w - 8, h - 28 }'
}

# The cursor counts of a simulation trace, one a line.
sim_cursor_counts() { sed -nE 's/.*"ev":"ShowCursor","show":(true|false),"count":(-?[0-9]+).*/\2/p' "$1"; }

# Reads counts one a line and prints them with every repetition of the same two counts in a row
# taken out ("2 3 2 3 2" is "2 3 2"): the about window re-asserts the cursor on a timer, as often
# as real time allows, so how many times it did depends on the machine's speed.
collapse_pairs() {
  awk '{ o[n++] = $1; while (n >= 4 && o[n-4] == o[n-2] && o[n-3] == o[n-1]) n -= 2 }
       END { for (i = 0; i < n; i++) printf "%s%s", o[i], (i + 1 < n ? " " : "\n") }'
}

# make_wav FILE: half a second of 8-bit mono noise at 8000 Hz; the samples also go to FILE.data
# (lib.sh's le writes the header's numbers).
make_wav() {
  local samples=4000
  head -c $samples /dev/urandom >"$1.data"
  {
    printf 'RIFF'; le $((36 + samples)) 4; printf 'WAVEfmt '
    le 16 4; le 1 2; le 1 2; le 8000 4; le 8000 4; le 1 2; le 8 2
    printf 'data'; le $samples 4
    cat "$1.data"
  } >"$1"
}

# start_display WIDTHxHEIGHT: a new Xvfb with openbox; DISPLAY names it. Wine is restarted so
# that it reads the new screen.
start_display() {
  stop_all
  start_xvfb "xvfb-$1" -screen 0 "$1x24" || exit 2
  export DISPLAY=":$XVFB_NUMBER"
  start_wm "openbox-$1" || { echo "openbox did not start" >&2; exit 2; }
  xdotool mousemove 0 0
}

# ---- Set-up

mkdir -p "$WORK/home" "$WORK/app" "$WORK/elsewhere"
chmod 700 "$WORK/home"
cp "$SCR" "$WORK/app/DOODLIX.SCR"
export HOME=$WORK/home
# No Mono or Gecko installers, no debug output; sound to a file.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
unset WAYLAND_DISPLAY
cat >"$HOME/.asoundrc" <<EOF
pcm.!default {
  type file
  slave.pcm "null"
  file "$WORK/sound.raw"
  format "raw"
}
EOF

start_display 320x240
t0=$SECONDS
if ! timeout 120 "$WINE" wineboot -i >"$WORK/wineboot.log" 2>&1; then
  echo "the Wine prefix could not be made:" >&2; cat "$WORK/wineboot.log" >&2; exit 2
fi
"$WINESERVER" -w
echo "Wine tests on display $DISPLAY with $SCR (prefix made in $((SECONDS - t0)) s)"

# ---- Cases

# The file: a 64-bit GUI program that needs no DLL beyond the system's, with the saver's name in
# string 1, its version information and its icon.
case_file() {
  check_match "a 64-bit Windows GUI program" 'PE32\+ executable \(GUI\) x86-64' "$(file -b "$SCR")"
  if command -v x86_64-w64-mingw32-objdump >/dev/null 2>&1; then
    local dlls
    dlls=$(x86_64-w64-mingw32-objdump -p "$SCR" | sed -n 's/.*DLL Name: //p' | tr '[:lower:]' '[:upper:]' | sort | tr '\n' ' ')
    check "only system DLLs are needed" "GDI32.DLL KERNEL32.DLL MSVCRT.DLL USER32.DLL WINMM.DLL " "$dlls"
  fi
  # A string table block: 16 strings, each a 16-bit length and that many UTF-16 units; string 1
  # is the second of the first block.
  local units text="" len
  wrestool -x --raw --type=6 --name=1 "$SCR" >"$WORK/strings.bin" 2>/dev/null
  read -r -a units <<<"$(od -An -tu2 -v "$WORK/strings.bin" | tr -s ' \n' '  ')"
  if ((${#units[@]} >= 2)); then
    len=${units[${units[0]} + 1]}
    local start=$((units[0] + 2))
    for ((k = start; k < start + len && k < ${#units[@]}; k++)); do
      text+=$(printf '%b' "\\x$(printf %02x "${units[k]}")")
    done
  fi
  check "string resource 1" "Doodlix'N Tavs!" "$text"
  local version
  version=$(wrestool -x --raw --type=16 "$SCR" 2>/dev/null | tr -d '\0')
  check_match "version information: InternalName" 'InternalName[^A-Za-z]*DOODLIX!' "$version"
  check_match "version information: FileDescription" "FileDescription[^A-Za-z]*SCRNSAVE:Doodlix'N Tavs!" "$version"
  # The icon's 32 px image (the second of 16, 32, 48 and 256) has the pixels of its XPM,
  # transparency included (both laid on magenta to compare).
  wrestool -x --type=14 --name=1 -o "$WORK/icon.ico" "$SCR" 2>/dev/null
  convert "$WORK/icon.ico[1]" -background magenta -flatten "$WORK/icon.png" 2>/dev/null
  convert "$ROOT/resources/saver_icon.xpm" -background magenta -flatten "$WORK/icon_xpm.png" 2>/dev/null
  check "icon resource equals resources/saver_icon.xpm (differing pixels)" 0 \
    "$(same_pixels "$WORK/icon.png" "$WORK/icon_xpm.png")"
}

# /s covers the screen, topmost, and stamps; once a page is full (the pause before the next one)
# the screen equals the simulation's at that point, pixel for pixel. Keys end it afterwards.
case_saver_page() {
  printf 'screen 320 240\nstart\nwait 6000\npng page\n' >"$WORK/page.txt"
  sim page || { fail "simulated page" "doodlix-sim failed: $(cat "$WORK/page.sim.err")"; return; }
  start_scr /s
  local pid=$STARTED w
  if ! w=$(wait_title "Doodlix'N Tavs!" "$FIRST_WINDOW_S"); then
    fail "saver window" "none within $FIRST_WINDOW_S s; $(what_runs "$pid")"; stop_all; return
  fi
  local shown=$SECONDS
  check "saver window covers the screen" "0,0 320x240" "$(window_geometry "$w")"
  check_match "saver window is topmost" '_NET_WM_STATE_ABOVE' "$(xprop -id "$w" _NET_WM_STATE)"
  sleep 1
  import -window root "$WORK/stamps.png"
  local black
  black=$(compare -metric AE "$WORK/stamps.png" -size 320x240 xc:black null: 2>&1)
  if [[ "$black" =~ ^[0-9]+$ ]] && ((black > 0)); then pass "saver stamps"; else
    fail "saver stamps" "expected non-black pixels after 1 s, got '$black' differing from black"; fi
  # The page is full 5.1 s after the start and stays so for 5 s; looked at until it matches.
  local diff="no screenshot" k
  for ((k = 0; k < 60 && SECONDS - shown < 12; k++)); do
    import -window root "$WORK/page.png"
    diff=$(same_pixels "$WORK/page.png" "$WORK/sim/page.png")
    [[ "$diff" == 0 ]] && break
    sleep 0.2
  done
  check "full page equals the simulation's (differing pixels)" 0 "$diff"
  check_running "saver still runs after the page" "$pid"
  stop_all
}

# A key brings the about window with its countdown, which equals the simulation's; Ctrl+Shift+W
# asks in a message box (No goes on); a double click stops the emblem; Ctrl+Shift+Q ends the
# program.
case_about() {
  printf 'start\nwait 500\nkey a\npng c0\nwait 1000\npng c1\nwait 1000\npng c2\nwait 1000\npng c3\n' >"$WORK/about.txt"
  sim about || { fail "simulated about window" "doodlix-sim failed: $(cat "$WORK/about.sim.err")"; return; }
  read -r cx cy cw ch <<<"$(about_client "$WORK/about.jsonl")"
  start_scr /s
  local pid=$STARTED
  if ! wait_title "Doodlix'N Tavs!" "$FIRST_WINDOW_S" >/dev/null; then
    fail "saver window" "none within $FIRST_WINDOW_S s; $(what_runs "$pid")"; stop_all; return
  fi
  sleep 0.5
  xdotool key a
  local id
  if ! id=$(wait_title "About Doodlix'N Tavs!" 5); then
    fail "a key brings the about window" "no window titled \"About Doodlix'N Tavs!\" within 5 s"; stop_all; return
  fi
  pass "a key brings the about window titled \"About Doodlix'N Tavs!\""
  check "about window's client area is where the layer put it" "$cx,$cy ${cw}x$ch" "$(window_geometry "$id")"
  sleep 1.5
  import -window root "$WORK/about.png"
  local crop="${cw}x${ch}+$cx+$cy" best="" n d
  for n in 1 2 3; do
    d=$(same_pixels "$WORK/about.png" "$WORK/sim/c$n.png" "$crop")
    if [[ "$d" == 0 ]]; then best=$n; break; fi
  done
  if [[ -n "$best" ]]; then pass "about window with its countdown equals the simulation's ($((best))s in)"; else
    fail "about window with its countdown equals the simulation's" "differs from each of 1 s, 2 s, 3 s in (last: $d pixels)"; fi

  # The box comes up over the middle of the window, where nothing moves (the emblem above and the
  # countdown below are left out); once it is gone that part is painted again as it was.
  local middle="${cw}x262+$cx+$((cy + 48))"
  xdotool key ctrl+shift+w
  if wait_title "Doodlix'N Tavs!" 5 >/dev/null; then
    pass "Ctrl+Shift+W asks in a message box"
    sleep 0.5
    import -window root "$WORK/box.png"
    d=$(same_pixels "$WORK/box.png" "$WORK/sim/c1.png" "$middle")
    if [[ "$d" =~ ^[0-9]+$ ]] && ((d > 0)); then pass "message box covers the about window"; else
      fail "message box covers the about window" "expected the middle of the window to differ, got '$d'"; fi
    xdotool key n
    if wait_gone "Doodlix'N Tavs!" 5; then pass "No closes the message box"; else
      fail "No closes the message box" "still there after 5 s"; fi
    check_running "program goes on after No" "$pid"
    sleep 0.5
    import -window root "$WORK/after_box.png"
    check "uncovered part painted again (differing pixels)" 0 \
      "$(same_pixels "$WORK/after_box.png" "$WORK/sim/c1.png" "$middle")"
  else
    fail "Ctrl+Shift+W asks in a message box" "no box titled \"Doodlix'N Tavs!\" within 5 s"
  fi

  # A double click on the emblem stops it and shows the smiley instead.
  local ex=$((cx + 278 + 16)) ey=$((cy + 12 + 16))
  printf 'start\nwait 500\nkey a\nwait 1000\ndblclick %d %d\npng smiley\n' "$ex" "$ey" >"$WORK/smiley.txt"
  if sim smiley; then
    xdotool mousemove "$ex" "$ey" click --repeat 2 --delay 100 1
    sleep 0.5
    import -window root "$WORK/smiley.png"
    check "double click on the emblem shows the smiley (differing pixels)" 0 \
      "$(same_pixels "$WORK/smiley.png" "$WORK/sim/smiley.png" "32x32+$((cx + 278))+$((cy + 12))")"
  else
    fail "simulated double click" "doodlix-sim failed: $(cat "$WORK/smiley.sim.err")"
  fi

  xdotool key ctrl+shift+q
  wait_exit "$pid" 5
  check "Ctrl+Shift+Q ends the program (exit status)" 0 "$?"
  check "no window left after Ctrl+Shift+Q" "" "$(xdotool search --onlyvisible --name "Doodlix" 2>/dev/null)"
  stop_all
}

# The real cursor display count follows the program call by call: Wine's ShowCursor returns the
# layer's count after every call, and the counts are the simulation host's for the same run:
# start, a key, Ctrl+Shift+R, a key, OK.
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
  local pid=$STARTED ok=1
  wait_title "Doodlix'N Tavs!" "$FIRST_WINDOW_S" >/dev/null || ok=0
  sleep 0.5
  xdotool key a
  wait_title "About Doodlix'N Tavs!" 5 >/dev/null || ok=0
  sleep 1
  xdotool key ctrl+shift+r
  wait_gone "About Doodlix'N Tavs!" 5 || ok=0
  wait_title "Doodlix'N Tavs!" 5 >/dev/null || ok=0
  sleep 1
  xdotool key a
  wait_title "About Doodlix'N Tavs!" 5 >/dev/null || ok=0
  sleep 1
  xdotool mousemove "$okx" "$oky" click 1
  wait_exit "$pid" 5
  local status=$?
  if ((ok)); then pass "cursor run: saver, about, saver, about"; else
    fail "cursor run: saver, about, saver, about" "a window did not come in time"; fi
  check "OK ends the program (exit status)" 0 "$status"
  if [[ ! -s "$log" ]]; then fail "real ShowCursor calls logged" "no log at $log"; stop_all; return; fi
  local mismatched
  mismatched=$(awk -F'[= ]' '$2 != $4' "$log" | head -n 3 | tr '\n' ';')
  check "real ShowCursor returns the layer's count at every call" "" "$mismatched"
  local real simulated
  real=$(sed -nE 's/^layer=-?[0-9]+ real=(-?[0-9]+).*/\1/p' "$log" | collapse_pairs)
  simulated=$(sim_cursor_counts "$WORK/cursor.jsonl" | collapse_pairs)
  check "real cursor counts equal the simulation's, call by call" "$simulated" "$real"
  stop_all
}

# /c:NNNN shows the shortened configure window, equal to the simulation's, and plays TADA.WAV
# found where Windows looks for it; without the file nothing plays and the window still shows.
case_configure() {
  printf 'start /c\nwait 1000\npng conf\n' >"$WORK/conf.txt"
  sim conf || { fail "simulated configure window" "doodlix-sim failed: $(cat "$WORK/conf.sim.err")"; return; }
  read -r cx cy cw ch <<<"$(about_client "$WORK/conf.jsonl")"
  local where
  # TADA.WAV in: the program's folder (started from elsewhere), the current folder, nowhere.
  for where in program current none; do
    rm -f "$WORK/app/TADA.WAV" "$WORK/elsewhere/TADA.WAV" "$WORK/sound.raw"
    case $where in
      program) make_wav "$WORK/app/TADA.WAV"; cp "$WORK/app/TADA.WAV.data" "$WORK/expected.raw" ;;
      current) make_wav "$WORK/elsewhere/TADA.WAV"; cp "$WORK/elsewhere/TADA.WAV.data" "$WORK/expected.raw" ;;
      none) : >"$WORK/expected.raw" ;;
    esac
    RUN_DIR=$WORK/elsewhere start_scr /c:123
    local pid=$STARTED id
    if ! id=$(wait_title "About Doodlix'N Tavs!" "$FIRST_WINDOW_S"); then
      fail "/c:123 (TADA.WAV: $where) shows the configure window" \
        "none within $FIRST_WINDOW_S s; $(what_runs "$pid")"
      stop_all; continue
    fi
    pass "/c:123 (TADA.WAV: $where) shows the configure window"
    check "/c:123 (TADA.WAV: $where): shortened client area" "$cx,$cy ${cw}x$ch" "$(window_geometry "$id")"
    sleep 1.5
    if [[ $where == program ]]; then
      import -window root "$WORK/conf.png"
      check "configure window equals the simulation's (differing pixels)" 0 \
        "$(same_pixels "$WORK/conf.png" "$WORK/sim/conf.png" "${cw}x${ch}+$cx+$cy")"
    fi
    if cmp -s "$WORK/expected.raw" "$WORK/sound.raw" 2>/dev/null ||
       { [[ $where == none ]] && [[ ! -s "$WORK/sound.raw" ]]; }; then
      pass "/c:123 (TADA.WAV: $where): $( [[ $where == none ]] && echo "nothing played" || echo "its samples played")"
    else
      fail "/c:123 (TADA.WAV: $where): sound" "expected $(stat -c %s "$WORK/expected.raw") bytes of samples, got $(stat -c %s "$WORK/sound.raw" 2>/dev/null || echo no) bytes"
    fi
    stop_all
  done
  rm -f "$WORK/app/TADA.WAV" "$WORK/elsewhere/TADA.WAV"
}

# Ctrl+Shift+W and Yes ask the system to end the session (ExitWindowsEx, which Wine grants), and
# the program ends with it.
case_exit_windows() {
  start_scr /c:1
  local pid=$STARTED
  if ! wait_title "About Doodlix'N Tavs!" "$FIRST_WINDOW_S" >/dev/null; then
    fail "configure window before Ctrl+Shift+W" "none within $FIRST_WINDOW_S s; $(what_runs "$pid")"
    stop_all; return
  fi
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

# DOODLIX_WINE_CASES="about configure" runs only those cases (names as below, without "case_").
run() {
  if [[ -z "${DOODLIX_WINE_CASES:-}" || " $DOODLIX_WINE_CASES " == *" $1 "* ]]; then "case_$1"; fi
}
run file
run saver_page
start_display 640x480
run about
run cursor_count
run configure
run exit_windows
run ends_at_once

echo "$PASSED passed, $FAILED failed"
((FAILED == 0))
