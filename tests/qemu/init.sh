#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# The first process of the scenario VM: loads the drivers, waits for the kernel to find the
# drives, runs the headless runner as an ordinary user and prints what it printed.
# Kernel command line: tocinfo.devices=N (SCSI devices to wait for), tocinfo.user=NAME (user,
# who is in group cdrom, guest, who is not, or root), tocinfo.probe=A:T,... (devices for the
# destructive-command probe, run first), tocinfo.runs=N (runs of the runner, each after the
# kernel has let go of the drive the one before read; default 1), tocinfo.insert=1 (before the
# first run, ask the host to put a disc in and wait on the second serial port until it has),
# tocinfo.nosg=1 (the sg driver is not loaded: the drives have only their sr nodes).
# tocinfo.compare=1 (instead of the runner: the report of every drive, cd-info of each, and both
# timed on the first drive). tocinfo.names=1 (instead of the runner: the report's list of drives
# and the report of each drive by each of its nodes and by /dev/cdrom).
export PATH=/bin
mount -t proc proc /proc
mount -t sysfs sysfs /sys
mount -t devtmpfs devtmpfs /dev
mount -t tmpfs tmpfs /tmp

option() {
    sed -n "s/.*tocinfo\.$1=\([^ ]*\).*/\1/p" /proc/cmdline
}
nosg=$(option nosg)

for module in $(cat /etc/modules.order); do
    [ "$nosg" = 1 ] && [ "$module" = sg.ko ] && continue
    insmod "/lib/modules/$module" || echo "init: insmod $module failed"
done
devices=$(option devices)
user=$(option user)
runs=$(option runs)
runs=${runs:-1}

# SCSI scanning runs on in the background after insmod returns.
ready() {
    count=0
    for entry in /sys/class/scsi_device/*; do
        [ -e "$entry/device/type" ] || continue
        [ "$nosg" = 1 ] || ls "$entry/device/scsi_generic" > /dev/null 2>&1 || return 1
        if [ "$(cat "$entry/device/type")" = 5 ]; then
            ls "$entry/device/block" > /dev/null 2>&1 || return 1
        fi
        count=$((count + 1))
    done
    [ "$count" -ge "$devices" ]
}
tries=0
until ready || [ "$tries" -ge 600 ]; do
    sleep 0.1
    tries=$((tries + 1))
done

if [ "$nosg" = 1 ]; then
    generic=0
    for node in /sys/class/scsi_generic/*; do
        [ -e "$node" ] && generic=$((generic + 1))
    done
    echo
    echo "==== generic nodes $generic"
fi

# As udev would set them up: the drives' nodes belong to group cdrom.
for node in /dev/sg* /dev/sr*; do
    [ -e "$node" ] || continue
    chown root:24 "$node"
    chmod 0660 "$node"
done

# ---- destructive-command probe (tocinfo.probe=A:T,A:T...): before the runner, as the same
# user, sends writing, formatting and ejecting commands that the layer must refuse.
probe=$(option probe)
if [ -n "$probe" ]; then
    su -p -s /bin/sh "$user" -c "exec /opt/tocinfo/bin/command_probe $(echo "$probe" | sed 's/,/ /g')" \
        > /tmp/probe.out 2> /tmp/probe.err
    echo
    echo "==== probe stdout"
    cat /tmp/probe.out
    echo "==== probe stderr"
    cat /tmp/probe.err
    echo "==== probe end"
fi
# ---- end of the probe

mkdir -p /tmp/runtime
chown "$user" /tmp/runtime
chmod 0700 /tmp/runtime
export QT_QPA_PLATFORM=offscreen QT_PLUGIN_PATH=/opt/qt/plugins XDG_RUNTIME_DIR=/tmp/runtime \
    HOME=/tmp
if [ "$(option insert)" = 1 ]; then
    echo
    echo "==== insert the disc"
    read -r answer < /dev/ttyS1
fi

# ---- the report against cd-info (tocinfo.compare=1)
if [ "$(option compare)" = 1 ]; then
    timeout 120 su -p -s /bin/sh "$user" -c "exec /opt/tocinfo/bin/tocinfo-report --json --all" \
        > /tmp/report.json 2> /tmp/report.err
    status=$?
    echo
    echo "==== report stdout"
    cat /tmp/report.json
    echo "==== report stderr"
    cat /tmp/report.err
    echo "==== report exit $status"
    # The gap search on drives that serve no audio: not supported, the rest as it was.
    timeout 120 su -p -s /bin/sh "$user" -c "exec /opt/tocinfo/bin/tocinfo-report --json --all --gaps" \
        > /tmp/gaps.json 2> /dev/null
    status=$?
    echo "==== gaps report stdout"
    cat /tmp/gaps.json
    echo "==== gaps report exit $status"
    for node in /dev/sr*; do
        address=$(basename "$(readlink -f "/sys/class/block/${node#/dev/}/device")")
        timeout 120 su -p -s /bin/sh "$user" -c \
            "exec /opt/cdinfo/cd-info --no-header --no-cddb -A -C $node" > /tmp/cdinfo 2>&1
        echo "==== cd-info $address $node exit $?"
        cat /tmp/cdinfo
        echo "==== cd-info end"
    done
    # The report's first drive is the lowest host, then target: the same drive for cd-info.
    first=$(for node in /dev/sr*; do
        echo "$(basename "$(readlink -f "/sys/class/block/${node#/dev/}/device")") $node"
    done | sort -t: -n -k1,1 -k3,3 | head -n 1)
    node=${first#* }
    # A whole run of each, interleaved.
    timeout 300 su -p -s /bin/sh "$user" -c "exec /opt/tocinfo/bin/run_timed 10 5 \
        '/opt/tocinfo/bin/tocinfo-report --json' 1 '/opt/cdinfo/cd-info --no-header --no-cddb -A -C $node'" \
        > /tmp/timing 2>&1
    echo "==== timing ${first%% *} exit $?"
    cat /tmp/timing
    echo "==== timing end"
    poweroff -f
fi
# ---- end of the comparison

# ---- drives by their names (tocinfo.names=1): the list, then the report of every node and of
# /dev/cdrom as udev links it, each beside the kernel address sysfs gives for the node.
if [ "$(option names)" = 1 ]; then
    report=/opt/tocinfo/bin/tocinfo-report
    # The console may still hold the firmware's escape sequences: the markers start a line.
    echo
    for entry in /sys/class/scsi_device/*; do
        [ "$(cat "$entry/device/type")" = 5 ] || continue
        echo "==== cdrom $(basename "$entry") /dev/$(ls "$entry/device/block") /dev/$(ls "$entry/device/scsi_generic")"
    done
    timeout 60 su -p -s /bin/sh "$user" -c "exec $report --list" > /tmp/list 2>&1
    echo "==== list exit $?"
    cat /tmp/list
    echo "==== list end"
    first=$(ls /dev/sr* | head -n 1)
    ln -s "${first#/dev/}" /dev/cdrom
    for node in /dev/sr* /dev/sg* /dev/cdrom; do
        real=$(readlink -f "$node")
        case $real in
            /dev/sr*) address=$(basename "$(readlink -f "/sys/class/block/${real#/dev/}/device")") ;;
            *) address=$(basename "$(readlink -f "/sys/class/scsi_generic/${real#/dev/}/device")") ;;
        esac
        type=$(cat "/sys/class/scsi_device/$address/device/type")
        timeout 60 su -p -s /bin/sh "$user" -c "exec $report --device $node" > /tmp/device 2>&1
        echo "==== device $node $real $address $type exit $?"
        cat /tmp/device
        echo "==== device end"
    done
    # Outside group cdrom: the words a user can act on, naming the node the layer opens.
    timeout 60 su -p -s /bin/sh guest -c "exec $report --device /dev/cdrom --json" > /tmp/device 2>&1
    echo "==== guest exit $?"
    cat /tmp/device
    echo "==== guest end"
    poweroff -f
fi
# ---- end of the names

run=1
while [ "$run" -le "$runs" ]; do
    # su takes the user's groups from /etc/group and, with -p, keeps this environment.
    timeout 120 su -p -s /bin/sh "$user" -c "exec /opt/tocinfo/bin/tocinfo-headless --trace" \
        > /tmp/out 2> /tmp/err
    status=$?

    # The console may still hold the firmware's escape sequences: the markers start a line.
    echo
    echo "==== tocinfo stdout"
    cat /tmp/out
    echo "==== tocinfo stderr"
    cat /tmp/err
    echo "==== tocinfo exit $status"
    # The next run must find the next drive: the kernel lets go of the one just read.
    address=$(sed -n 's/^Kernel address \([0-9:]*\) .*/\1/p' /tmp/err)
    if [ "$run" -lt "$runs" ] && [ -n "$address" ]; then
        echo 1 > "/sys/class/scsi_device/$address/device/delete"
    fi
    run=$((run + 1))
done
poweroff -f
