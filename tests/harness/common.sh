# shellcheck shell=bash
# What every shell test script shares (sourced, not run): the checks and their counts, the one way
# to wait for a fact with a deadline, knowing a process by more than its pid, killing only our
# own, the case runner and opening the about window. tests/desktop/lib.sh (and through it
# tests/windows/lib.sh), tests/wayland/lib.sh and the fixture scripts source it.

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

# ---- Checks
#
# One line a check ("ok   NAME" or "FAIL NAME: WHY"), counted in PASSED and FAILED; a script ends
# with "N passed, N failed" (run_cases prints it).

PASSED=0
FAILED=0
pass() { PASSED=$((PASSED + 1)); echo "ok   $1"; }
fail() { FAILED=$((FAILED + 1)); echo "FAIL $1: $2"; }
# check NAME EXPECTED ACTUAL: equal strings pass.
check() {
  if [[ "$2" == "$3" ]]; then pass "$1"; else fail "$1" "expected '$2', got '$3'"; fi
}
# check_match NAME REGEX ACTUAL
check_match() {
  if [[ "$3" =~ $2 ]]; then pass "$1"; else fail "$1" "expected to match /$2/, got '$3'"; fi
}

# ---- Cases
#
# A script's cases are its functions named case_NAME; run_cases finds them, so a new case is only
# its function.

# defined_cases: the NAMEs of the case_NAME functions the running script itself defines (not those of
# the files it sources), in the order it defines them.
defined_cases() (
  local script=${BASH_SOURCE[-1]} fn line file
  shopt -s extdebug  # declare -F then tells where a function is defined
  while read -r _ _ fn; do
    [[ $fn == case_* ]] || continue
    read -r _ line file < <(declare -F "$fn")
    [[ $file == "$script" ]] && echo "$line ${fn#case_}"
  done < <(declare -F) | sort -n | cut -d ' ' -f 2
)

# run_cases [-p] RUN_ONE [SELECTED]: runs RUN_ONE NAME for each case of the script (defined_cases), or
# only for those SELECTED names (words, with or without "case_"; one the script lacks fails), then
# prints "N passed, N failed"; status 1 on any failure. With -p the cases run side by side, each
# in a subshell whose lines go to $WORK/NAME.result and are printed together once it is done, in
# the order of the cases, and counted from there.
run_cases() {
  local parallel=0
  [[ $1 == -p ]] && { parallel=1; shift; }
  local run_one=$1 selected=${2:-} all name names=() pids=() i
  all=" $(defined_cases | tr '\n' ' ') "
  if [[ -n $selected ]]; then
    for name in $selected; do
      name=${name#case_}
      if [[ $all == *" $name "* ]]; then names+=("$name"); else fail "case $name" "the script has no case_$name"; fi
    done
  else
    read -r -a names <<<"$all"
  fi
  if ((parallel)); then
    for name in "${names[@]}"; do
      ("$run_one" "$name") >"$WORK/$name.result" 2>&1 &
      pids+=($!)
    done
    for i in "${!pids[@]}"; do
      wait "${pids[$i]}"
      cat "$WORK/${names[$i]}.result"
      PASSED=$((PASSED + $(grep -c '^ok ' "$WORK/${names[$i]}.result")))
      FAILED=$((FAILED + $(grep -c '^FAIL ' "$WORK/${names[$i]}.result")))
    done
  else
    for name in "${names[@]}"; do "$run_one" "$name"; done
  fi
  echo "$PASSED passed, $FAILED failed"
  ((FAILED == 0))
}

# start_about LABEL SECONDS START...: START (the host's way to start the program, with the switch
# that opens the about window, /c) and a wait of up to SECONDS for that window (the host's
# wait_about, which prints the window's id where the host has one); the program's pid in
# ABOUT_PID, the window's id in STARTED_ABOUT. Fails LABEL, with the host's what_runs, and status 1
# when no window comes.
start_about() {
  local label=$1 seconds=$2
  shift 2
  "$@"
  ABOUT_PID=$STARTED
  # shellcheck disable=SC2034  # the cases read it
  STARTED_ABOUT=$(wait_about "$seconds") && return 0
  fail "$label" "none within $seconds s; $(what_runs "$ABOUT_PID")"
  return 1
}
