#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs tocinfo-report --json --all on every sample bus and validates each report against the
shipped JSON Schema. Each bus must give its own exit status; one on which nothing can be
reported (no layer, no drive) must give no JSON at all."""
import concurrent.futures
import copy
import json
import os
import pathlib
import subprocess
import sys

import jsonschema

READ = 0
NO_LAYER = 3
NO_DRIVE = 4
READ_FAILED = 5

# What each sample bus must exit with; a new sample needs its line here.
EXIT_STATUS = {
    "99-tracks.json": READ,
    "demo-bus.json": READ,
    "empty-tray.json": READ_FAILED,
    "enhanced-cd.json": READ,
    "fault-absent-layer.json": NO_LAYER,
    "fault-bad-cue.json": READ_FAILED,
    "fault-failing-commands.json": READ_FAILED,
    "fault-lost-inquiry.json": READ_FAILED,
    "fault-lost-toc.json": READ_FAILED,
    "fault-no-adapters.json": NO_DRIVE,
    "fault-short-replies.json": READ_FAILED,
    # The TOC completed; only its event stayed unsignalled, so the wait ends at its limit.
    "fault-silent-toc.json": READ,
    "fault-slow-toc.json": READ_FAILED,
    "isrc-mcn.json": READ,
    "japanese-sheet.json": READ,
    "ms-jis.json": READ,
    "no-cd-text.json": READ,
    "pregaps.json": READ,
    "raw-cd-text.json": READ,
    "two-adapters.json": READ,
}


def main():
    report, samples, schema_path = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    with open(schema_path, encoding="utf-8") as file:
        schema = json.load(file)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    faults = []
    validated = 0
    def run_on(bus_and_options):
        bus, options = bus_and_options
        environment = dict(os.environ, ASPISHIM_BUS=str(bus))
        return subprocess.run([report, "--json", "--all", *options], env=environment,
                              capture_output=True, text=True, timeout=120, check=False)

    # Each bus plain and with the gap search, whose members are then filled in.
    buses = [(bus, options) for bus in sorted(samples.glob("*.json"))
             for options in ([], ["--gaps"])]
    # Some buses make a command wait its whole limit; they wait side by side.
    with concurrent.futures.ThreadPoolExecutor(max_workers=4) as pool:
        runs = list(pool.map(run_on, buses))
    for (bus, options), run in zip(buses, runs):
        expected = EXIT_STATUS.get(bus.name)
        if run.returncode != expected:
            faults.append(f"{bus.name} {' '.join(options)}: exit {run.returncode}, "
                          f"not {expected}: {run.stderr.strip()}")
            continue
        if run.returncode in (NO_LAYER, NO_DRIVE):
            if run.stdout:
                faults.append(f"{bus.name}: exit {run.returncode} but a report on stdout")
            continue
        document = json.loads(run.stdout)
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        for error in errors:
            faults.append(f"{bus.name}: {'/'.join(map(str, error.path))}: {error.message}")
        if not document["drives"]:
            faults.append(f"{bus.name}: no drives in a report that exited {run.returncode}")
        validated += 1
        # The schema must catch a made-up value, or passing it would prove nothing.
        broken = copy.deepcopy(document)
        broken["drives"][0]["lun"] = "0"
        if validator.is_valid(broken):
            faults.append(f"{bus.name}: the schema accepts a LUN that is a string")
    if validated == 0:
        faults.append("no sample bus gave a report")
    for fault in faults:
        print(fault)
    print(f"{validated} reports validated")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
