#!/usr/bin/env bash
# The Debian package, built the Debian way (debian/, debhelper,
# dpkg-buildpackage) from the source archive, unpacked in a folder of its
# own, so that the build never writes into the tree or its parent; the .deb
# is moved into OUTPUT-FOLDER. The build's output goes to
# OUTPUT-FOLDER/debian-build.log, shown when it fails.
# Usage: packaging/debian_package.sh SOURCE-ARCHIVE VERSION OUTPUT-FOLDER
set -euo pipefail
archive=${1:?usage: $0 SOURCE-ARCHIVE VERSION OUTPUT-FOLDER}
version=${2:?} output=$(cd "${3:?}" && pwd)
work="$output/debian-build"
source="$work/certmenu-$version"
log="$output/debian-build.log"
rm -rf "$work"
mkdir -p "$work"
tar -xzf "$archive" -C "$work"
if ! (cd "$source" && dpkg-buildpackage -b -us -uc -j"$(nproc)") >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "debian_package.sh: dpkg-buildpackage failed (whole log: $log)" >&2
    exit 1
fi
mv "$work"/certmenu_"$version"_*.deb "$output/"
rm -rf "$work"
