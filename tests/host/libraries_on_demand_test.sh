#!/bin/bash
# SDL is loaded when a window opens and libpng when the first PNG is read or written, not
# before: headless runs of korvane and zonedit map neither (the dynamic loader's list of
# the files it loads names them not), a screenshot loads libpng alone, and so does
# picbake given a PNG, while flipreel on GIF pictures never needs it; a run that opens a
# window, and finds no display, has loaded SDL to find that out. Without libpng (played by
# the preloaded NO_LIBPNG) a screenshot is still the same picture and picbake says why it
# cannot read a PNG.
# Usage: libraries_on_demand_test.sh KORVANE ZONEDIT PICBAKE FLIPREEL DEMO_DIR NO_LIBPNG SCALE_CHECK
set -u
korvane=$1
zonedit=$2
picbake=$3
flipreel=$4
demo=$5
no_libpng=$6
scale_check=$7
work=$(mktemp -d) || exit 1
trap 'rm -rf "$work"' EXIT
cp "$demo"/KORVANE.ZON "$demo"/*.TEX "$demo"/*.TBL "$demo"/*.PAL "$work"/ || exit 1
cd "$work" || exit 1
# A GIF of one white pixel.
printf 'GIF89a\001\000\001\000\200\000\000\377\377\377\000\000\000,\000\000\000\000\001\000\001\000\000\002\002D\001\000;' >BRICK.GIF
status=0

# The files the loader loads for a command, one "file=NAME" a line.
loaded() {
    LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -o 'file=[^ ]*' | sort -u
}
# expect WHAT-IT-MAPS WHAT-IT-DOES-NOT COMMAND...: each a pattern, or - for none.
expect() {
    local maps=$1 not=$2 files
    shift 2
    files=$(loaded "$@")
    [ -n "$files" ] || { echo "FAIL: no loader output for $*"; status=1; return; }
    if [ "$maps" != - ] && ! grep -q "$maps" <<<"$files"; then
        echo "FAIL: $* does not map $maps"; status=1
    fi
    if [ "$not" != - ] && grep -q "$not" <<<"$files"; then
        echo "FAIL: $* maps:"; grep "$not" <<<"$files"; status=1
    fi
}
expect - 'SDL\|libpng\|libz' "$korvane" --headless --frames 1 --no-config
expect libpng SDL "$korvane" --headless --frames 3 --shot 2:shot.png --no-config
expect - 'SDL\|libpng\|libz' "$zonedit" --headless --no-config
expect - 'SDL\|libpng\|libz' "$flipreel" BRICK.GIF GIF.TEX
expect libpng SDL "$picbake" shot.png

# What was loaded worked: the screenshot is a compressed PNG and both textures were made.
[ "$(head -c 8 shot.png | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    { echo "FAIL: shot.png is not a PNG"; status=1; }
size=$(stat -c %s shot.png)
[ "$size" -lt 32000 ] || { echo "FAIL: shot.png not compressed ($size bytes)"; status=1; }
[ -s GIF.TEX ] && [ -s SHOT.TEX ] || { echo "FAIL: a texture is missing"; status=1; }

# No libpng: the screenshot's data stored, not compressed, and every pixel the same.
LD_PRELOAD=$no_libpng "$korvane" --headless --frames 3 --shot 2:stored.png --no-config >/dev/null 2>&1 ||
    { echo "FAIL: korvane without libpng failed"; status=1; }
stored=$(stat -c %s stored.png 2>/dev/null || echo 0)
[ "$stored" -gt 64000 ] || { echo "FAIL: stored.png has $stored bytes"; status=1; }
"$scale_check" shot.png stored.png 0 0 320 200 exact >/dev/null ||
    { echo "FAIL: stored.png is not the screenshot"; status=1; }
cp shot.png nopng.png
message=$(LD_PRELOAD=$no_libpng "$picbake" nopng.png 2>&1)
code=$?
[ $code -eq 1 ] || { echo "FAIL: picbake without libpng: exit $code"; status=1; }
[ "$message" = "Cannot use PNG file nopng.png: libpng is not installed (libpng16.so.16)!" ] ||
    { echo "FAIL: picbake without libpng said: $message"; status=1; }
[ ! -e NOPNG.TEX ] || { echo "FAIL: picbake without libpng wrote a texture"; status=1; }

files=$(env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files "$korvane" --no-config 2>&1 >/dev/null |
        grep -o 'file=[^ ]*' | sort -u)
grep -q 'SDL' <<<"$files" || { echo "FAIL: a window run did not load SDL"; status=1; }
message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$korvane" --no-config 2>&1 >/dev/null)
grep -q "cannot open a window (no display?); try --headless" <<<"$message" ||
    { echo "FAIL: no display gave: $message"; status=1; }
exit $status
