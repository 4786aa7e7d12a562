"""The adapter's picture in real terminals: each terminal runs the intro under Xvfb, and the
screen, taken at the end, must hold the intro's own --screenshot at the window's top-left
(kitty's graphics and inline images every pixel identical, sixel every channel within 1 %),
or, where the terminal draws no pixels (plain xterm, tmux), the cells and no picture. The
next program must start on the first text row below the picture, and keys typed before the
terminal answered the query burst must reach it, in order, with no answer among them.

Usage: terminal_pictures_test.py --build DIR [CASE ...]
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "support"))
import x_terminal  # noqa: E402

BUILD = None
# A channel within 1 % of 255.
SIXEL_TOLERANCE = 2
# The next program asks the terminal where the cursor is (DSR), writes that row, the
# window's rows and pixel height and the keys it read before the answer (in hex, "-" for
# none) into `handed-over`, and keeps the intro's screen standing until the test ends it
# (its process number is in `standing.pid`: on script(1)'s pty the terminal's going away
# does not reach it).
STANDING_PROGRAM = """#!/usr/bin/python3
import fcntl, os, re, signal, struct, termios, tty
with open("standing.pid", "w") as f:
    f.write(str(os.getpid()))
saved = termios.tcgetattr(0)
tty.setraw(0, termios.TCSANOW)  # TCSANOW: the keys queued stay
os.write(1, b"\\x1b[6n")
# Read up to the cursor report itself: whatever came before it (keys, or answers the
# intro left behind) is kept as the keys read.
reply = b""
report = None
while report is None:
    reply += os.read(0, 1)
    report = re.search(rb"\\x1b\\[(\\d+);\\d+R$", reply)
termios.tcsetattr(0, termios.TCSANOW, saved)
rows, _, _, height = struct.unpack("HHHH", fcntl.ioctl(1, termios.TIOCGWINSZ, bytes(8)))
row = int(report.group(1))
keys = reply[:report.start()].hex() or "-"
os.write(1, b"next program here")
with open("handed-over.part", "w") as f:
    f.write("%d %d %d %s" % (row, rows, height, keys))
os.rename("handed-over.part", "handed-over")
signal.pause()
"""
# A marker the tmux pane's next program writes is found in the pane's text.
NEXT_LINE = "next program here"


def diskette(folder):
    shutil.copy(os.path.join(BUILD, "diskette", "K7.ASC"), folder)
    payload = os.path.join(folder, "standing.sh")
    with open(payload, "w") as f:
        f.write(STANDING_PROGRAM)
    os.chmod(payload, 0o755)
    subprocess.run([os.path.join(BUILD, "glx"), "pack", payload, "-o",
                    os.path.join(folder, "MAIN.GLX")], check=True)


def intro_command(folder, args, through_script=False):
    """The intro with its standard error kept, writing its own screenshot; with
    `through_script` on a pty of script(1)'s, which relays every byte to the terminal and
    back, as a user's recording of a session does."""
    line = " ".join([os.path.join(BUILD, "intro"), "--screenshot", "expected.png"] + args)
    if through_script:
        line = "script -qfec '%s 2> intro-stderr' /dev/null" % line
        return ["sh", "-c", "cd '%s' && exec %s" % (folder, line)]
    return ["sh", "-c", "cd '%s' && exec %s 2> intro-stderr" % (folder, line)]


class PicturesInTerminals(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="terminal-pictures-")
        diskette(self.folder)

    def tearDown(self):
        self.end_standing_program()
        if os.environ.get("KEEP_TEST_FILES") is None:
            shutil.rmtree(self.folder, ignore_errors=True)

    def end_standing_program(self):
        """Ends the next program if it started, and waits until it has gone: script(1) and
        its shell end with it, so that nothing of the test outlives it."""
        try:
            with open(self.path("standing.pid")) as f:
                pid = int(f.read())
        except (OSError, ValueError):
            return
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            return

        def gone():
            try:
                with open("/proc/%d/stat" % pid) as f:
                    return f.read().rsplit(")", 1)[1].split()[0] == "Z"
            except OSError:
                return True
        x_terminal.wait_until(gone, 30, "the next program to end")

    def path(self, name):
        return os.path.join(self.folder, name)

    def stderr(self):
        with open(self.path("intro-stderr"), errors="replace") as f:
            return f.read()

    def run_in(self, terminal, args=(), font_size=12, columns=100, through_script=False):
        missing = x_terminal.missing_programs(terminal)
        if missing:
            self.fail("not installed: " + ", ".join(missing))
        x = x_terminal.XServer()
        self.addCleanup(x.__exit__, None, None, None)
        x.__enter__()
        term = x.start_terminal(terminal, intro_command(self.folder, list(args), through_script),
                                cwd=self.folder, columns=columns, rows=40, font_size=font_size)
        # kitty starts in a second or two and the intro plays in 6.4 s when the machine is
        # idle; the limit is for one whose every core is busy, times wait_until's scale.
        term.wait_for_file(self.path("handed-over"), timeout=120)
        return x, term

    def assert_picture_shows(self, terminal, args, tolerance, columns=100, through_script=False,
                             top=8):
        x, _ = self.run_in(terminal, args, columns=columns, through_script=through_script)
        shot = self.path("root.png")

        def found():
            return x_terminal.find_picture(x.screenshot(shot), self.path("expected.png"),
                                           tolerance)
        try:
            # The terminal draws what it has read on its next frame; a generous limit.
            where = x_terminal.wait_until(found, 30, "the picture on the screen")
        except x_terminal.XTerminalError:
            self.fail("%s %s: the intro's screenshot is not on the screen; stderr: %r" %
                      (terminal, args, self.stderr()))
        self.assertLess(where[0], 8, where)
        self.assertLess(where[1], top, where)
        self.assertEqual(self.stderr(), "")
        # The next program's cursor: on the first text row below the picture.
        from PIL import Image
        with Image.open(self.path("expected.png")) as expected:
            picture_height = expected.size[1]
        with open(self.path("handed-over")) as f:
            row, rows, window_height = (int(n) for n in f.read().split()[:3])
        cell_height = window_height // rows
        self.assertEqual(row, -(-picture_height // cell_height) + 1,
                         "cursor row %d, cells of %d pixels" % (row, cell_height))

    def drawn_screen(self, x):
        """The screen once the terminal has drawn something on it: it shows what it read on
        a frame of its own, after the next program has started."""
        from PIL import Image
        shot = self.path("root.png")

        def drawn():
            with Image.open(x.screenshot(shot)) as screen:
                return screen.getbbox() is not None
        try:
            x_terminal.wait_until(drawn, 30, "anything drawn on the screen")
        except x_terminal.XTerminalError:
            self.fail("nothing drawn at all; stderr: %r" % self.stderr())
        return shot

    def assert_cells(self, terminal):
        x, _ = self.run_in(terminal)
        shot = self.drawn_screen(x)
        self.assertIsNone(x_terminal.find_picture(shot, self.path("expected.png"),
                                                  SIXEL_TOLERANCE))
        self.assertEqual(self.stderr(), "")

    def test_kitty_graphics(self):
        self.assert_picture_shows("kitty", [], 0)

    def test_kitty_graphics_scaled_and_stretched(self):
        self.assert_picture_shows("kitty", ["--display", "cga", "--aspect"], 0)

    def test_mlterm_inline_images(self):
        # mlterm's cells are narrower: 120 of them hold 720 pixels.
        self.assert_picture_shows("mlterm", [], 0, columns=120)

    def test_mlterm_sixel(self):
        self.assert_picture_shows("mlterm", ["--graphics", "sixel", "--display", "ega"],
                                  SIXEL_TOLERANCE)

    def test_xterm_vt340_sixel(self):
        self.assert_picture_shows("xterm-vt340", [], SIXEL_TOLERANCE)

    def test_xterm_vt340_sixel_monochrome(self):
        self.assert_picture_shows("xterm-vt340", ["--display", "mda", "--monitor", "amber"],
                                  SIXEL_TOLERANCE)

    def test_kitty_instant_run_with_every_core_busy(self):
        """--instant through script(1) ends within moments of its burst: it waits for kitty's
        answers even when every core is busy, shows the finished screen's pixels, and leaves
        no answer to be echoed or read by the next program."""
        burners = [subprocess.Popen(["sh", "-c", "while :; do :; done"],
                                    stdout=subprocess.DEVNULL, start_new_session=True)
                   for _ in range(os.cpu_count() or 1)]

        def stop_burners():
            for burner in burners:
                burner.kill()
                burner.wait()
        self.addCleanup(stop_burners)
        self.assert_picture_shows("kitty", ["--instant"], 0, through_script=True)
        with open(self.path("handed-over")) as f:
            keys = f.read().split()[3]
        self.assertEqual(keys, "-", "the next program read %r" % bytes.fromhex(keys)
                         if keys != "-" else "")

    def test_konsole_whole_stills(self):
        """Konsole answers kitty's query but ignores changed-rectangle frames: the run on the
        real clock ends showing the finished screen's every pixel."""
        # Konsole's window has its tool bar above the terminal.
        self.assert_picture_shows("konsole", [], 0, top=48)

    def test_plain_xterm_gets_cells(self):
        self.assert_cells("xterm")

    def test_a_window_too_small_gets_cells_and_says_so(self):
        x, _ = self.run_in("kitty", ["--scale", "2"], font_size=8)
        shot = self.drawn_screen(x)
        self.assertIsNone(x_terminal.find_picture(shot, self.path("expected.png"), 0))
        self.assertIn("drawn as text, not as a picture (kitty)", self.stderr())


class CellsInTmux(unittest.TestCase):
    """tmux answers the queries itself and passes no pictures on: cells, as before."""

    def tmux(self, folder, socket):
        """tmux on a socket of this test's own, with an empty configuration of its own."""
        config = os.path.join(folder, "tmux.conf")
        open(config, "w").close()
        return ["tmux", "-L", socket, "-f", config]

    def wait_for_next_program(self, tmux, folder):
        """Waits for the next program's `handed-over`; fails at once, with the pane's last
        text, if the pane's program ended first (the server goes with its only pane)."""
        marker = os.path.join(folder, "handed-over")
        last = [""]

        def ready():
            if os.path.exists(marker):
                return True
            pane = subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True, text=True)
            if pane.returncode != 0 and not os.path.exists(marker):
                self.fail("the pane ended before the next program wrote handed-over; it "
                          "showed:\n%s\nstderr: %s" % (last[0], self.stderr_in(folder)))
            last[0] = pane.stdout
            return False
        # The intro plays in 6.4 s; the limit is for a machine whose every core is busy.
        x_terminal.wait_until(ready, 120, "the next program in tmux")
        return marker

    def stderr_in(self, folder):
        try:
            with open(os.path.join(folder, "intro-stderr"), errors="replace") as f:
                return f.read()
        except OSError:
            return "(none)"

    def test_tmux_gets_cells(self):
        folder = tempfile.mkdtemp(prefix="terminal-pictures-")
        self.addCleanup(shutil.rmtree, folder, True)
        diskette(folder)
        tmux = self.tmux(folder, "pictures-%d" % os.getpid())
        subprocess.run(tmux + ["new-session", "-d", "-x", "100", "-y", "40",
                               " ".join(intro_command(folder, [])[:2]) + " \"" +
                               intro_command(folder, [])[2] + "\""], check=True)
        self.addCleanup(subprocess.run, tmux + ["kill-server"], check=False)
        self.wait_for_next_program(tmux, folder)
        pane = subprocess.run(tmux + ["capture-pane", "-p"], check=True, capture_output=True,
                              text=True).stdout
        self.assertIn(NEXT_LINE, pane)
        # The cells: the frame's line drawing is on the pane.
        self.assertTrue(any(c in pane for c in "═║╔╗"), pane)
        with open(os.path.join(folder, "intro-stderr")) as f:
            self.assertEqual(f.read(), "")

    def test_keys_typed_before_the_answers_reach_the_next_program(self):
        """Keys typed before the intro asks are read with tmux's answers: they must be put
        back, in order, for the next program, and no answer may reach it."""
        folder = tempfile.mkdtemp(prefix="terminal-pictures-")
        self.addCleanup(shutil.rmtree, folder, True)
        diskette(folder)
        start = os.path.join(folder, "start")
        os.mkfifo(start)
        tmux = self.tmux(folder, "pictures-keys-%d" % os.getpid())
        # The pane waits on the FIFO, not on the terminal, so the keys stay queued there.
        line = "cd '%s' && read _ < start && exec %s 2> intro-stderr" % (
            folder, os.path.join(BUILD, "intro"))
        subprocess.run(tmux + ["new-session", "-d", "-x", "100", "-y", "40",
                               "sh -c \"%s\"" % line], check=True)
        self.addCleanup(subprocess.run, tmux + ["kill-server"], check=False)
        subprocess.run(tmux + ["send-keys", "-l", "dir"], check=True)

        def echoed():
            return "dir" in subprocess.run(tmux + ["capture-pane", "-p"], check=True,
                                           capture_output=True, text=True).stdout
        x_terminal.wait_until(echoed, 30, "the typed keys in the pane")  # tmux echoes at once
        with open(start, "w") as f:
            f.write("go\n")
        marker = self.wait_for_next_program(tmux, folder)
        with open(marker) as f:
            keys = f.read().split()[3]
        self.assertEqual(keys, b"dir".hex())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    args, rest = parser.parse_known_args()
    BUILD = os.path.abspath(args.build)
    unittest.main(argv=[sys.argv[0]] + rest)
