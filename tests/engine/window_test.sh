#!/bin/sh
# korvane in a real window under a virtual X server: a key at the prompt starts the loop,
# Escape ends it, and the terminal gets the frame count.
#   window_test.sh KORVANE MATH.TBL
set -u
here=$(cd "$(dirname "$0")" && pwd)
program=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
table=$2
. "$here/../xvfb.sh"
make_work_dir || exit 1
stop_at_exit korvane_pid
fail_shows stdout "$work/out" stderr "$work/err"

cp "$table" "$work/MATH.TBL"
# A zone with nothing in it (the player's start, the palette's name, six empty chunks)
# and a palette.
printf 'ZCP\0\0\0\0\0\0\0@\0PALETTE.PAL\0\0\0\0\0T\0\0\0V\0\0\0E\0\0\0F\0\0\0W\0\0\0O\0\0\0' \
    > "$work/KORVANE.ZON"
head -c 4864 /dev/zero > "$work/PALETTE.PAL"
: > "$work/out"; : > "$work/err"

start_xvfb || fail "Xvfb did not start"

cd "$work"
# A key binding: I walks forward too, delivering Up's code to the engine.
mkdir -p xdg/korvane
printf 'key-forward = Up I\n' >xdg/korvane/korvane.cfg
XDG_CONFIG_HOME=$work/xdg
export XDG_CONFIG_HOME
"$program" --fps 30 --record rec.txt >out 2>err </dev/null &
korvane_pid=$!

window=$(find_window Korvane)
[ -n "$window" ] || fail "no window"
focus_window "$window" || fail "the window takes no focus"

# The prompt: wait until it is printed, then press a key.
wait_for_text out "Press a key to run demo" "$korvane_pid" || fail "no prompt"
# F12 at the prompt: the screenshot's name on a line of its own after the prompt's.
xdotool key F12
wait_for_text out "screenshot" "$korvane_pid" || fail "no screenshot at the prompt"
grep -A1 -x "Press a key to run demo (ESC to exit) ..." out | tail -n 1 |
    grep -qx "screenshot SHOT0001.PNG" || fail "the screenshot's name is not on a line of its own"
[ -f SHOT0001.PNG ] || fail "no SHOT0001.PNG"
xdotool key --window "$window" --clearmodifiers space 2>/dev/null || true
xdotool key space
sleep 0.5
kill -0 "$korvane_pid" 2>/dev/null || fail "korvane ended at the prompt"
xdotool keydown Up; sleep 0.2; xdotool keyup Up
sleep 0.1
xdotool keydown i; sleep 0.2; xdotool keyup i
xdotool mousemove_relative 60 0
sleep 0.3
xdotool key Escape

wait_exit korvane_pid || fail "korvane did not end after Escape"
[ "$exit_code" = 0 ] || fail "exit code $exit_code"
frames=$(sed -n 's/^Total frames: \([0-9][0-9]*\)$/\1/p' out)
[ -n "$frames" ] || fail "no frame count"
[ "$frames" -ge 2 ] || fail "only $frames frames in a second of running"
tail -n 3 out | head -n 1 | grep -qx "Total frames: $frames" || fail "report is not the end"

# The recording replays headless to the same run.
grep -qx "prompt Space" rec.txt || fail "the recording has no prompt line: $(cat rec.txt)"
[ "$(grep -c "^[0-9]* down Up$" rec.txt)" -ge 2 ] ||
    fail "the recording missed Up or the I bound to it: $(cat rec.txt)"
! grep -q " I$" rec.txt || fail "I reached the engine as itself: $(cat rec.txt)"
"$program" --headless --script rec.txt >replayed 2>&1 </dev/null || fail "replay failed: $(cat replayed)"
grep -v '^screenshot ' out >shown
cmp -s shown replayed || fail "the replay printed another run: $(cat replayed)"

# --bench in the window counts the frames' own time, not the sleep that paces them: 24
# frames at 12 a second take two seconds, nearly all of it asleep.
printf 'prompt Space\n' >start.txt
"$program" --fps 12 --script start.txt --frames 24 --bench >bench 2>&1 </dev/null ||
    fail "the bench run failed: $(cat bench)"
line=$(grep '^Bench: ' bench) || fail "no bench line: $(cat bench)"
seconds=$(echo "$line" | sed -n 's/^Bench: 24 frames in \([0-9.]*\) s, .*/\1/p')
slept=$(echo "$line" | sed -n 's/.* (\([0-9.]*\) s of sleep for the frame rate left out)$/\1/p')
[ -n "$seconds" ] && [ -n "$slept" ] || fail "bench line: $line"
awk -v s="$seconds" -v p="$slept" 'BEGIN { exit !(p > 1.0 && s < p) }' ||
    fail "the bench counted the sleep: $line"
echo "window run: $frames frames, replayed; bench $seconds s ($slept s asleep left out)"
