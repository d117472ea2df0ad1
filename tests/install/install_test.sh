#!/bin/sh
# The installed tree: cmake --install into a temporary prefix, then the programs run from
# another directory as a user runs them. The engine with no zone there shows the
# installed demo, frame for frame the demo of the build.
#   install_test.sh BUILD_DIR
set -u
build=$(cd "$1" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/korvane-install.XXXXXX") || exit 1
trap 'rm -rf "$work"' EXIT INT TERM HUP
fail() { echo "FAIL: $*"; exit 1; }
prefix="$work/pre fix" # a space in it, as in many a home directory
XDG_CONFIG_HOME=$work/config
export XDG_CONFIG_HOME
unset DISPLAY WAYLAND_DISPLAY

cmake --install "$build" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    fail "cmake --install: $(tail -n 5 "$work/install.log")"

for f in bin/korvane bin/zonedit bin/picbake bin/flipreel bin/mkmath bin/mkpalette bin/zonetool \
    share/korvane/KORVANE.ZON share/korvane/MATH.TBL share/korvane/PALETTE.PAL \
    share/korvane/SKY.TEX share/korvane/WATER.TEX \
    share/doc/korvane/README.md share/doc/korvane/docs/engine.md \
    share/doc/korvane/docs/demo/hall.png \
    share/applications/korvane.desktop share/icons/hicolor/64x64/apps/korvane.png; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
for p in korvane zonedit picbake flipreel mkmath mkpalette zonetool; do
    page=$prefix/share/man/man1/$p.1
    [ -f "$page" ] || fail "no manual page $p.1"
    upper=$(echo "$p" | tr 'a-z' 'A-Z')
    head -n 1 "$page" | grep -q "^\.TH $upper 1 " || fail "$p.1 has no title line"
    grep -q -- "$p \\\\-\\\\-help" "$page" || fail "$p.1 does not hold its --help"
    # The README's words without their Markdown (a link reads as its text).
    ! grep -q '](' "$page" || fail "$p.1 holds a Markdown link: $(grep '](' "$page")"
    if command -v groff >/dev/null; then
        warnings=$(groff -man -ww -z "$page" 2>&1)
        [ -z "$warnings" ] || fail "$p.1: $warnings"
    fi
done
grep -qx 'Exec=korvane' "$prefix/share/applications/korvane.desktop" || fail "desktop entry: Exec"
grep -qx 'Icon=korvane' "$prefix/share/applications/korvane.desktop" || fail "desktop entry: Icon"
# The icon: a PNG of 64 x 64.
size=$(od -An -tu1 -j16 -N8 "$prefix/share/icons/hicolor/64x64/apps/korvane.png" | tr -s ' ')
[ "$size" = " 0 0 0 64 0 0 0 64" ] || fail "the icon is not 64 x 64 ($size)"

# From a directory without a zone: the installed demo, said so in the banner.
mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$prefix/bin/korvane" --headless --frames 30 --frame-crc installed.crc >out 2>err </dev/null ||
    fail "the installed korvane failed: $(cat out err)"
head -n 1 out | grep -q "^ Korvane version [0-9.]*, the installed demo" ||
    fail "the banner does not say it: $(head -n 1 out)"
grep -q "^Loading zone $prefix/share/korvane/KORVANE.ZON and allocating memory... OK" out ||
    fail "the loading line: $(sed -n 4p out)"
grep -qx "Total frames: 30" out || fail "no frame count: $(cat out)"
"$build/bin/korvane" --headless --no-config --frames 30 --zone "$build/demo/KORVANE.ZON" \
    --frame-crc built.crc >/dev/null 2>&1 </dev/null || fail "the build's korvane failed"
cmp -s installed.crc built.crc || fail "the installed demo draws other frames than the build's"
[ "$(wc -l <installed.crc)" -eq 30 ] || fail "not 30 frames"
# A zone here is shown instead; the other programs run too.
cp "$prefix/share/korvane/"* .
"$prefix/bin/korvane" --headless --frames 2 >here.out 2>&1 </dev/null || fail "korvane in a zone"
grep -q "^Loading zone KORVANE.ZON " here.out || fail "the zone here was not taken: $(cat here.out)"
"$prefix/bin/zonetool" check KORVANE.ZON >check.out 2>&1 || fail "zonetool check: $(cat check.out)"
"$prefix/bin/zonedit" --headless >/dev/null 2>&1 </dev/null || fail "zonedit --headless"
# The installed tools make the installed data again.
mkdir made && (cd made && "$prefix/bin/mkmath" && "$prefix/bin/mkpalette" PALETTE.PAL) ||
    fail "the installed mkmath or mkpalette failed"
cmp -s made/MATH.TBL "$prefix/share/korvane/MATH.TBL" || fail "mkmath made another MATH.TBL"
cmp -s made/PALETTE.PAL "$prefix/share/korvane/PALETTE.PAL" || fail "mkpalette made another palette"
echo "installed into $prefix: the demo runs from another directory, as the build's"
