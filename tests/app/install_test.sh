#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a temporary prefix and checks what desktops and users get: the
# programs without a run path, the layer library in a private directory of its own,
# the desktop entry, the metadata, the icon, the man pages and the demo bus; then runs the
# installed headless runner with an empty environment, which must still load the layer
# ("Text4: yes"), and on the installed demo bus.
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
[ -f "$prefix/share/icons/hicolor/48x48/apps/tocinfo.png" ] || fail "no 48 px icon for the window"
# The sense words' library is loaded when a failure first needs its words, not at every start.
readelf -d "$program" | grep -q "NEEDED.*libsgutils2" && fail "the program loads libsgutils2 at start"
for page in tocinfo tocinfo-headless tocinfo-report; do
    [ -f "$prefix/share/man/man1/$page.1" ] || fail "no man page $page(1)"
done
grep -qx 'Categories=System;' "$desktop" || fail "desktop entry lacks its categories"
grep -qx 'Exec=tocinfo' "$desktop" || fail "desktop entry does not start the program"
if command -v desktop-file-validate > /dev/null; then
    # Hints count too: two main categories, for one, show the entry twice in some menus.
    desktop-file-validate "$desktop" | grep . && fail "desktop entry does not validate"
fi

# The programs open the layer by its absolute path: a run path would only have the dynamic
# loader look for every linked library in the layer's directory first.
for name in tocinfo tocinfo-headless tocinfo-report; do
    [ -x "$prefix/bin/$name" ] || continue
    readelf -d "$prefix/bin/$name" | grep -E '\((RUNPATH|RPATH)\)' &&
        fail "bin/$name has a run path"
done
layers=$(find "$prefix" -name libASPIshim.so)
[ "$(echo "$layers" | wc -w)" -eq 1 ] || fail "not one installed libASPIshim.so: $layers"
# A plug-in of the program, not a public library: nowhere the dynamic linker searches by itself.
[ "$(basename "$(dirname "$layers")")" = tocinfo ] ||
    fail "libASPIshim.so lies in $(dirname "$layers"), not a directory of its own"

[ -f "$prefix/share/tocinfo/report.schema.json" ] || fail "no report schema"
[ -f "$prefix/share/doc/tocinfo/report.md" ] || fail "no report documentation"
# The report, without Qt, finds the installed layer too: with no drive on the bus it says so
# (exit 4), never that there is no layer (exit 3).
status=0
env -i HOME="$prefix" ASPISHIM_BUS="$(dirname "$0")/../../samples/fault-no-adapters.json" \
    "$prefix/bin/tocinfo-report" > /dev/null 2> "$prefix/stderr" || status=$?
[ "$status" -eq 4 ] || fail "the installed report exited $status: $(cat "$prefix/stderr")"

if [ -x "$prefix/bin/tocinfo-headless" ]; then
    # This machine's drives: whatever they hold, only 3 (no layer) or a fault is a failure here.
    status=0
    output=$(env -i HOME="$prefix" "$prefix/bin/tocinfo-headless" 2> "$prefix/stderr") ||
        status=$?
    case $status in
        0 | 4 | 5) ;;
        *) fail "the installed runner exited $status: $(cat "$prefix/stderr")" ;;
    esac
    echo "$output" | grep -qx 'Text4: yes' || fail "the installed runner found no layer: $output"
    # The demo bus is data beside the program, not documentation, and its sheet lies beside it.
    demo=$prefix/share/tocinfo/demo-bus.json
    output=$(env -i HOME="$prefix" ASPISHIM_BUS="$demo" "$prefix/bin/tocinfo-headless" \
        2> "$prefix/stderr") || fail "the installed runner failed on $demo: $(cat "$prefix/stderr")"
    echo "$output" | grep -q '^Text9: Album name: Harbour Lights At Dawn' ||
        fail "the installed demo bus did not give its disc's CD-TEXT: $output"
fi
echo "ok: installed programs find $layers"
