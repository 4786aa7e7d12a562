"""The README and the docs/ pages: every file they point to is there, every make target
and manual page they name exists, and the README stays a page a newcomer reads."""

import os
import re
import unittest

from install_support import arguments

ARGS = arguments()
PAGES = ["README.md", "docs/design.md", "docs/web-page.md", "docs/performance.md"]
README_MOST_LINES = 250


def read(name):
    with open(os.path.join(ARGS.source, name), encoding="utf-8") as f:
        return f.read()


class Documents(unittest.TestCase):
    def test_every_link_and_picture_points_to_a_file(self):
        for page in PAGES:
            folder = os.path.dirname(os.path.join(ARGS.source, page))
            for target in re.findall(r"\]\(([^)#]+)(?:#[^)]*)?\)", read(page)):
                if re.match(r"[a-z]+:", target):
                    continue
                with self.subTest(page=page, target=target):
                    self.assertTrue(os.path.exists(os.path.join(folder, target)))

    def test_readme_names_only_make_targets_and_man_pages_that_exist(self):
        text = read("README.md")
        targets = set(re.findall(r"^([a-z-]+):", read("Makefile"), re.M))
        for target in set(re.findall(r"`make ([a-z-]+)", text)):
            with self.subTest(target=target):
                self.assertIn(target, targets)
        for section, page in re.findall(r"`man (?:(\d) )?([a-z]+)`", text):
            name = f"{page}.{section or 1}"
            with self.subTest(page=name):
                self.assertTrue(os.path.exists(os.path.join(ARGS.source, "docs", "man", name)))

    def test_readme_is_short(self):
        self.assertLessEqual(len(read("README.md").splitlines()), README_MOST_LINES)

    def test_the_performance_page_is_the_benchmarks_own(self):
        # Figures are written by bench/run_bench.py, never typed into the page.
        self.assertIn("Written by `make bench` (`bench/run_bench.py`)", read("docs/performance.md"))


if __name__ == "__main__":
    unittest.main()
