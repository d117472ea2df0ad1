#!/bin/sh
# korvane --hires 4 --wide 16:9 in a real window under a virtual X server (1920 x 1080,
# 60 Hz): the window opens at a multiple of the screen's shape and the picture fills it
# (a 16:9 screen at the 4:3 pixel shape fills a 16:9 window), smooth motion draws its
# pictures between the frames, F12 saves the screen's own 1704 x 800 pixels, and the
# window's recording replays headless at the same screen to the window's frames and
# pictures.
#   hires_window_test.sh KORVANE DEMO_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
demo=$2
. "$here/../xvfb.sh"
make_work_dir || exit 1
stop_at_exit korvane_pid
fail_shows stdout "$work/out" stderr "$work/err"
[ -f "$demo/KORVANE.ZON" ] || fail "no demo in $demo"

start_xvfb -screen 0 1920x1080x24 || fail "Xvfb did not start"

cd "$demo"
"$program" --hires 4 --wide 16:9 --no-config --shot-dir "$work" --frame-crc "$work/window.crc" \
    --record "$work/rec.txt" >"$work/out" 2>"$work/err" </dev/null &
korvane_pid=$!
window=$(find_window Korvane)
[ -n "$window" ] || fail "no window"
focus_window "$window" || fail "the window takes no focus"
# 426 x 240 (the screen's shape at 200 rows, 4:3 pixels) four times: 1704 x 960.
geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: *//p')
[ "$geometry" = 1704x960 ] || fail "the window is $geometry, not 1704x960"
wait_for_text "$work/out" "Press a key to run demo" "$korvane_pid" || fail "no prompt"
xdotool key space
sleep 0.5
xdotool keydown Up; sleep 0.8; xdotool keyup Up
xdotool keydown Right; sleep 0.4; xdotool keyup Right
xdotool key F12
wait_for_text "$work/out" "screenshot" "$korvane_pid" || fail "no screenshot"
# The picture fills the window: its corners are the zone's, not the letterbox's black.
corners_filled() {
    for corner in "3 3" "1700 3" "3 956" "1700 956"; do
        colour=$(pixel_colour "$work/window.png" $corner) # the corner is two numbers
        case $colour in *"(0,0,0)"* | black) black="$corner ($colour)"; return 1 ;; esac
    done
}
black=
capture_window "$window" "$work/window.png" corners_filled ||
    fail "the window is black at ${black:-every capture: no picture of the window}"
xdotool key Escape
wait_exit korvane_pid || fail "korvane did not end after Escape"
[ "$exit_code" = 0 ] || fail "exit code $exit_code"

size=$(identify -format '%wx%h' "$work/SHOT0001.PNG" 2>/dev/null)
[ "$size" = 1704x800 ] || fail "the screenshot is $size, not 1704x800"
frames=$(grep -c -v '\.' "$work/window.crc")
pictures=$(grep -c '\.' "$work/window.crc")
[ "$frames" -ge 6 ] || fail "only $frames frames"
# Five pictures a frame at 60 Hz and 12 frames a second: four between every two frames.
[ "$pictures" -eq $((4 * (frames - 1))) ] ||
    fail "$pictures pictures between $frames frames, not $((4 * (frames - 1)))"
"$program" --headless --hires 4 --wide 16:9 --smooth 5 --script "$work/rec.txt" \
    --frame-crc "$work/replay.crc" >"$work/replayed" 2>&1 </dev/null ||
    fail "replay failed: $(cat "$work/replayed")"
cmp -s "$work/window.crc" "$work/replay.crc" ||
    fail "the window's frames and pictures are not those of the headless replay"
echo "hires window: 1704 x 800 in a 1704 x 960 window, $frames frames, $pictures pictures, replayed"
