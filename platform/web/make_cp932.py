#!/usr/bin/env python3
"""make_cp932.py -- writes the code page 932 tables the browser build converts text with.

The browser's C library knows Shift-JIS but not Microsoft's code page 932 (its wave dash, its
NEC and IBM rows), so the tables come from Python's cp932 codec, the same mapping as glibc's
CP932 that the native game converts with.
Usage: make_cp932.py OUT.inc
"""
import sys


def decode(raw):
    try:
        text = raw.decode("cp932")
    except UnicodeDecodeError:
        return 0
    return ord(text) if len(text) == 1 and ord(text) < 0x10000 else 0


def main():
    single = [decode(bytes([b])) if b < 0x80 or 0xA1 <= b <= 0xDF else 0 for b in range(256)]
    double = []
    for lead in range(0x81, 0x100):
        for trail in range(0x40, 0x100):
            double.append(decode(bytes([lead, trail])) if lead <= 0x9F or lead >= 0xE0 else 0)
    # Unicode -> code page 932 as the codec encodes it (one choice where several codes decode alike).
    pairs = {}
    for code in [c for c in single if c] + [c for c in double if c]:
        if code in pairs:
            continue
        raw = chr(code).encode("cp932")
        pairs[code] = raw[0] if len(raw) == 1 else raw[0] << 8 | raw[1]
    with open(sys.argv[1], "w") as out:
        out.write("// Made by platform/web/make_cp932.py from Python's cp932 codec.\n")
        out.write("const uint16_t kCp932Single[256] = {%s};\n" % ",".join(map(str, single)))
        out.write("const uint16_t kCp932Double[%d] = {%s};\n" % (len(double), ",".join(map(str, double))))
        items = sorted(pairs.items())
        out.write("const uint16_t kCp932FromUnicode[%d][2] = {%s};\n"
                  % (len(items), ",".join("{%d,%d}" % item for item in items)))


main()
