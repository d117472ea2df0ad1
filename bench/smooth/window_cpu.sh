#!/bin/bash
# Processor time of the engine's window under a virtual X server (Xvfb, software
# rendering): smooth motion at 60 pictures a second (12 frames a second, --smooth 5, what
# the window chooses at 60 Hz) against 60 frames a second without it and the plain 12, on
# the demo in a 1280 x 960 window, for each scaling. Each run walks and turns for
# 5 seconds by a script; the same run headless (which never waits and shows nothing)
# gives the engine's own share, and the rest is the window's scaling and presentation.
#   window_cpu.sh KORVANE DEMO_DIR
set -u
korvane=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
demo=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d /tmp/korvane-bench-XXXXXX)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT
. "$here/../../tests/xvfb.sh"
start_xvfb -screen 0 1600x1200x24 || { echo "Xvfb did not start" >&2; exit 1; }

# The same walk at 12 and at 60 frames a second: forward, a turn, forward again.
walk() { # frames-per-second
    local s=$(($1 / 12))
    printf 'prompt Space\n1 down Up\n%d up Up\n%d down Left\n%d up Left\n%d down Up\n%d quit\n' \
        $((20 * s)) $((20 * s)) $((40 * s)) $((41 * s)) $((60 * s))
}
walk 12 > "$work/walk12.txt"
walk 60 > "$work/walk60.txt"

# Processor seconds (user, system) and wall seconds of one run.
cpu_of() {
    local TIMEFORMAT='%U %S %R'
    { time ( cd "$demo" && "$korvane" "$@" >/dev/null 2>&1 </dev/null ) ; } 2>&1 | tail -n 1
}

printf '%-8s %-28s %9s %9s %10s %12s\n' scale run "cpu s" "wall s" "% of core" "engine share"
for scale in sharp nearest integer; do
    for run in "smooth:--fps 12 --smooth 5:walk12" "fps60:--fps 60 --smooth 1:walk60" \
               "fps12:--fps 12 --smooth 1:walk12"; do
        name=${run%%:*} rest=${run#*:}
        options=${rest%:*} script=$work/${rest##*:}.txt
        # shellcheck disable=SC2086
        read -r user sys wall <<<"$(cpu_of --window 1280x960 --scale $scale $options --script "$script")"
        # shellcheck disable=SC2086
        read -r huser hsys _ <<<"$(cpu_of --headless $options --script "$script")"
        awk -v n="$scale" -v r="$name ($options)" -v u="$user" -v s="$sys" -v w="$wall" \
            -v hu="$huser" -v hs="$hsys" 'BEGIN {
                cpu = u + s; engine = hu + hs
                printf "%-8s %-28s %9.2f %9.2f %9.0f%% %11.0f%%\n", n, r, cpu, w, 100 * cpu / w,
                       (cpu > 0 ? 100 * engine / cpu : 0) }'
    done
done
echo "engine share: the headless run's processor time over the window's; the rest is the"
echo "window's scaling, colour conversion and presentation (SDL and the X server's client side)."
