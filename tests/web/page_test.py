"""The web page in headless Chromium, against the native program.

    page_test.py CHECK BUILD_DIR SOURCE_DIR

CHECK is one of:
  pixels-http   every class, served over HTTP: the canvas after an instant play equals
                `intro --instant --screenshot` of the same text, pixel for pixel
  pixels-file   the same opened from file://, and toDataURL() is that picture too
  link          ?display=cga&instant starts the intro from a link, from file://
  scaling       the canvas is scaled by whole CSS pixels, or to 4:3 with the aspect option
  handover      the handover event's 14 bytes on every class equal the GLX_HANDOVER bytes
                the native program hands to MAIN.GLX, and the promise resolves the same
  schedule      a play on the real clock changes the canvas at the intro's ticks
  picker        the user's K7.ASC through the file picker and dropped on the screen
  user-text     user texts: a missing line end and long lines play as natively; a line
                too long stops with error 15, drawn and said in words
"""

import functools
import http.server
import json
import os
import pathlib
import subprocess
import sys
import tempfile
import threading
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import devtools  # noqa: E402
import png_pixels  # noqa: E402

CLASSES = ["vga", "mcga", "ega", "ega-mono", "cga", "hercules", "mda"]
MS_PER_TICK = 65536 / 1193180 * 1000
PAUSES = [18, 9, 9, 1, 1, 1, 1, 1, 1, 1, 1, 36, 36]

# MAIN.GLX for the native runs: writes the hand-over variable where the test reads it.
HANDOVER_SCRIPT = b'#!/bin/sh\nprintf "%s" "$GLX_HANDOVER" > handover.txt\n'


class Native:
    """The native program's runs, each in a diskette folder of its own."""

    def __init__(self, build, work):
        self.intro = os.path.join(build, "intro")
        self.work = pathlib.Path(work)
        script = self.work / "next.sh"
        script.write_bytes(HANDOVER_SCRIPT)
        script.chmod(0o755)
        self.main_glx = self.work / "MAIN.GLX"
        subprocess.run([os.path.join(build, "glx"), "pack", str(script), "-o", str(self.main_glx)],
                       check=True, capture_output=True)
        self.count = 0
        self.lock = threading.Lock()

    def run(self, display, text):
        """(screenshot PNG bytes, hand-over bytes or None, exit status, first stderr line)."""
        with self.lock:
            self.count += 1
            folder = self.work / ("run%d" % self.count)
        folder.mkdir()
        (folder / "K7.ASC").write_bytes(text)
        (folder / "MAIN.GLX").write_bytes(self.main_glx.read_bytes())
        done = subprocess.run([self.intro, "--instant", "--display", display, "--screenshot",
                               "shot.png"], cwd=folder, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)
        handover = folder / "handover.txt"
        block = bytes.fromhex(handover.read_text().split(":")[1]) if handover.exists() else None
        stderr = done.stderr.decode("latin-1").splitlines()
        return ((folder / "shot.png").read_bytes(), block, done.returncode,
                stderr[0] if stderr else "")


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


class PageTest(unittest.TestCase):
    build = source = None

    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.TemporaryDirectory(prefix="intro-page-test-")
        cls.native = Native(cls.build, cls.tmp.name)
        cls.page_dir = os.path.join(cls.build, "web")
        cls.sample = pathlib.Path(cls.source, "examples", "K7.ASC").read_bytes()
        cls.edge_cases = pathlib.Path(cls.source, "tests", "golden", "k7_edge_cases.asc").read_bytes()
        cls.browser = devtools.Browser()

    @classmethod
    def tearDownClass(cls):
        cls.browser.close()
        cls.tmp.cleanup()

    # --- helpers -------------------------------------------------------------------------

    def serve(self):
        handler = functools.partial(QuietHandler, directory=self.page_dir)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return "http://127.0.0.1:%d/intro.html" % server.server_address[1]

    def file_url(self, query=""):
        return pathlib.Path(self.page_dir, "intro.html").resolve().as_uri() + query

    def open_page(self, url):
        self.browser.open(url)
        self.browser.wait_for("window.intro && intro.end !== null")

    def play(self, display, text=None, instant=True):
        """Plays on the page; the resolved detail (bytes as a list) or the rejection."""
        text_js = "null" if text is None else "new Uint8Array(%s)" % json.dumps(list(text))
        return self.browser.evaluate(
            "intro.play({display: %s, text: %s, instant: %s}).then("
            " d => ({ok: true, detail: Object.assign({}, d, {bytes: Array.from(d.bytes)})}),"
            " e => ({ok: false, detail: e}))"
            % (json.dumps(display), text_js, "true" if instant else "false"))

    def assert_canvas_is(self, png, what):
        width, height, expected = png_pixels.decode(png)
        got_width, got_height, got = self.browser.canvas_rgba()
        self.assertEqual((got_width, got_height), (width, height), what)
        if got != expected:
            first = next(i for i in range(len(got)) if got[i] != expected[i]) // 4
            self.fail("%s: pixel (%d, %d) differs" % (what, first % width, first // width))

    def natives(self, runs):
        with ThreadPoolExecutor(8) as pool:
            return list(pool.map(lambda r: self.native.run(*r), runs))

    def check_every_class(self, url):
        self.open_page(url)
        texts = {"sample": self.sample, "edge cases": self.edge_cases}
        runs = [(display, text) for display in CLASSES for text in texts.values()]
        expected = dict(zip(runs, self.natives(runs)))
        for display in CLASSES:
            for name, text in texts.items():
                outcome = self.play(display, text)
                self.assertTrue(outcome["ok"], outcome)
                self.assert_canvas_is(expected[(display, text)][0], "%s, %s text" % (display, name))

    # --- the checks ----------------------------------------------------------------------

    def test_pixels_http(self):
        self.check_every_class(self.serve())

    def test_pixels_file(self):
        self.check_every_class(self.file_url("?instant"))
        shot = self.native.run("vga", self.sample)[0]
        self.play("vga")
        self.assertEqual(png_pixels.decode(self.browser.canvas_png())[2], png_pixels.decode(shot)[2])

    def test_link(self):
        self.open_page(self.file_url("?display=cga&instant"))
        self.assertEqual(self.browser.evaluate("document.getElementById('display').value"), "cga")
        self.assertEqual(self.browser.evaluate("intro.end.tick"), sum(PAUSES))
        shot, block, _, _ = self.native.run("cga", self.sample)
        self.assert_canvas_is(shot, "cga from the link")
        self.assertEqual(self.browser.evaluate("Array.from(intro.result.bytes)"), list(block))
        shown = self.browser.evaluate("document.getElementById('bytes').textContent")
        self.assertEqual(shown, block.hex())

    def test_scaling(self):
        # The canvas keeps the adapter's own size; CSS scales it by whole pixels to fit the
        # window, or to the monitor's 4:3 with the aspect option.
        self.browser.call("Emulation.setDeviceMetricsOverride", width=1600, height=1100,
                          deviceScaleFactor=1, mobile=False)
        size = "(() => { const c = document.getElementById('screen');" \
               " const r = c.getBoundingClientRect(); return [c.width, c.height, r.width, r.height]; })()"
        self.open_page(self.file_url("?display=cga&instant"))
        self.assertEqual(self.browser.evaluate(size), [640, 200, 1280, 400])
        self.open_page(self.file_url("?display=mda&instant&aspect"))
        self.assertEqual(self.browser.evaluate(size), [720, 350, 720, 540])
        self.browser.evaluate("document.getElementById('aspect').click()")
        self.assertEqual(self.browser.evaluate(size), [720, 350, 1440, 700])

    def test_handover(self):
        self.open_page(self.serve() + "?instant")
        self.browser.evaluate(
            "window.handovers = []; document.addEventListener('handover',"
            " e => handovers.push(Object.assign({}, e.detail, {bytes: Array.from(e.detail.bytes)})))")
        expected = self.natives([(display, self.sample) for display in CLASSES])
        for display, (_, block, status, _) in zip(CLASSES, expected):
            self.assertEqual(status, 0, display)
            outcome = self.play(display)
            self.assertTrue(outcome["ok"], outcome)
            event = self.browser.evaluate("handovers[handovers.length - 1]")
            self.assertEqual(event["bytes"], list(block), display)
            self.assertEqual(event, outcome["detail"], display)
            if display == "vga":
                self.assertEqual(bytes(event["bytes"]).hex(), "8002e00100004041000001004300")
                self.assertEqual([event[k] for k in ("graphicsWidth", "graphicsHeight", "bestMode",
                                                     "adapterBits", "presetA", "presetB")],
                                 [640, 480, 12, 0, 1, 67])
        self.assertEqual(self.browser.evaluate("handovers.length"), len(CLASSES))
        refused = self.browser.evaluate(
            "intro.play({display: 'vga2'}).then(() => 'played', e => e instanceof RangeError)")
        self.assertIs(refused, True)
        self.assertEqual(self.browser.evaluate("handovers.length"), len(CLASSES))

    def test_schedule(self):
        self.open_page(self.serve() + "?instant")
        outcome = self.play("vga", instant=False)
        self.assertTrue(outcome["ok"], outcome)
        frames = self.browser.evaluate("intro.frames")
        end = self.browser.evaluate("intro.end")
        ticks = [f["tick"] for f in frames] + [end["tick"]]
        self.assertEqual(ticks[0], 0)
        self.assertEqual([b - a for a, b in zip(ticks, ticks[1:])], PAUSES)
        # Each screen goes up at its tick on the real clock: never early, and late only by
        # what a loaded machine's timers allow.
        for f in frames + [end]:
            due = f["tick"] * MS_PER_TICK
            self.assertGreaterEqual(f["time"], due - 2, f)
            self.assertLess(f["time"], due + 250, f)

    def test_picker(self):
        # The user's K7.ASC through the page's own controls: the file picker, then a file
        # dropped on the screen, each played on the class chosen.
        self.open_page(self.file_url("?instant"))
        give = ("(bytes, how) => { const data = new DataTransfer();"
                " data.items.add(new File([new Uint8Array(bytes)], 'k7.asc'));"
                " if (how === 'drop') { document.getElementById('stage').dispatchEvent("
                "   new DragEvent('drop', {dataTransfer: data, bubbles: true, cancelable: true})); }"
                " else { const input = document.getElementById('file'); input.files = data.files;"
                "   input.dispatchEvent(new Event('change')); } }")
        self.browser.evaluate("window.give = " + give)
        self.browser.evaluate("document.getElementById('display').value = 'hercules'")
        text = b"picked \x82\x89\r\n" * 9
        shot, block, _, _ = self.native.run("hercules", text)
        self.browser.evaluate("intro.result = null; give(%s, 'pick')" % json.dumps(list(text)))
        self.browser.wait_for("intro.result !== null")
        self.assertEqual(self.browser.evaluate("Array.from(intro.result.bytes)"), list(block))
        self.assert_canvas_is(shot, "picked file on hercules")

        too_long = b"z" * 33000
        _, _, _, report = self.native.run("hercules", too_long)
        self.browser.evaluate("intro.result = null; give(%s, 'drop')" % json.dumps(list(too_long)))
        self.browser.wait_for("intro.result !== null")
        self.assertEqual(self.browser.evaluate("intro.result.number"), 15)
        self.assertIn(report.strip(), self.browser.evaluate("document.getElementById('error').textContent"))

    def test_user_text(self):
        self.open_page(self.serve() + "?instant")
        line = b"x" * 100
        texts = {
            "missing line end": b"\r\n".join(b"line %d" % i for i in range(1, 17)),
            "long lines": b"\r\n".join([line * 2, line * 10, b"short", line * 50]) + b"\r\n",
        }
        for name, text in texts.items():
            shot, block, status, _ = self.native.run("vga", text)
            self.assertEqual(status, 0, name)
            outcome = self.play("vga", text)
            self.assertTrue(outcome["ok"], outcome)
            self.assertEqual(outcome["detail"]["bytes"], list(block), name)
            self.assert_canvas_is(shot, name)

        too_long = b"first line\r\n" + b"y" * 40000 + b"\r\nlast\r\n"
        _, _, status, report = self.native.run("ega", too_long)
        self.assertEqual(status, 1)
        outcome = self.play("ega", too_long)
        self.assertFalse(outcome["ok"])
        self.assertEqual(outcome["detail"], {"number": 15, "line": report})
        words = self.browser.evaluate("document.getElementById('error').textContent")
        self.assertIn(report.strip(), words)
        self.assertIn("K7.ASC", words)
        self.assertFalse(self.browser.evaluate("document.getElementById('error').hidden"))
        # The report stands on the canvas: the cleared screen with the line drawn on it.
        width, height, pixels = self.browser.canvas_rgba()
        self.assertEqual((width, height), (640, 350))
        lit = {i // 4 // width for i in range(0, len(pixels), 4) if pixels[i:i + 3] != b"\0\0\0"}
        self.assertTrue(lit, "the canvas shows no report")


def main():
    check, build, source = sys.argv[1:4]
    PageTest.build, PageTest.source = os.path.abspath(build), os.path.abspath(source)
    suite = unittest.TestSuite([PageTest("test_" + check.replace("-", "_"))])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
