#!/usr/bin/env python3
"""Writes the page's WebAssembly core as a JavaScript constant, deflated.

Usage: wasm_inline.py CORE.wasm OUTPUT.js

The page is one file, so the core goes inside it as text. Deflated with zlib's best and
then put in base64, it takes less than half the room of the plain binary in base64; the
element inflates it with the browser's own DecompressionStream ('deflate' is the zlib
format written here). The output depends only on the input, so the build stays
reproducible.
"""
import base64
import sys
import zlib

WASM_MAGIC = b"\0asm"
CONSTANT = "kCoreWasm"


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: wasm_inline.py CORE.wasm OUTPUT.js")
    with open(sys.argv[1], "rb") as f:
        wasm = f.read()
    if not wasm.startswith(WASM_MAGIC):
        sys.exit("wasm_inline.py: %s is not a WebAssembly module" % sys.argv[1])
    deflated = zlib.compress(wasm, 9)
    if zlib.decompress(deflated) != wasm:
        sys.exit("wasm_inline.py: the deflated core does not inflate to the core")
    text = base64.b64encode(deflated).decode("ascii")
    with open(sys.argv[2], "w", encoding="ascii") as f:
        f.write("// The wasm core, %d bytes, zlib-deflated to %d and in base64.\n"
                % (len(wasm), len(deflated)))
        f.write("const %s = '%s';\n" % (CONSTANT, text))


if __name__ == "__main__":
    main()
