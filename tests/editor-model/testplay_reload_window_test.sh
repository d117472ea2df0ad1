#!/bin/bash
# Test play with live reload in real windows under a private Xvfb: the editor opens a
# room of bricks, F9 opens the engine's window on it; the editor then loads the same room
# built of stone, and F9 again writes the engine's copy instead of opening a second
# engine: the open window shows the stone room, the player where they stood. Each
# window's picture (F12 in the engine) is compared with a headless run of that room from
# the same start.
# Usage: testplay_reload_window_test.sh ZONEDIT KORVANE ZONETOOL DEMO_DIR WORKDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
zonedit=$1
korvane=$2
zonetool=$3
demo=$4
work=$5
. "$here/../xvfb.sh"
make_work_dir "$work" && cd "$work" || exit 1
cp "$demo"/*.TEX "$demo"/PALETTE.PAL "$demo"/MATH.TBL . || exit 1
export HOME="$work" XDG_CONFIG_HOME="$work/config" # no one's settings but the defaults'

# Two rooms around the map's centre, alike but for the walls' texture; nothing moves.
room() {
    cat <<EOF
player X=4096 Y=4096 Height=64 PaletteName=PALETTE.PAL
texture walls Name=$1
texture tiles Name=TILES.TEX
texture sky   Name=SKY.TEX
point sw X=3840 Y=3840
point se X=4352 Y=3840
point ne X=4352 Y=4352
point nw X=3840 Y=4352
floor ground  Height=0   Texture=tiles
floor ceiling Height=160 Texture=tiles
wall Flags=Visible|TopEdge|BotEdge Point1=se Point2=sw Texture=walls TopFloor=ceiling BotFloor=ground
wall Flags=Visible|TopEdge|BotEdge Point1=ne Point2=se Texture=walls TopFloor=ceiling BotFloor=ground
wall Flags=Visible|TopEdge|BotEdge Point1=nw Point2=ne Texture=walls TopFloor=ceiling BotFloor=ground
wall Flags=Visible|TopEdge|BotEdge Point1=sw Point2=nw Texture=walls TopFloor=ceiling BotFloor=ground
EOF
}
room BRICK.TEX >a.zsrc && "$zonetool" build a.zsrc -o A.ZON || exit 1
room STONE.TEX >b.zsrc && "$zonetool" build b.zsrc -o B.ZON || exit 1

stop_at_exit engine_pid editor_pid
fail_shows "editor errors" err.txt

start_xvfb || fail "Xvfb did not start"

# F12 in the engine's window: its own pixels into the next SHOTnnnn.PNG.
engine_shot() {
    focus_window "$engine" || fail "cannot focus the engine"
    sleep 0.3
    xdotool key F12
    wait_until 10 [ -s "$1" ] || fail "the engine saved no $1"
}

"$zonedit" A.ZON >out.txt 2>err.txt </dev/null &
editor_pid=$!
win=$(find_window '^Zone Editor$')
[ -n "$win" ] || fail "no editor window"
engine=$(key_opens_window "$win" 210 245 F9 '^Korvane$') || fail "F9 opened no engine window"
engine_pid=$(xdotool getwindowpid "$engine" 2>/dev/null)
[ -n "$engine_pid" ] || fail "no process for the engine's window"
args=$(tr '\0' ' ' <"/proc/$engine_pid/cmdline")
case "$args" in *--watch*) ;; *) fail "the engine runs without --watch: $args" ;; esac
start=$(echo "$args" | sed -n 's/.*--start \([^ ]*\).*/\1/p')
[ -n "$start" ] || fail "no start in: $args"

focus_window "$engine" || fail "cannot focus the engine"
sleep 0.3
xdotool key space # past the start-up prompt
sleep 0.5
engine_shot SHOT0001.PNG

# The stone room into the editor (L, the name, Enter), then F9 again.
focus_window "$win" || fail "cannot focus the editor"
sleep 0.3
xdotool key l
sleep 0.3
xdotool key ctrl+BackSpace
xdotool type B
xdotool key Return
sleep 0.5
xdotool key F9
sleep 1
[ "$(xdotool search --name '^Korvane$' 2>/dev/null | wc -l)" = 1 ] ||
    fail "F9 opened a second engine"
[ "$(xdotool getwindowpid "$engine" 2>/dev/null)" = "$engine_pid" ] || fail "the engine changed"
engine_shot SHOT0002.PNG

# The same rooms from the same start, headless: the pictures the window must show.
"$korvane" --headless --no-config --zone A.ZON --start "$start" --frames 3 \
    --shot 3:expect_a.png >/dev/null || fail "the headless run of A failed"
"$korvane" --headless --no-config --zone B.ZON --start "$start" --frames 3 \
    --shot 3:expect_b.png >/dev/null || fail "the headless run of B failed"
cmp -s expect_a.png expect_b.png && fail "the two rooms look alike"
cmp -s SHOT0001.PNG expect_a.png || fail "the first picture is not the brick room"
cmp -s SHOT0002.PNG expect_b.png || fail "after F9 the engine does not show the stone room"

# Escape ends the engine; the editor sees it go and goes on.
focus_window "$engine" || fail "cannot focus the engine"
sleep 0.2
xdotool key Escape
wait_until 20 process_ended "$engine_pid" || fail "the engine did not end on Escape"
engine_pid=
kill -0 "$editor_pid" 2>/dev/null || fail "the editor ended with the engine"
focus_window "$win" || fail "cannot focus the editor again"
sleep 0.2
xdotool key alt+x
wait_exit editor_pid || fail "the editor did not end on Alt+X"
[ "$exit_code" = 0 ] || fail "the editor's exit code $exit_code"
echo "test play reload window test passed"
