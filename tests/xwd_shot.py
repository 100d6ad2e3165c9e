#!/usr/bin/env python3
"""xwd_shot.py -- turns an X window dump (xwd -root) into a PNG and answers pixel questions.

  xwd_shot.py DUMP png OUT.png           the whole dump as a PNG
  xwd_shot.py DUMP pixel X Y             prints RRGGBB of one pixel
  xwd_shot.py DUMP mean X0 Y0 X1 Y1      prints the mean brightness (0-255) of a box
  xwd_shot.py DUMP diff OTHER [X0 Y0 X1 Y1]
                                         prints how many pixels differ from another dump of
                                         the same size (within the box, when given) and the
                                         box around them: N X0 Y0 X1 Y1
  xwd_shot.py DUMP black X0 Y0 X1 Y1     prints how many pixels of the box are not black
"""
import struct
import sys
import zlib


def read(path):
    data = open(path, "rb").read()
    h = struct.unpack(">25I", data[:100])
    header_size, bits, bpl, ncolors = h[0], h[11], h[12], h[19]
    width, height = h[4], h[5]
    if bits not in (24, 32) or h[7] != 0:
        sys.exit("only little-endian dumps of 24 or 32 bits a pixel are read")
    pixels = data[header_size + ncolors * 12:]
    return width, height, bpl, pixels, bits // 8


def rgb(dump, x, y):
    width, height, bpl, pixels, step = dump
    o = y * bpl + x * step
    b, g, r = pixels[o], pixels[o + 1], pixels[o + 2]
    return r, g, b


def main():
    dump = read(sys.argv[1])
    what = sys.argv[2]
    if what == "pixel":
        print("%02x%02x%02x" % rgb(dump, int(sys.argv[3]), int(sys.argv[4])))
    elif what == "mean":
        x0, y0, x1, y1 = map(int, sys.argv[3:7])
        total = n = 0
        for y in range(y0, y1, 2):
            for x in range(x0, x1, 2):
                total += sum(rgb(dump, x, y)) / 3
                n += 1
        print("%.1f" % (total / max(n, 1)))
    elif what == "diff":
        other = read(sys.argv[3])
        width, height, bpl, pixels, step = dump
        if other[:3] != dump[:3] or other[4] != step:
            sys.exit("the dumps differ in size")
        x0, y0, x1, y1 = map(int, sys.argv[4:8]) if len(sys.argv) >= 8 else (0, 0, width, height)
        n, box = 0, [width, height, 0, 0]
        for y in range(y0, y1):
            a, b = pixels[y * bpl:y * bpl + width * step], other[3][y * bpl:y * bpl + width * step]
            if a == b:
                continue
            for x in range(x0, x1):
                if a[step * x:step * x + 3] != b[step * x:step * x + 3]:
                    n += 1
                    box = [min(box[0], x), min(box[1], y), max(box[2], x + 1), max(box[3], y + 1)]
        print(n, *(box if n else [0, 0, 0, 0]))
    elif what == "black":
        x0, y0, x1, y1 = map(int, sys.argv[3:7])
        print(sum(rgb(dump, x, y) != (0, 0, 0) for y in range(y0, y1) for x in range(x0, x1)))
    elif what == "png":
        width, height, bpl, pixels, step = dump
        rows = bytearray()
        for y in range(height):
            rows.append(0)
            line = pixels[y * bpl:y * bpl + width * step]
            for x in range(width):
                rows += bytes((line[step * x + 2], line[step * x + 1], line[step * x]))
        def chunk(kind, body):
            c = struct.pack(">I", len(body)) + kind + body
            return c + struct.pack(">I", zlib.crc32(kind + body) & 0xffffffff)
        png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(bytes(rows), 6)) + chunk(b"IEND", b"")
        open(sys.argv[3], "wb").write(png)


main()
