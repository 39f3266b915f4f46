#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Trains the learned recommendation on the accuracy study's training data and judges it held out.

Usage: train_recommendation.py [--results DIR] [--threads T] [--other-learners]
  DIR holds the study's lines (default bench/accuracy/results): wide-seed101*.jsonl and
  training-seed1-*.jsonl (training), wide-held-out-seed202*.jsonl, wide-held-out-seed203*.jsonl
  and held-out-seed2-*.jsonl (held out; none is read before the trees and their temperature are
  fixed). Needs Debian's python3-xgboost and python3-sklearn.

Each line is one simulated data set: its true number of factors and the features of the
program's default run on it (analysis/recommendation_features.h). Gradient-boosted trees
(multi:softprob over the counts 0 to the training part's largest) learn the true number from
them. Cross-validation on the training part alone, each fold holding out one length of scale,
chooses the features, the trees' settings and rounds and the weights of the training data sets
among a few, and gives the out-of-fold probabilities on which a temperature calibrates the
softmax (--other-learners compares scikit-learn's learners on the same folds).

Then three held-out parts, each with its own job:
  calibration part  all 3,000 data sets of the wide held-out design, seed 202
                    (wide-held-out-seed202*.jsonl): 5-fold cross-validation inside it chooses the
                    form of a monotone map of the most probable count's probability (none,
                    Platt's scaling or isotonic regression) by the calibration goal's own
                    measure, fixed before any result was seen: the largest gap, over the tenths
                    of the stated probability that hold at least CALIBRATION_LEAST_SETS of its
                    out-of-fold probabilities, between the tenth's mean stated probability and
                    the share of its counts that came true (ties: the expected calibration
                    error); the chosen form is then fitted on all of it.
  judging parts     the wide held-out design's fresh draw, seed 203 (wide-held-out-seed203*.jsonl,
                    1,500 data sets), and the earlier held-out part (held-out-seed2-*.jsonl, 300):
                    they choose nothing. Every held-out figure the program and the README quote
                    (the counts against parallel analysis and every single criterion, per group,
                    and the calibration per tenth) is theirs.
The map cannot change a count. The per-criterion figures (analysis/criteria_evidence.inc) are
counted on seeds 202 and 203 together: they choose nothing either.

It writes, from fixed seeds, every artefact the program ships:
  analysis/learned_recommendation_model.inc   the trees, the temperature, the calibration map
                                              and the design's bounds
  analysis/criteria_evidence.inc              each criterion's held-out hits per kind and N band
                                              (seeds 202 and 203)
  engine/learned_study_figures.h              the study's figures for the texts
  tests/fixtures/learned_recommendation.csv   rows of seed 202 with their final probabilities
  bench/accuracy/results/learned-summary.json the held-out figures and the calibration
bench/accuracy/learned_tables.py prints the README's tables from the summary.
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
from sklearn.isotonic import IsotonicRegression  # noqa: E402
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

# The training part: the wide design's data sets and the earlier study's training design's (seed 1:
# its levels are a subset of the wide design's, and none of the earlier held-out part's).
TRAINING_FILES = ["wide-seed101*.jsonl", "training-seed1-*.jsonl"]

# The feature sets cross-validation chooses between. The study's numbers of variables are products
# of its counts and its scale lengths, so trees that read p (or N per variable, or the reduced
# matrix's positive eigenvalues, nearly p/2) can tell a count from p alone on the study's grid:
# right in ordinary cross-validation, wrong on scales of other lengths.
FEATURE_SETS = [
    ("every feature", set()),
    ("without p, N per variable and the reduced matrix's positive eigenvalues",
     {"p", "n_per_variable", "reduced_positive"}),
]

# The trees' settings cross-validation chooses among.
TREE_SETTINGS = [
    # As the histogram learner of scikit-learn below: every row and feature.
    {"max_depth": 4, "eta": 0.1, "min_child_weight": 1, "subsample": 1.0,
     "colsample_bytree": 1.0, "lambda": 1.0},
    {"max_depth": 3, "eta": 0.1, "min_child_weight": 5, "subsample": 0.8,
     "colsample_bytree": 0.5, "lambda": 5.0},
]
MOST_ROUNDS = 300

# The weights of the training data sets cross-validation chooses among, with the chosen trees:
# none; each count's weight the inverse square root of its share (the rare counts, 9 factors
# above all, count for more); and that with one factor's data sets three times as heavy, for the
# acceleration factor, which is right on nearly every one-factor data set. The weights move
# only what the trees learn: the temperature and the held-out calibration map below restate the
# probability as it came true.
WEIGHT_SCHEMES = [
    {"name": "none"},
    {"name": "inverse square root of each count's share", "power": 0.5},
    {"name": "inverse square root of each count's share, one factor three times",
     "power": 0.5, "count_times": {1: 3.0}},
    {"name": "inverse square root of each count's share, no factor and one factor three times",
     "power": 0.5, "count_times": {0: 3.0, 1: 3.0}},
]
# The goal for every condition group, in points: the learned count right at most this
# much less often than the group's best single criterion.
GROUP_MARGIN = 0.02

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
    rows.sort(key=lambda row: (row.get("part", ""), row.get("seed", 0), row.get("index", 0)))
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


def scheme_weights(scheme, y, classes):
    """Each data set's weight under `scheme` (mean 1), or None for equal weights."""
    if "power" not in scheme:
        return None
    share_of_count = np.bincount(y, minlength=classes) / len(y)
    weights = (1.0 / share_of_count[y]) ** scheme["power"]
    for count, times in scheme.get("count_times", {}).items():
        weights[y == count] *= times
    return weights / weights.mean()


def fold_curve(job):
    """One fold's trees of one setting: the test fold's log loss after each round, and its
    margins after every round up to MOST_ROUNDS (one thread each: folds run side by side)."""
    setting, classes, x, y, weights, train, test = job
    history = {}
    booster = xgb.train(parameters(setting, classes, 1),
                        xgb.DMatrix(x[train], label=y[train], missing=math.nan,
                                    weight=None if weights is None else weights[train]),
                        MOST_ROUNDS,
                        evals=[(xgb.DMatrix(x[test], label=y[test], missing=math.nan), "test")],
                        evals_result=history, verbose_eval=False)
    return history["test"]["mlogloss"], booster.save_raw("json")


def cross_validate_trees(x, y, classes, threads, folds, tested, configurations):
    """Each configuration's (feature set, setting, weights) out-of-fold margins, and their log
    loss (unweighted) and accuracy on the tested rows, at the number of rounds whose mean
    out-of-fold log loss is least."""
    jobs = [(configuration["setting"], classes, x[:, configuration["columns"]], y,
             scheme_weights(configuration["scheme"], y, classes), train, test)
            for configuration in configurations for train, test in folds]
    with concurrent.futures.ProcessPoolExecutor(threads) as pool:
        done = list(pool.map(fold_curve, jobs))
    results = []
    for s, configuration in enumerate(configurations):
        runs = done[s * len(folds):(s + 1) * len(folds)]
        mean = np.mean(np.array([curve for curve, _ in runs]), axis=0)
        rounds = int(np.argmin(mean)) + 1
        margins = np.zeros((len(y), classes))
        for (_, raw), (_, test) in zip(runs, folds):
            booster = xgb.Booster(model_file=bytearray(raw))
            margins[test] = booster.predict(
                xgb.DMatrix(x[test][:, configuration["columns"]], missing=math.nan),
                output_margin=True, iteration_range=(0, rounds))
        probabilities = softmax(margins[tested])
        results.append(dict(configuration, weights=configuration["scheme"]["name"],
                            rounds=rounds, margins=margins,
                            log_loss=log_loss(probabilities, y[tested]),
                            accuracy=float(np.mean(probabilities.argmax(axis=1) == y[tested]))))
        print(f"  {time.time() - START:.0f} s: {configuration['feature_set']}, trees "
              f"{configuration['setting']}, weights {configuration['scheme']['name']}: {rounds} "
              f"rounds, log loss {results[-1]['log_loss']:.4f}, accuracy "
              f"{results[-1]['accuracy']:.4f}", file=sys.stderr, flush=True)
    return results


def levels_out_folds(rows):
    """Folds that each hold out one length of scale: one level of items per factor between the
    training design's fewest and most (the number of variables of data sets of no factor, in
    the same way), so that every fold judges the trees on scales of a length they never saw,
    between lengths they did, as the held-out design's and a researcher's data are. The
    shortest and longest always train. Returns the folds, which rows they judge and the levels
    each holds out."""
    def level(row):
        return ("no factor, p", row["p"]) if row["factors"] == 0 else (
            "items per factor", row["items_per_factor"])

    fold_of_level = {}
    for kind in ["items per factor", "no factor, p"]:
        levels = sorted(value for k, value in {level(row) for row in rows} if k == kind)
        for i, value in enumerate(levels[1:-1]):
            fold_of_level[(kind, value)] = i
    fold_of = np.array([fold_of_level.get(level(row), -1) for row in rows])
    count = int(fold_of.max()) + 1
    folds = [(np.where(fold_of != k)[0], np.where(fold_of == k)[0]) for k in range(count)]
    held = {str(k): [f"{kind} {value}" for (kind, value), f in fold_of_level.items() if f == k]
            for k in range(count)}
    return folds, fold_of >= 0, held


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


def cross_validate_others(x, y, classes, folds, tested, threads):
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
        probabilities = probabilities[tested]
        probabilities /= probabilities.sum(axis=1, keepdims=True)
        results[name] = {"log_loss": log_loss(probabilities, y[tested]),
                         "accuracy": float(np.mean(probabilities.argmax(axis=1) == y[tested]))}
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


# The held-out calibration: all of the wide held-out part of seed 202 fits a monotone map of the
# most probable count's probability; cross-validation within it chooses the map's form by the
# calibration goal's measure (choose_calibration). The fresh part of seed 203 and the earlier
# held-out part judge it.
CALIBRATION_FOLDS = 5
# The goal: per tenth of the stated probability, the share that came true within 5 points of it.
# Tenths of fewer sets than this are too noisy to judge a gap of 5 points by (a share of 30 sets
# has a standard error of up to 9 points).
CALIBRATION_LEAST_SETS = 30


def interpolate(knots_x, knots_y, t):
    """The piecewise-linear map through the knots, flat beyond the ends (as the program computes
    it: analysis/learned_recommendation.cpp)."""
    knots_x, knots_y = np.asarray(knots_x), np.asarray(knots_y)
    j = np.clip(np.searchsorted(knots_x, t, side="right") - 1, 0, len(knots_x) - 2)
    x0, x1, y0, y1 = knots_x[j], knots_x[j + 1], knots_y[j], knots_y[j + 1]
    inside = y0 + (y1 - y0) * ((t - x0) / (x1 - x0))
    return np.where(t <= knots_x[0], knots_y[0], np.where(t >= knots_x[-1], knots_y[-1], inside))


def calibrate(probabilities, knots):
    """The most probable count's probability through the map and the others scaled to the rest.
    Where the map would bring the count down to its runner-up, it goes only halfway from its own
    probability to where the two would meet, so that the map never changes the count. Returns
    the probabilities and how many rows went halfway."""
    rows = np.arange(len(probabilities))
    top = probabilities.argmax(axis=1)
    stated = probabilities[rows, top]
    others = probabilities.copy()
    others[rows, top] = 0.0
    rest = others.sum(axis=1)
    runner = others.max(axis=1)
    mapped = interpolate(knots[0], knots[1], stated)
    meet = runner / np.where(rest > 0, rest + runner, 1.0)
    halfway = (meet + stated) / 2
    floored = mapped < halfway
    calibrated = np.where(floored, halfway, mapped)
    scale = np.where(rest > 0, (1.0 - calibrated) / np.where(rest > 0, rest, 1.0), 1.0)
    out = others * scale[:, None]
    out[rows, top] = calibrated
    out = np.where((rest > 0)[:, None], out, probabilities)
    if np.any(out.argmax(axis=1) != top):
        sys.exit("the calibration map changed a count")
    return out, int((floored & (rest > 0)).sum())


def logit(p):
    p = np.clip(p, 1e-12, 1 - 1e-12)
    return np.log(p / (1 - p))


def identity_knots(stated, right):
    return [0.0, 1.0], [0.0, 1.0]


def platt_knots(stated, right):
    """Platt's scaling, logit q = a logit t + b, as knots every half a percent (the program
    interpolates between them)."""
    model = LogisticRegression(C=1e6, max_iter=1000).fit(logit(stated)[:, None], right)
    a, b = float(model.coef_[0][0]), float(model.intercept_[0])
    grid = np.round(np.arange(0.0, 1.0001, 0.005), 3)
    values = 1.0 / (1.0 + np.exp(-(a * logit(grid) + b)))
    values[0], values[-1] = 0.0, 1.0
    return [float(v) for v in grid], [float(v) for v in values]


def isotonic_knots(stated, right):
    """Isotonic regression of right on the stated probability, as its block ends (sklearn's
    thresholds, with linear interpolation between them, as sklearn predicts). Its values stay
    within the least and most probability it is fitted on: a block all right (or all wrong)
    would otherwise state its count certain (or impossible), scale every other count to 0 and
    leave the runner-up without meaning."""
    model = IsotonicRegression(out_of_bounds="clip", y_min=float(stated.min()),
                               y_max=float(stated.max())).fit(stated, right)
    return [float(v) for v in model.X_thresholds_], [float(v) for v in model.y_thresholds_]


CALIBRATION_MAPS = {"none": identity_knots, "Platt's scaling": platt_knots,
                    "isotonic regression": isotonic_knots}


def bernoulli_log_loss(q, right):
    q = np.clip(q, 1e-15, 1 - 1e-15)
    return float(-np.mean(np.where(right, np.log(q), np.log(1 - q))))


def largest_tenth_gap(table):
    """The largest gap, in share, between a tenth's mean stated probability and the share of its
    counts that came true, over the tenths of at least CALIBRATION_LEAST_SETS sets."""
    return max((abs(t["mean_stated"] - t["observed"]) for t in table["table"]
                if t["sets"] >= CALIBRATION_LEAST_SETS), default=0.0)


def choose_calibration(probabilities, y):
    """Each map's cross-validated calibration within the calibration part: its out-of-fold
    probabilities' largest gap over the tenths of at least CALIBRATION_LEAST_SETS sets (the
    goal's measure), their expected calibration error, log loss and Brier score; and the map of
    least largest gap (ties: least expected calibration error), fitted on the whole part."""
    stated = probabilities.max(axis=1)
    right = probabilities.argmax(axis=1) == y
    folds = list(StratifiedKFold(CALIBRATION_FOLDS, shuffle=True, random_state=SEED)
                 .split(stated[:, None], right))
    tried = {}
    for name, fit in CALIBRATION_MAPS.items():
        out_of_fold = np.zeros_like(probabilities)
        for train, test in folds:
            out_of_fold[test] = calibrate(probabilities[test], fit(stated[train], right[train]))[0]
        q = out_of_fold.max(axis=1)
        table = calibration_table(out_of_fold, y)
        tried[name] = {"largest_tenth_gap":
                           round(largest_tenth_gap(table), 4),
                       "expected_calibration_error": table["expected_calibration_error"],
                       "log_loss": round(bernoulli_log_loss(q, right), 4),
                       "brier": round(float(np.mean((q - right) ** 2)), 4),
                       "sets_per_tenth": [t["sets"] for t in table["table"]]}
        print(f"  calibration part, {name}: {tried[name]}", file=sys.stderr, flush=True)
    chosen = min(tried, key=lambda name: (
        tried[name]["largest_tenth_gap"],
        tried[name]["expected_calibration_error"]))
    return chosen, CALIBRATION_MAPS[chosen](stated, right), tried


def group_shortfall(rows, counts, bounds):
    """How far the counts fall short of the group goal on `rows`: the largest amount by which a
    condition group's best single criterion is right more often than the counts, beyond
    GROUP_MARGIN (0 where every group meets it), and that group."""
    groups = judge(rows, counts, bounds)["groups"]
    worst = max(((entry[entry["best_single"]] - entry["learned"], f"{group}: {level}")
                 for group, levels in groups.items() for level, entry in levels.items()),
                key=lambda pair: pair[0])
    return max(0.0, round(worst[0] - GROUP_MARGIN, 4)), worst[1], round(worst[0], 4)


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


def write_model_inc(path, nodes, roots, info, base, classes, names, temperature, knots, bounds):
    lines = [
        "// Generated by bench/accuracy/train_recommendation.py: do not edit. The learned",
        "// recommendation's gradient-boosted trees, its calibration and its study's bounds.",
        f"constexpr std::size_t kClasses = {classes}; // counts 0 to {classes - 1}",
        f"constexpr float kBaseScore = {hex_float(base)};",
        f"constexpr double kTemperature = {temperature!r};",
        "// The held-out calibration of the most probable count's probability: the map's knots",
        "// {stated, calibrated}, linear between them and flat beyond the ends.",
        "constexpr CalibrationKnot kCalibration[] = {",
        *[f"    {{{a!r}, {b!r}}}," for a, b in zip(*knots)],
        "};",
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
             "// wide held-out parts (seeds 202 and 203): per kind of item and band of N, the",
             "// learned count's and each criterion's hits and data sets on Pearson correlations.",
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

namespace tarvodex::engine {{

// Data sets the model was trained on.
inline constexpr std::size_t kLearnedTrainingSets = {training};
// Held-out data sets it was judged on.
inline constexpr std::size_t kLearnedHeldOutSets = {held_out["sets"]};
// The share of them whose count it got right.
inline constexpr double kLearnedHeldOutRight = {held_out["overall"]["learned"]};
// Parallel analysis's share on the same.
inline constexpr double kParallelHeldOutRight = {held_out["overall"]["pa_pc"]};

}} // namespace tarvodex::engine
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
    parser.add_argument("--other-learners", action="store_true",
                        help="compare scikit-learn's learners on the same folds (minutes more)")
    options = parser.parse_args()

    training = [row for pattern in TRAINING_FILES
                for row in read_lines(os.path.join(options.results, pattern))]
    all_names = feature_names(training)
    x, y = matrix(training, all_names), truths(training)
    classes = int(y.max()) + 1
    parts = {}
    for row in training:
        parts[f"{row['part']}, seed {row['seed']}"] = parts.get(
            f"{row['part']}, seed {row['seed']}", 0) + 1
    print(f"training: {len(y)} data sets ({parts}), {len(all_names)} features, counts 0 to "
          f"{classes - 1}", file=sys.stderr, flush=True)
    bounds = design_bounds(training)
    bounds["most_count"] = classes - 1
    folds, tested, fold_levels = levels_out_folds(training)

    def configuration(feature_set, setting, scheme):
        dropped = dict(FEATURE_SETS)[feature_set]
        return {"feature_set": feature_set, "setting": setting, "scheme": scheme,
                "columns": [i for i, name in enumerate(all_names) if name not in dropped]}

    # Cross-validation with whole scale lengths held out chooses, by log loss, the feature set
    # (with the first trees' setting and equal weights), then the trees' setting, then the
    # weights.
    trees = cross_validate_trees(x, y, classes, options.threads, folds, tested, [
        configuration(name, TREE_SETTINGS[0], WEIGHT_SCHEMES[0]) for name, _ in FEATURE_SETS])
    features = min(trees, key=lambda result: result["log_loss"])["feature_set"]
    trees += cross_validate_trees(x, y, classes, options.threads, folds, tested, [
        configuration(features, setting, WEIGHT_SCHEMES[0]) for setting in TREE_SETTINGS[1:]])
    best = min((r for r in trees if r["feature_set"] == features), key=lambda r: r["log_loss"])
    trees += cross_validate_trees(x, y, classes, options.threads, folds, tested, [
        configuration(features, best["setting"], scheme) for scheme in WEIGHT_SCHEMES[1:]])
    # The weights: of those whose out-of-fold counts meet the group goal on the judged wide data
    # sets, the one of least log loss (or the one that comes closest to the goal).
    judged_wide = np.array([row["part"] == "wide" for row in training]) & tested
    judged_earlier = np.array([row["part"] != "wide" for row in training]) & tested
    for result in trees:
        counts = result["margins"].argmax(axis=1)
        result["shortfall"], result["worst_group"], result["worst_gap"] = group_shortfall(
            [row for row, judged in zip(training, judged_wide) if judged], counts[judged_wide],
            bounds)
        result["accuracy_earlier_design"] = float(np.mean(counts[judged_earlier]
                                                          == y[judged_earlier]))
    weighted = [r for r in trees if r["feature_set"] == features and
                r["setting"] == best["setting"]]
    chosen = min(weighted, key=lambda result: (result["shortfall"], result["log_loss"]))
    names = [all_names[i] for i in chosen["columns"]]
    x = x[:, chosen["columns"]]
    print(f"  chosen: {features}, {chosen['setting']}, weights {chosen['weights']}",
          file=sys.stderr)
    # The same configuration in ordinary (stratified, shuffled) folds, for comparison only.
    ordinary_folds = list(StratifiedKFold(FOLDS, shuffle=True, random_state=SEED).split(x, y))
    ordinary = cross_validate_trees(x, y, classes, options.threads, ordinary_folds,
                                    np.ones(len(y), dtype=bool),
                                    [dict(chosen, columns=list(range(len(names))))])[0]
    others = (cross_validate_others(x, y, classes, folds, tested, options.threads)
              if options.other_learners else None)
    for name, result in (others or {}).items():
        print(f"  {time.time() - START:.0f} s: {name}: log loss {result['log_loss']:.4f}, "
              f"accuracy {result['accuracy']:.4f}", file=sys.stderr, flush=True)
    temperature = fit_temperature(chosen["margins"][tested], y[tested])
    out_of_fold = softmax(chosen["margins"][tested], temperature)

    # One thread: on a busy machine xgboost's threads wait on each other far longer than they save.
    booster = xgb.train(parameters(chosen["setting"], classes, 1),
                        xgb.DMatrix(x, label=y, missing=math.nan,
                                    weight=scheme_weights(chosen["scheme"], y, classes)),
                        chosen["rounds"])
    nodes, roots, info, base = tree_arrays(booster, names)
    print(f"{time.time() - START:.0f} s: trained, {len(roots)} trees, {len(nodes)} nodes",
          file=sys.stderr, flush=True)

    def uncalibrated(rows):
        values = matrix(rows, names)
        margins = booster.predict(xgb.DMatrix(values, missing=math.nan), output_margin=True)
        return values, margins.astype(np.float64), softmax(margins.astype(np.float64),
                                                           temperature)

    # Nothing held out is read before this point: the trees, their weights and the temperature
    # are fixed.
    wide = read_lines(os.path.join(options.results, "wide-held-out-seed202*.jsonl"))
    fresh = read_lines(os.path.join(options.results, "wide-held-out-seed203*.jsonl"))
    old = read_lines(os.path.join(options.results, "held-out-seed2-*.jsonl"))
    if not wide or not fresh or not old:
        sys.exit("a held-out part is missing: seeds 202 and 203 of the wide held-out design and "
                 "seed 2 of the earlier one")
    wide_x, wide_margins, wide_raw = uncalibrated(wide)
    _, _, fresh_raw = uncalibrated(fresh)
    old_x, _, old_raw = uncalibrated(old)

    # The exported arrays must give xgboost's own margins.
    sample = wide_x[:200]
    exported = evaluate_margins(nodes, roots, info, base, classes, sample)
    difference = float(np.max(np.abs(exported - wide_margins[:200].astype(np.float32))))
    print(f"{time.time() - START:.0f} s: exported trees against xgboost: largest margin "
          f"difference {difference}", file=sys.stderr)
    if difference > 0:
        sys.exit("the exported trees do not reproduce xgboost's margins")

    # The calibration part (seed 202) chooses and fits the map; the fresh part (seed 203) and
    # the earlier part only judge it.
    wide_y, fresh_y, old_y = truths(wide), truths(fresh), truths(old)
    calibration_map, knots, maps_tried = choose_calibration(wide_raw, wide_y)
    wide_p, wide_kept = calibrate(wide_raw, knots)
    fresh_p, fresh_kept = calibrate(fresh_raw, knots)
    old_p, old_kept = calibrate(old_raw, knots)

    calibration_part = judge(wide, wide_p.argmax(axis=1), bounds)
    held_out = judge(fresh, fresh_p.argmax(axis=1), bounds)
    old_judged = judge(old, old_p.argmax(axis=1), bounds)
    summary = {
        "training": {"parts": parts, "sets": len(y), "features": names,
                     "counts": f"0 to {classes - 1}"},
        "chosen_on_training_part": {
            "learner": "xgboost multi:softprob, 5-fold cross-validation on the training part",
            "folds": {"held_out_by_each": fold_levels, "data_sets_judged": int(tested.sum()),
                      "always_training": "the shortest and longest scales"},
            "settings_tried": [{"features": r["feature_set"], "setting": r["setting"],
                                "weights": r["weights"],
                                "rounds": r["rounds"], "log_loss": round(r["log_loss"], 4),
                                "accuracy": round(r["accuracy"], 4),
                                "accuracy_earlier_design": round(r["accuracy_earlier_design"], 4),
                                "worst_group_against_best_single": {
                                    "group": r["worst_group"], "gap": r["worst_gap"]}}
                               for r in trees],
            "features": features, "setting": chosen["setting"], "weights": chosen["weights"],
            "ordinary_5_fold_cv_of_the_chosen": {
                "rounds": ordinary["rounds"], "log_loss": round(ordinary["log_loss"], 4),
                "accuracy": round(ordinary["accuracy"], 4)},
            "rounds": chosen["rounds"], "trees": len(roots), "nodes": len(nodes),
            "other_learners": None if others is None else {
                name: {k: round(v, 4) for k, v in r.items()} for name, r in others.items()},
            "temperature": round(temperature, 4),
            "calibration_out_of_fold": calibration_table(out_of_fold, y[tested]),
            "design_bounds": bounds,
        },
        "held_out_calibration": {
            "map_chosen_and_fitted_on": f"all {len(wide)} data sets of the wide held-out part "
                                        "of seed 202 (the calibration part)",
            "judged_on": f"the wide held-out part of seed 203 ({len(fresh)} data sets) and the "
                         f"earlier held-out part ({len(old)})",
            "chosen_by": "5-fold cross-validation inside the calibration part: the out-of-fold "
                         "probabilities' largest gap between a tenth's mean stated probability "
                         "and its share right, over the tenths of at least "
                         f"{CALIBRATION_LEAST_SETS} data sets (ties: the expected calibration "
                         "error)",
            "maps_tried_by_5_fold_cv_on_the_calibration_part": maps_tried,
            "map": calibration_map, "knots": len(knots[0]),
            "rows_brought_only_halfway_to_their_runner_up": {
                "calibration part": wide_kept, "seed 203": fresh_kept, "old": old_kept},
            "calibration_part": calibration_table(wide_p, wide_y),
            "calibration_part_before": calibration_table(wide_raw, wide_y),
            "fresh_held_out": calibration_table(fresh_p, fresh_y),
            "fresh_held_out_before": calibration_table(fresh_raw, fresh_y),
            "old_held_out": calibration_table(old_p, old_y),
            "old_held_out_before": calibration_table(old_raw, old_y),
        },
        "which_part_chose_what": {
            "features, trees' settings and rounds":
                "5-fold cross-validation log loss, training part, scale lengths held out",
            "weights of the training data sets":
                "the same cross-validation: the group goal, then log loss",
            "learner": "5-fold cross-validation, training part (the others are reported only)",
            "temperature": "out-of-fold predictions of the training part",
            "calibration map": "its form by 5-fold cross-validation inside all of the wide "
                               "held-out part of seed 202 (the calibration part) on the largest "
                               "gap over tenths of at least "
                               f"{CALIBRATION_LEAST_SETS} data sets, then fitted on all of it "
                               "(it cannot change a count, only the probability stated for it)",
            "design bounds (outside_design)": "the training part's data sets",
            "per-criterion figures (analysis/criteria_evidence.inc)":
                "the wide held-out parts of seeds 202 and 203 together, reported as measured; "
                "they chose nothing",
            "judging parts": "the wide held-out part of seed 203 and the earlier held-out part "
                             "(seed 2): judged only; every held-out figure quoted is theirs",
        },
        "calibration_part": dict(calibration_part, part="wide-held-out", seed=202,
                                 calibration=calibration_table(wide_p, wide_y)),
        "wide_held_out": dict(held_out, part="wide-held-out", seed=203,
                              calibration=calibration_table(fresh_p, fresh_y)),
        "old_held_out": dict(old_judged, part="held-out", seed=2,
                             calibration=calibration_table(old_p, old_y)),
    }
    with open(os.path.join(ROOT, "bench/accuracy/results/learned-summary.json"), "w",
              encoding="utf-8") as file:
        json.dump(summary, file, indent=1)
        file.write("\n")
    write_model_inc(os.path.join(ROOT, "analysis/learned_recommendation_model.inc"), nodes,
                    roots, info, base, classes, names, temperature, knots, bounds)
    write_evidence_inc(os.path.join(ROOT, "analysis/criteria_evidence.inc"),
                       criterion_cells(wide + fresh, np.concatenate(
                           [wide_p.argmax(axis=1), fresh_p.argmax(axis=1)])))
    write_figures_header(os.path.join(ROOT, "engine/learned_study_figures.h"), len(y), held_out)
    rows = np.linspace(0, len(wide) - 1, min(options.fixture_rows, len(wide))).astype(int)
    write_fixture(os.path.join(ROOT, "tests/fixtures/learned_recommendation.csv"), names,
                  wide_x[rows], wide_p[rows], classes)
    print(json.dumps({"seed 203": held_out["overall"], "inside": held_out["inside_design"],
                      "old": old_judged["overall"], "calibration map": calibration_map},
                     indent=1), file=sys.stderr)


if __name__ == "__main__":
    main()
