#!/bin/sh
# The frame corpus: every walk (NAME.walk, a korvane input script whose "# zone:" line
# names the zone it walks through, and whose "# options:" line, if any, gives korvane
# options for it) is replayed headless with --frame-crc, and the
# checksums of its frames, with the run's exit code as the last line, are compared with
# NAME.crc beside it ("check"), or written there ("update", what `make corpus` runs).
# A walk with --smooth among its options is replayed once more with --smooth 1: its
# frames (the lines without a picture number) must be the same.
#
#   corpus.sh check|update KORVANE CORPUS_DIR ZONES_DIR DEMO_DIR [NAME...]
#
# A zone named "demo" is DEMO_DIR; any other is ZONES_DIR/NAME (written by corpus_zones).
set -u

if [ $# -lt 5 ]; then
    echo "usage: corpus.sh check|update KORVANE CORPUS_DIR ZONES_DIR DEMO_DIR [NAME...]" >&2
    exit 2
fi
mode=$1 korvane=$2 corpus=$3 zones=$4 demo=$5
shift 5
case $mode in check | update) ;; *) echo "corpus.sh: unknown mode '$mode'" >&2; exit 2 ;; esac

work=$(mktemp -d "${TMPDIR:-/tmp}/corpus.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM HUP

if [ $# -eq 0 ]; then
    for walk in "$corpus"/*.walk; do
        name=${walk##*/}
        set -- "$@" "${name%.walk}"
    done
fi

# Replays one walk into $work/NAME.crc; prints why it could not be run.
replay() {
    walk=$corpus/$1.walk
    [ -f "$walk" ] || { echo "no walk $walk"; return 1; }
    zone=$(sed -n 's/^# zone: *\([A-Za-z0-9_-]*\).*/\1/p' "$walk" | head -n 1)
    [ -n "$zone" ] || { echo "$walk names no zone (a '# zone: NAME' line)"; return 1; }
    if [ "$zone" = demo ]; then dir=$demo; else dir=$zones/$zone; fi
    [ -f "$dir/KORVANE.ZON" ] || { echo "no zone '$zone' in $dir"; return 1; }
    options=$(sed -n 's/^# options: *//p' "$walk" | head -n 1)
    # shellcheck disable=SC2086 # the options are words
    # No config file: a korvane.cfg in the demo's directory changes nothing here.
    (cd "$dir" && "$korvane" --headless --no-config $options --script "$walk" --frame-crc "$work/$1.crc" \
        >"$work/$1.out" 2>&1 </dev/null)
    echo "exit $?" >>"$work/$1.crc"
    case " $options " in *" --smooth "*) ;; *) return 0 ;; esac
    # Smooth motion draws pictures between the frames ("PASS.K" lines); the frames
    # themselves, and the exit code, are those of the same walk without it.
    # shellcheck disable=SC2086
    (cd "$dir" && "$korvane" --headless $options --smooth 1 --script "$walk" \
        --frame-crc "$work/$1.plain" >/dev/null 2>&1 </dev/null)
    echo "exit $?" >>"$work/$1.plain"
    grep -v '^[0-9]*\.' "$work/$1.crc" | cmp -s - "$work/$1.plain" && return 0
    diff=$(grep -v '^[0-9]*\.' "$work/$1.crc" | diff - "$work/$1.plain" | sed -n '2p')
    echo "its frames differ from those without smooth motion (first: ${diff#< })"
    return 1
}

failed=0 frames=0
for name in "$@"; do
    why=$(replay "$name") || { echo "frame corpus: $name: $why"; failed=1; continue; }
    got=$work/$name.crc want=$corpus/$name.crc
    frames=$((frames + $(grep -c -v '^exit' "$got")))
    if [ "$mode" = update ]; then
        if ! cmp -s "$got" "$want"; then
            cp "$got" "$want" && echo "frame corpus: $name: written ($want)"
        fi
        continue
    fi
    if [ ! -f "$want" ]; then
        echo "frame corpus: $name: no checksums ($want); make corpus writes them"
        failed=1
        continue
    fi
    # The first line that differs: a frame's checksum, a frame too many or too few, or
    # the exit code.
    report=$(awk -v name="$name" '
        NR == FNR { want[FNR] = $0; n = FNR; next }
        { got[FNR] = $0; m = FNR }
        END {
            for (i = 1; i <= (n > m ? n : m); ++i) {
                if (want[i] == got[i]) continue
                split(want[i], w, " "); split(got[i], g, " ")
                if (i > n)
                    printf "%s: the run goes on past the recorded end (%s)", name, got[i]
                else if (i > m)
                    printf "%s: the run ends before the recorded %s", name, want[i]
                else if (w[1] == "exit" && g[1] == "exit")
                    printf "%s: the run ends with exit code %s, not %s", name, g[2], w[2]
                else if (w[1] == "exit")
                    printf "%s: frame %s is drawn, the recording ends after frame %d", name, g[1], i - 1
                else if (g[1] == "exit")
                    printf "%s: the run ends before frame %s (%s)", name, w[1], got[i]
                else
                    printf "%s: frame %s differs: CRC %s, recorded %s", name, g[1], g[2], w[2]
                exit 1
            }
        }' "$want" "$got") || {
        echo "frame corpus: $report"
        tail -n 3 "$work/$name.out" | sed 's/^/    /'
        failed=1
    }
done
if [ $failed -ne 0 ]; then
    echo "frame corpus: $mode failed (docs/corpus.md: what a changed frame means)"
elif [ "$mode" = update ]; then
    echo "frame corpus: $# walks, $frames frames: checksums up to date"
else
    echo "frame corpus: $# walks, $frames frames: every frame as recorded"
fi
exit $failed
