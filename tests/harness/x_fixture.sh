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

# started PID: the process's start time (since boot), which with the pid names it: a busy machine
# hands out every pid again within a minute or two, so a pid alone may by now be anyone's.
started() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  read -r -a stat <<<"${stat##*) }"
  echo "${stat[19]}"
}
# ours PID START: whether PID is still the process that started at START.
ours() { [[ -n $2 && $(started "$1") == "$2" ]]; }

stop() {
  local dir=$1 pid start
  [[ -f $dir/pids ]] || return 0
  while read -r pid start; do ours "$pid" "$start" && kill -TERM "$pid"; done <"$dir/pids"
  while read -r pid start; do
    for ((i = 0; i < 100; i++)); do ours "$pid" "$start" || break; sleep 0.05; done
    ours "$pid" "$start" && kill -KILL "$pid"
  done <"$dir/pids"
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
  echo "$! $(started $!)" >"$dir/pids"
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
    echo "$! $(started $!)" >>"$dir/pids"
    ready=0
    for ((i = 0; i < 400; i++)); do
      DISPLAY=$display wmctrl -m >/dev/null 2>&1 && { ready=1; break; }
      sleep 0.05
    done
    if ((!ready)); then
      echo "x_fixture: openbox did not start on $display (Xvfb $(kill -0 "$(head -c 20 "$dir/pids" | cut -d' ' -f1)" 2>/dev/null && echo runs || echo "has ended")):" >&2
      cat "$dir/openbox.log" "$dir/xvfb.log" >&2
      return 1
    fi
  fi
  echo "x_fixture: $wm desktop on $display"
}

case ${1:-} in
  start) start "$2" "${3:-openbox}" ;;
  stop) stop "$2" ;;
  *) echo "usage: x_fixture.sh start DIR openbox|none | stop DIR" >&2; exit 2 ;;
esac
