#!/bin/sh
# Runs every fuzz target, several at a time, each until it has run RUNS
# inputs or for SECONDS, starting from the saved corpus; prints how many
# inputs each ran. Fails when a target found a broken invariant, a sanitizer
# report, a crash or a hang (the input is kept under BUILD/fuzz-artifacts).
#
#   run_fuzzers.sh BUILD SECONDS RUNS JOBS keep|fresh
#
# keep: new inputs go to BUILD/fuzz-corpus/<target> and are kept for the
# next run; fresh: to a scratch folder removed afterwards.
set -u

if [ "$1" = --one ]; then
    shift
    target=$1 build=$2 seconds=$3 runs=$4 work=$5 saved=$6
    # Inputs longer than these reach no further behaviour.
    case $target in
        format_long) max_len=4 ;;
        parse_small | parse_long | place_cursor) max_len=64 ;;
        find_env_var) max_len=2048 ;;
        *) max_len=512 ;;
    esac
    mkdir -p "$work" "$build/fuzz-artifacts" "$build/fuzz-logs"
    log=$build/fuzz-logs/$target.log
    "$build/fuzz/fuzz_$target" -runs="$runs" -max_total_time="$seconds" -max_len="$max_len" \
        -timeout=10 -artifact_prefix="$build/fuzz-artifacts/$target-" "$work" "$saved" \
        >"$log" 2>&1
    status=$?
    done_line=$(grep '^Done' "$log" | tail -n 1)
    if [ $status -eq 0 ]; then
        printf '%-22s %s\n' "$target" "${done_line:-finished}"
    else
        printf '%-22s FAILED: %s (log: %s)\n' "$target" \
            "$(grep -m 1 -E 'broken invariant|ERROR: |runtime error' "$log")" "$log"
    fi
    exit $status
fi

build=$(cd "$1" && pwd)
seconds=$2 runs=$3 jobs=$4 mode=$5
here=$(cd "$(dirname "$0")" && pwd)
script=$here/run_fuzzers.sh
if [ "$mode" = keep ]; then
    work_root=$build/fuzz-corpus
else
    work_root=$(mktemp -d /tmp/certmenu-fuzz-corpus-XXXXXX)
fi

targets=$(cd "$build/fuzz" && ls fuzz_* | sed 's/^fuzz_//')
failed=0
for target in $targets; do
    echo "$target"
done | xargs -P "$jobs" -I '{}' sh "$script" --one '{}' "$build" "$seconds" "$runs" \
    "$work_root/{}" "$here/corpus/{}" || failed=1

if [ "$mode" != keep ]; then
    rm -rf "$work_root"
fi
exit $failed
