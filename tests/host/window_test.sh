#!/bin/bash
# The window backend under a private Xvfb, driven with real X input by xdotool:
# BIOS key in text mode, scan codes to the sink in mode 13h, F12 screenshot, pointer
# positions in the driver's coordinates (also after a resize), idle CPU use, closing.
# Usage: window_test.sh HOST_DRIVER WORKDIR WM_CLOSE
set -u
driver=$1
work=$2
wm_close=$3
. "$(dirname "$0")/../xvfb.sh"
make_work_dir "$work" && cd "$work" || exit 1
stop_at_exit driver_pid
fail_shows "driver output" out.txt "driver errors" err.txt

# No auto-repeat: a starved test machine must not turn one press into several.
start_xvfb -r || fail "Xvfb did not start"

# Waits until the driver has printed the line.
wait_line() { wait_for_line out.txt "$1" "$driver_pid" || fail "no line '$1'"; }
# The scan lines after the marker line, joined.
scans_after() { sed -n "/^$1\$/,\$p" out.txt | sed -n 's/^scan //p' | tr '\n' ' '; }

"$driver" window >out.txt 2>err.txt </dev/null &
driver_pid=$!
win=$(find_window '^HostCheck$')
[ -n "$win" ] || fail "no window"
focus_window "$win" || fail "cannot focus the window"

# Text mode: F12 takes the text screen drawn with the font; the BIOS queue gets scan
# code and character.
wait_line "text ready"
xdotool key F12
wait_line "screenshot SHOT0001.PNG"
xdotool keydown a
wait_line "bios 1E61"
cmp -s SHOT0001.PNG direct_text.png || fail "F12 screenshot of the text screen differs"
wait_line "vga256 ready"
# Mode 13h, sink installed: the release of A arrives here, as on a PC.
xdotool keyup a
xdotool key Up KP_Divide KP_Enter KP_Up Insert End
expect="9E E0 48 E0 C8 E0 35 E0 B5 E0 1C E0 9C 48 C8 E0 52 E0 D2 E0 4F E0 CF "
scanned() { [ "$(scans_after 'vga256 ready')" = "$expect" ]; }
wait_until 10 scanned || fail "scan codes: got '$(scans_after 'vga256 ready')'"

# 320x200 fills the 640x480 window: pixel (150,100) is driver position (300,100).
xdotool mousemove --window "$win" 301 241 click 1
wait_line "click 300 100 1"

xdotool key F12
wait_line "screenshot SHOT0002.PNG"
touch shot0003.png # taken names are skipped, in any case
xdotool key F12
wait_line "screenshot SHOT0004.PNG"
[ "$(grep -c '^scan 58$\|^scan D8$' out.txt)" = 0 ] || fail "F12 reached the program"
xdotool key Escape
wait_line "vga16 ready"
cmp -s SHOT0002.PNG direct.png || fail "F12 screenshot differs from the screen"
cmp -s SHOT0004.PNG direct.png || fail "second F12 screenshot differs from the screen"

# Mode 12h at 1:1 in the 640x480 window; then letterboxed in a wider window.
xdotool mousemove --window "$win" 100 200 click 3
wait_line "click 100 200 2"
xdotool windowsize --sync "$win" 1000 480 2>/dev/null || xdotool windowsize "$win" 1000 480
sleep 0.3
xdotool mousemove --window "$win" 820 479 click 1
wait_line "click 639 479 1"
xdotool mousemove --window "$win" 10 10 click 1
wait_line "click 0 10 1"

# Waiting for input costs (almost) nothing: CPU time over 2 s of idling.
ticks() { awk '{print $14 + $15}' "/proc/$driver_pid/stat"; }
before=$(ticks)
sleep 2
after=$(ticks)
hz=$(getconf CLK_TCK)
used=$(( (after - before) * 100 / hz ))
echo "idle CPU: ${used} ticks of 100 per second over 2 s ($((used / 2))% of a core)"
[ "$used" -lt 40 ] || fail "idling used ${used}% of a core over 2 s"

# BIOS keys in mode 12h: Alt+X gives character 0; Alt+Enter belongs to the window
# (full screen) and never reaches the program; Escape ends the driver.
xdotool key alt+x
wait_line "key 2D00"
xdotool key alt+Return alt+Return Return
wait_line "key 1C0D"
[ "$(grep -c '^key 1C' out.txt)" = 1 ] || fail "Alt+Enter reached the program"
xdotool key Escape
wait_line "done"
wait_exit driver_pid || fail "the driver did not end"
[ "$exit_code" = 0 ] || fail "driver exit code $exit_code"

# Closing the window while the program waits for a key: the wait ends, quit is requested.
"$driver" window >out.txt 2>err.txt </dev/null &
driver_pid=$!
win=$(find_window '^HostCheck$')
[ -n "$win" ] || fail "no window for the close test"
wait_line "text ready"
"$wm_close" "$win" || fail "cannot send the close request"
wait_line "quit requested"
wait_exit driver_pid || fail "the driver did not end after the close request"
[ "$exit_code" = 3 ] || fail "driver exit code after close $exit_code"

# Without a display: one line on stderr and failure.
env -u DISPLAY -u WAYLAND_DISPLAY SDL_VIDEODRIVER=x11 "$driver" window >nodisplay.out 2>nodisplay.err
status=$?
[ "$status" = 1 ] || fail "exit code without display: $status"
[ "$(cat nodisplay.err)" = "host_driver: cannot open a window (no display?); try --headless" ] ||
    fail "message without display: $(cat nodisplay.err)"
# A display that is named but does not answer: named in the one line, with X's reason
# (not a console driver's complaint), after the tries.
absent=4242
while [ -e "/tmp/.X11-unix/X$absent" ]; do absent=$((absent + 1)); done
env -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=":$absent" "$driver" window >absent.out 2>absent.err
status=$?
[ "$status" = 1 ] || fail "exit code with an absent display: $status"
[ "$(wc -l <absent.err)" = 1 ] || fail "more than one line for an absent display: $(cat absent.err)"
case "$(cat absent.err)" in
"host_driver: cannot open a window on the display :$absent ("*"); try --headless") ;;
*) fail "message for an absent display: $(cat absent.err)" ;;
esac
echo "window test passed"
