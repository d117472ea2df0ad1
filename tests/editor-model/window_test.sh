#!/bin/bash
# The editor in a real window under a private Xvfb, driven by xdotool: two points and a
# wall between them, the second point dragged down, saved as WIN.ZON, then Alt+X. The file must equal the one that the
# same input gives headless.
# With WM_CLOSE (tests/host/wm_close.c) the editor ends by the window's close button
# instead, with a change unsaved: it must ask, and save on Y.
# Usage: window_test.sh ZONEDIT WORKDIR [WM_CLOSE]
set -u
here=$(cd "$(dirname "$0")" && pwd)
zonedit=$1
work=$2
wm_close=${3:-}
. "$here/../xvfb.sh"
make_work_dir "$work" && cd "$work" || exit 1
stop_at_exit editor_pid
fail_shows "editor errors" err.txt

# The same input as a script, for the headless reference.
cat >same.txt <<'SCRIPT'
key 3
click 178 213
click 242 213
key 5
click 178 213
click 242 213
key 3
move 242 213
press left
move 242 229
move 242 245
release left
key s
key CtrlBackspace
type win
key Enter
SCRIPT
mkdir headless && (cd headless && "$zonedit" --headless --script ../same.txt) ||
    fail "headless run"
[ -s headless/WIN.ZON ] || fail "headless run saved nothing"

start_xvfb || fail "Xvfb did not start"

"$zonedit" >out.txt 2>err.txt </dev/null &
editor_pid=$!
win=$(find_window '^Zone Editor$')
[ -n "$win" ] || fail "no window"
focus_window "$win" || fail "cannot focus the window"
sleep 0.3

# The 640x480 screen fills the 640x480 window one to one.
click() {
    xdotool mousemove --window "$win" "$1" "$2"
    sleep 0.15
    xdotool click 1
    sleep 0.15
}
xdotool key 3
sleep 0.15
click 178 213
click 242 213
xdotool key 5
sleep 0.15
click 178 213
click 242 213
# The drag: the second point follows the pointer while the button is held.
xdotool key 3
sleep 0.15
xdotool mousemove --window "$win" 242 213
sleep 0.15
xdotool mousedown 1
sleep 0.15
xdotool mousemove --window "$win" 242 229
sleep 0.15
xdotool mousemove --window "$win" 242 245
sleep 0.15
xdotool mouseup 1
sleep 0.15
xdotool key s
sleep 0.3
xdotool key ctrl+BackSpace
xdotool type --delay 50 win
xdotool key Return
wait_until 10 [ -s WIN.ZON ] || fail "nothing saved"
cmp WIN.ZON headless/WIN.ZON || fail "the window run saved another zone than the script"
[ "$(stat -c %s WIN.ZON)" = 82 ] || fail "WIN.ZON is not two points and one wall"
if [ -n "$wm_close" ]; then
    # A third point, unsaved; the window's close button asks whether to save it, and Y
    # with Enter at the name saves before the editor ends.
    xdotool key 3
    sleep 0.15
    click 306 213
    "$wm_close" "$win" || fail "cannot send the close request"
    sleep 0.5
    xdotool key y
    sleep 0.3
    xdotool key Return
    wait_exit editor_pid || fail "the editor did not end on closing the window and Y"
    [ "$(stat -c %s WIN.ZON)" = 86 ] || fail "closing the window did not save the third point"
    cmp WIN.BAK headless/WIN.ZON || fail "the save on closing kept no backup"
else
    xdotool key alt+x
    wait_exit editor_pid || fail "the editor did not end on Alt+X"
fi
[ "$exit_code" = 0 ] || fail "exit code $exit_code"
echo "editor window test passed"
