# shellcheck shell=bash
# What every shell test script shares (sourced, not run): the one way to wait for a fact with a
# deadline, knowing a process by more than its pid, and killing only our own. tests/desktop/lib.sh, tests/wayland/lib.sh
# and the fixture scripts source it.

# The wall clock in microseconds, and SECONDS (fractions allowed) as microseconds.
now_us() { echo "${EPOCHREALTIME/./}"; }
seconds_us() {
  local whole=${1%%.*} frac=${1#*.}
  [[ $frac == "$1" ]] && frac=""
  frac="${frac}000000"
  echo $(( ${whole:-0} * 1000000 + 10#${frac:0:6} ))
}

# wait_for SECONDS CMD...: runs CMD until it succeeds (status 0) or SECONDS (fractions allowed)
# have passed; CMD's output is the caller's. Status 1 when it never succeeded.
wait_for() {
  local until=$(( $(now_us) + $(seconds_us "$1") ))
  shift
  while :; do
    "$@" && return 0
    (( $(now_us) < until )) || return 1
    sleep 0.05
  done
}

# started PID: the process's start time (clock ticks since boot). A busy machine hands out every
# pid again within a minute or two, so only a pid with its start time names one process.
started() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  read -r -a stat <<<"${stat##*) }"
  echo "${stat[19]}"
}
# same_process PID START: whether PID is still the process that started at START.
same_process() { [[ -n $2 && $(started "$1") == "$2" ]]; }
ended() { ! same_process "$@"; }

# own_process PID: whether PID is still a process this script started (in its main shell or a
# subshell), or one those started in turn (running, or ended and not yet reaped). A busy machine
# hands out every pid again within a minute or two, so a pid whose process has been reaped may by
# now be anyone's: only our own processes are ever killed by pid.
own_process() {
  local pid=$1 stat
  while ((pid > 1)); do
    read -r stat 2>/dev/null <"/proc/$pid/stat" || return 1
    read -r _ pid _ <<<"${stat##*) }"
    [[ $pid == "$$" ]] && return 0
  done
  return 1
}
# runs PID: whether PID, a process of ours, still runs (has not ended, nor waits as a zombie to
# be reaped).
runs() {
  local stat
  read -r stat 2>/dev/null <"/proc/$1/stat" || return 1
  stat=${stat##*) }
  [[ ${stat:0:1} != Z ]] && own_process "$1"
}
# kill_own SIGNAL PID...: sends SIGNAL to those of the PIDS that are this shell's own processes.
kill_own() {
  local sig=$1 pid
  shift
  for pid in "$@"; do own_process "$pid" && kill "-$sig" "$pid" 2>/dev/null; done
  return 0
}

# skip_test REASON...: ends a test script that cannot run here, for want of a program, a server or
# another build, as skipped (status 77, CTest's SKIP_RETURN_CODE for these scripts), saying why
# on its output, where `ctest -V` and the build's Testing/Temporary/LastTest.log show it. Only
# for what a packager's plain build may lack: a fault of this build's own is a failure.
DOODLIX_SKIP_STATUS=77
skip_test() {
  echo "skipped: $*"
  exit "$DOODLIX_SKIP_STATUS"
}
