#!/usr/bin/env python3
"""Reads an XWD screenshot (xwd -root) and checks a window's pixels in it.

    screenshot.py FILE X Y W H [--min-colours N] [--bars]

Fails unless the window's rectangle shows at least N distinct colours; with
--bars, also unless its left and right edge columns are black (letterbox
bars) while its centre is not.
"""
import struct
import sys


def read_xwd(path):
    """Returns (width, height, pixel(x, y)) for a ZPixmap dump of 24 or 32 bits per pixel."""
    with open(path, "rb") as f:
        data = f.read()
    fields = struct.unpack(">25I", data[:100])
    header_size = fields[0]
    width, height = fields[4], fields[5]
    byte_order = fields[7]
    bits_per_pixel = fields[11]
    bytes_per_line = fields[12]
    ncolors = fields[19]
    if bits_per_pixel not in (24, 32):
        sys.exit(f"screenshot: {bits_per_pixel} bits per pixel is not handled")
    step = bits_per_pixel // 8
    offset = header_size + ncolors * 12
    little = byte_order == 0

    def pixel(x, y):
        start = offset + y * bytes_per_line + x * step
        chunk = data[start:start + 3] if little else data[start + step - 3:start + step]
        return int.from_bytes(chunk, "little" if little else "big")

    return width, height, pixel


def main():
    args = sys.argv[1:]
    min_colours = 4
    bars = False
    if "--min-colours" in args:
        i = args.index("--min-colours")
        min_colours = int(args[i + 1])
        del args[i:i + 2]
    if "--bars" in args:
        bars = True
        args.remove("--bars")
    path = args[0]
    x, y, w, h = (int(v) for v in args[1:5])
    width, height, pixel = read_xwd(path)
    if x < 0 or y < 0 or x + w > width or y + h > height or w <= 0 or h <= 0:
        sys.exit(f"screenshot: window {w}x{h}+{x}+{y} is not on the {width}x{height} screen")
    # Every other pixel each way is plenty to tell a drawn window from a blank one.
    colours = {pixel(i, j) for j in range(y, y + h, 2) for i in range(x, x + w, 2)}
    print(f"screenshot: window {w}x{h}+{x}+{y}, {len(colours)} distinct colours")
    if len(colours) < min_colours:
        sys.exit(f"screenshot: blank window ({len(colours)} colours, want {min_colours})")
    if bars:
        left = {pixel(x, j) for j in range(y, y + h)}
        right = {pixel(x + w - 1, j) for j in range(y, y + h)}
        centre = pixel(x + w // 2, y + h // 2)
        if left != {0} or right != {0}:
            sys.exit("screenshot: no black bars at the window's sides")
        if centre == 0:
            sys.exit("screenshot: the letterboxed picture is missing")
    print("screenshot: ok")


if __name__ == "__main__":
    main()
