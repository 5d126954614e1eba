#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Reads the run path (RPATH and RUNPATH) of every ELF file in the build tree's bin/ and in an
# install of the build into a temporary prefix. An empty entry means the current directory to
# the dynamic loader, and a relative one starts there: both would load a library planted where
# the user runs the program. Only absolute and $ORIGIN-based entries pass.
# usage: run_path_test.sh BUILD_DIR
set -eu

build_dir=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

fail() {
    echo "FAIL: $1"
    exit 1
}

cmake --install "$build_dir" --prefix "$prefix" > "$prefix/install.log" || fail "install failed"

checked=0
for file in $(find "$build_dir/bin" "$prefix" -type f); do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] || continue
    checked=$((checked + 1))
    readelf -d "$file" | sed -n 's/.*(\(RPATH\|RUNPATH\)).*\[\(.*\)\]$/\2/p' > "$prefix/paths"
    while IFS= read -r path; do
        # Each entry on a line of its own, empty ones included.
        printf '%s\n' "$path" | tr ':' '\n' | while IFS= read -r entry; do
            case $entry in
                '') fail "$file: run path \"$path\" has an empty entry" ;;
                /* | '$ORIGIN' | '$ORIGIN/'* | '${ORIGIN}' | '${ORIGIN}/'*) ;;
                *) fail "$file: run path \"$path\" has the relative entry \"$entry\"" ;;
            esac
        done
    done < "$prefix/paths"
done
[ "$checked" -gt 0 ] || fail "no ELF file found"
echo "ok: $checked ELF files, no empty or relative run path entry"
