#!/bin/sh
# Builds the copy benchmark against a build folder's libraries and runs it:
#   tests/bench/copy_throughput.sh [build folder]      (default: build)
# The build folder must hold libcore.a and libhost_platform.a (make build).
set -e
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build}
c++ -std=c++20 -O2 -I"$root/src" -I"$root/host" "$root/tests/bench/copy_bench.cpp" \
    "$build/libcore.a" "$build/libhost_platform.a" -o "$build/copy_bench"
exec "$build/copy_bench"
