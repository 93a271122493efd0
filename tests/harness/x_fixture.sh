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
# removes DIR. lib.sh's desktop_setup takes the desktop from DOODLIX_TEST_X=DIR.
set -u

stop() {
  local dir=$1 pid
  [[ -f $dir/pids ]] || return 0
  for pid in $(cat "$dir/pids"); do kill -TERM "$pid" 2>/dev/null; done
  for pid in $(cat "$dir/pids"); do
    for ((i = 0; i < 100; i++)); do kill -0 "$pid" 2>/dev/null || break; sleep 0.05; done
    kill -KILL "$pid" 2>/dev/null
  done
  rm -rf "$dir"
}

start() {
  local dir=$1 wm=$2 keep=() fd
  [[ $wm == openbox || $wm == none ]] || { echo "x_fixture: window manager '$wm': openbox or none" >&2; return 2; }
  stop "$dir"  # what an interrupted run left
  mkdir -p "$dir"
  echo "$wm" >"$dir/wm"
  [[ $wm == none ]] && keep=(-noreset)
  : >"$dir/display.fd"
  exec {fd}>"$dir/display.fd"
  setsid Xvfb -displayfd "$fd" -screen 0 640x480x24 "${keep[@]}" -nolisten tcp \
    </dev/null >"$dir/xvfb.log" 2>&1 &
  echo "$!" >"$dir/pids"
  exec {fd}>&-
  local ready=0
  for ((i = 0; i < 400; i++)); do
    [[ -s $dir/display.fd ]] && { ready=1; break; }
    sleep 0.05
  done
  if ((!ready)); then echo "x_fixture: Xvfb did not start:" >&2; cat "$dir/xvfb.log" >&2; return 1; fi
  local display
  display=":$(tr -dc '0-9' <"$dir/display.fd")"
  echo "$display" >"$dir/display"
  if [[ $wm == openbox ]]; then
    DISPLAY=$display setsid openbox </dev/null >"$dir/openbox.log" 2>&1 &
    echo "$!" >>"$dir/pids"
    ready=0
    for ((i = 0; i < 400; i++)); do
      DISPLAY=$display wmctrl -m >/dev/null 2>&1 && { ready=1; break; }
      sleep 0.05
    done
    if ((!ready)); then echo "x_fixture: openbox did not start:" >&2; cat "$dir/openbox.log" >&2; return 1; fi
  fi
  echo "x_fixture: $wm desktop on $display"
}

case ${1:-} in
  start) start "$2" "${3:-openbox}" ;;
  stop) stop "$2" ;;
  *) echo "usage: x_fixture.sh start DIR openbox|none | stop DIR" >&2; exit 2 ;;
esac
