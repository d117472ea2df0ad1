#!/bin/sh
# A manual page from a program's own --help and what the README says of it.
#   manpage.sh PROGRAM NAME VERSION SUMMARY README DOC OUT.1 [FILES-TEXT]
# NAME is the command and SUMMARY its line for the NAME section; the description is the
# program's row of the README's table of programs; DOC the guide in docs/ that tells more.
# FILES-TEXT, when given, becomes the FILES section. Only --help is run (some tools take
# any other word for the name of the file to write).
set -eu
line() { printf '%s\n' "$1"; }
program=$1 name=$2 version=$3 summary=$4 readme=$5 doc=$6 out=$7 files=${8:-}
help=$(cd "${TMPDIR:-/tmp}" && "$program" --help 2>&1 </dev/null) || true
[ -n "$help" ] || { echo "manpage.sh: $program --help printed nothing" >&2; exit 1; }
# The README's row, without its Markdown: code quotes, and links as their text.
description=$(sed -n "s/^| \`$name\` | \(.*\) |\$/\1/p" "$readme" |
    sed -e 's/`//g' -e 's/\[\([^]]*\)\]([^)]*)/\1/g')
[ -n "$description" ] || description=$summary
description=$(line "$description" | sed -e 's/^./\U&/' -e 's/\([^.]\)$/\1./')

# Text for roff: backslashes and hyphens escaped, no line taken for a request.
roff() {
    sed -e 's/\\/\\e/g' -e 's/-/\\-/g' -e 's/^\([.'"'"']\)/\\\&\1/'
}

upper=$(line "$name" | tr 'a-z' 'A-Z')
tmp=$out.tmp
{
    line ".TH $upper 1 \"\" \"$version\" \"Korvane\""
    line ".SH NAME"
    line "$name \\- $(line "$summary" | roff)"
    line ".SH SYNOPSIS"
    line ".B $name"
    line "[\\fIOPTIONS\\fR]"
    line ".SH DESCRIPTION"
    line "$description" | roff
    line ".SH OPTIONS"
    line "What"
    line ".B $name \\-\\-help"
    line "prints:"
    line ".PP"
    line ".nf"
    line "$help" | roff
    line ".fi"
    if [ -n "$files" ]; then
        line ".SH FILES"
        line "$files" | roff
    fi
    line ".SH SEE ALSO"
    line "The guide"
    line ".I $doc"
    line "in the documentation installed with the programs"
    line "(\\fIshare/doc/korvane/\\fR), and its"
    line ".IR README.md ."
} >"$tmp"
mv "$tmp" "$out"
