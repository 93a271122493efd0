# shellcheck shell=bash
# The tests CTest skipped in a run, with their reasons (sourced by tools/test and the citizen
# tests, not run). CTest exits with status 0 when tests were skipped (SKIP_RETURN_CODE,
# SKIP_REGULAR_EXPRESSION, GoogleTest's GTEST_SKIP), so a run that must skip nothing reads them.
#
# ctest_skips BUILD_DIR OUTPUT: prints "  TEST: REASON" for each test that CTest's OUTPUT (what it
# printed) lists as skipped, REASON being the test's "skipped: ..." line (tests/harness/common.sh's
# skip_test), or GoogleTest's SKIPPED line, from BUILD_DIR/Testing/Temporary/LastTest.log, or
# "(no reason given)". Status 1 when any test was skipped, 0 when none was.
ctest_skips() {
  local skipped
  skipped=$(sed -n 's/^[[:space:]]*[0-9]* - \(.*\) (Skipped)$/\1/p' "$2")
  [[ -n $skipped ]] || return 0
  DOODLIX_SKIPPED=$skipped awk '
    BEGIN { n = split(ENVIRON["DOODLIX_SKIPPED"], list, "\n"); for (i = 1; i <= n; i++) want[list[i]] = 1 }
    /^[0-9]+\/[0-9]+ Test: / { test = substr($0, index($0, ": ") + 2); next }
    (test in want) && !(test in told) && /^(skipped: |\[  SKIPPED \] )/ {
      reason = $0
      sub(/^(skipped: |\[  SKIPPED \] )/, "", reason)
      print "  " test ": " reason
      told[test] = 1
    }
    END { for (i = 1; i <= n; i++) if (!(list[i] in told)) print "  " list[i] ": (no reason given)" }' \
    "$1/Testing/Temporary/LastTest.log" 2>/dev/null ||
    sed 's/^/  /; s/$/: (no reason given)/' <<<"$skipped"
  return 1
}
