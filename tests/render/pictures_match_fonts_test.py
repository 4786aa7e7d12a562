#!/usr/bin/env python3
"""The finished screen of every display class, as the intro's PNG screenshot and as the last
frame of its GIF, pixel for pixel against the same screen drawn here independently: each
cell's character drawn by FreeType (through PIL) straight from Debian's fonts-pc TrueType
fonts into the class's cell, its colours from the attribute byte.

Usage: pictures_match_fonts_test.py INTRO GOLDEN_DIR DISKETTE_DIR FONT_DIR

The cells come from the golden screens (25 lines of characters, a blank line, 25 lines of
attribute bytes in hex): the four colour classes finish on the VGA's screen, ega-mono on
its own. Hercules and MDA draw with ega-mono's cells in the MDA font and finish on other
cells, which no golden screen holds; the rasteriser's tests cover them.
"""
import os
import shutil
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFont

# class, golden screen, font file, pixels per em, the font's glyph width, cell width, height
CLASSES = [
    ("vga", "finished_vga", "Px_IBM_VGA9.ttf", 16, 9, 9, 16),
    ("mcga", "finished_vga", "Px_IBM_VGA8.ttf", 16, 8, 8, 16),
    ("ega", "finished_vga", "Px_IBM_EGA8.ttf", 16, 8, 8, 14),
    ("cga", "finished_vga", "Px_IBM_CGA.ttf", 8, 8, 8, 8),
    ("ega-mono", "finished_ega_mono", "Px_IBM_EGA8.ttf", 16, 8, 9, 14),
]
MONOCHROME = {"ega-mono"}

# The PC's 16 text colours by name.
PC_COLOURS = {
    "black": (0x00, 0x00, 0x00), "blue": (0x00, 0x00, 0xAA), "green": (0x00, 0xAA, 0x00),
    "cyan": (0x00, 0xAA, 0xAA), "red": (0xAA, 0x00, 0x00), "magenta": (0xAA, 0x00, 0xAA),
    "brown": (0xAA, 0x55, 0x00), "light grey": (0xAA, 0xAA, 0xAA),
    "dark grey": (0x55, 0x55, 0x55), "light blue": (0x55, 0x55, 0xFF),
    "light green": (0x55, 0xFF, 0x55), "light cyan": (0x55, 0xFF, 0xFF),
    "light red": (0xFF, 0x55, 0x55), "light magenta": (0xFF, 0x55, 0xFF),
    "yellow": (0xFF, 0xFF, 0x55), "white": (0xFF, 0xFF, 0xFF),
}
MONITORS = {
    "green": {"dark": (0, 0, 0), "normal": (0x00, 0xAA, 0x00), "bright": (0x55, 0xFF, 0x55)},
    "amber": {"dark": (0, 0, 0), "normal": (0xAA, 0x75, 0x00), "bright": (0xFF, 0xB0, 0x00)},
    "white": {"dark": (0, 0, 0), "normal": (0xAA, 0xAA, 0xAA), "bright": (0xFF, 0xFF, 0xFF)},
}

# The attribute bytes the finished screens use, as a colour adapter shows them: foreground
# and background.
COLOUR_ATTRIBUTES = {
    0x01: ("blue", "black"), 0x08: ("dark grey", "black"), 0x0B: ("light cyan", "black"),
    0x0E: ("yellow", "black"), 0x10: ("black", "blue"), 0x30: ("black", "cyan"),
    0x31: ("blue", "cyan"), 0x40: ("black", "red"), 0x4B: ("light cyan", "red"),
    0x4F: ("white", "red"), 0x70: ("black", "light grey"),
}
# The same bytes on a monochrome display: text level, background level, underline. 0x01 is
# underlined, 0x70 reverse video, 0x08 hidden; a set intensity bit makes text bright, and
# the other colour bits no difference.
MONO_ATTRIBUTES = {
    0x01: ("normal", "dark", True), 0x08: ("dark", "dark", False),
    0x0B: ("bright", "dark", False), 0x0E: ("bright", "dark", False),
    0x10: ("normal", "dark", False), 0x1F: ("bright", "dark", False),
    0x30: ("normal", "dark", False), 0x40: ("normal", "dark", False),
    0x4B: ("bright", "dark", False), 0x4F: ("bright", "dark", False),
    0x70: ("dark", "normal", False),
}


def read_golden(path):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    glyphs = lines[:25]
    attrs = [bytes.fromhex(line) for line in lines[26:51]]
    return glyphs, attrs


def cell_glyph(font, character, width, height):
    """The character drawn into a cell of its own: anything outside the cell is cut off."""
    cell = Image.new("1", (width, height), 0)
    draw = ImageDraw.Draw(cell)
    draw.fontmode = "1"
    draw.text((0, 0), character, font=font, fill=1)
    return cell.load()


def ink(attr, monochrome, monitor):
    """Foreground, background and underline of a cell, blinking in its visible phase."""
    if not monochrome:
        foreground, background = COLOUR_ATTRIBUTES[attr]
        return PC_COLOURS[foreground], PC_COLOURS[background], False
    text, background, underline = MONO_ATTRIBUTES[attr]
    levels = MONITORS[monitor]
    return levels[text], levels[background], underline


def line_drawing(character):
    try:
        return 0xC0 <= character.encode("cp437")[0] <= 0xDF
    except UnicodeEncodeError:
        return False


def expected_screen(glyphs, attrs, font_path, size, glyph_width, width, height, monochrome,
                    monitor):
    font = ImageFont.truetype(font_path, size)
    picture = Image.new("RGB", (80 * width, 25 * height))
    pixels = picture.load()
    cache = {}
    for row in range(25):
        for col in range(80):
            character = glyphs[row][col]
            if character not in cache:
                cache[character] = cell_glyph(font, character, width, height)
            glyph = cache[character]
            # In a nine-pixel cell, an eight-pixel font's ninth column repeats the eighth
            # for the line-drawing codes; a nine-pixel font draws its own.
            repeat = width == 9 and glyph_width == 8 and line_drawing(character)
            fg, bg, underline = ink(attrs[row][col], monochrome, monitor)
            for y in range(height):
                for x in range(width):
                    lit = glyph[7 if x == 8 and repeat else x, y]
                    if underline and y == height - 1:
                        lit = True
                    pixels[col * width + x, row * height + y] = fg if lit else bg
    return picture


def differences(expected, actual):
    if expected.size != actual.size:
        return f"size {actual.size}, expected {expected.size}"
    e, a = expected.load(), actual.load()
    wrong = [(x, y) for y in range(expected.height) for x in range(expected.width)
             if e[x, y] != a[x, y]]
    if wrong:
        return f"{len(wrong)} pixels differ, first at {wrong[0]}"
    return ""


def last_gif_frame(path):
    gif = Image.open(path)
    gif.seek(gif.n_frames - 1)
    return gif.convert("RGB")


def main():
    intro, golden_dir, diskette, font_dir = sys.argv[1:5]
    failures = 0
    with tempfile.TemporaryDirectory() as folder:
        for name in ("K7.ASC", "MAIN.GLX"):
            shutil.copy(os.path.join(diskette, name), folder)
        for cls, golden, font_file, size, glyph_width, width, height in CLASSES:
            monochrome = cls in MONOCHROME
            for monitor in (["green", "amber", "white"] if monochrome else ["green"]):
                subprocess.run([intro, "--instant", "--display", cls, "--monitor", monitor,
                                "--screenshot", "shot.png", "--gif", "run.gif"],
                               cwd=folder, check=True, stdout=subprocess.DEVNULL)
                glyphs, attrs = read_golden(os.path.join(golden_dir, golden + ".txt"))
                expected = expected_screen(glyphs, attrs, os.path.join(font_dir, font_file),
                                           size, glyph_width, width, height, monochrome, monitor)
                for what, actual in (
                        ("screenshot", Image.open(os.path.join(folder, "shot.png")).convert("RGB")),
                        ("GIF's last frame", last_gif_frame(os.path.join(folder, "run.gif")))):
                    problem = differences(expected, actual)
                    verdict = f"FAILED: {problem}" if problem else "matches"
                    print(f"{cls} ({monitor}) {what}: {verdict}")
                    failures += bool(problem)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
