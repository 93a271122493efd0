#!/usr/bin/env bash
# Tests of DOODLIX.SCR under Wine as Windows' Screen Saver Settings and Explorer start it: every
# row of the command-line table, the about window owned by Settings, and the preview in its
# picture, through the stand-in for the Settings dialog (tests/windows/settings_standin.cpp).
# Usage: tests/windows/run_wine_settings_tests.sh [DOODLIX.SCR [doodlix-sim [settings-standin.exe]]]
# (arguments, output and settings as tests/windows/lib.sh says).

# shellcheck source=tests/windows/lib.sh
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
wine_setup "$@"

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
# run_trace ARGS: starts the saver with ARGS and prints the file its trace goes to (the stand-in
# answers its Windows process id, which names it in $RECORDS).
run_trace() {
  local started
  started=$(ask "run $1")
  echo "$RECORDS/${started#started pid=}.trace"
}
# field NAME STATE: one field of a "state" answer.
field() { sed -nE "s/.* $1=([^ ]*).*/\1/p; s/^$1=([^ ]*).*/\1/p" <<<"$2" | head -n 1; }
# wait_state REGEX [SECONDS]: prints the first "state" answer that matches; status 1 if none does.
state_is() { STATE=$(ask state) && [[ "$STATE" =~ $1 ]]; }
wait_state() {
  STATE=""
  wait_for "${2:-$FIRST_WINDOW_S}" state_is "$1"
  local status=$?
  echo "$STATE"
  return "$status"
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
  local what st got after trace
  # What the preview draws is the simulation's for a screen of its size: the same records of
  # drawing, in the same order (Wine shows nothing that one process draws into another's window,
  # so the pixels at that size are compared on a screen of that size, in saver_pages_152).
  printf 'screen 152 112\nstart\nwait 20000\n' >"$WORK/preview.txt"
  sim preview || { fail "simulated preview" "doodlix-sim failed: $(cat "$WORK/preview.sim.err")"; return; }
  for what in preview settings; do
    standin_start || { fail "Settings stand-in" "it did not start"; return; }
    trace=$(run_trace "/p {preview}")
    st=$(wait_state "children=[^ ]*/1")
    check "preview ($what): a 152x112 window in the picture" "152x112/1" "$(field children "$st")"
    check "preview ($what): no window of its own" "preview" "$(shown_by "$st")"
    if [[ $what == preview ]]; then
      local at
      IFS=, read -r px py _ _ <<<"$(field preview "$st")"
      for at in 10 40 70 100; do xdotool mousemove $((px + at)) $((py + at / 2)); done
      xdotool key a
      # Time to act on them: the first page, about ten stamps at this size, a second and a half
      # of the program's clock.
      wait_program_ms "$trace" 1500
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
  local trace
  standin_start ||
    { fail "Settings stand-in" "it did not start: $(tail -n 3 "$WORK/standin.err")"; return; }
  local row what args title st got
  for row in "saver window|/s|Doodlix'N+Tavs!" "about window after the saver|/s|About+Doodlix'N+Tavs!" \
    "configure window|/c|About+Doodlix'N+Tavs!"; do
    IFS='|' read -r what args title <<<"$row"
    trace=$(run_trace "$args")
    if ! st=$(wait_state "windows=[^ ]*/1"); then fail "$what: shown" "nothing within $FIRST_WINDOW_S s: $st"; continue; fi
    if [[ $what == "about window after the saver" ]]; then
      # A key ends the saver once it has painted (its trace says so).
      wait_trace "$trace" 10 paint form=frmDoodlix >/dev/null
      xdotool key a
      st=$(wait_state "About\+Doodlix'N\+Tavs!/none/1" 10)
      check "$what: a key brings it" "about/none" "$(shown_by "$st")"
    fi
    check "$what: destroyed on its own thread" destroying "$(ask "destroy-window $title")"
    got=$(ask "wait-exit 5000")
    check "$what destroyed: the program ends (status 0)" "exited code=0" "${got% after=*}"
  done
  standin_stop
  stop_all
}

wine_run_cases
