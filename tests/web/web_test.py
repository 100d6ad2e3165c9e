#!/usr/bin/python3
"""web_test.py -- the browser build played in headless Chromium, as a player would: the page
shows the title, はじめから starts the story and its first page types, a save into slot 1
comes back after a reload through つづきから, a browser that refuses storage or whose storage
is full shows the game's write-failed message and keeps what was stored, the game runs 60 frames a second on a 60 and a 144 Hz display, and the
console stays free of errors. The title and the first page are
compared with the native game's pictures (tests/web/reference.pt); every picture and its
difference are left in OUT_DIR to be looked at.

Usage: web_test.py SITE_DIR QMTOOL GAME_DIR OUT_DIR   (exit 77 when the site is not built)
"""
import base64
import functools
import http.server
import io
import os
import subprocess
import sys
import tempfile
import threading
import time

import numpy
from PIL import Image
from selenium import webdriver
from selenium.webdriver.chrome.service import Service

HERE = os.path.dirname(os.path.abspath(__file__))
CHROMIUM_FLAGS = ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                  "--disable-background-networking", "--disable-component-update", "--disable-sync",
                  "--autoplay-policy=no-user-gesture-required"]

# Places on the game's 800 x 600 screen.
START = (296, 554)        # はじめから on the title
CONTINUE = (520, 554)     # つづきから
SAVE_BUTTON = (624, 590)  # セーブ on the message window's menu
SLOT_1 = (160, 200)       # the first slot, on the save screen and in the title's list
SLOT_2 = (400, 312)
BACK = (636, 64)          # 戻る on the save screen
REST = (700, 100)         # where the pointer rests while the pictures are taken
TEXT_AREA = (50, 440, 750, 580)


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class Site:
    """The static site on a free port of this machine, as any web server would serve it."""

    def __init__(self, folder):
        handler = functools.partial(QuietHandler, directory=folder)
        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        self.url = "http://127.0.0.1:%d/" % self.server.server_address[1]
        threading.Thread(target=self.server.serve_forever, daemon=True).start()

    def close(self):
        self.server.shutdown()
        self.server.server_close()


class Browser:
    """Headless Chromium with a fresh profile and an 800 x 600 page, driven through its own
    input events (the DevTools protocol), as a mouse and keyboard would."""

    def __init__(self, refuse_storage=False, display_hz=0):
        self.profile = tempfile.TemporaryDirectory()
        options = webdriver.ChromeOptions()
        for flag in CHROMIUM_FLAGS + ["--user-data-dir=" + self.profile.name, "--window-size=800,600"]:
            options.add_argument(flag)
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service("/usr/bin/chromedriver"), options=options)
        self.driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                                    {"width": 800, "height": 600, "deviceScaleFactor": 1, "mobile": False})
        if refuse_storage:
            # A browser in private mode or with its storage full: IndexedDB will not open.
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
                "IDBFactory.prototype.open = function () {"
                " throw new DOMException('storage refused', 'SecurityError'); };")})
        if display_hz:
            # A display of another rate: animation frames on a grid of its period.
            self.driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": (
                "window.requestAnimationFrame = function (cb) { var p = 1000 / %d, now = performance.now();"
                " return setTimeout(function () { cb(performance.now()); }, p - now %% p); };" % display_hz)})
        self.log = []

    def close(self):
        self.driver.quit()
        self.profile.cleanup()

    def js(self, script):
        return self.driver.execute_script(script)

    def open(self, url):
        """Loads the page; returns seconds until its first frame was drawn."""
        start = time.monotonic()
        self.driver.get(url)
        while time.monotonic() - start < 20:
            if self.js("return window.Module && Module.qmState ? Module.qmState.frames : 0") > 0:
                return time.monotonic() - start
            time.sleep(0.02)
        raise AssertionError("the page drew no frame in 20 s")

    def mouse(self, kind, xy, button="left"):
        self.driver.execute_cdp_cmd("Input.dispatchMouseEvent", {
            "type": kind, "x": xy[0], "y": xy[1], "button": button if kind != "mouseMoved" else "none",
            "clickCount": 1})

    def move(self, xy):
        self.mouse("mouseMoved", xy)

    def click(self, xy, settle=0.5):
        self.move(xy)
        time.sleep(0.05)
        self.mouse("mousePressed", xy)
        time.sleep(0.05)
        self.mouse("mouseReleased", xy)
        time.sleep(settle)

    def key(self, kind, code, key, vk, modifiers=0):
        self.driver.execute_cdp_cmd("Input.dispatchKeyEvent", {
            "type": kind, "code": code, "key": key, "windowsVirtualKeyCode": vk, "modifiers": modifiers})

    def canvas(self):
        """The canvas's own pixels (RGB), whatever the page shows over it."""
        url = self.js("return Module.qmCanvasPng()")
        image = Image.open(io.BytesIO(base64.b64decode(url.split(",", 1)[1]))).convert("RGB")
        return numpy.asarray(image, dtype=numpy.int16)

    def pace(self, seconds=3.0):
        """Frames the game ran a second, over the seconds given."""
        f0, t0 = self.js("return Module.qmState.gameFrames"), time.monotonic()
        time.sleep(seconds)
        f1, t1 = self.js("return Module.qmState.gameFrames"), time.monotonic()
        return (f1 - f0) / (t1 - t0)

    def console(self):
        self.log += self.driver.get_log("browser")
        return self.log


def native_pictures(qmtool, game, out):
    subprocess.run([qmtool, "playtest", game, os.path.join(HERE, "reference.pt"), "--shots", out],
                   check=True, stdout=subprocess.DEVNULL)
    return {name: numpy.asarray(Image.open(os.path.join(out, name + ".png")).convert("RGB"), dtype=numpy.int16)
            for name in ("title", "first_page")}


def save(pixels, path):
    Image.fromarray(numpy.clip(pixels, 0, 255).astype(numpy.uint8)).save(path)


def compare(name, web, native, out, max_share):
    """The share of pixels that differ by more than a filter's rounding; the pictures and a
    map of the differences (white where they differ) are kept for looking at."""
    assert web.shape == native.shape, "%s: the canvas is %s, not 800 x 600" % (name, web.shape)
    differs = numpy.abs(web - native).max(axis=2) > 24
    share = differs.mean()
    save(web, os.path.join(out, "web_%s.png" % name))
    save(numpy.where(differs[..., None], 255, native // 3), os.path.join(out, "diff_%s.png" % name))
    print("%s: %.2f %% of the pixels differ from the native game's" % (name, share * 100))
    assert share <= max_share, "%s differs from the native game in %.2f %% of its pixels" % (name, share * 100)
    return share


def text_pixels(pixels):
    """Light pixels in the message window: the typed text."""
    x0, y0, x1, y1 = TEXT_AREA
    return int((pixels[y0:y1, x0:x1].min(axis=2) > 200).sum())


def skip_to_stop(b, seconds):
    """Holds Ctrl (skip) until the story needs the player: the screen stops changing."""
    b.key("rawKeyDown", "ControlLeft", "Control", 17, modifiers=2)
    last, still = None, 0
    end = time.monotonic() + seconds
    while time.monotonic() < end and still < 3:
        time.sleep(0.4)
        now = b.canvas()
        still = still + 1 if last is not None and numpy.array_equal(now, last) else 0
        last = now
    b.key("keyUp", "ControlLeft", "Control", 17)
    time.sleep(0.3)


def save_into_slot_1(b):
    b.move(SAVE_BUTTON)
    time.sleep(0.2)
    b.click(SAVE_BUTTON, settle=0.8)
    b.click(SLOT_1, settle=1.0)


def play(site, native, out):
    b = Browser()
    try:
        first = b.open(site.url)
        print("first frame drawn %.2f s after the page was asked for" % first)
        # The title: compared with the native game's after both have shown it two seconds.
        b.move(REST)
        time.sleep(1.5)  # past the title's loading steps
        pace = b.pace(2.0)
        print("%.1f frames a second on a 60 Hz display" % pace)
        assert 57 <= pace <= 63, "the game ran %.1f frames a second on a 60 Hz display" % pace
        compare("title", b.canvas(), native["title"], out, 0.02)

        # はじめから: the story's first page types out, character by character.
        b.click(START, settle=0)
        b.move(REST)
        typed = []
        for _ in range(12):
            time.sleep(0.15)
            typed.append(text_pixels(b.canvas()))
        assert typed[-1] > 500, "the first page shows no text (%s)" % typed
        assert any(0 < typed[i] < typed[-1] for i in range(len(typed))), "the first page did not type: %s" % typed
        time.sleep(1.0)
        compare("first_page", b.canvas(), native["first_page"], out, 0.03)

        # Skipping stops at the first choice; save it into slot 1, then reload the page.
        skip_to_stop(b, 30)
        save_into_slot_1(b)
        b.click(BACK, settle=1.0)
        b.move(REST)
        time.sleep(1.0)
        before = b.canvas()
        save(before, os.path.join(out, "web_saved.png"))
        b.console()
        b.open(site.url)
        time.sleep(1.0)
        b.click(CONTINUE, settle=0.8)
        slots = b.canvas()
        b.click(SLOT_1, settle=0)
        b.move(REST)
        time.sleep(4.0)
        after = b.canvas()
        save(after, os.path.join(out, "web_loaded.png"))
        moved = (numpy.abs(after - before).max(axis=2) > 24).mean()
        print("loaded after a reload: %.2f %% of the pixels differ from the saved page" % (moved * 100))
        assert moved < 0.01, "the load after a reload shows another page (%.2f %% differ)" % (moved * 100)

        # The storage fills up: a save into slot 2 fails with the game's message, and after a
        # reload the slots are as they were.
        b.js("IDBObjectStore.prototype.put = function () {"
             " throw new DOMException('storage full', 'QuotaExceededError'); };")
        shown = len(b.js("return Module.qmBoxes"))
        b.move(SAVE_BUTTON)
        time.sleep(0.2)
        b.click(SAVE_BUTTON, settle=0.8)
        b.click(SLOT_2, settle=1.0)
        boxes = b.js("return Module.qmBoxes")
        assert len(boxes) > shown, "a save into full storage showed no message"
        print("full storage: %s" % boxes[-1].replace("\t", " / "))
        b.driver.find_element("id", "box-ok").click()
        b.console()
        b.open(site.url)
        time.sleep(1.0)
        b.click(CONTINUE, settle=0.8)
        kept = b.canvas()
        save(kept, os.path.join(out, "web_slots_kept.png"))
        changed = (numpy.abs(kept - slots).max(axis=2) > 24).mean()
        assert changed < 0.005, "the slots changed after a failed save (%.2f %% differ)" % (changed * 100)
        errors = [e for e in b.console() if e["level"] == "SEVERE"]
        assert not errors, "errors in the browser's console: %s" % errors
    finally:
        b.close()


def refused_storage(site, out):
    """Storage refused: the save fails with the game's own message, and the game plays on; on a
    144 Hz display, the game still runs 60 frames a second."""
    b = Browser(refuse_storage=True, display_hz=144)
    try:
        b.open(site.url)
        time.sleep(1.5)
        pace = b.pace(2.0)
        print("%.1f frames a second on a 144 Hz display" % pace)
        assert 57 <= pace <= 63, "the game ran %.1f frames a second on a 144 Hz display" % pace
        b.click(START, settle=1.0)
        skip_to_stop(b, 30)
        save_into_slot_1(b)
        boxes = b.js("return Module.qmBoxes")
        shown = b.js("return !document.getElementById('box').hidden")
        save(numpy.asarray(Image.open(io.BytesIO(b.driver.get_screenshot_as_png())).convert("RGB")),
             os.path.join(out, "web_refused.png"))
        assert boxes and shown, "a refused save showed no message (%s)" % boxes
        print("refused storage: %s" % boxes[-1].replace("\t", " / "))
        b.click((400, 300), settle=0.3)  # the box is modal: a click on the game does nothing
        b.driver.find_element("id", "box-ok").click()
        time.sleep(0.5)
        assert b.js("return document.getElementById('box').hidden"), "the message box did not close"
        errors = [e for e in b.console() if e["level"] == "SEVERE"]
        assert not errors, "errors in the browser's console: %s" % errors
    finally:
        b.close()


def main():
    if len(sys.argv) != 5:
        print(__doc__, file=sys.stderr)
        return 2
    site_dir, qmtool, game, out = sys.argv[1:]
    if not os.path.isfile(os.path.join(site_dir, "quellmark.wasm")):
        print("no browser build in %s (tools/build_web.sh makes it)" % site_dir)
        return 77
    os.makedirs(out, exist_ok=True)
    native = native_pictures(qmtool, game, out)
    site = Site(site_dir)
    try:
        play(site, native, out)
        refused_storage(site, out)
    finally:
        site.close()
    print("browser test passed; pictures in %s" % out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
