# shellcheck shell=bash
# The shared set-up of the desktop test scripts (sourced by the run_*_tests.sh scripts beside it
# and soak.sh, not run): a private Xvfb on a free display with openbox (or no window manager at
# all), two private D-Bus daemons, a private runtime folder and home, the probes beside this file
# built, the waits and helpers the cases share, and the clean-up at exit.
# run_citizen_tests.sh and tests/windows/lib.sh set up their own desktops and take
# only the pieces: the checks, the waits, start_bus, start_xvfb, start_wm, desktop_env,
# desktop_teardown (and the citizen tests desktop_run_cases).
#
# A script sources it, calls desktop_setup "$@" (its first argument, if any, is the doodlix
# program; default build/release/doodlix), defines its case_* functions and ends with
# desktop_run_cases, which runs them in the order they are defined and prints "N passed, N failed".
# DOODLIX_DESKTOP_KEEP=1 keeps the screenshots and logs (they are kept anyway after a failure);
# DOODLIX_DESKTOP_CASES="case_a case_b" (or "a b") runs only the cases named.
# DOODLIX_TEST_WM=none runs the cases on the bare X server, without openbox (the default,
# DOODLIX_TEST_WM=openbox): no frames, no EWMH, and nobody but the program to give its windows the
# focus. The window helpers below work either way.
#
# Every wait is for an event, with a deadline ("Waiting for what happened" below), and every
# program started is killed at the end, so no script hangs. Under CTest the X server and window
# manager are a fixture's (DOODLIX_TEST_X, tests/harness/x_fixture.sh). The program runs with its own runtime folder (so its single-instance lock is the
# test's own), with D-Bus addresses that lead nowhere or to the test's own daemons (so nothing can
# end a real session), and with SDL's "disk" audio driver, which writes what would be played to
# a file the sound cases read.

set -u

DESKTOP_LIB_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
HERE=$DESKTOP_LIB_DIR
ROOT=$(cd "$HERE/../.." && pwd)

DESKTOP_PIDS=()   # X servers, window managers and bus daemons, killed at exit
PIDS=()           # what the cases started, killed after each case
# Tools a script needs beyond the common ones; set before desktop_setup.
DESKTOP_EXTRA_TOOLS=${DESKTOP_EXTRA_TOOLS:-}
TEST_WM=${DOODLIX_TEST_WM:-openbox}
# An X server goes back to its defaults (xset's settings, the root's properties) whenever its last
# client leaves. The window manager stays connected throughout; without one, -noreset keeps the
# server as a session's, which always has a client, keeps it. For every start_xvfb of a desktop.
XVFB_KEEP=()
[[ $TEST_WM == none ]] && XVFB_KEEP=(-noreset)

# shellcheck source=tests/harness/common.sh
source "$DESKTOP_LIB_DIR/../harness/common.sh"  # the checks, wait_for, started, run_cases, start_about

# ---- Waiting for what happened
#
# A test waits for an event, never for a time that stands for it: a trace record of the program
# (DOODLIX_TRACE, one JSON object a line, written as it goes), or a fact of the X server or of a
# process. Each wait polls its fact until it holds or its deadline (seconds, fractions allowed)
# has passed; deadlines are generous, since they cost nothing when the event comes. A test about
# time itself (a countdown, a burst window) measures it on the program's own clock, the trace's t.

# trace_find FILE FROM NTH EVENT [FIELD=VALUE...]: prints the NTH record after line FROM whose ev is
# EVENT and whose fields have those values (VALUE as written, a string's without its quotes);
# status 1 when there is none yet.
trace_find() {
  local file=$1 from=$2 nth=$3
  shift 3
  [[ -f $file ]] || return 1
  awk -v from="$from" -v nth="$nth" '
    function has(line, p,   i, c) {
      while ((i = index(line, p)) > 0) {
        c = substr(line, i + length(p), 1)
        if (c == "," || c == "}") return 1
        line = substr(line, i + 1)
      }
      return 0
    }
    BEGIN {
      for (k = 2; k < ARGC; k++) {
        key = "ev"; val = ARGV[k]
        if (k > 2) { eq = index(ARGV[k], "="); key = substr(ARGV[k], 1, eq - 1); val = substr(ARGV[k], eq + 1) }
        n++; quoted[n] = "\"" key "\":\"" val "\""; bare[n] = "\"" key "\":" val
        ARGV[k] = ""
      }
    }
    NR > from {
      for (k = 1; k <= n; k++) if (!has($0, quoted[k]) && !(k > 1 && has($0, bare[k]))) next
      if (++seen == nth) { print; found = 1; exit }
    }
    END { exit !found }' "$file" "$@" 2>/dev/null
}

# wait_trace [-n NTH] [-f FROM] FILE SECONDS EVENT [FIELD=VALUE...]: waits for a record as trace_find
# finds it (the first after the start of the file by default) and prints it; status 1, with the
# trace's last line on stderr, when none comes in time.
wait_trace() {
  local nth=1 from=0
  while [[ $1 == -n || $1 == -f ]]; do
    if [[ $1 == -n ]]; then nth=$2; else from=$2; fi
    shift 2
  done
  local file=$1 seconds=$2
  shift 2
  wait_for "$seconds" trace_find "$file" "$from" "$nth" "$@" && return 0
  echo "no '$*' record (#$nth after line $from) in $file within $seconds s; last: $(tail -n 1 "$file" 2>/dev/null)" >&2
  return 1
}

# trace_lines FILE: how many records the trace has now (a mark for wait_trace -f).
trace_lines() { if [[ -f $1 ]]; then wc -l <"$1"; else echo 0; fi; }
# record_t RECORD: the program time (ms) of a trace record; trace_now FILE: that of its last one.
record_t() { sed -n 's/^{"t":\([0-9]*\),.*/\1/p' <<<"$1"; }
trace_now() { record_t "$(tail -n 1 "$1" 2>/dev/null)"; }
trace_count() { trace_find "$@" >/dev/null; }

# wait_program_ms FILE MS [SECONDS]: waits until the program's clock, as its trace shows it, has
# gone MS past its last record now: the way a test lets program time pass. Status 1 (a line on
# stderr) when the trace does not get that far within SECONDS (default: MS as seconds plus 10).
wait_program_ms() {
  local file=$1 ms=$2 from
  from=$(trace_now "$file")
  _trace_past() { local t; t=$(trace_now "$1"); [[ -n $t ]] && ((t >= $2)); }
  wait_for "${3:-$((ms / 1000 + 10))}" _trace_past "$file" $(( ${from:-0} + ms )) && return 0
  echo "the program's clock in $file did not pass $(( ${from:-0} + ms )) ms (last: $(trace_now "$file"))" >&2
  return 1
}

# ---- Waiting for X facts and processes

# Starts doodlix in the background with the given arguments; its pid is in STARTED and its trace
# in TRACE (trace_of).
start_doodlix() {
  "$DOODLIX" "$@" >>"$WORK/doodlix.out" 2>>"$WORK/doodlix.err" &
  STARTED=$!
  PIDS+=("$STARTED")
  TRACE=$(trace_of "$STARTED")
}

# The mapped windows of a process, one id a line (the program sets _NET_WM_PID).
windows_of() { xdotool search --onlyvisible --pid "$1" 2>/dev/null; }

# first_line CMD...: CMD's first line of output, printed; status 1 when it printed nothing.
first_line() {
  local line
  line=$("$@" | head -n 1)
  [[ -n $line ]] && echo "$line"
}

# wait_window PID [SECONDS]: prints the first mapped window of PID once there is one; status 1
# if none comes in time.
wait_window() { wait_for "${2:-5}" first_line windows_of "$1"; }

# Whether the desktop has a window manager (DOODLIX_TEST_WM is not none).
have_wm() { [[ $TEST_WM != none ]]; }

# titled_windows: "ID TITLE" for each mapped top-level window of a client that has a title, as
# the window manager lists them (wmctrl), or without one, the mapped children of the root that
# are not override-redirect. Override-redirect windows (the saver) are in neither.
titled_windows() {
  if have_wm; then
    wmctrl -l 2>/dev/null | awk '{ id=$1; $1=$2=$3=""; sub(/^ +/, ""); print id, $0 }'
    return
  fi
  local id title
  for id in $(xdotool search --maxdepth 1 --onlyvisible --name . 2>/dev/null); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Override Redirect State: no' || continue
    title=$(xdotool getwindowname "$id" 2>/dev/null) || continue
    printf '0x%x %s\n' "$id" "$title"
  done
}
titled_id() { titled_windows | awk -v t="$1" '{ id=$1; $1=""; if (substr($0, 2) == t) print id }'; }

# wait_title TITLE [SECONDS]: waits for a top-level window with exactly that title (one of
# titled_windows); prints its id. With 0 seconds it looks once.
wait_title() { wait_for "${2:-5}" first_line titled_id "$1"; }

# wait_title_gone TITLE [SECONDS]: status 0 once no top-level window has that title.
no_title() { [[ -z $(titled_id "$1") ]]; }
wait_title_gone() { wait_for "${2:-5}" no_title "$1"; }

# activate ID: gives the window the focus as a user would, through the window manager. Without
# one a user has no way to (a click moves no focus), so the program's own focus is what counts,
# and nothing is done.
activate() {
  if have_wm; then xdotool windowactivate --sync "$1" 2>/dev/null; fi
}

# focused_window: the id (decimal) of the window that has the focus: the window manager's active
# window, or without one, the X server's input focus.
focused_window() {
  if have_wm; then xdotool getactivewindow 2>/dev/null; else xdotool getwindowfocus 2>/dev/null; fi
}

# stacked_windows: the top-level windows bottom to top, one id a line: the window manager's
# _NET_CLIENT_LIST_STACKING, or without one, the mapped children of the root.
stacked_windows() {
  if have_wm; then
    xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr -d ',' | tr ' ' '\n' | grep .
  else
    "$WORK/x_probe" stack | awk '{ print $1 }'
  fi
}

# frame_extents ID: "LEFT,RIGHT,TOP,BOTTOM" of the frame around a framed window: the window
# manager's _NET_FRAME_EXTENTS (empty when it published none), or without one "0,0,0,0", as no
# frame is drawn and the window's own corner is the frame's.
frame_extents() {
  if have_wm; then
    xprop -id "$1" _NET_FRAME_EXTENTS | sed -n 's/.* = //p' | tr -d ' '
  else
    echo "0,0,0,0"
  fi
}
# wait_framed ID [SECONDS]: status 0 once the window manager has framed the window (it has
# published the frame's extents); at once without a window manager.
framed() { [[ -n $(frame_extents "$1") ]]; }
wait_framed() { wait_for "${2:-5}" framed "$1"; }

# check_frame_corner LABEL ID WANT_X WANT_Y: passes when the corner of the frame around window ID
# (its client corner less the frame extents; without a window manager the client corner) is at
# (WANT_X, WANT_Y). The program computes in twips (15 to a pixel) and rounds to pixels, so one
# pixel either way counts.
check_frame_corner() {
  local label=$1 id=$2 want_x=$3 want_y=$4 geo extents cx cy left top
  geo=$(window_geometry "$id")
  extents=$(frame_extents "$id")
  IFS=', x' read -r cx cy _ <<<"${geo/ /,}"
  IFS=',' read -r left _ top _ <<<"$extents"
  if [[ -z ${top:-} ]]; then
    fail "$label" "no _NET_FRAME_EXTENTS on the window"
    return
  fi
  local fx=$((cx - left)) fy=$((cy - top))
  if (( fx - want_x <= 1 && want_x - fx <= 1 && fy - want_y <= 1 && want_y - fy <= 1 )); then
    pass "$label"
  else
    fail "$label" "its frame's corner is at ($fx, $fy) (client $geo, frame extents $extents)"
  fi
}

# check_about_placed LABEL SCREEN_W SCREEN_H: types a character to end the saver, waits for the
# about window ($ABOUT) and checks where its frame is: centred across the screen and a quarter of
# the free height down, for its outer size of 343 x 371.
check_about_placed() {
  local label=$1 x=$(( ($2 - 343) / 2 )) y=$(( ($3 - 371) / 4 )) about
  xdotool key a
  # shellcheck disable=SC2153  # ABOUT is set by the scripts that source this file
  if ! about=$(wait_title "$ABOUT" 5); then
    fail "$label" "no about window within 5 s"
    return
  fi
  wait_framed "$about" 3
  check_frame_corner "$label at ($x, $y)" "$about" "$x" "$y"
}

# wait_geometry PID GEOMETRY [SECONDS]: waits until a mapped window of PID has that geometry
# ("X,Y WxH"); prints its id. Status 1 if none does in time; with 0 seconds it looks once.
window_with_geometry() {
  local w
  for w in $(windows_of "$1"); do
    if [[ "$(window_geometry "$w")" == "$2" ]]; then echo "$w"; return 0; fi
  done
  return 1
}
wait_geometry() { wait_for "${3:-5}" window_with_geometry "$1" "$2"; }

# wait_exit PID [SECONDS]: the exit status of PID (a child of this shell), or 124 after killing it
# if it did not end in time. Whether it has ended is asked of our process under that pid, never
# of whatever may have the pid by now.
wait_exit() {
  local start
  if own_process "$1" && start=$(started "$1") && ! wait_for "${2:-5}" ended "$1" "$start"; then
    kill_own KILL "$1"
    wait "$1" 2>/dev/null
    return 124
  fi
  wait "$1" 2>/dev/null
}
# wait_gone PID [SECONDS]: status 0 once the process (anyone's) has ended.
wait_gone() {
  local start
  start=$(started "$1") || return 0
  wait_for "${2:-5}" ended "$1" "$start"
}

# The X facts of x_probe: who holds keyboard and pointer ("keyboard grabbed pointer grabbed",
# "keyboard free pointer free"), and whether the cursor shows ("hidden", "shown").
grabs_are() { [[ "$("$WORK/x_probe" grabs)" == "$1" ]]; }
cursor_is() {
  local c
  c=$("$WORK/x_probe" cursor | grep -o 'opaque=[0-9]*')
  if [[ $1 == hidden ]]; then [[ $c == opaque=0 ]]; else [[ $c =~ opaque=[1-9] ]]; fi
}
# wait_grabs STATE [SECONDS], wait_cursor hidden|shown [SECONDS]
wait_grabs() { wait_for "${2:-5}" grabs_are "$1"; }
wait_cursor() { wait_for "${2:-5}" cursor_is "$1"; }

# wait_saver_ready [TRACE [FROM]]: the saver (the program whose trace is TRACE, default the last
# started) has painted its window after line FROM of its trace (before that, mouse moves do not
# count) and holds keyboard and pointer (before that, keys may go elsewhere). Status 1, after a
# line on stderr, when it does not get there in time.
wait_saver_ready() {
  wait_trace -f "${2:-0}" "${1:-$TRACE}" 10 paint form=frmDoodlix >/dev/null &&
    { wait_grabs "keyboard grabbed pointer grabbed" 5 || { echo "the saver holds no grabs" >&2; return 1; }; }
}

# wait_pixels "X Y W H" FIELD OP VALUE [SECONDS]: waits until x_probe region's FIELD of that part
# of the screen compares with VALUE by OP (an arithmetic operator: == < > ...); prints the last
# value seen.
pixels_are() {
  local v comparison
  # shellcheck disable=SC2086  # the area is four numbers
  v=$(region_field $1 "$2")
  PIXELS=$v
  comparison="${v:-0} $3 $4"
  ((comparison))
}
wait_pixels() {
  local status=0
  PIXELS=""
  wait_for "${5:-5}" pixels_are "$1" "$2" "$3" "$4" || status=1
  echo "$PIXELS"
  return "$status"
}

# Kills and quietly reaps what a case started (PIDS).
stop_pids() {
  local pid
  for pid in "${PIDS[@]}"; do
    kill_own KILL "$pid"
    wait "$pid" 2>/dev/null
  done
  PIDS=()
}

# Stops whatever a case left running and waits for the desktop to be free again.
stop_all() {
  stop_pids
  # The X server lets go of what a killed client held once it has seen it go.
  [[ -x $WORK/x_probe ]] && wait_grabs "keyboard free pointer free" 3
  return 0
}

# wait_named TITLE [SECONDS]: waits for a mapped window with exactly that name, with or without a
# window manager; prints its id. With 0 seconds it looks once.
named_id() {
  xdotool search --onlyvisible --name "^$(sed 's/[][\\.^$*+?(){}|]/\\&/g' <<<"$1")\$" 2>/dev/null | head -n 1
}
wait_named() { wait_for "${2:-5}" first_line named_id "$1"; }
no_named() { [[ -z $(xdotool search --onlyvisible --name "$1" 2>/dev/null) ]]; }

# wait_line FILE REGEX [SECONDS]: waits until a line of FILE matches; status 1 if none does.
wait_line() { wait_for "${3:-5}" grep -qE -- "$2" "$1" 2>/dev/null; }

# maps_flush FILE: waits until x_probe maps (writing FILE) has printed every map made so far:
# a window of x_probe's own is mapped, and its map waited for (the X server reports maps in
# order). Prints how many lines FILE had before that window's; status 1 when its map is not seen.
maps_flush() {
  local before sentinel status=0
  before=$(wc -l <"$1")
  "$WORK/x_probe" host 8 8 >/dev/null 2>&1 &
  sentinel=$!
  _maps_grew() { (( $(wc -l <"$1") > $2 )); }
  wait_for 5 _maps_grew "$1" "$before" || status=1
  kill_own KILL "$sentinel"
  wait "$sentinel" 2>/dev/null
  echo "$before"
  return "$status"
}

# The desktop is as it was before the program: the cursor shows, nobody holds keyboard or
# pointer, no window of the program is left (each waited for: the X server frees what a client
# held once it has seen the client go). $1 names the situation.
check_desktop_given_back() {
  wait_cursor shown 3
  check_match "$1: cursor shown" 'opaque=[1-9]' "$("$WORK/x_probe" cursor)"
  wait_grabs "keyboard free pointer free" 3
  check "$1: grabs released" "keyboard free pointer free" "$("$WORK/x_probe" grabs)"
  wait_for 3 no_named "Doodlix'N Tavs!"
  check "$1: no window left" "" "$(xdotool search --onlyvisible --name "Doodlix'N Tavs!" 2>/dev/null)"
}

# The next start works: the configure window comes up (and is ended again).
check_next_start() {
  start_about "$1: the next start works" 5 start_doodlix /c && pass "$1: the next start works"
  kill_own TERM "$ABOUT_PID"
  wait_exit "$ABOUT_PID" 3 >/dev/null
}

# For start_about: the about window, waited for as wait_title waits (printing its id), and what
# else the desktop shows when it does not come.
wait_about() { wait_title "About Doodlix'N Tavs!" "$1"; }
what_runs() { echo "windows: $(titled_windows | tr '\n' ';')"; }

# bound_command SRC DEST CMD...: sets BOUND to a command that runs CMD with the file or folder SRC
# mounted over DEST in a private mount namespace, so that the test's file is seen by CMD alone;
# status 1 (and BOUND is CMD as it stands) where no such namespace can be made here.
bound_command() {
  local src=$1 dest=$2
  shift 2
  # shellcheck disable=SC2034  # the scripts read it
  BOUND=("$@")
  unshare --mount --propagation private true 2>/dev/null || return 1
  # shellcheck disable=SC2016,SC2034  # the inner shell expands them; the scripts read BOUND
  BOUND=(unshare --mount --propagation private sh -c 'mount --bind "$0" "$1" && shift && exec "$@"'
    "$src" "$dest" "$@")
}

# A screenshot to look at; -silent, or import rings the X bell that the bell cases count.
shot() { import -silent -window root "$WORK/$1.png" 2>/dev/null; }

# region_field X Y W H FIELD: one number from x_probe region.
region_field() {
  "$WORK/x_probe" region "$1" "$2" "$3" "$4" | tr ' ' '\n' | sed -n "s/^$5=//p"
}

# window_geometry ID: "X,Y WxH" of a window's client area on the screen.
window_geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF}
                           /Width:/{wd=$NF} /Height:/{h=$NF} END{print x "," y " " wd "x" h}'
}

# hex_bytes FILE: the file's bytes as " xx xx ...", one blank before each, so that a search in
# it only matches whole bytes.
hex_bytes() { od -An -v -tx1 "$1" | tr -s ' \n' '  ' | sed 's/ *$//'; }

# A little-endian number as the raw bytes of a WAV header.
le() {
  local v=$1 n=$2 out=""
  for ((i = 0; i < n; i++)); do out+=$(printf '\\x%02x' $(( (v >> (8 * i)) & 255 ))); done
  printf '%b' "$out"
}
# make_wav FILE [SAMPLES]: 8-bit mono sound at 8000 Hz, half a second by default, of random
# samples (so that what was played can be told apart from silence and from other files).
make_wav() {
  local samples=${2:-4000}
  {
    printf 'RIFF'; le $((36 + samples)) 4; printf 'WAVEfmt '
    le 16 4; le 1 2; le 1 2; le 8000 4; le 8000 4; le 1 2; le 8 2
    printf 'data'; le "$samples" 4
    head -c "$samples" /dev/urandom
  } >"$1"
}

# ---- Records and their replays
# Every run of the program is recorded (DOODLIX_RECORD, one file a process, set by desktop_env)
# beside its trace. After each case, check_replays replays each run in the simulation (doodlix-sim
# --replay), which must give the run's trace record for record, times included, and the screen of
# every shot noted with note_shot. A failed case keeps them, each with the command that replays it.

# note_shot PID NAME [REPLAY_CROP]: the screenshot $WORK/NAME.png just taken while run PID is up is
# to be compared with the replay's screen at this moment of the run, or with the part of it
# REPLAY_CROP (WxH+X+Y) names where the shot is of a part of the screen (the last note of a NAME
# counts). PID - is the run written to last (under Wine, whose process numbers are not Linux's).
# Only a still screen can be compared, since the shot was taken at some moment before this one:
# call it right after the shot, which a case compares once the screen has come to rest.
note_shot() {
  local run=$1 rec newest=""
  if [[ $run == - ]]; then
    for rec in "$RECORDS"/*.rec; do [[ -e $rec && ( -z $newest || $rec -nt $newest ) ]] && newest=$rec; done
    run=${newest:-none.rec}
    run=${run##*/}
    run=${run%.rec}
  fi
  # NOTE_SHOT_MS: the moment on the program's own clock, where the caller knows it from the trace.
  local ms=${NOTE_SHOT_MS:-$(program_now "$run")}
  NOTED_MS=$ms
  [[ -n $ms ]] && echo "$2 $ms ${3:--}" >>"$RECORDS/$run.shots"
}

# wait_traced_past TRACE MS [SECONDS]: waits until the trace has a record later than MS on the
# program's clock. The replay shows a noted shot as the screen was when the program next read its
# clock: input that would change the screen (a resize) waits for this after note_shot ($NOTED_MS),
# so that it cannot come before that reading.
_traced_past() { local t; t=$(trace_now "$1"); [[ -n $t ]] && ((t > $2)); }
wait_traced_past() {
  wait_for "${3:-10}" _traced_past "$1" "$2" && return 0
  echo "no record after $2 ms in $1 within ${3:-10} s (last: $(trace_now "$1"))" >&2
  return 1
}

# program_now PID: the clock (ms) of run PID now, from its record's epoch (the wall-clock moment
# its clock read 0); empty without a record.
program_now() {
  local epoch
  epoch=$(sed -n 's/^epoch //p' "$RECORDS/$1.rec" 2>/dev/null | head -n 1)
  [[ -n $epoch ]] && echo $(( $(date +%s%3N) - epoch ))
}
# wait_program_at PID MS [SECONDS]: waits until the clock of run PID reads MS: the way to let the
# program's time pass where it traces nothing (a pause). Status 1 (a line on stderr) when it does
# not within SECONDS (default 30) or there is no record.
_program_at() { local now; now=$(program_now "$1"); [[ -n $now ]] && ((now >= $2)); }
wait_program_at() {
  wait_for "${3:-30}" _program_at "$1" "$2" && return 0
  echo "the clock of run $1 did not reach $2 ms (now: $(program_now "$1"))" >&2
  return 1
}

# holds_open PID FILE: whether process PID has FILE open (a run holds its record open until it
# ends, also a run some other program started); lets_go PID FILE: whether it no longer does.
holds_open() {
  local fd
  for fd in "/proc/$1/fd/"*; do [[ $fd -ef $2 ]] && return 0; done
  return 1
}
lets_go() { ! holds_open "$@"; }

# kill_run SIGNAL PID: sends SIGNAL to the run PID of the program if it is still up: one of our
# own processes, or one another program started (XScreenSaver's hack, the idle timer's saver),
# known by the record it holds open.
kill_run() {
  if own_process "$2" || holds_open "$2" "$RECORDS/$2.rec"; then kill "-$1" "$2" 2>/dev/null; fi
  return 0
}

# check_replays [SHOW]: replays each run recorded since the last call, after ending it as a stop
# signal does if it still runs (so that its record and trace are whole), and checks the replay's
# trace and shots against the run's. A record cut short (a run killed) replays as far as it goes,
# and the run's trace must then begin the replay's. With SHOW (a failed case), prints the command
# that replays each run. With REPLAY_TRACE_REQUIRED=1 a run whose trace is not beside its record
# fails.
check_replays() {
  local show=${1:-0} rec base pid sim=${REPLAY_SIM:-$(dirname "$DOODLIX")/doodlix-sim}
  [[ -d ${RECORDS:-} ]] || return 0
  for rec in "$RECORDS"/*.rec; do
    [[ -e $rec ]] || continue
    base=${rec%.rec}
    pid=${base##*/}
    [[ -e $base.checked ]] && continue
    : >"$base.checked"
    # Only the run itself, known by its record held open: under Wine the number is the Windows
    # process's, and the pid of a run that has ended may by now be anyone's.
    if holds_open "$pid" "$rec"; then
      kill_run TERM "$pid"
      wait_for 5 lets_go "$pid" "$rec" || kill_run KILL "$pid"
    fi
    local replay=("$sim" --replay "$rec" --trace "$base.replay.trace" --png-dir "$base.replay")
    ((show)) && echo "     run $pid recorded in $rec; replay it with: ${replay[*]:0:3}"
    if [[ ! -x $sim ]]; then
      fail "replay of run $pid" "no doodlix-sim at $sim"
      continue
    fi
    local shot ms crop shots
    shots=$(awk '{ at[$1] = $2 " " $3 } END { for (n in at) print n, at[n] }' "$base.shots" 2>/dev/null)
    while read -r shot ms _; do [[ -n $shot ]] && replay+=(--png "$shot@$ms"); done <<<"$shots"
    if ! "${replay[@]}" 2>"$base.replay.err"; then
      fail "replay of run $pid follows its record" "$(head -c 600 "$base.replay.err") (replay: ${replay[*]:0:3})"
      continue
    fi
    if [[ ! -e $base.trace ]] && ((${REPLAY_TRACE_REQUIRED:-0})); then
      fail "replay of run $pid: its trace, record for record" "the run's trace is not beside its record ($base.trace)"
    elif [[ ! -e $base.trace ]]; then
      pass "replay of run $pid follows its record (its trace went elsewhere)"
    else
      # Whole lines only: a killed run's trace may stop inside one.
      local real_lines replay_lines n
      real_lines=$(wc -l <"$base.trace")
      replay_lines=$(wc -l <"$base.replay.trace")
      if grep -qx end "$rec"; then  # a whole run: the whole traces
        n=$((real_lines > replay_lines ? real_lines : replay_lines))
      else
        # A killed run: the record holds every answer the program had received, so the replay
        # gets as far as the run's trace, or a little further (what the run did after its last
        # answer, before the kill, and had not yet traced).
        n=$real_lines
      fi
      local line=0 what
      line=$(cmp <(head -n "$n" "$base.trace") <(head -n "$n" "$base.replay.trace") 2>&1 |
        sed -n 's/.* line \([0-9]*\)$/\1/p' | head -n 1)
      line=${line:-1}
      if cmp -s <(head -n "$n" "$base.trace") <(head -n "$n" "$base.replay.trace"); then
        pass "replay of run $pid: its trace, record for record ($n records)"
      else
        if [[ $(head -n "$line" "$base.trace") == "$(head -n "$line" "$base.replay.trace")" ]]; then
          what="the run's trace has $real_lines records, the replay's $replay_lines"
        else
          what="at record $line the run has '$(sed -n "${line}p" "$base.trace")', the replay '$(sed -n "${line}p" "$base.replay.trace")'"
        fi
        fail "replay of run $pid: its trace, record for record" "$what (replay: ${replay[*]:0:3})"
      fi
    fi
    while read -r shot ms crop; do
      [[ -n $shot ]] || continue
      [[ $crop == - ]] || convert "$base.replay/$shot.png" -crop "$crop" +repage "$base.replay/$shot.png"
      check "replay of run $pid: the screen of shot $shot at $ms ms (differing pixels)" 0 \
        "$(compare -metric AE "$WORK/$shot.png" "$base.replay/$shot.png" null: 2>&1)"
    done <<<"$shots"
  done
}

# ---- The desktop

# Kills the desktop (DESKTOP_PIDS) and removes the work folder, unless DOODLIX_DESKTOP_KEEP=1
# or a check failed.
desktop_teardown() {
  local pid
  kill_own KILL "${DESKTOP_PIDS[@]}"
  wait 2>/dev/null
  if [[ "${DOODLIX_DESKTOP_KEEP:-0}" == 1 || $FAILED -gt 0 ]]; then
    echo "screenshots and logs kept in $WORK"
  else
    rm -rf "$WORK"
  fi
}

desktop_cleanup() {
  stop_all
  desktop_teardown
}

# Checks the tools and the program, makes the work folder and the exit trap, builds the probes.
desktop_prepare() {
  DOODLIX=${1:-${DOODLIX:-$ROOT/build/release/doodlix}}
  DOODLIX=$(cd "$(dirname "$DOODLIX")" 2>/dev/null && pwd)/$(basename "$DOODLIX")
  if [[ $TEST_WM != openbox && $TEST_WM != none ]]; then
    echo "DOODLIX_TEST_WM is '$TEST_WM'; it can be openbox or none" >&2
    exit 2
  fi
  local missing=() tool
  # shellcheck disable=SC2086  # the extra tools are words
  for tool in Xvfb openbox xdotool wmctrl xwininfo xprop import cc pkg-config dbus-daemon timeout \
              $DESKTOP_EXTRA_TOOLS; do
    command -v "$tool" >/dev/null 2>&1 || missing+=("$tool")
  done
  if ((${#missing[@]} > 0)); then
    echo "install: apt-get install -y xvfb openbox xdotool wmctrl x11-utils imagemagick dbus-daemon" \
      "gcc pkg-config libx11-dev libxfixes-dev libxss-dev libdbus-1-dev" >&2
    skip_test "missing tools: ${missing[*]}"
  fi
  if [[ ! -x "$DOODLIX" ]]; then
    echo "no doodlix program at $DOODLIX (build it, or pass its path)" >&2
    exit 2
  fi
  WORK=$(mktemp -d /tmp/doodlix-desktop.XXXXXX)
  trap desktop_cleanup EXIT
  # shellcheck disable=SC2046  # pkg-config's flags are words
  if ! cc -std=c11 -O1 -o "$WORK/x_probe" "$HERE/x_probe.c" -lXss -lXfixes -lX11 2>"$WORK/cc.err" ||
     ! cc -std=c11 -O1 -o "$WORK/fake_session" "$HERE/fake_session.c" \
         $(pkg-config --cflags --libs dbus-1) 2>>"$WORK/cc.err"; then
    echo "cannot build the probes:" >&2
    cat "$WORK/cc.err" >&2
    exit 2
  fi
}

# Two private D-Bus daemons, one playing the system bus and one the session bus; no service is
# started on demand, so only the fake_session a case starts can answer.
start_bus() {
  cat >"$WORK/$1.conf" <<BUSCONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:path=$WORK/$1.socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
BUSCONF
  dbus-daemon --config-file="$WORK/$1.conf" --nofork >"$WORK/$1.log" 2>&1 &
  DESKTOP_PIDS+=("$!")
  wait_for 10 test -S "$WORK/$1.socket" && return 0
  echo "the $1 did not start" >&2
  exit 2
}

# start_xvfb NAME [Xvfb options...]: an Xvfb on a display number it picks itself (it writes the
# number once it is ready for clients); the number is in XVFB_NUMBER, its pid in XVFB_PID.
# A server that no client can open (seen on a machine busy with many X servers and compositors
# coming and going, whose sockets a display number may still lead to) is ended and another
# started, up to three in all. Status 1, with its log on stderr, when none comes up.
start_xvfb() {
  local name=$1 fd try
  shift
  for try in 1 2 3; do
    : >"$WORK/$name.display"
    exec {fd}>"$WORK/$name.display"
    Xvfb -displayfd "$fd" "$@" -nolisten tcp >"$WORK/$name.log" 2>&1 &
    XVFB_PID=$!
    DESKTOP_PIDS+=("$XVFB_PID")
    wait_for 10 test -s "$WORK/$name.display"
    exec {fd}>&-
    XVFB_NUMBER=$(tr -dc '0-9' <"$WORK/$name.display")
    if [[ -z "$XVFB_NUMBER" ]]; then
      echo "Xvfb did not start:" >&2
      cat "$WORK/$name.log" >&2
      return 1
    fi
    # Without xdpyinfo (a packager's machine) the server is taken as it comes.
    command -v xdpyinfo >/dev/null 2>&1 || return 0
    wait_for 10 xdpyinfo -display ":$XVFB_NUMBER" >/dev/null 2>&1 && return 0
    echo "no client could open the Xvfb on :$XVFB_NUMBER (try $try of 3)" >&2
    kill_own KILL "$XVFB_PID"
    wait "$XVFB_PID" 2>/dev/null
  done
  cat "$WORK/$name.log" >&2
  return 1
}

# start_wm NAME: openbox on $DISPLAY (the scripts call it only when have_wm), waited for until it answers as a window manager; its pid in
# WM_PID. Status 1 when it does not.
start_wm() {
  openbox >"$WORK/$1.log" 2>&1 &
  WM_PID=$!
  DESKTOP_PIDS+=("$WM_PID")
  # An openbox that has ended (it could not open the display) is not waited for.
  wm_up_or_gone() { wmctrl -m >/dev/null 2>&1 || ! kill -0 "$WM_PID" 2>/dev/null; }
  wait_for 20 wm_up_or_gone && wmctrl -m >/dev/null 2>&1
}

# The program's environment: a private runtime folder (so its single-instance lock is the test's
# own) and home, D-Bus addresses that lead nowhere, no session or Wayland hints, SDL's disk audio.
desktop_env() {
  mkdir -m 700 "$WORK/run" "$WORK/home"
  export XDG_RUNTIME_DIR="$WORK/run" HOME="$WORK/home"
  export DBUS_SESSION_BUS_ADDRESS="unix:path=$WORK/no-bus" DBUS_SYSTEM_BUS_ADDRESS="unix:path=$WORK/no-bus"
  unset XDG_SESSION_ID WAYLAND_DISPLAY
  export SDL_AUDIODRIVER=disk
  # Each process's record and trace, for check_replays; the folder is open to a case that runs the
  # program as another user.
  RECORDS="$WORK/records"
  mkdir -p "$RECORDS" && chmod 1777 "$RECORDS"
  export DOODLIX_RECORD="$RECORDS/%p.rec" DOODLIX_TRACE="$RECORDS/%p.trace"
  # Every run's trace is there, for the waits (trace_of) and for its replay's comparison.
  REPLAY_TRACE_REQUIRED=1
}

# trace_of PID: the trace of the run PID (desktop_env's DOODLIX_TRACE, %p its pid).
trace_of() { echo "${DOODLIX_TRACE//%p/$1}"; }

# use_fixture_desktop: with DOODLIX_TEST_X=DIR (a desktop of tests/harness/x_fixture.sh, which CTest
# starts for the tests that share it), DISPLAY and the window manager are that desktop's; status 1
# without one. Exits with status 2 when the fixture's desktop does not answer.
use_fixture_desktop() {
  [[ -n ${DOODLIX_TEST_X:-} ]] || return 1
  if [[ ! -s $DOODLIX_TEST_X/display ]] || ! DISPLAY=$(cat "$DOODLIX_TEST_X/display") xdpyinfo >/dev/null 2>&1; then
    echo "the desktop of the fixture in $DOODLIX_TEST_X does not answer" >&2
    exit 2
  fi
  DISPLAY=$(cat "$DOODLIX_TEST_X/display")
  TEST_WM=$(cat "$DOODLIX_TEST_X/wm")
  export DISPLAY
}

# The whole common set-up, in this order: tools, probes, buses, X server, environment, window
# manager (unless DOODLIX_TEST_WM=none); the X server and window manager are the fixture's when
# DOODLIX_TEST_X names one, else an Xvfb of DESKTOP_SCREEN (WxH, default 640x480). $1 is the
# program (optional).
desktop_setup() {
  [[ -n ${DOODLIX_TEST_X:-} ]] && TEST_WM=$(cat "$DOODLIX_TEST_X/wm" 2>/dev/null || echo openbox)
  desktop_prepare "$@"
  start_bus system-bus
  start_bus session-bus
  # The buses' addresses, for the cases that start fake_session.
  # shellcheck disable=SC2034
  SYSTEM_BUS="unix:path=$WORK/system-bus.socket"
  # shellcheck disable=SC2034
  SESSION_BUS="unix:path=$WORK/session-bus.socket"

  if ! use_fixture_desktop; then
    start_xvfb xvfb -screen 0 "${DESKTOP_SCREEN:-640x480}x24" "${XVFB_KEEP[@]}" || exit 2
    export DISPLAY=":$XVFB_NUMBER"
    if have_wm; then
      start_wm openbox || { echo "openbox did not start:" >&2; cat "$WORK/openbox.log" >&2; exit 2; }
    fi
  fi
  # shellcheck disable=SC2034  # the desktop tests read it
  number=${DISPLAY#:}
  desktop_env
  echo "window manager: $TEST_WM"
}

# desktop_run_cases: runs the script's cases (run_cases; those DOODLIX_DESKTOP_CASES names, if set)
# one after another in the work folder, each followed by the check of its runs' replays and
# stop_all, then prints the counts; status 1 on any failure.
desktop_run_cases() {
  cd "$WORK" || exit 2
  run_cases desktop_run_case "${DOODLIX_DESKTOP_CASES:-}"
}
desktop_run_case() {
  echo "-- case_$1"
  local failed_before=$FAILED
  "case_$1"
  check_replays $((FAILED > failed_before))
  stop_all
}
