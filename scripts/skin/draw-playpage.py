#!/usr/bin/env python3
"""Draws the play page's time-line bar pictures of the default skin: the
frame-step, play and record-navigation sprite sheets (two 24x24 cells side
by side) and the single pictures for selection, date-time, pause and
options. Shapes and the PNG writer are the live view script's.

Usage: scripts/skin/draw-playpage.py [OUTPUT_FOLDER]
(default: YqLogic/skin/client/default/PlayPage beside this script's tree)
"""
import importlib.util
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("draw_playview", os.path.join(HERE, "draw-playview.py"))
pv = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(pv)

S = 24
IDLE = pv.IDLE
ACTIVE = pv.ACTIVE


def bar(x0, y0, x1, y1):
    return pv.rect(x0, y0, x1, y1)


def tri_left(k, dx=0):
    return pv.polygon([(17 * k + dx, 5 * k), (17 * k + dx, 19 * k), (6 * k + dx, 12 * k)])


def tri_right(k, dx=0):
    return pv.polygon([(7 * k + dx, 5 * k), (7 * k + dx, 19 * k), (18 * k + dx, 12 * k)])


# Each cell drawer paints one 24x24 cell at x0.
def pre_frame(c, x0):
    c.fill(bar(5, 6, 7, 18), IDLE, x0)
    c.fill(pv.polygon([(19, 6), (19, 18), (9, 12)]), IDLE, x0)


def back(c, x0):
    c.fill(tri_left(1), IDLE, x0)


def forward(c, x0):
    c.fill(tri_right(1), IDLE, x0)


def next_frame(c, x0):
    c.fill(pv.polygon([(5, 6), (5, 18), (15, 12)]), IDLE, x0)
    c.fill(bar(17, 6, 19, 18), IDLE, x0)


def first_record(c, x0):
    c.fill(bar(4, 6, 6, 18), IDLE, x0)
    c.fill(pv.polygon([(13, 6), (13, 18), (7, 12)]), IDLE, x0)
    c.fill(pv.polygon([(20, 6), (20, 18), (14, 12)]), IDLE, x0)


def pre_record(c, x0):
    c.fill(pv.polygon([(12, 6), (12, 18), (5, 12)]), IDLE, x0)
    c.fill(pv.polygon([(19, 6), (19, 18), (12, 12)]), IDLE, x0)


def next_record(c, x0):
    c.fill(pv.polygon([(5, 6), (5, 18), (12, 12)]), IDLE, x0)
    c.fill(pv.polygon([(12, 6), (12, 18), (19, 12)]), IDLE, x0)


def last_record(c, x0):
    c.fill(pv.polygon([(4, 6), (4, 18), (10, 12)]), IDLE, x0)
    c.fill(pv.polygon([(11, 6), (11, 18), (17, 12)]), IDLE, x0)
    c.fill(bar(18, 6, 20, 18), IDLE, x0)


def pause(c, x0):
    c.fill(bar(7, 6, 10, 18), IDLE, x0)
    c.fill(bar(14, 6, 17, 18), IDLE, x0)


def select_range(c, x0):
    c.fill(bar(3, 11, 21, 13), IDLE, x0)
    c.fill(bar(5, 6, 7, 18), ACTIVE, x0)
    c.fill(bar(17, 6, 19, 18), ACTIVE, x0)


def clock(c, x0):
    c.fill(pv.ring(12, 12, 9, 2), IDLE, x0)
    c.fill(pv.segment(12, 12, 12, 6, 2), IDLE, x0)
    c.fill(pv.segment(12, 12, 16, 14, 2), IDLE, x0)


def gear(c, x0):
    c.fill(pv.ring(12, 12, 6, 3), IDLE, x0)
    for a in range(0, 360, 45):
        r = math.radians(a)
        c.fill(pv.segment(12 + 6 * math.cos(r), 12 + 6 * math.sin(r),
                          12 + 9 * math.cos(r), 12 + 9 * math.sin(r), 3), IDLE, x0)


def sheet(path, cells):
    c = pv.Canvas(S * len(cells), S)
    for i, draw in enumerate(cells):
        draw(c, i * S)
    c.save(path)


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        HERE, "..", "..", "YqLogic", "skin", "client", "default", "PlayPage")
    os.makedirs(out, exist_ok=True)
    sheet(os.path.join(out, "play-left.png"), [pre_frame, back])
    sheet(os.path.join(out, "play-right.png"), [forward, next_frame])
    sheet(os.path.join(out, "pre-image.png"), [first_record, pre_record])
    sheet(os.path.join(out, "next-image.png"), [next_record, last_record])
    sheet(os.path.join(out, "stop.png"), [pause])
    sheet(os.path.join(out, "range.png"), [select_range])
    sheet(os.path.join(out, "time.png"), [clock])
    sheet(os.path.join(out, "setting.png"), [gear])


if __name__ == "__main__":
    main()
