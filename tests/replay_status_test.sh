#!/usr/bin/env bash
# doodlix-sim --replay's exit status and message for a real X11 record (tests/data/records) whole,
# cut, ended by a failed write, diverging, and malformed at its start, on its way and with hostile
# numbers: 0 for a replay, 1 for a divergence, 2 for a malformed record, each message one line
# naming the file (and the line), each hostile record refused in under a second.
# Usage: tests/replay_status_test.sh path/to/doodlix-sim tests/data/records
set -u
SIM=$1
REAL=$2/x11_saver_key.rec
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
# shellcheck source=tests/harness/common.sh
source "$(dirname "${BASH_SOURCE[0]}")/harness/common.sh"  # pass, fail

# with_line N TEXT: the real record with its line N replaced by TEXT.
with_line() { awk -v n="$1" -v t="$2" 'NR == n { print t; next } { print }' "$REAL"; }

# expect NAME STATUS MESSAGE_REGEX FILE: replays FILE; its status must be STATUS, its standard
# error one line matching the regex, and it must end within a second.
expect() {
  local name=$1 status=$2 regex=$3 file=$4 got t0 ms err
  t0=$(date +%s%N)
  "$SIM" --replay "$file" --trace "$WORK/trace" 2>"$WORK/err"
  got=$?
  ms=$(( ($(date +%s%N) - t0) / 1000000 ))
  err=$(cat "$WORK/err")
  if [[ $got == "$status" && $err =~ $regex && $(wc -l <"$WORK/err") == 1 && $ms -lt 1000 ]]; then
    pass "$name"
  else
    fail "$name" "status $got (expected $status), ${ms} ms, said: $err"
  fi
}

# A whole run replays quietly; expect wants one line, so the whole one is checked here.
"$SIM" --replay "$REAL" --trace "$WORK/trace" 2>"$WORK/err"
if [[ $? == 0 && ! -s $WORK/err ]]; then pass "whole record"; else fail "whole record" "$(cat "$WORK/err")"; fi

head -n 150 "$REAL" >"$WORK/cut.rec"
expect "cut record" 0 "^doodlix-sim: $WORK/cut.rec: the record ends at [0-9]+ ms while the program still runs: the recorded run was stopped there$" "$WORK/cut.rec"
{ head -n 150 "$REAL"; echo "# the record stops here: No space left on device"; } >"$WORK/stopped.rec"
expect "record whose writing failed" 0 "its writing failed there \(No space left on device\)$" "$WORK/stopped.rec"
with_line 49 "wait +90" >"$WORK/diverged.rec"
expect "divergence" 1 "^doodlix-sim: $WORK/diverged.rec: the replay diverged from the record at its line 49 " "$WORK/diverged.rec"
echo "doodlix-record 2" >"$WORK/other.rec"
expect "not a record" 2 "^doodlix-sim: $WORK/other.rec: record line 1: not a record" "$WORK/other.rec"
with_line 151 "open 13 perhaps" >"$WORK/late.rec"
expect "malformed line on the way" 2 "^doodlix-sim: $WORK/late.rec: record line 151: expected yes or no, got 'perhaps'$" "$WORK/late.rec"
with_line 5 "now +9223372036854775807" >"$WORK/clock.rec"
expect "clock of 2^63" 2 "^doodlix-sim: $WORK/clock.rec: record line 5: clock step" "$WORK/clock.rec"
with_line 10 "screen 30000 30000" >"$WORK/screen.rec"
expect "30000 x 30000 screen" 2 "^doodlix-sim: $WORK/screen.rec: record line 10: screen width '30000' out of range" "$WORK/screen.rec"
with_line 21 "again 9 9223372036854775807" >"$WORK/repeat.rec"
expect "repeat of 2^63" 2 "^doodlix-sim: $WORK/repeat.rec: record line 21: bad line count" "$WORK/repeat.rec"
with_line 26 "input move window=1 x=2147483647 y=2147483647 shift=0" >"$WORK/move.rec"
expect "pointer at 2^31" 2 "^doodlix-sim: $WORK/move.rec: record line 26: x '2147483647' out of range" "$WORK/move.rec"

echo "$PASSED passed, $FAILED failed"
((FAILED == 0))
