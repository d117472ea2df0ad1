#!/bin/sh
# Makes the pictures of docs/demo.md: every script here is played headless by korvane
# in a copy of the demo's directory, and the screenshots it saves go to docs/demo/,
# with the map that zonemap draws from the zone.
#   demo/shots/make-shots.sh [BUILD_DIR]      (default: build)
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out="$root/docs/demo"
mkdir -p "$out"
cmake --build "$build" --target korvane demo-data zonemap >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp "$build"/demo/*.TEX "$build"/demo/KORVANE.ZON "$build"/demo/PALETTE.PAL "$build"/demo/MATH.TBL "$work"/
# A script's "# options: ..." line gives korvane options for it (--hires, --wide).
for script in "$here"/*.txt; do
    options=$(sed -n 's/^# options: *//p' "$script" | head -n 1)
    # shellcheck disable=SC2086 # the options are words
    (cd "$work" && "$build/bin/korvane" --headless --no-config $options --script "$script" >/dev/null)
done
mv "$work"/*.png "$out"/
"$build/bin/zonemap" "$build/demo/KORVANE.ZON" "$root/demo/korvane.zsrc" "$out/map.png"
ls "$out"
