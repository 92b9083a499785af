#!/usr/bin/env python3
"""Draws the electronic map page's pictures of the default skin: the
picture map's compass (86x86, its four arrows where the compass bar looks
for presses: left x 16-41, up y 16-41, right x 42-67, down y 42-67 around
the centre 42,42), its zoom buttons (35x27) and the maps tree's add button
(20x20). Shapes and the PNG writer are the live view script's.

Usage: scripts/skin/draw-emap.py [OUTPUT_FOLDER]
(default: YqLogic/skin/client/default/EMap beside this script's tree)
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("draw_playview", os.path.join(HERE, "draw-playview.py"))
pv = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pv)

FACE = (38, 41, 46, 215)
RIM = (110, 118, 130, 255)
ARROW = (220, 224, 230, 255)
NEEDLE = (235, 90, 70, 255)


def compass():
    c = pv.Canvas(86, 86)
    c.fill(pv.circle(42.5, 42.5, 41.5), FACE)
    c.fill(pv.ring(42.5, 42.5, 41, 1.5), RIM)
    c.fill(pv.polygon([(17, 42.5), (35, 34.5), (35, 50.5)]), ARROW)   # left
    c.fill(pv.polygon([(42.5, 17), (34.5, 35), (50.5, 35)]), NEEDLE)  # up, north
    c.fill(pv.polygon([(68, 42.5), (50, 34.5), (50, 50.5)]), ARROW)   # right
    c.fill(pv.polygon([(42.5, 68), (34.5, 50), (50.5, 50)]), ARROW)   # down
    c.fill(pv.circle(42.5, 42.5, 4), RIM)
    return c


def zoom_button(plus):
    c = pv.Canvas(35, 27)
    c.fill(pv.rect(2, 1, 33, 26), FACE)
    c.fill(pv.rect(10, 12, 25, 15), ARROW)
    if plus:
        c.fill(pv.rect(16, 6, 19, 21), ARROW)
    return c


def add_button():
    c = pv.Canvas(20, 20)
    c.fill(pv.rect(3, 4, 15, 15), (80, 170, 255, 255))
    c.fill(pv.rect(5, 6, 13, 13), FACE)
    c.fill(pv.rect(11, 10, 19, 12), ARROW)
    c.fill(pv.rect(14, 7, 16, 15), ARROW)
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        HERE, "..", "..", "YqLogic", "skin", "client", "default", "EMap")
    os.makedirs(out, exist_ok=True)
    compass().save(os.path.join(out, "compass.png"))
    zoom_button(True).save(os.path.join(out, "zoom-in.png"))
    zoom_button(False).save(os.path.join(out, "zoom-out.png"))
    add_button().save(os.path.join(out, "add-map.png"))


if __name__ == "__main__":
    main()
