#!/bin/sh
# Whole runs of entry 2 of the host program against shell scripts doing the
# same under sh -c, each run on a fresh copy of the sample master directory,
# with the sample's template (a few hundred bytes) and with one of a few KiB:
#   tests/bench/entry_run_bench.sh [build folder] [rounds]
# The peers: `mv kepCERT.DAT kepCERT.BAK && cp -p exhibit.1 exhibit.tpl`,
# which puts nothing on the disk, and the same with the promise the program
# makes (the folder synced after the rename; the copy made under another
# name, synced, then given its name, and the folder synced). The program is
# measured as installed (certmenu alone, its COMMAND.COM built in) and, for
# comparison, in the build tree (drive Z:'s COMMAND.COM a program of its
# own). Then the installed program in a folder that also holds 2,000 and
# 20,000 other files, against the same run in a folder with none, and beside
# it the least the kernel takes to list the folder of 20,000 (listing_floor):
# a run among them costs at least the run among none and that listing.
# All are started by the same launcher (timed_run: one fork and exec, the
# folder and standard input set up before its clock starts; wall time, and
# CPU time from the rusage wait4 gives), so the copies and the launcher's own
# start are outside the timing. Each round runs every runner, in an order that
# turns from round to round; a figure is the median of the rounds' ratios,
# which a round slowed by other work on the machine does not move. Each run's
# result is checked: a run that did not do the job is no figure.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-51}
folder_rounds=31
timer="$build/tests/bench/timed_run"
floor="$build/tests/bench/listing_floor"
shell=$(command -v sh)
script='mv kepCERT.DAT kepCERT.BAK && cp -p exhibit.1 exhibit.tpl'
synced_script='mv kepCERT.DAT kepCERT.BAK && sync . && cp -p exhibit.1 exhibit.new &&
    sync exhibit.new && mv exhibit.new exhibit.tpl && sync .'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '2\r' >"$work/keys"
mkdir "$work/installed" && cp "$build/certmenu" "$work/installed/certmenu"

# The two masters: the sample's, and the same with a template of 6 KiB.
cp -p -r "$root/examples/master" "$work/sample"
cp -p -r "$root/examples/master" "$work/kib"
i=0
while [ "$i" -lt 27 ]; do cat "$root/examples/master/exhibit.1"; i=$((i + 1)); done >"$work/kib/exhibit.1"

# The folder after entry 2: the condition file parked and the template's
# copy in place (names compared without regard to case, as DOS sees them).
check() {
    names=$(ls "$work/master" | tr a-z A-Z | sort | tr '\n' ' ')
    if [ "$names" != "EXHIBIT.1 EXHIBIT.2 EXHIBIT.TPL KEPCERT.BAK " ] ||
        ! cmp -s "$work/master/exhibit.1" "$work/master/$(ls "$work/master" | grep -i '^exhibit\.tpl$')"; then
        echo "entry_run_bench: $1 left $names" >&2
        exit 1
    fi
}

# run MASTER RUNNER: one timed run of RUNNER on a fresh copy of MASTER, its
# figures appended to MASTER.RUNNER.
run() {
    rm -rf "$work/master" && cp -p -r "$work/$1" "$work/master"
    case $2 in
        installed) "$timer" "$work/master" "$work/keys" "$work/installed/certmenu" ;;
        build_tree) "$timer" "$work/master" "$work/keys" "$build/certmenu" ;;
        script) "$timer" "$work/master" /dev/null "$shell" -c "$script" ;;
        synced_script) "$timer" "$work/master" /dev/null "$shell" -c "$synced_script" ;;
    esac >>"$work/$1.$2"
    check "$2 ($1 template)"
}

runners="installed build_tree script synced_script"
i=0
while [ "$i" -lt "$rounds" ]; do
    # The runners turned by the round's number.
    set -- $runners
    turn=0
    while [ "$turn" -lt $((i % 4)) ]; do
        first=$1 && shift && set -- "$@" "$first"
        turn=$((turn + 1))
    done
    for runner in "$@"; do
        run sample "$runner"
        run kib "$runner"
    done
    i=$((i + 1))
done

# The folders of the folder-size figure: the sample and COUNT other files.
for count in 0 2000 20000; do
    cp -p -r "$work/sample" "$work/files$count"
    seq -f "$work/files$count/f%05g.txt" 1 "$count" | xargs -r touch
done
# One timed run of the installed program in the folder of COUNT files, put
# back as it was after it (outside the timing).
run_among() {
    folder="$work/files$1"
    "$timer" "$folder" "$work/keys" "$work/installed/certmenu" >>"$work/among.$1"
    if [ ! -e "$folder/KEPCERT.BAK" ] || [ ! -e "$folder/EXHIBIT.TPL" ]; then
        echo "entry_run_bench: the run among $1 other files did not do the job" >&2
        exit 1
    fi
    mv "$folder/KEPCERT.BAK" "$folder/kepCERT.DAT" && rm "$folder/EXHIBIT.TPL"
}
i=0
while [ "$i" -lt "$folder_rounds" ]; do
    case $((i % 3)) in
        0) run_among 0 && run_among 2000 && run_among 20000 ;;
        1) run_among 20000 && run_among 0 && run_among 2000 ;;
        2) run_among 2000 && run_among 20000 && run_among 0 ;;
    esac
    i=$((i + 1))
done

# The median of a column (1 wall, 2 CPU) of a file of figures.
median() { awk -v c="$2" '{ print $c }' "$1" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
# The median of the rounds' ratios of a column of one file to the other's.
ratio() {
    paste "$1" "$2" | awk -v c="$3" -v n="$(awk 'END { print NF }' "$1")" '{ print $c / $(c + n) }' >"$work/ratios"
    awk -v r="$(median "$work/ratios" 1)" 'BEGIN { printf "%.2f", r }'
}
us() { echo $(($(median "$1" "$2") / 1000)); }
# verdict RATIO TARGET: "met" or "not met".
verdict() { awk -v r="$1" -v t="$2" 'BEGIN { print (r <= t ? "met" : "not met") }'; }
# figure TEXT RATIO PEER TARGET: one figure beside its target.
figure() { echo "$1 $2 times $3 (target at most $4): $(verdict "$2" "$4")"; }

for master in sample kib; do
    f="$work/$master"
    name="entry 2 on the host, $(stat -c %s "$f/exhibit.1")-byte template"
    echo "$name, medians of $rounds rounds, wall / CPU in us:" \
        "installed $(us "$f.installed" 1) / $(us "$f.installed" 2)," \
        "in the build tree $(us "$f.build_tree" 1) / $(us "$f.build_tree" 2)," \
        "the script $(us "$f.script" 1) / $(us "$f.script" 2)," \
        "the synced script $(us "$f.synced_script" 1) / $(us "$f.synced_script" 2)"
    figure "$name: installed, CPU" "$(ratio "$f.installed" "$f.script" 2)" "the script's" 0.8
    figure "$name: installed, CPU" "$(ratio "$f.installed" "$f.synced_script" 2)" \
        "the synced script's" 0.8
    figure "$name: installed, wall time" "$(ratio "$f.installed" "$f.synced_script" 1)" \
        "the synced script's" 1
    echo "$name: installed, wall time $(ratio "$f.installed" "$f.script" 1) times the script's" \
        "(no target: the script puts nothing on the disk)"
    echo "$name: in the build tree, CPU $(ratio "$f.build_tree" "$f.script" 2) times the script's" \
        "(no target: its COMMAND.COM is started by exec)"
done
among="entry 2 on the host, installed, in a folder with other files"
echo "$among, medians of $folder_rounds rounds, CPU in us: none $(us "$work/among.0" 2)," \
    "2,000 $(us "$work/among.2000" 2), 20,000 $(us "$work/among.20000" 2)"
for count in 2000 20000; do
    figure "$among: CPU among $count" "$(ratio "$work/among.$count" "$work/among.0" 2)" \
        "among none" 3
done
listing=$("$floor" "$work/files20000")
echo "$among: the kernel's own listing of the folder of 20,000 takes $((listing / 1000)) us CPU," \
    "so no run among them can cost less than" \
    "$(awk -v l="$listing" -v n="$(median "$work/among.0" 2)" 'BEGIN { printf "%.2f", (n + l) / n }')" \
    "times the run among none"
