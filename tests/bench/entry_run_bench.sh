#!/bin/sh
# Times whole runs of entry 2 of the host program against a shell script
# doing the same with mv and cp -p, each run on a fresh copy of the sample
# master directory:  tests/bench/entry_run_bench.sh [build folder] [runs]
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
runs=${2:-200}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fresh() {
    rm -rf "$work/master" && cp -p -r "$root/examples/master" "$work/master"
}
now_ns() { date +%s%N; }

total_program=0
total_script=0
i=0
while [ "$i" -lt "$runs" ]; do
    fresh
    start=$(now_ns)
    (cd "$work/master" && printf '2\r' | "$build/certmenu" >/dev/null)
    total_program=$((total_program + $(now_ns) - start))
    fresh
    start=$(now_ns)
    (cd "$work/master" && mv kepCERT.DAT kepCERT.BAK && cp -p exhibit.1 exhibit.tpl)
    total_script=$((total_script + $(now_ns) - start))
    i=$((i + 1))
done
program_us=$((total_program / runs / 1000))
script_us=$((total_script / runs / 1000))
echo "entry 2 on the host: $program_us us per run; shell script (mv, cp -p): $script_us us per run ($runs runs each)"
awk -v p="$program_us" -v s="$script_us" \
    'BEGIN { printf "entry 2 on the host: %.2f times the time of the shell script (target at most 2)\n", p / s }'
