#!/usr/bin/env bash
# The DOS package, CERTMENU.ZIP in the FreeDOS package layout, 8.3 names in
# upper case:
#   APPINFO/CERTMENU.LSM        the package's description (its LSM fields)
#   BIN/CERTMENU.COM            the program, the very image `make dos` built
#   DOC/CERTMENU/README.TXT     the DOS user's README
#   DOC/CERTMENU/LICENSE.TXT    the licence
# The texts in code page 437 with CR LF, at most 80 columns; every entry
# dated the release's date, so that the zip is the same on every build.
# Usage: packaging/dos_zip.sh CERTMENU.COM VERSION DATE OUTPUT-FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
program=${1:?usage: $0 CERTMENU.COM VERSION DATE OUTPUT-FOLDER}
version=${2:?} date=${3:?} output=$(cd "${4:?}" && pwd)
columns=80
stage="$output/dos-zip"
rm -rf "$stage" "$output/CERTMENU.ZIP"
mkdir -p "$stage/APPINFO" "$stage/BIN" "$stage/DOC/CERTMENU"

# A text for DOS: the version put in, UTF-8 to code page 437, CR LF.
dos_text() {
    if awk -v limit="$columns" 'length > limit { exit 1 }' "$1"; then :; else
        echo "dos_zip.sh: $1 has a line longer than $columns columns" >&2
        exit 1
    fi
    sed "s/@VERSION@/$version/g; s/@DATE@/$date/g" "$1" | iconv -f UTF-8 -t CP437 | sed 's/$/\r/' >"$2"
}

dos_text "$root/packaging/dos/CERTMENU.LSM" "$stage/APPINFO/CERTMENU.LSM"
cp "$program" "$stage/BIN/CERTMENU.COM"
dos_text "$root/packaging/dos/README.TXT" "$stage/DOC/CERTMENU/README.TXT"
dos_text "$root/LICENSE" "$stage/DOC/CERTMENU/LICENSE.TXT"
find "$stage" -exec touch -d "$date 00:00:00" {} +
(cd "$stage" && TZ=UTC zip -q -X -D "$output/CERTMENU.ZIP" \
    APPINFO/CERTMENU.LSM BIN/CERTMENU.COM DOC/CERTMENU/README.TXT DOC/CERTMENU/LICENSE.TXT)
rm -rf "$stage"
