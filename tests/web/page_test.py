#!/usr/bin/python3
"""The web page in headless Chromium, as a phone shows it: served on 127.0.0.1 by the project's
own server (scripts/serve_web.py), driven with touch events through the DevTools protocol, read
through the page's status hook, the portal interface and screenshots. Phones of four shapes, a
wide screen, an offline start and a new build deployed, the battery saver, the system's reduced
motion, and the memory of a long session.

Usage: page_test.py PAGE_DIR [PORTAL_PAGE_DIR]   (exit status 0 when every check passed)
PORTAL_PAGE_DIR: the page built to save through a portal's storage (LANERUSH_WEB_SAVES=portal).
"""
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

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "scripts"))
sys.path.insert(0, os.path.join(HERE, "..", "..", "cmake", "web"))
import finish_page  # noqa: E402
import serve_web  # noqa: E402

WEB_SOURCE = os.path.join(HERE, "..", "..", "src", "web")
PHONE = {"width": 360, "height": 640, "deviceScaleFactor": 2, "mobile": True}
# The phones the page must fit, upright, and one on its side.
PHONE_SHAPES = [
    ("360x640 at DPR 2", PHONE),
    ("390x844 at DPR 3", {"width": 390, "height": 844, "deviceScaleFactor": 3, "mobile": True}),
    ("412x915 at DPR 2.625", {"width": 412, "height": 915, "deviceScaleFactor": 2.625, "mobile": True}),
]
LANDSCAPE = {"width": 844, "height": 390, "deviceScaleFactor": 3, "mobile": True}
WIDE_SCREEN = {"width": 1280, "height": 720, "deviceScaleFactor": 1, "mobile": False}
MOST_PIXELS = 720 * 1280  # the page's starting pixel budget
MINUTE = 60 * 60  # frames of the fixed 60 Hz step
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
    """The page's folder served as scripts/serve_web.py serves it, on a free port or on `port`
    (a new build deployed where the old one was); `refuse_data` makes the content file fail
    to load. Every file the browser asks for is noted, with the host it asked."""

    def __init__(self, folder, port=0):
        outer = self
        self.refuse_data = False
        self.requests = []

        class Handler(serve_web.PageHandler):
            def send_head(self):
                outer.requests.append((self.headers.get("Host", ""), self.path))
                if outer.refuse_data and self.path.split("?")[0].endswith(".data"):
                    self.send_error(503, "unavailable")
                    return None
                return super().send_head()

            def end_headers(self):
                # Only the service worker may keep files: the browser's own cache would hide
                # whether it did.
                self.send_header("Cache-Control", "no-store")
                super().end_headers()

            def log_message(self, *args):
                pass

        self.httpd = serve_web.serve(folder, "127.0.0.1", port, Handler)
        threading.Thread(target=self.httpd.serve_forever, daemon=True).start()
        self.port = self.httpd.server_address[1]
        self.url = "http://127.0.0.1:%d/" % self.port

    def close(self):
        self.httpd.shutdown()
        self.httpd.server_close()


BUZZ_RECORDER = ("window.lanerushBuzzes = [];"
                 "const vibrate = Navigator.prototype.vibrate;"
                 "Navigator.prototype.vibrate = function (p) { window.lanerushBuzzes.push(p);"
                 " return vibrate.call(this, p); };")
# What a portal hears of the game, and the page's requests for full screen.
PORTAL_RECORDER = ("window.portalEvents = [];"
                   "['gameplaystart', 'gameplaystop', 'levelcomplete'].forEach(function (e) {"
                   " window.addEventListener('lanerush:' + e, function () { window.portalEvents.push(e); }); });"
                   "window.fullScreenAsked = 0;"
                   "const requestFullscreen = Element.prototype.requestFullscreen;"
                   "Element.prototype.requestFullscreen = function () { window.fullScreenAsked++;"
                   " return requestFullscreen.apply(this, arguments); };")
# A portal's storage, as its SDK would hand it over before the game has loaded: here the
# page's localStorage, with every save counted.
PORTAL_STORAGE = ("document.addEventListener('DOMContentLoaded', function () {"
                  " window.portalSaves = 0;"
                  " LaneRush.storage = {"
                  "  load: function () { return Promise.resolve(localStorage.getItem('portal-saves')); },"
                  "  save: function (text) { window.portalSaves++; localStorage.setItem('portal-saves', text);"
                  "   return Promise.resolve(); } }; });")
# The loading bar's values as the page shows them, read every few milliseconds.
BAR_RECORDER = ("window.barSeen = [];"
                "setInterval(function () { var b = document.getElementById('bar');"
                " if (b && !window.lanerushReadyAt) window.barSeen.push(Number(b.getAttribute('aria-valuenow'))); }, 20);")
# A phone whose battery is low and not charging: its own battery saver would be on.
LOW_BATTERY = ("Navigator.prototype.getBattery = function () {"
               " return Promise.resolve({charging: false, level: 0.12, addEventListener: function () {}}); };")


class Browser:
    def __init__(self, profile, before_load=None, metrics=PHONE):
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
        self.cdp("Emulation.setDeviceMetricsOverride", **metrics)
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

    def loaded(self, seconds=WAIT):
        """The game's status once it has run its first frame; None if it never does in time."""
        return self.wait(self.status, seconds)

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

    def js(self, script, *args):
        return self.driver.execute_script(script, *args)

    def promise(self, script):
        """The value of a promise made by `script` (a function body returning one)."""
        return self.driver.execute_async_script(
            "var done = arguments[arguments.length - 1];"
            "Promise.resolve((function () {" + script + "})()).then(done, function (e) { done('error: ' + e); });")

    def offline(self, off):
        self.cdp("Network.enable")
        self.cdp("Network.emulateNetworkConditions", offline=off, latency=0, downloadThroughput=-1,
                 uploadThroughput=-1)

    def wasm_memory(self):
        return self.js("return wasmMemory.buffer.byteLength")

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


def bool_check(name, condition, detail=""):
    return bool(check(name, condition, detail))


def frames_stand_still(browser, drawn_frames=5):
    """True when the game ran no step while the page drew `drawn_frames` frames."""
    before = browser.status()
    browser.wait(lambda: browser.status()["drawn"] >= before["drawn"] + drawn_frames, WAIT)
    return browser.status()["frames"] == before["frames"]


def check_portal(browser, server):
    """The portal interface pauses, resumes and mutes, and tells of gameplay."""
    browser.js("LaneRush.resume()")
    check("portal: resume goes on without a tap", browser.wait(lambda: not browser.status()["paused"], WAIT),
          browser.status())
    check("portal: gameplay start was told", browser.wait(
        lambda: "gameplaystart" in browser.js("return window.portalEvents"), WAIT), browser.js("return window.portalEvents"))
    browser.js("LaneRush.pause()")
    check("portal: pause pauses", browser.wait(lambda: browser.status()["paused"] and browser.js("return LaneRush.isPaused()"),
                                               WAIT), browser.status())
    check("portal: no step runs while paused", frames_stand_still(browser), browser.status())
    check("portal: gameplay stop was told", "gameplaystop" in browser.js("return window.portalEvents"),
          browser.js("return window.portalEvents"))
    browser.js("LaneRush.resume()")
    check("portal: resume steps again", browser.wait(lambda: not browser.status()["paused"], WAIT)
          and not frames_stand_still(browser), browser.status())
    if browser.audio() == "none":
        print("skip page: portal mute: the game opened no sound device")
    else:
        browser.js("LaneRush.mute(true)")
        check("portal: mute silences the sound", browser.wait(lambda: browser.audio() == "suspended", WAIT), browser.audio())
        browser.tap(180, 400)  # a player's touch gives sound back, but not over a portal's mute
        browser.frames_pass(10)
        check("portal: a touch does not undo the mute", browser.audio() == "suspended" and browser.js(
            "return LaneRush.isMuted()"), browser.audio())
        browser.js("LaneRush.mute(false)")
        check("portal: unmute gives the sound back", browser.wait(lambda: browser.audio() == "running", WAIT),
              browser.audio())
    hosts = set(browser.js("return performance.getEntriesByType('resource').map(function (e) {"
                           " return new URL(e.name).host; })")) | {host for host, _ in server.requests}
    check("nothing is asked of any host but the page's own", hosts == {"127.0.0.1:%d" % server.port}, hosts)


def check_loading_bar(scratch):
    """On a slow network the bar moves from the first bytes to the last, over all three files,
    never back, and is full when the game starts."""
    browser = Browser(os.path.join(scratch, "slow"), before_load=BAR_RECORDER)
    browser.cdp("Network.enable")
    browser.cdp("Network.emulateNetworkConditions", offline=False, latency=40, downloadThroughput=1_500_000,
                uploadThroughput=500_000)
    browser.open(SERVER_URL[0])
    started = browser.loaded(3 * WAIT)
    seen = browser.js("return window.barSeen")
    final = browser.js("return Number(document.getElementById('bar').getAttribute('aria-valuenow'))")
    browser.close()
    steps = sorted(set(seen))
    check("loading bar: the game starts on a slow network", started)
    check("loading bar: it moves through many values (%d seen)" % len(steps), len(steps) >= 8, steps)
    check("loading bar: it never goes back", all(a <= b for a, b in zip(seen, seen[1:])), seen[:40])
    check("loading bar: full when the game starts", final == 100, final)


def check_portal_saves(portal_dir, scratch):
    """The page built for portals keeps the saves in the storage the portal gives, and nowhere
    else: progress survives a reload through it alone."""
    server = Server(portal_dir)
    profile = os.path.join(scratch, "portal-saves")
    try:
        browser = Browser(profile, before_load=PORTAL_STORAGE)
        browser.open(server.url + "?autoplay")
        won = browser.wait(lambda: (browser.status() or {}).get("level", 0) >= 1, RACE_WAIT, step=0.5)
        check("portal saves: the bot completes the first level", won, browser.status())
        check("portal saves: the saves went to the portal's storage", browser.saves_written() and browser.js(
            "return window.portalSaves") >= 1, browser.js("return window.portalSaves"))
        databases = browser.promise("return indexedDB.databases().then(function (d) {"
                                    " return d.map(function (x) { return x.name; }); });")
        check("portal saves: nothing in the browser's own storage", databases == [], databases)
        browser.open(server.url)
        status = browser.loaded()
        check("portal saves: progress survives a reload", status and status["level"] >= 1, status)
        check("portal saves: console has no errors", not browser.errors(), browser.errors()[:5])
        browser.close()
    finally:
        server.close()


def check_compressed_serving(server, page_dir):
    """The serve script sends the build's gzip copies to a browser that takes them."""
    import urllib.request
    sent = 0
    for name, kind in (("lanerush.wasm", "application/wasm"), ("lanerush.data", None), ("lanerush.js", None),
                       ("", "text/html; charset=utf-8")):
        request = urllib.request.Request(server.url + name, headers={"Accept-Encoding": "gzip, br"})
        with urllib.request.urlopen(request) as response:
            body, encoding, type_ = response.read(), response.headers.get("Content-Encoding"), response.headers.get(
                "Content-Type")
        packed = os.path.getsize(os.path.join(page_dir, (name or "index.html") + ".gz"))
        sent += len(body)
        check("served compressed: %s (%d bytes)" % (name or "the page", len(body)),
              encoding == "gzip" and len(body) == packed and (kind is None or type_ == kind), (encoding, len(body), type_))
    with urllib.request.urlopen(server.url + "lanerush.wasm") as response:
        body = response.read()
    check("served plain to a client without gzip", len(body) == os.path.getsize(os.path.join(page_dir, "lanerush.wasm"))
          and response.headers.get("Content-Encoding") is None, len(body))
    print("info page: script, wasm, data and page sent as %d bytes" % sent)


def check_phone_shapes(scratch):
    """Each phone upright: the canvas fills the screen, draws within the pixel budget at the
    screen's aspect, and a tap on the start button starts. On its side: the turn card, and the
    game waits. On a wide screen: a tap beside the column still reaches the game."""
    passed = []
    for name, metrics in PHONE_SHAPES:
        browser = Browser(os.path.join(scratch, "shape-%d" % len(passed)), metrics=metrics)
        browser.open(SERVER_URL[0])
        status = browser.loaded()
        ok = bool(check("%s: loads" % name, status, status))
        if ok:
            rect = browser.js("var r = document.getElementById('canvas').getBoundingClientRect();"
                              " return [r.left, r.top, r.width, r.height];")
            ok &= bool_check("%s: the canvas fills the screen, no bands" % name,
                        rect == [0, 0, metrics["width"], metrics["height"]], rect)
            w, h, scale = status["width"], status["height"], status["renderScale"]
            dpr = metrics["deviceScaleFactor"]
            full = (round(metrics["width"] * dpr), round(metrics["height"] * dpr))
            ok &= bool_check("%s: the UI drawn at the device pixel ratio (%dx%d)" % (name, w, h),
                             abs(w - full[0]) <= 1 and abs(h - full[1]) <= 1, (status, full))
            ok &= bool_check("%s: the scene at render scale %.2f, within %d pixels" % (name, scale, MOST_PIXELS),
                             0.5 <= scale <= 1 and w * h * scale * scale <= MOST_PIXELS * 1.02, status)
            ok &= bool_check("%s: no turn card upright" % name, not browser.visible_text("turn"), browser.visible_text("turn"))
            on_start = browser.wait(lambda: browser.status()["button"] and browser.status(), WAIT)
            if on_start:
                browser.tap(*on_start["button"])
            ok &= bool_check("%s: a tap on the start button starts" % name, on_start and browser.wait(
                lambda: browser.status()["screen"] != "StartScreen", WAIT), browser.status())
            ok &= bool_check("%s: console has no errors" % name, not browser.errors(), browser.errors()[:5])
        browser.close()
        passed.append((name, ok))

    # A notch and a home bar: the game stays inside the safe area.
    name, metrics = "390x844 with a notch", PHONE_SHAPES[1][1]
    browser = Browser(os.path.join(scratch, "shape-notch"), metrics=metrics)
    browser.cdp("Emulation.setSafeAreaInsetsOverride", insets={"top": 47, "bottom": 34})
    browser.open(SERVER_URL[0])
    on_start = browser.wait(lambda: browser.status() and browser.status()["button"] and browser.status(), WAIT)
    ok = bool(check("%s: loads" % name, on_start, browser.status()))
    if on_start:
        rect = browser.js("var r = document.getElementById('canvas').getBoundingClientRect();"
                          " return [r.left, r.top, r.width, r.height];")
        ok &= bool_check("%s: the canvas keeps clear of the notch and the home bar" % name,
                         rect == [0, 47, metrics["width"], metrics["height"] - 47 - 34], rect)
        browser.tap(*on_start["button"])
        ok &= bool_check("%s: a tap on the start button starts" % name,
                         browser.wait(lambda: browser.status()["screen"] != "StartScreen", WAIT), browser.status())
    browser.close()
    passed.append((name, ok))

    browser = Browser(os.path.join(scratch, "shape-landscape"), metrics=LANDSCAPE)
    browser.open(SERVER_URL[0])
    ok = bool(check("844x390 on its side: loads", browser.loaded(), browser.status()))
    ok &= bool_check("844x390 on its side: the turn card shows", "Turn your phone" in (browser.wait(
        lambda: browser.visible_text("turn"), WAIT) or ""), browser.visible_text("turn"))
    ok &= bool_check("844x390 on its side: the game waits, paused", browser.wait(lambda: browser.status()["paused"], WAIT),
                browser.status())
    browser.cdp("Emulation.setDeviceMetricsOverride", width=390, height=844, deviceScaleFactor=3, mobile=True)
    ok &= bool_check("844x390 turned upright: the card goes", browser.wait(lambda: not browser.visible_text("turn"), WAIT),
                browser.visible_text("turn"))
    browser.tap(195, 422)
    ok &= bool_check("844x390 turned upright: a tap goes on", browser.wait(lambda: not browser.status()["paused"], WAIT),
                browser.status())
    browser.close()
    passed.append(("844x390 landscape", ok))

    browser = Browser(os.path.join(scratch, "shape-wide"), metrics=WIDE_SCREEN)
    browser.open(SERVER_URL[0])
    on_start = browser.wait(lambda: browser.status() and browser.status()["button"] and browser.status(), WAIT)
    ok = bool(check("wide screen: loads", on_start, browser.status()))
    if on_start:
        left = browser.js("return document.getElementById('canvas').getBoundingClientRect().left")
        ok &= bool_check("wide screen: a centred column", left > 100, left)
        browser.tap(*on_start["button"])
        ok &= bool_check("wide screen: the start button is where the status says, beside the column's offset",
                    browser.wait(lambda: browser.status()["screen"] != "StartScreen", WAIT), browser.status())
        presses = browser.status()["presses"]
        browser.tap(20, 360)
        browser.click(WIDE_SCREEN["width"] - 20, 360)
        ok &= bool_check("wide screen: taps and clicks beside the column reach the game",
                    browser.wait(lambda: browser.status()["presses"] >= presses + 2, WAIT), browser.status())
        browser.frames_pass(10)
        ok &= bool_check("wide screen: one press each", browser.status()["presses"] == presses + 2, browser.status())
    browser.close()
    passed.append(("wide screen", ok))
    print("info page: phone shapes: " + ", ".join("%s %s" % (name, "passed" if ok else "FAILED") for name, ok in passed))


def cached_versions(browser):
    return browser.promise("return caches.keys().then(function (names) {"
                           " return names.filter(function (n) { return n.indexOf('lanerush-') === 0; }); });")


def check_offline_and_deploy(page_dir, scratch):
    """Installable; once loaded it starts and plays a whole race with no network; a new build
    deployed is what the next load runs, all of it, and then what starts offline."""
    site = os.path.join(scratch, "site")
    shutil.copytree(page_dir, site)
    server = Server(site)
    profile = os.path.join(scratch, "offline")
    browser = Browser(profile)
    browser.open(server.url)
    first = browser.loaded() and browser.js("return window.lanerushVersion")
    check("offline: the first load runs", first, browser.status())
    controlled = browser.wait(lambda: browser.js("return !!navigator.serviceWorker.controller"), WAIT)
    check("install: a service worker controls the page", controlled)
    check("offline: this version's files are cached", browser.wait(
        lambda: cached_versions(browser) == ["lanerush-" + first], WAIT), cached_versions(browser))
    errors = browser.cdp("Page.getInstallabilityErrors").get("installabilityErrors")
    check("install: the browser finds nothing against installing", errors == [], errors)
    manifest = browser.cdp("Page.getAppManifest")
    parsed = json.loads(manifest.get("data") or "{}")
    check("install: the manifest reads without errors, full screen and portrait",
          manifest.get("errors") == [] and parsed.get("display") == "fullscreen" and parsed.get("orientation") == "portrait",
          manifest.get("errors"))

    server.close()
    browser.offline(True)
    browser.open(server.url + "?autoplay")
    check("offline: the page starts with no network", browser.loaded(), browser.status())
    check("offline: the bot plays a whole race", browser.wait(
        lambda: (browser.status() or {}).get("level", 0) >= 1, RACE_WAIT, step=0.5), browser.status())
    browser.offline(False)

    # A new build where the old one was: the script changed, so every version stamp changes.
    with open(os.path.join(site, "lanerush.js"), "a") as f:
        f.write("\n// the next build\n")
    second = finish_page.finish(site, WEB_SOURCE)
    server = Server(site, port=server.port)
    try:
        browser.open(server.url)
        check("deploy: the next load runs the new build", browser.loaded() and
              browser.js("return window.lanerushVersion") == second, browser.js("return window.lanerushVersion"))
        check("deploy: the old build's cache goes once the new one is whole", browser.wait(
            lambda: cached_versions(browser) == ["lanerush-" + second], WAIT), cached_versions(browser))
    finally:
        server.close()
    browser.offline(True)
    browser.open(server.url)
    check("deploy: offline, the new build starts", browser.loaded() and
          browser.js("return window.lanerushVersion") == second, browser.js("return window.lanerushVersion"))
    browser.close()


def race_figures(browser):
    """The figures of the first level's race once the bot has won it."""
    status = browser.wait(lambda: ((browser.status() or {}).get("level", 0) >= 1 and browser.status()["raceEnd"] > 0
                                   and browser.status()), RACE_WAIT, step=0.5)
    return status or browser.status() or {}


def check_slow_phone(scratch):
    """A phone too slow for its pixels: the page draws fewer of them, and the race keeps real
    time instead of slowing down with the frames."""
    browser = Browser(os.path.join(scratch, "slow-phone"), metrics=PHONE_SHAPES[1][1])
    browser.open(SERVER_URL[0] + "?autoplay")
    browser.loaded()
    browser.cdp("Emulation.setCPUThrottlingRate", rate=8)
    fewer = browser.wait(lambda: browser.status()["pixelBudget"] < MOST_PIXELS and browser.status(), WAIT)
    check("slow phone: frames too slow get fewer pixels", fewer, browser.status())
    start, at = browser.status(), time.monotonic()
    browser.wait(lambda: browser.status()["drawn"] >= start["drawn"] + 30, WAIT)
    end, seconds = browser.status(), time.monotonic() - at
    browser.cdp("Emulation.setCPUThrottlingRate", rate=1)
    browser.close()
    print("info page: slow phone: %.1f frames drawn and %.1f steps a second, the scene at %.0f pixels (render scale "
          "%.2f of %dx%d)" % ((end["drawn"] - start["drawn"]) / seconds, (end["frames"] - start["frames"]) / seconds,
                              end["pixelBudget"], end["renderScale"], end["width"], end["height"]))


def check_battery_saver(scratch):
    """On a low battery the saver starts on: half the frames drawn for the same race. Both
    races draw few pixels, so that even software WebGL can draw every frame without it."""
    figures = []
    for name, before_load in (("saver", LOW_BATTERY), ("full", None)):
        browser = Browser(os.path.join(scratch, name), before_load=before_load)
        browser.open(SERVER_URL[0] + "?autoplay&pixels=40000")
        figures.append(race_figures(browser))
        browser.close()
    saver, full = figures
    check("battery saver: on by default where the battery is low", saver.get("targetFps") == 30, saver)
    check("battery saver: off by default otherwise", full.get("targetFps") == 60, full)
    if not saver.get("raceEnd") or not full.get("raceEnd"):
        check("battery saver: both races finished", False, (saver, full))
        return
    frames = (saver["raceEnd"] - saver["raceStart"], full["raceEnd"] - full["raceStart"])
    check("battery saver: the race is the same, frame for frame (%d and %d frames)" % frames, frames[0] == frames[1],
          frames)
    drawn = (saver["drawn"] / saver["frames"], full["drawn"] / full["frames"])
    print("info page: drawn frames per step: %.2f with the battery saver, %.2f without" % drawn)
    check("battery saver: at most one drawn frame for two steps", drawn[0] <= 0.55, drawn)
    if drawn[1] > 0.8:
        check("battery saver: half the drawn frames", drawn[0] <= 0.6 * drawn[1], drawn)
    else:
        print("skip page: halving: this machine draws too slowly without the saver to see it")


def check_reduced_motion(scratch):
    """The system's "reduce motion" is the game's switch until the player sets it: on where the
    browser asks for less motion, off where it does not, following a change without a reload."""
    browser = Browser(os.path.join(scratch, "reduced-motion"))
    browser.cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "reduce"}])
    browser.open(SERVER_URL[0])
    status = browser.loaded() or {}
    check("reduce motion: on by default where the system asks for less motion", status.get("reduceMotion") is True,
          status)
    browser.cdp("Emulation.setEmulatedMedia", features=[{"name": "prefers-reduced-motion", "value": "no-preference"}])
    check("reduce motion: off once the system no longer asks", browser.wait(
        lambda: (browser.status() or {}).get("reduceMotion") is False, WAIT), browser.status())
    browser.close()


def check_memory(scratch):
    """Five minutes of play take no more memory than one, within 10 %: the wasm heap the
    browser gave the game, and what of it is in use, stay flat."""
    browser = Browser(os.path.join(scratch, "memory"))
    # The bot plays with many steps a drawn frame and few pixels, so that minutes of the game's
    # clock pass in less time; the game runs the same frames as at real time.
    browser.open(SERVER_URL[0] + "?autoplay&warp=30&pixels=40000")
    figures = []
    for minutes in (1, 5):
        status = browser.wait(lambda: (browser.status() or {}).get("frames", 0) >= minutes * MINUTE and browser.status(),
                              minutes * RACE_WAIT, step=0.5)
        figures.append((browser.wasm_memory(), status and status["heapInUse"], status and status["level"]))
    # Each save point's journal is emptied into the store before the saves are handed over.
    saves = browser.js("return FS.readdir('/data').filter(function (n) { return n[0] !== '.'; }).map(function (n) {"
                       " return [n, FS.stat('/data/' + n).size]; })")
    browser.close()
    journal = dict(saves).get("store.sqlite-wal", 0)
    print("info page: the saves' folder after five minutes: %s" % saves)
    check("memory: the store's journal is empty between frames (%d bytes)" % journal,
          "store.sqlite" in dict(saves) and journal == 0, saves)
    (memory_one, used_one, _), (memory_five, used_five, levels) = figures
    print("info page: wasm memory %.1f MB (%.1f MB in use) after a minute of play, %.1f MB (%.1f MB) after five, "
          "%s levels won" % (memory_one / 1e6, (used_one or 0) / 1e6, memory_five / 1e6, (used_five or 0) / 1e6, levels))
    check("memory: five minutes of play reached, racing", used_one and used_five and levels >= 5, figures)
    check("memory: the wasm heap after five minutes within 10 % of after one", memory_five <= 1.1 * memory_one, figures)
    check("memory: the heap in use after five minutes within 10 % of after one",
          used_one and used_five and used_five <= 1.1 * used_one, figures)

# The saves the page keeps in the browser's IndexedDB (IDBFS's database of the mount point): each
# file with its time stamp, mode and a digest of its bytes.
SAVED_FILES = ("return new Promise(function (done) {"
               " var open = indexedDB.open('/data');"
               " open.onerror = function () { done('error: ' + open.error); };"
               " open.onsuccess = function () {"
               "  var db = open.result, files = {};"
               "  if (!db.objectStoreNames.contains('FILE_DATA')) { db.close(); done(files); return; }"
               "  var cursor = db.transaction('FILE_DATA', 'readonly').objectStore('FILE_DATA').openCursor();"
               "  cursor.onsuccess = function () {"
               "   var c = cursor.result;"
               "   if (!c) { db.close(); done(files); return; }"
               "   var v = c.value, sum = 0, bytes = v.contents || [];"
               "   for (var i = 0; i < bytes.length; ++i) sum = (sum * 31 + bytes[i]) >>> 0;"
               "   files[c.key] = [new Date(v.timestamp).getTime(), v.mode, bytes.length, sum];"
               "   c.continue(); }; }; })")

NATIVE = os.environ.get("LANERUSH_NATIVE") or os.path.join(HERE, "..", "..", "build", "lanerush")


def native_sim(scratch, *args):
    """The desktop build's `sim --json` lines for ARGS, in a fresh data folder."""
    import subprocess
    data = tempfile.mkdtemp(dir=scratch)
    out = subprocess.run([NATIVE, "sim", "--json", "--data-dir", data] + list(args), check=True,
                         capture_output=True, text=True).stdout
    return [json.loads(line) for line in out.splitlines() if line.strip()]


def native_refusal(scratch, code):
    """What the desktop build says of a code it will not replay."""
    import subprocess
    done = subprocess.run([NATIVE, "sim", "--code", code, "--data-dir", tempfile.mkdtemp(dir=scratch)],
                          capture_output=True, text=True)
    return done.returncode, done.stderr.strip().split("--code: ", 1)[-1]


def quietly(what):
    """`what()`, or None while the page is between two documents."""
    from selenium.common.exceptions import WebDriverException
    try:
        return what()
    except WebDriverException:
        return None


def sent_over(browser):
    sent = (browser.status() or {}).get("sent") or {}
    return sent.get("result") and sent


def check_sent_races(scratch):
    """A race recorded by the desktop build, opened as the page's link, is the same race in the
    page: its result, place and frames as `sim` gave them, and the player's saves (a level won
    first) are not touched by watching it. A damaged code gives the decoder's message and then
    the player's own game. Racing it runs the same track with the player's saves; its Share
    gives a link that replays the race just run."""
    if not os.access(NATIVE, os.X_OK):
        check("sent races: the desktop build to record them with", False, NATIVE)
        return
    taps = os.path.join(scratch, "sent-taps.txt")
    with open(taps, "w") as f:
        f.write("\n".join(str(n) for n in range(40, 2400, 37)) + "\n")
    recorded = native_sim(scratch, "--races", "6", "--seed", "1234", "--taps", taps)
    first = {}
    for race in recorded:
        first.setdefault(race["result"], race)
    cases = [(name, first[result]) for name, result in (("a finish", "complete"), ("a crash", "crash"))
             if result in first and first[result]["code"]]
    if not check("sent races: sim recorded a finish and a crash with their codes", len(cases) == 2, recorded):
        return

    profile = os.path.join(scratch, "sent")
    browser = Browser(profile)
    browser.open(SERVER_URL[0] + "?autoplay")
    won = race_figures(browser).get("level", 0) >= 1
    check("sent races: the player has won a level first", won and browser.saves_written(), browser.status())
    browser.close()
    browser = Browser(profile)
    browser.open(SERVER_URL[0])
    browser.loaded()
    saves = browser.promise(SAVED_FILES)
    browser.close()
    check("sent races: the player's saves are in IndexedDB", isinstance(saves, dict) and saves, saves)

    for name, race in cases:
        browser = Browser(profile)
        browser.open(SERVER_URL[0] + "#race=" + race["code"])
        over = browser.wait(lambda: sent_over(browser), RACE_WAIT, step=0.5)
        expected = {"result": race["result"], "place": race["place"], "frames": race["frames"]}
        check("sent race, %s: replayed as sim ran it (%s)" % (name, expected),
              over and {k: over.get(k) for k in expected} == expected, (over, expected))
        check("sent race, %s: offers to race it" % name, "Race it" in browser.visible_text("sent"),
              browser.visible_text("sent"))
        check("sent race, %s: console has no errors" % name, not browser.errors(), browser.errors()[:5])
        browser.close()  # leaving the page is a save point too
        browser = Browser(profile)
        browser.open(SERVER_URL[0])
        status = browser.loaded()
        after = browser.promise(SAVED_FILES)
        check("sent race, %s: the player's saves are untouched" % name, after == saves, (saves, after))
        check("sent race, %s: the player's own game afterwards" % name, status and status["level"] >= 1
              and status["sent"] is None, status)
        browser.close()

    # One letter changed (a valid one: only the checksum can tell), and letters no code has.
    code = cases[0][1]["code"]
    damaged = code[:10] + ("A" if code[10] != "A" else "B") + code[11:]
    for name, text in (("a changed letter", damaged), ("letters no code has", "HELLO-WORLD!")):
        status_code, message = native_refusal(scratch, text)
        browser = Browser(profile)
        browser.open(SERVER_URL[0] + "#race=" + text)
        status = browser.loaded()
        notice = browser.wait(lambda: browser.visible_text("notice"), WAIT)
        check("refused link, %s: the decoder's message on screen" % name,
              status_code == 2 and message and notice == message, (notice, message))
        on_start = browser.wait(lambda: browser.status()["screen"] == "StartScreen" and browser.status(), WAIT)
        check("refused link, %s: then the player's own game" % name, on_start and on_start["sent"] is None
              and on_start["level"] >= 1 and not browser.visible_text("sent"), browser.status())
        browser.close()

    check_race_it(profile, cases[0][1]["code"], scratch)


def check_race_it(profile, code, scratch):
    """Race it: the same track on the player's saves, the sent race as its ghost; the race's
    Share gives a link to this page that replays it."""
    browser = Browser(profile)
    browser.open(SERVER_URL[0] + "#race=" + code)
    browser.wait(lambda: browser.status() and browser.visible_text("sent"), WAIT)
    browser.js("document.getElementById('race-it').click()")
    racing = browser.wait(lambda: quietly(lambda: browser.js("return location.search") == "" and browser.status()
                                          and (browser.status()["sent"] or {}).get("mode") == "racing"
                                          and browser.status()), WAIT)
    check("race it: the page starts on the sent race, raced", racing, browser.status())
    check("race it: the address is the page's own again", browser.js("return location.href") == SERVER_URL[0],
          browser.js("return location.href"))
    on_start = browser.wait(lambda: browser.status()["button"] and browser.status(), WAIT)
    if on_start:
        browser.tap(*on_start["button"])
    # A tap now and then, for the tutorial's prompts and the lanes, until the race ends.
    browser.wait(lambda: browser.status()["raceEnd"] > 0 or browser.tap(180, 400), RACE_WAIT, step=1.0)
    ended = browser.wait(lambda: browser.status()["raceEnd"] > 0 and browser.status()["screen"] in (
        "GameOverScreen", "LevelCompleteScreen") and browser.status(), WAIT)
    check("race it: the race is run to its end", ended, browser.status())
    link = ""
    if ended:
        rect = browser.js("var r = document.getElementById('canvas').getBoundingClientRect();"
                          " return [r.left, r.top, r.width, r.height];")
        share = (rect[0] + rect[2] * 0.785, rect[1] + rect[3] * (1 - 0.9575))  # the screens' SHARE
        link = browser.wait(lambda: browser.status()["link"] or browser.tap(*share), WAIT, step=1.0)
        check("race it: Share gives a link to this page with the race's code",
              link and link.startswith(SERVER_URL[0] + "#race="), link)
    result = "crash" if ended and ended["screen"] == "GameOverScreen" else "complete"
    browser.close()
    if link:
        browser = Browser(os.path.join(scratch, "sent-link"))
        browser.open(link)
        over = browser.wait(lambda: sent_over(browser), RACE_WAIT, step=0.5)
        check("race it: its link replays it (%s)" % result, over and over["result"] == result, over)
        browser.close()


SERVER_URL = [""]


def main(page_dir, portal_dir=None):
    server = Server(page_dir)
    SERVER_URL[0] = server.url
    scratch = tempfile.mkdtemp(prefix="lanerush-page-")
    profile = os.path.join(scratch, "profile")
    try:
        # The buzzes the game asks of the browser's motor are kept, to see that the race is felt.
        browser = Browser(profile, before_load=BUZZ_RECORDER + PORTAL_RECORDER)
        browser.open(server.url)
        status = browser.loaded()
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

            # Full screen is asked for on the first tap; leaving it pauses the game.
            check("the first tap asks for full screen", browser.wait(lambda: browser.js("return window.fullScreenAsked") >= 1, WAIT),
                  browser.js("return window.fullScreenAsked"))
            if browser.wait(lambda: browser.js("return !!document.fullscreenElement"), 5):
                browser.js("document.exitFullscreen()")
                check("leaving full screen pauses the game", browser.wait(lambda: browser.status()["paused"], WAIT),
                      browser.status())
            else:
                print("skip page: leaving full screen: this browser did not go full screen")
            check_portal(browser, server)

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
        browser = Browser(profile, before_load=PORTAL_RECORDER)
        browser.open(server.url + "?autoplay")
        won = race_figures(browser).get("level", 0) >= 1
        check("the bot completes the first level in the page", won, browser.status())
        check("portal: the level complete was told", "levelcomplete" in browser.js("return window.portalEvents"),
              browser.js("return window.portalEvents"))
        check("the saves are written back", browser.saves_written())
        browser.open(server.url)
        status = browser.loaded()
        check("progress survives a reload", status and status["level"] >= 1, status)
        errors = browser.errors()
        check("console has no errors while racing and reloading", not errors, errors[:5])
        browser.close()
        browser = Browser(profile)
        browser.open(server.url)
        status = browser.loaded()
        check("progress survives a browser restart", status and status["level"] >= 1, status)
        browser.close()

        # Storage refused (and no vibration): the game plays and says once that progress will
        # not be kept.
        refuse = ("Object.defineProperty(window, 'indexedDB', {get: function () {"
                  " throw new DOMException('storage refused', 'SecurityError'); }});"
                  "delete Navigator.prototype.vibrate;")
        browser = Browser(os.path.join(scratch, "no-storage"), before_load=refuse)
        browser.open(server.url)
        status = browser.loaded()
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
            check("retry loads the game", browser.loaded(), browser.status())
        browser.close()

        check_sent_races(scratch)
        check_compressed_serving(server, page_dir)
        check_loading_bar(scratch)
        check_phone_shapes(scratch)
        check_battery_saver(scratch)
        check_reduced_motion(scratch)
        check_slow_phone(scratch)
        check_offline_and_deploy(page_dir, scratch)
        check_memory(scratch)
        if portal_dir:
            check_portal_saves(portal_dir, scratch)
        else:
            print("skip page: saves through a portal: no portal page given")
    finally:
        server.close()
        shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    main(*sys.argv[1:3])
    sys.exit(1 if FAILURES else 0)
