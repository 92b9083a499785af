#!/usr/bin/env python3
"""A map tile server for tests, on loopback: GET /tiles/Z/X/Y.png answers a
256x256 PNG of one colour (green where X + Y is even, orange where odd);
anything else 404. It prints "listening PORT" once it serves, then
"tile Z/X/Y" for each tile it sent. Usage: tile-server.py [PORT] (0 or none:
a free port)."""
import http.server
import re
import struct
import sys
import threading
import zlib

COLOURS = {0: (40, 160, 60), 1: (230, 140, 30)}
PATH = re.compile(r"^/tiles/(\d{1,2})/(\d{1,7})/(\d{1,7})\.png$")


def png(rgb):
    row = b"\x00" + bytes(rgb) * 256
    raw = zlib.compress(row * 256)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", 256, 256, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


TILES = {parity: png(colour) for parity, colour in COLOURS.items()}
# print() writes a line and its end apart: two request threads would mix
# their lines.
OUTPUT = threading.Lock()


def say(line):
    with OUTPUT:
        sys.stdout.write(line + "\n")
        sys.stdout.flush()


class Tiles(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        found = PATH.match(self.path)
        if not found:
            self.send_error(404)
            return
        z, x, y = (int(part) for part in found.groups())
        body = TILES[(x + y) % 2]
        self.send_response(200)
        self.send_header("Content-Type", "image/png")
        self.send_header("Content-Length", str(len(body)))
        self.send_header("Cache-Control", "max-age=3600")
        self.end_headers()
        self.wfile.write(body)
        say(f"tile {z}/{x}/{y}")

    def log_message(self, *args):
        pass


def main():
    port = int(sys.argv[1]) if len(sys.argv) > 1 else 0
    server = http.server.ThreadingHTTPServer(("127.0.0.1", port), Tiles)
    say(f"listening {server.server_address[1]}")
    server.serve_forever()


if __name__ == "__main__":
    main()
