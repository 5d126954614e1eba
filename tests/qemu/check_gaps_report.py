#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Checks, in a boot's log, that tocinfo-report --gaps on QEMU's drives (which serve no audio)
says the gap search is not supported: READ CD refused for each drive with a disc, nothing
searched, and otherwise the same report with the same exit status as without --gaps."""
import json
import sys


def section(lines, begin, end):
    start = lines.index(begin) + 1
    return "\n".join(lines[start:lines.index(end, start)])


def main():
    with open(sys.argv[1], encoding="utf-8", errors="replace") as file:
        lines = [line.rstrip("\r\n") for line in file]
    plain = json.loads(section(lines, "==== report stdout", "==== report stderr"))
    gaps = json.loads(section(lines, "==== gaps report stdout",
                              next(l for l in lines if l.startswith("==== gaps report exit"))))
    faults = []
    plain_exit = next(l for l in lines if l.startswith("==== report exit"))
    gaps_exit = next(l for l in lines if l.startswith("==== gaps report exit"))
    if plain_exit.split()[-1] != gaps_exit.split()[-1]:
        faults.append(f"exit {gaps_exit.split()[-1]} with --gaps, {plain_exit.split()[-1]} without")
    for before, after in zip(plain["drives"], gaps["drives"]):
        where = f"drive {after['adapter']}:{after['target']}"
        if after["disc"] is None:
            continue
        read_cd = [e for e in after["errors"] if e["command"] == "READ CD"]
        if not read_cd or not all(e["refused"] for e in read_cd):
            faults.append(f"{where}: READ CD not refused: {read_cd}")
        if after["disc"]["gapSearch"] is not None:
            faults.append(f"{where}: a gap search ran: {after['disc']['gapSearch']}")
        others = [e for e in after["errors"] if e["command"] != "READ CD"]
        if [e["command"] for e in others] != [e["command"] for e in before["errors"]]:
            faults.append(f"{where}: other failures differ: {others} against {before['errors']}")
        for key in ("tracks", "leadOut", "firstTrack", "lastTrack"):
            strip = lambda tracks: [{k: v for k, v in t.items() if k not in ("pregap", "indexes")}
                                    for t in tracks] if key == "tracks" else tracks
            if strip(after["disc"][key]) != strip(before["disc"][key]):
                faults.append(f"{where}: {key} differs with --gaps")
    if len(plain["drives"]) != len(gaps["drives"]):
        faults.append("another number of drives with --gaps")
    for fault in faults:
        print("gaps:", fault)
    if not faults:
        print("gaps: READ CD not supported on every drive, the rest unchanged")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
