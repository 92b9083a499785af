#!/usr/bin/env python3
"""Draws the carousel window's menu sprite of the default skin,
LoopPlayToolBar.png: four 26 px cells side by side for snapshot, previous
camera, stop loop (pause bars) and next camera. The shapes and the PNG
writer are those of draw-playview.py beside this script.

Usage: scripts/skin/draw-loopplay.py [OUTPUT_FOLDER]
(default: YqLogic/skin/client/default/PlayView beside this script's tree)
"""
import importlib.util
import os
import sys

here = os.path.dirname(os.path.abspath(__file__))
spec = importlib.util.spec_from_file_location("draw_playview", os.path.join(here, "draw-playview.py"))
pv = importlib.util.module_from_spec(spec)
spec.loader.exec_module(pv)


def previous(c, x0, s, colour):
    k = s / 26
    c.fill(pv.rect(6 * k, 6 * k, 9 * k, 20 * k), colour, x0)
    c.fill(pv.polygon([(20 * k, 6 * k), (20 * k, 20 * k), (10 * k, 13 * k)]), colour, x0)


def pause(c, x0, s, colour):
    k = s / 26
    c.fill(pv.rect(7 * k, 6 * k, 11 * k, 20 * k), colour, x0)
    c.fill(pv.rect(15 * k, 6 * k, 19 * k, 20 * k), colour, x0)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "YqLogic", "skin", "client",
                                                              "default", "PlayView")
    os.makedirs(out, exist_ok=True)
    pv.sprite([pv.camera, previous, pause, pv.next_frame], 26, pv.IDLE).save(
        os.path.join(out, "LoopPlayToolBar.png"))


if __name__ == "__main__":
    main()
