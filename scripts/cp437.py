"""Code page 437 as the PC showed it: the one mapping every build script and the pc layer use.

GLYPHS[code] is the Unicode character the PC's screen shows for a code: codes 1-31 and 127 as
their pictures (never as control characters), code 0 as a space like code 32.
"""

GLYPHS = list(
    " ☺☻♥♦♣♠•◘○◙♂♀♪♫☼"  # 00
    "►◄↕‼¶§▬↨↑↓→←∟↔▲▼"  # 10
    " !\"#$%&'()*+,-./"  # 20
    "0123456789:;<=>?"  # 30
    "@ABCDEFGHIJKLMNO"  # 40
    "PQRSTUVWXYZ[\\]^_"  # 50
    "`abcdefghijklmno"  # 60
    "pqrstuvwxyz{|}~⌂"  # 70
    "ÇüéâäàåçêëèïîìÄÅ"  # 80
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"  # 90
    "áíóúñÑªº¿⌐¬½¼¡«»"  # A0
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"  # B0
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"  # C0
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"  # D0
    "αßΓπΣσµτΦΘΩδ∞φε∩"  # E0
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0"  # F0
)

assert len(GLYPHS) == 256

# The code that shows each character; a space is code 32, not code 0.
CODES = {glyph: code for code, glyph in enumerate(GLYPHS) if code != 0}
