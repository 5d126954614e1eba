#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares, field by field, what tocinfo-report --json and cd-info read from the same drives in
one boot: vendor, product, revision, each track's number, start, type and control bits, the
lead-out, where the last session starts, the media type and the drive's abilities where cd-info
reads them; and the report's exit status, 0 on drives with a healthy disc. Prints every
difference and exits 1 if there is one; prints the timing of both on the first drive, which is
a figure, not a condition.
  compare_cd_info.py SERIAL_LOG"""
import json
import re
import sys

# A track: number, MSF, LSN, type, then for every track "Green?" and "Copy?", and for an audio
# track its channels and pre-emphasis.
TRACK = re.compile(r"^\s*(\d+): (\d\d):(\d\d):(\d\d)\s+(\d+)\s+(audio|data|leadout)\b"
                   r"(?:\s+(?:true|false)\s+(yes|no)(?:\s+([24])\s+(yes|no))?)?")
LAST_SESSION = re.compile(r"^Last CD Session LSN: (\d+)$")
ABILITY = re.compile(r"^\s*Can (read|write) (.+?)\s+: (Yes|No)$")
# cd-info's words for the abilities the report names too, as the report names them.
ABILITIES = {
    ("read", "Mode 2 Form 1"): ("reads", "mode 2 form 1"),
    ("read", "Mode 2 Form 2"): ("reads", "mode 2 form 2"),
    ("read", "C2 Errors"): ("reads", "C2 pointers"),
    ("read", "IRSC"): ("reads", "ISRC"),
    ("read", "Media Channel Number (or UPC)"): ("reads", "UPC"),
    ("read", "CD-DA"): ("reads", "CD-DA"),
    ("read", "CD-R"): ("reads", "CD-R"),
    ("read", "CD-RW"): ("reads", "CD-RW"),
    ("read", "DVD-ROM"): ("reads", "DVD-ROM"),
    ("read", "multiple sessions (e.g. PhotoCD)"): ("reads", "multi-session"),
    ("write", "CD-RW"): ("writes", "CD-RW"),
    ("write", "DVD-R"): ("writes", "DVD-R"),
    ("write", "DVD-RAM"): ("writes", "DVD-RAM"),
}
FIELD = re.compile(r"^(Vendor|Model|Revision)\s*:\s?(.*)$")
DISC_MODE = re.compile(r"^Disc mode is listed as: (.*)$")
LEAD_IN = 150


def section(lines, start, end):
    """The lines after the one equal to `start` up to the one matching `end`."""
    out = None
    for line in lines:
        if out is None:
            if line == start:
                out = []
        elif re.match(end, line):
            return out
        else:
            out.append(line)
    return out


def cd_info_blocks(lines):
    blocks = {}
    current = None
    for line in lines:
        header = re.match(r"^==== cd-info (\S+) (\S+) exit (\d+)$", line)
        if header:
            current = {"node": header.group(2), "exit": int(header.group(3)), "lines": []}
            blocks[header.group(1)] = current
        elif line == "==== cd-info end":
            current = None
        elif current is not None:
            current["lines"].append(line)
    return blocks


def read_cd_info(block):
    fields = {"tracks": [], "controls": [], "leadOut": None, "discMode": None,
              "lastSession": None, "abilities": {}}
    for line in block["lines"]:
        if match := ABILITY.match(line):
            fields["abilities"][(match.group(1), match.group(2))] = match.group(3) == "Yes"
        elif match := LAST_SESSION.match(line):
            fields["lastSession"] = int(match.group(1)) + LEAD_IN
        elif match := FIELD.match(line):
            fields[match.group(1)] = match.group(2).strip()
        elif match := DISC_MODE.match(line):
            fields["discMode"] = match.group(1).strip()
        elif match := TRACK.match(line):
            number, lsn, kind = int(match.group(1)), int(match.group(5)), match.group(6)
            if kind == "leadout":
                fields["leadOut"] = lsn + LEAD_IN
            else:
                fields["tracks"].append((number, lsn + LEAD_IN, kind))
                copy, channels, emphasis = match.group(7), match.group(8), match.group(9)
                fields["controls"].append((
                    number, None if copy is None else copy == "yes",
                    None if channels is None else channels == "4",
                    None if emphasis is None else emphasis == "yes"))
    return fields


def media_family(name):
    for family in ("CD", "DVD", "BD", "HD DVD"):
        if name and name.upper().startswith(family):
            return family
    return None


def compare(address, drive, theirs):
    differences = []

    def differ(field, ours, cd_info):
        if ours != cd_info:
            differences.append(f"{address} {field}: tocinfo-report {ours!r}, cd-info {cd_info!r}")

    differ("vendor", drive["vendor"], theirs.get("Vendor"))
    differ("product", drive["product"], theirs.get("Model"))
    differ("revision", drive["revision"], theirs.get("Revision"))
    disc = drive["disc"]
    if disc is None:
        differences.append(f"{address}: tocinfo-report read no disc")
        return differences
    ours = [(t["number"], t["start"], t["type"]) for t in disc["tracks"]]
    differ("tracks (number, start, type)", ours, theirs["tracks"])
    differ("lead-out", disc["leadOut"], theirs["leadOut"])
    differ("media type", media_family(drive["profile"]), media_family(theirs["discMode"]))
    # What cd-info does not print for a track (a data track's channels) is not compared.
    controls = []
    for track, (number, copy, four, emphasis) in zip(disc["tracks"], theirs["controls"]):
        controls.append((number, track["copyPermitted"] if copy is not None else None,
                         track["fourChannel"] if four is not None else None,
                         track["preEmphasis"] if emphasis is not None else None))
    differ("control bits (number, copy, four channels, pre-emphasis)", controls,
           theirs["controls"])
    last = max((t["session"] for t in disc["tracks"] if t["session"] is not None), default=None)
    if disc["sessions"] is None or last is None:
        differences.append(f"{address}: tocinfo-report read no sessions")
    elif theirs["lastSession"] is not None:
        start = min(t["start"] for t in disc["tracks"] if t["session"] == last)
        differ("start of the last session", start, theirs["lastSession"])
    for (verb, words), (key, name) in ABILITIES.items():
        if (verb, words) in theirs["abilities"] and drive[key] is not None:
            differ(f"can {verb} {words}", name in drive[key], theirs["abilities"][(verb, words)])
    return differences


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as file:
        lines = file.read().splitlines()
    report = section(lines, "==== report stdout", r"^==== report stderr$")
    if report is None:
        print("no report in the log")
        return 1
    document = json.loads("\n".join(report))
    differences = []
    exit_line = next((l for l in lines if l.startswith("==== report exit ")), "")
    if exit_line != "==== report exit 0":
        differences.append(f"the report did not exit 0 on healthy discs: {exit_line!r}")
    by_address = {d["kernelAddress"]: d for d in document["drives"]}
    blocks = cd_info_blocks(lines)
    if not blocks:
        differences.append("no cd-info output in the log")
    for address, block in sorted(blocks.items()):
        if address not in by_address:
            differences.append(f"{address} ({block['node']}): not in the report")
            continue
        theirs = read_cd_info(block)
        differences += compare(address, by_address[address], theirs)
        print(f"{address} {block['node']}: {by_address[address]['product']}, "
              f"{len(theirs['tracks'])} tracks, lead-out {theirs['leadOut']}, "
              f"media {by_address[address]['profile']} / {theirs['discMode']}, "
              f"{len(theirs['abilities'])} abilities, last session at {theirs['lastSession']}")
    if len(by_address) != len(blocks):
        differences.append(f"the report has {len(by_address)} drives, cd-info read {len(blocks)}")
    timing = section(lines, next((l for l in lines if l.startswith("==== timing ")), ""),
                     r"^==== timing end$")
    figures = dict(line.split(" ", 1) for line in timing or [] if line[:2] in ("a ", "b "))
    if "a" in figures and "b" in figures:
        report_ms, cd_info_ms = (float(figures[k].split()[0]) for k in ("a", "b"))
        print(f"timing, medians of 10 interleaved runs: tocinfo-report {figures['a']} ms "
              f"(median min max), cd-info {figures['b']} ms; ratio {report_ms / cd_info_ms:.3f}")
    else:
        print("no timing in the log")
    for difference in differences:
        print("DIFFERENCE", difference)
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
