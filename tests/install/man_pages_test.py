"""The manual pages as man shows them: no groff warning (tables that fit 80 columns
included), a whatis line lexgrog finds, the build's version, and the same options as the
programs' --help, both ways. Bash completion offers what --help lists."""

import os
import re
import subprocess
import unittest

from install_support import arguments, project_version, run

ARGS = arguments()
PAGES = {"intro.1": "intro", "glx.1": "glx", "glx.5": "glx"}


def help_of(argv):
    return run([os.path.join(ARGS.build, argv[0])] + argv[1:] + ["--help"]).stdout


def help_options(text):
    """The options a --help lists: -h,--help on a line of its own section."""
    found = set()
    for line in text.splitlines():
        match = re.match(r"^  (-[-\w]+(?:,-[-\w]+)*)", line)
        if match:
            found.update(match.group(1).split(","))
    return found


def subcommands(text):
    section = text.split("Subcommands:", 1)[1]
    return set(re.findall(r"^  ([a-z][a-z-]*) ", section, re.M))


def plain(roff):
    return re.sub(r"\\f[BIRP]", "", roff).replace("\\-", "-")


def section(roff, name):
    match = re.search(r"^\.SH " + name + r"\n(.*?)(?=^\.SH |\Z)", roff, re.M | re.S)
    return match.group(1) if match else ""


def tagged(roff, name):
    """The tags of a section's .TP items: the line after each .TP."""
    lines = section(roff, name).splitlines()
    tags = [plain(lines[i + 1]) for i, line in enumerate(lines[:-1]) if line == ".TP"]
    return [re.sub(r"^\.[A-Z]+ ", "", tag).replace('"', "") for tag in tags]


def page_options(roff):
    found = set()
    for tag in tagged(roff, "OPTIONS"):
        found.update(re.findall(r"(?<![\w-])(--?[a-zA-Z][\w-]*)", tag))
    return found


def read_page(name):
    with open(os.path.join(ARGS.build, name)) as f:
        return f.read()


class ManPages(unittest.TestCase):
    def test_every_page_renders_without_a_warning(self):
        for name in PAGES:
            path = os.path.join(ARGS.build, name)
            with self.subTest(page=name):
                groff = run(["groff", "-ww", "-z", "-t", "-man", "-Tutf8", path])
                self.assertEqual(groff.stderr, "")
                shown = run(["man", "--warnings=w", "-l", path],
                            env={"MANWIDTH": "80", "MANPAGER": "cat", "LC_ALL": "C.UTF-8"})
                self.assertEqual(shown.stderr, "")
                self.assertGreater(len(shown.stdout.splitlines()), 20)
                self.assertLessEqual(max(len(l) for l in shown.stdout.splitlines()), 80)

    def test_lexgrog_finds_the_whatis_line(self):
        for name, program in PAGES.items():
            with self.subTest(page=name):
                out = run(["lexgrog", os.path.join(ARGS.build, name)]).stdout
                self.assertRegex(out, r': "' + program + r' - \S.{10,}"\n$')

    def test_each_page_carries_the_build_version(self):
        for name in PAGES:
            with self.subTest(page=name):
                header = re.search(r"^\.TH (.*)$", read_page(name), re.M).group(1)
                self.assertIn('"intro ' + project_version(ARGS.build) + '"', header)

    def test_intro_page_and_help_name_the_same_options(self):
        self.assertEqual(page_options(read_page("intro.1")), help_options(help_of(["intro"])))

    def test_glx_page_and_help_name_the_same_commands_and_options(self):
        top = help_of(["glx"])
        commands = subcommands(top)
        self.assertEqual(commands, {"pack", "info", "text"})
        described = {tag.split()[0] for tag in tagged(read_page("glx.1"), "COMMANDS")}
        self.assertEqual(described, commands)
        options = help_options(top)
        for command in commands:
            options |= help_options(help_of(["glx", command]))
        self.assertEqual(page_options(read_page("glx.1")), options)


class BashCompletion(unittest.TestCase):
    def complete(self, script, words):
        """COMPREPLY after completing the last of `words` (the first is the program)."""
        program = os.path.join(ARGS.build, words[0])
        quoted = " ".join("'" + w + "'" for w in [program] + words[1:])
        code = (f"source '{os.path.join(ARGS.source, 'packaging/bash-completion', script)}'\n"
                f"COMP_WORDS=({quoted}); COMP_CWORD={len(words) - 1}\n"
                f"_{script}; printf '%s\\n' \"${{COMPREPLY[@]}}\"")
        return sorted(run(["bash", "--norc", "-c", code]).stdout.split())

    def test_intro_completes_its_options_and_display_classes(self):
        self.assertEqual(self.complete("intro", ["intro", "--di"]), ["--display"])
        self.assertEqual(self.complete("intro", ["intro", "--display", ""]),
                         sorted(["vga", "mcga", "ega", "ega-mono", "cga", "hercules", "mda"]))
        self.assertEqual(self.complete("intro", ["intro", "--charset", "a"]), ["acs", "ascii"])
        self.assertEqual(self.complete("intro", ["intro", "--monitor", ""]),
                         ["amber", "green", "white"])
        everything = set(self.complete("intro", ["intro", "--"]))
        self.assertEqual(everything, {o for o in help_options(help_of(["intro"]))
                                      if o.startswith("--")})

    def test_glx_completes_its_commands_and_their_options(self):
        self.assertEqual(self.complete("glx", ["glx", ""]),
                         sorted(["pack", "info", "text", "--help", "--version"]))
        self.assertEqual(self.complete("glx", ["glx", "pack", "--n"]), ["--needs-coprocessor"])
        self.assertEqual(self.complete("glx", ["glx", "text", "--o"]), ["--output"])


if __name__ == "__main__":
    unittest.main()
