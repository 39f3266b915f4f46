#!/usr/bin/python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Prints the README's tables of the learned recommendation from the trainer's summary.

Usage: learned_tables.py [SUMMARY]  (default bench/accuracy/results/learned-summary.json)
The judging parts (the wide held-out part of seed 203 and the earlier held-out part) per condition
group (the learned count, parallel analysis and the best single criterion of each group), the
reliability of the stated probability per tenth on them and on the calibration part (seed 202,
which chose and fitted the map), and the maps' cross-validation there, in Markdown."""
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SHORT = {"pa_pc": "PA", "kaiser": "Kaiser", "ekc": "EKC", "oc": "OC", "af": "AF", "map": "MAP",
         "map4": "MAP (fourth power)", "nest": "NEST", "cd": "CD", "hull": "Hull", "smt": "SMT"}


def percent(share):
    return f"{share * 100:.0f}%"


def label(group, level):
    if group == "factors":
        return f"true count: {level}"
    if group == "structure":
        return "structure: " + level.replace("_", "-")
    if group == "kinds":
        return f"items: {level}"
    if group == "n_band":
        return level
    if group == "factor_r":
        return f"factor correlation: {level}"
    return f"minor factors: {float(level) * 100:.0f}%"


def group_table(part):
    lines = ["| group | held-out data sets | learned count right | PA right "
             "| best single criterion |", "|---|---|---|---|---|",
             f"| all | {part['sets']} | {percent(part['overall']['learned'])} | "
             f"{percent(part['overall']['pa_pc'])} | {SHORT[part['best_single_criterion']]} "
             f"{percent(part['overall'][part['best_single_criterion']])} |"]
    for group, levels in part["groups"].items():
        for level, entry in levels.items():
            best = entry["best_single"]
            lines.append(f"| {label(group, level)} | {entry['sets']} | "
                         f"{percent(entry['learned'])} | {percent(entry['pa_pc'])} | "
                         f"{SHORT[best]} {percent(entry[best])} |")
    return "\n".join(lines)


def reliability_table(after, before):
    lines = ["| probability given to the count | data sets | mean probability | share right "
             "| before the map: mean probability | share right |", "|---|---|---|---|---|---|"]
    for row, old in zip(after["table"], before["table"]):
        if not row["sets"] and not old["sets"]:
            continue
        low, high = (int(round(float(v) * 100)) for v in row["stated"].split(" to "))
        cells = [f"{low} to {high}%", str(row["sets"])]
        cells += ([percent(row["mean_stated"]), percent(row["observed"])] if row["sets"]
                  else ["", ""])
        cells += ([f"{percent(old['mean_stated'])} ({old['sets']})", percent(old["observed"])]
                  if old["sets"] else ["", ""])
        lines.append("| " + " | ".join(cells) + " |")
    lines.append("")
    lines.append(f"Brier score {after['brier_of_stated']:.3f} (before the map "
                 f"{before['brier_of_stated']:.3f}) against {after['brier_of_a_constant']:.3f} "
                 f"for a constant forecast; expected calibration error "
                 f"{after['expected_calibration_error'] * 100:.1f} points (before "
                 f"{before['expected_calibration_error'] * 100:.1f}).")
    return "\n".join(lines)


def maps_table(calibration):
    lines = ["| map | largest gap over tenths of 30 or more sets | expected calibration error "
             "| log loss | Brier score |", "|---|---|---|---|---|"]
    for name, tried in calibration["maps_tried_by_5_fold_cv_on_the_calibration_part"].items():
        chosen = " (chosen)" if name == calibration["map"] else ""
        lines.append(f"| {name}{chosen} | {tried['largest_tenth_gap'] * 100:.1f} points | "
                     f"{tried['expected_calibration_error'] * 100:.1f} points | "
                     f"{tried['log_loss']:.3f} | {tried['brier']:.3f} |")
    return "\n".join(lines)


def main():
    path = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        ROOT, "bench/accuracy/results/learned-summary.json")
    with open(path, encoding="utf-8") as file:
        summary = json.load(file)
    calibration = summary["held_out_calibration"]
    print("Wide held-out part, seed 203 (judging):\n")
    print(group_table(summary["wide_held_out"]))
    print("\nEarlier held-out part (judging):\n")
    print(group_table(summary["old_held_out"]))
    print("\nThe maps' 5-fold cross-validation inside the calibration part (seed 202):\n")
    print(maps_table(calibration))
    print("\nReliability, wide held-out part, seed 203 (judging):\n")
    print(reliability_table(calibration["fresh_held_out"], calibration["fresh_held_out_before"]))
    print("\nReliability, earlier held-out part (judging):\n")
    print(reliability_table(calibration["old_held_out"], calibration["old_held_out_before"]))
    print("\nReliability, calibration part, seed 202 (it fitted the map):\n")
    print(reliability_table(calibration["calibration_part"],
                            calibration["calibration_part_before"]))


if __name__ == "__main__":
    main()
