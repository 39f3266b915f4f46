#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Can a combination of the criteria learned from the training part beat the recommended rule?

Usage: learned_combination.py TRAINING.jsonl HELD_OUT.jsonl [--json OUT.json]
Needs scikit-learn (Debian: python3-sklearn); the study's runs are in bench/accuracy/results/.

Each model learns, from the training part's data sets, how far the true number of factors lies
from the rule's count (parallel analysis of the full Pearson matrix), from what the program knows
of a data set: every criterion's count as the program gives it and on Pearson correlations (each
as its distance from the rule's count, or missing), log N and the kind of item (binary, 3-4
categories, 5 or more, continuous). Five-fold cross-validation on the training part and the
held-out part then give its hit rate beside the rule's, and the condition groups where it trails
the best single criterion by more than 2 points.

A second feature set adds the number of variables per factor the rule found (p / count). It
looks useful and is not: the study's data sets have at most 8 items per factor, so a p / count
above 8.5 tells that the rule under-extracted, which holds for the study's design and not for a
20-item scale of one factor. The program ships no model that learns the design's bounds.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import accuracy_summary as summary  # noqa: E402

from sklearn.ensemble import GradientBoostingClassifier, RandomForestClassifier  # noqa: E402
from sklearn.linear_model import LogisticRegression  # noqa: E402
from sklearn.model_selection import cross_val_predict  # noqa: E402
from sklearn.tree import DecisionTreeClassifier, export_text  # noqa: E402

NAMES = [name for name, _ in summary.CRITERIA]


def counts(row):
    """Every criterion's count as the program gives it, and the rule's."""
    found = {name: summary.count_of(row, name, "program") for name in NAMES}
    found["rule"] = summary.count_of(row, "recommended", "program")
    return found


def features(row, with_items_per_factor):
    found = counts(row)
    rule = found["rule"] or 0
    values = []
    for name in NAMES:
        for count in (found[name], row["pearson"].get(name)):
            values += [0 if count is None else count - rule, 1 if count is None else 0]
    k = row["categories"]
    values += [math.log(row["n"]), k == 2, 0 < k <= 4, k >= 5]
    if with_items_per_factor:
        values.append(row["factors"] * row["items_per_factor"] / max(rule, 1))
    return [float(v) for v in values]


def offset(row):
    """The true number less the rule's count, -2 to 3."""
    return max(-2, min(3, row["factors"] - (counts(row)["rule"] or 0)))


def hits(offsets, rows):
    return [(counts(row)["rule"] or 0) + int(d) == row["factors"] for d, row in zip(offsets, rows)]


def trailing_groups(found, rows):
    """Condition groups where `found` trails the best single criterion by more than 2 points."""
    out = []
    for group, level_of in summary.GROUPS.items():
        for level in sorted({level_of(row) for row in rows}):
            index = [i for i, row in enumerate(rows) if level_of(row) == level]
            rate = 100 * sum(found[i] for i in index) / len(index)
            best = max((100 * sum(counts(rows[i])[name] == rows[i]["factors"] for i in index) /
                        len(index), name) for name in NAMES + ["rule"])
            if rate < best[0] - 2:
                out.append({"group": f"{group}: {level}", "hit": round(rate, 1),
                            "best": round(best[0], 1), "by": best[1], "sets": len(index)})
    return out


MODELS = {
    "decision tree, depth 3": lambda: DecisionTreeClassifier(max_depth=3, random_state=0),
    "random forest": lambda: RandomForestClassifier(500, min_samples_leaf=5, random_state=0),
    "gradient boosting": lambda: GradientBoostingClassifier(
        n_estimators=200, max_depth=2, learning_rate=0.05, random_state=0),
    "logistic regression": lambda: LogisticRegression(max_iter=5000, C=0.3),
}


def main(arguments):
    json_path = None
    if "--json" in arguments:
        at = arguments.index("--json")
        json_path = arguments[at + 1]
        del arguments[at:at + 2]
    training, held_out = ([json.loads(line) for line in open(path, encoding="utf-8")]
                          for path in arguments)
    report = {}
    rule = hits([0] * len(held_out), held_out)
    report["rule"] = {"training": 100 * sum(hits([0] * len(training), training)) / len(training),
                      "held-out": 100 * sum(rule) / len(rule),
                      "trailing": trailing_groups(rule, held_out)}
    print(f"rule: training {report['rule']['training']:.1f}%, "
          f"held-out {report['rule']['held-out']:.1f}%")
    for with_ratio in (False, True):
        x_train = [features(row, with_ratio) for row in training]
        y_train = [offset(row) for row in training]
        x_held = [features(row, with_ratio) for row in held_out]
        for name, make in MODELS.items():
            label = name + (" with p / count" if with_ratio else "")
            cross = hits(cross_val_predict(make(), x_train, y_train, cv=5), training)
            found = hits(make().fit(x_train, y_train).predict(x_held), held_out)
            report[label] = {"training (cross-validated)": 100 * sum(cross) / len(cross),
                             "held-out": 100 * sum(found) / len(found),
                             "trailing": trailing_groups(found, held_out)}
            figures = report[label]
            print(f"{label}: training (5-fold) {figures['training (cross-validated)']:.1f}%, "
                  f"held-out {figures['held-out']:.1f}%, trailing in "
                  f"{len(figures['trailing'])} groups")
    # What the ratio teaches: one split of the training part on every feature.
    x_train = [features(row, True) for row in training]
    stump = DecisionTreeClassifier(max_depth=1, random_state=0).fit(
        x_train, [offset(row) for row in training])
    names = [f"{kind}_{name}" for name in NAMES for kind in
             ("program", "program_missing", "pearson", "pearson_missing")]
    names += ["log_n", "binary", "3_to_4_categories", "5_or_more_categories", "p_per_count"]
    report["one split"] = export_text(stump, feature_names=names)
    print("One split of the training part, every feature (the offset to add to the rule's count):")
    print(report["one split"])
    if json_path:
        with open(json_path, "w", encoding="utf-8") as handle:
            json.dump(report, handle, indent=1)


if __name__ == "__main__":
    main(sys.argv[1:])
