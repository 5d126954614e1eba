#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Boots a Linux kernel in QEMU (TCG, no KVM, no root on the host) once per scenario, with an
# initramfs that runs the headless runner on the real backend of the layer library, and checks
# the nine boxes it prints on the serial port, and what it says on standard error. A scenario
# may run the runner several times in one boot, the kernel letting go of the drive each run
# read, so that several drives cost one boot.
# On this machine (TCG, one virtual CPU) a boot takes 11 to 20 seconds, all ten about 130.
# usage: run_scenarios.sh [--initramfs FILE] PROGRAM_DIR [SCENARIO...]
#        run_scenarios.sh --build-initramfs FILE PROGRAM_DIR
#        run_scenarios.sh --list
# Without --initramfs each run builds its own initramfs; with it, the boots share FILE, which
# --build-initramfs wrote beforehand from the same programs (CTest's fixture does so once for
# the scenarios it runs side by side) and which QEMU only reads.
# Exits 77 when qemu, a kernel with its modules, a static busybox, xorriso or the runner is
# missing; the comparison of the report with cd-info fails, not skips, without cd-info
# (libcdio-utils), python3, the report or its timer.
set -u

all_scenarios="virtio_disc atapi_disc empty_tray no_cdrom no_permission destructive_commands more_drives no_sg_driver device_names report_vs_cd_info"
initramfs=
build_only=0
case ${1:-} in
    --list)
        # shellcheck disable=SC2086 # one name a word
        printf '%s\n' $all_scenarios
        exit 0
        ;;
    --initramfs | --build-initramfs)
        [ "$1" = --build-initramfs ] && build_only=1
        [ $# -ge 3 ] || { echo "usage: $0 $1 FILE PROGRAM_DIR" >&2; exit 2; }
        initramfs=$2
        shift 2
        ;;
esac
program_dir=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
scenarios=${*:-$all_scenarios}
[ "$build_only" -eq 0 ] || scenarios=

skip() {
    echo "SKIP: $1"
    exit 77
}
command -v qemu-system-x86_64 > /dev/null || skip "qemu-system-x86_64 is not installed"
command -v xorriso > /dev/null || skip "xorriso is not installed"
[ -x /bin/busybox ] && ! ldd /bin/busybox > /dev/null 2>&1 || skip "no static /bin/busybox"
[ -x "$program_dir/tocinfo-headless" ] || skip "no tocinfo-headless in $program_dir"
[ -x "$program_dir/command_probe" ] || skip "no command_probe in $program_dir"
kernel=
for candidate in $(ls -v /boot/vmlinuz-* 2> /dev/null); do
    version=${candidate#/boot/vmlinuz-}
    if [ -r "$candidate" ] && [ -r "/lib/modules/$version/modules.dep" ]; then
        kernel=$candidate
        module_dir=/lib/modules/$version
        release=$version
    fi
done
[ -n "$kernel" ] || skip "no readable /boot/vmlinuz-* with its modules"
# Where a boot can run, the comparison with cd-info is not left out: a tool it needs that is
# missing fails it (./test installs cd-info with libcdio-utils).
case " $scenarios " in
    *" report_vs_cd_info "*)
        command -v cd-info > /dev/null || { echo "FAIL: no cd-info (libcdio-utils)"; exit 1; }
        command -v python3 > /dev/null || { echo "FAIL: no python3"; exit 1; }
        for program in tocinfo-report run_timed; do
            [ -x "$program_dir/$program" ] || { echo "FAIL: no $program in $program_dir"; exit 1; }
        done
        ;;
esac
case " $scenarios " in
    *" device_names "*)
        [ -x "$program_dir/tocinfo-report" ] ||
            { echo "FAIL: no tocinfo-report in $program_dir"; exit 1; }
        ;;
esac
# Text3 of every press in the guest: the major and minor version of the kernel it boots.
os_version=$(printf '%s\n' "$release" |
    sed -n 's/^\([0-9][0-9]*\)\.\([0-9][0-9]*\).*/\1.\2, Linux/p')
[ -n "$os_version" ] || { echo "no version number in the kernel release $release" >&2; exit 1; }

# Unpacked: the kernel takes a plain cpio archive as it is, where it would spend a second or two
# of every boot unpacking the gzip one under TCG.
build_initramfs() {
    "$here/build_initramfs.sh" "$1.gz" "$program_dir" "$module_dir" &&
        gzip -dc "$1.gz" > "$1" && rm -f "$1.gz"
}
if [ "$build_only" -eq 1 ]; then
    build_initramfs "$initramfs"
    exit
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
if [ -z "$initramfs" ]; then
    initramfs=$work/initramfs.cpio
    build_initramfs "$initramfs" || exit 1
elif [ ! -r "$initramfs" ]; then
    echo "no initramfs $initramfs: build it with --build-initramfs" >&2
    exit 1
fi
mkdir "$work/iso"
echo "a data track for the drive to report" > "$work/iso/readme.txt"
xorriso -as mkisofs -quiet -o "$work/image.iso" -V TOCINFO "$work/iso" 2> /dev/null || exit 1
for disk in 0 1 2; do
    truncate -s 1M "$work/disk$disk.img"
done
# Not zeros: a command that formatted, unmapped or wrote zeros to the disk would show.
yes "tocinfo disk 0" | head -c 1048576 > "$work/disk0.img"
# A drive of its own on the USB bridge: QEMU locks an image that a drive opens.
cp "$work/image.iso" "$work/image2.iso"
cp "$work/image.iso" "$work/image3.iso"
# QEMU's drives report the image's one data track at 00:02:00 and the lead-out after its
# last 2048-byte sector.
lead_out=$(($(stat -c %s "$work/image.iso") / 2048 + 150))

virtio_disks="-device virtio-scsi-pci,id=scsi0"
for disk in 0 1 2; do
    virtio_disks="$virtio_disks -drive if=none,id=d$disk,file=$work/disk$disk.img,format=raw"
    virtio_disks="$virtio_disks -device scsi-hd,drive=d$disk,bus=scsi0.0,scsi-id=$disk,lun=0"
done
disc="-drive if=none,id=cd,file=$work/image.iso,format=raw,media=cdrom,readonly=on"
virtio_cd="-device scsi-cd,drive=cd,bus=scsi0.0,scsi-id=3,lun=0"

# Sets devices, user, qemu_args, runs, insert, the runner's exit status in every run (status, or
# status_i for run i)
# and, for each run i, the expected boxes (expected_i) and the lines expected among the trace
# lines on standard error (trace_i) of one scenario; probe, for the destructive-command probe;
# nosg, to boot without the sg driver.
describe() {
    user=user
    status=0
    status_1= status_2= status_3=
    runs=1
    insert=0
    trace_1=
    probe=
    nosg=0
    compare=0
    names=0
    case $1 in
        virtio_disc)
            devices=4
            qemu_args="$virtio_disks $disc $virtio_cd"
            expected_1="Text1: Host Adapter: 0     Device ID: 3
Text2: TOC:  150 $lead_out
Text3: $os_version
Text4: yes
Text5: QEMU    
Text6: QEMU CD-ROM     
Text7: 2.5+
Text8: yes
Text9: No CD-TEXT available on this disc..."
            # QEMU's SCSI drive refuses READ TOC format 5: invalid field in CDB.
            trace_1="CD-Text: $refused
Kernel address 2:0:3:0 (host:channel:target:LUN)"
            ;;
        atapi_disc)
            devices=1
            qemu_args="$disc -device ide-cd,drive=cd,bus=ide.1,unit=0"
            # QEMU's IDE drive takes the TOC format from the top bits of CDB byte 9, the older
            # place for it, so it answers format 5 with the plain TOC, in which no pack is
            # usable: a reply without a single CD-TEXT pack is no CD-TEXT.
            expected_1="Text1: Host Adapter: 0     Device ID: 0
Text2: TOC:  150 $lead_out
Text3: $os_version
Text4: yes
Text5: QEMU    
Text6: QEMU DVD-ROM    
Text7: 2.5+
Text8: yes
Text9: No CD-TEXT available on this disc..."
            ;;
        empty_tray)
            devices=4
            qemu_args="$virtio_disks -drive if=none,id=cd,media=cdrom $virtio_cd"
            status=5
            trace_1="CD-Text: error in IO $no_medium, 1 attempt"
            expected_1="Text1: Host Adapter: 0     Device ID: 3
Text2: TOC: error in IO, $no_medium
Text3: $os_version
Text4: yes
Text5: QEMU    
Text6: QEMU CD-ROM     
Text7: 2.5+
Text8: yes
Text9: No CD-TEXT available on this disc..."
            ;;
        no_cdrom)
            devices=3
            status=4
            qemu_args=$virtio_disks
            expected_1="Text1: No CD-ROM device found
Text2: Text2
Text3: $os_version
Text4: yes
Text5: Text5
Text6: Text6
Text7: Text7
Text8: Text8
Text9: Text9"
            ;;
        no_permission)
            devices=4
            user=guest
            status=5
            qemu_args="$virtio_disks $disc $virtio_cd"
            # In the box as in the trace: the node, and how to be let in.
            trace_1="ReadTOC: error in IO $no_permission, 1 attempt"
            expected_1="Text1: Host Adapter: 0     Device ID: 3
Text2: TOC: error in IO, $no_permission
Text3: $os_version
Text4: yes
Text5: 
Text6: 
Text7: 
Text8: unknown
Text9: No CD-TEXT available on this disc..."
            ;;
        destructive_commands)
            # As root, whom the kernel lets send anything: the probe's writing, formatting and
            # ejecting commands, and every opcode that may not reach a disk or a CD, sent to the
            # first disk and to the CD, must all be refused, and the runner afterwards still
            # reads the disc in its closed tray.
            devices=4
            user=root
            probe=0:0:0,0:3:5
            qemu_args="$virtio_disks $disc $virtio_cd"
            expected_1="Text1: Host Adapter: 0     Device ID: 3
Text2: TOC:  150 $lead_out
Text3: $os_version
Text4: yes
Text5: QEMU    
Text6: QEMU CD-ROM     
Text7: 2.5+
Text8: yes
Text9: No CD-TEXT available on this disc..."
            ;;
        more_drives)
            # virtio-scsi (host 2): a disk at target 0, a drive at target 1 that gets its disc
            # after boot, a drive at target 9. A USB bridge (host 3, usb-storage): a disk at LUN
            # 0, a drive at LUN 1. The runs read them in that order.
            devices=5
            runs=3
            insert=1
            qemu_args="-device virtio-scsi-pci,id=scsi0
                -drive if=none,id=d0,file=$work/disk1.img,format=raw
                -device scsi-hd,drive=d0,bus=scsi0.0,scsi-id=0,lun=0
                -drive if=none,id=late,media=cdrom
                -device scsi-cd,drive=late,bus=scsi0.0,scsi-id=1,lun=0,product=LATE_DISC_CD
                -drive if=none,id=cd9,file=$work/image.iso,format=raw,media=cdrom,readonly=on
                -device scsi-cd,drive=cd9,bus=scsi0.0,scsi-id=9,lun=0,product=TARGET_9_CD
                -device qemu-xhci,id=xhci -device usb-bot,id=bot,bus=xhci.0
                -drive if=none,id=ud,file=$work/disk2.img,format=raw
                -device scsi-hd,drive=ud,bus=bot.0,scsi-id=0,lun=0
                -drive if=none,id=ucd,file=$work/image2.iso,format=raw,media=cdrom,readonly=on
                -device scsi-cd,drive=ucd,bus=bot.0,scsi-id=0,lun=1,product=USB_LUN_1_CD"
            # The disc put in after boot: the drive answers two unit attentions (no medium,
            # then medium changed) before the TOC, all inside the first press.
            expected_1=$(qemu_boxes 0 1 LATE_DISC_CD)
            trace_1="CDROM  HA:0  ID:1  LU:0
Kernel address 2:0:1:0 (host:channel:target:LUN)
Other CD-ROM drives: HA:0 ID:2 (2:0:9:0), HA:1 ID:1 (3:0:0:1)
CD-Text: $refused"
            # Target 9 takes the lowest free target once the drive at target 1 is gone.
            expected_2=$(qemu_boxes 0 1 TARGET_9_CD)
            trace_2="Kernel address 2:0:9:0 (host:channel:target:LUN)
Other CD-ROM drives: HA:1 ID:1 (3:0:0:1)"
            expected_3=$(qemu_boxes 1 1 USB_LUN_1_CD)
            trace_3="Kernel address 3:0:0:1 (host:channel:target:LUN)"
            ;;
        no_sg_driver)
            # Without the sg driver a drive has only its sr node: an empty tray's must still
            # open, and the disc in the other drive reads through it.
            devices=2
            runs=2
            nosg=1
            status_1=5
            qemu_args="-device virtio-scsi-pci,id=scsi0
                -drive if=none,id=empty,media=cdrom
                -device scsi-cd,drive=empty,bus=scsi0.0,scsi-id=1,lun=0
                $disc $virtio_cd"
            trace_1="CD-Text: error in IO $no_medium, 1 attempt
Kernel address 2:0:1:0 (host:channel:target:LUN)"
            expected_1="Text1: Host Adapter: 0     Device ID: 1
Text2: TOC: error in IO, $no_medium
Text3: $os_version
Text4: yes
Text5: QEMU    
Text6: QEMU CD-ROM     
Text7: 2.5+
Text8: yes
Text9: No CD-TEXT available on this disc..."
            expected_2=$(qemu_boxes 0 3 "QEMU CD-ROM")
            trace_2="Kernel address 2:0:3:0 (host:channel:target:LUN)
CD-Text: $refused"
            ;;
        device_names)
            # The report by every node of a virtio-scsi and an ATAPI drive with a disc and of an
            # empty virtio-scsi drive, behind three disks whose generic nodes name no CD-ROM
            # drive, and by /dev/cdrom; and the list of all three.
            devices=6
            runs=0
            names=1
            qemu_args="$virtio_disks $disc $virtio_cd
                -drive if=none,id=empty,media=cdrom
                -device scsi-cd,drive=empty,bus=scsi0.0,scsi-id=4,lun=0
                -drive if=none,id=icd,file=$work/image2.iso,format=raw,media=cdrom,readonly=on
                -device ide-cd,drive=icd,bus=ide.1,unit=0"
            ;;
        report_vs_cd_info)
            # The report and cd-info on a virtio-scsi, an ATAPI and a USB drive in one boot,
            # compared field by field, the report exiting 0 on their healthy discs; then both
            # timed on the first drive.
            devices=3
            runs=0
            compare=1
            qemu_args="$disc -device ide-cd,drive=cd,bus=ide.1,unit=0
                -device virtio-scsi-pci,id=scsi0
                -drive if=none,id=vcd,file=$work/image3.iso,format=raw,media=cdrom,readonly=on
                -device scsi-cd,drive=vcd,bus=scsi0.0,scsi-id=3,lun=0
                -device qemu-xhci,id=xhci -device usb-bot,id=bot,bus=xhci.0
                -drive if=none,id=ucd,file=$work/image2.iso,format=raw,media=cdrom,readonly=on
                -device scsi-cd,drive=ucd,bus=bot.0,scsi-id=0,lun=0"
            ;;
        *)
            echo "unknown scenario $1" >&2
            return 1
            ;;
    esac
}

# What the destructive-command probe must print: every command refused with SS_INVALID_SRB, the
# first refusal named on standard error.
# The sweep of the other opcodes names none: 8 of the 256 may reach a disk, 17 a CD.
probe_expected="WRITE(10) 0:0 E0
FORMAT UNIT 0:0 E0
START STOP UNIT 0:0 E0
0:0 type 0: 248 of 248 refused
WRITE(10) 0:3 E0
FORMAT UNIT 0:3 E0
START STOP UNIT 0:3 E0
0:3 type 5: 239 of 239 refused"
refusal_line='ASPIshim: refused SCSI command 2Ah to /dev/sg0 (adapter 0, target 0, LUN 0): only read-only commands reach a real device'

refused="error in IO CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=5 Sense Code=24 Qualifier=0 (Illegal Request: Invalid field in cdb), 1 attempt"
no_medium="CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=2 Sense Code=3A Qualifier=0 (Not Ready: Medium not present)"
no_permission="CmdStatus=4 HaStat=21 TargetStat=0 Sense Key=0 Sense Code=0 Qualifier=0 (no permission to open /dev/sg3: add your user to group cdrom and log in again)"

# The boxes of a QEMU SCSI drive with a disc: adapter, target, product (padded to 16 bytes).
qemu_boxes() {
    printf '%s\n' "Text1: Host Adapter: $1     Device ID: $2" "Text2: TOC:  150 $lead_out" \
        "Text3: $os_version" "Text4: yes" "Text5: QEMU    " "Text6: $(printf '%-16s' "$3")" "Text7: 2.5+" \
        "Text8: yes" "Text9: No CD-TEXT available on this disc..."
}

permission_line='ASPIshim: no permission to open /dev/sg3; add yourself to group cdrom, which owns it (sudo usermod -aG cdrom $USER), then log in again'

# The list names every CD-ROM drive sysfs shows, with its kernel address and both nodes, and
# whether a disc is in it; the report by a drive's node or a link to one names that drive (whose
# read of the empty one fails); a disk's node names none. One line a fault.
# The empty drive: the IDE hosts come first, so virtio-scsi is host 2.
empty_drive=2:0:4:0
check_names() {
    status=0
    drives=$(grep -c '^==== cdrom ' "$1")
    [ "$drives" -gt 0 ] || { echo "no CD-ROM drive in sysfs"; status=1; }
    grep -qx '==== list exit 0' "$1" || { echo "the list did not exit 0"; status=1; }
    sed -n '/^==== list exit/,/^==== list end$/p' "$1" | sed '1d;$d' > "$work/list"
    [ "$(grep -c '^Drive ' "$work/list")" -eq "$drives" ] ||
        { echo "the list has not one line for each of the $drives drives"; status=1; }
    while read -r _ _ address block generic; do
        disc="disc in"
        [ "$address" != "$empty_drive" ] || disc="no disc"
        grep -q "  kernel $address  nodes $block $generic  .*  $disc\$" "$work/list" ||
            { echo "the list names no drive $address with $block $generic, $disc"; status=1; }
    done <<EOF_CDROMS
$(grep '^==== cdrom ' "$1")
EOF_CDROMS
    grep '^==== device .* exit ' "$1" > "$work/devices"
    [ "$(grep -c ' /dev/cdrom .* 5 exit ' "$work/devices")" -eq 1 ] ||
        { echo "/dev/cdrom was not reported as a CD-ROM drive's link"; status=1; }
    while read -r _ _ node real address type _ exit_status; do
        awk -v n="$node" '$1 == "====" && $2 == "device" { on = $3 == n; next }
            /^==== device end$/ { on = 0 } on' "$1" > "$work/device"
        if [ "$type" = 5 ]; then
            expected=0
            [ "$address" != "$empty_drive" ] || expected=5
            [ "$exit_status" = "$expected" ] ||
                { echo "$node: exit $exit_status, not $expected"; status=1; }
            grep -qx "  Kernel address: $address (host:channel:target:LUN)" "$work/device" ||
                { echo "$node: not the drive at $address"; status=1; }
            grep -q "^  Device nodes: .*$real" "$work/device" ||
                { echo "$node: the nodes named are not $real's"; status=1; }
        else
            [ "$exit_status" = 4 ] || { echo "$node: exit $exit_status, not 4"; status=1; }
            grep -q "^tocinfo-report: no CD-ROM device found at $node: character device .* is the node of no CD-ROM drive$" \
                "$work/device" || { echo "$node: not refused as no CD-ROM drive's node"; status=1; }
        fi
    done < "$work/devices"
    grep -qx '==== guest exit 5' "$1" || { echo "outside group cdrom: not exit 5"; status=1; }
    grep -q 'no permission to open /dev/sg[0-9]*: add your user to group cdrom and log in again' "$1" ||
        { echo "outside group cdrom: no words naming the node and the group"; status=1; }
    return $status
}

failures=0
for scenario in $scenarios; do
    describe "$scenario" || exit 1
    log=$work/$scenario.log
    : > "$log"
    disks_before=$(cat "$work"/disk*.img | cksum)
    control="-monitor none"
    helpers=
    if [ "$insert" -eq 1 ]; then
        # The monitor and a second serial port through FIFOs: when the guest asks, the disc
        # goes in, then the guest is told so.
        for fifo in mon.in mon.out ctl.in ctl.out; do
            rm -f "$work/$fifo"
            mkfifo "$work/$fifo"
        done
        control="-monitor pipe:$work/mon -serial pipe:$work/ctl"
        (
            until grep -q '==== insert the disc' "$log"; do
                sleep 0.2
            done
            printf 'change late %s raw read-only\n' "$work/image.iso" > "$work/mon.in"
            sleep 2
            printf 'inserted\n' > "$work/ctl.in"
        ) > /dev/null 2>&1 &
        helpers=$!
        cat "$work/mon.out" > /dev/null 2>&1 &
        helpers="$helpers $!"
        cat "$work/ctl.out" > /dev/null 2>&1 &
        helpers="$helpers $!"
    fi
    started=$(date +%s)
    # The image unpacks into memory: a sanitizer build of the programs, the report and cd-info
    # with their libraries need more than half of 512 MiB.
    # shellcheck disable=SC2086 # control and qemu_args are words on purpose
    timeout 240 qemu-system-x86_64 -machine pc,accel=tcg -m 1536 -smp 1 -nodefaults -nographic \
        -no-reboot -serial "file:$log" $control -kernel "$kernel" \
        -initrd "$initramfs" \
        -append "console=ttyS0 quiet loglevel=1 panic=-1 tocinfo.devices=$devices tocinfo.user=$user tocinfo.runs=$runs tocinfo.insert=$insert tocinfo.nosg=$nosg tocinfo.compare=$compare tocinfo.names=$names${probe:+ tocinfo.probe=$probe}" \
        $qemu_args < /dev/null
    qemu_status=$?
    # The helpers of this boot, by their process ids; they have usually ended with QEMU.
    for helper in $helpers; do
        kill "$helper" 2> /dev/null
        wait "$helper" 2> /dev/null
    done
    echo "$scenario: boot took $(($(date +%s) - started)) s"
    tr -d '\r' < "$log" > "$log.txt"

    problems=
    [ "$qemu_status" -eq 0 ] || problems="$problems qemu exited with $qemu_status;"
    statuses=""
    i=1
    while [ "$i" -le "$runs" ]; do
        statuses="$statuses$(eval "echo \${status_$i:-$status}")
"
        i=$((i + 1))
    done
    [ "$(sed -n 's/^==== tocinfo exit //p' "$log.txt")" = "$(printf '%s' "$statuses")" ] ||
        problems="$problems the runner's exit statuses were not: $(echo $statuses);"
    : > "$work/diff"
    run=1
    while [ "$run" -le "$runs" ]; do
        awk -v n="$run" '/^==== tocinfo stdout$/ { k++; on = k == n; next }
            /^==== tocinfo stderr$/ { on = 0 } on' "$log.txt" > "$work/stdout"
        awk -v n="$run" '/^==== tocinfo stderr$/ { k++; on = k == n; next }
            /^==== tocinfo exit/ { on = 0 } on' "$log.txt" > "$work/stderr"
        eval "expected=\$expected_$run trace=\${trace_$run:-}"
        printf '%s\n' "$expected" > "$work/expected"
        diff -u "$work/expected" "$work/stdout" >> "$work/diff" ||
            problems="$problems boxes of run $run differ;"
        permission_count=$(grep -cFx "$permission_line" "$work/stderr")
        case $scenario in
            no_permission) [ "$permission_count" -eq 1 ] ||
                problems="$problems the permission line came $permission_count times, not once;" ;;
            *) [ "$permission_count" -eq 0 ] || problems="$problems a permission line came;" ;;
        esac
        if [ -n "$trace" ]; then
            printf '%s\n' "$trace" > "$work/trace"
            while IFS= read -r line; do
                grep -qFx "$line" "$work/stderr" ||
                    problems="$problems no trace line \"$line\" in run $run;"
            done < "$work/trace"
        fi
        ! grep -q 'ASPIshim: refused' "$work/stderr" ||
            problems="$problems run $run was refused;"
        run=$((run + 1))
    done
    if [ "$compare" -eq 1 ]; then
        grep -qx '==== report exit 0' "$log.txt" ||
            problems="$problems the report did not exit 0;"
        python3 "$here/compare_cd_info.py" "$log.txt" > "$work/compare" 2>&1 ||
            problems="$problems the report and cd-info differ;"
        python3 "$here/check_gaps_report.py" "$log.txt" >> "$work/compare" 2>&1 ||
            problems="$problems the gap search was not refused as not supported;"
        cat "$work/compare"
        cat "$work/compare" >> "$work/diff"
    fi
    if [ "$names" -eq 1 ]; then
        check_names "$log.txt" > "$work/names" 2>&1 || problems="$problems a drive's names were wrong;"
        cat "$work/names" >> "$work/diff"
    fi
    if [ "$nosg" -eq 1 ]; then
        grep -qx '==== generic nodes 0' "$log.txt" || problems="$problems the sg driver made nodes;"
    fi
    # ---- destructive-command probe
    if [ -n "$probe" ]; then
        sed -n '/^==== probe stdout$/,/^==== probe stderr$/p' "$log.txt" | sed '1d;$d' \
            > "$work/probe.out"
        sed -n '/^==== probe stderr$/,/^==== probe end$/p' "$log.txt" | sed '1d;$d' \
            > "$work/probe.err"
        printf '%s\n' "$probe_expected" | diff -u - "$work/probe.out" >> "$work/diff" ||
            problems="$problems the probe's commands were not all refused;"
        refusal_count=$(grep -cFx "$refusal_line" "$work/probe.err")
        [ "$refusal_count" -eq 1 ] ||
            problems="$problems the refusal line came $refusal_count times, not once;"
        [ "$(cat "$work"/disk*.img | cksum)" = "$disks_before" ] ||
            problems="$problems a disk image changed;"
    fi
    # ---- end of the probe
    if [ -n "$problems" ]; then
        failures=$((failures + 1))
        echo "FAIL $scenario:$problems"
        cat "$work/diff"
        echo "--- serial console:"
        cat "$log.txt"
    else
        echo "ok $scenario"
    fi
done
[ "$failures" -eq 0 ]
