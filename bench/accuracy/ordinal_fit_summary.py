#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""How often the sequential chi-square test and Hull found the true count on ordinal items, as the
program runs them (maximum likelihood on the Pearson correlations) and with the polychoric matrix
fitted by maximum likelihood or by WLSMV with its robust statistics (ordinal_fit_criteria's lines).

Usage: ordinal_fit_summary.py LINES.jsonl[.xz]   prints the table, overall and per group
"""
import collections
import json
import lzma
import sys

WAYS = [
    ("smt_pearson", "SMT, ML on Pearson (the program's)"),
    ("smt_poly_ml", "SMT, ML on polychoric"),
    ("smt_wlsmv", "SMT, WLSMV scaled chi-square"),
    ("hull_pearson", "Hull, ML CFI on Pearson (the program's)"),
    ("hull_poly_ml", "Hull, ML CFI on polychoric"),
    ("hull_wlsmv_scaled", "Hull, WLSMV scaled CFI"),
    ("hull_wlsmv_robust", "Hull, WLSMV robust CFI"),
]


def right(rows, key):
    return sum(row[key] == row["truth"] for row in rows) / len(rows)


def main(path):
    opener = lzma.open if path.endswith(".xz") else open
    with opener(path, "rt") as lines:
        rows = [json.loads(line) for line in lines if line.strip()]
    print(f"{len(rows)} data sets, every item ordinal")
    print("group".ljust(16) + "sets".rjust(6) + "".join(key.rjust(19) for key, _ in WAYS))

    def show(name, group):
        print(name.ljust(16) + str(len(group)).rjust(6) +
              "".join(f"{right(group, key):19.3f}" for key, _ in WAYS))

    show("all", rows)
    for aspect in ("categories", "n", "truth", "skewed"):
        groups = collections.defaultdict(list)
        for row in rows:
            groups[row[aspect]].append(row)
        for value in sorted(groups):
            show(f"{aspect} {value}", groups[value])
    for key, name in WAYS:
        over = sum(row[key] is not None and row[key] > row["truth"] for row in rows) / len(rows)
        under = sum(row[key] is not None and row[key] < row["truth"] for row in rows) / len(rows)
        print(f"{name}: right {right(rows, key):.3f}, over {over:.3f}, under {under:.3f}")


if __name__ == "__main__":
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    main(sys.argv[1])
