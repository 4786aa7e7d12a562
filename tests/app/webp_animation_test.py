#!/usr/bin/env python3
"""The WebP animation against the GIF of the same run: for vga, cga, ega-mono and mda,
`--instant --gif a.gif --webp a.webp` in one run; the WebP's frames, decoded by PIL (which
reads WebP through libwebp's own decoder), are the GIF's pixel for pixel and in order, every
frame starts within 5 ms of the GIF's, the whole lasts the intro's 116 ticks within 1 ms,
and the WebP is at most half the GIF's size and no larger than what libwebp's own converter
makes of that GIF at its smallest (gif2webp -min_size -m 6 -q 100, from Debian's webp).

Usage: webp_animation_test.py INTRO DISKETTE_DIR
"""
import concurrent.futures
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

from PIL import Image, ImageSequence

INTRO = None
DISKETTE = None
CLASSES = ["vga", "cga", "ega-mono", "mda"]
SECONDS_PER_TICK = 65536 / 1193180
WHOLE_MS = 116 * SECONDS_PER_TICK * 1000


def frames_and_starts(path):
    """Each frame as RGB bytes, and the millisecond it starts at."""
    with Image.open(path) as picture:
        frames, starts, at = [], [], 0
        for frame in ImageSequence.Iterator(picture):
            frames.append(frame.convert("RGB").tobytes())
            starts.append(at)
            at += frame.info["duration"]
        return frames, starts, at


def gif2webp_size(gif):
    out = gif + ".gif2webp.webp"
    subprocess.run(["gif2webp", "-quiet", "-min_size", "-m", "6", "-q", "100", gif, "-o", out],
                   check=True, timeout=600)
    return os.path.getsize(out)


class WebpAnimation(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()
        for name in ("K7.ASC", "MAIN.GLX"):
            shutil.copy(os.path.join(DISKETTE, name), self.folder)

    def tearDown(self):
        shutil.rmtree(self.folder)

    def record(self, display):
        folder = os.path.join(self.folder, display)
        os.mkdir(folder)
        for name in ("K7.ASC", "MAIN.GLX"):
            shutil.copy(os.path.join(self.folder, name), folder)
        run = subprocess.run([INTRO, "--display", display, "--instant", "--gif", "a.gif",
                              "--webp", "a.webp"], cwd=folder, stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=600)
        self.assertEqual(run.returncode, 0, run.stderr.decode())
        return os.path.join(folder, "a.gif"), os.path.join(folder, "a.webp")

    def test_frames_are_the_gifs_on_the_pcs_clock_at_half_the_size(self):
        recorded = {display: self.record(display) for display in CLASSES}
        # gif2webp's slowest effort takes seconds a GIF: the four run side by side.
        with concurrent.futures.ThreadPoolExecutor(max_workers=len(CLASSES)) as pool:
            peer = dict(zip(CLASSES, pool.map(lambda d: gif2webp_size(recorded[d][0]), CLASSES)))
        for display in CLASSES:
            with self.subTest(display=display):
                gif, webp = recorded[display]
                with Image.open(webp) as picture:
                    self.assertEqual(picture.format, "WEBP")
                    self.assertTrue(picture.is_animated)
                gif_frames, gif_starts, gif_whole = frames_and_starts(gif)
                webp_frames, webp_starts, webp_whole = frames_and_starts(webp)
                self.assertEqual(len(webp_frames), len(gif_frames))
                for i, (w, g) in enumerate(zip(webp_frames, gif_frames)):
                    self.assertTrue(w == g, "frame %d differs from the GIF's" % i)
                for i, (w, g) in enumerate(zip(webp_starts, gif_starts)):
                    self.assertLessEqual(abs(w - g), 5, "frame %d starts at %d, the GIF's at %d"
                                         % (i, w, g))
                self.assertLessEqual(abs(webp_whole - WHOLE_MS), 1, webp_whole)
                size = os.path.getsize(webp)
                self.assertLessEqual(size * 2, os.path.getsize(gif))
                self.assertLessEqual(size, peer[display], "gif2webp made %d" % peer[display])

if __name__ == "__main__":
    INTRO, DISKETTE = sys.argv[1], sys.argv[2]
    unittest.main(argv=sys.argv[:1])
