#!/usr/bin/env python3
"""Writes the C++ source of the compiled-in 8 x 16 screen font.

Usage: vga_font_source.py FONT.psf[.gz] OUTPUT.cc

Reads a PC screen font (PSF1 or PSF2, optionally gzipped) that has a Unicode table and
emits its glyphs in code page 437 order: each code is looked up by the Unicode character
the PC shows for it, so the font's own glyph order does not matter. Fails with a message
when the font is not 8 x 16, has no Unicode table, or lacks a glyph for some code.
"""
import gzip
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cp437 import GLYPHS  # noqa: E402

PSF1_MAGIC = b"\x36\x04"
PSF1_MODE512 = 0x01
PSF1_MODEHASTAB = 0x02
PSF1_SEPARATOR = 0xFFFF
PSF1_STARTSEQ = 0xFFFE

PSF2_MAGIC = b"\x72\xb5\x4a\x86"
PSF2_HAS_UNICODE_TABLE = 0x01
PSF2_SEPARATOR = 0xFF
PSF2_STARTSEQ = 0xFE

GLYPH_HEIGHT = 16


class FontError(Exception):
    pass


def parse_psf1(data):
    mode, charsize = data[2], data[3]
    count = 512 if mode & PSF1_MODE512 else 256
    if not mode & PSF1_MODEHASTAB:
        raise FontError("the font has no Unicode table")
    glyphs_end = 4 + count * charsize
    glyphs = [data[4 + i * charsize : 4 + (i + 1) * charsize] for i in range(count)]
    table = {}
    pos = glyphs_end
    for index in range(count):
        in_sequence = False
        while True:
            if pos + 2 > len(data):
                raise FontError("the Unicode table ends early")
            value = data[pos] | data[pos + 1] << 8
            pos += 2
            if value == PSF1_SEPARATOR:
                break
            if value == PSF1_STARTSEQ:
                in_sequence = True  # what follows are combining sequences, not single characters
            elif not in_sequence:
                table.setdefault(chr(value), index)
    return charsize, 8, glyphs, table


def parse_psf2(data):
    def u32(offset):
        return int.from_bytes(data[offset : offset + 4], "little")

    header_size, flags, count, charsize = u32(8), u32(12), u32(16), u32(20)
    height, width = u32(24), u32(28)
    if not flags & PSF2_HAS_UNICODE_TABLE:
        raise FontError("the font has no Unicode table")
    if charsize != height * ((width + 7) // 8):
        raise FontError("inconsistent glyph size")
    glyphs = [data[header_size + i * charsize : header_size + (i + 1) * charsize]
              for i in range(count)]
    table = {}
    pos = header_size + count * charsize
    for index in range(count):
        end = data.index(bytes([PSF2_SEPARATOR]), pos)
        entry = data[pos:end]
        pos = end + 1
        singles = entry.split(bytes([PSF2_STARTSEQ]))[0]
        for ch in singles.decode("utf-8"):
            table.setdefault(ch, index)
    return height, width, glyphs, table


def load_font(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:2] == b"\x1f\x8b":
        data = gzip.decompress(data)
    if data[:2] == PSF1_MAGIC:
        height, width, glyphs, table = parse_psf1(data)
    elif data[:4] == PSF2_MAGIC:
        height, width, glyphs, table = parse_psf2(data)
    else:
        raise FontError("not a PSF1 or PSF2 font")
    if (width, height) != (8, GLYPH_HEIGHT):
        raise FontError(f"glyphs are {width} x {height}, not 8 x {GLYPH_HEIGHT}")
    return glyphs, table


def cp437_rows(glyphs, table):
    rows = [bytes(GLYPH_HEIGHT)]  # code 0 shows nothing
    for code in range(1, 256):
        ch = GLYPHS[code]
        if ch not in table:
            raise FontError(f"no glyph for code {code:#04x} (U+{ord(ch):04X})")
        rows.append(glyphs[table[ch]])
    return rows


def cpp_source(rows, font_name):
    lines = [
        f"// Generated from {font_name} by scripts/vga_font_source.py; do not edit.",
        '#include "host/vga_font.h"',
        "",
        "namespace host {",
        "",
        "namespace {",
        "",
        "constexpr std::array<std::array<std::uint8_t, 16>, 256> kGlyphs{{",
    ]
    for code, glyph in enumerate(rows):
        values = ", ".join(f"0x{b:02X}" for b in glyph)
        lines.append(f"    {{{{{values}}}}},  // {code:02X}")
    lines += [
        "}};",
        "",
        "}  // namespace",
        "",
        "const std::array<std::uint8_t, 16>& vgaGlyph(std::uint8_t code) { return kGlyphs[code]; }",
        "",
        "}  // namespace host",
        "",
    ]
    return "\n".join(lines)


def main():
    if len(sys.argv) != 3:
        print("usage: vga_font_source.py FONT.psf[.gz] OUTPUT.cc", file=sys.stderr)
        return 2
    font_path, output_path = sys.argv[1], sys.argv[2]
    try:
        glyphs, table = load_font(font_path)
        rows = cp437_rows(glyphs, table)
    except (OSError, ValueError, IndexError, FontError) as e:
        print(f"vga_font_source.py: {font_path}: {e}", file=sys.stderr)
        return 1
    source = cpp_source(rows, font_path.rsplit("/", 1)[-1])
    # Written beside and renamed, so an interrupted run leaves no half file for the build.
    with open(output_path + ".tmp", "w") as f:
        f.write(source)
    os.replace(output_path + ".tmp", output_path)
    return 0


if __name__ == "__main__":
    sys.exit(main())
