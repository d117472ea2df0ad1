#!/bin/sh
# mkmath and mkpalette from the command line: --help and --version answer on standard
# output with exit code 0; a mistake is one line on standard error, exit code 1, and no
# file; a file is made only when asked for, under the name given.
#   tools_cli_test.sh MKMATH MKPALETTE DATA_DIR
set -u
mkmath=$1 mkpalette=$2 data=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-tools-cli.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM HUP
fail() { echo "FAIL: $*"; exit 1; }
cd "$work" || exit 1

# expect CODE STDOUT-PATTERN STDERR-PATTERN PROGRAM ARGS...: the exit code, and the first
# line of each stream matching its pattern ("" for an empty stream); nothing may be left in
# the directory but what the run should make.
expect() {
    code=$1 out=$2 err=$3
    shift 3
    "$@" >"$work/.out" 2>"$work/.err" </dev/null
    got=$?
    [ "$got" -eq "$code" ] || fail "$*: exit code $got, not $code ($(cat "$work/.err"))"
    for stream in out err; do
        eval "pattern=\$$stream"
        first=$(head -n 1 "$work/.$stream")
        if [ -z "$pattern" ]; then
            [ -z "$first" ] || fail "$*: std$stream has '$first'"
        else
            printf '%s\n' "$first" | grep -q -- "$pattern" || fail "$*: std$stream '$first', not /$pattern/"
        fi
    done
    rm -f "$work/.out" "$work/.err"
}
only() { # the directory holds exactly these names
    [ "$(ls -A | tr '\n' ' ')" = "$*" ] || fail "the directory holds '$(ls -A | tr '\n' ' ')', not '$*'"
}

for p in mkmath mkpalette; do
    eval "program=\$$p"
    expect 0 "^Usage: $p " "" "$program" --help
    expect 0 "^$p [0-9][0-9.]*\$" "" "$program" --version
    # An option is never taken for the name of the file to write.
    for option in -x --bogus --Version; do
        expect 1 "" "^$p: unknown option '$option'; try '$p --help'\$" "$program" "$option"
    done
    only ""
done

# mkmath: the table under the name given (spaces and all), the same bytes as the build's.
expect 0 "" "" "$mkmath"
cmp -s MATH.TBL "$data/MATH.TBL" || fail "mkmath: MATH.TBL differs from the build's"
expect 0 "" "" "$mkmath" "my table.tbl"
cmp -s "my table.tbl" MATH.TBL || fail "mkmath: 'my table.tbl' differs"
expect 0 "" "" "$mkmath" ./-x # a dash in front, named as a path
only "-x MATH.TBL my table.tbl "
rm -f ./-x MATH.TBL "my table.tbl"
expect 1 "" "^Usage: mkmath " "$mkmath" a b
expect 1 "" "^mkmath: cannot write missing/MATH.TBL: No such file or directory\$" \
    "$mkmath" missing/MATH.TBL
mkdir adir
expect 1 "" "^mkmath: cannot write adir: " "$mkmath" adir
rmdir adir
only ""

# mkpalette: the shared palette under the name given; a write that fails says why.
expect 0 "" "" "$mkpalette" "my palette.pal"
cmp -s "my palette.pal" "$data/PALETTE.PAL" || fail "mkpalette: the palette differs from the build's"
rm -f "my palette.pal"
expect 1 "" "^mkpalette: cannot write missing/P.PAL: No such file or directory\$" \
    "$mkpalette" missing/P.PAL
only ""
echo "mkmath and mkpalette: options, mistakes and files as documented"
