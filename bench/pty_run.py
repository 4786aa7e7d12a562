#!/usr/bin/env python3
"""Runs one command on a fresh 80 x 25 pseudo-terminal and reports what it wrote there.

Usage: pty_run.py [--cwd DIR] [--env NAME=VALUE]... -- COMMAND [ARG]...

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
import struct
import sys
import termios
import time

ROWS, COLUMNS = 25, 80


def parseArgs():
    parser = argparse.ArgumentParser()
    parser.add_argument("--cwd", default=".")
    parser.add_argument("--env", action="append", default=[])
    parser.add_argument("--save", help="also write the terminal bytes to this file")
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


def main():
    args = parseArgs()
    env = childEnvironment(args.env)
    start = time.monotonic()
    pid, master = pty.fork()
    if pid == 0:
        fcntl.ioctl(sys.stdout.fileno(), termios.TIOCSWINSZ,
                    struct.pack("HHHH", ROWS, COLUMNS, 0, 0))
        os.chdir(args.cwd)
        os.execvpe(args.command[0], args.command, env)
    received = bytearray()
    while True:
        try:
            chunk = os.read(master, 65536)
        except OSError:  # EIO: the last writer has closed the terminal
            break
        if not chunk:
            break
        received += chunk
    _, status, usage = os.wait4(pid, 0)
    seconds = time.monotonic() - start
    os.close(master)
    if args.save:
        with open(args.save, "wb") as out:
            out.write(received)
    print(json.dumps({"bytes": len(received), "seconds": seconds,
                      "status": os.waitstatus_to_exitcode(status),
                      "cpu": usage.ru_utime + usage.ru_stime, "maxRssKiB": usage.ru_maxrss}))


if __name__ == "__main__":
    main()
