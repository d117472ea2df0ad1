#!/bin/sh
# Smooth motion in a real window under a virtual X server (60 Hz): five pictures a frame
# at 12 frames a second, the frames those of the faithful run, and every picture the one
# a headless run with --smooth 5 draws from the window's recording.
#   smooth_window_test.sh KORVANE DEMO_DIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
demo=$2
. "$here/../xvfb.sh"
make_work_dir || exit 1
stop_at_exit korvane_pid
fail_shows stdout "$work/out" stderr "$work/err"
[ -f "$demo/KORVANE.ZON" ] || fail "no demo in $demo"

start_xvfb || fail "Xvfb did not start"

cd "$demo"
"$program" --window 640x480 --frame-crc "$work/window.crc" --record "$work/rec.txt" \
    >"$work/out" 2>"$work/err" </dev/null &
korvane_pid=$!
window=$(find_window Korvane)
[ -n "$window" ] || fail "no window"
focus_window "$window" || fail "the window takes no focus"
wait_for_text "$work/out" "Press a key to run demo" "$korvane_pid" || fail "no prompt"
xdotool key space
sleep 0.3
xdotool keydown Left; sleep 0.6; xdotool keyup Left
xdotool keydown Up; sleep 0.6; xdotool keyup Up
xdotool key Escape
wait_exit korvane_pid || fail "korvane did not end after Escape"
[ "$exit_code" = 0 ] || fail "exit code $exit_code"

frames=$(grep -c -v '\.' "$work/window.crc")
pictures=$(grep -c '\.' "$work/window.crc")
[ "$frames" -ge 6 ] || fail "only $frames frames"
grep -qx "Total frames: $frames" "$work/out" || fail "the report does not count the frames ($frames)"
# Five pictures a frame: four between every two frames, named after the earlier one.
[ "$pictures" -eq $((4 * (frames - 1))) ] ||
    fail "$pictures pictures between $frames frames, not $((4 * (frames - 1)))"
awk '{ print $1 }' "$work/window.crc" > "$work/names"
awk -v n="$frames" 'BEGIN { for (f = 1; f <= n; ++f) { print f; if (f < n) for (k = 1; k < 5; ++k) print f "." k } }' \
    > "$work/expected"
cmp -s "$work/names" "$work/expected" || fail "the pictures are not in order: $(head -12 "$work/names" | tr '\n' ' ')"

# The recording replays headless to the window's frames, and with --smooth 5 to every
# picture the window showed.
"$program" --headless --script "$work/rec.txt" --frame-crc "$work/plain.crc" >"$work/replayed" \
    2>&1 </dev/null || fail "replay failed: $(cat "$work/replayed")"
grep -v '\.' "$work/window.crc" | cmp -s - "$work/plain.crc" ||
    fail "the window's frames are not the faithful ones"
"$program" --headless --smooth 5 --script "$work/rec.txt" --frame-crc "$work/smooth.crc" \
    >/dev/null 2>&1 </dev/null || fail "smooth replay failed"
cmp -s "$work/window.crc" "$work/smooth.crc" || fail "the window's pictures are not those of --smooth 5"
echo "smooth window: $frames frames, $pictures pictures between them, replayed"
