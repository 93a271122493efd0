# shellcheck shell=bash
# What the tests of DOODLIX.SCR under Wine share, sourced by the scripts beside this file, one an
# area: run_wine_file_tests.sh (the file), run_wine_saver_tests.sh (the saver's pages, at several
# sizes and at 200 %), run_wine_about_tests.sh (the about and configure windows, the cursor, the
# sound, the session's end) and run_wine_settings_tests.sh (the Screen Saver Settings' command
# lines and preview, through the stand-in tests/windows/settings_standin.cpp). Each case runs on
# an Xvfb with openbox of the size it needs, in a folder, a copy of the Wine prefix and a home of
# its own; its screens are compared pixel for pixel with the simulation host's (doodlix-sim), at
# moments found on the program's own clock (the trace, DOODLIX_TRACE, that every start writes).
# Sound goes to ALSA's "file" device (a private ~/.asoundrc), so what Wine played can be read.
#
# A script calls wine_setup "$@" ([DOODLIX.SCR [doodlix-sim [settings-standin.exe]]]; defaults
# build/windows/DOODLIX.SCR, build/release/doodlix-sim and the stand-in, with its
# destroy-hook.dll, beside DOODLIX.SCR), defines its case_* functions and ends with
# wine_run_cases ["NAME:SIZE ..."] (the display of each case whose display is not 640x480: SIZE,
# or "-" for none): one line per check, then "N passed, N failed", status non-zero on any
# failure. DOODLIX_WINE_CASES="about configure" runs only the cases named; DOODLIX_WINE_KEEP=1 keeps the screenshots and logs. The prefix is
# the CTest fixture's (DOODLIX_WINE_PREFIX, tests/windows/wine_prefix_fixture.sh), or made first.
# Needs the Debian packages wine64 xvfb openbox xdotool wmctrl x11-utils imagemagick icoutils
# libasound2 file, and binutils-mingw-w64-x86-64 for the DLL check (skipped without it).

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../desktop/lib.sh"

# find_wine: WINE and WINESERVER, the 64-bit programs; status 1 without them.
find_wine() {
  WINE='' WINESERVER=''
  local candidate
  for candidate in /usr/lib/wine/wine64 "$(command -v wine64 2>/dev/null)"; do
    if [[ -n "$candidate" && -x "$candidate" ]]; then WINE=$candidate; break; fi
  done
  for candidate in /usr/lib/wine/wineserver "$(command -v wineserver 2>/dev/null)"; do
    if [[ -n "$candidate" && -x "$candidate" ]]; then WINESERVER=$candidate; break; fi
  done
  [[ -n $WINE && -n $WINESERVER ]]
}

# No Mono or Gecko installers, no debug output.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
unset WAYLAND_DISPLAY

# wine_setup [DOODLIX.SCR [doodlix-sim [settings-standin.exe]]]: the files, the tools, the run's
# folder TOP and the exit trap.
wine_setup() {
  SCR=${1:-$ROOT/build/windows/DOODLIX.SCR}
  SIM=${2:-$ROOT/build/release/doodlix-sim}
  STANDIN=${3:-$(dirname "$SCR")/settings-standin.exe}
  local missing=() tool f
  find_wine || missing+=(wine64)
  for tool in Xvfb openbox xdotool wmctrl xwininfo xprop import convert compare wrestool od file timeout; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if ((${#missing[@]} > 0)); then
    echo "install: apt-get install -y wine64 xvfb openbox xdotool wmctrl x11-utils imagemagick icoutils libasound2 file binutils-mingw-w64-x86-64" >&2
    skip_test "missing tools: ${missing[*]}"
  fi
  # The stand-in's hook for destroying a window of the saver, built beside it. Those three are the
  # Windows build's, another build than this one's (tools/build-windows); doodlix-sim is this one's.
  HOOK_DLL=$(dirname "$STANDIN")/destroy-hook.dll
  for f in "$SCR" "$STANDIN" "$HOOK_DLL"; do
    [[ -f "$f" ]] || skip_test "no Windows build: no file at $f (tools/build-windows makes it)"
  done
  if [[ ! -f "$SIM" ]]; then echo "no file at $SIM (build it, or pass its path)" >&2; exit 2; fi
  SCR=$(cd "$(dirname "$SCR")" && pwd)/$(basename "$SCR")
  SIM=$(cd "$(dirname "$SIM")" && pwd)/$(basename "$SIM")
  STANDIN=$(cd "$(dirname "$STANDIN")" && pwd)/$(basename "$STANDIN")
  HOOK_DLL=$(cd "$(dirname "$HOOK_DLL")" && pwd)/$(basename "$HOOK_DLL")
  # The run's folder; each case's WORK is a folder in it.
  TOP=$(mktemp -d /tmp/doodlix-wine.XXXXXX)
  WORK=$TOP
  DOODLIX_DESKTOP_KEEP=${DOODLIX_WINE_KEEP:-0}
  trap wine_cleanup EXIT
  # So that a run stopped by a signal ends its cases too.
  trap 'exit 143' TERM INT HUP
}
wine_cleanup() {
  [[ -d $TOP/prefix ]] && WINEPREFIX=$TOP/prefix "$WINESERVER" -k >/dev/null 2>&1
  WORK=$TOP
  desktop_teardown
}

# ---- Checks and helpers (beyond lib.sh's; wait_title and stop_all are Wine's own)

# check_running NAME PID
check_running() {
  if kill -0 "$2" 2>/dev/null; then pass "$1"; else fail "$1" "expected it to run, it had ended"; fi
}

# Starts the saver in the background under Wine, from the folder $RUN_DIR (default: the folder
# the copy of DOODLIX.SCR is in); its pid is in STARTED and its trace (DOODLIX_TRACE) in TRACE.
# Its record and trace are named for the start (run scr-N in $RECORDS), since the name %p would
# give them is the Windows process's, which the test cannot know; check_replays compares them.
start_scr() {
  prefix_ready
  TRACE_COUNT=$((TRACE_COUNT + 1))
  local base=$RECORDS/scr-$TRACE_COUNT
  TRACE=$base.trace
  (cd "${RUN_DIR:-$WORK/app}" && DOODLIX_RECORD="Z:${base//\//\\}.rec" DOODLIX_TRACE="Z:${TRACE//\//\\}" \
    exec "$WINE" "$WORK/app/DOODLIX.SCR" "$@") >>"$WORK/wine.out" 2>>"$WORK/wine.err" &
  STARTED=$!
}

# wait_title TITLE [SECONDS]: prints the X window of the visible window with exactly that title
# (Wine's windows by their X names, managed or not); wait_title_gone TITLE [SECONDS]: status 0
# once no visible window has that title.
wait_title() { wait_named "$@"; }
wait_title_gone() { wait_for "${2:-5}" no_named "^$1\$"; }

# wait_painted FORM [SECONDS]: the last started program's trace has a paint of FORM after the
# mark TRACE_FROM (default: its start).
wait_painted() { wait_trace -f "${TRACE_FROM:-0}" "$TRACE" "${2:-$FIRST_WINDOW_S}" paint form="$1" >/dev/null; }

# How long the first window of a run may take: after each restart of the prefix's server Wine
# starts its own services first.
FIRST_WINDOW_S=30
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

# start_display WIDTHxHEIGHT: a new Xvfb with openbox; DISPLAY names it.
start_display() {
  local try
  # Started anew up to three times, as the desktop fixture's: now and then openbox cannot open a
  # fresh Xvfb's display on a machine busy with X servers coming and going, and ends at once.
  for try in 1 2 3; do
    start_xvfb "xvfb-$1" -screen 0 "$1x24" || exit 2
    export DISPLAY=":$XVFB_NUMBER"
    if start_wm "openbox-$1"; then
      xdotool mousemove 0 0
      return 0
    fi
    echo "openbox did not start on $DISPLAY (try $try of 3): $(tr '\n' ' ' <"$WORK/openbox-$1.log")" >&2
    kill_own KILL "$WM_PID" "$XVFB_PID"
    wait "$WM_PID" "$XVFB_PID" 2>/dev/null
  done
  echo "openbox did not start" >&2
  exit 2
}



# ---- The Wine prefix

# make_prefix DIR: a Wine prefix made by wineboot in DIR/prefix (on a small display of its own);
# ends with wineboot's status. The prefix's server is ended as soon as wineboot is done: left
# alone it goes on for some five seconds more, making the desktop's menu entries, which no case
# needs.
make_prefix() (
  status=0
  WORK=$1 DESKTOP_PIDS=()
  export WINEPREFIX=$1/prefix HOME=$1/home
  mkdir -p "$HOME"
  start_display 320x240
  timeout 120 "$WINE" wineboot -i >"$1/wineboot.log" 2>&1 || status=$?
  stop_all
  kill_own KILL "${DESKTOP_PIDS[@]}"
  wait 2>/dev/null
  exit "$status"
)

# prefix_ready: the case's own copy of the run's prefix ($PREFIX_SOURCE) is at $WINEPREFIX, made
# the first time; the case ends with status 2 if there is none. The system's modules, which
# nothing writes, are linked rather than copied; everything else (the registry, the .ini files) is
# copied, since Wine writes it.
prefix_ready() {
  [[ -d "$WINEPREFIX" ]] && return 0
  local f
  if [[ ! -d $PREFIX_SOURCE ]] || ! cp -al "$PREFIX_SOURCE" "$WINEPREFIX"; then
    echo "no Wine prefix to copy at $PREFIX_SOURCE" >&2; exit 2
  fi
  while IFS= read -r -d '' f; do
    cp -p --remove-destination "$PREFIX_SOURCE/${f#"$WINEPREFIX"/}" "$f" || exit 2
  done < <(find "$WINEPREFIX" -type f ! -iregex '.*\.\(dll\|exe\|sys\|drv\|ocx\|cpl\|acm\|nls\|tlb\|ds\|com\)' -print0)
}

# ---- Running the cases

# run_case NAME SIZE: case_NAME in the folder $TOP/NAME, on a display of SIZE of its own ("-": no
# display), with its copy of the program, its home, its sound file and its prefix there; in a
# process of its own, which however it ends writes "PASSED FAILED STATUS" to $TOP/NAME/counts.
run_case() (
  name=$1 size=$2
  PASSED=0 FAILED=0 DESKTOP_PIDS=() TRACE_COUNT=0
  WORK=$TOP/$name
  mkdir -p "$WORK/home" "$WORK/app" "$WORK/elsewhere"
  chmod 700 "$WORK/home"
  cp "$SCR" "$WORK/app/DOODLIX.SCR"
  cp "$STANDIN" "$WORK/app/settings-standin.exe"
  cp "$HOOK_DLL" "$WORK/app/destroy-hook.dll"
  export HOME=$WORK/home WINEPREFIX=$WORK/prefix
  # Each run's record and trace, replayed after the case and compared (lib.sh's check_replays);
  # start_scr names its own, the saver's runs that the Settings stand-in starts are named by their
  # Windows process ids, which the stand-in answers.
  RECORDS=$WORK/records
  mkdir -p "$RECORDS"
  export DOODLIX_RECORD="Z:${RECORDS//\//\\}\\%p.rec" DOODLIX_TRACE="Z:${RECORDS//\//\\}\\%p.trace"
  # Sound to a file.
  printf 'pcm.!default {\n  type file\n  slave.pcm "null"\n  file "%s"\n  format "raw"\n}\n' \
    "$WORK/sound.raw" >"$HOME/.asoundrc"
  trap case_end EXIT
  trap 'exit 143' TERM
  [[ $size == - ]] || start_display "$size"
  "case_$name"
  exit 0
)
case_end() {
  local status=$? pid
  declare -F standin_stop >/dev/null && standin_stop
  [[ -d "$WINEPREFIX" ]] && stop_all
  REPLAY_SIM=$SIM REPLAY_TRACE_REQUIRED=1 check_replays $((FAILED > 0))
  kill_own KILL "${DESKTOP_PIDS[@]}"
  wait 2>/dev/null
  echo "$PASSED $FAILED $status" >"$WORK/counts"
}

# wine_run_cases ["NAME:SIZE ..."]: the script's cases (run_cases; those in DOODLIX_WINE_CASES, if
# set) one after another, each with its time and on a display of 640x480, or of the SIZE given for
# it ("-": none); then "N passed, N failed", and status 1 on any failure. The prefix is the
# fixture's (DOODLIX_WINE_PREFIX=DIR, made by wine_prefix_fixture.sh), or made here first.
declare -A WINE_DISPLAYS
wine_run_cases() {
  local entry t0
  WINE_DISPLAYS=()
  for entry in ${1:-}; do WINE_DISPLAYS[${entry%%:*}]=${entry#*:}; done
  PREFIX_SOURCE=${DOODLIX_WINE_PREFIX:+$DOODLIX_WINE_PREFIX/prefix}
  if [[ -z $PREFIX_SOURCE ]]; then
    t0=$SECONDS
    make_prefix "$TOP" || { echo "the Wine prefix could not be made:" >&2; cat "$TOP/wineboot.log" >&2; exit 2; }
    PREFIX_SOURCE=$TOP/prefix
    echo "     (the Wine prefix was made in $((SECONDS - t0)) s)"
  fi
  run_cases wine_run_case "${DOODLIX_WINE_CASES:-}"
}
wine_run_case() {
  local name=$1 t0=$SECONDS passed=0 failed=0 status=missing
  echo "-- $name"
  run_case "$name" "${WINE_DISPLAYS[$name]:-640x480}"
  read -r passed failed status 2>/dev/null <"$TOP/$name/counts"
  PASSED=$((PASSED + passed))
  FAILED=$((FAILED + failed))
  [[ $status == 0 ]] || fail "case $name" "it stopped before its end (status $status)"
  echo "     ($name took $((SECONDS - t0)) s)"
  WORK=$TOP
}
