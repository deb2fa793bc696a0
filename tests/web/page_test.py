#!/usr/bin/python3
"""The web page in headless Chromium, as a phone shows it: served on 127.0.0.1, driven with
touch events through the DevTools protocol, read through the page's status hook and
screenshots.

Usage: page_test.py PAGE_DIR   (exit status 0 when every check passed)
"""
import functools
import http.server
import json
import os
import shutil
import struct
import sys
import tempfile
import threading
import time
import zlib

from selenium import webdriver
from selenium.webdriver.chrome.service import Service

PHONE = {"width": 360, "height": 640, "deviceScaleFactor": 2, "mobile": True}
READY_GOAL_SECONDS = 5.0  # what the portals ask; reported, since a busy machine makes any page slow
# Every wait is for a condition; these ceilings only end a wait that will never be met, so they
# are generous enough for a loaded machine with software WebGL.
WAIT = 60
RACE_WAIT = 600
FAILURES = []


def check(name, condition, detail=""):
    print(("ok   " if condition else "FAIL ") + "page: " + name + ("" if condition else ": " + str(detail)))
    if not condition:
        FAILURES.append(name)
    return condition


class Server:
    """The page's folder on a free port; `refuse_data` makes the content file fail to load."""

    def __init__(self, folder):
        outer = self
        self.refuse_data = False

        class Handler(http.server.SimpleHTTPRequestHandler):
            def do_GET(self):
                if outer.refuse_data and self.path.split("?")[0].endswith(".data"):
                    self.send_error(503, "unavailable")
                    return
                super().do_GET()

            def end_headers(self):
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def log_message(self, *args):
                pass

        self.httpd = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.url = "http://127.0.0.1:%d/" % self.httpd.server_address[1]

    def close(self):
        self.httpd.shutdown()


BUZZ_RECORDER = ("window.lanerushBuzzes = [];"
                 "const vibrate = Navigator.prototype.vibrate;"
                 "Navigator.prototype.vibrate = function (p) { window.lanerushBuzzes.push(p);"
                 " return vibrate.call(this, p); };")


class Browser:
    def __init__(self, profile, before_load=None):
        options = webdriver.ChromeOptions()
        options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
        for flag in ("--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                     "--user-data-dir=" + profile,
                     "--window-size=360,640", "--no-first-run", "--disable-gpu-sandbox"):
            options.add_argument(flag)
        if os.geteuid() == 0:
            options.add_argument("--no-sandbox")
        options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
        self.driver = webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"),
                                       options=options)
        self.cdp("Emulation.setDeviceMetricsOverride", **PHONE)
        self.cdp("Emulation.setTouchEmulationEnabled", enabled=True, maxTouchPoints=1)
        if before_load:
            self.cdp("Page.addScriptToEvaluateOnNewDocument", source=before_load)
        self.console = []

    def cdp(self, command, **params):
        return self.driver.execute_cdp_cmd(command, params)

    def open(self, url):
        self.driver.get(url)

    def status(self):
        # Asked only once the game has run a frame; before that there is nothing to ask.
        text = self.driver.execute_script(
            "return window.lanerushReadyAt ? UTF8ToString(Module._lanerush_page_status()) : null")
        return json.loads(text) if text else None

    def wait(self, what, seconds, step=0.05):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            value = what()
            if value:
                return value
            time.sleep(step)
        return what()

    def frames_pass(self, count):
        """Waits until the game has run `count` more frames: time for input to have arrived."""
        start = self.status()["frames"]
        return self.wait(lambda: self.status()["frames"] >= start + count, WAIT)

    def saves_written(self):
        # False once nothing is running or waiting; null when the page has no such hook.
        return self.wait(lambda: self.driver.execute_script(
            "return Module.lanerushSavesPending ? Module.lanerushSavesPending() : null") is False, WAIT)

    def tap(self, x, y):
        point = [{"x": x, "y": y, "id": 1}]
        self.cdp("Input.dispatchTouchEvent", type="touchStart", touchPoints=point)
        time.sleep(0.05)
        self.cdp("Input.dispatchTouchEvent", type="touchEnd", touchPoints=[])

    def click(self, x, y):
        for kind in ("mousePressed", "mouseReleased"):
            self.cdp("Input.dispatchMouseEvent", type=kind, x=x, y=y, button="left", clickCount=1)

    def audio(self):
        return self.driver.execute_script("return window.Module && Module.lanerushAudioState ? Module.lanerushAudioState() : ''")

    def press_space(self):
        key = {"key": " ", "code": "Space", "windowsVirtualKeyCode": 32, "nativeVirtualKeyCode": 32}
        self.cdp("Input.dispatchKeyEvent", type="keyDown", **key)
        self.cdp("Input.dispatchKeyEvent", type="keyUp", **key)

    def logs(self):
        self.console += self.driver.get_log("browser")
        return self.console

    def errors(self):
        return [e["message"] for e in self.logs() if e["level"] == "SEVERE"]

    def visible_text(self, element_id):
        return self.driver.execute_script(
            "var e = document.getElementById(arguments[0]);"
            "return e && !e.hidden && getComputedStyle(e).display != 'none' ? e.innerText : '';", element_id)

    def screenshot(self):
        import base64
        return base64.b64decode(self.cdp("Page.captureScreenshot", format="png")["data"])

    def close(self):
        self.logs()
        self.driver.quit()


def png_pixels(data):
    """(width, height, rows of RGB tuples) of an 8-bit, non-interlaced PNG."""
    width, height, depth, colour = struct.unpack(">IIBB", data[16:26])
    channels = {2: 3, 6: 4}[colour]
    assert depth == 8
    pos, idat = 8, b""
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        if kind == b"IDAT":
            idat += data[pos + 8:pos + 8 + length]
        pos += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = previous[i]
            c = previous[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def picture_is_drawn(png):
    """A drawn race has many colours, none of which covers nearly everything."""
    width, height, rows = png_pixels(png)
    counts = {}
    for row in rows[::4]:
        for pixel in row[::4]:
            key = tuple(c // 16 for c in pixel)
            counts[key] = counts.get(key, 0) + 1
    total = sum(counts.values())
    return len(counts) >= 12 and max(counts.values()) < 0.8 * total, "%d colour bins, largest %.0f%%" % (
        len(counts), 100.0 * max(counts.values()) / total)


def ready(browser):
    return browser.status()


def main(page_dir):
    server = Server(page_dir)
    scratch = tempfile.mkdtemp(prefix="lanerush-page-")
    profile = os.path.join(scratch, "profile")
    try:
        # The buzzes the game asks of the browser's motor are kept, to see that the race is felt.
        browser = Browser(profile, before_load=BUZZ_RECORDER)
        browser.open(server.url)
        status = browser.wait(lambda: ready(browser), WAIT)
        ready_at = browser.driver.execute_script("return window.lanerushReadyAt || 0") / 1000.0
        check("loads and runs its first frame", status, "no status")
        if not status:
            print("\n".join(browser.errors()))
            return
        check("reports when it became interactive", ready_at > 0, ready_at)
        print("info page: interactive after %.2f s (goal %.0f s on a phone)" % (ready_at, READY_GOAL_SECONDS))
        check("haptics on where the browser can vibrate", status["haptics"] is True, status)
        check("drawn at the device pixel ratio (%dx%d)" % (status["width"], status["height"]),
              (status["width"], status["height"]) == (PHONE["width"] * 2, PHONE["height"] * 2), status)
        on_start = browser.wait(lambda: (browser.status()["screen"] == "StartScreen" and browser.status()["button"])
                                and browser.status(), WAIT)
        check("start screen with its button", on_start, browser.status())
        drawn, detail = picture_is_drawn(browser.screenshot())
        check("screenshot shows a drawn picture (%s)" % detail, drawn, detail)
        audio_before = browser.audio()
        if on_start:
            presses = on_start["presses"]
            browser.tap(*on_start["button"])
            left = browser.wait(lambda: browser.status()["screen"] != "StartScreen" and browser.status(), WAIT)
            check("a touch on the start button starts the race", left, browser.status())
            browser.frames_pass(10)
            check("one touch is one press", browser.status()["presses"] == presses + 1,
                  "%d presses for one touch" % (browser.status()["presses"] - presses))
            playing = browser.wait(lambda: browser.status()["state"] == "play" or browser.status()["screen"] == "GameScreen", WAIT)
            check("the race runs", playing, browser.status())
            drawn, detail = picture_is_drawn(browser.screenshot())
            check("the race is drawn (%s)" % detail, drawn, detail)
            if audio_before == "none":
                print("skip page: sound: the game opened no sound device")
            else:
                check("sound waits for the first touch", audio_before == "suspended", audio_before)
                check("sound starts with the first touch", browser.wait(lambda: browser.audio() == "running", WAIT),
                      browser.audio())

            # Two quick touches are two taps for the race, never a zoom or a scroll of the page;
            # a mouse click is a tap too.
            presses = browser.status()["presses"]
            browser.tap(180, 400)
            browser.tap(180, 400)
            browser.click(180, 400)
            browser.wait(lambda: browser.status()["presses"] >= presses + 3, WAIT)
            browser.frames_pass(10)
            check("two quick touches and a click are three presses",
                  browser.status()["presses"] == presses + 3, browser.status()["presses"] - presses)
            # Once the countdown is over, a tap changes lanes, and that is felt as a tick.
            felt = browser.wait(lambda: 10 in browser.driver.execute_script("return window.lanerushBuzzes")
                                or browser.tap(180, 400), WAIT, step=0.5)
            check("a lane change is felt: a tick of the motor", felt,
                  browser.driver.execute_script("return window.lanerushBuzzes"))
            view = browser.driver.execute_script("return [visualViewport.scale, scrollX, scrollY]")
            check("the page neither zooms nor scrolls", view == [1, 0, 0], view)

            # A hidden tab pauses the game; back in view it waits for a tap.
            game_tab = browser.driver.current_window_handle
            browser.driver.switch_to.new_window("tab")
            browser.wait(lambda: browser.driver.execute_script("return document.visibilityState") == "visible", WAIT)
            browser.driver.close()
            browser.driver.switch_to.window(game_tab)
            check("a hidden tab pauses the game", browser.wait(lambda: browser.status()["paused"], WAIT), browser.status())
            if audio_before != "none":
                check("sound was suspended while the tab was hidden", browser.driver.execute_script(
                    "return Module.lanerushAudioWhenHidden || ''") == "suspended")
        errors = browser.errors()
        check("console has no errors", not errors, errors[:5])
        browser.close()

        # Progress: the bot finishes the first level; a reload and a browser restart keep it.
        browser = Browser(profile)
        browser.open(server.url + "?autoplay")
        won = browser.wait(lambda: (browser.status() or {}).get("level", 0) >= 1, RACE_WAIT, step=0.5)
        check("the bot completes the first level in the page", won, browser.status())
        check("the saves are written back", browser.saves_written())
        browser.open(server.url)
        status = browser.wait(lambda: ready(browser), WAIT)
        check("progress survives a reload", status and status["level"] >= 1, status)
        errors = browser.errors()
        check("console has no errors while racing and reloading", not errors, errors[:5])
        browser.close()
        browser = Browser(profile)
        browser.open(server.url)
        status = browser.wait(lambda: ready(browser), WAIT)
        check("progress survives a browser restart", status and status["level"] >= 1, status)
        browser.close()

        # Storage refused (and no vibration): the game plays and says once that progress will
        # not be kept.
        refuse = ("Object.defineProperty(window, 'indexedDB', {get: function () {"
                  " throw new DOMException('storage refused', 'SecurityError'); }});"
                  "delete Navigator.prototype.vibrate;")
        browser = Browser(os.path.join(scratch, "no-storage"), before_load=refuse)
        browser.open(server.url)
        status = browser.wait(lambda: ready(browser), WAIT)
        notice = browser.wait(lambda: browser.visible_text("notice"), WAIT)
        check("without storage the page plays", status and browser.wait(
            lambda: browser.status()["frames"] > status["frames"], WAIT), status)
        check("no haptics where the browser cannot vibrate", status and status["haptics"] is False, status)
        check("without storage it says progress will not be kept", "not be kept" in (notice or ""), notice)
        # The keyboard is the desktop's: Space is a tap of the finger.
        presses = browser.status()["presses"]
        browser.press_space()
        check("Space on the keyboard is a tap", browser.wait(lambda: browser.status()["presses"] == presses + 1, WAIT),
              browser.status())
        warnings = [e for e in browser.logs() if "will not be kept" in e["message"]]
        check("the warning comes once", len(warnings) == 1, len(warnings))
        check("console has no errors without storage", not browser.errors(), browser.errors()[:5])
        browser.close()

        # No WebGL 2: words instead of a blank canvas.
        no_webgl2 = ("var get = HTMLCanvasElement.prototype.getContext;"
                     "HTMLCanvasElement.prototype.getContext = function (kind) {"
                     " return kind === 'webgl2' ? null : get.apply(this, arguments); };")
        browser = Browser(os.path.join(scratch, "no-webgl2"), before_load=no_webgl2)
        browser.open(server.url)
        text = browser.wait(lambda: browser.visible_text("message"), WAIT)
        check("without WebGL 2 the page says so", "WebGL 2" in (text or ""), text)
        browser.close()

        # Data that fails to load: a message and a retry button that works once the data is back.
        server.refuse_data = True
        browser = Browser(os.path.join(scratch, "no-data"))
        browser.open(server.url)
        text = browser.wait(lambda: browser.visible_text("message"), WAIT)
        has_retry = browser.driver.execute_script("var b = document.getElementById('retry'); return b && !b.hidden")
        check("data that fails to load gives a message with a retry button", text and has_retry, text)
        server.refuse_data = False
        if has_retry:
            browser.driver.execute_script("document.getElementById('retry').click()")
            check("retry loads the game", browser.wait(lambda: ready(browser), WAIT), browser.status())
        browser.close()
    finally:
        server.close()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main(sys.argv[1])
    sys.exit(1 if FAILURES else 0)
