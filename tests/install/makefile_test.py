"""make help names every target the Makefile offers."""

import os
import re
import unittest

from install_support import arguments, run

ARGS = arguments()


class Makefile(unittest.TestCase):
    def test_help_lists_every_phony_target(self):
        with open(os.path.join(ARGS.source, "Makefile")) as f:
            text = f.read()
        phony = set(re.search(r"^\.PHONY:(.*?)(?<!\\)$", text, re.M | re.S).group(1)
                    .replace("\\\n", " ").split())
        shown = run(["make", "--no-print-directory", "-C", ARGS.source, "help"]).stdout
        listed = set(re.findall(r"^make (\S+)", shown, re.M))
        # Steps that other targets run are not for people to call.
        steps = {"all", "deps", "configure", "programs"}
        self.assertEqual(listed, phony - steps - {"help"})


if __name__ == "__main__":
    unittest.main()
