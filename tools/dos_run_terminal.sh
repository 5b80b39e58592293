#!/usr/bin/env bash
# make dos-run without a display: CERTMENU.COM on real DOS in this terminal,
# FreeDOS booted from the project's floppy under qemu with its text screen
# drawn by curses. Drive B: is a floppy of its own holding B:\BIN (the
# program) and B:\MASTER, a copy of the sample master directory, which is
# the current directory when CERTMENU starts. After the run (a key at
# "Press any key" ends qemu) the folder's files are copied back to
# WORK/dos-run and listed there (WORK is the build folder unless given; the
# disks are in WORK/dos-run-disks). Alt-2 then "quit" ends qemu at any time.
# Usage: tools/dos_run_terminal.sh BUILD-FOLDER [WORK-FOLDER]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: $0 BUILD-FOLDER [WORK-FOLDER]}" && pwd)
work=$(cd "${2:-$build}" && pwd)
program="$build/dos/CERTMENU.COM"
folder="$work/dos-run"
disks="$work/dos-run-disks"
export MTOOLS_NO_VFAT=1 MTOOLS_SKIP_CHECK=1

for tool in qemu-system-i386 mcopy mkfs.fat; do
    if ! command -v "$tool" >/dev/null && [ ! -x "/usr/sbin/$tool" ] && [ ! -x "/sbin/$tool" ]; then
        echo "make dos-run: $tool is missing (install qemu-system-x86, mtools and dosfstools)" >&2
        exit 1
    fi
done
mkfs_fat=$(command -v mkfs.fat || echo /usr/sbin/mkfs.fat)

rm -rf "$disks"
mkdir -p "$disks"
boot="$disks/boot.img" master="$disks/master.img"
cp "$root/tests/fixtures/freedos/boot.img" "$boot"
# The start: to the master directory, CERTMENU from PATH, then a key to end.
printf '@ECHO OFF\r\nPATH B:\\BIN\r\nB:\r\nCD \\MASTER\r\nCERTMENU\r\nPAUSE\r\nHALT\r\n' \
    >"$disks/AUTOEXEC.BAT"
mcopy -o -i "$boot" "$disks/AUTOEXEC.BAT" ::AUTOEXEC.BAT
# HALT.COM: writes DOS's buffers to the disks (21h/0Dh), then ends qemu
# through its isa-debug-exit device (out 0F4h).
printf '\xb4\x0d\xcd\x21\xba\xf4\x00\xb0\x00\xee\xb8\x00\x4c\xcd\x21' >"$disks/HALT.COM"

"$mkfs_fat" -C -n MASTER "$master" 1440 >/dev/null
mmd -i "$master" ::BIN ::MASTER
mcopy -i "$master" "$program" "$disks/HALT.COM" ::BIN/
for file in "$root"/examples/master/*; do
    name=$(basename "$file" | tr '[:lower:]' '[:upper:]')
    mcopy -m -i "$master" "$file" "::MASTER/$name"
done

status=0
qemu-system-i386 -display curses -no-reboot -nic none -boot a \
    -drive "file=$boot,if=floppy,index=0,format=raw" \
    -drive "file=$master,if=floppy,index=1,format=raw" \
    -device isa-debug-exit,iobase=0xf4,iosize=0x04 || status=$?
# HALT's exit gives status 1 (0 * 2 + 1); quit from the monitor gives 0.
if [ "$status" -gt 1 ]; then
    echo "make dos-run: qemu ended with status $status" >&2
fi
rm -rf "$folder"
mkdir -p "$folder"
mcopy -m -i "$master" "::MASTER/*" "$folder/" 2>/dev/null || true
echo "B:\\MASTER after the run (copied to $folder):"
ls -l --time-style=long-iso "$folder" | sed 1d
