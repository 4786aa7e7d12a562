"""Real terminal emulators on a private X server, for tests that look at what a terminal shows.

    from x_terminal import XServer, wait_until

    with XServer() as x:                                  # Xvfb on a free display
        term = x.start_terminal("kitty", ["sh", "-c", "intro; : > done; exec cat"],
                                cwd=folder, columns=100, rows=40)
        term.wait_for_file(os.path.join(folder, "done"))  # a state, not a fixed time
        shot = x.screenshot(os.path.join(folder, "root.png"))
        where = find_picture(shot, "expected.png")         # (x, y) of its top-left, or None
    # leaving the block ends the terminal and the server

Terminals (TERMINALS): "xterm" (plain), "xterm-vt340" (xterm -ti vt340 with decTerminalID vt340
and 256 colour registers, so it draws sixel), "kitty" (software GL), "mlterm" and "konsole"
(its built-in profile, no menu, tab or scroll bar). Each window is
placed at the screen's top-left (there is no window manager), `columns` x `rows` cells, in
`font` at `font_size` (points for xterm and kitty, pixels for mlterm). Every terminal gets a
HOME of its own, so no user configuration reaches it, and its own output goes to a log that
failures quote.

screenshot() is `xwd -root` converted to PNG by ImageMagick. find_picture() looks for a PNG in a
screenshot near the top-left, exactly or with every channel within `tolerance`; it needs
numpy and PIL (Debian's python3-numpy and python3-pil).
"""

import os
import shutil
import signal
import subprocess
import tempfile
import time

from wait_scale import wait_scale

TERMINALS = ("xterm", "xterm-vt340", "kitty", "mlterm", "konsole")

DEFAULT_FONT = "DejaVu Sans Mono"
SCREEN_SIZE = (1280, 1024)
POLL_SECONDS = 0.05


class XTerminalError(Exception):
    """A server or terminal that did not start or a state that did not come."""


def wait_until(predicate, timeout, what, poll=POLL_SECONDS):
    """Calls predicate until it returns something true, and returns that; XTerminalError
    naming `what` after `timeout` seconds times wait_scale(). A limit is written as several
    times what the work takes on a machine whose every core is busy: a passing test never
    reaches it."""
    limit = timeout * wait_scale()
    deadline = time.monotonic() + limit
    while True:
        value = predicate()
        if value:
            return value
        if time.monotonic() > deadline:
            raise XTerminalError("timed out after %.0f s waiting for %s" % (limit, what))
        time.sleep(poll)


def missing_programs(terminal):
    """The programs a test in `terminal` needs that are not installed (empty: it can run)."""
    needed = ["Xvfb", "xwd", "convert", "xterm" if terminal.startswith("xterm") else terminal]
    return [p for p in needed if shutil.which(p) is None]


# A terminal still there this long after SIGTERM is killed: the test has its result by then.
def _end_group(process, grace=5.0):
    if process.poll() is not None:
        return
    try:
        os.killpg(process.pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    try:
        process.wait(timeout=grace)
    except subprocess.TimeoutExpired:
        os.killpg(process.pid, signal.SIGKILL)
        process.wait()


class Terminal:
    """One terminal window and the command it runs."""

    def __init__(self, process, log_path, name):
        self.process = process
        self.log_path = log_path
        self.name = name

    def log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()
        except OSError:
            return ""

    def alive(self):
        return self.process.poll() is None

    def wait_for_file(self, path, timeout=60.0):
        """Waits until `path` exists (the command writes it when it is where the test wants
        it); fails at once, with the terminal's log, if the terminal ends first."""
        def ready():
            if os.path.exists(path):
                return True
            if not self.alive():
                raise XTerminalError("%s ended (status %s) before %s appeared:\n%s" %
                                     (self.name, self.process.returncode, path, self.log()))
            return False
        wait_until(ready, timeout, path)

    def stop(self):
        _end_group(self.process)


class XServer:
    """Xvfb on a display no other server uses, for the life of the `with` block."""

    def __init__(self, size=SCREEN_SIZE):
        self.size = size
        self.display = None
        self._server = None
        self._terminals = []
        self._home = None

    def __enter__(self):
        self._home = tempfile.mkdtemp(prefix="x-terminal-")
        read_end, write_end = os.pipe()
        # -displayfd: the server picks a free display and writes its number when it is ready.
        self._server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % self.size, "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            start_new_session=True)
        os.close(write_end)
        number = b""
        with os.fdopen(read_end, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    break
                number += chunk
        if not number.strip():
            self.__exit__(None, None, None)
            raise XTerminalError("Xvfb did not start")
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        for t in self._terminals:
            t.stop()
        if self._server is not None:
            _end_group(self._server)
        if self._home:
            shutil.rmtree(self._home, ignore_errors=True)
        return False

    def environment(self, extra=None):
        env = dict(os.environ)
        env["DISPLAY"] = self.display
        env.pop("WAYLAND_DISPLAY", None)
        for name in ("TMUX", "COLORTERM", "KITTY_WINDOW_ID", "TERM_PROGRAM", "TERMINFO"):
            env.pop(name, None)
        env.update(extra or {})
        return env

    def start_terminal(self, terminal, command, cwd=None, columns=100, rows=40,
                       font=DEFAULT_FONT, font_size=12, env=None):
        """Starts `terminal` (one of TERMINALS) running `command` (a list) in `cwd`."""
        if terminal not in TERMINALS:
            raise ValueError("unknown terminal %r" % terminal)
        home = tempfile.mkdtemp(prefix=terminal + "-", dir=self._home)
        extra = {"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config")}
        extra.update(env or {})
        if terminal.startswith("xterm"):
            argv = _xterm_argv(terminal == "xterm-vt340", command, columns, rows, font, font_size)
        elif terminal == "kitty":
            argv = _kitty_argv(command, columns, rows, font, font_size)
            extra.setdefault("LIBGL_ALWAYS_SOFTWARE", "1")
            extra["KITTY_CONFIG_DIRECTORY"] = os.path.join(home, "kitty")
        elif terminal == "konsole":
            argv = _konsole_argv(command, columns, rows, font, font_size)
            extra.setdefault("QT_QPA_PLATFORM", "xcb")
            extra.setdefault("XDG_RUNTIME_DIR", home)
        else:
            argv = _mlterm_argv(home, command, columns, rows, font, font_size)
        log_path = os.path.join(home, "terminal.log")
        with open(log_path, "wb") as log:
            process = subprocess.Popen(argv, cwd=cwd, env=self.environment(extra),
                                       stdin=subprocess.DEVNULL, stdout=log, stderr=log,
                                       start_new_session=True)
        term = Terminal(process, log_path, terminal)
        self._terminals.append(term)
        return term

    def screenshot(self, png_path):
        """The whole screen as a PNG file at `png_path`; returns the path."""
        xwd_path = png_path + ".xwd"
        subprocess.run(["xwd", "-root", "-silent", "-display", self.display, "-out", xwd_path],
                       check=True, env=self.environment())
        subprocess.run(["convert", "xwd:" + xwd_path, "png:" + png_path], check=True)
        os.remove(xwd_path)
        return png_path


def _xterm_argv(vt340, command, columns, rows, font, font_size):
    argv = ["xterm", "-geometry", "%dx%d+0+0" % (columns, rows), "-fa", font,
            "-fs", str(font_size), "-xrm", "XTerm*cursorBlink: false", "+sb"]
    if vt340:
        argv += ["-ti", "vt340", "-xrm", "XTerm*decTerminalID: vt340",
                 "-xrm", "XTerm*numColorRegisters: 256"]
    return argv + ["-e"] + list(command)


def _kitty_argv(command, columns, rows, font, font_size):
    options = {
        "font_family": font, "font_size": str(font_size),
        "remember_window_size": "no",
        "initial_window_width": "%dc" % columns, "initial_window_height": "%dc" % rows,
        "window_padding_width": "0", "placement_strategy": "top-left",
        "cursor_blink_interval": "0", "enable_audio_bell": "no",
        "linux_display_server": "x11", "update_check_interval": "0",
        "hide_window_decorations": "yes",
    }
    argv = ["kitty", "--config", "NONE"]
    for key, value in options.items():
        argv += ["-o", "%s=%s" % (key, value)]
    return argv + list(command)


def _konsole_argv(command, columns, rows, font, font_size):
    properties = {
        "TerminalColumns": str(columns), "TerminalRows": str(rows),
        "Font": "%s,%d" % (font, font_size), "ScrollBarPosition": "2",
        "BlinkingCursorEnabled": "false", "TerminalMargin": "0",
    }
    argv = ["konsole", "--separate", "--builtin-profile", "--hide-menubar", "--hide-tabbar",
            "--notransparency", "-qwindowgeometry", "+0+0"]
    for key, value in properties.items():
        argv += ["-p", "%s=%s" % (key, value)]
    return argv + ["-e"] + list(command)


def _mlterm_argv(home, command, columns, rows, font, font_size):
    config = os.path.join(home, ".mlterm")
    os.makedirs(config, exist_ok=True)
    if font:
        with open(os.path.join(config, "aafont"), "w") as f:
            f.write("DEFAULT=%s\nISO10646_UCS4_1=%s\n" % (font, font))
    return ["mlterm", "-g", "%dx%d+0+0" % (columns, rows), "-w", str(font_size),
            "--sb=false", "-A", "-e"] + list(command)


def find_picture(screenshot_png, picture_png, tolerance=0, search=256):
    """Where `picture_png` shows in `screenshot_png` with its top-left in the search x search
    pixels at the screen's top-left: (x, y), or None. tolerance is the largest difference of
    a channel that still counts as the same (0: identical)."""
    import numpy
    from PIL import Image

    screen = numpy.asarray(Image.open(screenshot_png).convert("RGB")).astype(numpy.int16)
    picture = numpy.asarray(Image.open(picture_png).convert("RGB")).astype(numpy.int16)
    height, width = picture.shape[:2]
    span_y = min(search, screen.shape[0] - height + 1)
    span_x = min(search, screen.shape[1] - width + 1)
    if span_x <= 0 or span_y <= 0:
        return None
    # A few pixels spread over the picture rule out most places at once.
    candidates = numpy.ones((span_y, span_x), dtype=bool)
    for py in numpy.linspace(0, height - 1, 9).astype(int):
        for px in numpy.linspace(0, width - 1, 9).astype(int):
            window = screen[py:py + span_y, px:px + span_x]
            close = numpy.abs(window - picture[py, px]).max(axis=2) <= tolerance
            candidates &= close
    for y, x in zip(*numpy.nonzero(candidates)):
        region = screen[y:y + height, x:x + width]
        if numpy.abs(region - picture).max() <= tolerance:
            return int(x), int(y)
    return None


def largest_difference(screenshot_png, picture_png, at):
    """The largest channel difference between the picture and the screenshot's region at
    `at` (x, y), and how many pixels differ at all: for a failure's message."""
    import numpy
    from PIL import Image

    screen = numpy.asarray(Image.open(screenshot_png).convert("RGB")).astype(numpy.int16)
    picture = numpy.asarray(Image.open(picture_png).convert("RGB")).astype(numpy.int16)
    x, y = at
    height, width = picture.shape[:2]
    region = screen[y:y + height, x:x + width]
    if region.shape != picture.shape:
        return None, None
    diff = numpy.abs(region - picture)
    return int(diff.max()), int((diff.max(axis=2) > 0).sum())
