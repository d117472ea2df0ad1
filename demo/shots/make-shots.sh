#!/bin/sh
# Makes the screenshots of docs/demo.md: every script here is played headless by
# korvane in the demo's directory, and the pictures it saves go to docs/demo/.
#   demo/shots/make-shots.sh [BUILD_DIR]      (default: build)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out="$root/docs/demo"
mkdir -p "$out"
cmake --build "$build" --target korvane demo-data >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/demo/*.TEX "$build"/demo/KORVANE.ZON "$build"/demo/PALETTE.PAL "$build"/demo/MATH.TBL "$work"/
for script in "$here"/*.txt; do
    (cd "$work" && "$build/bin/korvane" --headless --script "$script" >/dev/null)
done
mv "$work"/*.png "$out"/
ls "$out"
