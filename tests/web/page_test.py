"""The web page in headless Chromium, against the native program.

    page_test.py CHECK BUILD_DIR SOURCE_DIR

CHECK is one of:
  pixels-http   every class, served over HTTP: the canvas after an instant play equals
                `intro --instant --screenshot` of the same text, pixel for pixel
  pixels-file   the same opened from file://, and toDataURL() is that picture too
  link          ?display=cga&instant starts the intro from a link, from file://
  layout        the canvas scaled by the largest whole number that fits the window with the
                rest of the page, no scrolling, at 1920 x 1080, 1600 x 1100 and a phone's 390
  aspect        the 4:3 picture and the monitor drawn on the canvas equal --aspect's and
                --monitor's, from play() and from the link
  handover      the handover event's 14 bytes on every class equal the GLX_HANDOVER bytes
                the native program hands to MAIN.GLX, and the promise resolves the same
  schedule      a play on the real clock changes the canvas at the intro's ticks
  picker        the user's K7.ASC through the file picker and dropped on the screen
  user-text     user texts: a missing line end and long lines play as natively; a line
                too long stops with error 15, drawn and said in words
  api           a play() before or at load overrides the page's own start; wrong types
                reject with TypeError and leave the play in progress alone; class names in
                any case; a text too large for memory stops with error 7
  a11y          the accessibility tree: the canvas named, each of the screen's lines once,
                in reading order, updated as the screen changes, one announcement at the end
  embed         a parent page on another 127.0.0.1 port framing the page gets the hand-over
                and the error by postMessage
  element       a page of its own using <diskette-intro> from intro.js: events, and the
                canvas equals --screenshot, --aspect and --monitor
  attributes    elements whose display or monitor attribute play() would refuse as an
                option (unknown, or empty) fire an error event each and play nothing; an
                element removed while it plays stops, and never hands over
  install       served, the page is installable and its service worker keeps it offline
  crisp         on phones, a laptop and a desktop screen every canvas pixel is a whole
                number of device pixels, drawn pixelated; too narrow, it shrinks and a tap
                shows it 1:1
  calm          with reduced motion the intro stands finished at once, with a button that
                plays the animation; ?instant=false and ?aspect=0 read as off
  pictures      toPng() and toGif() give `intro --screenshot` and `--gif` of the same text
                and options, pixel for pixel, frame for frame, delay for delay; the PNG
                deflated by the browser within 15 % of the program's size
  noscript      with scripts off the page shows the finished VGA screen and its words
  memory        a typed array is read by its own byte length; after a large text the page
                holds no more memory than before it
"""

import base64
import functools
import http.server
import json
import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest
from concurrent.futures import ThreadPoolExecutor

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import devtools  # noqa: E402
import png_pixels  # noqa: E402

try:
    from PIL import Image, ImageSequence
except ImportError:  # the GIF check says so; the others need no PIL
    Image = None

CLASSES = ["vga", "mcga", "ega", "ega-mono", "cga", "hercules", "mda"]
MS_PER_TICK = 65536 / 1193180 * 1000
# One native --instant run with a screenshot takes well under a second when idle; the limit
# is for a machine whose every core is busy, stretched by the build's scale.
NATIVE_RUN_LIMIT = 60 * devtools.wait_scale()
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

    def run(self, display, text, *options, gif=False):
        """(screenshot PNG bytes, hand-over bytes or None, exit status, the report line),
        and the GIF's bytes after them when asked for; no text: no K7.ASC."""
        with self.lock:
            self.count += 1
            folder = self.work / ("run%d" % self.count)
        folder.mkdir()
        if text is not None:
            (folder / "K7.ASC").write_bytes(text)
        (folder / "MAIN.GLX").write_bytes(self.main_glx.read_bytes())
        movie = ["--gif", "movie.gif"] if gif else []
        done = subprocess.run([self.intro, "--instant", "--display", display, "--screenshot",
                               "shot.png", *movie, *options], cwd=folder, stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=NATIVE_RUN_LIMIT)
        handover = folder / "handover.txt"
        block = bytes.fromhex(handover.read_text().split(":")[1]) if handover.exists() else None
        stderr = done.stderr.decode("latin-1").splitlines()
        # Every line on standard error begins with the program's name; the report line the
        # page shows is what follows it.
        report = stderr[0].removeprefix("intro: ") if stderr else ""
        outcome = ((folder / "shot.png").read_bytes(), block, done.returncode, report)
        return outcome + ((folder / "movie.gif").read_bytes(),) if gif else outcome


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

    def serve(self, folder=None, page="intro.html"):
        """The folder (the page's) served on a port of 127.0.0.1 of its own for this test;
        the URL of the page in it and the server."""
        handler = functools.partial(QuietHandler, directory=folder or self.page_dir)
        server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
        threading.Thread(target=server.serve_forever, daemon=True).start()
        self.addCleanup(server.server_close)
        self.addCleanup(server.shutdown)
        return "http://127.0.0.1:%d/%s" % (server.server_address[1], page)

    def own_folder(self, files):
        """A folder of the test's own with these {name: text} files."""
        folder = pathlib.Path(tempfile.mkdtemp(dir=self.tmp.name))
        for name, text in files.items():
            (folder / name).write_text(text)
        return str(folder)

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

    def assert_canvas_is(self, png, what, canvas="document.querySelector('diskette-intro').canvas"):
        width, height, expected = png_pixels.decode(png)
        got_width, got_height, got = self.browser.canvas_rgba(canvas)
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
        # A link to a class there is none of plays nothing and says so.
        self.browser.open(self.file_url("?display=cga2&instant"))
        self.browser.evaluate("document.querySelector('diskette-intro').ownStart")
        self.assertIn('"cga2"', self.browser.evaluate("document.getElementById('status').textContent"))
        self.assertEqual(self.browser.evaluate("intro.frames.length"), 0)

    def window(self, width, height):
        self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                          deviceScaleFactor=1, mobile=False)

    def layout(self):
        """The canvas's own size and its rectangle on the page, and the page's scroll size."""
        return self.browser.evaluate(
            "(() => { const c = document.querySelector('diskette-intro').canvas;"
            " const r = c.getBoundingClientRect(); const d = document.documentElement;"
            " const controls = Array.from(document.querySelectorAll('#controls > *'),"
            "   e => e.getBoundingClientRect().right);"
            " return {own: [c.width, c.height], shown: [r.width, r.height], left: r.left,"
            "   scroll: [d.scrollWidth, d.scrollHeight], window: [innerWidth, innerHeight],"
            "   controlsRight: Math.max(...controls)}; })()")

    def test_layout(self):
        # The canvas keeps the adapter's picture as its own size; the page shows it at the
        # largest whole number of pixels that fits the window with the page around it, and
        # nothing scrolls.
        cases = [
            ((1920, 1080), "?instant", [720, 400], [1440, 800]),
            ((1024, 768), "?display=ega&instant", [640, 350], [640, 350]),
            ((1600, 1100), "?display=cga&instant", [640, 200], [1280, 400]),
            ((1600, 1100), "?display=mda&instant&aspect", [720, 540], [720, 540]),
        ]
        for (width, height), query, own, shown in cases:
            with self.subTest(window=(width, height), query=query):
                self.window(width, height)
                self.open_page(self.file_url(query))
                got = self.layout()
                self.assertEqual(got["own"], own)
                self.assertEqual(got["shown"], shown)
                self.assertLessEqual(got["scroll"][0], width)
                self.assertLessEqual(got["scroll"][1], height)
        # The aspect box draws the adapter's own rows again, and the fit follows.
        self.browser.evaluate("document.getElementById('aspect').click()")
        got = self.layout()
        self.assertEqual((got["own"], got["shown"]), ([720, 350], [1440, 700]))

        # A phone: even one pixel a pixel is too wide, so the canvas shrinks to the width,
        # keeping its proportions, and the controls wrap; nothing scrolls sideways.
        self.window(390, 844)
        self.open_page(self.file_url("?instant"))
        got = self.layout()
        self.assertEqual(got["own"], [720, 400])
        self.assertEqual(got["scroll"][0], 390)
        self.assertGreaterEqual(got["left"], 0)
        self.assertLessEqual(got["left"] + got["shown"][0], 390)
        self.assertGreater(got["shown"][0], 300)
        self.assertAlmostEqual(got["shown"][1] / got["shown"][0], 400 / 720, delta=0.01)
        self.assertLessEqual(got["controlsRight"], 390)

    def test_aspect(self):
        self.open_page(self.serve() + "?instant")
        cases = [("vga", ["--aspect"], "{aspect: true}"),
                 ("cga", ["--aspect"], "{aspect: true}"),
                 ("hercules", ["--monitor", "amber"], "{monitor: 'amber', aspect: false}"),
                 ("ega-mono", ["--monitor", "white", "--aspect"], "{monitor: 'WHITE', aspect: true}")]
        expected = self.natives([(display, self.sample, *options) for display, options, _ in cases])
        for (display, options, given), (shot, _, status, _) in zip(cases, expected):
            self.assertEqual(status, 0)
            outcome = self.browser.evaluate(
                "intro.play(Object.assign({display: %s, instant: true}, %s)).then(() => 'played')"
                % (json.dumps(display), given))
            self.assertEqual(outcome, "played")
            self.assert_canvas_is(shot, "%s %s" % (display, " ".join(options)))
        # The link does the same, and the controls follow it.
        self.open_page(self.file_url("?display=mda&instant&aspect&monitor=amber"))
        shot = self.native.run("mda", self.sample, "--aspect", "--monitor", "amber")[0]
        self.assert_canvas_is(shot, "mda from the link")
        self.assertEqual(self.browser.evaluate(
            "[document.getElementById('aspect').checked, document.getElementById('monitor').value]"),
            [True, "amber"])
        # The controls redraw the screen shown at once: first the monitor, then the stretch.
        change = ("(() => { const input = document.getElementById(%s); input.%s = %s;"
                  " input.dispatchEvent(new Event('change')); return true; })()")
        white_stretched, white = self.natives([("mda", self.sample, "--aspect", "--monitor", "white"),
                                               ("mda", self.sample, "--monitor", "white")])
        self.browser.evaluate(change % ("'monitor'", "value", "'white'"))
        self.assert_canvas_is(white_stretched[0], "mda after the monitor control chose white")
        self.browser.evaluate(change % ("'aspect'", "checked", "false"))
        self.assert_canvas_is(white[0], "mda after the aspect control was turned off")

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
        # Each screen goes up at its tick on the real clock, never early, in order. How late
        # a loaded machine's timers make it is a figure of the benchmarks (bench/web_bench.py).
        times = [f["time"] for f in frames + [end]]
        self.assertEqual(times, sorted(times))
        for f in frames + [end]:
            self.assertGreaterEqual(f["time"], f["tick"] * MS_PER_TICK - 2, f)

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
        # The report stays on the canvas: the cleared screen with the line drawn on it.
        width, height, pixels = self.browser.canvas_rgba()
        self.assertEqual((width, height), (640, 350))
        lit = {i // 4 // width for i in range(0, len(pixels), 4) if pixels[i:i + 3] != b"\0\0\0"}
        self.assertTrue(lit, "the canvas shows no report")

    # --- the API ---------------------------------------------------------------------------

    def test_api(self):
        cga = self.native.run("cga", self.sample)[1]
        # A play() asked for before or at load comes first: the page's own start (a real-clock
        # play on the VGA) never comes, so one hand-over, CGA's, and CGA's canvas stay.
        for moment in ("DOMContentLoaded", "load"):
            with self.subTest(moment=moment):
                script = self.browser.call("Page.addScriptToEvaluateOnNewDocument", source=(
                    "window.seen = []; document.addEventListener('handover',"
                    " e => seen.push(Array.from(e.detail.bytes)));"
                    " window.addEventListener(%s, () => { window.asked ="
                    " intro.play({display: 'cga', instant: true}).then(d => Array.from(d.bytes)); });"
                    % json.dumps(moment)))["identifier"]
                self.browser.open(self.file_url())
                self.browser.call("Page.removeScriptToEvaluateOnNewDocument", identifier=script)
                self.assertEqual(self.browser.wait_for("window.asked"), list(cga))
                self.browser.evaluate("document.querySelector('diskette-intro').ownStart")
                self.assertEqual(self.browser.evaluate("seen"), [list(cga)])
                self.assertEqual(self.layout()["own"], [640, 200])
                self.assertEqual(self.browser.evaluate("Array.from(intro.result.bytes)"), list(cga))

        # Wrong types reject with a TypeError before the play in progress is touched.
        self.open_page(self.file_url("?instant"))
        self.browser.evaluate(
            "window.first = intro.play({display: 'ega', instant: false}).then(() => 'handed over',"
            " e => e.stopped ? 'stopped' : 'failed'); 0")
        wrong = ["{text: 'Hallo\\r\\n'}", "{text: 5}", "{text: [72, 105]}", "{instant: 'false'}",
                 "{instant: 1}", "{aspect: 'yes'}", "{display: 5}", "{monitor: true}", "'vga'"]
        for options in wrong:
            with self.subTest(options=options):
                self.assertEqual(self.browser.evaluate(
                    "intro.play(%s).then(() => 'played', e => e instanceof TypeError ? 'TypeError' : String(e))"
                    % options), "TypeError")
        self.assertIsNone(self.browser.evaluate("intro.end"))
        self.assertEqual(self.browser.evaluate("first"), "handed over")
        self.assertEqual(self.browser.evaluate("intro.frames.length"), len(PAUSES))

        # Unknown names reject with a RangeError, again before the play in progress is
        # touched; a new play stops the one in progress, whose promise rejects as stopped,
        # and the canvas and the end are the new play's.
        self.browser.evaluate(
            "window.second = intro.play({display: 'cga', instant: false}).then(() => 'handed over',"
            " e => e); 0")
        self.browser.wait_for("intro.frames.length >= 1")
        for options in ["{display: 'vga2'}", "{monitor: 'blue'}", "{display: 'cga', monitor: 'red'}"]:
            with self.subTest(options=options):
                self.assertEqual(self.browser.evaluate(
                    "intro.play(%s).then(() => 'played', e => e instanceof RangeError ? 'RangeError' : String(e))"
                    % options), "RangeError")
        self.assertIsNone(self.browser.evaluate("intro.end"))
        self.assertEqual(self.browser.evaluate("Promise.race([second, Promise.resolve('playing')])"),
                         "playing")
        shot, block, _, _ = self.native.run("mda", self.sample, "--monitor", "white")
        outcome = self.browser.evaluate(
            "intro.play({display: 'mda', monitor: 'white', instant: true}).then(d => Array.from(d.bytes))")
        self.assertEqual(outcome, list(block))
        self.assertEqual(self.browser.evaluate("second"), {"number": 0, "line": "", "stopped": True})
        self.assertIsNotNone(self.browser.evaluate("intro.end"))
        self.assert_canvas_is(shot, "MDA, white, after it stopped a CGA play")

        # Names in any case, as on the command line; an ArrayBuffer is a text too.
        text = b"in een buffer\r\n" * 3
        shot, block, _, _ = self.native.run("mda", text, "--monitor", "amber")
        outcome = self.browser.evaluate(
            "intro.play({display: 'MDA', monitor: 'Amber', instant: true, text: new Uint8Array(%s).buffer})"
            ".then(d => Array.from(d.bytes))" % json.dumps(list(text)))
        self.assertEqual(outcome, list(block))
        self.assert_canvas_is(shot, "MDA, amber, an ArrayBuffer")
        # An array made in another frame of the same origin (a framing page's) is a text too.
        outcome = self.browser.evaluate(
            "(() => { const other = document.body.appendChild(document.createElement('iframe'));"
            " const text = new other.contentWindow.Uint8Array(%s);"
            " return intro.play({display: 'mda', monitor: 'amber', instant: true, text: text}); })()"
            ".then(d => Array.from(d.bytes))" % json.dumps(list(text)))
        self.assertEqual(outcome, list(block))
        self.assert_canvas_is(shot, "a Uint8Array of another frame")

        # A text the browser's memory cannot take stops with the run-time's out-of-memory
        # error where K7.ASC is opened (where a missing one stops), said on the page.
        missing = self.native.run("vga", None)[3]
        outcome = self.browser.evaluate(
            "intro.play({instant: true, text: new Uint8Array(2 ** 31)}).then(() => 'played', e => e)")
        self.assertEqual(outcome["number"], 7, outcome)
        self.assertEqual(outcome["line"], missing.replace("Error 53", "Error 7"))
        words = self.browser.evaluate("document.getElementById('error').textContent")
        self.assertIn(outcome["line"].strip(), words)
        self.assertIn("out of memory", words.lower())

    # --- accessibility ---------------------------------------------------------------------

    def ax_nodes(self):
        self.browser.call("Accessibility.enable")
        nodes = self.browser.call("Accessibility.getFullAXTree")["nodes"]
        return [n for n in nodes if not n.get("ignored") and n.get("role", {}).get("value") != "InlineTextBox"]

    @staticmethod
    def named(nodes, name):
        return [i for i, n in enumerate(nodes) if n.get("name", {}).get("value") == name]

    def test_a11y(self):
        self.window(1280, 900)
        self.open_page(self.file_url("?instant"))
        # A real-clock play: the first screen says only its title and footer; the copy grows
        # with the screen.
        self.browser.evaluate("window.done = intro.play({display: 'vga', instant: false}); 0")
        self.browser.wait_for("intro.frames.length >= 1")
        words = "Array.from(document.querySelector('diskette-intro').shadowRoot" \
                ".querySelector('[part=words]').children, p => p.textContent)"
        first = self.browser.evaluate(words)
        self.assertEqual(first[0], "QUENTAVOLDE Voorjaar 1992")
        self.assertEqual(len(first), 2, first)
        self.browser.evaluate("done")

        nodes = self.ax_nodes()
        canvas = [n for n in nodes if n.get("role", {}).get("value") == "image"]
        self.assertEqual(len(canvas), 1)
        self.assertIn("screen", canvas[0]["name"]["value"])
        self.assertIn("VGA", canvas[0]["name"]["value"])
        # Each line of the finished screen once, in reading order: the title bar, the text,
        # the maker's notice, the warning, the footer.
        # The sixteen lines of the sample whole, also those the warning covers.
        lines = ["QUENTAVOLDE Voorjaar 1992"] + self.sample_lines() + [
            "Een uitgave van Quentavolde", "Op deze diskette rust het", "overtreders vervolgen!"]
        self.assertEqual(len(lines), 20)
        places = []
        for line in lines:
            found = self.named(nodes, line)
            self.assertEqual(len(found), 1, "%r in the tree %d times" % (line, len(found)))
            places.append(found[0])
        footer = [i for i, n in enumerate(nodes)
                  if n.get("name", {}).get("value", "").startswith("Deze diskette is gecontroleerd:")]
        self.assertEqual(len(footer), 1)
        self.assertEqual(places + footer, sorted(places + footer))
        # No part of the copy is a live region; the one announcement is the end's.
        live = self.browser.evaluate(
            "Array.from(document.querySelector('diskette-intro').shadowRoot.querySelectorAll("
            "'[aria-live], [role=status], [role=alert]'), e => e.textContent)"
            ".concat(Array.from(document.querySelectorAll('[aria-live], [role=status], [role=alert]'),"
            " e => e.textContent))")
        self.assertEqual(live, ["The intro has ended and handed over to the next program."])
        self.assertEqual(len(self.named(nodes, live[0])), 1)
        # The end is said once in the whole tree, in the element's words only.
        ended = [n["name"]["value"] for n in nodes if "ended" in n.get("name", {}).get("value", "")]
        self.assertEqual(ended, live)

    def sample_lines(self):
        """The sample's sixteen lines as a reader hears them: runs of blanks as one space."""
        text = self.sample.decode("cp437").split("\r\n")[:16]
        return [" ".join(line.split()) for line in text]

    # --- embedding -------------------------------------------------------------------------

    def frame_context(self):
        """The execution context of the framed page, over the same DevTools session."""
        main = self.browser.call("Page.getFrameTree")["frameTree"]["frame"]["id"]
        for event in self.browser.events:
            if event.get("method") == "Runtime.executionContextCreated":
                context = event["params"]["context"]
                aux = context.get("auxData", {})
                if aux.get("frameId") != main and aux.get("isDefault") and \
                        context["origin"].startswith("http://127.0.0.1"):
                    return context["id"]
        return None

    def test_embed(self):
        framed = self.serve() + "?instant"
        parent = self.serve(self.own_folder({"parent.html": (
            "<!doctype html><title>parent</title><script>window.messages = [];"
            " addEventListener('message', e => messages.push({origin: e.origin, data: e.data}));</script>"
            "<iframe src=%s width=800 height=700></iframe>" % json.dumps(framed))}), "parent.html")
        self.assertNotEqual(parent.split("/")[2], framed.split("/")[2])
        block = self.native.run("vga", self.sample)[1]
        self.browser.open(parent)
        self.browser.wait_for("messages.length >= 1")
        message = self.browser.evaluate("messages[0]")
        self.assertEqual(message["origin"], "http://" + framed.split("/")[2])
        self.assertEqual(message["data"], {
            "type": "handover", "bytes": list(block),
            "fields": {"graphicsWidth": 640, "graphicsHeight": 480, "bestMode": 12,
                       "adapterBits": 0, "presetA": 1, "presetB": 67}})

        # An error ends a play in the frame: the parent hears its number and report line.
        too_long = b"first line\r\n" + b"y" * 40000 + b"\r\n"
        report = self.native.run("ega", too_long)[3]
        context = None
        deadline = time.monotonic() + self.browser.timeout
        while context is None:
            self.assertLess(time.monotonic(), deadline, "the framed page's context never showed")
            self.browser.evaluate("messages.length")  # takes in the events that came meanwhile
            context = self.frame_context()
        self.browser.call("Runtime.evaluate", contextId=context, awaitPromise=True,
                          expression="intro.play({display: 'ega', instant: true,"
                                     " text: new Uint8Array(%s)}).catch(() => 0)" % json.dumps(list(too_long)))
        self.browser.wait_for("messages.length >= 2")
        self.assertEqual(self.browser.evaluate("messages[1].data"),
                         {"type": "error", "number": 15, "line": report})

    def test_element(self):
        folder = self.own_folder({"own.html": (
            "<!doctype html><title>own</title>"
            "<script type=module>import { DisketteIntro } from './intro.js';"
            " window.defined = customElements.get('diskette-intro') === DisketteIntro;</script>"
            "<diskette-intro display=EGA instant></diskette-intro>"
            "<script>window.events = []; const el = document.querySelector('diskette-intro');"
            " for (const type of ['handover', 'error']) el.addEventListener(type,"
            "   e => events.push({type, detail: type === 'error' ? e.detail"
            "     : Object.assign({}, e.detail, {bytes: Array.from(e.detail.bytes)})}));</script>"
            # A second element inside another element's shadow root: its hand-over still
            # reaches the document, retargeted to that host, as the first one's bubbles to it.
            "<div id=host></div><script>document.getElementById('host').attachShadow({mode: 'open'})"
            "  .innerHTML = '<diskette-intro instant></diskette-intro>'; window.outside = [];"
            " document.addEventListener('handover', e => outside.push(e.target.id || e.target.localName));"
            "</script>")})
        shutil.copy(os.path.join(self.page_dir, "intro.js"), folder)
        self.browser.open(self.serve(folder, "own.html"))
        self.browser.wait_for("events.length >= 1")
        self.browser.wait_for(
            "document.getElementById('host').shadowRoot.querySelector('diskette-intro').result !== null")
        self.assertEqual(sorted(set(self.browser.evaluate("outside"))), ["diskette-intro", "host"])
        self.assertTrue(self.browser.evaluate("defined"))
        canvas = "document.querySelector('diskette-intro').shadowRoot.querySelector('canvas')"
        self.assertTrue(self.browser.evaluate("%s === document.querySelector('diskette-intro').canvas" % canvas))
        shot, block, _, _ = self.native.run("ega", self.sample)
        event = self.browser.evaluate("events[0]")
        self.assertEqual((event["type"], event["detail"]["bytes"]), ("handover", list(block)))
        self.assert_canvas_is(shot, "the element on ega", canvas)

        cases = [("{aspect: true}", ("ega", "--aspect")),
                 ("{display: 'hercules', monitor: 'amber', aspect: false}", ("hercules", "--monitor", "amber"))]
        for options, (display, *native) in cases:
            before = self.browser.evaluate("events.length")
            self.browser.evaluate("document.querySelector('diskette-intro').play(%s)" % options)
            self.assertEqual(self.browser.evaluate("events.map(e => e.type)")[before:], ["handover"])
            self.assert_canvas_is(self.native.run(display, self.sample, *native)[0], options, canvas)

        too_long = b"z" * 33000
        report = self.native.run("ega", too_long)[3]
        self.browser.evaluate("document.querySelector('diskette-intro').play({text: new Uint8Array(%s)})"
                              ".catch(() => 0)" % json.dumps(list(too_long)))
        event = self.browser.evaluate("events[events.length - 1]")
        self.assertEqual(event["type"], "error")
        self.assertEqual((event["detail"]["number"], event["detail"]["line"]), (15, report))

    def test_attributes(self):
        wrong = [("display", "vga2"), ("monitor", "blue"), ("display", ""), ("monitor", "")]
        elements = "".join('<diskette-intro id=wrong%d %s="%s" instant></diskette-intro>' % (i, name, value)
                           for i, (name, value) in enumerate(wrong))
        folder = self.own_folder({"own.html": (
            "<!doctype html><title>attributes</title>"
            "<script>window.events = []; document.addEventListener('error', e => events.push("
            "  {id: e.target.id, type: 'error', detail: e.detail}), true);"
            " document.addEventListener('handover', e => events.push({id: e.target.id, type: 'handover'}));"
            "</script>"
            + elements +
            "<diskette-intro id=right display=CGA monitor=Amber instant></diskette-intro>"
            # Two real-clock plays: the first removed once it has drawn, the second kept.
            "<diskette-intro id=removed display=ega></diskette-intro>"
            "<diskette-intro id=kept display=ega></diskette-intro>"
            "<script type=module src=intro.js></script>")})
        shutil.copy(os.path.join(self.page_dir, "intro.js"), folder)
        self.browser.open(self.serve(folder, "own.html"))
        self.browser.wait_for("events.some(e => e.id === 'right')")
        self.browser.wait_for("events.filter(e => e.id.startsWith('wrong')).length >= %d" % len(wrong))
        events = self.browser.evaluate("events.filter(e => e.id.startsWith('wrong') || e.id === 'right')")
        for i, (name, value) in enumerate(wrong):
            with self.subTest(attribute=name, value=value):
                mine = [e for e in events if e["id"] == "wrong%d" % i]
                self.assertEqual([e["type"] for e in mine], ["error"])
                self.assertEqual(mine[0]["detail"]["attribute"], name)
                self.assertEqual(mine[0]["detail"]["number"], 0)
                self.assertIn('"%s"' % value, mine[0]["detail"]["text"])
                # Nothing played: no screen drawn, and the page learns why in words.
                self.assertEqual(self.browser.evaluate("document.getElementById('wrong%d').frames.length" % i), 0)
                self.assertIn("cannot start", self.browser.evaluate(
                    "document.getElementById('wrong%d').announcer.textContent" % i))
                # play() refuses the same value given as an option.
                self.assertEqual(self.browser.evaluate(
                    "document.getElementById('wrong%d').play({%s: %s}).then(() => 'played',"
                    " e => e instanceof RangeError ? 'RangeError' : String(e))"
                    % (i, name, json.dumps(value))), "RangeError")
        self.assertEqual([e["type"] for e in events if e["id"] == "right"], ["handover"])

        self.browser.evaluate(
            "(() => { window.removedEl = document.getElementById('removed');"
            " window.removedPlay = removedEl.play({display: 'ega', instant: false})"
            "   .then(() => 'handed over', e => e); })()")
        self.browser.evaluate("document.getElementById('kept').play({display: 'ega', instant: false}); 0")
        self.browser.wait_for("removedEl.frames.length >= 1")
        self.browser.evaluate("removedEl.remove()")
        self.assertEqual(self.browser.evaluate("removedPlay"), {"number": 0, "line": "", "stopped": True})
        drawn = self.browser.evaluate("removedEl.frames.length")
        # The kept element, started after it, hands over: by then the removed one would have.
        self.browser.wait_for("events.some(e => e.id === 'kept' && e.type === 'handover')")
        self.assertEqual([e["type"] for e in self.browser.evaluate("events") if e["id"] == "removed"], [])
        self.assertEqual(self.browser.evaluate("[removedEl.frames.length, removedEl.end, removedEl.playing]"),
                         [drawn, None, None])

    # --- installing ------------------------------------------------------------------------

    def test_install(self):
        served = self.serve()
        self.browser.open(served + "?instant")
        self.browser.wait_for("!!document.querySelector('link[rel=manifest]')")
        manifest = {}
        deadline = time.monotonic() + self.browser.timeout
        while not manifest.get("data"):
            self.assertLess(time.monotonic(), deadline, "the browser never read the manifest")
            manifest = self.browser.call("Page.getAppManifest")
        self.assertEqual(self.browser.call("Page.getInstallabilityErrors")["installabilityErrors"], [])
        self.assertEqual(manifest["errors"], [])
        icons = json.loads(manifest["data"])["icons"]
        self.assertEqual([icon["sizes"] for icon in icons], ["192x192", "512x512"])
        # The icon is the finished screen: the VGA's blue title bar band and more colours
        # than a blank square.
        width, height, rgba = png_pixels.decode(base64.b64decode(icons[1]["src"].split(",", 1)[1]))
        self.assertEqual((width, height), (512, 512))
        self.assertGreater(len({rgba[i:i + 3] for i in range(0, len(rgba), 4)}), 8)

        # The service worker keeps the page: with the server gone it still loads and plays.
        self.assertTrue(self.browser.evaluate(
            "navigator.serviceWorker.ready.then(r => r.active.scriptURL.endsWith('/intro-sw.js'))"))
        self.browser.wait_for("caches.has('diskette-intro-v1').then(has => has &&"
                              " caches.open('diskette-intro-v1')).then(c => c && c.match('intro.html')).then(r => !!r)")
        self.doCleanups()
        self.browser.open(served + "?instant&display=cga")
        self.browser.wait_for("window.intro && intro.end !== null")
        self.assertEqual(self.layout()["own"], [640, 200])

    # --- crisp, calm, without scripts --------------------------------------------------------

    def device(self, width, height, ratio, mobile):
        self.browser.call("Emulation.setDeviceMetricsOverride", width=width, height=height,
                          deviceScaleFactor=ratio, mobile=mobile)

    def canvas_on_screen(self):
        return self.browser.evaluate(
            "(() => { const c = document.querySelector('diskette-intro').canvas;"
            " const r = c.getBoundingClientRect();"
            " return {own: [c.width, c.height], shown: [r.width, r.height], left: r.left, top: r.top,"
            "   ratio: devicePixelRatio, rendering: getComputedStyle(c).imageRendering,"
            "   zoom: !document.getElementById('zoom').hidden,"
            "   scroll: document.documentElement.scrollWidth}; })()")

    def assert_whole_device_pixels(self, got, what):
        # Layout keeps sizes in 1/64 CSS pixel: over the whole canvas that is less than a
        # device pixel, which is what "whole" is measured against.
        for own, shown in zip(got["own"], got["shown"]):
            device = shown * got["ratio"]
            per_pixel = round(device / own)
            self.assertGreaterEqual(per_pixel, 1, what)
            self.assertLess(abs(device - per_pixel * own), 1, "%s: %r" % (what, got))
        self.assertEqual(got["rendering"], "pixelated", what)

    def test_crisp(self):
        screens = [((390, 844), 2, True), ((412, 915), 2.625, True), ((1366, 768), 1.25, False),
                   ((1920, 1080), 1.5, False)]
        for (width, height), ratio, mobile in screens:
            for query in ("?instant", "?instant&display=ega&aspect"):
                with self.subTest(screen=(width, height, ratio), query=query):
                    self.device(width, height, ratio, mobile)
                    self.open_page(self.file_url(query))
                    got = self.canvas_on_screen()
                    self.assert_whole_device_pixels(got, "%dx%d@%s %s" % (width, height, ratio, query))
                    self.assertLessEqual(got["scroll"], width)
                    self.assertFalse(got["zoom"])
        # The largest whole number that fits: at 1920 x 1080 @1.5 the VGA's 400 rows take
        # three device pixels each (four would be 1600 of the 1620 down, with no room left
        # for the rest of the page).
        self.device(1920, 1080, 1.5, False)
        self.open_page(self.file_url("?instant"))
        got = self.canvas_on_screen()
        self.assertEqual(round(got["shown"][0] * 1.5), 3 * 720)

        # Too narrow for one device pixel a pixel: shrunk, smoothed, and the hint says a tap
        # shows every pixel; the tap does, scrolling sideways inside the stage only.
        self.device(360, 740, 1, True)
        self.open_page(self.file_url("?instant"))
        got = self.canvas_on_screen()
        self.assertLess(got["shown"][0], 720)
        self.assertEqual(got["rendering"], "auto")
        self.assertTrue(got["zoom"])
        self.browser.evaluate("document.querySelector('diskette-intro').canvas.click()")
        got = self.canvas_on_screen()
        self.assert_whole_device_pixels(got, "the 1:1 view")
        self.assertEqual(got["shown"][0], 720)
        self.assertLessEqual(got["scroll"], 360)
        self.browser.evaluate("document.querySelector('diskette-intro').canvas.click()")
        self.assertLess(self.canvas_on_screen()["shown"][0], 720)

    def reduced_motion(self, on):
        self.browser.call("Emulation.setEmulatedMedia", features=[
            {"name": "prefers-reduced-motion", "value": "reduce" if on else "no-preference"}])

    def animate_button(self):
        return ("document.querySelector('diskette-intro').shadowRoot"
                ".querySelector('[part=animate]')")

    def test_calm(self):
        self.window(1280, 900)
        self.reduced_motion(True)
        self.addCleanup(self.reduced_motion, False)
        # The finished screen at once: the intro ends on its first frame, as an instant play,
        # and a visible button plays the animation.
        self.open_page(self.file_url())
        self.assertEqual(self.browser.evaluate("intro.frames.length"), 1)
        self.assertEqual(self.browser.evaluate("intro.end.tick"), sum(PAUSES))
        self.assertTrue(self.browser.evaluate("document.getElementById('instant').checked"))
        self.assertTrue(self.browser.evaluate(
            "(b => !b.hidden && b.getBoundingClientRect().height > 0)(%s)" % self.animate_button()))
        self.assert_canvas_is(self.native.run("vga", self.sample)[0], "the finished screen at once")
        self.browser.evaluate("%s.click()" % self.animate_button())
        self.browser.wait_for("intro.frames.length >= 2")
        self.assertIsNone(self.browser.evaluate("intro.end"))
        self.browser.wait_for("intro.end !== null")
        self.assertEqual(self.browser.evaluate("intro.frames.length"), len(PAUSES))

        # A value in the link takes precedence, and false, 0 and no read as off.
        for query in ("?instant=false", "?instant=0", "?instant=no&aspect=no"):
            with self.subTest(query=query):
                self.browser.open(self.file_url(query))
                self.browser.wait_for("intro.frames.length >= 1")
                self.assertIsNone(self.browser.evaluate("intro.end"))
                self.assertTrue(self.browser.evaluate("%s.hidden" % self.animate_button()))
                self.assertEqual(self.layout()["own"], [720, 400])
        self.browser.open(self.file_url("?aspect=0&instant=yes"))
        self.browser.wait_for("intro.end !== null")
        self.assertEqual(self.layout()["own"], [720, 400])

        # The element on a page of its own takes the same rule unless its attribute says
        # otherwise.
        folder = self.own_folder({"own.html": (
            "<!doctype html><title>own</title><script type=module src=intro.js></script>"
            "<diskette-intro id=calm></diskette-intro><diskette-intro id=moving instant=no>"
            "</diskette-intro>")})
        shutil.copy(os.path.join(self.page_dir, "intro.js"), folder)
        self.browser.open(self.serve(folder, "own.html"))
        self.browser.wait_for("document.getElementById('calm').end !== null")
        self.browser.wait_for("document.getElementById('moving').frames.length >= 1")
        self.assertIsNone(self.browser.evaluate("document.getElementById('moving').end"))

    def test_noscript(self):
        self.window(1280, 900)
        self.browser.call("Emulation.setScriptExecutionDisabled", value=True)
        self.addCleanup(self.browser.call, "Emulation.setScriptExecutionDisabled", value=False)
        self.browser.open(self.file_url())
        self.browser.wait_for("document.readyState === 'complete' &&"
                              " document.getElementById('poster').complete")
        poster = self.browser.evaluate(
            "(p => ({natural: p.naturalWidth, shown: p.getBoundingClientRect().width,"
            " src: p.src}))(document.getElementById('poster'))")
        self.assertGreaterEqual(poster["natural"], 640)
        self.assertGreaterEqual(poster["shown"], 640)
        self.assertEqual(png_pixels.decode(base64.b64decode(poster["src"].split(",", 1)[1])),
                         png_pixels.decode(self.native.run("vga", self.sample)[0]))
        text = self.browser.evaluate("document.body.innerText")
        for line in self.sample_lines():
            self.assertEqual(text.count(line), 1, line)

    # --- pictures ----------------------------------------------------------------------------

    def blob_bytes(self, call):
        return base64.b64decode(self.browser.evaluate(
            "%s.then(b => b.arrayBuffer()).then(a => { let s = '';"
            " new Uint8Array(a).forEach(c => { s += String.fromCharCode(c); }); return btoa(s); })"
            % call))

    @staticmethod
    def gif_frames(data):
        """Each frame of a GIF as its decoder composes it (RGB bytes) and its delay in ms."""
        import io
        frames = []
        with Image.open(io.BytesIO(data)) as gif:
            size = gif.size
            for frame in ImageSequence.Iterator(gif):
                frames.append((frame.convert("RGB").tobytes(), frame.info.get("duration")))
        return size, frames

    def test_pictures(self):
        if Image is None:
            self.fail("this check reads GIFs with PIL: install the Debian package python3-pil")
        self.open_page(self.serve() + "?instant")
        cases = [("ega", [], "{display: 'ega', instant: true}", ""),
                 ("hercules", ["--monitor", "amber", "--aspect"],
                  "{display: 'hercules', monitor: 'amber', aspect: true, instant: true}", ""),
                 ("cga", [], "{display: 'cga', aspect: false, instant: false}", "real clock")]
        for display, options, given, note in cases:
            with self.subTest(display=display, options=options, note=note):
                shot, _, _, _, movie = self.native.run(display, self.sample, *options, gif=True)
                self.browser.evaluate("intro.play(%s).then(() => 0)" % given)
                png = self.blob_bytes("intro.toPng()")
                self.assertEqual(png[:8], b"\x89PNG\r\n\x1a\n")
                self.assertEqual(png_pixels.decode(png), png_pixels.decode(shot))
                # Deflated by the browser, within 15 % of the program's zlib's best.
                self.assertLessEqual(len(png), 1.15 * len(shot), "%d against %d" % (len(png), len(shot)))
                gif = self.blob_bytes("intro.toGif()")
                expected_size, expected = self.gif_frames(movie)
                got_size, got = self.gif_frames(gif)
                self.assertEqual(got_size, expected_size)
                self.assertEqual([d for _, d in got], [d for _, d in expected])
                for i, ((got_pixels, _), (pixels, _)) in enumerate(zip(got, expected)):
                    self.assertTrue(got_pixels == pixels, "frame %d differs" % i)
        # A browser without CompressionStream gets the same pixels in stored blocks.
        stored = self.blob_bytes("(() => { const kept = window.CompressionStream;"
                                 " delete window.CompressionStream;"
                                 " return intro.toPng().finally(() => {"
                                 " window.CompressionStream = kept; }); })()")
        self.assertEqual(png_pixels.decode(stored), png_pixels.decode(shot))
        self.assertGreater(len(stored), 2 * len(png))
        # The page's buttons save both.
        self.browser.call("Page.setDownloadBehavior", behavior="allow", downloadPath=self.tmp.name)
        labels = self.browser.evaluate(
            "[document.getElementById('save-png').textContent, document.getElementById('save-gif').textContent]")
        self.assertEqual(labels, ["Save picture", "Save animation"])
        self.browser.evaluate("document.getElementById('save-png').click()")
        self.assertEqual(self.browser.wait_event("Page.downloadWillBegin")["params"]["suggestedFilename"],
                         "intro.png")

    # --- memory ------------------------------------------------------------------------------

    def test_memory(self):
        self.open_page(self.serve() + "?instant")
        block = self.native.run("vga", self.sample)[1]
        # A text whose length property lies is read by its real byte length, and the plays
        # after it go on.
        for lie in ("3", "1e9", "-1"):
            with self.subTest(length=lie):
                outcome = self.browser.evaluate(
                    "(() => { const t = new Uint8Array(%s); Object.defineProperty(t, 'length', {value: %s});"
                    " return intro.play({text: t, instant: true}); })().then(d => Array.from(d.bytes), e => e)"
                    % (json.dumps(list(self.sample)), lie))
                self.assertEqual(outcome, list(block))
        self.assertEqual(self.play("vga")["detail"]["bytes"], list(block))

        # A large text: the run-time that held it is dropped, and the page's memory comes
        # back to what a small text needs.
        player = "document.querySelector('diskette-intro')"
        small = self.browser.evaluate("%s.core.memoryBytes()" % player)
        big = self.browser.evaluate(
            "(() => { const t = new Uint8Array(200 * 1024 * 1024); t.fill(65);"
            " return intro.play({text: t, instant: true}); })().then(() => 'played', e => e)")
        self.assertEqual(sorted(big), ["line", "number"], big)
        self.assertEqual(big["number"], 15)
        self.browser.evaluate("%s.coreLoading.then(() => 0)" % player)
        self.assertLessEqual(self.browser.evaluate("%s.core.memoryBytes()" % player), small * 2)
        self.assertEqual(self.play("vga")["detail"]["bytes"], list(block))

        # A text the core can take in but not copy again stops with the run-time's own
        # out-of-memory error, said on the page, and the next play still works.
        missing = self.native.run("vga", None)[3]
        huge = self.browser.evaluate(
            "(() => { const t = new Uint8Array(1.2 * 1024 ** 3); t.fill(65);"
            " return intro.play({text: t, instant: true}); })().then(() => 'played', e => e)")
        self.assertEqual(huge, {"number": 7, "line": missing.replace("Error 53", "Error 7")})
        self.assertIn("Out of memory", self.browser.evaluate("document.getElementById('error').textContent"))
        self.browser.evaluate("%s.coreLoading.then(() => 0)" % player)
        self.assertLessEqual(self.browser.evaluate("%s.core.memoryBytes()" % player), small * 2)
        self.assertEqual(self.play("vga")["detail"]["bytes"], list(block))


def main():
    check, build, source = sys.argv[1:4]
    PageTest.build, PageTest.source = os.path.abspath(build), os.path.abspath(source)
    suite = unittest.TestSuite([PageTest("test_" + check.replace("-", "_"))])
    result = unittest.TextTestRunner(verbosity=2).run(suite)
    sys.exit(0 if result.wasSuccessful() else 1)


if __name__ == "__main__":
    main()
