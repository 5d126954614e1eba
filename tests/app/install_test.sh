#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what desktops and users get: the
# program, the layer library in its private directory where the program's run path finds it,
# the desktop entry, the metadata, the icon and the man pages; then runs the installed headless runner with an empty environment, which must still
# load the layer ("Text4: yes").
# usage: install_test.sh BUILD_DIR
set -eu

build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "FAIL: $1"
    exit 1
}

cmake --install "$build_dir" --prefix "$prefix" > "$prefix/install.log" || fail "install failed"

program=$prefix/bin/tocinfo
[ -x "$program" ] || fail "no program at bin/tocinfo"
desktop=$prefix/share/applications/org.tocinfo.Tocinfo.desktop
[ -f "$desktop" ] || fail "no desktop entry"
[ -f "$prefix/share/metainfo/org.tocinfo.Tocinfo.metainfo.xml" ] || fail "no AppStream metadata"
[ -f "$prefix/share/icons/hicolor/scalable/apps/tocinfo.svg" ] || fail "no icon"
for page in tocinfo tocinfo-headless tocinfo-report; do
    [ -f "$prefix/share/man/man1/$page.1" ] || fail "no man page $page(1)"
done
grep -qx 'Categories=System;Utility;' "$desktop" || fail "desktop entry lacks its categories"
grep -qx 'Exec=tocinfo' "$desktop" || fail "desktop entry does not start the program"
if command -v desktop-file-validate > /dev/null; then
    # Two main categories are what the entry is meant to have; that hint is no fault.
    desktop-file-validate "$desktop" | grep -v 'contains more than one main category' |
        grep . && fail "desktop entry does not validate"
fi

runpath=$(readelf -d "$program" | sed -n 's/.*(RUNPATH).*\[\(.*\)\]/\1/p')
[ -n "$runpath" ] || fail "the program has no run path"
bin_dir=$(dirname "$program")
found=
for entry in $(echo "$runpath" | tr ':' ' '); do
    dir=$(echo "$entry" | sed "s|\\\$ORIGIN|$bin_dir|")
    [ -e "$dir/libASPIshim.so" ] && found=$dir
done
[ -n "$found" ] || fail "run path $runpath does not lead to libASPIshim.so"
# A plug-in of the program, not a public library: nowhere the dynamic linker searches by itself.
[ "$(basename "$found")" = tocinfo ] || fail "libASPIshim.so lies in $found, not a directory of its own"

[ -f "$prefix/share/tocinfo/report.schema.json" ] || fail "no report schema"
[ -f "$prefix/share/doc/tocinfo/report.md" ] || fail "no report documentation"
# The report, without Qt, finds the installed layer too: with no drive on the bus it says so
# (exit 4), never that there is no layer (exit 3).
status=0
env -i HOME="$prefix" ASPISHIM_BUS="$(dirname "$0")/../../samples/fault-no-adapters.json" \
    "$prefix/bin/tocinfo-report" > /dev/null 2> "$prefix/stderr" || status=$?
[ "$status" -eq 4 ] || fail "the installed report exited $status: $(cat "$prefix/stderr")"

if [ -x "$prefix/bin/tocinfo-headless" ]; then
    output=$(env -i HOME="$prefix" "$prefix/bin/tocinfo-headless" 2> "$prefix/stderr") ||
        fail "the installed runner failed: $(cat "$prefix/stderr")"
    echo "$output" | grep -qx 'Text4: yes' || fail "the installed runner found no layer: $output"
fi
echo "ok: installed program finds $found/libASPIshim.so"
