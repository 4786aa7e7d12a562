#!/usr/bin/env python3
"""The build's font step stops with a message, and writes no source, for each way a ROM font
can be unfit: each case takes Debian's fonts-pc fonts, changes one glyph of one of them with
fontTools, and runs scripts/rom_font_source.py on the copies.

Usage: rom_font_source_test.py SCRIPT FONT_DIR
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from fontTools.ttLib import TTFont

SCRIPT, FONT_DIR = sys.argv[1], sys.argv[2]
FONT_FILES = ["Px_IBM_VGA8.ttf", "Px_IBM_VGA9.ttf", "Px_IBM_EGA8.ttf", "Px_IBM_CGA.ttf", "Px_IBM_MDA.ttf"]


def units_per_pixel(font, pixels_per_em):
    return font["head"].unitsPerEm // pixels_per_em


def moved(dx, dy):
    """Moves the whole glyph, in pixels. FreeType places a glyph by its left side bearing,
    so that moves too."""
    def change(font, name, unit):
        font["glyf"][name].coordinates.translate((dx * unit, dy * unit))
        advance, bearing = font["hmtx"][name]
        font["hmtx"][name] = (advance, round(bearing + dx * unit))
    return change


def far_edge_in(axis, pixels):
    """Moves the glyph's right (axis 0) or top (axis 1) edge in by that many pixels."""
    def change(font, name, unit):
        glyph = font["glyf"][name]
        edge = max(point[axis] for point in glyph.coordinates)
        for i, point in enumerate(glyph.coordinates):
            if point[axis] == edge:
                moved_point = list(point)
                moved_point[axis] -= pixels * unit
                glyph.coordinates[i] = tuple(moved_point)
    return change


def corner_off(pixels):
    """Moves one corner of the outline off the pixel grid, so an edge slants."""
    def change(font, name, unit):
        glyph = font["glyf"][name]
        x, y = glyph.coordinates[1]
        glyph.coordinates[1] = (x + round(pixels * unit), y + round(pixels * unit))
    return change


# file, its pixels per em, the character changed, how, and what the build must say.
CASES = [
    ("Px_IBM_CGA.ttf", 8, "A", moved(-1, 0),
     "code 0x41 (U+0041) does not fit its 8 x 8 cell"),
    ("Px_IBM_EGA8.ttf", 16, "g", moved(0, -3), "does not fit its 8 x 14 cell"),
    ("Px_IBM_CGA.ttf", 8, "A", corner_off(0.5), "code 0x41 (U+0041) is not pixel-exact"),
    ("Px_IBM_VGA8.ttf", 16, "\u2588", far_edge_in(1, 1),
     "no pixel size draws the full block as exactly 8 x 16"),
    ("Px_IBM_MDA.ttf", 16, "\u2500", far_edge_in(0, 1),
     "code 0xc4 (U+2500): the ninth column breaks the line-drawing rule"),
    ("Px_IBM_MDA.ttf", 16, "A", moved(1, 0),
     "code 0x41 (U+0041): the ninth column breaks the line-drawing rule"),
    # The nine-dot font may differ from the 8 x 16 one only at the BIOS's alternates.
    ("Px_IBM_VGA9.ttf", 16, "A", moved(0, 1),
     "code 0x41 differs from the glyph of Px_IBM_VGA8.ttf, but is not one of the nine-dot "
     "alternates"),
]


class FontStep(unittest.TestCase):
    def test_an_unfit_glyph_stops_the_build_with_a_message(self):
        for file_name, pixels_per_em, character, change, message in CASES:
            with self.subTest(font=file_name, character=f"U+{ord(character):04X}", says=message), \
                    tempfile.TemporaryDirectory() as folder:
                for name in FONT_FILES:
                    shutil.copy(os.path.join(FONT_DIR, name), folder)
                path = os.path.join(folder, file_name)
                font = TTFont(path)
                name = font.getBestCmap()[ord(character)]
                change(font, name, units_per_pixel(font, pixels_per_em))
                font["glyf"][name].recalcBounds(font["glyf"])
                font.save(path)

                output = os.path.join(folder, "rom_font.cc")
                run = subprocess.run([sys.executable, SCRIPT, folder, output],
                                     capture_output=True, text=True)
                self.assertEqual(run.returncode, 1, run.stderr)
                self.assertIn(path, run.stderr)
                self.assertIn(message, run.stderr)
                self.assertFalse(os.path.exists(output))

    def test_a_missing_character_stops_the_build_naming_it(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in FONT_FILES:
                shutil.copy(os.path.join(FONT_DIR, name), folder)
            path = os.path.join(folder, "Px_IBM_EGA8.ttf")
            font = TTFont(path)
            for table in font["cmap"].tables:
                table.cmap.pop(0x263A, None)  # the smiling face of code 1
            font.save(path)
            output = os.path.join(folder, "rom_font.cc")
            run = subprocess.run([sys.executable, SCRIPT, folder, output], capture_output=True,
                                 text=True)
            self.assertEqual(run.returncode, 1, run.stderr)
            self.assertIn(f"{path}: no glyph for code 0x01 (U+263A)", run.stderr)
            self.assertFalse(os.path.exists(output))


if __name__ == "__main__":
    unittest.main(argv=sys.argv[:1])
