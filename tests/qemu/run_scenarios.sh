#!/bin/sh
# Boots a Linux kernel in QEMU (TCG, no KVM, no root on the host) once per scenario, with an
# initramfs that runs the headless runner on the real backend of the layer library, and checks
# the nine boxes it prints on the serial port, and what it says on standard error.
# On this machine (TCG, one virtual CPU) a boot takes 11 to 20 seconds, all six about 85.
# usage: run_scenarios.sh PROGRAM_DIR [SCENARIO...]
# Exits 77 when qemu, a kernel with its modules, a static busybox, xorriso or the runner is
# missing.
set -u

program_dir=$1
shift
here=$(cd "$(dirname "$0")" && pwd)
scenarios=${*:-virtio_disc atapi_disc empty_tray no_cdrom no_permission destructive_commands}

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
    fi
done
[ -n "$kernel" ] || skip "no readable /boot/vmlinuz-* with its modules"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$here/build_initramfs.sh" "$work/initramfs.gz" "$program_dir" "$module_dir" || exit 1
mkdir "$work/iso"
echo "a data track for the drive to report" > "$work/iso/readme.txt"
xorriso -as mkisofs -quiet -o "$work/image.iso" -V TOCINFO "$work/iso" 2> /dev/null || exit 1
for disk in 0 1 2; do
    truncate -s 1M "$work/disk$disk.img"
done
# Not zeros: a command that formatted, unmapped or wrote zeros to the disk would show.
yes "tocinfo disk 0" | head -c 1048576 > "$work/disk0.img"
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

# Sets devices, user, qemu_args, the expected boxes and a line expected among the trace lines
# on standard error of one scenario; probe, for the destructive-command probe.
describe() {
    user=user
    trace_line=
    probe=
    case $1 in
        virtio_disc)
            devices=4
            qemu_args="$virtio_disks $disc $virtio_cd"
            expected="Text1: Host Adapter: 0     Device ID: 3
Text2: TOC:  150 $lead_out
Text3: Text3
Text4: yes
Text5: QEMU    
Text6: QEMU CD-ROM     
Text7: 2.5+
Text8: yes
Text9: No CD-TEXT available on this disc..."
            # QEMU's SCSI drive refuses READ TOC format 5: invalid field in CDB.
            trace_line="CD-Text: error in IO CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=5 Sense Code=24"
            ;;
        atapi_disc)
            devices=1
            qemu_args="$disc -device ide-cd,drive=cd,bus=ide.1,unit=0"
            # QEMU's IDE drive takes the TOC format from the top bits of CDB byte 9, the older
            # place for it, so it answers format 5 with the plain TOC, in which no pack is
            # usable: a reply without a single CD-TEXT pack is no CD-TEXT.
            expected="Text1: Host Adapter: 0     Device ID: 0
Text2: TOC:  150 $lead_out
Text3: Text3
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
            trace_line="CD-Text: error in IO CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=2 Sense Code=3A"
            expected="Text1: Host Adapter: 0     Device ID: 3
Text2: TOC: error in IO, CmdStatus=4 HaStat=0 TargetStat=2 Sense Key=2 Sense Code=3A
Text3: Text3
Text4: yes
Text5: QEMU    
Text6: QEMU CD-ROM     
Text7: 2.5+
Text8: yes
Text9: No CD-TEXT available on this disc..."
            ;;
        no_cdrom)
            devices=3
            qemu_args=$virtio_disks
            expected="Text1: No CD-ROM device found
Text2: Text2
Text3: Text3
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
            qemu_args="$virtio_disks $disc $virtio_cd"
            expected="Text1: Host Adapter: 0     Device ID: 3
Text2: TOC: error in IO, CmdStatus=4 HaStat=11 TargetStat=0 Sense Key=0 Sense Code=0
Text3: Text3
Text4: yes
Text5: 
Text6: 
Text7: 
Text8: unknown
Text9: No CD-TEXT available on this disc..."
            ;;
        destructive_commands)
            # As root, whom the kernel lets send anything: the probe's writing, formatting and
            # ejecting commands to the first disk and to the CD must all be refused, and the
            # runner afterwards still reads the disc in its closed tray.
            devices=4
            user=root
            probe=0:0,0:3
            qemu_args="$virtio_disks $disc $virtio_cd"
            expected="Text1: Host Adapter: 0     Device ID: 3
Text2: TOC:  150 $lead_out
Text3: Text3
Text4: yes
Text5: QEMU    
Text6: QEMU CD-ROM     
Text7: 2.5+
Text8: yes
Text9: No CD-TEXT available on this disc..."
            ;;
        *)
            echo "unknown scenario $1" >&2
            return 1
            ;;
    esac
}

# What the destructive-command probe must print: every command refused with SS_INVALID_SRB, the
# first refusal named on standard error.
probe_expected="WRITE(10) 0:0 E0
FORMAT UNIT 0:0 E0
START STOP UNIT 0:0 E0
WRITE(10) 0:3 E0
FORMAT UNIT 0:3 E0
START STOP UNIT 0:3 E0"
refusal_line='ASPIshim: refused SCSI command 2Ah to /dev/sg0 (adapter 0, target 0, LUN 0): only read-only commands reach a real device'

permission_line='ASPIshim: no permission to open /dev/sg3; add yourself to group cdrom, which owns it (sudo usermod -aG cdrom $USER), then log in again'

failures=0
for scenario in $scenarios; do
    describe "$scenario" || exit 1
    log=$work/$scenario.log
    disks_before=$(cat "$work"/disk*.img | cksum)
    started=$(date +%s)
    # shellcheck disable=SC2086 # qemu_args are words on purpose
    timeout 240 qemu-system-x86_64 -machine pc,accel=tcg -m 512 -smp 1 -nodefaults -nographic \
        -monitor none -no-reboot -serial "file:$log" -kernel "$kernel" \
        -initrd "$work/initramfs.gz" \
        -append "console=ttyS0 quiet loglevel=1 panic=-1 tocinfo.devices=$devices tocinfo.user=$user${probe:+ tocinfo.probe=$probe}" \
        $qemu_args < /dev/null
    qemu_status=$?
    echo "$scenario: boot took $(($(date +%s) - started)) s"
    tr -d '\r' < "$log" > "$log.txt"
    sed -n '/^==== tocinfo stdout$/,/^==== tocinfo stderr$/p' "$log.txt" | sed '1d;$d' \
        > "$work/stdout"
    sed -n '/^==== tocinfo stderr$/,/^==== tocinfo exit/p' "$log.txt" | sed '1d;$d' \
        > "$work/stderr"
    printf '%s\n' "$expected" > "$work/expected"

    problems=
    [ "$qemu_status" -eq 0 ] || problems="$problems qemu exited with $qemu_status;"
    grep -qx '==== tocinfo exit 0' "$log.txt" || problems="$problems the runner did not exit 0;"
    diff -u "$work/expected" "$work/stdout" > "$work/diff" || problems="$problems boxes differ;"
    permission_count=$(grep -cFx "$permission_line" "$work/stderr")
    case $scenario in
        no_permission) [ "$permission_count" -eq 1 ] ||
            problems="$problems the permission line came $permission_count times, not once;" ;;
        *) [ "$permission_count" -eq 0 ] || problems="$problems a permission line came;" ;;
    esac
    if [ -n "$trace_line" ] && ! grep -qFx "$trace_line" "$work/stderr"; then
        problems="$problems no trace line \"$trace_line\";"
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
    ! grep -q 'ASPIshim: refused' "$work/stderr" || problems="$problems the runner was refused;"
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
