#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The layers hold their order: every library's build exports the whole source root, so only this
check keeps a file from including, or a library from linking, a layer above its own. It also holds
each library's code to the library's own namespace.

Usage: layers_test.py SOURCE_DIR     checks the sources, names each fault, fails if there is one
       layers_test.py --fixture      checks the small tree beside this script, whose faults are known
"""
import re
import sys
from pathlib import Path

# Top to bottom: a layer includes and links only layers below it. Layers of one level sit side by
# side and use neither each other. The resources (pictures, file types) are Qt, used by the
# windows and the application object only: beside the plot. The simulation resamples data sets and
# recomputes their polychoric correlations: above the data.
LEVELS = {
    "app": 8,
    "windows": 7,
    "plot": 6,
    "resources": 6,
    "cli": 5,
    "analysis": 4,
    "factor": 3,
    "simulation": 2,
    "data": 1,
    "engine": 0,
}
# The program that draws tarvodex-cli's plots lives in cli/ but links the plot library: it is
# the one part of cli/ with Qt, a program above the plot that nothing includes.
PLOT_PROGRAM = "plot program"
FILE_LAYERS = {"cli/plot_main.cpp": PLOT_PROGRAM}
LEVELS[PLOT_PROGRAM] = 6.5
WITHOUT_QT = {"engine", "simulation", "data", "factor", "analysis", "cli"}
# Each library and program, by the layer it belongs to.
TARGET_LAYERS = {
    "tarvodex_engine": "engine",
    "tarvodex_simulation": "simulation",
    "tarvodex_data": "data",
    "tarvodex_factor": "factor",
    "tarvodex_analysis": "analysis",
    "tarvodex_cli_core": "cli",
    "tarvodex-cli": "cli",
    "tarvodex-plot": PLOT_PROGRAM,
    "tarvodex_plot": "plot",
    "tarvodex_resources": "resources",
    "tarvodex_pictures": "resources",
    "tarvodex_windows": "windows",
    "tarvodex_startup_timing": "app",
    "tarvodex_app": "app",
    "tarvodex": "app",
}
SOURCE_SUFFIXES = {".cpp", ".h", ".inc"}
QUOTED = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
ANGLED = re.compile(r"^\s*#\s*include\s*<([^>]+)>")
QT_HEADER = re.compile(r"^Q")  # every Qt header, <QString> to <QtCore/QString> and <QtGlobal>
# One namespace a library: a layer's code is in tarvodex::<its folder> (a file's own helpers in an
# anonymous namespace, named parts of a library nested in its namespace), so that a name used in
# another layer says where it lives.
OPENS = re.compile(r"^\s*namespace\s+(tarvodex\w*(?:::\w+)*)\s*\{")
LINKS = re.compile(r"target_link_libraries\(\s*(\S+)([^)]*)\)", re.S)


def rule(layer, used):
    """Why `layer` may not use `used`, or None when it may."""
    if used == layer:
        return None
    if LEVELS[used] == LEVELS[layer]:
        return f"{layer} and {used} sit side by side: neither uses the other"
    if LEVELS[used] > LEVELS[layer]:
        return f"{used} sits above {layer}: nothing uses a layer above its own"
    return None


def source_faults(root):
    for folder in LEVELS:
        if folder == PLOT_PROGRAM or not (root / folder).is_dir():
            continue
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            name = path.relative_to(root).as_posix()
            layer = FILE_LAYERS.get(name, folder)
            lines = path.read_text(encoding="utf-8").splitlines()
            for number, line in enumerate(lines, start=1):
                where = f"{name}:{number}"
                if quoted := QUOTED.match(line):
                    header = quoted.group(1)
                    top = header.split("/")[0] if "/" in header else None
                    if top is None:
                        continue  # beside the file itself
                    if top not in LEVELS:
                        yield f'{where}: includes "{header}": {top}/ is none of the layers'
                    elif why := rule(layer, top):
                        yield f'{where}: includes "{header}": {why}'
                elif angled := ANGLED.match(line):
                    header = angled.group(1)
                    if layer in WITHOUT_QT and QT_HEADER.match(header):
                        yield f"{where}: includes <{header}>: {layer} has no Qt"
                elif opens := OPENS.match(line):
                    opened, own = opens.group(1), f"tarvodex::{folder}"
                    if opened != own and not opened.startswith(own + "::"):
                        yield f"{where}: opens namespace {opened}: {folder}'s code is in {own}"


def link_faults(root):
    for folder in LEVELS:
        listing = root / folder / "CMakeLists.txt"
        if folder == PLOT_PROGRAM or not listing.is_file():
            continue
        text = listing.read_text(encoding="utf-8")
        for link in LINKS.finditer(text):
            target = link.group(1)
            layer = TARGET_LAYERS.get(target)
            number = text.count("\n", 0, link.start()) + 1
            where = f"{folder}/CMakeLists.txt:{number}"
            if layer is None:
                yield f"{where}: {target} is in no layer"
                continue
            if layer in WITHOUT_QT:
                for qt in re.findall(r"\bQt6::\w+", link.group(2)):
                    yield f"{where}: {target} links {qt}: {layer} has no Qt"
            for used in re.findall(r"\btarvodex[\w-]*", link.group(2)):
                used_layer = TARGET_LAYERS.get(used)
                if used_layer is None:
                    yield f"{where}: {target} links {used}, which is in no layer"
                elif why := rule(layer, used_layer):
                    yield f"{where}: {target} links {used}: {why}"


def faults(root):
    return list(source_faults(root)) + list(link_faults(root))


FIXTURE_FAULTS = [
    'resources/pictures.cpp:4: includes "plot/scree_plot.h": resources and plot sit side by side: '
    "neither uses the other",
    'cli/run.cpp:3: includes "plot/scree_plot.h": plot sits above cli: nothing uses a layer above '
    "its own",
    "cli/run.cpp:5: includes <QString>: cli has no Qt",
    "cli/run.cpp:6: includes <QtGlobal>: cli has no Qt",
    'data/correlation.cpp:5: includes "simulation/ranks.h": simulation sits above data: nothing '
    "uses a layer above its own",
    "data/correlation.cpp:7: opens namespace tarvodex: data's code is in tarvodex::data",
    "data/correlation.cpp:9: opens namespace tarvodex::database: data's code is in "
    "tarvodex::data",
    'engine/report.h:5: includes "factor/solution.h": factor sits above engine: nothing uses a '
    "layer above its own",
    'engine/report.h:6: includes "third_party/x.h": third_party/ is none of the layers',
    "engine/report.h:10: includes <QtCore/QString>: engine has no Qt",
    "engine/report.h:13: opens namespace tarvodex: engine's code is in tarvodex::engine",
    "cli/CMakeLists.txt:2: tarvodex_cli_core links Qt6::Core: cli has no Qt",
    "data/CMakeLists.txt:2: tarvodex_data links tarvodex_simulation: simulation sits above data: "
    "nothing uses a layer above its own",
]


def main():
    if sys.argv[1:] == ["--fixture"]:
        found = faults(Path(__file__).resolve().parent / "fixture")
        if found != FIXTURE_FAULTS:
            print("The fixture's faults were found as\n  " + "\n  ".join(found))
            print("where they are\n  " + "\n  ".join(FIXTURE_FAULTS))
            return 1
        print(f"The {len(found)} faults of the fixture are found, and nothing else")
        return 0
    found = faults(Path(sys.argv[1]))
    for fault in found:
        print(fault)
    if found:
        print(f"{len(found)} faults against the layers' order (app, windows, plot, cli, analysis, "
              "factor, simulation, data, engine) or their namespaces")
        return 1
    print("Every include, link and namespace follows the layers' order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
