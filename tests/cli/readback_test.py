#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The CSV, TSV and JSON outputs read back with Python's own readers, and agree to the last bit."""
import csv
import io
import json
import subprocess
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
command = sys.argv[2:] + [sys.argv[1]]
observed = here.parent / "fixtures" / "observed" / "worked_example.txt"
random = here.parent / "fixtures" / "random" / "one_per_line.txt"


def run(output_format):
    args = ["--subjects", "301", "--format", output_format, "--random", str(random),
            "--interval", "log", "--level", "99", str(observed)]
    return subprocess.run(command + args, capture_output=True, text=True, check=True).stdout


# Worked by hand for component 3: 1.396·exp(−2.5758·√(2/301)) = 1.1316 lies below the random
# 1.1601, so the 99% log interval leaves it uncertain while plain PA keeps it (1.396 > 1.1601).
def main():
    rows = list(csv.DictReader(io.StringIO(run("csv"))))
    tsv_rows = list(csv.DictReader(io.StringIO(run("tsv")), delimiter="\t"))
    document = json.loads(run("json"))
    components = document["components"]
    inputs = [float(line) for line in observed.read_text().split()]
    failures = []
    if not (len(rows) == len(tsv_rows) == len(components) == len(inputs)):
        failures.append("row counts differ")
    for row, tsv_row, component, value in zip(rows, tsv_rows, components, inputs):
        if row != tsv_row:
            failures.append(f"CSV and TSV differ: {row} {tsv_row}")
        if float(row["eigenvalue"]) != value:
            failures.append(f"eigenvalue {row['eigenvalue']} is not the input {value}")
        for key in ("eigenvalue", "se", "lower", "upper", "random"):
            if float(row[key]) != component[key]:
                failures.append(f"{key}: CSV {row[key]} and JSON {component[key]} differ")
        if row["status"] != component["status"]:
            failures.append(f"status: {row['status']} and {component['status']}")
    if document["settings"]["z"] != 2.5758293035488999 or document["retained"] != {
            "interval_rule": 2, "parallel_analysis": 3}:
        failures.append(f"settings or counts: {document['settings']} {document['retained']}")
    for failure in failures:
        print(failure)
    print(f"readback: {1 if not failures else 0} passed, {1 if failures else 0} failed")
    return 1 if failures else 0


sys.exit(main())
