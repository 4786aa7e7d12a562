#!/usr/bin/env python3
"""Turns a UTF-8 text into a C string literal of its code page 437 bytes.

Usage: cp437_literal.py TEXT LENGTH
Fails with a message when a character has no code page 437 form or the text does not
have exactly LENGTH characters.
"""
import sys


def main() -> int:
    text, length = sys.argv[1], int(sys.argv[2])
    try:
        data = text.encode("cp437")
    except UnicodeEncodeError as e:
        print(f"character {text[e.start]!r} has no code page 437 form", file=sys.stderr)
        return 1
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
