#!/bin/bash
# The window's scaling under a private Xvfb: captures of the window checked pixel by pixel
# against the screen it shows (whole multiples exact; sharp crisp with one blended pixel
# at most at pixel edges), the starting size, full screen at the start and by Alt+Enter.
# Full screen needs a window manager: a private openbox runs on the server.
# Usage: scaling_test.sh HOST_DRIVER SCALE_CHECK WORKDIR OPENBOX
set -u
driver=$1
check=$2
work=$3
openbox=$4
. "$(dirname "$0")/../xvfb.sh"
make_work_dir "$work" && cd "$work" || exit 1
stop_at_exit driver_pid wm_pid
fail_shows "driver output" out.txt "driver errors" err.txt

start_xvfb -r || fail "Xvfb did not start"
"$openbox" --sm-disable --config-file /dev/null >wm.txt 2>&1 &
wm_pid=$!
# The window manager is up once it has claimed the screen's EWMH support window.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 5 wm_ready

wait_line() { wait_for_line out.txt "$1" "$driver_pid" || fail "no line '$1'"; }
# start OPTIONS...: the pattern in a window; sets win.
start() {
    "$driver" show "$@" >out.txt 2>err.txt </dev/null &
    driver_pid=$!
    win=$(find_window '^HostCheck$')
    [ -n "$win" ] || fail "no window for $*"
    wait_line "vga256 ready"
}
stop() {
    xdotool key --window "$win" Escape
    wait_exit driver_pid || fail "the driver did not end on Escape"
}
size() { xdotool getwindowgeometry "$win" | sed -n 's/^ *Geometry: //p'; }
# expect_size WxH: the window reaches that size (a resize is not immediate).
expect_size() {
    sized() { [ "$(size)" = "$1" ]; }
    wait_until 10 sized "$1" || fail "window is $(size), not $1"
}
# capture NAME X Y W H exact|sharp: the window's picture checked (after two frames).
# A loaded machine may not have shown the new frame yet: the capture is taken again, for
# up to five seconds, until it is right.
capture() {
    capture_window "$win" "$1.png" shows_screen "$@" && return 0
    cat check.txt
    fail "$1: capture is not as expected"
}
shows_screen() { "$check" direct.png "$1.png" "$2" "$3" "$4" "$5" "$6" >check.txt 2>&1; }

# Integer: 1000x700 holds 3 x 3 (960x600; 3 x 4 would be taller than the window).
start --scale integer --window 1000x700
expect_size 1000x700
capture integer 20 50 960 600 exact
# Full screen by Alt+Enter (the 1024x768 screen: 3 x 3 again, centred), and back.
xdotool key --window "$win" alt+Return
expect_size 1024x768
capture integer_full 32 84 960 600 exact
xdotool key --window "$win" alt+Return
expect_size 1000x700
capture integer_back 20 50 960 600 exact
stop

# Square pixels, whole multiples: 700x500 holds 2 x 2.
start --scale integer --aspect square --window 700x500
capture integer_square 30 50 640 400 exact
stop

# Nearest at exact multiples is exact too: 640x480 at 4:3 is 2 x 2.4.
start --scale nearest --window 640x480
capture nearest 0 0 640 480 exact
stop

# Sharp at 4:3 in 1000x700: 933x700, prescaled 2 x 3, then smoothed to fill.
start --scale sharp --window 1000x700
capture sharp 33 0 933 700 sharp
stop

# Full screen from the start: sharp at 4:3 on 1024x768 fills it.
start --fullscreen
expect_size 1024x768
capture sharp_full 0 0 1024 768 sharp
stop

# A bad value ends the program with one line naming it.
"$driver" show --scale blurry >out.txt 2>err.txt && fail "a bad --scale was taken"
grep -q -- "--scale needs nearest, integer or sharp, not 'blurry'" err.txt ||
    fail "message for a bad --scale: $(cat err.txt)"
echo "scaling test passed"
