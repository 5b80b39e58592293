#!/usr/bin/env bash
# The one summary block `make test` ends with, from the logs of its three
# parts (LOGS/main.log, sanitize.log, fuzz.log): each ctest run's totals and
# failed tests, the tests each run skipped with their reasons
# (list_skipped.sh), and each fuzz target's run.
# Usage: tests/test_summary.sh BUILD SANITIZE-BUILD LOGS
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1 sanitize=$2 logs=$3

# A ctest run: its totals line and time, then the failed tests, if any.
suite() {
    local name=$1 folder=$2 log=$3
    if [ ! -s "$log" ]; then
        echo "$name: not run"
        return
    fi
    local totals time
    totals=$(grep -E '^[0-9]+% tests passed' "$log" | tail -n 1)
    time=$(sed -n 's/^Total Test time (real) = *//p' "$log" | tail -n 1)
    if [ -z "$totals" ]; then
        echo "$name: did not finish (see $log)"
        tail -n 5 "$log" | sed 's/^/  /'
        return
    fi
    echo "$name: $totals, in $time"
    sed -n '/^The following tests FAILED:/,/^Errors while running CTest/p' "$log" |
        grep -E '^[[:space:]]+[0-9]+ - ' | sed 's/^[[:space:]]*[0-9]* - /  FAILED: /'
    "$here/list_skipped.sh" "$folder" | sed 's/^/  /'
}

echo "==== make test: summary (logs in $logs/) ===="
suite "main build ($build)" "$build" "$logs/main.log"
suite "sanitizer build ($sanitize)" "$sanitize" "$logs/sanitize.log"
if [ ! -s "$logs/fuzz.log" ]; then
    echo "fuzz runs: not run"
elif grep -q 'fuzz targets cannot be built' "$logs/fuzz.log"; then
    echo "fuzz runs: skipped: $(grep -m 1 'fuzz targets cannot be built' "$logs/fuzz.log")"
else
    echo "fuzz runs:"
    grep -E '^[a-z_]+ +(Done|FAILED|finished)' "$logs/fuzz.log" | sed 's/^/  /'
fi
