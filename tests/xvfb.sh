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
}
