"""The web page's figures for run_bench.py: its size, the time from load to the first drawn
screen, the page's CPU time over a real-clock run, from headless Chromium's own metrics
(Performance.getMetrics) over the DevTools protocol, and how late the screens of a real-clock
run go up after their ticks."""

import functools
import gzip
import http.server
import os
import statistics
import sys
import threading

SOURCE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(SOURCE, "tests", "web"))
import devtools  # noqa: E402

LOADS = 7
# One screen drawn, as a play draws each: the median of DRAW_BATCHES batches of DRAW_CALLS
# draws (the browser's clock is too coarse for one), after DRAW_WARMUP batches untimed, so
# that the engine has compiled the drawing code fully, as it has in a long play.
DRAW_WARMUP = 5
DRAW_BATCHES = 15
DRAW_CALLS = 40
DRAW_SCRIPT = """(() => {
  const player = document.querySelector('diskette-intro');
  const times = [];
  for (let batch = -%d; batch < %d; batch++) {
    const start = performance.now();
    for (let i = 0; i < %d; i++) player.drawScreen(player.shown);
    if (batch >= 0) times.push((performance.now() - start) / %d);
  }
  times.sort((a, b) => a - b);
  return [times[times.length >> 1], player.canvas.width, player.canvas.height];
})()""" % (DRAW_WARMUP, DRAW_BATCHES, DRAW_CALLS, DRAW_CALLS)
SECONDS_PER_TICK = 65536 / 1193180
INTRO_TICKS = 116


class QuietHandler(http.server.SimpleHTTPRequestHandler):
    def log_message(self, *args):
        pass


def serve(folder):
    server = http.server.ThreadingHTTPServer(
        ("127.0.0.1", 0), functools.partial(QuietHandler, directory=folder))
    threading.Thread(target=server.serve_forever, daemon=True).start()
    return server


def rows(build):
    """(figure, measured, target, peer, met) for each web figure; none without the page."""
    page = os.path.join(build, "web", "intro.html")
    if not os.path.exists(page):
        return []
    with open(page, "rb") as f:
        data = f.read()
    zipped = len(gzip.compress(data, 9))
    found = [("web page size (build/web/intro.html)", f"{len(data) / 1000:.1f} KB",
              "under 200 KB", "-", len(data) < 200_000),
             ("web page size, gzip -9", f"{zipped / 1000:.1f} KB", "under 80 KB", "-",
              zipped < 80_000)]

    server = serve(os.path.dirname(page))
    url = "http://127.0.0.1:%d/intro.html" % server.server_address[1]
    try:
        with devtools.Browser() as browser:
            # Load to first screen: each load a fresh navigation, the first screen drawn by the
            # page's own start (a real-clock play of the sample).
            firsts = []
            for _ in range(LOADS):
                browser.open(url + "?display=vga")
                firsts.append(browser.wait_for("window.intro && intro.firstFrameTime"))
            found.append((f"web: load to first drawn screen, median of {LOADS} (slowest)",
                          f"{statistics.median(firsts):.1f} ms ({max(firsts):.1f} ms)",
                          "under 100 ms", "-", statistics.median(firsts) < 100))

            # The page has settled: its instant play is over and its manifest made.
            browser.open(url + "?instant")
            browser.wait_for("intro.end !== null && !!document.querySelector('link[rel=manifest]')")
            before = browser.metrics()
            browser.evaluate("intro.play({display: 'vga', instant: false})")
            after = browser.metrics()
            wall = after["Timestamp"] - before["Timestamp"]
            task = after["TaskDuration"] - before["TaskDuration"]
            process = after["ProcessTime"] - before["ProcessTime"] if "ProcessTime" in after else 0
            expected = INTRO_TICKS * SECONDS_PER_TICK
            found.append(("web: page main-thread task time / wall time, real-clock run",
                          f"{100 * task / wall:.3f}% ({1000 * task:.1f} ms of {wall:.3f} s; "
                          f"renderer process CPU {1000 * process:.1f} ms)", "under 2%", "-",
                          task / wall < 0.02 and wall >= expected))

            # Each screen of that run against its tick on the real clock: how late it went
            # up (never early: the page tests check that).
            shown = browser.evaluate("intro.frames.concat([intro.end])")
            late = [f["time"] - f["tick"] * SECONDS_PER_TICK * 1000 for f in shown]
            found.append((f"web: screens of a real-clock run after their ticks ({len(late)}), "
                          "median (latest)",
                          f"{statistics.median(late):.1f} ms ({max(late):.1f} ms)", "under 50 ms",
                          "-", max(late) < 50))

            # The screen shown after an instant play, drawn again and put on the canvas.
            browser.evaluate("intro.play({display: 'vga', instant: true, aspect: false})")
            drawn, width, height = browser.evaluate(DRAW_SCRIPT)
            found.append((f"web: one screen drawn ({width} x {height}), median of {DRAW_BATCHES} "
                          f"x {DRAW_CALLS}", f"{drawn:.2f} ms", "under 2 ms", "-", drawn < 2))
    finally:
        server.shutdown()
        server.server_close()
    return found
