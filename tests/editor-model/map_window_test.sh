#!/bin/bash
# The map in a real window under a private Xvfb, driven by xdotool: the wheel zooms in and
# out around the pointer (the point under it stays put, the other one moves twice as far
# away and back), and the rubber band of a wall being drawn is on the screen until Escape
# gives the wall up. Each picture of the map equals the one the same input gives headless.
# The window's panels show the names beside the numbers, as headless with --field-names on.
# Usage: map_window_test.sh ZONEDIT WORKDIR
set -u
here=$(cd "$(dirname "$0")" && pwd)
zonedit=$1
work=$2
. "$here/../xvfb.sh"
make_work_dir "$work" && cd "$work" || exit 1
stop_at_exit editor_pid
fail_shows "editor errors" err.txt

# Two points 64 pixels apart on the map, at screen (179,214) and (243,214) as drawn, and
# an object on a third point.
cat >make.txt <<'SCRIPT'
key 3
click 178 213
click 242 213
click 178 277
key 7
click 178 277
key s
key CtrlBackspace
type band
key Enter
SCRIPT
"$zonedit" --headless --no-config --script make.txt && [ -s BAND.ZON ] || fail "no BAND.ZON"

# The headless pictures of the same input as the window's below.
mkdir headless && cp BAND.ZON headless/
cat >same.txt <<'SCRIPT'
key 3
move 600 470
shot before.png
move 242 213
wheel up
move 600 470
shot in.png
move 242 213
wheel down
move 600 470
shot out.png
key 5
click 178 213
move 300 330
shot band.png
key Escape
move 600 470
shot gone.png
SCRIPT
(cd headless && "$zonedit" --headless --no-config --script ../same.txt BAND.ZON) ||
    fail "headless run"
printf 'key 7\nmove 600 470\nshot names.png\n' >names.txt
(cd headless && "$zonedit" --headless --no-config --script ../names.txt BAND.ZON &&
    mv names.png plain.png &&
    "$zonedit" --headless --no-config --field-names on --script ../names.txt BAND.ZON) ||
    fail "headless run of the names"

# map_is PICTURE REFERENCE [X Y]: the map's drawing area of both is the same, pixel for
# pixel; with X Y, but for the mouse pointer's arrow there (the window shows it, a
# screenshot never does).
map_is() {
    local mask=()
    [ $# -ge 4 ] && mask=(-fill black -draw "rectangle $3,$4 $(($3 + 16)),$(($4 + 24))")
    convert "$1" "${mask[@]}" -crop 399x399+11+46 +repage map_a.png 2>/dev/null &&
        convert "$2" "${mask[@]}" -crop 399x399+11+46 +repage map_b.png 2>/dev/null &&
        [ "$(compare -metric AE map_a.png map_b.png null: 2>&1)" = 0 ]
}

# red_at PICTURE X Y...: every pixel named is the red of the current mode's points.
red_at() {
    _picture=$1
    shift
    while [ $# -ge 2 ]; do
        [ "$(pixel_colour "$_picture" "$1" "$2")" = "srgb(170,0,0)" ] || return 1
        shift 2
    done
}
yellow_in_map() {
    convert "$1" -crop 399x399+11+46 +repage -fill black +opaque "srgb(255,255,85)" \
        -format "%[fx:mean>0?1:0]" info:
}

start_xvfb || fail "Xvfb did not start"
"$zonedit" --no-config BAND.ZON >out.txt 2>err.txt </dev/null &
editor_pid=$!
win=$(find_window '^Zone Editor')
[ -n "$win" ] || fail "no window"
focus_window "$win" || fail "cannot focus the window"
sleep 0.3

# A key sent while the focus still moves is lost: the mode's key is sent until its
# picture shows (the screen fills the 640x480 window one to one).
for _ in 1 2 3; do
    focus_window "$win"
    xdotool mousemove --window "$win" 600 470 key 3
    capture_window "$win" before.png map_is before.png headless/before.png && break
done
map_is before.png headless/before.png || fail "the map is not the one of the headless run"
[ "$(identify -format %wx%h before.png)" = 640x480 ] || fail "the window is not 640x480"
red_at before.png 178 213 242 213 || fail "the two points are not where they were put"

# One notch up with the pointer on the second point: it stays, the first goes twice as far.
# The pointer stays there until the new view shows (a wheel's notch counts where the
# pointer is when the editor reads it), then leaves the map.
xdotool mousemove --window "$win" 242 213
sleep 0.2
xdotool click 4
capture_window "$win" in.png map_is in.png headless/in.png 242 213 ||
    fail "the wheel up did not zoom in as headless"
xdotool mousemove --window "$win" 600 470
capture_window "$win" in.png map_is in.png headless/in.png || fail "the view in changed"
red_at in.png 242 213 114 213 || fail "the zoom in was not around the pointer"
red_at in.png 178 213 && fail "the first point stayed where it was"
# One notch down there: the view as it was.
xdotool mousemove --window "$win" 242 213
sleep 0.2
xdotool click 5
capture_window "$win" out.png map_is out.png before.png 242 213 ||
    fail "the wheel down did not give the first view back"
xdotool mousemove --window "$win" 600 470
capture_window "$win" out.png map_is out.png headless/out.png || fail "the view out changed"

# A wall begun on the first point: its band runs to the snapped cursor while drawing.
xdotool key 5
sleep 0.2
xdotool mousemove --window "$win" 178 213
sleep 0.2
xdotool click 1
sleep 0.2
xdotool mousemove --window "$win" 300 330
capture_window "$win" band.png map_is band.png headless/band.png 300 330 ||
    fail "the rubber band is not on the screen as headless"
for xy in "209 244" "239 274" "269 304"; do # a quarter, half and three quarters along
    [ "$(pixel_colour band.png $xy)" = "srgb(255,255,85)" ] || fail "no band at $xy"
done
xdotool key Escape
sleep 0.2
xdotool mousemove --window "$win" 600 470
capture_window "$win" gone.png map_is gone.png headless/gone.png ||
    fail "the band did not go with Escape"
[ "$(yellow_in_map gone.png)" = 0 ] || fail "yellow left on the map"

# The object's panel: its point's place beside its number.
panel_is() {
    convert "$1" -crop 206x311+420+105 +repage panel_a.png 2>/dev/null &&
        convert "$2" -crop 206x311+420+105 +repage panel_b.png 2>/dev/null &&
        [ "$(compare -metric AE panel_a.png panel_b.png null: 2>&1)" = 0 ]
}
panel_is headless/names.png headless/plain.png && fail "--field-names on showed no names"
xdotool key 7
capture_window "$win" names.png panel_is names.png headless/names.png ||
    fail "the window's panel does not show the names"

# No wall was made, nothing changed: Alt+X ends the editor without asking.
xdotool key alt+x
wait_exit editor_pid || fail "the editor did not end on Alt+X (a change to save?)"
[ "$exit_code" = 0 ] || fail "exit code $exit_code"
cmp BAND.ZON headless/BAND.ZON || fail "the zone file changed"
echo "editor map window test passed"
