#!/bin/bash
# Test play in real windows under a private Xvfb: the editor opens the demo zone, F9
# opens the engine's window on it, Escape there ends the engine, and the editor goes on
# (Alt+X then ends it normally, the zone unchanged).
# Usage: testplay_window_test.sh ZONEDIT DEMO_DIR WORKDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
zonedit=$1
demo=$2
work=$3
rm -rf "$work" && mkdir -p "$work" && cd "$work" || exit 1
cp "$demo"/*.TEX "$demo"/KORVANE.ZON "$demo"/PALETTE.PAL "$demo"/MATH.TBL . || exit 1

xvfb_pid=
editor_pid=
engine_pid=
cleanup() {
    [ -n "$engine_pid" ] && kill "$engine_pid" 2>/dev/null
    [ -n "$editor_pid" ] && kill "$editor_pid" 2>/dev/null
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
    wait 2>/dev/null
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    echo "--- editor errors"; cat err.txt 2>/dev/null
    exit 1
}

. "$here/../xvfb.sh"
start_xvfb || fail "Xvfb did not start"

"$zonedit" KORVANE.ZON >out.txt 2>err.txt </dev/null &
editor_pid=$!
win=$(find_window '^Zone Editor$')
[ -n "$win" ] || fail "no editor window"
focus_window "$win" || fail "cannot focus the editor"
sleep 0.3
engine=
for _ in 1 2 3; do # a key sent while the focus is still moving is tried again
    focus_window "$win"
    xdotool mousemove --window "$win" 210 245
    sleep 0.2
    xdotool key F9
    engine=$(find_window '^Korvane$') && break
done
[ -n "$engine" ] || fail "F9 opened no engine window"
engine_pid=$(xdotool getwindowpid "$engine" 2>/dev/null)
focus_window "$engine" || fail "cannot focus the engine"
sleep 0.3
xdotool key space # past the start-up prompt
sleep 0.5
xdotool key Escape
for _ in $(seq 400); do
    xdotool search --name '^Korvane$' >/dev/null 2>&1 || break
    sleep 0.05
done
xdotool search --name '^Korvane$' >/dev/null 2>&1 && fail "the engine did not end on Escape"
engine_pid=
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended with the engine"
focus_window "$win" || fail "cannot focus the editor again"
sleep 0.2
xdotool key alt+x
for _ in $(seq 100); do kill -0 "$editor_pid" 2>/dev/null || break; sleep 0.05; done
wait "$editor_pid"
status=$?
editor_pid=
[ "$status" = 0 ] || fail "the editor's exit code $status"
cmp KORVANE.ZON "$demo"/KORVANE.ZON || fail "the zone file changed"
echo "test play window test passed"
