#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs tocinfo-report --json --all (plain and with --gaps) and --list --json on every sample bus
and validates each document against the shipped JSON Schema. Each bus must give its own exit
status; one on which nothing can be reported (no layer, no drive) must still give a valid
document, with no drives and the reason in its errors."""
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

# What each sample bus must exit with when reported; a new sample needs its line here.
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

# Where a list exits otherwise: it reads no disc, so only a failed INQUIRY or TEST UNIT READY
# counts, and an empty tray does not.
LIST_EXIT_STATUS = dict(EXIT_STATUS)
LIST_EXIT_STATUS.update({
    "empty-tray.json": READ,
    "fault-bad-cue.json": READ,
    "fault-lost-toc.json": READ,
    "fault-slow-toc.json": READ,
})


def main():
    report, samples, schema_path = sys.argv[1], pathlib.Path(sys.argv[2]), sys.argv[3]
    with open(schema_path, encoding="utf-8") as file:
        schema = json.load(file)
    jsonschema.Draft7Validator.check_schema(schema)
    validator = jsonschema.Draft7Validator(schema)
    faults = []
    validated = 0

    def run_on(job):
        bus, options = job
        environment = dict(os.environ, ASPISHIM_BUS=str(bus))
        return subprocess.run([report, *options], env=environment, capture_output=True,
                              text=True, timeout=120, check=False)

    # Each bus reported plain and with the gap search, whose members are then filled in, and
    # listed; beside the samples, a bus that is missing (no layer) gives its documents too.
    jobs = [(bus, options) for bus in sorted(samples.glob("*.json"))
            for options in (["--json", "--all"], ["--json", "--all", "--gaps"],
                            ["--list", "--json"])]
    jobs.append((samples / "no-such-bus.json", ["--json"]))
    jobs.append((samples / "no-such-bus.json", ["--list", "--json"]))
    # Some buses make a command wait its whole limit; they wait side by side, asleep.
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        runs = list(pool.map(run_on, jobs))
    unreported = set()
    kinds = {}  # the first document with drives of each kind: list or not
    for (bus, options), run in zip(jobs, runs):
        name = f"{bus.name} {' '.join(options)}"
        statuses = LIST_EXIT_STATUS if "--list" in options else EXIT_STATUS
        expected = NO_LAYER if bus.name == "no-such-bus.json" else statuses.get(bus.name)
        if run.returncode != expected:
            faults.append(f"{name}: exit {run.returncode}, not {expected}: "
                          f"{run.stderr.strip()}")
            continue
        try:
            document = json.loads(run.stdout)
        except json.JSONDecodeError as error:
            faults.append(f"{name}: exit {run.returncode} and no JSON document: {error}")
            continue
        errors = sorted(validator.iter_errors(document), key=lambda e: list(e.path))
        for error in errors:
            faults.append(f"{name}: {'/'.join(map(str, error.path))}: {error.message}")
        if run.returncode in (NO_LAYER, NO_DRIVE):
            unreported.add(run.returncode)
            if document["drives"] or not document["errors"]:
                faults.append(f"{name}: exit {run.returncode} with drives or without a reason")
            continue
        if not document["drives"] or document["errors"]:
            faults.append(f"{name}: a document that exited {run.returncode} has no drives or "
                          "has errors")
            continue
        validated += 1
        # The schema must catch a made-up value, or passing it would prove nothing.
        broken = copy.deepcopy(document)
        broken["drives"][0]["lun"] = "0"
        if validator.is_valid(broken):
            faults.append(f"{name}: the schema accepts a LUN that is a string")
        kinds.setdefault("--list" in options, document)
    # A list's drive among a report's is no document of either.
    if len(kinds) == 2:
        mixed = copy.deepcopy(kinds[False])
        mixed["drives"].append(kinds[True]["drives"][0])
        if validator.is_valid(mixed):
            faults.append("the schema accepts a report's and a list's drives mixed")
    else:
        faults.append("no sample bus gave both a report and a list")
    if NO_LAYER not in unreported:
        faults.append("no run without a layer gave its document")
    if validated == 0:
        faults.append("no sample bus gave a report")
    for fault in faults:
        print(fault)
    print(f"{validated} documents validated")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
