#!/usr/bin/python3
"""Puts two screenshots side by side and counts the pixels that differ: a check that a reference
draws what the interface draws.

usage: side-by-side.py LEFT.png RIGHT.png OUTPUT.png SMALL.png [RECT]
Prints JSON: the size, the pixels differing by more than 8 levels in any channel, and the
bounding box of those pixels. SMALL.png is the pair at half size; RECT (JSON: x, y, width, height)
crops both screens to the window first.
"""
import json
import sys

import gi

gi.require_version("GdkPixbuf", "2.0")
from gi.repository import GdkPixbuf  # noqa: E402

left = GdkPixbuf.Pixbuf.new_from_file(sys.argv[1])
right = GdkPixbuf.Pixbuf.new_from_file(sys.argv[2])
if len(sys.argv) > 5:
    rect = json.loads(sys.argv[5])
    x, y = max(0, int(rect["x"])), max(0, int(rect["y"]))
    w = min(int(rect["width"]), left.get_width() - x, right.get_width() - x)
    h = min(int(rect["height"]), left.get_height() - y, right.get_height() - y)
    left = left.new_subpixbuf(x, y, w, h).copy()
    right = right.new_subpixbuf(x, y, w, h).copy()
width = min(left.get_width(), right.get_width())
height = min(left.get_height(), right.get_height())
gap = 8

pair = GdkPixbuf.Pixbuf.new(GdkPixbuf.Colorspace.RGB, True, 8, width * 2 + gap, height)
pair.fill(0xFF00FFFF)
left.copy_area(0, 0, width, height, pair, 0, 0)
right.copy_area(0, 0, width, height, pair, width + gap, 0)
pair.savev(sys.argv[3], "png", [], [])
small = pair.scale_simple(pair.get_width() // 2, pair.get_height() // 2, GdkPixbuf.InterpType.BILINEAR)
small.savev(sys.argv[4], "png", [], [])


def rows(pixbuf):
    data = pixbuf.get_pixels()
    stride = pixbuf.get_rowstride()
    channels = pixbuf.get_n_channels()
    return data, stride, channels


a, a_stride, a_channels = rows(left)
b, b_stride, b_channels = rows(right)
differing = 0
box = [width, height, -1, -1]
for y in range(height):
    ra = a[y * a_stride : y * a_stride + width * a_channels]
    rb = b[y * b_stride : y * b_stride + width * b_channels]
    if ra == rb and a_channels == b_channels:
        continue
    for x in range(width):
        pa = ra[x * a_channels : x * a_channels + 3]
        pb = rb[x * b_channels : x * b_channels + 3]
        if any(abs(pa[i] - pb[i]) > 8 for i in range(3)):
            differing += 1
            box = [min(box[0], x), min(box[1], y), max(box[2], x), max(box[3], y)]
print(
    json.dumps(
        {
            "width": width,
            "height": height,
            "differing": differing,
            "box": box if differing else None,
        }
    )
)
