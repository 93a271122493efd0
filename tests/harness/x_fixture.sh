#!/usr/bin/env bash
# A CTest fixture: an X desktop the real-host tests share, started by one test and ended by
# another (tests/harness/host_tests.cmake). The desktop is a private Xvfb on a display number it
# picks itself, with openbox as window manager or with none (then -noreset, so that the server
# keeps its settings between the tests' clients as a session's would).
#
# Usage: tests/harness/x_fixture.sh start DIR openbox|none
#        tests/harness/x_fixture.sh stop DIR
# start writes DIR/display (":N"), DIR/wm and DIR/pids, and ends once the desktop answers (status
# 1, with the server's log, when it does not); the processes run on in a session of their own, so
# that CTest, which waits for a test's output to close, is not held. stop ends those processes and
# removes DIR. lib.sh's desktop_setup takes the desktop from DOODLIX_TEST_X=DIR. Without Xvfb (or
# openbox, when asked for) start is skipped, and so are the tests, which check the same tools.
set -u

# shellcheck source=tests/harness/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

stop() {
  local dir=$1 pid start
  [[ -f $dir/pids ]] || return 0
  # Each by pid and start time: the pids were written by another test, long ago on this machine.
  while read -r pid start; do same_process "$pid" "$start" && kill -TERM "$pid"; done <"$dir/pids"
  while read -r pid start; do
    wait_for 5 ended "$pid" "$start" || kill -KILL "$pid"
  done <"$dir/pids"
  rm -rf "$dir"
}

# try_start DIR WM: one start of the desktop; status 1, with the logs on stderr, when it does not
# answer (what it started is then ended).
try_start() {
  local dir=$1 wm=$2 keep=() fd
  [[ $wm == none ]] && keep=(-noreset)
  : >"$dir/display.fd"
  exec {fd}>"$dir/display.fd"
  setsid Xvfb -displayfd "$fd" -screen 0 640x480x24 "${keep[@]}" -nolisten tcp \
    </dev/null >"$dir/xvfb.log" 2>&1 &
  echo "$! $(started $!)" >"$dir/pids"
  exec {fd}>&-
  if ! wait_for 20 test -s "$dir/display.fd"; then
    echo "x_fixture: Xvfb did not start:" >&2
    cat "$dir/xvfb.log" >&2
    stop "$dir"
    return 1
  fi
  local display
  display=":$(tr -dc '0-9' <"$dir/display.fd")"
  echo "$display" >"$dir/display"
  if [[ $wm == openbox ]]; then
    DISPLAY=$display setsid openbox </dev/null >"$dir/openbox.log" 2>&1 &
    echo "$! $(started $!)" >>"$dir/pids"
    if ! DISPLAY=$display wait_for 20 wmctrl -m >/dev/null 2>&1; then
      local xvfb answers=no
      read -r -a xvfb <"$dir/pids"
      DISPLAY=$display xdpyinfo >/dev/null 2>&1 && answers=yes
      echo "x_fixture: openbox did not start on $display (Xvfb $(same_process "${xvfb[@]}" && echo runs || echo "has ended"), answers: $answers):" >&2
      cat "$dir/openbox.log" "$dir/xvfb.log" >&2
      stop "$dir"
      return 1
    fi
  fi
  echo "x_fixture: $wm desktop on $display"
}

# A desktop that does not come up is started anew, up to three times: now and then openbox could
# not open a fresh Xvfb's display here and ended at once (cause not found), and the tests that
# need the desktop are not about that.
start() {
  local dir=$1 wm=$2 try
  [[ $wm == openbox || $wm == none ]] || { echo "x_fixture: window manager '$wm': openbox or none" >&2; return 2; }
  local tool need=(Xvfb xdpyinfo)
  [[ $wm == openbox ]] && need+=(openbox wmctrl)
  for tool in "${need[@]}"; do
    command -v "$tool" >/dev/null 2>&1 || skip_test "x_fixture: no $tool on PATH (tools/lib/deps.sh lists the packages)"
  done
  stop "$dir"  # what an interrupted run left
  for try in 1 2 3; do
    mkdir -p "$dir"
    echo "$wm" >"$dir/wm"
    try_start "$dir" "$wm" && return 0
    echo "x_fixture: start $try of 3 failed" >&2
  done
  return 1
}

case ${1:-} in
  start) start "$2" "${3:-openbox}" ;;
  stop) stop "$2" ;;
  *) echo "usage: x_fixture.sh start DIR openbox|none | stop DIR" >&2; exit 2 ;;
esac
