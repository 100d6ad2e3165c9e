#!/usr/bin/env python3
"""check_layers.py -- the game's folders include only folders at their level or below.

    platform/ (and common/)  <-  gfx/, audio/  <-  script/  <-  minigames/, screens/  <-  app/

Prints every include that looks upwards and exits 1 when there is one.
Usage: check_layers.py [SOURCE_DIR]
"""
import os
import re
import sys

LEVELS = {"platform": 0, "common": 0, "gfx": 1, "audio": 1, "script": 2, "minigames": 3, "screens": 3, "app": 4}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    upward = []
    for folder, level in LEVELS.items():
        path = os.path.join(root, folder)
        if not os.path.isdir(path):
            continue
        for name in sorted(os.listdir(path)):
            if not name.endswith((".cpp", ".h")):
                continue
            with open(os.path.join(path, name), encoding="utf-8") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = m.group(1).split("/")[0]
                    if target in LEVELS and LEVELS[target] > level:
                        upward.append("%s/%s:%d: includes %s (%s is above %s)" % (folder, name, number, m.group(1), target, folder))
    for line in upward:
        print(line)
    if upward:
        print("%d includes look upwards" % len(upward))
        return 1
    print("no include looks upwards")
    return 0


sys.exit(main())
