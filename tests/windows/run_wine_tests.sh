#!/usr/bin/env bash
# Tests of DOODLIX.SCR, the Windows build, run under Wine on private Xvfb displays with openbox as
# window manager: the saver started as Windows starts it (/s, /c:NNNN, /p NNNN), what it shows
# compared pixel for pixel with the simulation host (doodlix-sim) at the same point, keys typed
# with xdotool, the real cursor display count that Wine's ShowCursor keeps, the sound it plays,
# and the resources of the file itself.
#
# Usage: tests/windows/run_wine_tests.sh [DOODLIX.SCR [doodlix-sim [settings-standin.exe]]]
#        (defaults: build/windows/DOODLIX.SCR, build/release/doodlix-sim, and the stand-in for the
#        Screen Saver Settings beside DOODLIX.SCR, built from tests/windows/settings_standin.cpp,
#        with its destroy-hook.dll from tests/windows/destroy_hook.cpp)
#        DOODLIX_WINE_CASES="about configure" runs only the cases named (see the end of the file);
#        DOODLIX_WINE_JOBS=N runs N cases at once (default: a third of the cores, 2 to 6).
# Needs the Debian packages wine64 xvfb openbox xdotool wmctrl x11-utils imagemagick icoutils
# libasound2 file, and binutils-mingw-w64-x86-64 for the DLL check (skipped without it). Prints
# one line per check, then "N passed, N failed"; exits non-zero on any failure.
# DOODLIX_WINE_KEEP=1 keeps the screenshots and logs.
#
# One Wine prefix is made per run (a few seconds, while the cases run their simulations), and each
# case works on a copy of its own, on an Xvfb of its own, in a folder of its own: so no case's
# wineserver, single-copy mutex, windows, keys or sound meet another's, and the cases run side by
# side, longest first; each case's lines are printed, in the order of the table at the end, once
# it has ended. Every wait is a bounded poll; everything started is ended at exit (wineserver -k
# for each prefix, then the X servers).
# Sound goes to ALSA's "file" device (a private ~/.asoundrc), so what Wine really played can be
# read back. Time-dependent screens are compared during stretches in which the program draws
# nothing new: the pause after a full page, and the about window's first seconds. The checks,
# waits and X server pieces are the desktop tests' (tests/desktop/lib.sh).

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/../desktop/lib.sh"
SCR=${1:-$ROOT/build/windows/DOODLIX.SCR}
SIM=${2:-$ROOT/build/release/doodlix-sim}
STANDIN=${3:-$(dirname "$SCR")/settings-standin.exe}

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
# The stand-in's hook for destroying a window of the saver, built beside it.
HOOK_DLL=$(dirname "$STANDIN")/destroy-hook.dll
for f in "$SCR" "$SIM" "$STANDIN" "$HOOK_DLL"; do
  if [[ ! -f "$f" ]]; then echo "no file at $f (build it, or pass its path)" >&2; exit 2; fi
done
SCR=$(cd "$(dirname "$SCR")" && pwd)/$(basename "$SCR")
SIM=$(cd "$(dirname "$SIM")" && pwd)/$(basename "$SIM")
STANDIN=$(cd "$(dirname "$STANDIN")" && pwd)/$(basename "$STANDIN")
HOOK_DLL=$(cd "$(dirname "$HOOK_DLL")" && pwd)/$(basename "$HOOK_DLL")

# The run's folder; each case's WORK is a folder in it.
TOP=$(mktemp -d /tmp/doodlix-wine.XXXXXX)
WORK=$TOP
DOODLIX_DESKTOP_KEEP=${DOODLIX_WINE_KEEP:-0}
declare -A CASE_OF=()   # the pid of each case running, and its name
PREFIX_JOB=
cleanup() {
  local pid
  for pid in "${!CASE_OF[@]}" $PREFIX_JOB; do kill -TERM "$pid" 2>/dev/null; done
  for pid in "${!CASE_OF[@]}" $PREFIX_JOB; do wait "$pid" 2>/dev/null; done
  WINEPREFIX=$TOP/prefix "$WINESERVER" -k >/dev/null 2>&1
  WORK=$TOP
  desktop_teardown
}
trap cleanup EXIT
# So that a run stopped by a signal ends its cases too.
trap 'exit 143' TERM INT HUP

# ---- Checks and helpers (beyond lib.sh's; wait_title and stop_all are Wine's own)

# check_running NAME PID
check_running() {
  if kill -0 "$2" 2>/dev/null; then pass "$1"; else fail "$1" "expected it to run, it had ended"; fi
}

# Starts the saver in the background under Wine, from the folder $RUN_DIR (default: the folder
# the copy of DOODLIX.SCR is in); its pid is in STARTED.
start_scr() {
  prefix_ready
  (cd "${RUN_DIR:-$WORK/app}" && exec "$WINE" "$WORK/app/DOODLIX.SCR" "$@") \
    >>"$WORK/wine.out" 2>>"$WORK/wine.err" &
  STARTED=$!
}

# wait_title TITLE [SECONDS]: prints the X window of the visible window with exactly that title
# (Wine's windows by their X names, managed or not): lib.sh's wait_named.
wait_title() { wait_named "$@"; }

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

# start_display WIDTHxHEIGHT: a new Xvfb with openbox; DISPLAY names it.
start_display() {
  start_xvfb "xvfb-$1" -screen 0 "$1x24" || exit 2
  export DISPLAY=":$XVFB_NUMBER"
  start_wm "openbox-$1" || { echo "openbox did not start" >&2; exit 2; }
  xdotool mousemove 0 0
}


# ---- The stand-in for the Screen Saver Settings (tests/windows/settings_standin.cpp): a window
# with a 152 x 112 preview picture that starts DOODLIX.SCR and answers one line per command.

STANDIN_PID=
# standin_start: the stand-in runs, its window is up; status 1 if it did not answer in time.
standin_start() {
  standin_stop
  prefix_ready
  coproc STANDIN_IO { cd "$WORK/app" && exec "$WINE" "$WORK/app/settings-standin.exe" 'Z:'"${WORK//\//\\}"'\app\DOODLIX.SCR' 2>>"$WORK/standin.err"; }
  STANDIN_PID=$STANDIN_IO_PID
  local line
  read -r -t "$FIRST_WINDOW_S" line <&"${STANDIN_IO[0]}" && [[ "$line" == ready ]]
}
# ask COMMAND: prints the stand-in's answer; status 1 without one.
ask() {
  [[ -n "$STANDIN_PID" ]] || return 1
  local line
  echo "$1" >&"${STANDIN_IO[1]}" || return 1
  read -r -t 30 line <&"${STANDIN_IO[0]}" || return 1
  echo "$line"
}
standin_stop() {
  [[ -n "$STANDIN_PID" ]] || return 0
  ask quit >/dev/null 2>&1
  wait_exit "$STANDIN_PID" 5 >/dev/null
  STANDIN_PID=
}
# field NAME STATE: one field of a "state" answer.
field() { sed -nE "s/.* $1=([^ ]*).*/\1/p; s/^$1=([^ ]*).*/\1/p" <<<"$2" | head -n 1; }
# wait_state REGEX [SECONDS]: prints the first "state" answer that matches; status 1 if none does.
wait_state() {
  local tries=$(( ${2:-$FIRST_WINDOW_S} * 10 )) st
  for ((i = 0; i < tries; i++)); do
    st=$(ask state) || return 1
    if [[ "$st" =~ $1 ]]; then echo "$st"; return 0; fi
    sleep 0.1
  done
  echo "$st"
  return 1
}

# ---- Set-up

# No Mono or Gecko installers, no debug output.
export WINEDLLOVERRIDES="mscoree,mshtml=" WINEDEBUG=-all
unset WAYLAND_DISPLAY

# make_prefix: the run's Wine prefix, $TOP/prefix; writes wineboot's status to $TOP/prefix.status
# once the prefix's server has ended (so that it can be copied), and ends with that status. The
# server is ended as soon as wineboot is done: left alone it goes on for some five seconds more,
# making the desktop's menu entries, which no case needs.
make_prefix() {
  local status=0
  export WINEPREFIX=$TOP/prefix HOME=$TOP/home
  mkdir -p "$HOME"
  timeout 120 "$WINE" wineboot -i >"$TOP/wineboot.log" 2>&1 || status=$?
  stop_all
  echo "$status" >"$TOP/prefix.status.new" && mv "$TOP/prefix.status.new" "$TOP/prefix.status"
  return "$status"
}

# prefix_ready: the case's own copy of the run's prefix is at $WINEPREFIX, made the first time
# (waiting for the run's prefix if need be); the case ends with status 2 if there is none. The
# system's modules, which nothing writes, are linked rather than copied; everything else (the
# registry, the .ini files) is copied, since Wine writes it.
prefix_ready() {
  [[ -d "$WINEPREFIX" ]] && return 0
  local i t0 f
  t0=$(date +%s%N)
  for ((i = 0; i < 3000; i++)); do
    [[ -e "$TOP/prefix.status" ]] && break
    sleep 0.05
  done
  PREFIX_WAIT_MS=$(( ($(date +%s%N) - t0) / 1000000 ))
  if [[ "$(cat "$TOP/prefix.status" 2>/dev/null)" != 0 ]] || ! cp -al "$TOP/prefix" "$WINEPREFIX"; then
    echo "no Wine prefix to copy" >&2; exit 2
  fi
  while IFS= read -r -d '' f; do
    cp -p --remove-destination "$TOP/prefix/${f#"$WINEPREFIX"/}" "$f" || exit 2
  done < <(find "$WINEPREFIX" -type f ! -iregex '.*\.\(dll\|exe\|sys\|drv\|ocx\|cpl\|acm\|nls\|tlb\|ds\|com\)' -print0)
}

# run_case NAME SIZE: case_NAME in the folder $TOP/NAME, on a display of SIZE of its own ("-": no
# display), with its copy of the program, its home, its sound file and its prefix there. However
# it ends, it writes "PASSED FAILED STATUS MILLISECONDS PREFIX_WAIT_MS" to $TOP/NAME/counts.
run_case() {
  local name=$1 size=$2
  CASE_T0=$(date +%s%N) PREFIX_WAIT_MS=0 PASSED=0 FAILED=0 DESKTOP_PIDS=()
  WORK=$TOP/$name
  mkdir -p "$WORK/home" "$WORK/app" "$WORK/elsewhere"
  chmod 700 "$WORK/home"
  cp "$SCR" "$WORK/app/DOODLIX.SCR"
  cp "$STANDIN" "$WORK/app/settings-standin.exe"
  cp "$HOOK_DLL" "$WORK/app/destroy-hook.dll"
  export HOME=$WORK/home WINEPREFIX=$WORK/prefix
  # Each run's record and trace, replayed after the case (lib.sh's check_replays).
  RECORDS=$WORK/records
  mkdir -p "$RECORDS"
  export DOODLIX_RECORD="Z:${RECORDS//\//\\}\\%p.rec" DOODLIX_TRACE="Z:${RECORDS//\//\\}\\%p.trace"
  # Sound to a file.
  cat >"$HOME/.asoundrc" <<EOF
pcm.!default {
  type file
  slave.pcm "null"
  file "$WORK/sound.raw"
  format "raw"
}
EOF
  trap case_end EXIT
  trap 'exit 143' TERM
  [[ $size == - ]] || start_display "$size"
  "case_$name"
  exit 0
}
case_end() {
  local status=$? pid
  standin_stop
  [[ -d "$WINEPREFIX" ]] && stop_all
  REPLAY_SIM=$SIM check_replays $((FAILED > 0))
  for pid in "${DESKTOP_PIDS[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  wait 2>/dev/null
  echo "$PASSED $FAILED $status $(( ($(date +%s%N) - CASE_T0) / 1000000 )) $PREFIX_WAIT_MS" >"$WORK/counts"
}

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
  convert "$ROOT/core/resources/saver_icon.xpm" -background magenta -flatten "$WORK/icon_xpm.png" 2>/dev/null
  check "icon resource equals core/resources/saver_icon.xpm (differing pixels)" 0 \
    "$(same_pixels "$WORK/icon.png" "$WORK/icon_xpm.png")"
  check "icon resource: its image sizes" "16x16 32x32 48x48 256x256" \
    "$(identify -format '%wx%h\n' "$WORK/icon.ico" 2>/dev/null | sort -n | tr '\n' ' ' | sed 's/ $//')"
  check_match "version information: CompanyName" "CompanyName[^A-Za-z]*The Doodlix'N Tavs! authors" "$version"
  check_match "version information: LegalCopyright" \
    "LegalCopyright[^A-Za-z]*Copyright \(c\) 2026 the Doodlix'N Tavs! authors; MIT License" "$version"
  local manifest
  manifest=$(wrestool -x --raw --type=24 --name=1 "$SCR" 2>/dev/null)
  check_match "manifest: per-monitor DPI awareness (v2)" '<dpiAwareness[^>]*>PerMonitorV2' "$manifest"
  check_match "manifest: common controls 6" 'Microsoft.Windows.Common-Controls" version="6.0.0.0"' "$manifest"
  check_match "manifest: Windows 10 and 11 supported" 'supportedOS Id="\{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a\}"' "$manifest"

  # The download beside it holds the same DOODLIX.SCR, TADA.WAV, the licence and a README.txt.
  local zip
  zip=$(find "$(dirname "$SCR")" -maxdepth 1 -name 'doodlix-*-windows-x64.zip' | head -n 1)
  if [[ -z "$zip" ]]; then fail "Windows download" "no doodlix-*-windows-x64.zip beside $SCR"; return; fi
  mkdir -p "$WORK/zip"
  (cd "$WORK/zip" && cmake -E tar xf "$zip")
  check "Windows download: its files" "DOODLIX.SCR LICENSE README.txt TADA.WAV" \
    "$(find "$WORK/zip" -mindepth 1 -printf '%f\n' | sort | tr '\n' ' ' | sed 's/ $//')"
  if cmp -s "$WORK/zip/DOODLIX.SCR" "$SCR"; then pass "Windows download: the DOODLIX.SCR built"; else
    fail "Windows download: the DOODLIX.SCR built" "differs from $SCR"; fi
  check_match "Windows download: README.txt says how to install" 'Right-click DOODLIX.SCR and choose Install' \
    "$(tr -d '\r' <"$WORK/zip/README.txt" | tr '\n' ' ')"
  check_match "Windows download: README.txt tells of the warning for an unsigned program and how to unblock it" \
    'not signed.*Windows protected your PC.*tick Unblock.*Unblock-File' "$(tr -d '\r' <"$WORK/zip/README.txt" | tr '\n' ' ')"
  # Older Notepads show a file with bare LF line ends as one long line.
  local text lf crlf
  for text in LICENSE README.txt; do
    lf=$(tr -cd '\n' <"$WORK/zip/$text" | wc -c)
    crlf=$(grep -c $'\r$' "$WORK/zip/$text")
    check "Windows download: $text has Windows line ends only (lines, lines ending in CR LF, lone CRs)" \
      "$lf $lf 0" "$lf $crlf $(( $(tr -cd '\r' <"$WORK/zip/$text" | wc -c) - crlf ))"
  done
  check "Windows download: LICENSE is the source's, line ends aside" "" \
    "$(tr -d '\r' <"$WORK/zip/LICENSE" | cmp - "$ROOT/LICENSE" 2>&1)"
  check "Windows download: TADA.WAV is a WAV file" "RIFF WAVE" \
    "$(head -c 4 "$WORK/zip/TADA.WAV") $(tail -c +9 "$WORK/zip/TADA.WAV" | head -c 4)"
}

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
  local shown_ns
  shown_ns=$(date +%s%N)
  check "saver window covers the screen ($size)" "0,0 ${size%% *}" "$(window_geometry "$w")"
  check_match "saver window is topmost ($size)" '_NET_WM_STATE_ABOVE' "$(xprop -id "$w" _NET_WM_STATE)"
  sleep 1
  import -window root "$WORK/stamps.png"
  local black
  black=$(compare -metric AE "$WORK/stamps.png" -size "${size%% *}" xc:black null: 2>&1)
  if [[ "$black" =~ ^[0-9]+$ ]] && ((black > 0)); then pass "saver stamps ($size)"; else
    fail "saver stamps ($size)" "expected non-black pixels after 1 s, got '$black' differing from black"; fi
  # Each pause is looked at from its start until a second after its end (the program's clock
  # started a little before its window showed), until the screen matches.
  local page=0 from to png diff now_ms
  while read -r from to png && ((page < pages)); do
    page=$((page + 1))
    diff="no screenshot in time"
    for ((;;)); do
      now_ms=$(( ($(date +%s%N) - shown_ns) / 1000000 ))
      ((now_ms > to + 1000)) && break
      if ((now_ms + 300 >= from)); then
        import -window root "$WORK/page.png"
        ((scale == 1)) && note_shot - page
        diff=$(same_pixels "$WORK/page.png" "$png")
        [[ "$diff" == 0 ]] && break
      fi
      sleep 0.1
    done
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
  sleep 0.5
  xdotool key a
  local id
  if ! id=$(wait_title "About Doodlix'N Tavs!" 5); then
    fail "a key brings the about window ($1)" "no window titled \"About Doodlix'N Tavs!\" within 5 s"; stop_all; return 1
  fi
  pass "a key brings the about window titled \"About Doodlix'N Tavs!\" ($1)"
  check "about window's client area is where the layer put it ($1)" "$cx,$cy ${cw}x$ch" "$(window_geometry "$id")"
  sleep 1.5
  import -window root "$WORK/about.png"
  local crop="${cw}x${ch}+$cx+$cy" best="" n d
  for n in 1 2 3; do
    d=$(same_pixels "$WORK/about.png" "$WORK/sim/c$n.png" "$crop")
    if [[ "$d" == 0 ]]; then best=$n; break; fi
  done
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
  rm -f "$WORK/app/TADA.WAV" "$WORK/elsewhere/TADA.WAV" "$media/TADA.WAV"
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

# ---- Windows' screen-saver conventions, through the stand-in for the Settings dialog

# drawing_records TRACE: the trace's records of what was loaded, shown, painted and drawn, without
# their times.
drawing_records() {
  grep -E '"ev":"(load|show|paint|picture|blit|cls)"' "$1" 2>/dev/null | sed -E 's/^\{"t":[0-9]+,/{/'
}

# What a "state" answer says about the saver's windows: "saver" (its full-screen window),
# "about/OWNER" (the about window, owned by "settings" or by "none"), "preview" (a window in the
# preview picture and no window of its own), or "nothing".
shown_by() {
  local st=$1 windows children
  windows=$(field windows "$st")
  children=$(field children "$st")
  if [[ "$windows" =~ (^|;)"About+Doodlix'N+Tavs!"/([a-z]+)/1 ]]; then echo "about/${BASH_REMATCH[2]}"
  elif [[ "$windows" =~ (^|;)"Doodlix'N+Tavs!"/none/1 ]]; then echo saver
  elif [[ "$children" =~ /1 && ! "$windows" =~ /1 ]]; then echo preview
  else echo nothing; fi
}

# Every row of the command-line table, started as Settings and Explorer start it: what comes up,
# and for the configure rows, Settings disabled while the about window is owned by it, enabled
# again when it closes. {settings}, {preview} and {dead} are the dialog's, the preview picture's
# and a destroyed window's handles.
case_command_lines() {
  standin_start || { fail "Settings stand-in" "it did not start: $(tail -n 3 "$WORK/standin.err")"; return; }
  local row args want st got enabled
  local rows=(
    "/s|saver" "-S|saver" "/S|saver"
    "/c|about/none" "-c|about/none" "/c:{settings}|about/settings" "/C {settings}|about/settings"
    '"/c:{settings}"|about/settings' "-c:{settings}|about/settings" "|about/none"
    "/p {preview}|preview" "/P:{preview}|preview" "-p {preview}|preview"
    "/p|ends" "/p 0|ends" "/p abc|ends" "/p {dead}|ends"
    "/a {settings}|ends" "/A|ends" "hello|saver"
  )
  for row in "${rows[@]}"; do
    args=${row%|*}
    want=${row##*|}
    ask "run $args" >/dev/null
    if [[ $want == ends ]]; then
      got=$(ask "wait-exit 10000")
      check "'$args' ends at once, status 0, nothing shown" "exited code=0" "${got% after=*}"
      continue
    fi
    st=$(wait_state "windows=[^ ]*/1|children=[^ ]*/1")
    got=$(shown_by "$st")
    check "'$args' shows: $want" "$want" "$got"
    enabled=$(field enabled "$st")
    if [[ $want == about/settings ]]; then
      check "'$args': Settings disabled while the about window is open" 0 "$enabled"
      # Closed through the program's own key (Ctrl+Shift+Q ends it from the about window).
      xdotool key ctrl+shift+q
      got=$(ask "wait-exit 5000")
      check "'$args': Ctrl+Shift+Q ends it (status 0)" "exited code=0" "${got% after=*}"
      st=$(ask state)
      check "'$args': Settings enabled and in front afterwards" "1 settings" \
        "$(field enabled "$st") $(field foreground "$st")"
    else
      check "'$args': Settings stays enabled" 1 "$enabled"
    fi
  done
  standin_stop
  stop_all
}

# /c:HWND from Settings: OK closes the about window; Settings is usable and in front again.
case_configure_owned() {
  standin_start || { fail "Settings stand-in" "it did not start"; return; }
  ask "run /c:{settings}" >/dev/null
  local st
  st=$(wait_state "About\+Doodlix'N\+Tavs![^ ]*/1")
  check "/c:HWND: about window owned by HWND" "about/settings" "$(shown_by "$st")"
  check "/c:HWND: HWND disabled meanwhile" 0 "$(field enabled "$st")"
  # Return presses OK, which has the focus.
  xdotool key Return
  local got
  got=$(ask "wait-exit 5000")
  check "/c:HWND: OK ends the program (status 0)" "exited code=0" "${got% after=*}"
  st=$(ask state)
  check "/c:HWND: HWND enabled again" 1 "$(field enabled "$st")"
  check "/c:HWND: HWND in front again" settings "$(field foreground "$st")"
  standin_stop
  stop_all
}

# The preview: a 152 x 112 window in the picture, nothing of its own on the screen, no input
# taken (a key and mouse moves over it change nothing), the picture's size followed, and an end
# within a second of its parent's, or of the whole dialog's, destruction.
case_preview() {
  local what st got after trace=$WORK/preview-trace.jsonl
  # What the preview draws is the simulation's for a screen of its size: the same records of
  # drawing, in the same order (Wine shows nothing that one process draws into another's window,
  # so the pixels at that size are compared on a screen of that size, in saver_pages_152).
  printf 'screen 152 112\nstart\nwait 20000\n' >"$WORK/preview.txt"
  sim preview || { fail "simulated preview" "doodlix-sim failed: $(cat "$WORK/preview.sim.err")"; return; }
  for what in preview settings; do
    rm -f "$trace"
    DOODLIX_TRACE="Z:${trace//\//\\}" standin_start || { fail "Settings stand-in" "it did not start"; return; }
    ask "run /p {preview}" >/dev/null
    st=$(wait_state "children=[^ ]*/1")
    check "preview ($what): a 152x112 window in the picture" "152x112/1" "$(field children "$st")"
    check "preview ($what): no window of its own" "preview" "$(shown_by "$st")"
    if [[ $what == preview ]]; then
      local at
      IFS=, read -r px py _ _ <<<"$(field preview "$st")"
      for at in 10 40 70 100; do xdotool mousemove $((px + at)) $((py + at / 2)); sleep 0.1; done
      xdotool key a
      # Long enough for the first page, about ten stamps at this size.
      sleep 1.5
      st=$(ask state)
      check "preview: mouse moves and a key over it end nothing" "0 preview" \
        "$(field exited "$st") $(shown_by "$st")"
    fi
    if [[ $what == settings ]]; then
      # A picture of a new size is a new screen, which the saver's window follows.
      ask "resize 200 150" >/dev/null
      st=$(wait_state "children=200x150/1" 5)
      check "preview: a resized picture's window follows it" "200x150/1" "$(field children "$st")"
    fi
    ask "destroy $what" >/dev/null
    got=$(ask "wait-exit 1000")
    check "preview: destroying the $what ends it within a second (status 0)" "exited code=0" "${got% after=*}"
    after=${got##*after=}
    [[ "$got" == *after=* ]] && echo "     (ended $after ms after the $what was destroyed)"
    if [[ $what == preview ]]; then
      local drawn simulated blits page
      drawn=$(drawing_records "$trace")
      blits=$(grep -c '"ev":"blit"' <<<"$drawn")
      # At least the whole first page: the stamps before the first clearing.
      page=$(drawing_records "$WORK/preview.jsonl" | sed '/"ev":"cls"/q' | grep -c '"ev":"blit"')
      simulated=$(drawing_records "$WORK/preview.jsonl" | head -n "$(wc -l <<<"$drawn")")
      if ((blits >= page)) && [[ "$drawn" == "$simulated" ]]; then
        pass "preview draws the simulation's records for a 152x112 screen ($blits stamps)"
      else
        fail "preview draws the simulation's records for a 152x112 screen" \
          "$blits stamps (a page has $page); first difference: $(diff <(echo "$simulated") <(echo "$drawn") | head -n 3 | tr '\n' ' ')"
      fi
    fi
    standin_stop
    stop_all
  done
}

# A window of the saver destroyed on its own thread, as the system may destroy it, and not by the
# program (the stand-in's hook, destroy-hook.dll): the saver's window, the about window after the
# saver and the one of /c each end the program with status 0, so that it does not run on without
# a window, holding the single-copy mutex.
case_destroyed() {
  standin_start || { fail "Settings stand-in" "it did not start: $(tail -n 3 "$WORK/standin.err")"; return; }
  local row what args title st got i
  for row in "saver window|/s|Doodlix'N+Tavs!" "about window after the saver|/s|About+Doodlix'N+Tavs!" \
    "configure window|/c|About+Doodlix'N+Tavs!"; do
    IFS='|' read -r what args title <<<"$row"
    ask "run $args" >/dev/null
    if ! st=$(wait_state "windows=[^ ]*/1"); then fail "$what: shown" "nothing within $FIRST_WINDOW_S s: $st"; continue; fi
    if [[ $what == "about window after the saver" ]]; then
      # A key ends the saver once it takes input; pressed again until the about window is up.
      for ((i = 0; i < 10; i++)); do
        xdotool key a
        st=$(wait_state "About\+Doodlix'N\+Tavs!/none/1" 1) && break
      done
      check "$what: a key brings it" "about/none" "$(shown_by "$st")"
    fi
    check "$what: destroyed on its own thread" destroying "$(ask "destroy-window $title")"
    got=$(ask "wait-exit 5000")
    check "$what destroyed: the program ends (status 0)" "exited code=0" "${got% after=*}"
  done
  standin_stop
  stop_all
}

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
  sleep 0.5
  printf 'screen 640 480\nstart\nwait 500\nkey a\nwait 1000\npng scaled-about\n' >"$WORK/scaled-about.txt"
  if sim scaled-about; then
    convert "$WORK/sim/scaled-about.png" -scale 200% "$WORK/sim/scaled-about-2x.png"
    read -r cx cy cw ch <<<"$(about_client "$WORK/scaled-about.jsonl")"
    xdotool key a
    local id
    if id=$(wait_title "About Doodlix'N Tavs!" 5); then
      check "about window at 200 %: client area where the layer put it, doubled" \
        "$((cx * 2)),$((cy * 2)) $((cw * 2))x$((ch * 2))" "$(window_geometry "$id")"
      sleep 0.7
      import -window root "$WORK/scaled-about.png"
      # The countdown line moves each second; the rest of the window stays as it first was.
      check "about window at 200 % equals the simulation's, doubled (differing pixels, countdown left out)" 0 \
        "$(same_pixels "$WORK/scaled-about.png" "$WORK/sim/scaled-about-2x.png" "$((cw * 2))x$((ch * 2 - 60))+$((cx * 2))+$((cy * 2))")"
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

# ---- Running the cases

# Each case (without "case_"), the size of its display ("-": none) and about how many seconds it
# takes on its own, by which they are started, longest first; their lines are printed in this
# order. DOODLIX_WINE_CASES="about configure" runs only those.
CASE_TABLE=(
  "file - 1"
  "saver_page 320x240 8"
  "saver_pages_152 152x112 15"
  "saver_pages_1024 1024x768 45"
  "about_1024 1024x768 5"
  "saver_pages_640 640x480 46"
  "about 640x480 7"
  "cursor_count 640x480 6"
  "configure 640x480 17"
  "exit_windows 640x480 2"
  "ends_at_once 640x480 3"
  "command_lines 640x480 7"
  "configure_owned 640x480 2"
  "preview 640x480 7"
  "destroyed 640x480 8"
  "scaled_200 1280x960 32"
)
JOBS=${DOODLIX_WINE_JOBS:-}
if [[ -z "$JOBS" ]]; then
  JOBS=$(( $(nproc) / 3 ))
  ((JOBS >= 2)) || JOBS=2
  ((JOBS <= 6)) || JOBS=6
fi

declare -A SIZE_OF=() ENDED=()
ORDER=()
need_prefix=0
for row in "${CASE_TABLE[@]}"; do
  read -r name size _ <<<"$row"
  if [[ -z "${DOODLIX_WINE_CASES:-}" || " $DOODLIX_WINE_CASES " == *" $name "* ]]; then
    ORDER+=("$name")
    SIZE_OF[$name]=$size
    [[ $size == - ]] || need_prefix=1
  fi
done
mapfile -t QUEUE < <(for row in "${CASE_TABLE[@]}"; do echo "$row"; done | sort -k3,3nr -s |
  while read -r name _; do [[ -n "${SIZE_OF[$name]:-}" ]] && echo "$name"; done)

# print_case NAME: its time and lines, and its counts added to the run's.
print_case() {
  local name=$1 passed=0 failed=0 status=missing ms=0 wait_ms=0 waited=""
  read -r passed failed status ms wait_ms 2>/dev/null <"$TOP/$name/counts"
  ((wait_ms >= 100)) && waited=", $((wait_ms / 1000)).$((wait_ms % 1000 / 100)) s of it waiting for the prefix"
  echo "-- $name ($((ms / 1000)).$((ms % 1000 / 100)) s$waited)"
  cat "$TOP/$name.out"
  [[ -s "$TOP/$name.err" ]] && cat "$TOP/$name.err" >&2
  PASSED=$((PASSED + passed))
  FAILED=$((FAILED + failed))
  [[ $status == 0 ]] || fail "case $name" "it stopped before its end (status $status)"
}

echo "Wine tests of $SCR: ${#ORDER[@]} cases, up to $JOBS at once, each on a display and a prefix of its own"
t0=$SECONDS
if ((need_prefix)); then
  # wineboot is given a screen too.
  start_display 320x240
  make_prefix &
  PREFIX_JOB=$!
fi
# Polled, since wait -n was seen to go on waiting after every case had ended: a case has ended
# once it has written its counts (the last thing it does) or is gone.
printed=0
while ((printed < ${#ORDER[@]})); do
  while ((${#CASE_OF[@]} < JOBS && ${#QUEUE[@]} > 0)); do
    run_case "${QUEUE[0]}" "${SIZE_OF[${QUEUE[0]}]}" >"$TOP/${QUEUE[0]}.out" 2>"$TOP/${QUEUE[0]}.err" &
    CASE_OF[$!]=${QUEUE[0]}
    QUEUE=("${QUEUE[@]:1}")
  done
  if [[ -n "$PREFIX_JOB" ]] && ! kill -0 "$PREFIX_JOB" 2>/dev/null; then
    wait "$PREFIX_JOB"
    status=$?
    PREFIX_JOB=
    if ((status != 0)); then
      echo "the Wine prefix could not be made:" >&2; cat "$TOP/wineboot.log" >&2; exit 2
    fi
    echo "     (the Wine prefix was made in $((SECONDS - t0)) s)"
  fi
  for pid in "${!CASE_OF[@]}"; do
    [[ ! -e "$TOP/${CASE_OF[$pid]}/counts" ]] && kill -0 "$pid" 2>/dev/null && continue
    wait "$pid"
    ENDED[${CASE_OF[$pid]}]=1
    unset "CASE_OF[$pid]"
  done
  while ((printed < ${#ORDER[@]})) && [[ -n "${ENDED[${ORDER[printed]}]:-}" ]]; do
    print_case "${ORDER[printed]}"
    printed=$((printed + 1))
  done
  sleep 0.2
done
echo "     (all cases in $((SECONDS - t0)) s)"
# Cases that ended early may leave wineboot at work; it is let finish rather than cut off.
if [[ -n "$PREFIX_JOB" ]]; then wait "$PREFIX_JOB"; PREFIX_JOB=; fi

echo "$PASSED passed, $FAILED failed"
((FAILED == 0))
