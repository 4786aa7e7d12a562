"""Decodes a PNG file to 8-bit RGBA with the standard library's zlib: greyscale, RGB,
palette, grey with alpha and RGBA images of 1 to 8 bits a sample, not interlaced."""

import struct
import zlib

CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _unfilter(data, height, stride, bpp):
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, row = data[at], bytearray(data[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up = prev[i]
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + ((left + up) >> 1)) & 0xFF
            elif kind == 4:
                row[i] = (row[i] + _paeth(left, up, prev[i - bpp] if i >= bpp else 0)) & 0xFF
            elif kind != 0:
                raise ValueError("bad PNG filter %d" % kind)
        rows.append(row)
        prev = row
    return rows


def decode(png):
    """(width, height, RGBA bytes) of a PNG file's bytes."""
    if png[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("not a PNG file")
    at, chunks, idat = 8, {}, b""
    while at < len(png):
        length, kind = struct.unpack(">I4s", png[at:at + 8])
        body = png[at + 8:at + 8 + length]
        at += 12 + length
        if kind == b"IDAT":
            idat += body
        else:
            chunks.setdefault(kind, body)
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", chunks[b"IHDR"])
    if interlace or depth > 8 or colour not in CHANNELS:
        raise ValueError("unsupported PNG: depth %d colour %d interlace %d" % (depth, colour, interlace))
    channels = CHANNELS[colour]
    stride = (width * channels * depth + 7) // 8
    rows = _unfilter(zlib.decompress(idat), height, stride, max(1, channels * depth // 8))
    palette = chunks.get(b"PLTE", b"")
    alpha = chunks.get(b"tRNS", b"")
    out = bytearray()
    scale = 255 // ((1 << depth) - 1)
    for row in rows:
        if depth < 8:
            per_byte = 8 // depth
            samples = [(row[x // per_byte] >> (8 - depth * (x % per_byte + 1))) & ((1 << depth) - 1)
                       for x in range(width * channels)]
        else:
            samples = row
        for x in range(width):
            s = samples[x * channels:(x + 1) * channels]
            if colour == 3:
                i = s[0]
                out += palette[3 * i:3 * i + 3] + bytes([alpha[i] if i < len(alpha) else 255])
            elif colour == 0:
                out += bytes([s[0] * scale] * 3 + [255])
            elif colour == 2:
                out += bytes(s) + b"\xff"
            elif colour == 4:
                out += bytes([s[0]] * 3 + [s[1]])
            else:
                out += bytes(s)
    return width, height, bytes(out)
