#!/bin/bash
# The window's scaling under a private Xvfb: captures of the window checked pixel by pixel
# against the screen it shows (whole multiples exact; sharp crisp with one blended pixel
# at most at pixel edges; averaged where the window is smaller than the screen), the
# starting size, full screen at the start and by Alt+Enter, and full screen on a small
# display without a window manager. Alt+Enter needs one: a private openbox runs on the
# first server.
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

# Full screen from the start: sharp at 4:3 on 1024x768 fills it; Alt+Enter gives the
# window its own size (320x200 twice over at 4:3).
start --fullscreen
expect_size 1024x768
capture sharp_full 0 0 1024 768 sharp
xdotool key --window "$win" alt+Return
expect_size 640x480
capture sharp_back 0 0 640 480 sharp
stop

# A window smaller than the screen shows all of it, made smaller (each window pixel the
# average of the screen pixels it covers), whatever the scaling: whole multiples where
# not even one fits, at the aspect asked for. The 256-colour screens are 1280x800 and
# 640x400 (the engine's --hires 4 and 2); mode 12h is the editor's 640x480.
# OPTIONS | picture X Y W H in the window
n=0
while IFS='|' read -r options picture; do
    n=$((n + 1))
    # shellcheck disable=SC2086
    start $options
    # shellcheck disable=SC2086
    capture "reduced_$n" $picture reduced
    stop
done <<'CASES'
--scale integer --window 320x200 --graphics 1280x800|27 0 266 200
--scale integer --aspect square --window 320x200 --graphics 1280x800|0 0 320 200
--scale sharp --window 400x200 --graphics 640x400|67 0 266 200
--scale nearest --window 320x300 --graphics 640x400|0 30 320 240
CASES

# The editor's 640x480 in a 400x300 window, whole multiples: the whole screen at 5/8,
# and the pointer finds the screen pixel under it.
"$driver" show --vga16 --scale integer --window 400x300 >out.txt 2>err.txt </dev/null &
driver_pid=$!
win=$(find_window '^HostCheck$')
[ -n "$win" ] || fail "no window for the editor's screen"
wait_line "vga16 ready"
capture editor_small 0 0 400 300 reduced
xdotool mousemove --window "$win" 399 299 click 1
wait_line "click 638 478 1"
xdotool mousemove --window "$win" 200 150 click 1
wait_line "click 320 240 1"
xdotool mousemove --window "$win" 0 0 click 1
wait_line "click 0 0 1"
stop

# Full screen on a 800x600 display with no window manager: the window covers the display
# all the same, and the 1280x800 screen is shown whole, made smaller.
kill "$wm_pid" 2>/dev/null
wait "$wm_pid" 2>/dev/null
wm_pid=
kill "$xvfb_pid" 2>/dev/null
wait "$xvfb_pid" 2>/dev/null
start_xvfb -r -screen 0 800x600x24 || fail "the small Xvfb did not start"
start --scale integer --fullscreen --graphics 1280x800
expect_size 800x600
capture small_full 0 0 800 600 reduced
stop

# A bad value ends the program with one line naming it.
"$driver" show --scale blurry >out.txt 2>err.txt && fail "a bad --scale was taken"
grep -q -- "--scale needs nearest, integer or sharp, not 'blurry'" err.txt ||
    fail "message for a bad --scale: $(cat err.txt)"
echo "scaling test passed"
