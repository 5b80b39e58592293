#!/bin/sh
# A whole run of entry 2 of the host program against a shell script doing
# the same under sh -c (mv kepCERT.DAT kepCERT.BAK && cp -p exhibit.1
# exhibit.tpl), each run on a fresh copy of the sample master directory:
#   tests/bench/entry_run_bench.sh [build folder] [rounds]
# The program is measured as installed (certmenu alone, its COMMAND.COM
# built in) and, for comparison, in the build tree (drive Z:'s COMMAND.COM a
# program of its own). All are started by the same launcher (timed_run: one
# fork and exec, the folder and standard input set up before its clock
# starts), so the copies and the launcher's own start are outside the
# timing. Each round runs all three, in an order that turns from round to
# round; a figure is the median of the rounds' ratios, which a round slowed
# by other work on the machine does not move. Each run's result is checked:
# a run that did not do the job is no figure.
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
rounds=${2:-101}
timer="$build/tests/bench/timed_run"
shell=$(command -v sh)
script='mv kepCERT.DAT kepCERT.BAK && cp -p exhibit.1 exhibit.tpl'
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '2\r' >"$work/keys"
mkdir "$work/installed" && cp "$build/certmenu" "$work/installed/certmenu"

fresh() {
    rm -rf "$work/master" && cp -p -r "$root/examples/master" "$work/master"
}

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

run_installed() {
    fresh
    "$timer" "$work/master" "$work/keys" "$work/installed/certmenu" >>"$work/installed.ns"
    check "the installed program"
}
run_build_tree() {
    fresh
    "$timer" "$work/master" "$work/keys" "$build/certmenu" >>"$work/build_tree.ns"
    check "the program in the build tree"
}
run_script() {
    fresh
    "$timer" "$work/master" /dev/null "$shell" -c "$script" >>"$work/script.ns"
    check "the shell script"
}

i=0
while [ "$i" -lt "$rounds" ]; do
    case $((i % 3)) in
        0) run_installed && run_build_tree && run_script ;;
        1) run_script && run_installed && run_build_tree ;;
        2) run_build_tree && run_script && run_installed ;;
    esac
    i=$((i + 1))
done

# The median of a file of figures, one a line.
median() { sort -g "$1" | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The median of the rounds' ratios of one program's runs to the script's.
ratio() {
    paste "$work/$1.ns" "$work/script.ns" | awk '{ print $1 / $2 }' >"$work/$1.ratios"
    awk -v r="$(median "$work/$1.ratios")" 'BEGIN { printf "%.2f", r }'
}
us() { echo $(($(median "$work/$1.ns") / 1000)); }

echo "entry 2 on the host, median runs of $rounds rounds: installed $(us installed) us," \
    "in the build tree $(us build_tree) us, the shell script under sh -c (mv, cp -p) $(us script) us"
echo "entry 2 on the host, installed: $(ratio installed) times the time of the shell script (target at most 1)"
echo "entry 2 on the host, in the build tree: $(ratio build_tree) times the time of the shell script" \
    "(no target: its COMMAND.COM is started by exec)"
