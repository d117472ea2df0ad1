#!/bin/sh
# Builds the page with Emscripten: web/build.sh NATIVE_BUILD [WEB_BUILD [JOBS]]
# NATIVE_BUILD is the native build whose demo data goes into the page (its demo/ must be
# made); WEB_BUILD defaults to build-web beside this script's directory. The page ends up
# in WEB_BUILD/www. Exit code 77 when the Emscripten toolchain is not installed.
set -e
root=$(cd "$(dirname "$0")/.." && pwd)
native=$(cd "$1" && pwd)
out=${2:-$root/build-web}
jobs=${3:-2}
if ! command -v emcmake >/dev/null 2>&1 || ! command -v em++ >/dev/null 2>&1; then
    echo "web: Emscripten (Debian package emscripten) is not installed; make deps installs it" >&2
    exit 77
fi
# Emscripten's JavaScript tools need Debian's acorn (node-acorn).
NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
# The system libraries come built with the package: nothing is built into Emscripten's
# cache or downloaded (no ports) while the page is made.
EM_FROZEN_CACHE=1
export NODE_PATH EM_FROZEN_CACHE
demo="$native/demo"
if [ ! -f "$out/build.ninja" ] ||
    ! grep -qx "KORVANE_DEMO_DIR:PATH=$demo" "$out/CMakeCache.txt" 2>/dev/null; then
    emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKORVANE_DEMO_DIR="$demo" >/dev/null
fi
cmake --build "$out" -j "$jobs"
