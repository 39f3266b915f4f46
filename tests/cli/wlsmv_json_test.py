#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""fit --estimator's JSON against lavaan's efa(ordered = TRUE, rotation = "oblimin") on the skewed
four-category fixture (tests/fixtures/data/wlsmv.R): every robust_fit figure under its
fitMeasures name to 1e-6 of its size, the loadings and their standard errors to 1e-4."""
import csv
import json
import subprocess
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
data = here.parent / "fixtures" / "data"
command = sys.argv[2:] + [sys.argv[1]]


def reference(name):
    measures, loadings, errors = {}, {}, {}
    with open(data / name, newline="") as file:
        for row in csv.DictReader(file):
            what, value = row["what"], row["value"].strip()
            if value == "NA":
                continue
            cell = (int(row["row"]) - 1, int(row["col"]) - 1)
            if what == "loading":
                loadings[cell] = float(value)
            elif what == "se":
                errors[cell] = float(value)
            elif what != "weight":
                measures[what] = float(value)
    return measures, loadings, errors


def check(estimator, problems):
    document = json.loads(subprocess.run(
        command + ["fit", "--data", str(data / "skewed4.csv"), "--factors", "2", "--estimator",
                   estimator], capture_output=True, text=True, check=True).stdout)
    measures, loadings, errors = reference(f"wlsmv_skewed4_{estimator}.csv")
    measures["chisq.shift.parameter"] = measures.pop("shift")
    ours = document["robust_fit"]
    for name, expected in measures.items():
        if name not in ours:
            continue
        if abs(ours[name] - expected) > 1e-6 * max(1.0, abs(expected)):
            problems.append(f"{estimator} {name}: {ours[name]} against lavaan's {expected}")
    for name in ("chisq.scaled", "cfi.robust", "rmsea.ci.upper.robust", "srmr"):
        if name not in ours:
            problems.append(f"{estimator}: no {name}")
    variables = document["variables"]
    for factor in range(2):
        # Our factor matched to lavaan's closest, either sign.
        def distance(column, sign):
            return max(abs(v["loadings"][factor] - sign * loadings[(i, column)])
                       for i, v in enumerate(variables))
        column, sign = min(((c, s) for c in range(2) for s in (1, -1)),
                           key=lambda pair: distance(*pair))
        if distance(column, sign) > 1e-4:
            problems.append(f"{estimator} factor {factor + 1}: loadings {distance(column, sign)}")
        worst = max(abs(v["loadings_se"][factor] - errors[(i, column)])
                    for i, v in enumerate(variables))
        if worst > 1e-4:
            problems.append(f"{estimator} factor {factor + 1}: standard errors {worst}")
    if document["estimator"] != estimator or "normal_theory" in document:
        problems.append(f"{estimator}: estimator {document['estimator']}")


def main():
    problems = []
    for estimator in ("wlsmv", "ulsmv"):
        check(estimator, problems)
    for problem in problems:
        print(problem)
    print(f"{2 - len({p.split()[0] for p in problems})} passed, "
          f"{len({p.split()[0] for p in problems})} failed")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
