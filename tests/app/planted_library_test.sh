#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Plants libraries that announce themselves (libASPIshim.so, libQt6Widgets.so.6) in a directory
# and runs the build-tree programs from there: none may run. The runner must still show the
# demo boxes; the window must start and keep running; a copy of the runner with no layer beside
# it must find no layer rather than take the planted one.
# usage: planted_library_test.sh BIN_DIR PLANTED_DIR DEMO_BUS
set -eu

bin_dir=$(cd "$1" && pwd)
planted_dir=$(cd "$2" && pwd)
demo_bus=$(realpath "$3")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $1"
    exit 1
}

here=$work/here
mkdir "$here" "$work/alone"
cp "$planted_dir/libASPIshim.so" "$planted_dir/libQt6Widgets.so.6" "$here/"
cp "$bin_dir/tocinfo-headless" "$work/alone/"
cd "$here"

no_marker() {
    [ ! -e planted-library-ran ] || fail "$1 ran the planted $(tr '\n' ' ' < planted-library-ran)"
}

output=$(ASPISHIM_BUS=$demo_bus QT_QPA_PLATFORM=offscreen "$bin_dir/tocinfo-headless" 2>&1) ||
    fail "the runner failed: $output"
no_marker tocinfo-headless
echo "$output" | grep -qx 'Text4: yes' || fail "the runner found no layer: $output"
echo "$output" | grep -qx 'Text5: LUMENTEK' || fail "the runner did not read the demo drive: $output"

status=0
ASPISHIM_BUS=$demo_bus QT_QPA_PLATFORM=offscreen timeout 3 "$bin_dir/tocinfo" > "$work/window.log" 2>&1 ||
    status=$?
no_marker tocinfo
[ "$status" -eq 124 ] || fail "the window did not keep running (status $status): $(cat "$work/window.log")"

status=0
output=$(ASPISHIM_BUS=$demo_bus QT_QPA_PLATFORM=offscreen "$work/alone/tocinfo-headless" 2>&1) ||
    status=$?
[ "$status" -eq 3 ] || fail "the runner without a layer exited $status, not 3 (no layer): $output"
no_marker "tocinfo-headless without a layer beside it"
echo "$output" | grep -qx 'Text4: no' || fail "the runner without a layer found one: $output"
echo "ok: no planted library ran"
