#!/usr/bin/python3
"""web_startup.py -- the browser build's start: each run opens the site from this machine in a
fresh headless Chromium (nothing cached) and reads when the first title frame was drawn,
counted from the page's navigation start. Prints the median and the slowest of the runs.

Usage: web_startup.py SITE_DIR [RUNS]
"""
import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "web"))
from web_test import Browser, Site  # noqa: E402


def main():
    site_dir = sys.argv[1]
    runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    site = Site(site_dir)
    times = []
    try:
        for _ in range(runs):
            b = Browser()
            try:
                b.open(site.url)
                times.append(b.js("return Module.qmState.firstFrameMs"))
            finally:
                b.close()
    finally:
        site.close()
    print("web_first_title_frame %.1f ms" % statistics.median(times))
    print("web_first_title_frame_slowest %.1f ms" % max(times))


main()
