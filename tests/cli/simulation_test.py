#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""tarvodex-cli's simulated parallel analysis against stored results of the same seed: the same
numbers to 1e-12 relative on every build and platform (the last bit may differ between compilers'
maths libraries), the same statuses and counts exactly, another seed other numbers."""
import csv
import io
import json
import math
import subprocess
import sys
from pathlib import Path

here = Path(__file__).resolve().parent
command = sys.argv[2:] + [sys.argv[1]]
observed = here.parent / "fixtures" / "observed" / "worked_example.txt"
reference = here / "reference"
failures = []


def run(*args):
    return subprocess.run(command + list(args), capture_output=True, text=True, check=True).stdout


def check(name, condition):
    if not condition:
        failures.append(name)


def close(a, b):
    return math.isclose(float(a), float(b), rel_tol=1e-12, abs_tol=1e-15)


def main():
    simulated = run("simulate", "--subjects", "300", "--variables", "30", "--replications",
                    "200", "--seed", "7")
    stored = (reference / "simulate_300x30_seed7.csv").read_text()
    check("header", simulated.splitlines()[0] == "component,mean,sd,percentile")
    rows = list(csv.DictReader(io.StringIO(simulated)))
    expected = list(csv.DictReader(io.StringIO(stored)))
    check("30 rows", len(rows) == 30 == len(expected))
    for row, want in zip(rows, expected):
        for column in ("mean", "sd", "percentile"):
            check(f"component {row['component']} {column}", close(row[column], want[column]))
    byte_identical = simulated == stored

    other = list(csv.DictReader(io.StringIO(run(
        "simulate", "--subjects", "300", "--variables", "30", "--replications", "200",
        "--seed", "8"))))
    check("another seed, other numbers", other[0]["mean"] != rows[0]["mean"])

    document = json.loads(run("--subjects", "301", "--simulate", "--replications", "500",
                              "--format", "json", "--label", "Worked example", str(observed)))
    want = json.loads((reference / "simulated_retention.json").read_text())
    check("settings", document["settings"] == want["settings"])
    check("simulation settings", document["simulation"] == want["simulation"])
    check("criteria", document["criteria"] == want["criteria"])
    for got, wanted in zip(document["components"], want["components"]):
        check(f"status {got['component']}", got["status"] == wanted["status"])
        check(f"random {got['component']}", close(got["random"], wanted["random"]))

    # Permutation of a data file's columns: the same seed gives the same random eigenvalues.
    survey = here.parent / "fixtures" / "data" / "survey.csv"
    permuted = [json.loads(run("--data", str(survey), "--permute", "--replications", "100",
                               "--seed", "5", "--format", "json")) for _ in range(2)]
    check("permutation repeats", [c["random"] for c in permuted[0]["components"]] ==
          [c["random"] for c in permuted[1]["components"]])
    check("permutation settings", permuted[0]["permutation"]["seed"] == 5 and
          permuted[0]["data"]["rows_used"] == 197)

    # Bootstrap intervals with a permutation parallel analysis: the bounds of the stored run to
    # 1e-12, which interval each component has and why exactly.
    booted = json.loads(run("--data", str(survey), "--permute", "--replications", "100",
                            "--interval", "bootstrap", "--resamples", "200", "--seed", "3", "--level", "90",
                            "--format", "json"))
    stored_boot = json.loads((reference / "bootstrap_permuted_survey.json").read_text())
    check("bootstrap settings", booted["bootstrap"] == stored_boot["bootstrap"])
    check("bootstrap warnings", booted["warnings"] == stored_boot["warnings"])
    for got, wanted in zip(booted["components"], stored_boot["components"]):
        for key in ("status", "interval", "note"):
            check(f"bootstrap {key} {got['component']}", got[key] == wanted[key])
        for key in ("se", "lower", "upper", "random"):
            check(f"bootstrap {key} {got['component']}", close(got[key], wanted[key]))
    check("two bootstrap intervals", [c["interval"] for c in booted["components"]][:3] ==
          ["bootstrap", "bootstrap", "asymptotic"])

    # Common factor analysis of ordinal items from data: the reduced polychoric matrix's eigenvalues
    # against permuted items' (a polychoric matrix each), bootstrapped; the stored run to 1e-12.
    ordinal = here.parent / "fixtures" / "data" / "ordinal.csv"
    factor = json.loads(run("--data", str(ordinal), "--correlation", "polychoric", "--permute",
                            "--analysis", "factor", "--replications", "100", "--seed", "4",
                            "--interval", "bootstrap", "--resamples", "100", "--format", "json"))
    stored_factor = json.loads((reference / "polychoric_permuted_factor.json").read_text())
    check("polychoric data block", factor["data"]["correlation"] == "polychoric" and
          factor["data"]["matrix"] == "reduced" and factor["data"]["smoothing"] is None)
    check("polychoric bootstrap settings", factor["bootstrap"] == stored_factor["bootstrap"])
    check("reduced components", len(factor["components"]) == len(stored_factor["components"]) == 6)
    for got, wanted in zip(factor["components"], stored_factor["components"]):
        check(f"polychoric status {got['component']}", got["status"] == wanted["status"])
        for key in ("eigenvalue", "lower", "upper", "random"):
            # Negative reduced eigenvalues have no interval: null bounds.
            same = (got[key] is None and wanted[key] is None) or (
                got[key] is not None and wanted[key] is not None and close(got[key], wanted[key]))
            check(f"polychoric {key} {got['component']}", same)
    check("negative reduced eigenvalues have no interval",
          [c["lower"] is None for c in factor["components"]] == [False] * 3 + [True] * 3)
    check("polychoric counts", factor["criteria"] == stored_factor["criteria"])
    check("model criteria of ordinal items on Pearson correlations",
          factor["model_criteria"]["correlation"] == "pearson")
    runs = factor["model_criteria"]["comparison_data"]
    check("comparison data's count is the median of its three runs",
          runs["runs"] == 3 and len(runs["run_counts"]) == 3 and
          factor["criteria"]["comparison_data"] == sorted(runs["run_counts"])[1])
    # Polychoric correlations, common factors and permutations: not the accuracy study's default
    # run, whose features the learned combination reads, so the count is parallel analysis's
    # with the reasons and no figure.
    check("recommended number outside the study's design", factor["recommended"] == {
        "count": 2, "probability": None, "runner_up": None,
        "rule": "parallel analysis of the full Pearson correlation matrix (95th "
        "percentile of 1,000 simulated normal data sets)", "hit_rate": None, "items": None,
        "held_out_data_sets": None, "caution": None, "criteria": [],
        "outside_design": "polychoric correlations: the study's runs had Pearson ones; common "
        "factor analysis: the study's runs were of principal components; random eigenvalues from "
        "permutations: the study's were simulated"})

    few = json.loads(run("--subjects", "6", "--simulate", "--replications", "50", "--format",
                         "json", str(observed)))
    check("the rank warning goes into the JSON", few["warnings"][0] ==
          "With 6 subjects and 9 variables the random correlation matrices have rank 5: their "
          "last 4 eigenvalues are zero.")

    # `fit`: the maximum likelihood fit of two factors to the survey, as R's factanal gives it
    # (tests/fixtures/data/factanal.R): uniquenesses to 1e-5, the statistic to 1e-5 relative.
    survey = here.parent / "fixtures" / "data" / "survey.csv"
    fit = json.loads(run("fit", "--data", str(survey), "--factors", "2"))
    factanal = [0.5184547271, 0.3689613654, 0.4393702609, 0.3381969771, 0.5793359500,
                0.5815126266]
    for variable, uniqueness in zip(fit["variables"], factanal):
        check(f"fit uniqueness {variable['name']}", abs(variable["uniqueness"] - uniqueness) < 1e-5)
    check("fit statistic", abs(fit["chi_square"] - 1.1524261288) < 1e-5 * 1.1524261288)
    check("fit degrees of freedom", fit["df"] == 4 and fit["rows_used"] == 197)
    # Each scoring method's determinacies, those of psych's factor.scores on its own fit
    # (tests/fixtures/data/factor_scores.R), whose loadings differ from ours by about 1e-5.
    psych_determinacy = {"regression": [0.893098348961, 0.878767883879],
                         "bartlett": [0.892864110843, 0.878462545177],
                         "tenberge": [0.893040885951, 0.878690504803]}
    scores = fit["factor_scores"]
    check("fit determinacies as psych's",
          scores["saved"] is None and [m["method"] for m in scores["methods"]] ==
          list(psych_determinacy) and
          all(abs(x - y) < 1e-6 for m in scores["methods"]
              for x, y in zip(m["determinacy"], psych_determinacy[m["method"]])))
    # The first scale's alphas as psych's alpha and alpha.ci give them on the same complete rows
    # (tests/fixtures/data/reliability.R).
    first = fit["reliability"]["scales"][0]
    psych = {"raw_alpha": 0.7854002628, "alpha": 0.7871073929}
    check("fit raw and standardised alpha",
          all(abs(first[key] - value) < 1e-8 for key, value in psych.items()))
    check("fit Feldt's interval", all(abs(x - y) < 1e-8 for x, y in
                                      zip(first["alpha_interval"], (0.7277164651, 0.8325418200))))
    check("fit r.drop and raw alpha if deleted",
          all(abs(item["corrected_item_total"] - r) < 1e-8 and
              abs(item["raw_alpha_if_deleted"] - a) < 1e-8
              for item, r, a in zip(first["item_figures"], (0.5950270866, 0.6576796194, 0.6246720632),
                                    (0.7437795722, 0.6765836610, 0.7089238414))))
    check("fit intervals named", fit["reliability"]["intervals"] == "feldt (alpha)" and
          fit["reliability"]["interval_alpha"] == "raw")

    # The same solution from the survey's correlation matrix as R's write.csv writes it
    # (survey_matrix.csv) with its N: every number within 1e-8, the names as R made them, but the
    # figures of the items' covariances, which a correlation matrix does not have (raw alpha, the
    # interval around it, the item-total correlations of the covariances).
    from_covariances = ("raw_alpha", "raw_alpha_if_deleted", "alpha_interval",
                        "corrected_item_total")
    matrix = json.loads(run("fit", "--matrix", str(survey.parent / "survey_matrix.csv"),
                            "--subjects", "197", "--factors", "2"))

    def numbers(node):
        if isinstance(node, dict):
            return [x for key, value in node.items()
                    if key not in ("name", "items", "correlation") + from_covariances
                    for x in numbers(value)]
        if isinstance(node, list):
            return [x for value in node for x in numbers(value)]
        return [node] if isinstance(node, (int, float)) and not isinstance(node, bool) else []

    from_data, from_matrix = numbers(fit), numbers(matrix)
    check("fit from the matrix file: as from the data",
          len(from_data) == len(from_matrix) and len(from_data) > 60 and
          all(abs(x - y) <= 1e-8 * max(1.0, abs(x)) for x, y in zip(from_data, from_matrix)))
    # The main command on the matrix: every count the data give but comparison data, which needs
    # the rows and says so.
    args = ["--simulate", "--format", "json"]
    on_matrix = json.loads(run("--matrix", str(survey.parent / "survey_matrix.csv"), "--subjects",
                               "197", *args))
    on_data = json.loads(run("--data", str(survey), *args))
    check("counts from the matrix file: as from the data but CD",
          {k: v for k, v in on_matrix["criteria"].items() if k not in ("comparison_data", "agreement")}
          == {k: v for k, v in on_data["criteria"].items() if k not in ("comparison_data", "agreement")}
          and on_matrix["criteria"]["comparison_data"] is None
          and on_matrix["model_criteria"]["comparison_data"]["unavailable"] ==
          "needs the data's rows (not a correlation matrix)"
          and on_matrix["recommended"]["count"] == 2
          and on_matrix["recommended"]["outside_design"] == "a correlation matrix: the study's "
          "criteria ran on the data's rows"
          and on_matrix["data"]["correlation"] == "given")
    check("fit from the matrix file: names and correlation",
          [v["name"] for v in matrix["variables"]] == [f"Item.{i}" for i in range(1, 7)] and
          matrix["correlation"] == "given")

    passed = (1 + len(rows) * 3 + 11 + 2 * len(want["components"]) +
              7 * len(stored_boot["components"]) + 5 + 5 * len(stored_factor["components"]) +
              len(factanal) + 6 - len(failures))
    for failure in failures:
        print("FAILED", failure)
    print(f"simulation ({'byte-identical' if byte_identical else 'within 1e-12'}): "
          f"{passed} passed, {len(failures)} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
