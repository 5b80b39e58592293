#!/bin/sh
# Times whole runs of entry 2 of the host program against a shell script
# doing the same with mv and cp -p, each run on a fresh copy of the sample
# master directory:  tests/bench/entry_run_bench.sh [build folder] [runs]
# The runs alternate; the figure compares the median runs, which a run
# slowed by other work on the machine does not move (the means are shown
# beside them).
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

i=0
while [ "$i" -lt "$runs" ]; do
    fresh
    start=$(now_ns)
    (cd "$work/master" && printf '2\r' | "$build/certmenu" >/dev/null)
    echo $(($(now_ns) - start)) >>"$work/program"
    fresh
    start=$(now_ns)
    (cd "$work/master" && mv kepCERT.DAT kepCERT.BAK && cp -p exhibit.1 exhibit.tpl)
    echo $(($(now_ns) - start)) >>"$work/script"
    i=$((i + 1))
done

# Median and mean of a file of nanosecond figures, in microseconds.
median_us() { sort -n "$1" | awk '{ v[NR] = $1 } END { print int(v[int((NR + 1) / 2)] / 1000) }'; }
mean_us() { awk '{ t += $1 } END { print int(t / NR / 1000) }' "$1"; }

program_us=$(median_us "$work/program")
script_us=$(median_us "$work/script")
echo "entry 2 on the host: median run $program_us us (mean $(mean_us "$work/program") us);" \
    "shell script (mv, cp -p): median $script_us us (mean $(mean_us "$work/script") us);" \
    "$runs runs each"
awk -v p="$program_us" -v s="$script_us" \
    'BEGIN { printf "entry 2 on the host: %.2f times the time of the shell script (target at most 2)\n", p / s }'
