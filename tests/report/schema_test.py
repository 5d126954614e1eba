#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Runs tocinfo-report --json --all and --list --json on every sample bus and validates each
document against the shipped JSON Schema. A bus on which nothing can be reported (no layer, no
drive) must still give a valid document, with no drives and the reason in its errors, and its
own exit status."""
import concurrent.futures
import copy
import json
import os
import pathlib
import subprocess
import sys

import jsonschema

NO_LAYER = 3
NO_DRIVE = 4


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

    # Beside the samples, a bus that is missing (no layer) and the real drives of a machine
    # without them (no drive) give their documents too.
    jobs = [(bus, options) for bus in sorted(samples.glob("*.json"))
            for options in (["--json", "--all"], ["--list", "--json"])]
    jobs.append((samples / "no-such-bus.json", ["--json"]))
    jobs.append((samples / "no-such-bus.json", ["--list", "--json"]))
    # Some buses make a command wait its whole limit; they wait side by side, asleep.
    with concurrent.futures.ThreadPoolExecutor(max_workers=8) as pool:
        runs = list(pool.map(run_on, jobs))
    unreported = set()
    kinds = {}  # the first document with drives of each kind: list or not
    for (bus, options), run in zip(jobs, runs):
        name = f"{bus.name} {' '.join(options)}"
        if run.returncode not in (0, 5, NO_LAYER, NO_DRIVE):
            faults.append(f"{name}: exit {run.returncode}: {run.stderr.strip()}")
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
