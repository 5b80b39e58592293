#!/usr/bin/env bash
# make dist: the release's packages in BUILD/dist/ (README: "Getting
# CERTMENU"), from a build folder whose CERTMENU.COM is built:
#   certmenu-VERSION.tar.gz   the source archive (git archive of HEAD)
#   CERTMENU.ZIP              the DOS package, FreeDOS layout (dos_zip.sh)
#   certmenu_VERSION_ARCH.deb the Debian package, built from the source
#                             archive (debian_package.sh)
# A release is a commit: changes not committed are in neither source
# package, and make dist says so.
# The version is CMake's; NEWS, debian/changelog and certmenu(1) must name
# it, so that no package ships with a stale one.
# Usage: packaging/dist.sh BUILD-FOLDER
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:?usage: $0 BUILD-FOLDER}" && pwd)
dist="$build/dist"
cd "$root"

fail() {
    echo "make dist: $*" >&2
    exit 1
}

for tool in git zip iconv dpkg-buildpackage dh; do
    command -v "$tool" >/dev/null ||
        fail "$tool is missing (make dist needs git, zip, dpkg-dev and debhelper: sudo apt-get install git zip dpkg-dev debhelper)"
done

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[ -n "$version" ] || fail "no project version in $build/CMakeCache.txt"
# NEWS's newest entry: "certmenu VERSION (YYYY-MM-DD)"; its date is the
# release's.
news=$(grep -m1 '^certmenu ' NEWS || true)
[[ $news =~ ^certmenu\ ([^ ]+)\ \(([0-9]{4}-[0-9]{2}-[0-9]{2})\)$ ]] ||
    fail "NEWS: the newest entry's line is not \"certmenu VERSION (YYYY-MM-DD)\""
[ "${BASH_REMATCH[1]}" = "$version" ] || fail "NEWS's newest entry is ${BASH_REMATCH[1]}, not $version"
date=${BASH_REMATCH[2]}
changelog=$(sed -n '1s/^certmenu (\([^)]*\)).*/\1/p' debian/changelog)
[ "$changelog" = "$version" ] || fail "debian/changelog's newest entry is $changelog, not $version"
grep -q "^\.TH CERTMENU 1 \"$date\" \"certmenu $version\"" man/certmenu.1 ||
    fail "man/certmenu.1's .TH line does not name $date and certmenu $version"
git rev-parse --git-dir >/dev/null 2>&1 || fail "the source archive needs a git checkout"
if [ -n "$(git status --porcelain --untracked-files=normal)" ]; then
    echo "make dist: changes not committed are not in the source archive or the Debian package (both are built from HEAD)" >&2
fi

rm -rf "$dist"
mkdir -p "$dist"
archive="$dist/certmenu-$version.tar.gz"
git archive --format=tar.gz --prefix="certmenu-$version/" -o "$archive" HEAD
packaging/dos_zip.sh "$build/dos/CERTMENU.COM" "$version" "$date" "$dist"
packaging/debian_package.sh "$archive" "$version" "$dist"
stat -c '%n: %s bytes' "$dist"/*.deb "$dist"/*.ZIP "$dist"/*.tar.gz
