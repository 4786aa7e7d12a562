#!/usr/bin/env python3
"""Runs one command on a fresh 80 x 25 pseudo-terminal and reports what it wrote there.

Usage: pty_run.py [--cwd DIR] [--env NAME=VALUE]... [--size ROWSxCOLUMNS] [--pixels WxH]
                 [--answer vt|kitty|sixel|none] [--paste BYTES] [--resize-storm N]
                 [--flood SECONDS] -- COMMAND [ARG]...

The terminal answers the questions a program asks it as the kind `--answer` names does
(default vt: DA1 only, as every VT-like terminal; konsole: kitty's query, its name and DA1
with sixel, as Konsole 22.12 answers; none: a terminal that answers nothing);
`--pixels` fills in the window's size in pixels. `--paste` pastes that many bytes (lines of
text) as soon as the first question comes, before any answer, as a user pasting during the
start would. `--resize-storm N` drags the window: once the command has written something,
N resizes of a row or a column, one every 16 ms (a window manager's frame), ending at the
size the run started with. `--flood SECONDS` types NUL bytes as fast as the terminal takes
them for that long from the command's first output, as a terminal whose input floods.

Prints one line of JSON: the bytes read from the terminal's master side until the command
closed it, the wall seconds from just before the fork to the command's exit, its exit
status, and the CPU seconds (user and system, to the microsecond) and peak memory the
kernel reports for it. The terminal is read as fast as it is written, so the count is what a terminal
emulator would have received.
"""

import argparse
import fcntl
import json
import os
import pty
import select
import struct
import sys
import termios
import time

ROWS, COLUMNS = 25, 80

# The answers each kind of terminal gives, question by question (as kitty 0.26, Konsole
# 22.12, xterm as a VT340 and a plain VT answered them).
DA1 = b"\x1b[c"
ANSWERS = {
    "none": {},
    "vt": {DA1: b"\x1b[?62;22c"},
    "kitty": {b"\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\": b"\x1b_Gi=31;OK\x1b\\",
              b"\x1b[>0q": b"\x1bP>|kitty(0.26.5)\x1b\\", b"\x1b[16t": b"\x1b[6;19;10t",
              DA1: b"\x1b[?62;c"},
    "konsole": {b"\x1b_Gi=31,s=1,v=1,a=q,t=d,f=24;AAAA\x1b\\": b"\x1b_Gi=31;OK\x1b\\",
                b"\x1b[>0q": b"\x1bP>|Konsole 22.12.3\x1b\\", b"\x1b[16t": b"\x1b[6;19;10t",
                DA1: b"\x1b[?62;1;4c"},
    "sixel": {b"\x1b[>0q": b"\x1bP>|XTerm(379)\x1b\\",
              DA1: b"\x1b[?63;1;2;4;6;9;15;16;22;28c"},
}


def parseArgs():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cwd", default=".")
    parser.add_argument("--env", action="append", default=[])
    parser.add_argument("--save", help="also write the terminal bytes to this file")
    parser.add_argument("--times", help="also write when each piece arrived: JSON pairs of "
                        "seconds since the start and the bytes received by then")
    parser.add_argument("--size", default="%dx%d" % (ROWS, COLUMNS))
    parser.add_argument("--pixels", default="0x0")
    parser.add_argument("--answer", choices=sorted(ANSWERS), default="vt")
    parser.add_argument("--paste", type=int, default=0)
    parser.add_argument("--resize-storm", type=int, default=0)
    parser.add_argument("--flood", type=float, default=0.0)
    parser.add_argument("command", nargs=argparse.REMAINDER)
    args = parser.parse_args()
    if args.command and args.command[0] == "--":
        args.command = args.command[1:]
    if not args.command:
        parser.error("no command")
    return args


def childEnvironment(settings):
    env = dict(os.environ)
    # Only what the caller names decides the terminal's kind and colours.
    for name in ("COLORTERM", "NO_COLOR", "TERM", "LINES", "COLUMNS"):
        env.pop(name, None)
    for setting in settings:
        name, _, value = setting.partition("=")
        env[name] = value
    return env


def answer(replies, received, since, answers):
    """Appends to `replies` the answers to the questions that arrived after `since`, in
    order; returns how far it looked (a question cut in two is looked for again with its
    rest)."""
    if not answers:
        return len(received)
    longest = max(len(q) for q in answers)
    at = since
    while True:
        found = [(received.find(q, at), q) for q in answers]
        found = [(i, q) for i, q in found if i >= 0]
        if not found:
            # A question cut in two has at most longest - 1 bytes here; none answered twice.
            return max(at, len(received) - (longest - 1))
        i, question = min(found)
        replies.append(answers[question])
        at = i + len(question)


def pasteOf(size):
    lines = b"".join(b"pasted line %d of the text the user pasted\n" % i
                     for i in range(size // 30 + 1))
    return lines[:size]


def offer(master, pending):
    """Writes what the terminal takes now of `pending`; returns the rest."""
    if not pending:
        return pending
    try:
        return pending[os.write(master, pending):]
    except BlockingIOError:
        return pending


STORM_INTERVAL = 0.016
FLOOD_BLOCK = b"\0" * 65536


class Flood:
    """NUL bytes typed as fast as the terminal takes them, for a while."""

    def __init__(self, master, seconds):
        self.master = master
        self.seconds = seconds
        self.until = None
        self.sent = 0

    def begin(self):
        if self.until is None and self.seconds > 0:
            self.until = time.monotonic() + self.seconds

    def on(self):
        return self.until is not None and time.monotonic() < self.until

    def send(self):
        if not self.on():
            return
        try:
            self.sent += os.write(self.master, FLOOD_BLOCK)
        except BlockingIOError:
            pass


class Storm:
    """The resizes of a window being dragged, sent from the master side."""

    def __init__(self, master, count, size, pixels):
        self.master = master
        self.left = count
        self.rows, self.columns = size
        self.pixels = pixels
        self.due = None

    def timeout(self):
        return None if self.due is None or self.left == 0 else max(0.0, self.due - time.monotonic())

    def begin(self):
        if self.due is None and self.left > 0:
            self.due = time.monotonic()

    def send(self):
        if self.due is None or self.left == 0 or time.monotonic() < self.due:
            return
        self.left -= 1
        grow = self.left % 2  # odd steps a row and a column larger, the last one as it began
        fcntl.ioctl(self.master, termios.TIOCSWINSZ,
                    struct.pack("HHHH", self.rows + grow, self.columns + grow, *self.pixels))
        self.due += STORM_INTERVAL


def main():
    args = parseArgs()
    env = childEnvironment(args.env)
    start = time.monotonic()
    pid, master = pty.fork()
    if pid == 0:
        rows, columns = (int(n) for n in args.size.split("x"))
        width, height = (int(n) for n in args.pixels.split("x"))
        fcntl.ioctl(sys.stdout.fileno(), termios.TIOCSWINSZ,
                    struct.pack("HHHH", rows, columns, width, height))
        os.chdir(args.cwd)
        os.execvpe(args.command[0], args.command, env)
    received = bytearray()
    arrivals = []
    answers = ANSWERS[args.answer]
    answered = 0  # how far the questions were looked for
    paste = pasteOf(args.paste)
    pasting = b""  # what is left of the paste to write
    held = b""  # the answers, held back until the paste is written
    storm = Storm(master, args.resize_storm, [int(n) for n in args.size.split("x")],
                  [int(n) for n in args.pixels.split("x")])
    flood = Flood(master, args.flood)
    os.set_blocking(master, False)
    while True:
        writing = [master] if pasting or held or flood.on() else []
        timeout = storm.timeout()
        if flood.on():
            timeout = 0.001 if timeout is None else min(timeout, 0.001)
        readable, _, _ = select.select([master], writing, [], timeout)
        storm.send()
        flood.send()
        if not readable:
            pasting = offer(master, pasting)
            if not pasting:
                held = offer(master, held)
            continue
        try:
            chunk = os.read(master, 65536)
        except BlockingIOError:
            continue
        except OSError:  # EIO: the last writer has closed the terminal
            break
        if not chunk:
            break
        received += chunk
        storm.begin()
        flood.begin()
        arrivals.append((time.monotonic() - start, len(received)))
        if paste and DA1 in received:
            pasting, paste = paste, b""
        replies = []
        answered = answer(replies, received, answered, answers)
        held += b"".join(replies)
        pasting = offer(master, pasting)
        if not pasting:
            held = offer(master, held)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.monotonic() - start
    os.close(master)
    if args.save:
        with open(args.save, "wb") as out:
            out.write(received)
    if args.times:
        with open(args.times, "w") as out:
            json.dump(arrivals, out)
    print(json.dumps({"bytes": len(received), "seconds": seconds,
                      "status": os.waitstatus_to_exitcode(status),
                      "cpu": usage.ru_utime + usage.ru_stime, "maxRssKiB": usage.ru_maxrss,
                      "flooded": flood.sent}))


if __name__ == "__main__":
    main()
