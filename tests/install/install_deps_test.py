"""What each make target asks apt to install: scripts/install-deps.sh run with stand-ins for
dpkg-query (which answers from a list of installed packages) and apt-get (which writes down
what it is asked and then fails, so that make stops before it builds anything)."""

import os
import stat
import tempfile
import unittest

from install_support import arguments, run

ARGS = arguments()

# What a machine needs to build and play the intro, and nothing else: the compiler, CMake,
# Ninja, pkg-config, python3 for the build's scripts, the libraries the programs link, the
# ROM fonts and the rasteriser the build draws them with.
PLAYER = {
    "g++", "cmake", "ninja-build", "pkg-config", "python3",
    "libcli11-dev", "libgif-dev", "zlib1g-dev", "libzopfli-dev", "libncurses-dev",
    "libsixel-dev", "libwebp-dev",
    "fonts-pc", "python3-pil",
}

# A package each target needs beyond the player's, and must ask for.
NEEDED = {
    "test": {"libgtest-dev", "libpng-dev", "chromium", "emscripten", "tmux", "screen", "libbenchmark-dev",
             "xvfb", "xterm", "kitty", "mlterm", "x11-apps", "imagemagick", "webp"},
    "test-sanitize": {"libgtest-dev"},
    "web": {"emscripten", "nodejs", "terser"},
    "bench": {"libbenchmark-dev", "libpng-dev", "optipng", "zopfli", "gifsicle", "webp"},
    "fuzz": {"clang", "libclang-rt-dev", "libpng-dev"},
    "deb": {"dpkg-dev"},
}

# What only the tests, the page, the benchmarks or the fuzzers use.
NOT_FOR_THE_PLAYER = {"libgtest-dev", "libpng-dev", "libgmock-dev", "googletest", "libbenchmark-dev",
                      "chromium", "emscripten", "nodejs", "terser", "clang", "libclang-rt-dev",
                      "tmux", "screen", "optipng", "zopfli", "gifsicle", "asciinema", "dpkg-dev",
                      "python3-fonttools", "xvfb", "xterm", "kitty", "mlterm", "imagemagick",
                      "webp"}

DPKG_QUERY = """#!/bin/sh
# dpkg-query -W -f='${Status}' PACKAGE
for p in "$@"; do last="$p"; done
if grep -qx "$last" "$STAND_IN_INSTALLED"; then printf 'install ok installed'; exit 0; fi
echo "dpkg-query: no packages found matching $last" >&2
exit 1
"""

APT_GET = """#!/bin/sh
echo "$*" >> "$STAND_IN_APT_LOG"
[ "$1" = update ] && exit 0
exit 1
"""

SUDO = """#!/bin/sh
exec "$@"
"""


def writeScript(folder, name, text):
    path = os.path.join(folder, name)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, os.stat(path).st_mode | stat.S_IXUSR | stat.S_IXGRP | stat.S_IXOTH)


class Machine:
    """A scratch folder with the stand-ins first on the PATH and a list of what is installed."""

    def __init__(self, installed=()):
        self.folder = tempfile.TemporaryDirectory()
        root = self.folder.name
        self.bin = os.path.join(root, "bin")
        os.mkdir(self.bin)
        writeScript(self.bin, "dpkg-query", DPKG_QUERY)
        writeScript(self.bin, "apt-get", APT_GET)
        writeScript(self.bin, "sudo", SUDO)
        self.installed = os.path.join(root, "installed")
        with open(self.installed, "w") as f:
            f.write("".join(p + "\n" for p in installed))
        self.log = os.path.join(root, "apt.log")
        self.build = os.path.join(root, "build")

    def env(self):
        return {"PATH": self.bin + os.pathsep + os.environ["PATH"],
                "STAND_IN_INSTALLED": self.installed, "STAND_IN_APT_LOG": self.log}

    def asked(self):
        """The packages of each `apt-get install`, in order."""
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            calls = [line.split() for line in f]
        return [set(w for w in c[1:] if not w.startswith("-")) for c in calls
                if c and c[0] == "install"]

    def make(self, target):
        return run(["make", "--no-print-directory", "-C", ARGS.source, target,
                    "BUILD=" + self.build, "SANITIZE_BUILD=" + self.build + "-sanitize",
                    "FUZZ_BUILD=" + self.build + "-fuzz"],
                   env=self.env(), check=False)

    def script(self, *sets):
        return run([os.path.join(ARGS.source, "scripts", "install-deps.sh"), *sets],
                   env=self.env(), check=False)

    def close(self):
        self.folder.cleanup()


class InstallDeps(unittest.TestCase):
    def machine(self, installed=()):
        m = Machine(installed)
        self.addCleanup(m.close)
        return m

    def asksOnce(self, m, done):
        asked = m.asked()
        self.assertEqual(len(asked), 1, done.stdout + done.stderr)
        return asked[0]

    def test_make_run_on_a_bare_machine_asks_for_the_players_packages_only(self):
        m = self.machine()
        done = m.make("run")
        self.assertNotEqual(done.returncode, 0)
        self.assertEqual(self.asksOnce(m, done), PLAYER)
        self.assertFalse(os.path.exists(m.build), "make went on past a failed install")

    def test_each_target_asks_for_the_player_and_what_it_needs_itself(self):
        for target, needed in NEEDED.items():
            with self.subTest(target=target):
                m = self.machine()
                done = m.make(target)
                self.assertNotEqual(done.returncode, 0)
                asked = self.asksOnce(m, done)
                self.assertLessEqual(PLAYER, asked)
                self.assertLessEqual(needed, asked)

    def test_the_players_set_leaves_out_what_only_the_others_use(self):
        m = self.machine()
        asked = self.asksOnce(m, m.script("run"))
        self.assertEqual(asked & NOT_FOR_THE_PLAYER, set())

    def test_only_missing_packages_are_asked_for(self):
        m = self.machine(installed=sorted(PLAYER - {"fonts-pc"}))
        self.assertEqual(self.asksOnce(m, m.make("run")), {"fonts-pc"})

    def test_nothing_missing_asks_for_nothing(self):
        bare = self.machine()
        everything = self.asksOnce(bare, bare.script())
        m = self.machine(installed=sorted(everything))
        done = m.script()
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(m.asked(), [])

    def test_no_set_is_every_set(self):
        every = set()
        for name in ["run", "test", "web", "bench", "fuzz", "deb"]:
            m = self.machine()
            every |= self.asksOnce(m, m.script(name))
        m = self.machine()
        self.assertEqual(self.asksOnce(m, m.script()), every)

    def test_an_unknown_set_is_refused(self):
        m = self.machine()
        done = m.script("everything")
        self.assertEqual(done.returncode, 2)
        self.assertIn("unknown set 'everything'", done.stderr)
        self.assertEqual(m.asked(), [])


if __name__ == "__main__":
    unittest.main()
