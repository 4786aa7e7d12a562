#!/usr/bin/env python3
"""Writes the C++ source of the compiled-in ROM fonts of the PC's display adapters.

Usage: rom_font_source.py FONT_DIR OUTPUT.cc

Rasterises the TrueType conversions of the ROM fonts (Debian's fonts-pc) with FreeType,
through PIL, into monochrome glyph tables for all 256 codes. Each code is looked up by the
Unicode character it shows (scripts/cp437.py), so the fonts' own glyph order does not
matter. These fonts are outlines on a pixel grid; the script finds the size at which the
full block fills exactly the font's cell and then checks, rather than assumes, that every
glyph is exact there: antialiased rendering must give only full and empty pixels. The build
stops with a message when a font lacks a character, is not pixel-exact, draws outside its
cell, or a nine-pixel font breaks the line-drawing rule of its ninth column, and when the
VGA's nine-dot font differs from its 8 x 16 font anywhere but at the nine-dot alternates.
"""
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cp437 import GLYPHS  # noqa: E402

try:
    from PIL import Image, ImageDraw, ImageFont
except ImportError:
    print("rom_font_source.py: PIL is missing: install the Debian package python3-pil",
          file=sys.stderr)
    sys.exit(1)

# The RomFont enumerator, the font file and the cell it fills.
FONTS = [
    ("Vga8x16", "Px_IBM_VGA8.ttf", 8, 16),
    ("Vga9x16", "Px_IBM_VGA9.ttf", 9, 16),
    ("Ega8x14", "Px_IBM_EGA8.ttf", 8, 14),
    ("Cga8x8", "Px_IBM_CGA.ttf", 8, 8),
    ("Mda9x14", "Px_IBM_MDA.ttf", 9, 14),
]

FULL_BLOCK = "\u2588"

# Pixels a font draws outside its cell that the adapter never shows, as (column, row)
# relative to the cell. The MDA font's "Y" has one pixel in the row above the cell.
# Any other pixel outside a cell stops the build.
KNOWN_STRAY_PIXELS = {
    ("Px_IBM_MDA.ttf", 0x59): {(3, -1)},
}


# In its nine-dot text mode the VGA BIOS draws these codes from a table of alternates made
# for the wider cell; every other glyph of the nine-dot font is the 8 x 16 one.
NINE_DOT_FONT = ("Px_IBM_VGA9.ttf", "Px_IBM_VGA8.ttf")
NINE_DOT_ALTERNATES = {
    0x1D, 0x30, 0x4D, 0x54, 0x56, 0x57, 0x58, 0x59, 0x5A, 0x6D, 0x76, 0x77, 0x78,
    0x91, 0x9B, 0x9D, 0x9E, 0xAB, 0xAC, 0xE8, 0xED,
}


class FontError(Exception):
    pass


def mapped_characters(path):
    """The characters the font's Unicode cmap (platform 3, encoding 1, format 4) maps."""
    with open(path, "rb") as f:
        data = f.read()
    count = struct.unpack(">H", data[4:6])[0]
    tables = {}
    for i in range(count):
        tag, _, offset, _ = struct.unpack(">4sIII", data[12 + 16 * i : 28 + 16 * i])
        tables[tag] = offset
    if b"cmap" not in tables:
        raise FontError("no cmap table")
    cmap = tables[b"cmap"]
    subtables = struct.unpack(">H", data[cmap + 2 : cmap + 4])[0]
    for i in range(subtables):
        platform, encoding, offset = struct.unpack(">HHI", data[cmap + 4 + 8 * i : cmap + 12 + 8 * i])
        start = cmap + offset
        if (platform, encoding) == (3, 1) and struct.unpack(">H", data[start : start + 2])[0] == 4:
            return format4_characters(data, start)
    raise FontError("no Unicode cmap of format 4")


def format4_characters(data, start):
    segments = struct.unpack(">H", data[start + 6 : start + 8])[0] // 2
    ends = struct.unpack(f">{segments}H", data[start + 14 : start + 14 + 2 * segments])
    begin = start + 16 + 2 * segments
    starts = struct.unpack(f">{segments}H", data[begin : begin + 2 * segments])
    characters = set()
    for first, last in zip(starts, ends):
        if first != 0xFFFF:
            characters.update(chr(c) for c in range(first, last + 1))
    return characters


def draw(font, character, margin, mono):
    size = 4 * margin
    image = Image.new("L", (size, size), 0)
    canvas = ImageDraw.Draw(image)
    canvas.fontmode = "1" if mono else "L"
    canvas.text((margin, margin), character, font=font, fill=255)
    return image


def is_exact(image):
    return set(image.getdata()) <= {0, 255}


def find_pixel_size(path, width, height):
    """The pixel size at which the full block is exactly width x height, and its origin."""
    for size in range(1, 65):
        font = ImageFont.truetype(path, size)
        block = draw(font, FULL_BLOCK, 2 * height, mono=False)
        box = block.getbbox()
        if box and (box[2] - box[0], box[3] - box[1]) == (width, height) and is_exact(block):
            return font, size, box[0], box[1]
    raise FontError(f"no pixel size draws the full block as exactly {width} x {height}")


def glyph_rows(path, name, width, height):
    font, size, left, top = find_pixel_size(path, width, height)
    characters = mapped_characters(path)
    margin = 2 * height
    glyphs = []
    for code, character in enumerate(GLYPHS):
        where = f"code {code:#04x} (U+{ord(character):04X})"
        if code == 0:
            glyphs.append([0] * height)  # code 0 shows nothing
            continue
        if character not in characters:
            raise FontError(f"no glyph for {where}")
        smooth = draw(font, character, margin, mono=False)
        sharp = draw(font, character, margin, mono=True)
        if not is_exact(smooth) or list(smooth.getdata()) != list(sharp.getdata()):
            raise FontError(f"{where} is not pixel-exact at {size} pixels per em")
        pixels = sharp.load()
        lit = {(x - left, y - top) for x in range(sharp.width) for y in range(sharp.height)
               if pixels[x, y]}
        outside = {(x, y) for x, y in lit if not (0 <= x < width and 0 <= y < height)}
        if outside - KNOWN_STRAY_PIXELS.get((name, code), set()):
            raise FontError(f"{where} does not fit its {width} x {height} cell at {size} "
                            f"pixels per em: pixels at {sorted(outside)}")
        if width == 9:
            check_ninth_column(lit, code, height, where)
        glyphs.append([sum(0x80 >> x for x in range(8) if (x, y) in lit) for y in range(height)])
    return glyphs, size


def check_ninth_column(lit, code, height, where):
    """A font of nine-pixel glyphs must already follow the line-drawing rule."""
    repeats = 0xC0 <= code <= 0xDF
    for y in range(height):
        expected = (7, y) in lit if repeats else False
        if ((8, y) in lit) != expected:
            raise FontError(f"{where}: the ninth column breaks the line-drawing rule in row {y}")


def check_nine_dot_alternates(nine_dot, eight_dot):
    """The nine-dot font must differ from the 8 x 16 one at exactly the alternates."""
    for code in range(256):
        differs = nine_dot[code] != eight_dot[code]
        if differs != (code in NINE_DOT_ALTERNATES):
            what = "differs from" if differs else "equals"
            raise FontError(f"code {code:#04x} {what} the glyph of {NINE_DOT_FONT[1]}, "
                            f"but is {'not ' if differs else ''}one of the nine-dot alternates")


def cpp_source(fonts):
    lines = [
        "// Generated from Debian's fonts-pc by scripts/rom_font_source.py; do not edit.",
        '#include "render/rom_font.h"',
        "",
        "namespace render {",
        "",
        "namespace {",
        "",
    ]
    for enumerator, file_name, size, height, glyphs in fonts:
        lines.append(f"// {file_name} at {size} pixels per em: 256 glyphs of {height} rows.")
        lines.append(f"constexpr std::uint8_t k{enumerator}[256 * {height}] = {{")
        for code, rows in enumerate(glyphs):
            values = ", ".join(f"0x{row:02X}" for row in rows)
            lines.append(f"    {values},  // {code:02X}")
        lines += ["};", ""]
    lines += [
        "struct Table {",
        "  const std::uint8_t* rows;",
        "  int height;",
        "};",
        "",
        "Table tableOf(RomFont font) {",
        "  switch (font) {",
    ]
    for enumerator, _, _, height, _ in fonts:
        lines.append(f"    case RomFont::{enumerator}:")
        lines.append(f"      return {{k{enumerator}, {height}}};")
    lines += [
        "  }",
        f"  return {{k{fonts[0][0]}, {fonts[0][3]}}};",
        "}",
        "",
        "}  // namespace",
        "",
        "int glyphHeight(RomFont font) { return tableOf(font).height; }",
        "",
        "std::uint8_t glyphRow(RomFont font, std::uint8_t code, int y) {",
        "  const Table table = tableOf(font);",
        "  return table.rows[code * table.height + y];",
        "}",
        "",
        "}  // namespace render",
        "",
    ]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        print("usage: rom_font_source.py FONT_DIR OUTPUT.cc", file=sys.stderr)
        return 2
    font_dir, output_path = sys.argv[1], sys.argv[2]
    fonts = []
    for enumerator, file_name, width, height in FONTS:
        path = os.path.join(font_dir, file_name)
        try:
            glyphs, size = glyph_rows(path, file_name, width, height)
        except (OSError, struct.error, FontError) as e:
            print(f"rom_font_source.py: {path}: {e}", file=sys.stderr)
            return 1
        fonts.append((enumerator, file_name, size, height, glyphs))
    glyphs_of = {file_name: glyphs for _, file_name, _, _, glyphs in fonts}
    try:
        check_nine_dot_alternates(*(glyphs_of[name] for name in NINE_DOT_FONT))
    except FontError as e:
        print(f"rom_font_source.py: {os.path.join(font_dir, NINE_DOT_FONT[0])}: {e}",
              file=sys.stderr)
        return 1
    # Written beside and renamed, so an interrupted run leaves no half file for the build.
    with open(output_path + ".tmp", "w") as f:
        f.write(cpp_source(fonts))
    os.replace(output_path + ".tmp", output_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
