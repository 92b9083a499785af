#!/usr/bin/env python3
"""Draws the live view's pictures of the default skin: the tile menu's
sprites and icons, the compact tool bar's buttons and the title bar's
animated marks. PNG files are written directly; the GIF animations go
through ffmpeg (frames as PNG, one shared palette with transparency).

Usage: scripts/skin/draw-playview.py [OUTPUT_FOLDER]
(default: YqLogic/skin/client/default/PlayView beside this script's tree)
"""
import math
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import zlib

SUPERSAMPLE = 4

# Colours (r, g, b, a).
IDLE = (220, 220, 220, 255)
ACTIVE = (80, 170, 255, 255)
RED = (235, 60, 60, 255)
GREEN = (70, 200, 90, 255)
YELLOW = (250, 200, 40, 255)
BLUE = (120, 190, 255, 255)
DARK = (40, 42, 46, 255)
WHITE = (255, 255, 255, 255)


# --- shapes: each answers whether a point lies inside ---------------------

def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r, width):
    return lambda x, y: (r - width) ** 2 <= (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def polygon(points):
    def inside(x, y):
        n = len(points)
        hit = False
        j = n - 1
        for i in range(n):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                hit = not hit
            j = i
        return hit
    return inside


def segment(x0, y0, x1, y1, width):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def arc(cx, cy, r, width, start_deg, end_deg):
    band = ring(cx, cy, r, width)

    def inside(x, y):
        if not band(x, y):
            return False
        angle = math.degrees(math.atan2(-(y - cy), x - cx))
        return start_deg <= angle <= end_deg
    return inside


# --- canvas ---------------------------------------------------------------

class Canvas:
    def __init__(self, width, height):
        self.width = width
        self.height = height
        self.pixels = [(0, 0, 0, 0)] * (width * height)

    def fill(self, shape, colour, x0=0, y0=0):
        """Paints shape (in coordinates relative to x0, y0) with coverage
        found by supersampling."""
        n = SUPERSAMPLE
        for y in range(self.height):
            for x in range(self.width):
                hits = 0
                for sy in range(n):
                    for sx in range(n):
                        if shape(x - x0 + (sx + 0.5) / n, y - y0 + (sy + 0.5) / n):
                            hits += 1
                if hits:
                    self.blend(x, y, colour, hits / (n * n))

    def blend(self, x, y, colour, coverage):
        r, g, b, a = colour
        alpha = a / 255.0 * coverage
        dr, dg, db, da = self.pixels[y * self.width + x]
        dalpha = da / 255.0
        out = alpha + dalpha * (1 - alpha)
        if out <= 0:
            return
        mix = lambda s, d: round((s * alpha + d * dalpha * (1 - alpha)) / out)
        self.pixels[y * self.width + x] = (mix(r, dr), mix(g, dg), mix(b, db), round(out * 255))

    def png(self):
        rows = b""
        for y in range(self.height):
            rows += b"\x00" + bytes(c for p in self.pixels[y * self.width:(y + 1) * self.width] for c in p)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        header = struct.pack(">IIBBBBB", self.width, self.height, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
                chunk(b"IEND", b""))

    def save(self, path):
        with open(path, "wb") as out:
            out.write(self.png())


# --- pictures in a unit box of size s at (x0, y0) -------------------------

def film(c, x0, s, colour):
    """Independent play: a frame with a play mark of its own."""
    k = s / 26
    c.fill(ring(13 * k, 13 * k, 10 * k, 2 * k), colour, x0)
    c.fill(polygon([(10 * k, 8 * k), (10 * k, 18 * k), (18 * k, 13 * k)]), colour, x0)


def square_stop(c, x0, s, colour):
    k = s / 26
    c.fill(rect(7 * k, 7 * k, 19 * k, 19 * k), colour, x0)


def camera(c, x0, s, colour):
    k = s / 26
    c.fill(rect(3 * k, 8 * k, 23 * k, 21 * k), colour, x0)
    c.fill(rect(9 * k, 5 * k, 17 * k, 8 * k), colour, x0)
    c.fill(circle(13 * k, 14.5 * k, 4.5 * k), DARK, x0)
    c.fill(circle(13 * k, 14.5 * k, 2.5 * k), colour, x0)


def record_dot(c, x0, s, colour):
    k = s / 26
    c.fill(ring(13 * k, 13 * k, 10 * k, 2 * k), colour, x0)
    c.fill(circle(13 * k, 13 * k, 6 * k), colour, x0)


def play_mark(c, x0, s, colour):
    k = s / 26
    c.fill(polygon([(8 * k, 5 * k), (8 * k, 21 * k), (21 * k, 13 * k)]), colour, x0)


def speaker(c, x0, s, colour, waves):
    k = s / 26
    c.fill(polygon([(4 * k, 10 * k), (8 * k, 10 * k), (14 * k, 4 * k), (14 * k, 22 * k), (8 * k, 16 * k),
                    (4 * k, 16 * k)]), colour, x0)
    for i in range(waves):
        c.fill(arc(14 * k, 13 * k, (6 + 4 * i) * k, 1.8 * k, -50, 50), colour, x0)


def cross(c, x0, s, colour, cx, cy, half):
    k = s / 26
    c.fill(segment((cx - half) * k, (cy - half) * k, (cx + half) * k, (cy + half) * k, 2 * k), colour, x0)
    c.fill(segment((cx - half) * k, (cy + half) * k, (cx + half) * k, (cy - half) * k, 2 * k), colour, x0)


def microphone(c, x0, s, colour, waves=0):
    k = s / 26
    c.fill(segment(13 * k, 6 * k, 13 * k, 13 * k, 7 * k), colour, x0)
    c.fill(arc(13 * k, 12 * k, 7 * k, 1.8 * k, -180, 0), colour, x0)
    c.fill(rect(12.1 * k, 19 * k, 13.9 * k, 22 * k), colour, x0)
    c.fill(rect(9 * k, 21 * k, 17 * k, 22.8 * k), colour, x0)
    for i in range(waves):
        c.fill(arc(13 * k, 10 * k, (10 + 3 * i) * k, 1.5 * k, -30, 30), colour, x0)
        c.fill(arc(13 * k, 10 * k, (10 + 3 * i) * k, 1.5 * k, 150, 180), colour, x0)
        c.fill(arc(13 * k, 10 * k, (10 + 3 * i) * k, 1.5 * k, -180, -150), colour, x0)


def bell(c, x0, s, colour):
    k = s / 26
    c.fill(polygon([(6 * k, 19 * k), (8 * k, 16 * k), (8 * k, 10 * k), (13 * k, 5 * k), (18 * k, 10 * k),
                    (18 * k, 16 * k), (20 * k, 19 * k)]), colour, x0)
    c.fill(circle(13 * k, 21 * k, 2.2 * k), colour, x0)
    c.fill(circle(13 * k, 4.5 * k, 1.5 * k), colour, x0)


def next_frame(c, x0, s, colour):
    k = s / 26
    c.fill(polygon([(6 * k, 6 * k), (6 * k, 20 * k), (16 * k, 13 * k)]), colour, x0)
    c.fill(rect(17 * k, 6 * k, 20 * k, 20 * k), colour, x0)


def sprite(cells, size, colour):
    c = Canvas(size * len(cells), size)
    for i, draw in enumerate(cells):
        draw(c, i * size, size, colour)
    return c


def single(draw, size=26):
    c = Canvas(size, size)
    draw(c, 0, size)
    return c


def gif(path, frames, tmp):
    """frames: canvases of one size; 4 frames a second, looping."""
    names = []
    for i, frame in enumerate(frames):
        name = os.path.join(tmp, "frame%02d.png" % i)
        frame.save(name)
        names.append(name)
    subprocess.run(["ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-framerate", "4", "-i",
                    os.path.join(tmp, "frame%02d.png"), "-filter_complex",
                    "split[a][b];[a]palettegen=reserve_transparent=1:stats_mode=full[p];"
                    "[b][p]paletteuse=alpha_threshold=96",
                    "-loop", "0", path], check=True)
    for name in names:
        os.remove(name)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "..", "YqLogic", "skin", "client",
                                                              "default", "PlayView")
    os.makedirs(out, exist_ok=True)
    path = lambda name: os.path.join(out, name)

    # The menu's strips of 26 px cells: independent play, user stop,
    # snapshot, local recording; idle and running looks.
    menu_cells = [film, square_stop, camera, record_dot]
    sprite(menu_cells, 26, IDLE).save(path("PlayWndToolBar.png"))
    # In the running look the recording cell is red.
    active = Canvas(104, 26)
    for i, draw in enumerate(menu_cells):
        draw(active, i * 26, 26, RED if draw is record_dot else ACTIVE)
    active.save(path("PlayWndToolBar2.png"))

    single(lambda c, x0, s: play_mark(c, x0, s, GREEN)).save(path("user-start.png"))
    single(lambda c, x0, s: square_stop(c, x0, s, RED)).save(path("user-stop.png"))
    single(lambda c, x0, s: speaker(c, x0, s, IDLE, 2)).save(path("speaker-high.png"))

    def speaker_closed(c, x0, s):
        speaker(c, x0, s, IDLE, 0)
        cross(c, x0, s, RED, 19, 13, 3.5)
    single(speaker_closed).save(path("speaker-close.png"))
    single(lambda c, x0, s: microphone(c, x0, s, IDLE, 1)).save(path("microphone-open.png"))

    def microphone_closed(c, x0, s):
        microphone(c, x0, s, IDLE)
        c.fill(segment(5 * s / 26, 5 * s / 26, 21 * s / 26, 21 * s / 26, 2 * s / 26), RED, x0)
    single(microphone_closed).save(path("microphone-close.png"))

    # The compact tool bar: 24 px cells, play forward then next frame; stop.
    sprite([play_mark, next_frame], 24, IDLE).save(path("play-right.png"))
    single(lambda c, x0, s: square_stop(c, x0, s, IDLE), 24).save(path("stop.png"))

    # The preview player's close button: 20 px.
    single(lambda c, x0, s: cross(c, x0, s, IDLE, 13, 13, 6), 20).save(path("closebtn.png"))

    # The title bar's marks: 13 px for a 15 px bar; "-blue" for a selected
    # tile.
    size = 13
    tmp = tempfile.mkdtemp()
    try:
        def frames(draws):
            out_frames = []
            for draw in draws:
                c = Canvas(size, size)
                draw(c)
                out_frames.append(c)
            return out_frames

        dot = lambda colour, r: (lambda c: c.fill(circle(6.5, 6.5, r), colour))
        gif(path("localRecording.gif"), frames([dot(RED, 5), dot(RED, 3.5), dot((140, 30, 30, 255), 3.5),
                                                dot(RED, 3.5)]), tmp)
        # The normal marks lie on a dark bar, the "-blue" ones on the blue bar
        # of a selected tile.
        for suffix, colour in (("", BLUE), ("-blue", WHITE)):
            dim = tuple(v * 3 // 5 for v in colour[:3]) + (255,)
            gif(path("microphone%s.gif" % suffix),
                frames([lambda c: microphone(c, 0, size, colour), lambda c: microphone(c, 0, size, dim)]), tmp)
            gif(path("speaker%s.gif" % suffix),
                frames([lambda c, w=w: speaker(c, 0, size, colour, w) for w in (0, 1, 2, 1)]), tmp)
            gif(path("alarming%s.gif" % suffix),
                frames([lambda c: bell(c, 0, size, YELLOW if suffix == "" else colour),
                        lambda c: bell(c, 0, size, RED)]), tmp)
    finally:
        shutil.rmtree(tmp)
    return 0


if __name__ == "__main__":
    sys.exit(main())
