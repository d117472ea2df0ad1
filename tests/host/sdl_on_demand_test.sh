#!/bin/bash
# SDL is loaded when a window opens, not before: headless runs of korvane and zonedit
# never map it (the dynamic loader's list of the files it loads names no SDL), while a
# run that opens a window, and finds no display, has loaded it to find that out.
# Usage: sdl_on_demand_test.sh KORVANE ZONEDIT DEMO_DIR
set -u
korvane=$1
zonedit=$2
demo=$3
cd "$demo" || exit 1
status=0

# The files the loader loads for a command, one "file=NAME" a line.
loaded() {
    LD_DEBUG=files "$@" 2>&1 >/dev/null | grep -o 'file=[^ ]*' | sort -u
}
expect_no_sdl() {
    local files
    files=$(loaded "$@")
    [ -n "$files" ] || { echo "FAIL: no loader output for $*"; status=1; return; }
    if grep -q 'SDL' <<<"$files"; then
        echo "FAIL: $* maps SDL:"; grep 'SDL' <<<"$files"; status=1
    fi
}
expect_no_sdl "$korvane" --headless --frames 1 --no-config
expect_no_sdl "$korvane" --headless --frames 3 --shot 2:shot.png --no-config
expect_no_sdl "$zonedit" --headless --no-config
rm -f shot.png

files=$(env -u DISPLAY -u WAYLAND_DISPLAY LD_DEBUG=files "$korvane" --no-config 2>&1 >/dev/null |
        grep -o 'file=[^ ]*' | sort -u)
grep -q 'SDL' <<<"$files" || { echo "FAIL: a window run did not load SDL"; status=1; }
message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$korvane" --no-config 2>&1 >/dev/null)
grep -q "cannot open a window (no display?); try --headless" <<<"$message" ||
    { echo "FAIL: no display gave: $message"; status=1; }
exit $status
