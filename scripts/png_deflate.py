#!/usr/bin/env python3
"""Compresses the image data of a PNG data URL with zlib's best, in place.

Usage: png_deflate.py FILE

The page's picture for readers without JavaScript is drawn at build time by the browser
build, which writes its image data in stored blocks (it has no deflate of its own). Its
pixels stay as they are: only the IDAT chunks are joined, inflated and deflated again.
"""
import base64
import struct
import sys
import zlib

PREFIX = b"data:image/png;base64,"
SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(png):
    at = len(SIGNATURE)
    while at < len(png):
        (length,) = struct.unpack(">I", png[at:at + 4])
        kind = png[at + 4:at + 8]
        yield kind, png[at + 8:at + 8 + length]
        at += 12 + length


def chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(
        ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def recompress(png):
    if not png.startswith(SIGNATURE):
        sys.exit("png_deflate.py: not a PNG")
    parts = list(chunks(png))
    data = zlib.decompress(b"".join(d for k, d in parts if k == b"IDAT"))
    out = [SIGNATURE]
    written = False
    for kind, body in parts:
        if kind != b"IDAT":
            out.append(chunk(kind, body))
        elif not written:
            out.append(chunk(b"IDAT", zlib.compress(data, 9)))
            written = True
    return b"".join(out)


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: png_deflate.py FILE")
    with open(sys.argv[1], "rb") as f:
        text = f.read().strip()
    if not text.startswith(PREFIX):
        sys.exit("png_deflate.py: not a PNG data URL")
    png = recompress(base64.b64decode(text[len(PREFIX):]))
    with open(sys.argv[1], "wb") as f:
        f.write(PREFIX + base64.b64encode(png))


if __name__ == "__main__":
    main()
