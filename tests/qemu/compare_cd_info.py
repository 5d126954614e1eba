#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Compares, field by field, what tocinfo-report --json and cd-info read from the same drives in
one boot: vendor, product, revision, each track's number, start and type, the lead-out and the
media type. Prints every difference and exits 1 if there is one; prints the timing of both on
the first drive, which is a figure, not a condition.
  compare_cd_info.py SERIAL_LOG"""
import json
import re
import sys

TRACK = re.compile(r"^\s*(\d+): (\d\d):(\d\d):(\d\d)\s+(\d+)\s+(audio|data|leadout)\b")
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
    fields = {"tracks": [], "leadOut": None, "discMode": None}
    for line in block["lines"]:
        if match := FIELD.match(line):
            fields[match.group(1)] = match.group(2).strip()
        elif match := DISC_MODE.match(line):
            fields["discMode"] = match.group(1).strip()
        elif match := TRACK.match(line):
            number, lsn, kind = int(match.group(1)), int(match.group(5)), match.group(6)
            if kind == "leadout":
                fields["leadOut"] = lsn + LEAD_IN
            else:
                fields["tracks"].append((number, lsn + LEAD_IN, kind))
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
    return differences


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as file:
        lines = file.read().splitlines()
    report = section(lines, "==== report stdout", r"^==== report stderr$")
    if report is None:
        print("no report in the log")
        return 1
    document = json.loads("\n".join(report))
    by_address = {d["kernelAddress"]: d for d in document["drives"]}
    blocks = cd_info_blocks(lines)
    differences = []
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
              f"media {by_address[address]['profile']} / {theirs['discMode']}")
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
