#!/usr/bin/env python3
"""Turns a UTF-8 text into a C string literal of its code page 437 bytes.

Usage: cp437_literal.py TEXT LENGTH
Fails with a message when a character has no code page 437 form (codes below 32 are the
console's control codes, so a picture of one is refused too) or the text does not have
exactly LENGTH characters.
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cp437 import CODES  # noqa: E402


def main() -> int:
    text, length = sys.argv[1], int(sys.argv[2])
    for ch in text:
        if CODES.get(ch, 0) < 32:
            print(f"character {ch!r} has no code page 437 form", file=sys.stderr)
            return 1
    data = bytes(CODES[ch] for ch in text)
    if len(data) != length:
        print(f"{text!r} has {len(data)} characters, not {length}", file=sys.stderr)
        return 1
    out = []
    for b in data:
        if b in (ord('"'), ord("\\")):
            out.append("\\" + chr(b))
        elif 32 <= b < 127:
            out.append(chr(b))
        else:
            out.append("\\%03o" % b)
    sys.stdout.write("".join(out))
    return 0


if __name__ == "__main__":
    sys.exit(main())
