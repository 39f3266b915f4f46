#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws Tarvodex's three pictures, at 1x and 2x, with ImageMagick's convert.
# Run from the resources folder: python3 artwork/draw_pictures.py
import math
import subprocess

INK = "#1f4e79"
SHADE = "#9dc3e6"


def convert(args, out):
    subprocess.run(["convert", *args, out], check=True)


def question_mark(scale, out):
    w, h = 35 * scale, 20 * scale
    convert(["-size", f"{w}x{h}", "xc:none", "-fill", INK,
             "-draw", f"roundrectangle {scale},{scale} {w - 1 - scale},{h - 1 - scale} "
                      f"{9 * scale},{9 * scale}",
             "-fill", "white", "-font", "DejaVu-Sans-Bold", "-pointsize", str(15 * scale),
             "-gravity", "center", "-annotate", "+0+0", "?"], out)


def normal_curve(scale, out):
    w, h = 150 * scale, 64 * scale
    base = h - 6 * scale
    top = 6 * scale

    def point(z):
        x = w / 2 + z * (w / 2 - 6 * scale) / 3.2
        y = base - (base - top) * math.exp(-z * z / 2)
        return f"{x:.1f},{y:.1f}"

    steps = [i / 20 for i in range(-64, 65)]
    inner = [z for z in steps if abs(z) <= 1.96]
    shade = " ".join([f"{w / 2 - 1.96 * (w / 2 - 6 * scale) / 3.2:.1f},{base}"] +
                     [point(z) for z in inner] +
                     [f"{w / 2 + 1.96 * (w / 2 - 6 * scale) / 3.2:.1f},{base}"])
    curve = " ".join(point(z) for z in steps)
    convert(["-size", f"{w}x{h}", "xc:none",
             "-fill", SHADE, "-stroke", "none", "-draw", f"polygon {shade}",
             "-fill", "none", "-stroke", INK, "-strokewidth", str(2 * scale),
             "-draw", f"polyline {curve}",
             "-strokewidth", str(scale),
             "-draw", f"line {4 * scale},{base} {w - 4 * scale},{base}",
             "-draw", f"line {w / 2:.1f},{top} {w / 2:.1f},{base}"], out)


def title(scale, out):
    w, h = 200 * scale, 56 * scale
    convert(["-size", f"{w}x{h}", "xc:none", "-fill", INK, "-font", "DejaVu-Serif-Bold",
             "-pointsize", str(34 * scale), "-gravity", "center", "-annotate", f"+0-{3 * scale}",
             "Tarvodex",
             "-stroke", SHADE, "-strokewidth", str(2 * scale),
             "-draw", f"line {22 * scale},{h - 6 * scale} {w - 22 * scale},{h - 6 * scale}"], out)


for scale, suffix in ((1, ""), (2, "@2x")):
    question_mark(scale, f"Quest35{suffix}.png")
    normal_curve(scale, f"NormalSmall{suffix}.png")
    title(scale, f"TVtitle200{suffix}.png")
