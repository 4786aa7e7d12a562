#!/usr/bin/env python3
"""The intro in a real xterm, in the PC's own font: every cell must show the picture's cell.

    xterm_cells_test.py INTRO GLX K7.ASC SUPPORT_DIR

xterm runs on a private X server in Px IBM VGA 8 at 16 pixels, whose 8 x 16 cells are the
MCGA's; the intro plays `--display mcga --instant` and writes its `--screenshot`, the
terminal's own picture of the finished screen. For each of the 80 x 25 cells, the screenshot
of the X screen and the picture must split the cell into the same areas: a pixel of one
colour in the picture is one colour in xterm, a pixel of another colour another one. The
colours themselves are the terminal's (xterm's palette is not the PC's), but one PC colour is
always one xterm colour and two are never the same, across the whole screen. A glyph drawn
bold by an overstrike, a wrong glyph or a colour lost makes a cell differ. The cases:
TERM=xterm (eight colours in terminfo; xterm names itself, so bright colours are SGR 90-97),
TERM=xterm-256color (the nearest of 256), COLORTERM=truecolor, and the intro inside GNU
screen in that xterm (TERM=screen, eight colours in terminfo: screen's STY gives sixteen,
never bold).

Exit status 0 when every case matches, 1 otherwise; a missing Xvfb, xterm or font is a
failure that names it (scripts/install-deps.sh installs them for the tests).
"""

import os
import shutil
import subprocess
import sys
import tempfile

COLUMNS, ROWS = 80, 25
CELL_WIDTH, CELL_HEIGHT = 8, 16
FONT = "Px IBM VGA8:pixelsize=16"
# No window manager: xterm's window is at the screen's top-left, its text area a few
# pixels in (the window border and xterm's internal border).
LARGEST_OFFSET = 8
# Keeps the screen until the test ends the terminal, however long the test takes.
STANDING_PROGRAM = "#!/bin/sh\n: > handed-over\nexec sleep infinity\n"

CASES = [
    ("TERM=xterm", {"TERM": "xterm"}),
    ("TERM=xterm-256color", {"TERM": "xterm-256color"}),
    ("COLORTERM=truecolor", {"TERM": "xterm-256color", "COLORTERM": "truecolor"}),
    ("GNU screen", {}),
]
# GNU screen without its greeting, and ending with its terminal instead of living on
# detached. Its messages show on the window's last row for a while, so its window is a row
# taller than the screen.
SCREEN_RC = "startup_message off\nautodetach off\n"
SCREEN_SESSION = "xterm-cells-%d" % os.getpid()


def cells(image, left, top, rows=ROWS):
    """The pixels of each cell of the 80 x 25 screen whose top-left pixel is (left, top), of
    its first `rows` rows."""
    pixels = image.load()
    out = []
    for row in range(rows):
        for col in range(COLUMNS):
            x0, y0 = left + col * CELL_WIDTH, top + row * CELL_HEIGHT
            out.append([pixels[x0 + dx, y0 + dy]
                        for dy in range(CELL_HEIGHT) for dx in range(CELL_WIDTH)])
    return out


def differences(shown, picture):
    """The cells where the two do not split into the same areas with one colour mapping
    throughout: a list of (row, column, why)."""
    found = []
    forward, backward = {}, {}
    for index, (got, want) in enumerate(zip(shown, picture)):
        row, col = divmod(index, COLUMNS)
        for g, w in zip(got, want):
            if forward.setdefault(w, g) != g:
                found.append((row, col, "PC colour %s shows as %s and %s" % (w, forward[w], g)))
                break
            if backward.setdefault(g, w) != w:
                found.append((row, col, "%s shows both %s and %s" % (g, backward[g], w)))
                break
    return found


def best_offset(screen, picture_cells):
    """The text area's top-left in the screenshot: where the fewest cells of the first two
    rows differ."""
    best = None
    first = picture_cells[:2 * COLUMNS]
    for top in range(LARGEST_OFFSET + 1):
        for left in range(LARGEST_OFFSET + 1):
            count = len(differences(cells(screen, left, top, 2), first))
            if best is None or count < best[0]:
                best = (count, left, top)
    return best[1], best[2]


def run_case(name, env, intro, glx, text, support, work):
    folder = os.path.join(work, name.replace("=", "-"))
    os.makedirs(folder)
    shutil.copy(text, os.path.join(folder, "K7.ASC"))
    with open(os.path.join(folder, "stand.sh"), "w") as f:
        f.write(STANDING_PROGRAM)
    subprocess.run([glx, "pack", "stand.sh", "-o", "MAIN.GLX"], cwd=folder, check=True)
    settings = " ".join("%s=%s" % item for item in env.items())
    # xterm sets TERM for its child itself: the case's type is set inside.
    command = ["sh", "-c", "exec env %s %s --instant --display mcga --screenshot pic.png"
               % (settings, intro)]
    rows, extra, sockets = ROWS, {}, None
    if name == "GNU screen":
        sockets = os.path.join(folder, "sockets")
        os.mkdir(sockets, 0o700)
        with open(os.path.join(folder, "screenrc"), "w") as f:
            f.write(SCREEN_RC)
        command = ["screen", "-S", SCREEN_SESSION, "-m", "-c",
                   os.path.join(folder, "screenrc")] + command
        rows, extra = ROWS + 1, {"SCREENDIR": sockets}
    try:
        return compare(folder, command, rows, extra)
    finally:
        if sockets is not None:
            end_screen(sockets)


def end_screen(sockets):
    """Ends the case's GNU screen session, whose window still runs the standing program, and
    waits until it has gone (its socket with it), so that nothing outlives the test."""
    from x_terminal import wait_until

    env = dict(os.environ, SCREENDIR=sockets)
    subprocess.run(["screen", "-S", SCREEN_SESSION, "-X", "quit"], env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wait_until(lambda: not os.listdir(sockets), 30, "GNU screen's session to end")


def compare(folder, command, rows, extra):
    """The cells where xterm, running `command` in `folder`, differs from the intro's
    screenshot: a list of (row, column, why), empty when all match."""
    from PIL import Image
    from x_terminal import XServer, wait_until

    with XServer() as x:
        term = x.start_terminal("xterm", command, cwd=folder, columns=COLUMNS, rows=rows,
                                font=FONT, env=extra)
        term.wait_for_file(os.path.join(folder, "handed-over"))
        picture = Image.open(os.path.join(folder, "pic.png")).convert("RGB")
        picture_cells = cells(picture, 0, 0)
        shot = os.path.join(folder, "screen.png")
        offset = [None]

        # xterm draws what it read in its own time: the state waited for is the match.
        def matches():
            screen = Image.open(x.screenshot(shot)).convert("RGB")
            if offset[0] is None:
                offset[0] = best_offset(screen, picture_cells)
            return not differences(cells(screen, *offset[0]), picture_cells)

        try:
            # xterm draws within a second when idle; the limit is for a machine whose every
            # core is busy, times wait_until's scale.
            wait_until(matches, 30, "the screen in xterm to match the picture", poll=0.2)
            return []
        except Exception:
            screen = Image.open(shot).convert("RGB")
            return differences(cells(screen, *offset[0]), picture_cells)


def main():
    intro, glx, text, support = sys.argv[1:5]
    sys.path.insert(0, support)
    from x_terminal import missing_programs

    missing = missing_programs("xterm") + [p for p in ["screen"] if shutil.which(p) is None]
    if missing:
        print("not installed: " + ", ".join(missing))
        return 1
    if subprocess.run(["fc-list", FONT.split(":")[0]], capture_output=True,
                      text=True).stdout.strip() == "":
        print("not installed: the font %s (fonts-pc)" % FONT)
        return 1
    failed = False
    work = tempfile.mkdtemp(prefix="xterm-cells-")
    try:
        for name, env in CASES:
            found = run_case(name, env, intro, glx, text, support, work)
            if found:
                failed = True
                row, col, why = found[0]
                print("%s: %d of %d cells differ; first at row %d, column %d: %s"
                      % (name, len(found), ROWS * COLUMNS, row + 1, col + 1, why))
            else:
                print("%s: all %d cells match" % (name, ROWS * COLUMNS))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
