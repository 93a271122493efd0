#!/usr/bin/env bash
# The doodlix program's record and trace files (DOODLIX_RECORD, DOODLIX_TRACE) on a real X server
# of 1024 x 768 (its own Xvfb and openbox, or none with DOODLIX_TEST_WM=none): names that are no
# regular file (FIFOs with and without a reader, a directory, /dev/full, symbolic links), an
# earlier file, two copies given one name, the record and the trace given one name, and a full disk
# (a small tmpfs): each says its one line on stderr and the run goes on, and the record that is
# written replays in doodlix-sim. And the about window of /c, which asks only for the primary
# monitor, replays on the run's 1024 x 768 screen where it was on the real one.
#
# Usage: tests/desktop/run_record_tests.sh [path/to/doodlix]   (default: build/release/doodlix)
# Needs what run_desktop_tests.sh needs; the full disk needs root (mount), and is skipped, with a
# line saying so, only when not run as root. Prints one line per check, then "N passed, N failed";
# exits non-zero on any failure. DOODLIX_DESKTOP_KEEP=1 and DOODLIX_DESKTOP_CASES work as in lib.sh.

# shellcheck source=tests/desktop/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
DESKTOP_SCREEN=1024x768
desktop_setup "$@"
SIM=${REPLAY_SIM:-$(dirname "$DOODLIX")/doodlix-sim}

echo "record tests on display $DISPLAY with $DOODLIX"

ABOUT="About Doodlix'N Tavs!"

# start_named NAME RECORD TRACE [ARGS...]: starts doodlix with these record and trace names, its
# standard error in $WORK/NAME.err; its pid in STARTED.
start_named() {
  local name=$1 record=$2 trace=$3
  shift 3
  DOODLIX_RECORD=$record DOODLIX_TRACE=$trace "$DOODLIX" "$@" >>"$WORK/doodlix.out" 2>"$WORK/$name.err" &
  STARTED=$!
  PIDS+=("$STARTED")
}

# goes_on_and_ends LABEL PID [TRACE]: the run goes on (its saver window is up and, with TRACE,
# stamps) and a stop signal ends it with status 0.
goes_on_and_ends() {
  if wait_window "$2" 5 >/dev/null; then pass "$1: the run goes on (its saver is up)"; else
    fail "$1: the run goes on" "no saver window within 5 s"; fi
  if [[ -n ${3:-} ]]; then
    if wait_trace -n 3 "$3" 10 tick name=tmrDoodlix >/dev/null; then pass "$1: the saver stamps"; else
      fail "$1: the saver stamps" "no third tick of tmrDoodlix in its trace within 10 s"; fi
  fi
  kill_own TERM "$2"
  wait_exit "$2" 5
  check "$1: a stop signal ends it with status 0" 0 "$?"
}

# replays LABEL RECORD TRACE [PREFIX]: the record replays in doodlix-sim (status 0) to the run's
# trace, record for record; with PREFIX (a run whose trace was cut too), the two agree as far as
# the shorter goes. The replay's messages are in RECORD.replay.err.
replays() {
  local label=$1 record=$2 trace=$3 prefix=${4:-}
  "$SIM" --replay "$record" --trace "$record.replay.trace" 2>"$record.replay.err"
  check "$label: the record replays (status)" 0 "$?"
  local n
  n=$(wc -l <"$trace")
  if [[ -n $prefix ]]; then
    local m
    m=$(wc -l <"$record.replay.trace")
    ((m < n)) && n=$m
  fi
  if ((n > 5)) && cmp -s <(head -n "$n" "$trace") <(head -n "$n" "$record.replay.trace") &&
    { [[ -n $prefix ]] || cmp -s "$trace" "$record.replay.trace"; }; then
    pass "$label: the replay gives the run's trace ($n records)"
  else
    fail "$label: the replay gives the run's trace" \
      "$(wc -l <"$trace") records in the run's, $(wc -l <"$record.replay.trace") in the replay's; $(head -c 300 "$record.replay.err")"
  fi
}

# ---- Cases

# Each name that is no regular file, as the record and as the trace: refused with its one line,
# nothing written into it or through it, and the run goes on.
case_names_that_are_no_regular_file() {
  local kind path reason what n=0
  for kind in fifo fifo-with-reader directory device link dangling-link; do
    for what in record trace; do
      n=$((n + 1))
      path=$WORK/kind-$n
      local reader="" target_before="" ok=1
      case $kind in
        fifo) mkfifo "$path"; reason="it is a FIFO, not a regular file" ;;
        fifo-with-reader)
          mkfifo "$path"
          reason="it is a FIFO, not a regular file"
          cat "$path" >"$path.read" &
          reader=$!
          PIDS+=("$reader")
          ;;
        directory) mkdir "$path"; reason="it is a directory" ;;
        device) path=/dev/full; reason="it is a device, not a regular file" ;;
        link) echo "someone's file" >"$path.target"; ln -s "$path.target" "$path"
          reason="it is a symbolic link, which is not followed" ;;
        dangling-link) ln -s "$path.target" "$path"; reason="it is a symbolic link, which is not followed" ;;
      esac
      [[ -e $path.target ]] && target_before=$(cat "$path.target")
      if [[ $what == record ]]; then
        start_named "kind-$n" "$path" "$WORK/kind-$n.trace" /s
        goes_on_and_ends "$kind as the $what" "$STARTED" "$WORK/kind-$n.trace"
      else
        start_named "kind-$n" "$WORK/kind-$n.rec" "$path" /s
        goes_on_and_ends "$kind as the $what" "$STARTED"
      fi
      check "$kind as the $what: its one line" "doodlix: cannot write the $what to $path: $reason" \
        "$(cat "$WORK/kind-$n.err")"
      case $kind in
        fifo-with-reader)
          # The reader still waits for a writer: the program never opened the FIFO.
          runs "$reader" || ok=0
          [[ -s $path.read ]] && ok=0
          kill_own KILL "$reader"
          wait "$reader" 2>/dev/null
          ;;
        link) [[ $(cat "$path.target") == "$target_before" ]] || ok=0 ;;
        dangling-link) [[ -e $path.target ]] && ok=0 ;;
      esac
      if ((ok)); then pass "$kind as the $what: left as it was"; else
        fail "$kind as the $what: left as it was" "it was opened or written through"; fi
    done
  done
  # The other file of a run is written all the same: the last run's record (its trace refused).
  "$SIM" --replay "$WORK/kind-$n.rec" --trace "$WORK/kind-$n.replay.trace" 2>"$WORK/kind-$n.replay.err"
  check "a run whose trace was refused: its record replays (status)" 0 "$?"
}

# An earlier record and trace: each replaced whole by a private new file, said in one line; the
# earlier file's text is kept under its other name, and the new record replays.
case_earlier_files_are_replaced() {
  local record=$WORK/earlier.rec trace=$WORK/earlier.trace
  echo "an earlier run's record" >"$record"
  echo "an earlier run's trace" >"$trace"
  ln "$record" "$record.kept"
  ln "$trace" "$trace.kept"
  start_named earlier "$record" "$trace" /s
  goes_on_and_ends "earlier files" "$STARTED" "$trace"
  check "earlier files: one line each" \
    "doodlix: the earlier record $record is replaced;doodlix: the earlier trace $trace is replaced" \
    "$(paste -sd ';' "$WORK/earlier.err")"
  check "earlier files: the new ones are private" "600 600" "$(stat -c %a "$record") $(stat -c %a "$trace")"
  check "earlier files: their texts are kept whole under their other names" \
    "an earlier run's record;an earlier run's trace" "$(cat "$record.kept" "$trace.kept" | paste -sd ';')"
  replays "earlier files" "$record" "$trace"
}

# Two copies given one record and one trace name: the second starts, says its two lines and ends
# (the first runs), leaving the first's files alone, whose record replays to its trace.
case_two_copies_one_name() {
  local record=$WORK/one.rec trace=$WORK/one.trace
  start_named first "$record" "$trace" /s
  local first=$STARTED
  wait_window "$first" 5 >/dev/null
  wait_trace "$trace" 5 paint form=frmDoodlix >/dev/null
  start_named second "$record" "$trace" /s
  local second=$STARTED
  wait_exit "$second" 5
  check "two copies: the second ends with status 0" 0 "$?"
  check "two copies: the second says one line for each file" \
    "doodlix: cannot write the record to $record: another running copy is writing it;doodlix: cannot write the trace to $trace: another running copy is writing it" \
    "$(paste -sd ';' "$WORK/second.err")"
  goes_on_and_ends "two copies: the first" "$first" "$trace"
  check "two copies: the first says nothing" "" "$(cat "$WORK/first.err")"
  replays "two copies: the first's record" "$record" "$trace"
}

# The record and the trace given one name: the record keeps it, the trace is not written (said
# in one line), and the record replays.
case_record_and_trace_one_name() {
  local both=$WORK/both
  start_named both "$both" "$both" /s
  goes_on_and_ends "record and trace one name" "$STARTED"
  check "record and trace one name: its one line" \
    "doodlix: no trace written: DOODLIX_TRACE names the file of DOODLIX_RECORD, $both (the record's replay gives the trace)" \
    "$(cat "$WORK/both.err")"
  check "record and trace one name: the file is the record" "doodlix-record 1" "$(head -n 1 "$both")"
  "$SIM" --replay "$both" --trace "$WORK/both.replay.trace" 2>"$WORK/both.replay.err"
  check "record and trace one name: the record replays (status)" 0 "$?"
  check_match "record and trace one name: the replay gives a trace" '"ev":"paint","form":"frmDoodlix"' \
    "$(cat "$WORK/both.replay.trace")"
}

# A disk that fills while the saver runs (two pages left for its record and trace, which the
# trace fills), and one full from the start: each file that cannot be written says one line, ends
# on a whole line with no hole (nothing is written once space comes back), and the run goes on; the
# record that is written replays.
case_full_disk() {
  local disk=$WORK/disk page
  page=$(getconf PAGESIZE)
  mkdir "$disk"
  if ! mount -t tmpfs -o "size=$((32 * page))" tmpfs "$disk" 2>"$WORK/mount.err"; then
    if ((EUID != 0)); then
      echo "skip full disk: mounting a tmpfs needs root"
    else
      fail "full disk: a tmpfs" "cannot mount one: $(cat "$WORK/mount.err")"
    fi
    return
  fi
  local no_space="No space left on device"
  # leave_pages N: all the disk but N pages taken.
  leave_pages() {
    rm -f "$disk/filler"
    dd if=/dev/zero of="$disk/filler" bs="$page" 2>/dev/null
    truncate -s "$(( $(stat -c %s "$disk/filler") - $1 * page ))" "$disk/filler"
  }
  leave_pages 2
  local record=$disk/run.rec trace=$disk/run.trace
  start_named full "$record" "$trace" /s
  local pid=$STARTED
  wait_window "$pid" 5 >/dev/null
  if wait_line "$WORK/full.err" "cannot write the trace" 20; then pass "full disk: the trace's line came"; else
    fail "full disk: the trace's line came" "none within 20 s: $(cat "$WORK/full.err")"; fi
  # Space back: nothing more is written (no hole), and the run goes on.
  rm "$disk/filler"
  local size_then
  size_then=$(stat -c %s "$trace")
  goes_on_and_ends "full disk" "$pid"
  check "full disk: its one line" "doodlix: cannot write the trace to $trace: $no_space; it ends at its last whole line and the run goes on without it" \
    "$(cat "$WORK/full.err")"
  check "full disk: nothing written to the trace after its line" "$size_then" "$(stat -c %s "$trace")"
  local file
  for file in "$record" "$trace"; do
    check "full disk: ${file##*/} has no NUL byte" 0 "$(tr -cd '\000' <"$file" | wc -c)"
    check "full disk: ${file##*/} ends on a whole line" "0a" "$(tail -c 1 "$file" | od -An -tx1 | tr -d ' ')"
  done
  replays "full disk" "$record" "$trace" prefix

  # Full from the start: the record's first line cannot be written.
  leave_pages 0
  start_named full0 "$disk/full.rec" "$WORK/full0.trace" /s
  goes_on_and_ends "disk full at the start" "$STARTED" "$WORK/full0.trace"
  check "disk full at the start: its one line" \
    "doodlix: cannot write the record to $disk/full.rec: $no_space; it ends at its last whole line and the run goes on without it" \
    "$(cat "$WORK/full0.err")"
  check "disk full at the start: the record holds nothing" 0 "$(stat -c %s "$disk/full.rec")"
  umount "$disk"
}

# /c on a 1024 x 768 screen: the replay's screen is 1024 x 768 and shows the about window where
# the real one was (check_replays compares the two parts noted, cut from the replay's screen where
# the simulation's frame puts the client: 4 px borders, a 24 px caption).
case_about_replays_on_the_runs_screen() {
  start_about "/c: about window" 5 start_doodlix /c || return
  local pid=$ABOUT_PID id=$STARTED_ABOUT
  wait_trace "$TRACE" 5 paint form=frmAboutDoodlix >/dev/null
  # A moment on, the paint is on the screen: the program has been back in its loop since.
  wait_program_ms "$TRACE" 500 >/dev/null
  local geo cx cy
  geo=$(window_geometry "$id")
  IFS=', x' read -r cx cy _ _ <<<"${geo/ /,}"
  local sim_x=$(( (1024 - 343) / 2 + 4 )) sim_y=$(( (768 - 371) / 4 + 24 )) part name area
  for part in "labels 250x60+0+0" "ok-button 129x42+186+173"; do
    read -r name area <<<"$part"
    local size=${area%%+*} offset=${area#*+}
    local ox=${offset%+*} oy=${offset#*+}
    import -silent -window root -crop "$size+$((cx + ox))+$((cy + oy))" +repage "$WORK/about-$name.png"
    note_shot "$pid" "about-$name" "$size+$((sim_x + ox))+$((sim_y + oy))"
  done
  # The whole replay screen, to see its size.
  local ms=$NOTED_MS
  kill_own TERM "$pid"
  wait_exit "$pid" 5
  "$SIM" --replay "$RECORDS/$pid.rec" --png-dir "$WORK/about-replay" --png "screen@$ms" >/dev/null 2>&1
  check "/c: the replay's screen is the run's" "1024x768" \
    "$(identify -format '%wx%h' "$WORK/about-replay/screen.png" 2>&1)"
}

desktop_run_cases
