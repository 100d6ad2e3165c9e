#!/usr/bin/env python3
"""check_texts.py -- the game's texts live in common/texts.cpp alone.

That file is the only one compiled to code page 932 (and escaped for clang); a non-ASCII
string or character literal anywhere else in the game would reach the screen or a file name
as UTF-8. u8 literals are meant as UTF-8 and pass. Prints every such literal and exits 1.
Usage: check_texts.py [SOURCE_DIR]
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sjis_sources import segments  # noqa: E402

FOLDERS = ["app", "audio", "common", "gfx", "minigames", "platform", "screens", "script"]
TEXTS = os.path.join("common", "texts.cpp")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    found = []
    for folder in FOLDERS:
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            relative = os.path.join(folder, name)
            if not name.endswith((".cpp", ".h")) or relative == TEXTS:
                continue
            with open(os.path.join(path, name), encoding="utf-8") as f:
                text = f.read()
            line = 1
            for kind, piece in segments(text):
                if kind == "literal" and any(ord(ch) >= 0x80 for ch in piece):
                    found.append("%s:%d: %s" % (relative, line, piece))
                line += piece.count("\n")
    for entry in found:
        print(entry)
    if found:
        print("%d texts outside %s" % (len(found), TEXTS))
        return 1
    print("every text is in %s" % TEXTS)
    return 0


sys.exit(main())
