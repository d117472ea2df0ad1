# Sourced by the window tests: start_xvfb [Xvfb options] starts a private X server on a
# display it picks itself (no race with other tests), waits for it, exports DISPLAY and
# sets xvfb_pid for the caller's cleanup. Returns 1 when the server did not start.
start_xvfb() {
    _xvfb_fd_file=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp "$@" 3>"$_xvfb_fd_file" >/dev/null 2>&1 &
    xvfb_pid=$!
    _i=0
    while [ ! -s "$_xvfb_fd_file" ]; do
        _i=$((_i + 1))
        [ $_i -gt 100 ] && { rm -f "$_xvfb_fd_file"; return 1; }
        sleep 0.1
    done
    DISPLAY=:$(head -1 "$_xvfb_fd_file")
    export DISPLAY
    rm -f "$_xvfb_fd_file"
    # The server takes clients once a query of its root window is answered.
    _i=0
    until xprop -root >/dev/null 2>&1; do
        _i=$((_i + 1))
        [ $_i -gt 100 ] && return 1
        sleep 0.05
    done
}

# find_window TITLE: the window of that title once it is there to stay (a program may make
# and drop a first window while it sets up, and a search that races it gets an X error):
# polls for up to 30 seconds (a loaded machine starts programs slowly) and prints the
# newest such window.
find_window() {
    for _ in $(seq 100); do
        _w=$(xdotool search --name "$1" 2>/dev/null | head -1)
        if [ -n "$_w" ]; then
            sleep 0.2
            xdotool getwindowgeometry "$_w" >/dev/null 2>&1 && { echo "$_w"; return 0; }
        fi
        sleep 0.1
    done
    return 1
}

# focus_window WINDOW: gives it the keyboard, trying again after an X error.
focus_window() {
    for _ in 1 2 3 4 5; do
        timeout 10 xdotool windowfocus --sync "$1" 2>/dev/null && return 0
        sleep 0.2
    done
    return 1
}
