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
TRANSPORT_FAILURE = {"fail": {"haStat": "0x14", "targStat": 0}}
TIMEOUT = {"fail": {"haStat": "0x0B", "targStat": 0}}

CASES = [
    # name, commands, hex files, exit status, check of the drive
    ("no CD-TEXT and no codes", {}, {}, 0,
     lambda d: d["disc"]["cdText"] == [] and d["disc"]["mcn"] is None and d["errors"] == []),
    ("the plain TOC for formats 1, 2 and 5",
     {"readFullToc": {"replyHex": "plain.hex"}, "readTocSessions": {"replyHex": "plain.hex"},
      "readCdText": {"replyHex": "plain.hex"}}, {"plain.hex": PLAIN_TOC}, 0,
     lambda d: d["disc"]["cdText"] is None and
     sorted((e["command"], e["refused"]) for e in d["errors"]) ==
     [("READ TOC format 1", True), ("READ TOC format 2", True), ("READ TOC format 5", True)]),
    ("READ SUB-CHANNEL failed by the link, the drive answering after",
     {"readSubChannelMcn": TRANSPORT_FAILURE}, {}, 0,
     lambda d: [(e["command"], e["refused"]) for e in d["errors"]] ==
     [("READ SUB-CHANNEL MCN", True)] and d["disc"]["tracks"][0]["isrc"] is None),
    ("READ SUB-CHANNEL failed by the link on a drive that reads no codes",
     {"readSubChannelIsrc": TRANSPORT_FAILURE, "modeSense": {"replyHex": "page.hex"}},
     {"page.hex": NO_CODES_PAGE}, 0,
     lambda d: [(e["command"], e["refused"]) for e in d["errors"]] ==
     [("READ SUB-CHANNEL ISRC track 1", True)] and "reports no ISRC reading" in d["errors"][0]["text"]),
    ("READ SUB-CHANNEL timed out", {"readSubChannelMcn": TIMEOUT}, {}, 5,
     lambda d: [(e["command"], e["refused"]) for e in d["errors"]] ==
     [("READ SUB-CHANNEL MCN", False)]),
    ("READ TOC format 5 failed", {"readCdText": {"fail": {"senseKey": 3, "asc": "0x11"}}}, {}, 5,
     lambda d: d["disc"]["cdText"] is None and
     [(e["command"], e["refused"]) for e in d["errors"]] == [("READ TOC format 5", False)]),
]


def main():
    report = sys.argv[1]
    faults = []
    for name, commands, files, status, check in CASES:
        with tempfile.TemporaryDirectory() as directory:
            for file, text in files.items():
                pathlib.Path(directory, file).write_text(text + "\n", encoding="ascii")
            drive = {"vendor": "TOCINFO", "product": "READINGS", "revision": "1.0",
                     "disc": DISC, "commands": commands}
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
