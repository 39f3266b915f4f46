#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Trains the learned recommendation on the accuracy study's wide part and judges it held out.

Usage: train_recommendation.py [--results DIR] [--threads T]
  DIR holds the study's lines (default bench/accuracy/results): wide-seed101-*.jsonl (training),
  wide-held-out-seed202-*.jsonl and held-out-seed2-*.jsonl (held out; neither is read before the
  model and its calibration are fixed). Needs Debian's python3-xgboost and python3-sklearn.

Each line is one simulated data set: its true number of factors and the features of the
program's default run on it (analysis/recommendation_features.h). Gradient-boosted trees
(multi:softprob over the counts 0 to the training part's largest) learn the true number from
them. Five-fold cross-validation on the training part alone chooses the trees' settings among a
few, compares other learners, and gives the out-of-fold probabilities on which a temperature
calibrates the softmax. Then the held-out parts judge the most probable count against parallel
analysis and every single criterion, and the stated probability against what came true.

It writes, from fixed seeds, every artefact the program ships:
  analysis/learned_recommendation_model.inc   the trees, the temperature and the design's bounds
  analysis/criteria_evidence.inc              each criterion's held-out hits per kind and N band
  engine/learned_study_figures.h              the study's figures for the texts
  tests/fixtures/learned_recommendation.csv   held-out rows with their final probabilities
  bench/accuracy/results/learned-summary.json the held-out figures and the calibration
"""
import argparse
import concurrent.futures
import glob
import json
import math
import os
import sys
import time

# Folds run side by side in processes of one thread each, and the final fit has one thread too.
os.environ["OMP_NUM_THREADS"] = "1"

import numpy as np  # noqa: E402
import xgboost as xgb  # noqa: E402
from sklearn.ensemble import HistGradientBoostingClassifier, RandomForestClassifier  # noqa: E402
from sklearn.impute import SimpleImputer  # noqa: E402
from sklearn.linear_model import LogisticRegression  # noqa: E402
from sklearn.model_selection import StratifiedKFold  # noqa: E402
from sklearn.pipeline import make_pipeline  # noqa: E402
from sklearn.preprocessing import StandardScaler  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SEED = 20270103
START = time.time()
FOLDS = 5

# Every feature the study writes, except "intervals" (the interval rule's count): it changes with
# the interval's method and level, which the user may set freely without leaving the study's run.
EXCLUDED = {"intervals"}

# The criteria of the study's lines, as the Criteria tab names them (MAP: the squared one).
CRITERIA = [
    ("pa_pc", "Parallel analysis"),
    ("kaiser", "Kaiser"),
    ("ekc", "Empirical Kaiser"),
    ("oc", "Optimal coordinates"),
    ("af", "Acceleration factor"),
    ("map", "MAP"),
    ("map4", "MAP (fourth power)"),
    ("nest", "NEST"),
    ("cd", "Comparison data"),
    ("hull", "Hull"),
    ("smt", "SMT"),
]

# The trees' settings cross-validation chooses among.
TREE_SETTINGS = [
    {"max_depth": 3, "eta": 0.1, "min_child_weight": 2, "subsample": 0.8,
     "colsample_bytree": 0.8, "lambda": 1.0},
    {"max_depth": 4, "eta": 0.08, "min_child_weight": 3, "subsample": 0.8,
     "colsample_bytree": 0.7, "lambda": 2.0},
    # As the histogram learner of scikit-learn below: every row and feature, little shrinkage.
    {"max_depth": 4, "eta": 0.08, "min_child_weight": 1, "subsample": 1.0,
     "colsample_bytree": 1.0, "lambda": 1.0},
]
MOST_ROUNDS = 400

# The bands of N and the kinds of item the per-criterion figures and the summary group by.
N_BANDS = [(0, 149, "N of 50 to 149"), (150, 499, "N of 150 to 499"),
           (500, 1499, "N of 500 to 1,499"), (1500, 10**9, "N of 1,500 to 3,000")]
ITEM_KINDS = ["Continuous", "Binary", "FewCategories", "ManyCategories"]
KIND_WORDS = {"Continuous": "continuous variables", "Binary": "binary items",
              "FewCategories": "items with 3 or 4 categories",
              "ManyCategories": "items with 5 to 7 categories"}


def read_lines(pattern):
    """The data sets of the files matching `pattern`: lines with an error, without the default
    run's features, or cut short (a file being written) are left out."""
    rows = []
    for path in sorted(glob.glob(pattern)):
        with open(path, encoding="utf-8") as file:
            for line in file:
                try:
                    row = json.loads(line)
                except json.JSONDecodeError:
                    continue
                if "error" in row or "features" not in row.get("pearson", {}):
                    continue
                rows.append(row)
    rows.sort(key=lambda row: (row.get("index", 0)))
    return rows


def feature_names(rows):
    names = sorted(rows[0]["pearson"]["features"])
    return [name for name in names if name not in EXCLUDED]


def matrix(rows, names):
    values = np.array([[math.nan if row["pearson"]["features"].get(name) is None
                        else row["pearson"]["features"][name] for name in names]
                       for row in rows], dtype=np.float64)
    return values


def truths(rows):
    return np.array([row["factors"] for row in rows], dtype=np.int64)


def softmax(margins, temperature=1.0):
    scaled = margins / temperature
    scaled = scaled - scaled.max(axis=1, keepdims=True)
    exp = np.exp(scaled)
    return exp / exp.sum(axis=1, keepdims=True)


def log_loss(probabilities, y):
    return float(-np.mean(np.log(np.clip(probabilities[np.arange(len(y)), y], 1e-15, 1.0))))


def parameters(setting, classes, threads):
    return dict(setting, objective="multi:softprob", num_class=classes, eval_metric="mlogloss",
                tree_method="hist", seed=SEED, nthread=threads)


def fold_curve(job):
    """One fold's trees of one setting: the test fold's log loss after each round, and its
    margins after every round up to MOST_ROUNDS (one thread each: folds run side by side)."""
    setting, classes, x, y, train, test = job
    history = {}
    booster = xgb.train(parameters(setting, classes, 1),
                        xgb.DMatrix(x[train], label=y[train], missing=math.nan), MOST_ROUNDS,
                        evals=[(xgb.DMatrix(x[test], label=y[test], missing=math.nan), "test")],
                        evals_result=history, verbose_eval=False)
    return history["test"]["mlogloss"], booster.save_raw("json")


def cross_validate_trees(x, y, classes, threads, folds):
    """Each setting's out-of-fold margins and log loss at the number of rounds whose mean
    out-of-fold log loss is least."""
    jobs = [(setting, classes, x, y, train, test) for setting in TREE_SETTINGS
            for train, test in folds]
    with concurrent.futures.ProcessPoolExecutor(threads) as pool:
        done = list(pool.map(fold_curve, jobs))
    results = []
    for s, setting in enumerate(TREE_SETTINGS):
        runs = done[s * len(folds):(s + 1) * len(folds)]
        mean = np.mean(np.array([curve for curve, _ in runs]), axis=0)
        rounds = int(np.argmin(mean)) + 1
        margins = np.zeros((len(y), classes))
        for (_, raw), (_, test) in zip(runs, folds):
            booster = xgb.Booster(model_file=bytearray(raw))
            margins[test] = booster.predict(xgb.DMatrix(x[test], missing=math.nan),
                                            output_margin=True, iteration_range=(0, rounds))
        probabilities = softmax(margins)
        results.append({"setting": setting, "rounds": rounds, "margins": margins,
                        "log_loss": log_loss(probabilities, y),
                        "accuracy": float(np.mean(probabilities.argmax(axis=1) == y))})
        print(f"  {time.time() - START:.0f} s: trees {setting}: {rounds} rounds, log loss "
              f"{results[-1]['log_loss']:.4f}, accuracy {results[-1]['accuracy']:.4f}",
              file=sys.stderr, flush=True)
    return results


OTHER_LEARNERS = ["sklearn HistGradientBoosting", "random forest (300 trees)",
                  "multinomial logistic regression"]


def make_learner(name):
    if name == OTHER_LEARNERS[0]:
        return HistGradientBoostingClassifier(max_iter=200, learning_rate=0.08, max_depth=4,
                                              random_state=SEED)
    if name == OTHER_LEARNERS[1]:
        return make_pipeline(SimpleImputer(strategy="median"),
                             RandomForestClassifier(n_estimators=300, min_samples_leaf=2,
                                                    random_state=SEED, n_jobs=1))
    return make_pipeline(SimpleImputer(strategy="median"), StandardScaler(),
                         LogisticRegression(max_iter=3000, C=1.0))


def other_fold(job):
    name, classes, x, y, train, test = job
    model = make_learner(name).fit(x[train], y[train])
    probabilities = np.full((len(test), classes), 1e-15)
    probabilities[:, model.classes_] = model.predict_proba(x[test])
    return probabilities


def cross_validate_others(x, y, classes, folds, threads):
    """Other learners on the same folds, to see whether the study favours one of them."""
    jobs = [(name, classes, x, y, train, test) for name in OTHER_LEARNERS
            for train, test in folds]
    with concurrent.futures.ProcessPoolExecutor(threads) as pool:
        done = list(pool.map(other_fold, jobs))
    results = {}
    for n, name in enumerate(OTHER_LEARNERS):
        probabilities = np.zeros((len(y), classes))
        for fold, (_, test) in zip(done[n * len(folds):(n + 1) * len(folds)], folds):
            probabilities[test] = fold
        probabilities /= probabilities.sum(axis=1, keepdims=True)
        results[name] = {"log_loss": log_loss(probabilities, y),
                         "accuracy": float(np.mean(probabilities.argmax(axis=1) == y))}
    return results


def fit_temperature(margins, y):
    """The temperature that minimises the out-of-fold log loss (golden-section search on its
    logarithm)."""
    low, high = math.log(0.2), math.log(5.0)
    ratio = (math.sqrt(5) - 1) / 2
    loss = lambda t: log_loss(softmax(margins, math.exp(t)), y)  # noqa: E731
    a, b = high - ratio * (high - low), low + ratio * (high - low)
    for _ in range(80):
        if loss(a) < loss(b):
            high = b
        else:
            low = a
        a, b = high - ratio * (high - low), low + ratio * (high - low)
    return math.exp((low + high) / 2)


def calibration_table(probabilities, y):
    """Per tenth of the stated probability of the most probable count: sets, mean stated,
    observed share right."""
    top = probabilities.max(axis=1)
    right = probabilities.argmax(axis=1) == y
    table = []
    for tenth in range(10):
        low, high = tenth / 10, (tenth + 1) / 10
        inside = (top >= low) & ((top < high) if tenth < 9 else (top <= high))
        sets = int(inside.sum())
        table.append({"stated": f"{low:.1f} to {high:.1f}", "sets": sets,
                      "mean_stated": round(float(top[inside].mean()), 4) if sets else None,
                      "observed": round(float(right[inside].mean()), 4) if sets else None})
    brier = float(np.mean((top - right) ** 2))
    constant = float(np.mean((right.mean() - right) ** 2))
    return {"table": table, "brier_of_stated": round(brier, 4),
            "brier_of_a_constant": round(constant, 4),
            "expected_calibration_error": round(float(sum(
                abs(t["mean_stated"] - t["observed"]) * t["sets"] for t in table if t["sets"])
                / len(y)), 4)}


def kind_of_items(features):
    """The program's KindOfItems from the features' shares: the most categories an item has."""
    if features["share_5_7"] > 0:
        return "ManyCategories"
    if features["share_3_4"] > 0:
        return "FewCategories"
    if features["share_binary"] > 0:
        return "Binary"
    return "Continuous"


def n_band(n):
    return next(index for index, (low, high, _) in enumerate(N_BANDS) if low <= n <= high)


def kinds_of_line(row):
    if row["kinds"] == "mixed":
        return "mixed " + " and ".join(
            "continuous" if k == 0 else f"{k} categories" for k in row["mixed_categories"])
    categories = row["categories"]
    return ("continuous" if categories == 0 else "binary" if categories == 2
            else "3 or 4 categories" if categories <= 4 else "5 to 7 categories")


def groups_of(row):
    return {
        "factors": str(row["factors"]),
        "structure": row["structure"],
        "kinds": kinds_of_line(row),
        "n_band": N_BANDS[n_band(row["n"])][2],
        "factor_r": f"{row['factor_r']:.1f}",
        "minor": f"{row['minor']:.2f}",
    }


def design_bounds(rows):
    """The training design's bounds as the program checks them: N, p, variables per factor of
    the true count, and the combinations of kinds of variable seen in one data set."""
    per_factor = [row["p"] / row["factors"] for row in rows if row["factors"] > 0]
    combinations = sorted({kinds_seen(row["pearson"]["features"]) for row in rows})
    return {"fewest_rows": min(row["n"] for row in rows),
            "most_rows": max(row["n"] for row in rows),
            "fewest_variables": min(row["p"] for row in rows),
            "most_variables": max(row["p"] for row in rows),
            "fewest_per_factor": min(per_factor), "most_per_factor": max(per_factor),
            "kind_combinations": combinations}


def kinds_seen(features):
    """A bit per kind present: 1 continuous, 2 binary, 4 items of 3 or 4, 8 items of 5 to 7."""
    return ((features["share_continuous"] > 0) | (features["share_binary"] > 0) << 1
            | (features["share_3_4"] > 0) << 2 | (features["share_5_7"] > 0) << 3)


def outside_design(row, count, bounds):
    """Whether the program would give parallel analysis's count in place of the learned one."""
    features = row["pearson"]["features"]
    pa = row["pearson"]["pa_pc"]
    if not bounds["fewest_rows"] <= row["n"] <= bounds["most_rows"]:
        return True
    if not bounds["fewest_variables"] <= row["p"] <= bounds["most_variables"]:
        return True
    if kinds_seen(features) not in bounds["kind_combinations"]:
        return True
    if pa is None or pa > bounds["most_count"]:
        return True
    return count > 0 and not (bounds["fewest_per_factor"] <= row["p"] / count
                              <= bounds["most_per_factor"])


def share(hits, sets):
    return round(hits / sets, 4) if sets else None


def judge(rows, learned, bounds):
    """Held-out accuracy overall and per condition group, for the learned count, for what the
    program gives (the learned count, or parallel analysis's outside the design) and for every
    single criterion."""
    y = truths(rows)
    methods = {"learned": learned, "program": np.array([
        row["pearson"]["pa_pc"] if outside_design(row, int(learned[i]), bounds) else learned[i]
        for i, row in enumerate(rows)])}
    for key, _ in CRITERIA:
        methods[key] = np.array([-1 if row["pearson"].get(key) is None else row["pearson"][key]
                                 for row in rows])
    right = {name: counts == y for name, counts in methods.items()}
    overall = {name: share(int(hit.sum()), len(y)) for name, hit in right.items()}
    best_single = max((key for key, _ in CRITERIA), key=lambda key: overall[key])
    groups = {}
    for group in ["factors", "structure", "kinds", "n_band", "factor_r", "minor"]:
        levels = {}
        for i, row in enumerate(rows):
            levels.setdefault(groups_of(row)[group], []).append(i)
        groups[group] = {}
        for level in sorted(levels, key=lambda text: (len(text), text)):
            index = np.array(levels[level])
            entry = {"sets": len(index)}
            for name, hit in right.items():
                entry[name] = share(int(hit[index].sum()), len(index))
            entry["best_single"] = max((key for key, _ in CRITERIA), key=lambda key: entry[key])
            groups[group][level] = entry
    inside = np.array([not outside_design(row, int(learned[i]), bounds)
                       for i, row in enumerate(rows)])
    return {"sets": len(y), "overall": overall, "best_single_criterion": best_single,
            "inside_design": {"sets": int(inside.sum()),
                              "learned": share(int(right["learned"][inside].sum()),
                                               int(inside.sum())),
                              "pa_pc": share(int(right["pa_pc"][inside].sum()),
                                             int(inside.sum()))},
            "groups": groups}


def criterion_cells(rows, learned):
    """Each criterion's hits, and the learned count's, per kind of item and band of N (the
    program's cells)."""
    cells = {}
    for row, count in zip(rows, learned):
        features = row["pearson"]["features"]
        cell = (kind_of_items(features), n_band(row["n"]))
        entry = cells.setdefault(cell, {key: 0 for key, _ in CRITERIA} | {"sets": 0, "learned": 0})
        entry["sets"] += 1
        entry["learned"] += int(count) == row["factors"]
        for key, _ in CRITERIA:
            entry[key] += row["pearson"].get(key) == row["factors"]
    return cells


def hex_float(value):
    """A C++ float literal that is exactly the float32 value."""
    value = float(np.float32(value))
    if value == 0:
        return "0.0f"
    mantissa, exponent = value.hex().split("p")
    return mantissa.rstrip("0").rstrip(".") + "p" + exponent + "f"


def tree_arrays(booster, names):
    """The trees of the booster's JSON model as one array of nodes: feature (-1 at a leaf),
    threshold or leaf value, children, and where a missing value goes."""
    model = json.loads(booster.save_raw("json"))["learner"]
    trees = model["gradient_booster"]["model"]["trees"]
    info = model["gradient_booster"]["model"]["tree_info"]
    base = float(model["learner_model_param"]["base_score"])
    nodes, roots = [], []
    for tree in trees:
        offset = len(nodes)
        roots.append(offset)
        left, right = tree["left_children"], tree["right_children"]
        for i in range(len(left)):
            leaf = left[i] == -1
            nodes.append((-1 if leaf else tree["split_indices"][i], tree["split_conditions"][i],
                          -1 if leaf else offset + left[i], -1 if leaf else offset + right[i],
                          bool(tree["default_left"][i])))
    return nodes, roots, info, base


def evaluate_margins(nodes, roots, info, base, classes, x):
    """The trees evaluated as the program evaluates them (float32 features, thresholds and sums),
    to check the exported arrays against xgboost's own prediction."""
    x32 = x.astype(np.float32)
    margins = np.full((len(x), classes), np.float32(base), dtype=np.float32)
    for r in range(len(x)):
        for root, group in zip(roots, info):
            node = root
            while nodes[node][0] != -1:
                feature, threshold, left, right, default_left = nodes[node]
                value = x32[r, feature]
                if math.isnan(value):
                    node = left if default_left else right
                else:
                    node = left if value < np.float32(threshold) else right
            margins[r, group] = np.float32(margins[r, group] + np.float32(nodes[node][1]))
    return margins


def write_model_inc(path, nodes, roots, info, base, classes, names, temperature, bounds):
    lines = [
        "// Generated by bench/accuracy/train_recommendation.py: do not edit. The learned",
        "// recommendation's gradient-boosted trees, its calibration and its study's bounds.",
        f"constexpr std::size_t kClasses = {classes}; // counts 0 to {classes - 1}",
        f"constexpr float kBaseScore = {hex_float(base)};",
        f"constexpr double kTemperature = {temperature!r};",
        f"constexpr std::size_t kFewestRows = {bounds['fewest_rows']};",
        f"constexpr std::size_t kMostRows = {bounds['most_rows']};",
        f"constexpr std::size_t kFewestVariables = {bounds['fewest_variables']};",
        f"constexpr std::size_t kMostVariables = {bounds['most_variables']};",
        f"constexpr double kFewestPerFactor = {bounds['fewest_per_factor']!r};",
        f"constexpr double kMostPerFactor = {bounds['most_per_factor']!r};",
        f"constexpr std::size_t kMostCount = {bounds['most_count']};",
        "// Each combination of kinds of variable the study drew in one data set: bit 1",
        "// continuous, 2 binary, 4 items of 3 or 4 categories, 8 items of 5 to 7.",
        "constexpr unsigned kKindCombinations[] = {"
        + ", ".join(str(c) for c in bounds["kind_combinations"]) + "};",
        "// The features the trees read, in their order (names of RecommendationFeatureNames).",
        "constexpr const char* kFeatureNames[] = {",
    ]
    lines += [f'    "{name}",' for name in names]
    lines += ["};", "// The first node of each tree and the count whose margin it adds to.",
              "constexpr std::uint32_t kRoots[] = {"]
    for start in range(0, len(roots), 12):
        lines.append("    " + ", ".join(str(r) for r in roots[start:start + 12]) + ",")
    lines += ["};", "constexpr std::uint8_t kTreeClass[] = {"]
    for start in range(0, len(info), 24):
        lines.append("    " + ", ".join(str(c) for c in info[start:start + 24]) + ",")
    lines += ["};",
              "// {feature (-1: a leaf), threshold or leaf value, left, right, missing goes left}",
              "constexpr Node kNodes[] = {"]
    for feature, value, left, right, default_left in nodes:
        lines.append(f"    {{{feature}, {hex_float(value)}, {left}, {right}, "
                     f"{'true' if default_left else 'false'}}},")
    lines.append("};")
    with open(path, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")


def write_evidence_inc(path, cells):
    lines = ["// Generated by bench/accuracy/train_recommendation.py from the accuracy study's",
             "// wide held-out part (seed 202): per kind of item and band of N, the learned",
             "// count's and each criterion's hits and data sets on Pearson correlations.",
             "// The bands of N: {smallest, largest, in words}.",
             "constexpr NBand kNBands[] = {"]
    for low, high, words in N_BANDS:
        lines.append(f'    {{{low}, {min(high, 10**9)}, "{words}"}},')
    lines += ["};",
              "// {kind, band of N, criterion (\"Recommended\": the learned count), hits, sets}",
              "constexpr CriterionFigure kCriterionFigures[] = {"]
    for kind in ITEM_KINDS:
        for band in range(len(N_BANDS)):
            entry = cells.get((kind, band))
            if entry is None:
                continue
            for key, name in [("learned", "Recommended")] + CRITERIA:
                if key == "map4":
                    continue
                lines.append(f'    {{ItemKind::{kind}, {band}, "{name}", {entry[key]}, '
                             f'{entry["sets"]}}},')
    lines.append("};")
    with open(path, "w", encoding="utf-8") as file:
        file.write("\n".join(lines) + "\n")


def write_figures_header(path, training, held_out):
    text = f"""// SPDX-License-Identifier: GPL-3.0-or-later
// The learned recommendation's study in figures, for the methods paragraph, How to Read This and
// the README. Written by bench/accuracy/train_recommendation.py when it trains the model; do not
// edit by hand.
#pragma once

#include <cstddef>

namespace tarvodex {{

// Data sets the model was trained on.
inline constexpr std::size_t kLearnedTrainingSets = {training};
// Held-out data sets it was judged on.
inline constexpr std::size_t kLearnedHeldOutSets = {held_out["sets"]};
// The share of them whose count it got right.
inline constexpr double kLearnedHeldOutRight = {held_out["overall"]["learned"]};
// Parallel analysis's share on the same.
inline constexpr double kParallelHeldOutRight = {held_out["overall"]["pa_pc"]};

}} // namespace tarvodex
"""
    with open(path, "w", encoding="utf-8") as file:
        file.write(text)


def write_fixture(path, names, x, probabilities, classes):
    with open(path, "w", encoding="utf-8") as file:
        file.write(",".join(names + [f"p{k}" for k in range(classes)]) + "\n")
        for values, stated in zip(x, probabilities):
            cells = ["" if math.isnan(v) else repr(float(v)) for v in values]
            cells += [repr(float(p)) for p in stated]
            file.write(",".join(cells) + "\n")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--results", default=os.path.join(ROOT, "bench/accuracy/results"))
    parser.add_argument("--threads", type=int, default=6, help="processes for the folds")
    parser.add_argument("--fixture-rows", type=int, default=300)
    options = parser.parse_args()

    training = read_lines(os.path.join(options.results, "wide-seed101-*.jsonl"))
    names = feature_names(training)
    x, y = matrix(training, names), truths(training)
    classes = int(y.max()) + 1
    print(f"training: {len(y)} data sets, {len(names)} features, counts 0 to {classes - 1}",
          file=sys.stderr, flush=True)
    folds = list(StratifiedKFold(FOLDS, shuffle=True, random_state=SEED).split(x, y))

    trees = cross_validate_trees(x, y, classes, options.threads, folds)
    chosen = min(trees, key=lambda result: result["log_loss"])
    others = cross_validate_others(x, y, classes, folds, options.threads)
    for name, result in others.items():
        print(f"  {time.time() - START:.0f} s: {name}: log loss {result['log_loss']:.4f}, "
              f"accuracy {result['accuracy']:.4f}", file=sys.stderr, flush=True)
    temperature = fit_temperature(chosen["margins"], y)
    out_of_fold = softmax(chosen["margins"], temperature)

    # One thread: on a busy machine xgboost's threads wait on each other far longer than they save.
    booster = xgb.train(parameters(chosen["setting"], classes, 1),
                        xgb.DMatrix(x, label=y, missing=math.nan), chosen["rounds"])
    nodes, roots, info, base = tree_arrays(booster, names)

    bounds = design_bounds(training)
    bounds["most_count"] = classes - 1

    def stated(rows):
        values = matrix(rows, names)
        margins = booster.predict(xgb.DMatrix(values, missing=math.nan), output_margin=True)
        return values, margins.astype(np.float64), softmax(margins.astype(np.float64),
                                                           temperature)

    wide = read_lines(os.path.join(options.results, "wide-held-out-seed202-*.jsonl"))
    old = read_lines(os.path.join(options.results, "held-out-seed2-*.jsonl"))
    wide_x, wide_margins, wide_p = stated(wide)
    old_x, _, old_p = stated(old)

    # The exported arrays must give xgboost's own margins.
    sample = wide_x[:200]
    exported = evaluate_margins(nodes, roots, info, base, classes, sample)
    difference = float(np.max(np.abs(exported - wide_margins[:200].astype(np.float32))))
    print(f"{time.time() - START:.0f} s: exported trees against xgboost: largest margin "
          f"difference {difference}", file=sys.stderr)
    if difference > 0:
        sys.exit("the exported trees do not reproduce xgboost's margins")

    held_out = judge(wide, wide_p.argmax(axis=1), bounds)
    old_judged = judge(old, old_p.argmax(axis=1), bounds)
    summary = {
        "training": {"part": "wide", "seed": 101, "sets": len(y),
                     "features": names, "counts": f"0 to {classes - 1}"},
        "chosen_on_training_part": {
            "learner": "xgboost multi:softprob, 5-fold cross-validation on the training part",
            "settings_tried": [{"setting": r["setting"], "rounds": r["rounds"],
                                "log_loss": round(r["log_loss"], 4),
                                "accuracy": round(r["accuracy"], 4)} for r in trees],
            "setting": chosen["setting"], "rounds": chosen["rounds"],
            "other_learners": {name: {k: round(v, 4) for k, v in r.items()}
                               for name, r in others.items()},
            "temperature": round(temperature, 4),
            "calibration_out_of_fold": calibration_table(out_of_fold, y),
            "design_bounds": bounds,
        },
        "which_part_chose_what": {
            "trees' settings and rounds": "5-fold cross-validation log loss, training part",
            "learner": "5-fold cross-validation, training part (the others are reported only)",
            "temperature": "out-of-fold predictions of the training part",
            "design bounds (outside_design)": "the training part's data sets",
            "per-criterion figures (analysis/criteria_evidence.inc)":
                "the wide held-out part, reported as measured; it chose nothing",
            "old held-out part": "judged only",
        },
        "wide_held_out": dict(held_out, part="wide-held-out", seed=202,
                              calibration=calibration_table(wide_p, truths(wide))),
        "old_held_out": dict(old_judged, part="held-out", seed=2,
                             calibration=calibration_table(old_p, truths(old))),
    }
    with open(os.path.join(ROOT, "bench/accuracy/results/learned-summary.json"), "w",
              encoding="utf-8") as file:
        json.dump(summary, file, indent=1)
        file.write("\n")
    write_model_inc(os.path.join(ROOT, "analysis/learned_recommendation_model.inc"), nodes,
                    roots, info, base, classes, names, temperature, bounds)
    write_evidence_inc(os.path.join(ROOT, "analysis/criteria_evidence.inc"),
                       criterion_cells(wide, wide_p.argmax(axis=1)))
    write_figures_header(os.path.join(ROOT, "engine/learned_study_figures.h"), len(y), held_out)
    rows = np.linspace(0, len(wide) - 1, min(options.fixture_rows, len(wide))).astype(int)
    write_fixture(os.path.join(ROOT, "tests/fixtures/learned_recommendation.csv"), names,
                  wide_x[rows], wide_p[rows], classes)
    print(json.dumps({"held_out": held_out["overall"], "inside": held_out["inside_design"],
                      "old": old_judged["overall"]}, indent=1), file=sys.stderr)


if __name__ == "__main__":
    main()
