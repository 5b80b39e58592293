#!/usr/bin/env bash
# Names each test that the last ctest run of a build folder skipped, with the
# reason the test gave (GTEST_SKIP's message), one "skipped: NAME: REASON"
# line each: ctest lists the skipped tests but not why. Reads the run's
# Testing/Temporary/LastTest.log; prints nothing when no test skipped.
# Usage: tests/list_skipped.sh BUILD-FOLDER
set -euo pipefail
log="${1:?usage: $0 BUILD-FOLDER}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || exit 0
awk '
  /^[0-9]+\/[0-9]+ Testing: / { name = substr($0, index($0, "Testing: ") + 9); reason = ""; taking = 0; next }
  /:[0-9]+: Skipped$/ { taking = 1; next }
  /^\[  SKIPPED \]/ { taking = 0; next }
  taking { reason = reason (reason == "" ? "" : " ") $0; next }
  /^Skip regular expression found in output/ {
    print "skipped: " name ": " (reason == "" ? "(no reason given)" : reason)
  }
' "$log"
