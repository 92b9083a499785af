#!/usr/bin/env python3
"""Draws the recorder playback page's pictures of the default skin: the
control bar's play and record-navigation sprite sheets (two 24x24 cells
side by side), its layout and selection buttons, the time line's marker,
selection flag and small buttons, the left bar's record-type and search
pictures and the file list's card marks. Shapes and the PNG writer are the
live view script's; the play and navigation cells are the play page's.

Usage: scripts/skin/draw-nvrplaypage.py [OUTPUT_FOLDER]
(default: YqLogic/skin/client/default/NvrPlayPage beside this script's tree)
"""
import importlib.util
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))


def load(name, file):
    found = importlib.util.spec_from_file_location(name, os.path.join(HERE, file))
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


pv = load("draw_playview", "draw-playview.py")
pp = load("draw_playpage", "draw-playpage.py")

IDLE = pv.IDLE
ACTIVE = pv.ACTIVE
RED = pv.RED
GREEN = pv.GREEN
PIECE = (255, 160, 152, 255)


def picture(path, width, height, *fills):
    c = pv.Canvas(width, height)
    for shape, colour in fills:
        c.fill(shape, colour)
    c.save(path)


def stop_square(c, x0):
    c.fill(pv.rect(7, 7, 17, 17), IDLE, x0)


def grid(n, size=14):
    """A layout button: n x n cells with one-pixel gaps."""
    gap = 1
    cell = (size - gap * (n - 1)) / n
    fills = []
    for row in range(n):
        for col in range(n):
            x = col * (cell + gap)
            y = row * (cell + gap)
            fills.append((pv.rect(x, y, x + cell - 0.01, y + cell - 0.01), IDLE))
    return fills


def arrow_up(s):
    return pv.polygon([(s / 2, 3), (s - 2, s - 4), (2, s - 4)])


def arrow_down(s):
    return pv.polygon([(2, 4), (s - 2, 4), (s / 2, s - 3)])


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        HERE, "..", "..", "YqLogic", "skin", "client", "default", "NvrPlayPage")
    os.makedirs(out, exist_ok=True)
    p = lambda name: os.path.join(out, name)

    # Control bar.
    pp.sheet(p("play-right.png"), [pp.forward, pp.next_frame])
    pp.sheet(p("pre-image.png"), [pp.first_record, pp.pre_record])
    pp.sheet(p("next-image.png"), [pp.next_record, pp.last_record])
    pp.sheet(p("pause.png"), [pp.pause])
    pp.sheet(p("stop.png"), [stop_square])
    pp.sheet(p("range.png"), [pp.select_range])
    picture(p("camView_1.png"), 14, 14, *grid(1))
    picture(p("camView_2x2.png"), 14, 14, *grid(2))
    picture(p("camView_4x4.png"), 14, 14, *grid(4))

    # Time line: the play marker (12x20), the selected row's flag and the buttons.
    picture(p("playing-position.png"), 12, 20,
            (pv.polygon([(0, 0), (12, 0), (12, 5), (6, 10), (0, 5)]), ACTIVE),
            (pv.rect(5, 9, 7, 20), ACTIVE))
    picture(p("timeline-select-flag.png"), 16, 16, (pv.polygon([(3, 3), (13, 8), (3, 13)]), ACTIVE))
    picture(p("zoomin.png"), 20, 20, (pv.ring(8, 8, 6, 2), IDLE), (pv.segment(12, 12, 18, 18, 3), IDLE),
            (pv.rect(5, 7.5, 11, 8.5), IDLE), (pv.rect(7.5, 5, 8.5, 11), IDLE))
    picture(p("zoomout.png"), 20, 20, (pv.ring(8, 8, 6, 2), IDLE), (pv.segment(12, 12, 18, 18, 3), IDLE),
            (pv.rect(5, 7.5, 11, 8.5), IDLE))
    picture(p("left-align.png"), 15, 15, (pv.rect(2, 2, 3.5, 13), IDLE),
            (pv.polygon([(13, 3), (13, 12), (5, 7.5)]), IDLE))
    picture(p("right-align.png"), 15, 15, (pv.rect(11.5, 2, 13, 13), IDLE),
            (pv.polygon([(2, 3), (2, 12), (10, 7.5)]), IDLE))
    picture(p("row-up.png"), 15, 15, (arrow_up(15), IDLE))
    picture(p("row-down.png"), 15, 15, (arrow_down(15), IDLE))

    # Left bar: record types (40x18), search and show.
    picture(p("recordtype-all.png"), 40, 18, (pv.rect(2, 5, 19, 13), PIECE), (pv.rect(21, 5, 38, 13), RED))
    picture(p("recordtype-normal.png"), 40, 18, (pv.rect(2, 5, 38, 13), PIECE))
    picture(p("recordtype-alarm.png"), 40, 18, (pv.rect(2, 5, 38, 13), RED))
    picture(p("search.png"), 20, 20, (pv.ring(8, 8, 6, 2), IDLE), (pv.segment(12, 12, 18, 18, 3), IDLE))
    picture(p("show.png"), 16, 16, (pv.rect(2, 3, 14, 4.5), IDLE), (pv.rect(2, 7, 14, 8.5), IDLE),
            (pv.rect(2, 11, 14, 12.5), IDLE))

    # File list: return button and the card's marks.
    picture(p("close.png"), 16, 16, (pv.segment(4, 4, 12, 12, 2), IDLE), (pv.segment(12, 4, 4, 12, 2), IDLE))
    picture(p("record.png"), 16, 16, (pv.rect(1, 4, 11, 12), IDLE), (pv.polygon([(11, 8), (15, 5), (15, 11)]), IDLE))
    picture(p("tree-line.png"), 20, 20, (pv.rect(9, 0, 10, 20), IDLE), (pv.rect(9, 9.5, 20, 10.5), IDLE))
    picture(p("record-starttime.png"), 16, 16, (pv.ring(8, 8, 6, 1.5), GREEN), (pv.segment(8, 8, 8, 4, 1.5), GREEN))
    picture(p("record-endtime.png"), 16, 16, (pv.ring(8, 8, 6, 1.5), RED), (pv.segment(8, 8, 11, 8, 1.5), RED))


if __name__ == "__main__":
    main()
