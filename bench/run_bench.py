#!/usr/bin/env python3
"""Measures the built intro against its performance targets and prints one table.

Usage: run_bench.py [BUILD_DIR] [--pictures]   (default: build; --pictures: only the
picture sizes)

A whole run also writes the table as docs/performance.md (PERFORMANCE_PAGE names another
file), so that the figures the documents show are always those of a run, never copied.

Every figure comes from a run made here and now, with public tools: the Google benchmark
program for the work on the virtual clock, a pseudo-terminal (pty_run.py) for terminal
bytes and wall times, /usr/bin/time -v for CPU seconds and peak memory. The ncurses peer
(ncurses_peer) plays the same intro through ncurses on a terminal of the same kind; the
pictures are measured beside optipng -o7, zopflipng -y, gifsicle -O3 and gif2webp
(picture_sizes.py).
Exit status 1 when a figure misses its target.
"""

import datetime
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

import web_bench
from picture_sizes import pictureRows, pngToRgb

HERE = os.path.dirname(os.path.abspath(__file__))
SOURCE = os.path.dirname(HERE)
SECONDS_PER_TICK = 65536 / 1193180
INTRO_TICKS = 116
INSTANT_RUNS = 7
LOCALE = "LC_ALL=C.UTF-8"

# The pictures whose file sizes are measured against the optimisers': every display
# class as drawn, every class stretched to 4:3, and enlarged ones.
CLASSES = ["vga", "mcga", "ega", "ega-mono", "cga", "hercules", "mda"]
PICTURE_RUNS = ([(c, ["--display", c]) for c in CLASSES] +
                [(f"{c} --aspect", ["--display", c, "--aspect"]) for c in CLASSES] +
                [("vga --scale 2", ["--scale", "2"]),
                 ("vga --aspect --scale 2", ["--aspect", "--scale", "2"]),
                 ("cga --aspect --scale 3", ["--display", "cga", "--aspect", "--scale", "3"]),
                 ("vga --aspect --scale 4", ["--aspect", "--scale", "4"])])

# Picture options whose encoding the pauses of a real-clock run must hide.
HANDOVER_RUNS = [
    ("--screenshot", ["--screenshot", "shot.png"]),
    ("--screenshot --aspect", ["--screenshot", "shot.png", "--aspect"]),
    ("--gif --scale 4", ["--gif", "run.gif", "--scale", "4"]),
    ("--webp --scale 2", ["--webp", "r.webp", "--scale", "2"]),
    ("all pictures --aspect --scale 4", ["--screenshot", "shot.png", "--gif", "run.gif",
                                         "--record", "run.cast", "--aspect", "--scale", "4"]),
]
HANDOVER_SLACK = 0.010
# The WebP's frames are each encoded in their own pause, the reveal's of one tick too.
HANDOVER_SLACKS = {"--webp --scale 2": 0.020}

# The same on a small machine: two processors (taskset), medians of three interleaved runs,
# each within 20 ms of a two-processor run without pictures.
# No thread and no child process to be had (RLIMIT_NPROC 0, which binds only an ordinary
# user: root runs the intro as nobody): the pictures are encoded by the program's own
# thread in the long pauses.
NO_THREADS = ["prlimit", "--nproc=0", "--"]
AS_NOBODY = ["setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"]
NO_THREAD_ROUNDS = 3
NO_THREAD_SLACK = 0.050
NO_THREAD_RUNS = [
    ("every picture --aspect --scale 4", ["--screenshot", "shot.png", "--gif", "run.gif",
                                          "--record", "run.cast", "--aspect", "--scale", "4"]),
]
TWO_CORES = ["taskset", "-c", "0-1"]
TWO_CORE_ROUNDS = 3
TWO_CORE_SLACK = 0.020
TWO_CORE_RUNS = [
    ("--screenshot --scale 2", ["--screenshot", "shot.png", "--scale", "2"]),
    ("every picture --aspect --scale 4", ["--screenshot", "shot.png", "--gif", "run.gif",
                                          "--record", "run.cast", "--aspect", "--scale", "4"]),
]

# Address-space limits (ulimit -v, MiB) the real-clock run with both pictures enlarged four
# times and stretched must complete: status 0, each picture whole or reported.
MEMORY_LIMITS_MIB = [60, 100, 200]
LIMITED_PICTURES = ["--screenshot", "shot.png", "--gif", "run.gif", "--aspect", "--scale", "4"]
# Runs of each, interleaved with runs without pictures, whose medians are compared: a
# single pair of runs depends too much on the machine's other work.
HANDOVER_ROUNDS = 5

# The terminal of each colour depth: what both the intro and the peer run on.
DEPTHS = [
    ("24-bit", "truecolour", ["TERM=xterm-direct", "COLORTERM=truecolor"]),
    ("256 colours", "256", ["TERM=xterm-256color"]),
    ("16 colours", "16", ["TERM=xterm-16color"]),
]


# The pictures in the terminal: a 100 x 40 window of 10 x 19 pixel cells, the terminal
# answering the query burst as kitty or as xterm as a VT340 does.
PICTURE_WINDOW = ["--size", "40x100", "--pixels", "1000x760"]
PICTURE_TARGETS = [("kitty", 30 * 1000), ("sixel", 600 * 1000)]
# A paste during the start, and the CPU time it may cost.
PASTE_BYTES = 200 * 1024
PASTE_CPU = 0.010
# A five-second window drag while the pictures are drawn: the hand-over within 50 ms of the
# run without it, the bytes within twice.
STORM_RESIZES = 300
STORM_DELAY = 0.050
STORM_BYTES = 2.0


# The stills drawn on the real clock must start within a tick of their place on the
# program's clock.
STILL_LATENESS = SECONDS_PER_TICK
KITTY_PICTURE_START = b"\x1b_Ga=T"
KITTY_PART_START = b"\x1b_Ga=f"
# The first frame begins with the clear of xterm-256color. Asking the terminal what it is
# must not hold it back: on a silent terminal, or one that answers, it comes within a few
# milliseconds of a run that asks nothing.
FIRST_FRAME_START = b"\x1b[H\x1b[2J"
FIRST_FRAME_SLACK = 0.005
FIRST_FRAME_RUNS = [("--graphics cells, silent terminal", "none", ["--graphics", "cells"]),
                    ("silent terminal", "none", []),
                    ("terminal that answers", "vt", [])]


def gifStillStarts(intro, folder):
    """When each still starts, in seconds from the first, from the GIF a --instant run writes
    (a frame a still, its delay the still's length)."""
    gif = os.path.join(folder, "stills.gif")
    subprocess.run([intro, "--instant", "--gif", gif], cwd=folder, check=True,
                   capture_output=True, stdin=subprocess.DEVNULL)
    info = subprocess.run(["gifsicle", "--info", gif], check=True, capture_output=True,
                          text=True).stdout
    delays = [float(d) for d in re.findall(r"delay ([\d.]+)s", info)]
    starts = [0.0]
    for delay in delays[:-1]:
        starts.append(starts[-1] + delay)
    return starts


def pictureArrivals(saved, times):
    """When each kitty still (the whole picture, or the parts of one written into it)
    began to arrive, in seconds from the first."""
    with open(saved, "rb") as f:
        data = f.read()
    with open(times) as f:
        arrivals = json.load(f)
    starts = sorted(m.start() for m in re.finditer(
        re.escape(KITTY_PICTURE_START) + b"|" + re.escape(KITTY_PART_START), data))
    seconds = []
    for at in starts:
        second = next(t for t, size in arrivals if size > at)
        # The parts of one still come in one write.
        if not seconds or second != seconds[-1]:
            seconds.append(second)
    return [s - seconds[0] for s in seconds] if seconds else []


def firstFrameSeconds(intro, folder, terminal, options):
    """When the first frame (its clear of the screen) reached the terminal, in seconds from
    the start, for --instant with `options` on `terminal` (pty_run.py's options)."""
    saved = os.path.join(folder, "first-frame.bytes")
    times = os.path.join(folder, "first-frame.times")
    mustSucceed(ptyRun([intro, "--instant"] + options, ["TERM=xterm-256color"], folder,
                       list(terminal) + ["--save", saved, "--times", times]), "the first frame")
    with open(saved, "rb") as f:
        at = f.read().find(FIRST_FRAME_START)
    with open(times) as f:
        return next(t for t, size in json.load(f) if size > at)


def ptyRun(command, env, cwd, terminal=()):
    """Runs `command` on an 80 x 25 pty (or as `terminal`, pty_run.py's options, says);
    returns bytes, seconds and status."""
    args = [sys.executable, os.path.join(HERE, "pty_run.py"), "--cwd", cwd] + list(terminal)
    for setting in env + [LOCALE]:
        args += ["--env", setting]
    result = subprocess.run(args + ["--"] + command, capture_output=True, text=True, check=True)
    return json.loads(result.stdout)


def timedPtyRun(command, env, cwd, report):
    """The same under /usr/bin/time -v, which adds its CPU seconds (to 10 ms) and max RSS
    (KiB). The run's own "cpu" is the kernel's figure to the microsecond, /usr/bin/time's
    few hundred microseconds included."""
    run = ptyRun(["/usr/bin/time", "-v", "-o", report] + command, env, cwd)
    with open(report) as f:
        text = f.read()
    user = float(re.search(r"User time \(seconds\): ([\d.]+)", text).group(1))
    system = float(re.search(r"System time \(seconds\): ([\d.]+)", text).group(1))
    run["timeCpu"] = user + system
    run["rssKiB"] = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    return run


def timedRun(command, report, cwd):
    """`command` under /usr/bin/time -v: its exit status and max RSS (KiB)."""
    done = subprocess.run(["/usr/bin/time", "-v", "-o", report] + command, cwd=cwd,
                          capture_output=True)
    with open(report) as f:
        text = f.read()
    rss = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    return done.returncode, rss


# glx text reads its input piece by piece: its memory does not grow with the text.
GLX_TEXT_MIB = 32


def glxTextRows(build, folder, report):
    glx = os.path.join(build, "glx")
    big = os.path.join(folder, "big.txt")
    line = b"a line of the intro text, caf\xc3\xa9 \xe2\x95\x90\n"
    with open(big, "wb") as f:
        f.write(line * (GLX_TEXT_MIB * 1024 * 1024 // len(line)))
    rows = []
    status, rss = timedRun([glx, "text", big, "-o", "big.asc"], report, folder)
    rows.append((f"glx text, {GLX_TEXT_MIB} MiB of short lines: peak memory",
                 f"{rss / 1024:.1f} MiB (status {status})", "at most 16 MiB", "-",
                 status == 0 and rss <= 16 * 1024))
    status, rss = timedRun([glx, "text", "/dev/zero", "-o", "zero.asc"], report, folder)
    rows.append(("glx text /dev/zero (endless): stops, peak memory",
                 f"{rss / 1024:.1f} MiB (status {status})", "status 1, at most 16 MiB", "-",
                 status == 1 and rss <= 16 * 1024))
    os.remove(big)
    if os.path.exists(os.path.join(folder, "big.asc")):
        os.remove(os.path.join(folder, "big.asc"))
    return rows


def handoverRows(intro, folder, prefix, runs, rounds, slack, what):
    """The hand-over of each run in `runs` against a run without pictures, all started
    behind `prefix`, `rounds` times in turn: one row each, met within `slack` seconds."""
    seconds = {label: [] for label, _ in [("none", [])] + runs}
    for _ in range(rounds):
        for label, args in [("none", [])] + runs:
            run = mustSucceed(ptyRun(prefix + [intro] + args, ["TERM=xterm-256color"], folder),
                              f"the run ({what}) with {label}")
            seconds[label].append(run["seconds"])
    without = statistics.median(seconds["none"])
    rows = []
    for label, _ in runs:
        late = statistics.median(seconds[label]) - without
        rows.append((f"hand-over, {what}, {label} (median of {rounds})",
                     f"{1000 * late:+.1f} ms, worst {1000 * (max(seconds[label]) - without):+.1f} ms",
                     f"within {1000 * slack:.0f} ms of no pictures", "-", late <= slack))
    return rows


def twoCoreRows(intro, folder):
    """The hand-over on two processors, with pictures and without."""
    return handoverRows(intro, folder, TWO_CORES, TWO_CORE_RUNS, TWO_CORE_ROUNDS,
                        TWO_CORE_SLACK, "two processors")


def noThreadRows(intro, folder):
    """The hand-over with no thread or child process to be had, with pictures and without."""
    prefix = (AS_NOBODY if os.geteuid() == 0 else []) + NO_THREADS
    # A diskette of their own: the files that earlier runs as root left (the pictures, the
    # next program's mark) are not nobody's to write again.
    own = tempfile.mkdtemp(dir=folder)
    for name in ("K7.ASC", "MAIN.GLX"):
        shutil.copy(os.path.join(folder, name), own)
    os.chmod(folder, 0o755)
    os.chmod(own, 0o777)
    try:
        return handoverRows(intro, own, prefix, NO_THREAD_RUNS, NO_THREAD_ROUNDS,
                            NO_THREAD_SLACK, "RLIMIT_NPROC 0")
    finally:
        os.chmod(folder, 0o700)


def pictureWholeOrReported(path, name, terminal):
    if not os.path.exists(path):
        return f"intro: {name}: not written: out of memory".encode() in terminal, "reported"
    with open(path, "rb") as f:
        data = f.read()
    if name.endswith(".png"):
        try:
            pngToRgb(data)
            return True, f"{len(data)} B"
        except Exception:
            return False, "broken"
    done = subprocess.run(["gifsicle", "--info", path], capture_output=True)
    return done.returncode == 0, f"{len(data)} B" if done.returncode == 0 else "broken"


# The windows and the flood of the terminal-limit rows, and their targets.
HUGE_WINDOW = 65535
LARGE_WINDOW = 4000
LARGE_WINDOW_SECONDS = 1.0
HUGE_WINDOW_SECONDS = 3.0
LIMIT_MIB = 64
FLOOD_SECONDS = 5
FLOOD_LATENESS = 0.3


def timedTerminalRun(command, env, cwd, terminal, report):
    """`command` on a pty as `terminal` (pty_run.py's options) says, under /usr/bin/time -v:
    the run's figures and its peak memory in KiB."""
    run = ptyRun(["/usr/bin/time", "-v", "-o", report] + command, env, cwd, terminal)
    with open(report) as f:
        text = f.read()
    run["rssKiB"] = int(re.search(r"Maximum resident set size \(kbytes\): (\d+)", text).group(1))
    return run


def terminalLimitRows(intro, folder, report):
    """The largest windows a pty can have under --instant, and a flood of NUL bytes on the
    terminal's input for the first seconds of a real-clock run."""
    env = ["TERM=xterm-256color"]
    rows = []
    for side, target in ((LARGE_WINDOW, LARGE_WINDOW_SECONDS), (HUGE_WINDOW, HUGE_WINDOW_SECONDS)):
        run = timedTerminalRun([intro, "--instant"], env, folder, ["--size", f"{side}x{side}"],
                               report)
        rows.append((f"--instant on a {side} x {side} window: wall time, peak memory",
                     f"{run['seconds']:.3f} s, {run['rssKiB'] / 1024:.1f} MiB, "
                     f"{run['bytes']} B to the terminal (status {run['status']})",
                     f"within {target:.0f} s and {LIMIT_MIB} MiB", "-",
                     run["status"] == 0 and run["seconds"] <= target
                     and run["rssKiB"] <= LIMIT_MIB * 1024))
    plain = timedTerminalRun([intro], env, folder, [], report)
    flooded = timedTerminalRun([intro], env, folder, ["--flood", str(FLOOD_SECONDS)], report)
    late = flooded["seconds"] - plain["seconds"]
    rows.append((f"real-clock run, {FLOOD_SECONDS} s NUL flood on its input: hand-over, "
                 "peak memory",
                 f"{1000 * late:+.1f} ms ({flooded['seconds']:.3f} s), "
                 f"{flooded['rssKiB'] / 1024:.1f} MiB, {flooded['flooded'] / 2**20:.0f} MiB "
                 f"typed (status {flooded['status']})",
                 f"within {1000 * FLOOD_LATENESS:.0f} ms of no flood and {LIMIT_MIB} MiB", "-",
                 flooded["status"] == 0 and abs(late) <= FLOOD_LATENESS
                 and flooded["rssKiB"] <= LIMIT_MIB * 1024))
    return rows


def memoryLimitRows(intro, folder):
    """The real-clock run under each address-space limit, on a pty."""
    rows = []
    for mib in MEMORY_LIMITS_MIB:
        for name in ("shot.png", "run.gif", "handed-over"):
            if os.path.exists(os.path.join(folder, name)):
                os.remove(os.path.join(folder, name))
        saved = os.path.join(folder, "limited.bytes")
        command = f"ulimit -v {mib * 1024} && exec {intro} " + " ".join(LIMITED_PICTURES)
        run = ptyRun(["/bin/sh", "-c", command], ["TERM=xterm-256color"], folder,
                     ["--save", saved])
        with open(saved, "rb") as f:
            terminal = f.read()
        checks = [pictureWholeOrReported(os.path.join(folder, n), n, terminal)
                  for n in ("shot.png", "run.gif")]
        handedOver = run["status"] == 0 and os.path.exists(os.path.join(folder, "handed-over"))
        rows.append((f"ulimit -v {mib} MiB, both pictures --aspect --scale 4",
                     f"status {run['status']}, PNG {checks[0][1]}, GIF {checks[1][1]}",
                     "status 0, handed over, each picture whole or reported", "-",
                     handedOver and all(ok for ok, _ in checks)))
    return rows


def makeDiskette(build, folder):
    """K7.ASC as the build ships it and a MAIN.GLX that only exits."""
    shipped = os.path.join(build, "diskette", "K7.ASC")
    if not os.path.exists(shipped):
        shipped = os.path.join(SOURCE, "examples", "K7.ASC")
    shutil.copy(shipped, os.path.join(folder, "K7.ASC"))
    script = os.path.join(folder, "exit.sh")
    with open(script, "wb") as f:
        f.write(b"#!/bin/sh\n: > handed-over\nexit 0\n")
    os.chmod(script, 0o755)
    target = os.path.join(folder, "MAIN.GLX")
    subprocess.run([os.path.join(build, "glx"), "pack", script, "-o", target], check=True,
                   capture_output=True)
    return os.path.join(folder, "K7.ASC")


def googleBenchmarks(build, folder):
    """Runs the benchmark program (its table goes to the screen); returns its JSON."""
    out = os.path.join(folder, "benchmarks.json")
    subprocess.run([os.path.join(build, "bench", "intro_bench"), "--benchmark_min_time=0.2",
                    "--benchmark_out=" + out, "--benchmark_out_format=json"], check=True)
    with open(out) as f:
        return {b["name"]: b for b in json.load(f)["benchmarks"]}


def mustSucceed(run, what):
    if run["status"] != 0:
        sys.exit(f"run_bench: {what} ended with status {run['status']}")
    return run


class Table:
    def __init__(self):
        self.rows = []
        self.missed = 0

    def add(self, figure, measured, target, peer, met):
        self.rows.append((figure, measured, target, peer, "met" if met else "MISSED"))
        self.missed += 0 if met else 1

    def print(self):
        head = ("figure", "measured", "target", "peer", "verdict")
        widths = [max(len(r[i]) for r in self.rows + [head]) for i in range(5)]
        line = "  ".join("{:<%d}" % w for w in widths)
        print(line.format(*head))
        print("  ".join("-" * w for w in widths))
        for row in self.rows:
            print(line.format(*row))

    def markdown(self):
        cell = lambda text: text.replace("|", "\\|")
        lines = ["| figure | measured | target | peer | verdict |", "|---|---|---|---|---|"]
        lines += ["| " + " | ".join(cell(c) for c in row) + " |" for row in self.rows]
        return "\n".join(lines) + "\n"


def processorName():
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    return line.split(":", 1)[1].strip()
    except OSError:
        pass
    return platform.machine()


def writePage(table, views, webMeasured):
    """The performance page: the table of this run, and what it was measured on."""
    page = os.environ.get("PERFORMANCE_PAGE", os.path.join(SOURCE, "docs", "performance.md"))
    load = os.getloadavg()[0]
    text = [
        "# Performance",
        "",
        "Written by `make bench` (`bench/run_bench.py`) from the run of "
        f"{datetime.date.today().isoformat()} on {processorName()}, {os.cpu_count()} threads, "
        f"load average {load:.1f} at the end. Each figure stands beside its target and, where "
        "there is one, beside the ncurses peer (`bench/ncurses_peer.cc`: the same intro "
        "through ncurses, one `refresh()` after each console call) on a pseudo-terminal of "
        "the same type. Wall times come from the pseudo-terminal runner "
        "(`bench/pty_run.py`), CPU seconds and peak memory from `/usr/bin/time -v`, picture "
        "sizes beside `optipng -o7`, `zopflipng -y` and `gifsicle -O3` "
        "(`bench/picture_sizes.py`).",
        "",
        table.markdown(),
        "Terminal view into a buffer, whole intro (Google benchmark): " + views + ".",
        "",
    ]
    if not webMeasured:
        text += ["The web page was not built in this build folder (`make web`), so its "
                 "figures are not in this run.", ""]
    with open(page, "w") as f:
        f.write("\n".join(text))
    print(f"\nwrote {page}")


def pictureTable(build):
    table = Table()
    with tempfile.TemporaryDirectory() as folder:
        makeDiskette(build, folder)
        for row in pictureRows(os.path.join(build, "intro"), folder, PICTURE_RUNS):
            table.add(*row)
    return table


def main():
    args = [a for a in sys.argv[1:] if a != "--pictures"]
    build = os.path.abspath(args[0] if args else os.path.join(SOURCE, "build"))
    if "--pictures" in sys.argv[1:]:
        table = pictureTable(build)
        table.print()
        return 1 if table.missed else 0
    intro = os.path.join(build, "intro")
    peer = os.path.join(build, "bench", "ncurses_peer")
    table = Table()
    with tempfile.TemporaryDirectory() as folder:
        k7 = makeDiskette(build, folder)
        benchmarks = googleBenchmarks(build, folder)
        report = os.path.join(folder, "time.txt")

        print("\nreal-clock run on a pty (about 6.4 s) ...", flush=True)
        real = mustSucceed(timedPtyRun([intro], ["TERM=xterm-256color"], folder, report),
                           "the real-clock run")
        expected = INTRO_TICKS * SECONDS_PER_TICK
        ratio = real["seconds"] / expected
        table.add(f"real-clock run / {INTRO_TICKS} ticks ({expected:.4f} s)",
                  f"{ratio:.4f} ({real['seconds']:.4f} s)", "0.99 to 1.005", "-",
                  0.99 <= ratio <= 1.005)
        cpuShare = real["cpu"] / real["seconds"]
        table.add("CPU time / wall time, real-clock run",
                  f"{100 * cpuShare:.3f}% ({1000 * real['cpu']:.1f} ms; time -v "
                  f"{real['timeCpu']:.2f} s)", "at most 1%", "-",
                  cpuShare <= 0.01)

        # The encoding the pauses hide is at least what the same pictures add to an --instant
        # run, where the PNG is zlib's: zopfli's second or so comes on top (the benchmark
        # smallestPngOfStill).
        plainInstant = mustSucceed(ptyRun([intro, "--instant"], DEPTHS[0][2], folder),
                                   "--instant")["seconds"]
        print(f"real-clock runs with pictures and without, {HANDOVER_ROUNDS} rounds ...",
              flush=True)
        handovers = {label: [] for label, _ in [("none", [])] + HANDOVER_RUNS}
        for _ in range(HANDOVER_ROUNDS):
            for label, args in [("none", [])] + HANDOVER_RUNS:
                run = mustSucceed(ptyRun([intro] + args, ["TERM=xterm-256color"], folder),
                                  f"the real-clock run with {label}")
                handovers[label].append(run["seconds"])
        without = statistics.median(handovers["none"])
        for label, args in HANDOVER_RUNS:
            encoding = mustSucceed(ptyRun([intro, "--instant"] + args, DEPTHS[0][2], folder),
                                   f"--instant with {label}")["seconds"] - plainInstant
            late = statistics.median(handovers[label]) - without
            worst = max(handovers[label]) - without
            slack = HANDOVER_SLACKS.get(label, HANDOVER_SLACK)
            table.add(f"hand-over, real clock, {label} (median of {HANDOVER_ROUNDS})",
                      f"{1000 * late:+.1f} ms, worst {1000 * worst:+.1f} ms "
                      f"({1000 * encoding:.0f} ms of encoding under --instant hidden, "
                      f"the PNG's zopfli not counted)",
                      f"within {1000 * slack:.0f} ms of no pictures", "-",
                      late <= slack)

        print(f"two-processor runs, {TWO_CORE_ROUNDS} rounds ...", flush=True)
        for row in twoCoreRows(intro, folder):
            table.add(*row)
        print(f"runs without threads, {NO_THREAD_ROUNDS} rounds ...", flush=True)
        for row in noThreadRows(intro, folder):
            table.add(*row)
        print("runs under memory limits ...", flush=True)
        for row in memoryLimitRows(intro, folder):
            table.add(*row)
        print("huge windows and a flooded input ...", flush=True)
        for row in terminalLimitRows(intro, folder, report):
            table.add(*row)

        stillStarts = gifStillStarts(intro, folder)
        for kind, byteTarget in PICTURE_TARGETS:
            print(f"real-clock run drawn as {kind} pictures ...", flush=True)
            saved = os.path.join(folder, kind + ".bytes")
            times = os.path.join(folder, kind + ".times")
            run = mustSucceed(ptyRun([intro], ["TERM=xterm-256color"], folder,
                                     PICTURE_WINDOW + ["--answer", kind, "--save", saved,
                                                       "--times", times]), kind)
            if kind == "kitty":
                drawn = pictureArrivals(saved, times)
                late = max((abs(d - s) for d, s in zip(drawn, stillStarts)), default=0.0)
                table.add("kitty pictures: stills drawn / stills of the GIF; worst offset",
                          f"{len(drawn)} / {len(stillStarts)}; {1000 * late:.1f} ms",
                          f"all, within one tick ({1000 * STILL_LATENESS:.0f} ms)", "-",
                          len(drawn) == len(stillStarts) and late <= STILL_LATENESS)
            ratio = run["seconds"] / expected
            table.add(f"{kind} pictures: real-clock run / {INTRO_TICKS} ticks",
                      f"{ratio:.4f} ({run['seconds']:.4f} s)", "0.99 to 1.005", "-",
                      0.99 <= ratio <= 1.005)
            share = run["cpu"] / run["seconds"]
            table.add(f"{kind} pictures: CPU time / wall time",
                      f"{100 * share:.3f}% ({1000 * run['cpu']:.1f} ms)", "at most 1%", "-",
                      share <= 0.01)
            table.add(f"{kind} pictures: bytes on the wire, whole run", f"{run['bytes']}",
                      f"at most {byteTarget // 1000} KB", "-", run["bytes"] <= byteTarget)
            print(f"real-clock run drawn as {kind} pictures, {STORM_RESIZES} resizes ...",
                  flush=True)
            storm = mustSucceed(ptyRun([intro], ["TERM=xterm-256color"], folder,
                                       PICTURE_WINDOW + ["--answer", kind, "--resize-storm",
                                                         str(STORM_RESIZES)]), kind + " storm")
            delay = storm["seconds"] - run["seconds"]
            grown = storm["bytes"] / run["bytes"]
            table.add(f"{kind} pictures, {STORM_RESIZES} resizes: hand-over later; bytes",
                      f"{1000 * delay:+.1f} ms; {grown:.2f} times ({storm['bytes']})",
                      f"within {1000 * STORM_DELAY:.0f} ms; at most {STORM_BYTES:.0f} times",
                      "-", delay <= STORM_DELAY and grown <= STORM_BYTES)
        # A terminal that answers nothing costs nothing: the run keeps its ticks, and
        # --instant its speed.
        silent = mustSucceed(ptyRun([intro], ["TERM=xterm-256color"], folder,
                                    ["--answer", "none"]), "the run on a silent terminal")
        ratio = silent["seconds"] / expected
        table.add(f"real-clock run on a silent terminal / {INTRO_TICKS} ticks",
                  f"{ratio:.4f} ({silent['seconds']:.4f} s)", "0.99 to 1.005", "-",
                  0.99 <= ratio <= 1.005)
        # --instant waits for the answers a terminal owes, up to a bound made for a slow link:
        # on a silent terminal that bound, on a type that answers no query nothing.
        silentInstant = [mustSucceed(ptyRun([intro, "--instant"], ["TERM=xterm-256color"], folder,
                                            ["--answer", "none"]), "--instant, silent")["seconds"]
                         for _ in range(INSTANT_RUNS)]
        table.add(f"--instant on a silent terminal, median of {INSTANT_RUNS} (slowest)",
                  f"{1000 * statistics.median(silentInstant):.1f} ms "
                  f"({1000 * max(silentInstant):.1f} ms)", "within 1.5 s", "-",
                  max(silentInstant) < 1.5)
        vt52Instant = [mustSucceed(ptyRun([intro, "--instant"], ["TERM=vt52"], folder,
                                          ["--answer", "none"]), "--instant, vt52")["seconds"]
                       for _ in range(INSTANT_RUNS)]
        table.add(f"--instant on TERM=vt52, median of {INSTANT_RUNS} (slowest)",
                  f"{1000 * statistics.median(vt52Instant):.1f} ms "
                  f"({1000 * max(vt52Instant):.1f} ms)", "within 100 ms", "-",
                  max(vt52Instant) < 0.1)
        # The first frame's time: a run asked for cells asks the terminal nothing; on a
        # silent terminal and on one that answers the burst is sent and the frame follows.
        firsts = {}
        for label, answer, graphics in FIRST_FRAME_RUNS:
            firsts[label] = statistics.median(
                firstFrameSeconds(intro, folder, ["--answer", answer], graphics)
                for _ in range(INSTANT_RUNS))
        reference = FIRST_FRAME_RUNS[0][0]
        for label, _, _ in FIRST_FRAME_RUNS:
            later = firsts[label] - firsts[reference]
            table.add(f"first frame, {label}, median of {INSTANT_RUNS}",
                      f"{1000 * firsts[label]:.1f} ms ({1000 * later:+.1f} ms)",
                      "the reference" if label == reference else
                      f"within {1000 * FIRST_FRAME_SLACK:.0f} ms of the reference", "-",
                      later <= FIRST_FRAME_SLACK)
        # A paste during the start, before the terminal's answers: what reading and sorting
        # it costs over the same run without it.
        pasted = mustSucceed(ptyRun([intro], ["TERM=xterm-256color"], folder,
                                    ["--paste", str(PASTE_BYTES)]), "the run with a paste")
        added = pasted["cpu"] - real["cpu"]
        table.add(f"CPU time of a {PASTE_BYTES // 1024} KiB paste during the start",
                  f"{1000 * added:.1f} ms", f"at most {1000 * PASTE_CPU:.0f} ms", "-",
                  added <= PASTE_CPU)

        instant = [mustSucceed(ptyRun([intro, "--instant"], DEPTHS[0][2], folder), "--instant")
                   for _ in range(INSTANT_RUNS)]
        seconds = [r["seconds"] for r in instant]
        peerRuns = [mustSucceed(ptyRun([peer, k7, DEPTHS[0][1]], DEPTHS[0][2], folder), "peer")
                    for _ in range(INSTANT_RUNS)]
        peerSeconds = statistics.median(r["seconds"] for r in peerRuns)
        table.add(f"--instant on a pty, median of {INSTANT_RUNS} (slowest)",
                  f"{1000 * statistics.median(seconds):.1f} ms ({1000 * max(seconds):.1f} ms)",
                  "under 50 ms", f"{1000 * peerSeconds:.1f} ms", max(seconds) < 0.050)

        bare = benchmarks["wholeIntroNoView"]
        table.add("whole intro, virtual clock, no view", f"{bare['real_time']:.1f} us",
                  "under 1000 us", "-", bare["real_time"] < 1000)

        for label, peerDepth, env in DEPTHS:
            ours = mustSucceed(ptyRun([intro, "--instant"], env, folder), "--instant")
            theirs = mustSucceed(ptyRun([peer, k7, peerDepth], env, folder), "the peer")
            table.add(f"terminal bytes, {label} ({env[0][5:]})", f"{ours['bytes']}",
                      "at most the peer's", f"{theirs['bytes']}", ours["bytes"] <= theirs["bytes"])

        instantTimed = mustSucceed(timedPtyRun([intro, "--instant"], DEPTHS[0][2], folder, report),
                                   "--instant")
        peerTimed = mustSucceed(timedPtyRun([peer, k7, DEPTHS[0][1]], DEPTHS[0][2], folder,
                                            report), "the peer")
        peakKiB = max(real["rssKiB"], instantTimed["rssKiB"])
        table.add("peak memory (max RSS), real and --instant runs",
                  f"{peakKiB / 1024:.1f} MiB", "at most 16 MiB",
                  f"{peerTimed['rssKiB'] / 1024:.1f} MiB", peakKiB <= 16 * 1024)

        for row in glxTextRows(build, folder, report):
            table.add(*row)

        # The sample text's pictures as each adapter drew them, and enlarged.
        for row in pictureRows(intro, folder, PICTURE_RUNS):
            table.add(*row)

    print("web page in headless Chromium (about 12 s) ...", flush=True)
    webRows = web_bench.rows(build)
    for row in webRows:
        table.add(*row)

    print()
    table.print()
    views = [(n, b) for n, b in benchmarks.items() if n.startswith("wholeIntroTerminalView/")]
    viewLine = ", ".join(f"{n.split('/')[1]} {b['bytes']:.0f} bytes in {b['writes']:.0f} "
                         f"writes, {b['real_time']:.0f} us" for n, b in views)
    print("\nterminal view into a buffer, whole intro: " + viewLine)
    writePage(table, viewLine, bool(webRows))
    return 1 if table.missed else 0


if __name__ == "__main__":
    sys.exit(main())
