# Sourced by the window tests (sh or bash). What a test does in its windows is its own;
# the rest is here: its directory, the private X server, stopping what it started,
# waiting for windows, output and exits, and taking pictures of a window. Every wait is
# bounded, and counted in tries, so a starved machine waits longer, never less.
#
# A test begins like this:
#   . "$here/../xvfb.sh"
#   make_work_dir "$2" && cd "$work" || exit 1   # or make_work_dir alone: a temporary one
#   stop_at_exit editor_pid                      # the variables that will hold pids
#   fail_shows "editor errors" err.txt           # what fail prints after its message
#   start_xvfb || fail "Xvfb did not start"

_work_temporary=
_stop_vars=
_fail_logs=
xvfb_pid=

# make_work_dir [DIR]: sets work to DIR, emptied and made anew (it stays after the test,
# for a look), or without DIR to a new temporary directory that goes at the exit.
# Returns 1 when it cannot be made.
make_work_dir() {
    if [ $# -gt 0 ]; then
        work=$1
        rm -rf "$work" && mkdir -p "$work" || return 1
    else
        work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-$(basename "$0" .sh)-XXXXXX") || return 1
        _work_temporary=$work
    fi
}

# stop_at_exit PIDVAR...: at the exit (also by INT, TERM or HUP) the programs whose pids
# those variables then hold are ended in that order (empty a variable once its program has
# been waited for), then the X server; then the temporary work directory is removed. The
# variables are set empty when they are not set yet.
stop_at_exit() {
    _stop_vars="$*"
    for _var in "$@"; do eval "$_var=\${$_var:-}"; done
    trap _stop_all EXIT
    trap 'exit 129' HUP
    trap 'exit 130' INT
    trap 'exit 143' TERM
}
_stop_all() {
    for _var in $_stop_vars xvfb_pid; do
        eval "_pid=\${$_var:-}"
        [ -n "$_pid" ] && kill "$_pid" 2>/dev/null
    done
    wait 2>/dev/null
    [ -z "$_work_temporary" ] || rm -rf "$_work_temporary"
}

# fail_shows HEADING FILE [HEADING FILE]...: fail prints each FILE (as it is then) under
# "--- HEADING".
fail_shows() {
    while [ $# -ge 2 ]; do
        _fail_logs="$_fail_logs$1|$2
"
        shift 2
    done
}
# fail MESSAGE: prints "FAIL: MESSAGE" and the files named by fail_shows, and ends the test
# with exit code 1 (call it from the test's own shell, not from inside $(...)). A test that
# has its own fail before it sources this file keeps it.
if ! command -v fail >/dev/null 2>&1; then
    fail() {
        echo "FAIL: $*"
        printf '%s' "$_fail_logs" | while IFS='|' read -r _heading _file; do
            echo "--- $_heading"
            cat "$_file" 2>/dev/null
        done
        exit 1
    }
fi

# start_xvfb [Xvfb options] starts a private X server on a display it picks itself (no race
# with other tests), waits until it answers clients, exports DISPLAY and sets xvfb_pid for
# the caller's cleanup (stop_at_exit ends it). Returns 1 when the server did not start.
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
    # The server takes clients once a query of its root window is answered, and the pointer
    # can be read.
    wait_until 10 _xvfb_answers
}
_xvfb_answers() {
    xprop -root >/dev/null 2>&1 || return 1
    ! command -v xdotool >/dev/null 2>&1 || xdotool getmouselocation >/dev/null 2>&1
}

# wait_until SECONDS COMMAND...: runs COMMAND every 0.05 s until it succeeds, for up to
# SECONDS seconds; returns 1 when it never did.
wait_until() {
    _tries=$(($1 * 20))
    shift
    until "$@"; do
        _tries=$((_tries - 1))
        [ $_tries -gt 0 ] || return 1
        sleep 0.05
    done
}

# process_ended PID: succeeds once the process is gone.
process_ended() {
    ! kill -0 "$1" 2>/dev/null
}

# wait_for_line FILE LINE [PID]: waits up to 20 seconds until LINE is a whole line of FILE
# (as it stands, not a pattern), giving up at once when the program PID has ended without
# writing it. Returns 1 when it did not come.
wait_for_line() {
    _wait_for_output -x "$@"
}
# wait_for_text FILE TEXT [PID]: the same for TEXT anywhere in a line of FILE.
wait_for_text() {
    _wait_for_output -F "$@"
}
_wait_for_output() {
    _tries=400
    until grep -qF "$1" -e "$3" -- "$2" 2>/dev/null; do
        if [ -n "${4:-}" ] && process_ended "$4"; then
            grep -qF "$1" -e "$3" -- "$2" 2>/dev/null # what it wrote just before it ended
            return
        fi
        _tries=$((_tries - 1))
        [ $_tries -gt 0 ] || return 1
        sleep 0.05
    done
}

# wait_exit PIDVAR [SECONDS]: waits up to SECONDS (20 by default) for the program, a child
# of this shell, whose pid the variable PIDVAR holds to end; then sets exit_code to its exit
# status and empties PIDVAR. Returns 1 while it still runs.
wait_exit() {
    eval "_exit_pid=\${$1}"
    wait_until "${2:-20}" process_ended "$_exit_pid" || return 1
    wait "$_exit_pid"
    exit_code=$?
    eval "$1="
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

# key_opens_window WINDOW X Y KEY TITLE: with WINDOW focused and the pointer at X,Y in it,
# KEY opens a window of that TITLE, whose id is printed. A key sent while the focus is
# still moving is lost: it is sent again, three times at the most. Returns 1 when no such
# window opened.
key_opens_window() {
    for _ in 1 2 3; do
        focus_window "$1"
        xdotool mousemove --window "$1" "$2" "$3"
        sleep 0.2
        xdotool key "$4"
        find_window "$5" && return 0
    done
    return 1
}

# capture_window WINDOW FILE [CHECK...]: the window's picture into the PNG FILE, 0.2 s from
# now. With a CHECK command, the picture is taken again, every 0.2 s for up to five
# seconds, until CHECK accepts it: a loaded machine may not have shown the newest frame
# yet. Returns 1 when no picture was taken or none passed.
capture_window() {
    _capture_window=$1
    _capture_file=$2
    shift 2
    for _ in $(seq 25); do
        sleep 0.2
        import -window "$_capture_window" "$_capture_file" 2>/dev/null || continue
        [ $# -eq 0 ] && return 0
        "$@" && return 0
    done
    return 1
}

# pixel_colour FILE X Y: the colour of that pixel of a picture, as ImageMagick names it
# ("srgb(12,34,56)", or a colour's name such as "black").
pixel_colour() {
    convert "$1" -format "%[pixel:p{$2,$3}]" info:
}
