#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs ./run --headless from another directory, with a relative bus file and the runner's
# --screenshot=FILE form: both paths are the caller's, as a shell user means them.
# usage: run_script_test.sh SOURCE_DIR BIN_DIR
set -eu

source_dir=$(cd "$1" && pwd)
bin_dir=$(cd "$2" && pwd)
# ./run builds and starts the default preset's programs; other builds are not its business.
[ "$bin_dir" = "$source_dir/build/default/bin" ] || exit 77
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $1"
    exit 1
}

mkdir "$work/discs"
cp "$source_dir/samples/empty-tray.json" "$work/discs/tray.json"
cd "$work"
# The empty tray fails the reads: exit status 5, the boxes and the screenshot all the same.
status=0
output=$(env -u DISPLAY -u WAYLAND_DISPLAY ASPISHIM_BUS=discs/tray.json \
    "$source_dir/run" --headless --screenshot=shot.png 2>"$work/errors") || status=$?
[ "$status" -eq 5 ] || fail "./run exited $status, not 5: $(cat "$work/errors")"
echo "$output" | grep -qx 'Text9: No CD-TEXT available on this disc...' ||
    fail "the relative bus file was not the one read: $output $(cat "$work/errors")"
[ -s "$work/shot.png" ] || fail "no screenshot in the caller's directory: $(cat "$work/errors")"
grep -qx 'tocinfo-headless: screenshot written to shot.png' "$work/errors" ||
    fail "the screenshot went elsewhere: $(cat "$work/errors")"
echo "ok: ./run takes the caller's relative paths"
