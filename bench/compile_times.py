#!/usr/bin/env python3
"""Times the compilation of each source file of the programs, one after the other.

Usage: compile_times.py [BUILD_DIR]   (default: build)

Reads BUILD_DIR/compile_commands.json (CMake writes it), keeps the files of the programs
(src/ and the sources the build generates, not the tests), compiles each one alone into a
scratch object, and prints the seconds of each, slowest first, with the median. No file
should take more than MAX_RATIO times the median: the slow ones are what an edit waits for.
Exit status 1 when one does.
"""

import json
import os
import shlex
import statistics
import subprocess
import sys
import tempfile
import time

MAX_RATIO = 4.0


def sourceOf(build):
    """The source folder the build folder was configured from."""
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                return line.split("=", 1)[1].strip()
    sys.exit(f"{build} is not a configured build folder")


def programEntries(build, source):
    with open(os.path.join(build, "compile_commands.json")) as f:
        entries = json.load(f)
    src = os.path.join(source, "src") + os.sep
    generated = os.path.join(os.path.abspath(build), "generated") + os.sep
    return [e for e in entries
            if e["file"].startswith(src) or e["file"].startswith(generated)]


def objectless(command, scratch):
    """The entry's command with its object written to `scratch` instead."""
    args = shlex.split(command)
    out = args.index("-o")
    args[out + 1] = scratch
    return [a for i, a in enumerate(args)
            if not (a in ("-MD", "-MMD") or (i > 0 and args[i - 1] in ("-MF", "-MT")) or
                    a in ("-MF", "-MT"))]


def timeEntry(entry, scratch):
    args = objectless(entry["command"], scratch)
    start = time.monotonic()
    subprocess.run(args, cwd=entry["directory"], check=True)
    return time.monotonic() - start


def main():
    build = sys.argv[1] if len(sys.argv) > 1 else "build"
    source = sourceOf(build)
    entries = programEntries(build, source)
    if not entries:
        sys.exit(f"no program sources in {build}/compile_commands.json")
    with tempfile.TemporaryDirectory() as scratch:
        target = os.path.join(scratch, "file.o")
        times = [(timeEntry(e, target), os.path.relpath(e["file"], source)) for e in entries]
    times.sort(reverse=True)
    median = statistics.median(t for t, _ in times)
    for seconds, name in times:
        print(f"{seconds:7.2f} s  {seconds / median:4.1f} x  {name}")
    slowest = times[0][0]
    print(f"{len(times)} files, median {median:.2f} s, slowest {slowest:.2f} s "
          f"({slowest / median:.1f} x the median, target at most {MAX_RATIO:.0f} x)")
    return 0 if slowest <= MAX_RATIO * median else 1


if __name__ == "__main__":
    sys.exit(main())
