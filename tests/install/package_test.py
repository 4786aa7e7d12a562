"""The Debian package, built by CPack from the install rules: its name, metadata and
contents, then installed with dpkg into a throw-away root (its own admin folder, never this
machine's packages), its programs and manual page used there, and removed without a
trace."""

import gzip
import os
import re
import shutil
import subprocess
import tempfile
import unittest

from install_support import INSTALLED, NEXT_PROGRAM_LINES, arguments, files_under, \
    project_version, run

ARGS = arguments()


def packages_of_libraries(programs):
    """The packages that hold the shared libraries the programs name (not those the
    libraries load in turn)."""
    packages = set()
    for program in programs:
        needed = re.findall(r"\(NEEDED\)\s+Shared library: \[([^]]+)\]",
                            run(["readelf", "-d", program]).stdout)
        paths = dict(re.findall(r"^\s*(\S+) => (/\S+) \(0x", run(["ldd", program]).stdout,
                                re.M))
        for name in needed:
            path = paths[name]
            # The file may be known to dpkg by its /lib or its /usr/lib name.
            candidates = [path, os.path.realpath(path)]
            candidates += [c[4:] if c.startswith("/usr/") else "/usr" + c for c in candidates]
            for candidate in candidates:
                owner = run(["dpkg-query", "-S", candidate], check=False)
                if owner.returncode == 0:
                    packages.add(owner.stdout.split(":")[0])
                    break
            else:
                raise AssertionError(f"no package holds {path}")
    return packages


class Package(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        cls.version = project_version(ARGS.build)
        cls.arch = run(["dpkg", "--print-architecture"]).stdout.strip()
        run(["cpack", "-G", "DEB", "--config", os.path.join(ARGS.build, "CPackConfig.cmake"),
             "-B", cls.tmp])
        cls.deb = os.path.join(cls.tmp, f"intro_{cls.version}_{cls.arch}.deb")

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def field(self, name):
        return run(["dpkg-deb", "-f", self.deb, name]).stdout.strip()

    def test_metadata(self):
        self.assertTrue(os.path.isfile(self.deb), os.listdir(self.tmp))
        self.assertEqual(self.field("Package"), "intro")
        self.assertEqual(self.field("Version"), self.version)
        self.assertEqual(self.field("Architecture"), self.arch)
        self.assertTrue(self.field("Maintainer"))
        description = self.field("Description").splitlines()
        self.assertGreater(len(description), 3)
        self.assertIn("intro", description[0])
        info = run(["dpkg-deb", "-I", self.deb]).stdout
        self.assertIn(" md5sums", info)
        # Dependencies come from the programs' libraries, each with a version, and each is
        # a package this machine (where the programs were built and run) has.
        depends = [d.strip() for d in self.field("Depends").split(",")]
        names = {re.match(r"[a-z0-9.+-]+", d).group(0) for d in depends}
        self.assertEqual(names, packages_of_libraries(
            [os.path.join(ARGS.build, p) for p in ("intro", "glx")]))
        # Versions come from the libraries' symbol files (a sanitizer's library has none).
        for d in depends:
            self.assertRegex(d, r"^[a-z0-9.+-]+( \(>= [^)]+\))?$")
        self.assertRegex(self.field("Depends"), r"\blibc6 \(>= [^)]+\)")
        for name in names:
            status = run(["dpkg-query", "-W", "-f=${Status}", name], check=False).stdout
            self.assertIn("install ok installed", status, name)

    def test_contents(self):
        listing = run(["dpkg-deb", "-c", self.deb]).stdout.splitlines()
        files = sorted(line.split()[-1][2:] for line in listing if not line.startswith("d"))
        doc = "usr/share/doc/intro/"
        want = sorted(["usr/" + f for f in INSTALLED] + [doc + "copyright", doc + "changelog.gz"])
        self.assertEqual(files, want)
        for line in listing:
            self.assertIn(" root/root ", line)
            path = line.split()[-1]
            mode = line.split()[0]
            executable = path.startswith("./usr/bin/") or line.startswith("d")
            self.assertEqual(mode, "drwxr-xr-x" if line.startswith("d") else
                             "-rwxr-xr-x" if executable else "-rw-r--r--", path)

    def test_changelog_is_debians_format_for_this_version(self):
        unpacked = os.path.join(self.tmp, "unpacked")
        run(["dpkg-deb", "-x", self.deb, unpacked])
        plain = os.path.join(self.tmp, "changelog")
        with gzip.open(os.path.join(unpacked, "usr/share/doc/intro/changelog.gz")) as f, \
                open(plain, "wb") as out:
            out.write(f.read())
        parsed = run(["dpkg-parsechangelog", "-l", plain]).stdout
        self.assertIn("Source: intro\n", parsed)
        self.assertIn("Version: " + self.version + "\n", parsed)
        self.assertRegex(parsed, r"\nMaintainer: .+ <[^>]+@[^>]+>\n")

    def test_installs_into_a_throw_away_root_runs_and_removes(self):
        root = os.path.join(self.tmp, "root")
        admin = os.path.join(root, "var", "lib", "dpkg")
        for sub in ("info", "updates", "triggers"):
            os.makedirs(os.path.join(admin, sub))
        open(os.path.join(admin, "status"), "w").close()
        dpkg = ["dpkg", "--root=" + root, "--force-not-root", "--log=/dev/null"]
        # dpkg looks for ldconfig and start-stop-daemon on PATH before it installs, and an
        # ordinary user's PATH has no sbin folder.
        path = {"PATH": os.environ.get("PATH", "") + ":/usr/sbin:/sbin"}
        # The libraries are this machine's; the scratch database does not know them.
        run(dpkg + ["--force-depends", "-i", self.deb], env=path)
        status = run(dpkg + ["-s", "intro"]).stdout
        self.assertIn("Status: install ok installed", status)

        usr = os.path.join(root, "usr")
        elsewhere = os.path.join(self.tmp, "elsewhere")
        os.mkdir(elsewhere)
        self.assertEqual(run([os.path.join(usr, "bin/intro"), "--version"], cwd=elsewhere)
                         .stdout.strip(), "intro " + self.version)
        man = run(["man", "-w", "intro"], env={"MANPATH": os.path.join(usr, "share/man")},
                  cwd=elsewhere).stdout.strip()
        self.assertEqual(man, os.path.join(usr, "share/man/man1/intro.1.gz"))
        rendered = run(["man", "glx.5"], env={"MANPATH": os.path.join(usr, "share/man"),
                                              "MANPAGER": "cat", "MANWIDTH": "80"},
                       cwd=elsewhere).stdout
        self.assertIn("GLX_HANDOVER", rendered)
        sample = os.path.join(usr, "share/intro/diskette")
        info = run([os.path.join(usr, "bin/glx"), "info", os.path.join(sample, "MAIN.GLX")],
                   cwd=elsewhere)
        self.assertEqual(info.stdout.splitlines()[-1], "valid")
        diskette = os.path.join(self.tmp, "diskette")
        shutil.copytree(sample, diskette)
        played = run([os.path.join(usr, "bin/intro"), "--instant", "--display", "mda"],
                     cwd=diskette)
        self.assertEqual(played.stdout.strip(), NEXT_PROGRAM_LINES["mda"])

        run(dpkg + ["-r", "intro"], env=path)
        left = [f for f in files_under(root) if not f.startswith("var/lib/dpkg/")]
        self.assertEqual(left, [])
        self.assertEqual(os.listdir(root), ["var"])


if __name__ == "__main__":
    unittest.main()
