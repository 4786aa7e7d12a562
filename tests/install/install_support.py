"""What the install tests share: the build and source folders CTest passes in, running
programs, and the files the build installs."""

import argparse
import os
import subprocess
import sys

# Every file an install writes, relative to the prefix: nothing else may be installed.
INSTALLED = sorted([
    "bin/glx",
    "bin/intro",
    "include/glx_handover.h",
    "share/bash-completion/completions/glx",
    "share/bash-completion/completions/intro",
    "share/intro/diskette/K7.ASC",
    "share/intro/diskette/MAIN.GLX",
    "share/man/man1/glx.1.gz",
    "share/man/man1/intro.1.gz",
    "share/man/man5/glx.5.gz",
    "share/pkgconfig/glx-handover.pc",
])

# What the sample next program prints for each display class after the intro's hand-over.
NEXT_PROGRAM_LINES = {
    "vga": "VGA 640x480 mode 12, adapter bits 0, presets 1/67",
    "mda": "MDA text only, no graphics mode, adapter bits 3, presets 1/67",
}


def arguments(extra=()):
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", required=True)
    parser.add_argument("--source", required=True)
    for name, kwargs in extra:
        parser.add_argument(name, **kwargs)
    args, rest = parser.parse_known_args()
    sys.argv[1:] = rest
    return args


def run(argv, cwd=None, env=None, check=True, input=None):
    """Runs a program and returns it, failing with its output when `check` and it failed."""
    environment = dict(os.environ)
    environment.pop("GLX_HANDOVER", None)
    environment.update(env or {})
    # No limit of its own: CTest's timeout for the entry, set from measured times, ends a
    # run that hangs, and a busy machine only makes a command slower.
    done = subprocess.run(argv, cwd=cwd, env=environment, input=input, capture_output=True,
                          text=True)
    if check and done.returncode != 0:
        raise AssertionError(f"{argv} exited {done.returncode}\n{done.stdout}\n{done.stderr}")
    return done


def files_under(root):
    """Every file and symbolic link under `root`, relative to it, sorted."""
    found = []
    for folder, _, names in os.walk(root):
        for name in names:
            found.append(os.path.relpath(os.path.join(folder, name), root))
    return sorted(found)


def project_version(build):
    return run([os.path.join(build, "intro"), "--version"]).stdout.split()[-1]
