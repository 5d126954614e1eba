#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""tocinfo-report --json over small bus files, one a case: what a drive's quirks and a disc
without codes or CD-TEXT read as, and the exit status each gives.
  report_readings_test.py REPORT"""
import json
import os
import pathlib
import subprocess
import sys
import tempfile

DISC = {"tracks": [{"start": "00:02:00"}, {"start": "03:00:00"}], "leadOut": "06:00:00"}
# The plain TOC of DISC in MSF, as a drive that ignores the format asked for answers.
PLAIN_TOC = ("00 1A 01 02  00 10 01 00 00 00 02 00  00 10 02 00 00 03 00 00"
             "  00 10 AA 00 00 06 00 00")
# Page 2Ah of a drive that reads neither ISRC nor UPC.
NO_CODES_PAGE = "00 1C 00 00 00 00 00 00  2A 14" + " 00" * 20
LANGUAGES = [0x09, 0x08, 0x0A, 0x0F, 0x15, 0x1B, 0x69, 0x75]


def crc(pack):
    value = 0
    for byte in pack[:16]:
        value ^= byte << 8
        for _ in range(8):
            value = (value << 1 ^ 0x1021 if value & 0x8000 else value << 1) & 0xFFFF
    return value ^ 0xFFFF


def eight_blocks(damaged=None):
    """Packs only, as writers save them: eight blocks numbered from 0 each, a title pack
    (album and both tracks) and three size-information packs a block; `damaged` (block, pack)
    gets a wrong CRC."""
    packs = bytearray()
    for block in range(8):
        size = bytearray(36)
        size[1], size[2] = 1, 2
        size[4], size[19] = 1, 3  # one title pack, three size-information packs
        size[20:28] = bytes([3] * 8)
        size[28:36] = bytes(LANGUAGES)
        streams = [(0x80, f"A{block}\0T1\0T2\0".encode().ljust(12, b"\0"))]
        streams += [(0x8F, bytes(size[k:k + 12])) for k in (0, 12, 24)]
        for sequence, (kind, text) in enumerate(streams):
            pack = bytearray([kind, 0, sequence, block << 4]) + text
            value = crc(pack) ^ (0x0101 if (block, sequence) == damaged else 0)
            packs += pack + bytes([value >> 8, value & 0xFF])
    return packs


TRANSPORT_FAILURE = {"fail": {"haStat": "0x14", "targStat": 0}}
ILLEGAL_REQUEST = {"fail": {"senseKey": 5, "asc": "0x20"}}
TIMEOUT = {"fail": {"haStat": "0x0B", "targStat": 0}}

def titles(drive):
    return [(b["block"], b["languageCode"], b["album"]["title"],
             [t["title"] for t in b["tracks"]]) for b in drive["disc"]["cdText"]]


EIGHT = [(b, LANGUAGES[b], f"A{b}", ["T1", "T2"]) for b in range(8)]

CASES = [
    # name, the disc's keys beside DISC, commands, files, exit status, check of the drive
    ("eight blocks numbered per block", {"cdTextFile": "eight.cdt"}, {},
     {"eight.cdt": eight_blocks()}, 0, lambda d: titles(d) == EIGHT and d["errors"] == []),
    ("a pack with a bad CRC", {"cdTextFile": "eight.cdt"}, {},
     {"eight.cdt": eight_blocks(damaged=(2, 0))}, 5,
     lambda d: titles(d) == EIGHT[:2] + [(2, LANGUAGES[2], None, [None, None])] + EIGHT[3:] and
     [e["text"] for e in d["errors"]] == [
         "1 pack with a bad CRC left out",
         "block 2: pack 0 missing; the texts they held are null"]),
    ("no CD-TEXT and no codes", {}, {}, {}, 0,
     lambda d: d["disc"]["cdText"] == [] and d["disc"]["mcn"] is None and d["errors"] == []),
    ("the plain TOC for formats 1, 2 and 5", {},
     {"readFullToc": {"replyHex": "plain.hex"}, "readTocSessions": {"replyHex": "plain.hex"},
      "readCdText": {"replyHex": "plain.hex"}}, {"plain.hex": PLAIN_TOC}, 0,
     lambda d: d["disc"]["cdText"] is None and
     sorted((e["command"], e["refused"]) for e in d["errors"]) ==
     [("READ TOC format 1", True), ("READ TOC format 2", True), ("READ TOC format 5", True)]),
    ("READ SUB-CHANNEL failed by the link, the drive answering after", {},
     {"readSubChannelMcn": TRANSPORT_FAILURE}, {}, 0,
     lambda d: [(e["command"], e["refused"]) for e in d["errors"]] ==
     [("READ SUB-CHANNEL MCN", True)] and d["disc"]["tracks"][0]["isrc"] is None),
    ("READ SUB-CHANNEL failed by the link on a drive that reads no codes", {},
     {"readSubChannelIsrc": TRANSPORT_FAILURE, "modeSense": {"replyHex": "page.hex"}},
     {"page.hex": NO_CODES_PAGE}, 0,
     lambda d: [(e["command"], e["refused"]) for e in d["errors"]] ==
     [("READ SUB-CHANNEL ISRC track 1", True)] and "reports no ISRC reading" in d["errors"][0]["text"]),
    # A drive without the command would refuse each track's ISRC too: none is asked.
    ("READ SUB-CHANNEL refused", {},
     {"readSubChannelMcn": ILLEGAL_REQUEST, "readSubChannelIsrc": ILLEGAL_REQUEST}, {}, 0,
     lambda d: [(e["command"], e["refused"]) for e in d["errors"]] ==
     [("READ SUB-CHANNEL MCN", True)]),
    ("no ISRC asked of a data track",
     {"tracks": [{"start": "00:02:00"}, {"start": "03:00:00", "data": True}]},
     {"readSubChannelIsrc": TIMEOUT}, {}, 5,
     lambda d: [(e["command"], e["refused"]) for e in d["errors"]] ==
     [("READ SUB-CHANNEL ISRC track 1", False)]),
    ("READ SUB-CHANNEL timed out", {}, {"readSubChannelMcn": TIMEOUT}, {}, 5,
     lambda d: [(e["command"], e["refused"]) for e in d["errors"]] ==
     [("READ SUB-CHANNEL MCN", False)]),
    ("READ TOC format 5 failed", {}, {"readCdText": {"fail": {"senseKey": 3, "asc": "0x11"}}}, {}, 5,
     lambda d: d["disc"]["cdText"] is None and
     [(e["command"], e["refused"]) for e in d["errors"]] == [("READ TOC format 5", False)]),
]


def main():
    report = sys.argv[1]
    faults = []
    for name, disc, commands, files, status, check in CASES:
        with tempfile.TemporaryDirectory() as directory:
            for file, content in files.items():
                if isinstance(content, str):
                    content = (content + "\n").encode("ascii")
                pathlib.Path(directory, file).write_bytes(content)
            drive = {"vendor": "TOCINFO", "product": "READINGS", "revision": "1.0",
                     "disc": dict(DISC, **disc), "commands": commands}
            bus = pathlib.Path(directory, "bus.json")
            bus.write_text(json.dumps({"adapters": [{"devices": [
                {"target": 0, "type": 5, "drive": drive}]}]}), encoding="utf-8")
            run = subprocess.run([report, "--json"], env=dict(os.environ, ASPISHIM_BUS=str(bus)),
                                 capture_output=True, text=True, timeout=60, check=False)
        if run.returncode != status:
            faults.append(f"{name}: exit {run.returncode}, not {status}: {run.stderr.strip()}")
            continue
        drive = json.loads(run.stdout)["drives"][0]
        if not check(drive):
            faults.append(f"{name}: {json.dumps(drive['disc'])} {json.dumps(drive['errors'])}")
    for fault in faults:
        print("FAIL", fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
