"""glx_handover.h, compiled as C99 and as C++: a recorded GLX_HANDOVER read for the right
process and refused for any other, and the block the real intro hands to a program built
on it, for every display class."""

import os
import shutil
import tempfile
import unittest

from install_support import arguments, run

ARGS = arguments([("--checks", {"nargs": 2, "required": True})])

VGA = "8002e00100004041000001004300"
ZERO = "0 " + "00" * 14 + " 0 0 0 0 0 0"


class HandoverHeader(unittest.TestCase):
    def parse(self, check, value, pid):
        return run([check, value, str(pid)]).stdout.strip()

    def test_a_recorded_value_is_read_only_for_its_own_process(self):
        cases = [
            ("4242:" + VGA, 4242, "1 " + VGA + " 640 480 12 0 1 67"),
            ("4242:" + VGA.upper(), 4242, "1 " + VGA + " 640 480 12 0 1 67"),
            ("17:000000000000000003000100" + "4300", 17, "1 0000000000000000030001004300 0 0 0 3 1 67"),
            ("4242:" + VGA, 4243, ZERO),            # inherited by another process
            ("424:" + VGA, 4242, ZERO),             # a pid that only starts the same
            ("42420:" + VGA, 4242, ZERO),
            (":" + VGA, 4242, ZERO),
            ("4242" + VGA, 4242, ZERO),             # no colon
            ("-4242:" + VGA, 4242, ZERO),
            ("4242:" + VGA[:-1], 4242, ZERO),       # 27 digits
            ("4242:" + VGA + "0", 4242, ZERO),      # 29 digits
            ("4242:" + VGA[:-1] + "g", 4242, ZERO),
            ("4242: " + VGA[1:], 4242, ZERO),
            ("99999999999999999999999:" + VGA, 4242, ZERO),
            ("", 4242, ZERO),
        ]
        for check in ARGS.checks:
            for value, pid, want in cases:
                with self.subTest(check=os.path.basename(check), value=value, pid=pid):
                    self.assertEqual(self.parse(check, value, pid), want)

    def test_the_environment_of_a_process_not_started_by_the_intro_gives_a_zero_block(self):
        for check in ARGS.checks:
            for env in ({}, {"GLX_HANDOVER": "1:" + VGA}):
                with self.subTest(check=os.path.basename(check), env=env):
                    self.assertEqual(run([check], env=env).stdout.strip(), ZERO)

    def test_the_intro_hands_each_display_class_its_block(self):
        # The fields as the display classes give them: width, height, best mode, adapter bits.
        classes = {
            "vga": (640, 480, 12, 0), "mcga": (640, 480, 11, 2), "ega-mono": (640, 350, 10, 0),
            "ega": (640, 350, 9, 0), "cga": (640, 200, 2, 2), "hercules": (720, 348, 2, 3),
            "mda": (0, 0, 0, 3),
        }
        glx = os.path.join(ARGS.build, "glx")
        intro = os.path.join(ARGS.build, "intro")
        with tempfile.TemporaryDirectory() as diskette:
            shutil.copy(os.path.join(ARGS.source, "examples", "K7.ASC"), diskette)
            for check in ARGS.checks:
                run([glx, "pack", check, "-o", os.path.join(diskette, "MAIN.GLX")])
                for display, (width, height, mode, bits) in classes.items():
                    with self.subTest(check=os.path.basename(check), display=display):
                        out = run([intro, "--instant", "--display", display],
                                  cwd=diskette).stdout.split()
                        self.assertEqual(out[0], "1")
                        self.assertEqual(out[2:], [str(width), str(height), str(mode),
                                                   str(bits), "1", "67"])
                        # The bytes are the fields, little-endian.
                        block = bytes.fromhex(out[1])
                        self.assertEqual(int.from_bytes(block[0:2], "little"), width)
                        self.assertEqual(int.from_bytes(block[8:10], "little"), bits)


if __name__ == "__main__":
    unittest.main()
