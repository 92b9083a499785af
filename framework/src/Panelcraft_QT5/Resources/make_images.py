#!/usr/bin/env python3
"""Draws the library's compiled-in pictures: simple shapes at the names and
sizes the widgets and style sheets use. Run once after changing a picture;
the PNG files beside this script are its output."""

import math
import os
import struct
import zlib

SS = 4  # supersampling per axis for smooth edges


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0, 0, 0, 0)] * w for _ in range(h)]

    def _blend(self, x, y, rgba, cover):
        if cover <= 0 or not (0 <= x < self.w and 0 <= y < self.h):
            return
        r, g, b, a = rgba
        a = a / 255.0 * cover
        dr, dg, db, da = self.px[y][x]
        da /= 255.0
        oa = a + da * (1 - a)
        if oa <= 0:
            return
        mix = lambda s, d: (s * a + d * da * (1 - a)) / oa
        self.px[y][x] = (round(mix(r, dr)), round(mix(g, dg)), round(mix(b, db)), round(oa * 255))

    def shape(self, inside, rgba, box=None):
        """Fills every pixel by the share of its sub-samples for which
        inside(x, y) holds."""
        x0, y0, x1, y1 = box or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if inside(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS):
                            hits += 1
                self._blend(x, y, rgba, hits / (SS * SS))

    def rect(self, x, y, w, h, rgba, radius=0):
        def inside(px, py):
            if not (x <= px < x + w and y <= py < y + h):
                return False
            if radius <= 0:
                return True
            cx = min(max(px, x + radius), x + w - radius)
            cy = min(max(py, y + radius), y + h - radius)
            return (px - cx) ** 2 + (py - cy) ** 2 <= radius ** 2
        self.shape(inside, rgba, (x, y, x + w, y + h))

    def ellipse(self, cx, cy, rx, ry, rgba, ring=0):
        def inside(px, py):
            d = ((px - cx) / rx) ** 2 + ((py - cy) / ry) ** 2
            if ring <= 0:
                return d <= 1
            di = ((px - cx) / max(rx - ring, 0.01)) ** 2 + ((py - cy) / max(ry - ring, 0.01)) ** 2
            return d <= 1 and di > 1
        self.shape(inside, rgba, (cx - rx, cy - ry, cx + rx, cy + ry))

    def polygon(self, pts, rgba):
        def inside(px, py):
            c = False
            n = len(pts)
            for i in range(n):
                (xa, ya), (xb, yb) = pts[i], pts[(i + 1) % n]
                if (ya > py) != (yb > py) and px < (xb - xa) * (py - ya) / (yb - ya) + xa:
                    c = not c
            return c
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        self.shape(inside, rgba, (min(xs), min(ys), max(xs) + 1, max(ys) + 1))

    def line(self, xa, ya, xb, yb, width, rgba):
        dx, dy = xb - xa, yb - ya
        length = math.hypot(dx, dy) or 1
        nx, ny = -dy / length * width / 2, dx / length * width / 2
        self.polygon([(xa + nx, ya + ny), (xb + nx, yb + ny), (xb - nx, yb - ny), (xa - nx, ya - ny)], rgba)

    def gradient(self, top, bottom):
        for y in range(self.h):
            t = y / max(self.h - 1, 1)
            c = tuple(round(top[i] + (bottom[i] - top[i]) * t) for i in range(4))
            for x in range(self.w):
                self._blend(x, y, c, 1)

    def save(self, path):
        raw = b"".join(b"\x00" + bytes(v for p in row for v in p) for row in self.px)
        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)
        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", self.w, self.h, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


GREY = (141, 141, 141, 255)
LIGHT = (230, 230, 230, 255)
DARK = (60, 64, 68, 255)
BLUE = (70, 140, 210, 255)
ORANGE = (255, 184, 72, 255)
RED = (220, 40, 40, 255)
GREEN = (60, 180, 80, 255)
WHITE = (255, 255, 255, 255)


def arrow(c, w, h, direction, rgba):
    """A filled triangle pointing left, right, up or down."""
    m = 2
    pts = {
        "left": [(w - m, m), (w - m, h - m), (m, h / 2)],
        "right": [(m, m), (m, h - m), (w - m, h / 2)],
        "up": [(m, h - m), (w - m, h - m), (w / 2, m)],
        "down": [(m, m), (w - m, m), (w / 2, h - m)],
    }[direction]
    c.polygon(pts, rgba)


def draw_independent_window(c):
    c.rect(1, 4, 11, 11, GREY)
    c.rect(2, 6, 9, 8, DARK)
    c.rect(5, 1, 10, 9, LIGHT)
    c.rect(6, 3, 8, 6, BLUE)


def draw_waiting(c):
    for i in range(8):
        a = i * math.pi / 4
        shade = 90 + i * 20
        c.ellipse(20 + 13 * math.cos(a), 20 + 13 * math.sin(a), 4, 4, (shade, shade, shade, 255))


def draw_quick(direction):
    def draw(c):
        arrow(c, c.w, c.h, direction, LIGHT)
    return draw


def draw_updown(direction, hover):
    def draw(c):
        c.rect(0, 0, c.w, c.h, (80, 84, 88, 255) if hover else (50, 54, 58, 255), radius=3)
        arrow(c, c.w, c.h, direction, WHITE if hover else GREY)
    return draw


def draw_flag(colour):
    def draw(c):
        c.rect(3, 2, 2, 16, GREY)
        c.polygon([(5, 2), (17, 6), (5, 10)], colour)
    return draw


def draw_side_button(direction, hover):
    def draw(c):
        c.rect(0, 0, c.w, c.h, (90, 94, 98, 255) if hover else (60, 64, 68, 255), radius=4)
        x = 12 if direction == "left" else 13
        pts = [(x + 8, 4), (x + 8, 15), (x, 9.5)] if direction == "left" else [(x, 4), (x, 15), (x + 8, 9.5)]
        c.polygon(pts, WHITE if hover else LIGHT)
    return draw


def draw_year_button(c):
    c.rect(0, 0, c.w, c.h, (60, 64, 68, 255), radius=4)
    for i in range(3):
        c.rect(6 + i * 8, 8, 4, 4, LIGHT)


def draw_video(online):
    def draw(c):
        body = BLUE if online else GREY
        c.rect(0, 2, 14, 10, body, radius=2)
        c.polygon([(14, 7), (20, 2), (20, 12)], body)
    return draw


def draw_intelligent(c):
    c.ellipse(10.5, 11, 9, 9, ORANGE, ring=2)
    c.ellipse(10.5, 11, 3, 3, ORANGE)


def draw_audio(c):
    c.rect(2, 7, 5, 8, GREEN)
    c.polygon([(7, 7), (13, 2), (13, 20), (7, 15)], GREEN)
    c.ellipse(14, 11, 5, 7, GREEN, ring=1.5)


def draw_event(c):
    c.polygon([(7.5, 1), (14, 17), (1, 17)], ORANGE)
    c.rect(6.5, 6, 2, 6, DARK)
    c.rect(6.5, 13, 2, 2, DARK)


def draw_view(c):
    for i in range(2):
        for j in range(2):
            c.rect(1 + i * 9, 1 + j * 7, 8, 6, BLUE)


def draw_find(c):
    c.ellipse(9, 8, 7, 7, LIGHT, ring=2)
    c.line(14, 13, 21, 19, 3, LIGHT)


def draw_output(c):
    c.rect(1, 13, 13, 5, GREY)
    c.line(7.5, 1, 7.5, 11, 3, GREEN)
    c.polygon([(2, 7), (13, 7), (7.5, 13)], GREEN)


def draw_preview(c):
    c.gradient((40, 60, 90, 255), (20, 30, 40, 255))
    c.polygon([(0, 34), (20, 14), (36, 30), (46, 20), (64, 34)], (70, 110, 70, 255))
    c.ellipse(50, 9, 5, 5, (250, 220, 120, 255))


def draw_property(c):
    c.rect(2, 2, 18, 18, LIGHT, radius=2)
    for i in range(3):
        c.rect(5, 6 + i * 5, 12, 2, DARK)


def draw_summary(c):
    c.rect(2, 2, 19, 19, GREY, radius=3)
    for i, h in enumerate((6, 11, 8)):
        c.rect(5 + i * 5, 18 - h, 3, h, WHITE)


def draw_close(size, rgba):
    def draw(c):
        m = size * 0.3
        c.line(m, m, size - m, size - m, 2, rgba)
        c.line(size - m, m, m, size - m, 2, rgba)
    return draw


def draw_zoom_mask(c):
    c.ellipse(12, 15, 11, 11, WHITE)
    c.ellipse(38, 15, 11, 11, WHITE)


def draw_ring_mask(c):
    c.ellipse(50, 50, 50, 50, WHITE)


def draw_toolbox_search(c):
    c.ellipse(12, 12, 8, 8, LIGHT, ring=2.5)
    c.line(18, 18, 25, 25, 3.5, LIGHT)


def draw_toolbox_add(c):
    c.rect(12, 5, 4, 18, LIGHT)
    c.rect(5, 12, 18, 4, LIGHT)


def draw_tree_line(c):
    c.rect(9, 0, 1, 20, GREY)
    c.rect(9, 10, 11, 1, GREY)


def draw_folder(online):
    def draw(c):
        colour = ORANGE if online else GREY
        c.rect(1, 2, 8, 4, colour, radius=1)
        c.rect(1, 4, 19, 13, colour, radius=2)
    return draw


def draw_tree_item(c):
    c.rect(2, 4, 13, 10, BLUE, radius=2)
    c.polygon([(15, 9), (20, 5), (20, 13)], BLUE)


def draw_drag_thumb(c):
    for i in range(5):
        c.ellipse(20.5 + i * 6, 6, 1.5, 1.5, GREY)


def draw_cover(c):
    c.rect(1, 1, 21, 20, (40, 44, 48, 255), radius=2)
    c.polygon([(8, 6), (17, 11), (8, 16)], LIGHT)


def draw_number_bk(c):
    c.ellipse(12, 12.5, 11, 11, RED)


def draw_border(first):
    def draw(c):
        c.gradient((70, 74, 78, 255), (30, 32, 34, 255))
        x = 0 if first else c.w - 2
        c.rect(x, 0, 2, c.h, (100, 104, 108, 255))
    return draw


def draw_tab_selected(c):
    c.rect(0, 0, c.w, c.h, (90, 94, 98, 255), radius=4)
    c.rect(0, c.h - 3, c.w, 3, BLUE)


IMAGES = [
    ("independent-window.png", 16, 16, draw_independent_window),
    ("waiting-icon.png", 40, 40, draw_waiting),
    ("quickbtn-left.png", 10, 13, draw_quick("left")),
    ("quickbtn-right.png", 10, 13, draw_quick("right")),
    ("up-arrow.png", 24, 13, draw_updown("up", False)),
    ("up-arrow_hover.png", 24, 13, draw_updown("up", True)),
    ("down-arrow.png", 24, 13, draw_updown("down", False)),
    ("down-arrow_hover.png", 24, 13, draw_updown("down", True)),
    ("flag-icon1.png", 19, 19, draw_flag(RED)),
    ("flag-icon2.png", 19, 19, draw_flag(GREEN)),
    ("flag-icon3.png", 19, 19, draw_flag(BLUE)),
    ("left_btn.png", 35, 19, draw_side_button("left", False)),
    ("left_btn_hover.png", 35, 19, draw_side_button("left", True)),
    ("right_btn.png", 35, 19, draw_side_button("right", False)),
    ("right_btn_hover.png", 35, 19, draw_side_button("right", True)),
    ("year_btn.png", 32, 19, draw_year_button),
    ("expander-video.png", 20, 14, draw_video(True)),
    ("expander-video-offline.png", 20, 14, draw_video(False)),
    ("expander-intelligent.png", 21, 22, draw_intelligent),
    ("expander-audio.png", 20, 22, draw_audio),
    ("expander-event.png", 15, 18, draw_event),
    ("expander-view.png", 19, 15, draw_view),
    ("expander-find.png", 23, 20, draw_find),
    ("expander-output.png", 15, 19, draw_output),
    ("preview-bitmap.png", 64, 34, draw_preview),
    ("property.png", 22, 22, draw_property),
    ("summary.png", 23, 23, draw_summary),
    ("calendar-close.png", 20, 20, draw_close(20, LIGHT)),
    ("ZoomButton-mask.png", 50, 30, draw_zoom_mask),
    ("RingControl-mask.png", 100, 100, draw_ring_mask),
    ("toolbox-search.png", 28, 28, draw_toolbox_search),
    ("toolbox-add.png", 28, 28, draw_toolbox_add),
    ("tree-line.png", 20, 20, draw_tree_line),
    ("tree-folder.png", 21, 18, draw_folder(True)),
    ("tree-folder-offline.png", 21, 18, draw_folder(False)),
    ("tree-item.png", 21, 18, draw_tree_item),
    ("drag-thumb.png", 65, 12, draw_drag_thumb),
    ("cover.png", 23, 22, draw_cover),
    ("number_bk.png", 24, 25, draw_number_bk),
    ("close-tab.png", 16, 16, draw_close(16, GREY)),
    ("first-border.png", 165, 35, draw_border(True)),
    ("last-border.png", 165, 35, draw_border(False)),
    ("tab-selected-bk.png", 137, 29, draw_tab_selected),
]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for name, w, h, draw in IMAGES:
        canvas = Canvas(w, h)
        draw(canvas)
        canvas.save(os.path.join(here, name))
    with open(os.path.join(os.path.dirname(here), "Panelcraft_QT5.qrc"), "w") as f:
        f.write("<!DOCTYPE RCC><RCC version=\"1.0\">\n<qresource prefix=\"/\">\n")
        for name, _, _, _ in IMAGES:
            f.write("    <file>Resources/%s</file>\n" % name)
        f.write("</qresource>\n</RCC>\n")


if __name__ == "__main__":
    main()
