#!/bin/sh
# Makes the pictures of docs/editor.md: the guide's scripts are played headless by zonedit
# in a directory with the demo's textures, palette and math table, with the names beside
# the numbers as the window shows them, and the screenshots go to docs/editor/ (some
# joined side by side, as the scripts' first lines say).
#   docs/editor/make-pictures.sh [BUILD_DIR]      (default: build)
# check.png is not made here: it shows the demo with its lamp room's walls turned round.
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
cmake --build "$build" --target zonedit korvane demo-data >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for f in BRICK.TEX TILES.TEX CEILING.TEX PLANT.TEX WOOD.TEX SKY.TEX STONE.TEX PALETTE.PAL \
         MATH.TBL; do
    cp "$build/demo/$f" "$work/"
done
cd "$work"
zonedit() { "$build/bin/zonedit" --headless --no-config --field-names on "$@" >/dev/null; }
korvane() { "$build/bin/korvane" --headless --no-config "$@" >/dev/null; }

# Building the rooms: start.png to saved.png, and ROOM.ZON.
zonedit --script "$here/room.txt"
mv start.png texs.png effects.png floors.png points.png walls.png objects.png prefs.png \
   saved.png "$here/"
cp ROOM.ZON KORVANE.ZON
korvane --frames 51 --shot 1:engine-closed.png --shot 50:engine-open.png
mv engine-closed.png engine-open.png "$here/"

# The names, a drag and its undo, test play (tour.txt saves nothing).
zonedit --script "$here/tour.txt" ROOM.ZON
mv names.png drag.png "$here/"
convert moved.png undone.png +append "$here/undo.png"
convert TESTPLAY.PNG -scale 200% engine2.png
convert testplay.png engine2.png -background black -gravity center +append "$here/test-play.png"

# The live reload: the walls' texture becomes STONE.TEX (stone.txt saves ROOM.ZON).
zonedit --script "$here/stone.txt" ROOM.ZON
korvane --zone ROOM.ZON --start 3584,4096,0 --shot-scale 2 --frames 30 --shot 30:engine.png
convert editor.png engine.png +append "$here/live-reload.png"
ls "$here"/*.png
