#!/usr/bin/env python3
"""Draws the device management pictures of the default skin: the check box
of the device lists and their headers, checked and not (16x16), and the
busy animation shown while a LAN search runs (32x32, eight frames). Shapes,
the PNG writer and the GIF maker are the live view script's.

Usage: scripts/skin/draw-devicemgr.py [OUTPUT_FOLDER]
(default: YqLogic/skin/client/default/Panelcraft beside this script's tree)
"""
import importlib.util
import math
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("draw_playview", os.path.join(HERE, "draw-playview.py"))
pv = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pv)

FRAME = (200, 200, 200, 255)
FILL = (40, 42, 46, 255)
TICK = (80, 170, 255, 255)


def check_box(checked):
    c = pv.Canvas(16, 16)
    c.fill(pv.rect(1, 1, 15, 15), FRAME)
    c.fill(pv.rect(2.5, 2.5, 13.5, 13.5), FILL)
    if checked:
        c.fill(pv.segment(4, 8.5, 7, 11.5, 2.2), TICK)
        c.fill(pv.segment(7, 11.5, 12.5, 4.5, 2.2), TICK)
    return c


def spinner(frame, frames):
    """Eight dots round a circle; the lit one moves on a place each frame."""
    c = pv.Canvas(32, 32)
    for i in range(frames):
        angle = 2 * math.pi * i / frames
        x = 16 + 10 * math.cos(angle)
        y = 16 + 10 * math.sin(angle)
        age = (frame - i) % frames
        alpha = max(60, 255 - age * 28)
        c.fill(pv.circle(x, y, 3), (TICK[0], TICK[1], TICK[2], alpha))
    return c


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "YqLogic", "skin", "client",
                                                              "default", "Panelcraft")
    os.makedirs(out, exist_ok=True)
    check_box(False).save(os.path.join(out, "checkbox-nor.png"))
    check_box(True).save(os.path.join(out, "checkbox-checked-nor.png"))
    with tempfile.TemporaryDirectory() as tmp:
        pv.gif(os.path.join(out, "loading.gif"), [spinner(f, 8) for f in range(8)], tmp)


if __name__ == "__main__":
    main()
