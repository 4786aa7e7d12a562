"""Picture file sizes beside the optimisers' (Debian's optipng, zopflipng, gifsicle and
gif2webp) on the same pictures.

optipng and gifsicle start from plain files of the same pixels, so their result does not
depend on ours: optipng -o7 from an 8-bit RGB PNG of the screenshot, gifsicle -O3 from the
GIF with its frames unoptimised to full pictures (gifsicle --unoptimize). zopflipng -y
recompresses our own PNG, its palette and bit depth kept, with zopfli and each of its row
filters; --always_zopflify makes it write its own result even when that is not smaller.
An unenlarged screen's image data must be byte for byte what the zopfli tool (--zlib, 15
iterations) makes of its rows; an enlarged one within 2 % of zopflipng's file. The runs are
on the real clock, where the effort depends on the free processors: a few at a time, each
on four processors of its own. The WebP of the same run must be at most half its GIF, and
no larger than gif2webp -min_size -m 6 -q 100 makes from that GIF (for the pictures drawn
at their own size: on an enlarged one gif2webp's slowest effort takes minutes).
"""

import concurrent.futures
import os
import queue
import struct
import subprocess
import zlib

PNG_SIGNATURE = b"\x89PNG\r\n\x1a\n"


def chunks(data):
    at = len(PNG_SIGNATURE)
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += length + 12


def unfilter(rows, stride, bpp):
    """PNG's five row filters undone; rows are (filter byte, bytes)."""
    previous = bytearray(stride)
    out = []
    for kind, row in rows:
        row = bytearray(row)
        for i in range(stride):
            left = row[i - bpp] if i >= bpp else 0
            up = previous[i]
            corner = previous[i - bpp] if i >= bpp else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                row[i] = (row[i] + (left if pa <= pb and pa <= pc else up if pb <= pc else corner)) & 0xFF
        out.append(bytes(row))
        previous = row
    return out


def pngToRgb(data):
    """The pixels of a palette PNG (1, 2, 4 or 8 bits, not interlaced) as RGB rows."""
    header = dict(chunks(data))
    width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", header[b"IHDR"])
    if colour != 3 or interlace != 0:
        raise ValueError("not a plain palette PNG")
    palette = header[b"PLTE"]
    raw = zlib.decompress(b"".join(body for kind, body in chunks(data) if kind == b"IDAT"))
    stride = (width * depth + 7) // 8
    rows = [(raw[y * (stride + 1)], raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
            for y in range(height)]
    rgbRows = []
    for row in unfilter(rows, stride, 1):
        out = bytearray()
        for x in range(width):
            bit = x * depth
            index = (row[bit // 8] >> (8 - depth - bit % 8)) & ((1 << depth) - 1)
            out += palette[3 * index:3 * index + 3]
        rgbRows.append(bytes(out))
    return width, height, rgbRows


def rgbPng(width, height, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    raw = b"".join(b"\x00" + row for row in rows)
    return (PNG_SIGNATURE + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def optipngSize(png, folder):
    plain = os.path.join(folder, "plain.png")
    best = os.path.join(folder, "optipng.png")
    with open(plain, "wb") as f:
        f.write(rgbPng(*pngToRgb(png)))
    if os.path.exists(best):
        os.remove(best)
    subprocess.run(["optipng", "-o7", "-quiet", "-force", plain, "-out", best], check=True)
    return os.path.getsize(best)


def zopflipngSize(png, folder):
    ours = os.path.join(folder, "ours.png")
    best = os.path.join(folder, "zopflipng.png")
    with open(ours, "wb") as f:
        f.write(png)
    subprocess.run(["zopflipng", "-y", "--always_zopflify", ours, best], check=True,
                   stdout=subprocess.DEVNULL)
    return os.path.getsize(best)


# An enlarged picture's file may be this much larger than zopflipng's.
ENLARGED_SLACK = 0.02
# Up to this much image data (an unenlarged screen) is one zopfli call over all of it.
WHOLE_ROWS = 200000
FREE_CORES_A_RUN = 4


def imageData(png):
    return b"".join(body for kind, body in chunks(png) if kind == b"IDAT")


def zopflisOwnStream(rows, folder):
    """The zopfli tool's zlib stream of the rows with its default 15 iterations."""
    path = os.path.join(folder, "rows.bin")
    with open(path, "wb") as f:
        f.write(rows)
    return subprocess.run(["zopfli", "--zlib", "-c", path], check=True,
                          capture_output=True).stdout


def gifsicleSize(gif, folder):
    best = os.path.join(folder, "gifsicle.gif")
    unoptimised = subprocess.run(["gifsicle", "--unoptimize", gif], check=True,
                                 capture_output=True).stdout
    subprocess.run(["gifsicle", "-O3", "-o", best], input=unoptimised, check=True)
    return os.path.getsize(best)


def gif2webpSize(gif, folder):
    out = os.path.join(folder, "gif2webp.webp")
    subprocess.run(["gif2webp", "-quiet", "-min_size", "-m", "6", "-q", "100", gif, "-o", out],
                   check=True)
    return os.path.getsize(out)


def playAll(intro, folder, runs):
    """Each run's screenshot, GIF and WebP, made on the real clock, where the PNG is encoded in the
    pauses (without pauses, under --instant, it takes zlib's best). The runs mostly sleep,
    so a few play side by side, each on processors of its own (taskset), which the PNG's
    effort is chosen for."""
    cores = sorted(os.sched_getaffinity(0))
    groups = queue.Queue()
    for first in range(0, max(1, len(cores) - FREE_CORES_A_RUN + 1), FREE_CORES_A_RUN):
        groups.put(",".join(str(c) for c in cores[first:first + FREE_CORES_A_RUN]))

    def play(index):
        shot = os.path.join(folder, f"shot-{index}.png")
        gif = os.path.join(folder, f"run-{index}.gif")
        webp = os.path.join(folder, f"run-{index}.webp")
        group = groups.get()
        try:
            subprocess.run(["taskset", "-c", group, intro, "--screenshot", shot, "--gif", gif,
                            "--webp", webp] + runs[index][1], cwd=folder, check=True,
                           stdout=subprocess.DEVNULL)
        finally:
            groups.put(group)
        return shot, gif, webp
    with concurrent.futures.ThreadPoolExecutor(max_workers=groups.qsize()) as pool:
        return list(pool.map(play, range(len(runs))))


def pictureRows(intro, folder, runs):
    """Rows of (figure, ours, target, peer's, met) for each (label, extra arguments) run."""
    rows = []
    for (label, args), (shot, gif, webp) in zip(runs, playAll(intro, folder, runs)):
        with open(shot, "rb") as f:
            png = f.read()
        peerPng = optipngSize(png, folder)
        rows.append((f"PNG bytes, {label}", f"{len(png)}", "at most optipng -o7's",
                     f"{peerPng} (optipng)", len(png) <= peerPng))
        data = imageData(png)
        stored = zlib.decompress(data)
        if len(stored) <= WHOLE_ROWS:
            own = zopflisOwnStream(stored, folder)
            rows.append((f"PNG image data, {label}", f"{len(data)} bytes",
                         "zopfli --zlib's own bytes", f"{len(own)} (zopfli)", data == own))
        else:
            zopfliPng = zopflipngSize(png, folder)
            rows.append((f"PNG bytes, {label}", f"{len(png)}",
                         f"within {100 * ENLARGED_SLACK:.0f} % of zopflipng -y's",
                         f"{zopfliPng} (zopflipng)", len(png) <= zopfliPng * (1 + ENLARGED_SLACK)))
        ours = os.path.getsize(gif)
        peerGif = gifsicleSize(gif, folder)
        rows.append((f"GIF bytes, {label}", f"{ours}", "at most gifsicle -O3's",
                     f"{peerGif} (gifsicle)", ours <= peerGif))
        ourWebp = os.path.getsize(webp)
        if "--scale" in args:
            rows.append((f"WebP bytes, {label}", f"{ourWebp} ({ourWebp / ours:.2f} of the GIF)",
                         "at most half the GIF", "-", 2 * ourWebp <= ours))
        else:
            peerWebp = gif2webpSize(gif, folder)
            rows.append((f"WebP bytes, {label}", f"{ourWebp} ({ourWebp / ours:.2f} of the GIF)",
                         "at most half the GIF and gif2webp -min_size -m 6 -q 100's",
                         f"{peerWebp} (gif2webp)", 2 * ourWebp <= ours and ourWebp <= peerWebp))
    return rows
