#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the initramfs of the QEMU scenarios: busybox, the kernel modules that reach virtio-scsi
# and IDE drives, the headless runner and the report with the layer library beside them, cd-info
# to compare the report with, and what they link.
# usage: build_initramfs.sh OUTPUT.cpio.gz PROGRAM_DIR MODULE_DIR
set -eu

output=$1
program_dir=$2
module_dir=$3

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
# mktemp makes it private; it becomes the root directory of the VM, which every user reads.
chmod 755 "$stage"

# /lib is /usr/lib, as on Debian: a library that ldd names under one and a program opens by the
# other (the report's sense words) is one file, which the dynamic loader maps once.
mkdir -p "$stage/usr/lib"
ln -s usr/lib "$stage/lib"
mkdir -p "$stage/bin" "$stage/etc" "$stage/proc" "$stage/sys" "$stage/dev" "$stage/tmp" \
    "$stage/lib/modules" "$stage/opt/tocinfo/bin"

cp /bin/busybox "$stage/bin/busybox"
for tool in sh mount insmod poweroff su chown chmod cat ls ln sleep timeout sed grep \
    mkdir echo test readlink basename sort head; do
    ln -s busybox "$stage/bin/$tool"
done

# Dependencies first, in the order modprobe would load them: modules.dep lists the ones a
# module needs with the last to load first.
: > "$stage/etc/modules.order"
add_module() {
    line=$(grep -E "(^|/)$1\.ko(\.xz|\.zst|\.gz)?:" "$module_dir/modules.dep") || {
        echo "build_initramfs: module $1 not found in $module_dir" >&2
        exit 1
    }
    path=${line%%:*}
    deps=${line#*:}
    reversed=
    for dep in $deps; do
        reversed="$dep $reversed"
    done
    for dep in $reversed; do
        add_file "$dep"
    done
    add_file "$path"
}
add_file() {
    name=$(basename "$1")
    name=${name%.xz}
    name=${name%.zst}
    name=${name%.gz}
    if grep -qx "$name" "$stage/etc/modules.order"; then
        return
    fi
    case $1 in
        *.xz) xz -dc "$module_dir/$1" > "$stage/lib/modules/$name" ;;
        *.zst) zstd -qdc "$module_dir/$1" > "$stage/lib/modules/$name" ;;
        *.gz) gzip -dc "$module_dir/$1" > "$stage/lib/modules/$name" ;;
        *) cp "$module_dir/$1" "$stage/lib/modules/$name" ;;
    esac
    echo "$name" >> "$stage/etc/modules.order"
}
# The IDE host adapters load first, so that the virtio-scsi host gets a higher host number
# than two hosts without devices: the layer must number adapters without those gaps.
for module in ata_piix virtio_pci virtio_scsi sr_mod sg xhci-pci usb-storage; do
    add_module "$module"
done

# Everything a program links, at the paths the dynamic loader looks in.
add_libraries() {
    for library in $(ldd "$1" | sed -n 's/.*=> \(\/[^ ]*\).*/\1/p; s/^[[:space:]]*\(\/[^ ]*\) (.*/\1/p'); do
        if [ ! -e "$stage$library" ]; then
            mkdir -p "$stage$(dirname "$library")"
            cp -L "$library" "$stage$library"
        fi
    done
}
cp "$program_dir/tocinfo-headless" "$program_dir/libASPIshim.so" "$stage/opt/tocinfo/bin/"
# Debug information only makes the image bigger and the boot slower.
if command -v strip > /dev/null; then
    strip --strip-debug "$stage/opt/tocinfo/bin/tocinfo-headless" "$stage/opt/tocinfo/bin/libASPIshim.so"
fi
add_libraries "$program_dir/tocinfo-headless"
add_libraries "$program_dir/libASPIshim.so"
# The destructive-command probe finds the layer beside itself.
cp "$program_dir/command_probe" "$stage/opt/tocinfo/bin/"
add_libraries "$program_dir/command_probe"
# The report, cd-info that it is compared with, and the timer of both, when they are there.
if [ -x "$program_dir/tocinfo-report" ]; then
    cp "$program_dir/tocinfo-report" "$program_dir/run_timed" "$stage/opt/tocinfo/bin/"
    if command -v strip > /dev/null; then
        strip --strip-debug "$stage/opt/tocinfo/bin/tocinfo-report"
    fi
    add_libraries "$program_dir/tocinfo-report"
    add_libraries "$program_dir/run_timed"
fi
if command -v cd-info > /dev/null; then
    mkdir -p "$stage/opt/cdinfo"
    cp "$(command -v cd-info)" "$stage/opt/cdinfo/cd-info"
    add_libraries "$(command -v cd-info)"
fi
plugin=$(find /usr/lib -path '*qt6/plugins/platforms/libqoffscreen.so' | head -n 1)
mkdir -p "$stage/opt/qt/plugins/platforms"
cp "$plugin" "$stage/opt/qt/plugins/platforms/"
add_libraries "$plugin"

cat > "$stage/etc/passwd" <<'PASSWD'
root:x:0:0:root:/tmp:/bin/sh
user:x:1000:1000:user:/tmp:/bin/sh
guest:x:1001:1001:guest:/tmp:/bin/sh
PASSWD
cat > "$stage/etc/group" <<'GROUP'
root:x:0:
cdrom:x:24:user
user:x:1000:
guest:x:1001:
GROUP
printf 'passwd: files\ngroup: files\n' > "$stage/etc/nsswitch.conf"

cp "$(dirname "$0")/init.sh" "$stage/init"
chmod 755 "$stage/init"

# Owned by root inside, whoever builds it.
(cd "$stage" && find . | busybox cpio -o -H newc -R 0:0 2> /dev/null | gzip -1) > "$output"
