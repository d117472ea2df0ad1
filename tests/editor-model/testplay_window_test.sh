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
. "$here/../xvfb.sh"
make_work_dir "$work" && cd "$work" || exit 1
cp "$demo"/*.TEX "$demo"/KORVANE.ZON "$demo"/PALETTE.PAL "$demo"/MATH.TBL . || exit 1

stop_at_exit engine_pid editor_pid
fail_shows "editor errors" err.txt

start_xvfb || fail "Xvfb did not start"
no_engine_window() { ! xdotool search --name '^Korvane$' >/dev/null 2>&1; }

"$zonedit" KORVANE.ZON >out.txt 2>err.txt </dev/null &
editor_pid=$!
win=$(find_window '^Zone Editor$')
[ -n "$win" ] || fail "no editor window"
focus_window "$win" || fail "cannot focus the editor"
sleep 0.3
engine=$(key_opens_window "$win" 210 245 F9 '^Korvane$') || fail "F9 opened no engine window"
engine_pid=$(xdotool getwindowpid "$engine" 2>/dev/null)
focus_window "$engine" || fail "cannot focus the engine"
sleep 0.3
xdotool key space # past the start-up prompt
sleep 0.5
xdotool key Escape
wait_until 20 no_engine_window || fail "the engine did not end on Escape"
engine_pid=
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended with the engine"
focus_window "$win" || fail "cannot focus the editor again"
sleep 0.2
xdotool key alt+x
wait_exit editor_pid || fail "the editor did not end on Alt+X"
[ "$exit_code" = 0 ] || fail "the editor's exit code $exit_code"
cmp KORVANE.ZON "$demo"/KORVANE.ZON || fail "the zone file changed"
echo "test play window test passed"
