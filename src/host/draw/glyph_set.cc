#include "host/draw/glyph_set.h"

#include "pc/code_page_437.h"

namespace host {

namespace {

// The nearest printable ASCII character of each code: pictures by their shape, accented
// letters without the accent, Greek letters by their Latin look-alike, frames as + - | =.
// clang-format off
constexpr std::array<char, 256> kNearestAscii = [] {
  std::array<char, 256> table{};
  constexpr std::string_view pictures =  // 00-1F
      " @@v****#o#o+dd*"
      "><|!PS_|^v><L-^v";
  for (int c = 0; c < 32; ++c) table[c] = pictures[c];
  for (int c = 32; c < 127; ++c) table[c] = static_cast<char>(c);
  constexpr std::string_view high =  // 7F-FF
      "^"
      "CueaaaaceeeiiiAA"  // 80
      "EaAooouuyOUcLYPf"  // 90
      "aiounNao?--24!<>"  // A0
      ".:#|++++++|+++++"  // B0
      "++++-++++++++=++"  // C0
      "+++++++++++#_||\""  // D0
      "aBGpSsutFOOd8fen"  // E0
      "=+><()/~o..vn2# ";  // F0
  for (int c = 127; c < 256; ++c) table[c] = high[c - 127];
  return table;
}();
// clang-format on

// The codes drawn from a VT100-style line-drawing set, each with the set's letter for it.
// Double and mixed frames take the single frame of the same shape.
struct LineDrawingCode {
  std::uint8_t code;
  char letter;
};
// clang-format off
constexpr LineDrawingCode kLineDrawing[] = {
    {0xB3, 'x'}, {0xBA, 'x'},                                         // vertical rules
    {0xC4, 'q'}, {0xCD, 'q'},                                         // horizontal rules
    {0xDA, 'l'}, {0xC9, 'l'}, {0xD5, 'l'}, {0xD6, 'l'},               // upper left corners
    {0xBF, 'k'}, {0xBB, 'k'}, {0xB7, 'k'}, {0xB8, 'k'},               // upper right
    {0xC0, 'm'}, {0xC8, 'm'}, {0xD3, 'm'}, {0xD4, 'm'},               // lower left
    {0xD9, 'j'}, {0xBC, 'j'}, {0xBD, 'j'}, {0xBE, 'j'},               // lower right
    {0xC3, 't'}, {0xCC, 't'}, {0xC6, 't'}, {0xC7, 't'},               // tees pointing right
    {0xB4, 'u'}, {0xB9, 'u'}, {0xB5, 'u'}, {0xB6, 'u'},               // tees pointing left
    {0xC2, 'w'}, {0xCB, 'w'}, {0xD1, 'w'}, {0xD2, 'w'},               // tees pointing down
    {0xC1, 'v'}, {0xCA, 'v'}, {0xCF, 'v'}, {0xD0, 'v'},               // tees pointing up
    {0xC5, 'n'}, {0xCE, 'n'}, {0xD7, 'n'}, {0xD8, 'n'},               // crossings
    {0xB0, 'a'}, {0xB1, 'a'}, {0xB2, 'a'},                            // shades
    {0xDB, '0'},                                                      // the block
    {0x04, '`'}, {0xF8, 'f'}, {0xF1, 'g'}, {0xF9, '~'}, {0xFA, '~'},  // diamond, degree, ...
    {0xF3, 'y'}, {0xF2, 'z'}, {0xE3, '{'}, {0x9C, '}'},               // <= >= pi pound
    {0x18, '-'}, {0x19, '.'}, {0x1A, '+'}, {0x1B, ','},               // arrows
};
// clang-format on

constexpr char32_t kFirstLatin1Graphic = 0xA1;
constexpr char32_t kLastLatin1 = 0xFF;

// The terminal's character for line-drawing letter `letter`; 0 when its set has none.
char pairFor(const std::string& pairs, char letter) {
  for (std::size_t i = 0; i + 1 < pairs.size(); i += 2) {
    const auto shown = static_cast<unsigned char>(pairs[i + 1]);
    // Only a printable character: a control byte from terminfo never takes a cell's place.
    if (pairs[i] == letter && shown > 0x20 && shown < 0x7F) return pairs[i + 1];
  }
  return 0;
}

}  // namespace

char nearestAscii(std::uint8_t code) {
  return kNearestAscii[code];
}

GlyphSet GlyphSet::utf8() {
  GlyphSet set;
  for (int c = 0; c < 256; ++c) set.bytes_[c] = pc::glyphUtf8(static_cast<std::uint8_t>(c));
  return set;
}

GlyphSet GlyphSet::ascii() {
  GlyphSet set;
  for (int c = 0; c < 256; ++c) set.bytes_[c] = std::string(1, kNearestAscii[c]);
  return set;
}

GlyphSet GlyphSet::lineDrawing(const TerminalType& type) {
  GlyphSet set = ascii();
  if (type.lineDrawingPairs.empty() || type.enterLineDrawing.empty() ||
      type.exitLineDrawing.empty()) {
    return set;
  }
  set.enter_ = type.enterLineDrawing;
  set.exit_ = type.exitLineDrawing;
  for (const LineDrawingCode& entry : kLineDrawing) {
    const char shown = pairFor(type.lineDrawingPairs, entry.letter);
    if (shown == 0) continue;
    set.bytes_[entry.code] = std::string(1, shown);
    set.lineDrawing_[entry.code] = true;
  }
  return set;
}

GlyphSet GlyphSet::latin1(const TerminalType& type) {
  GlyphSet set = lineDrawing(type);
  for (int c = 0; c < 256; ++c) {
    const char32_t shown = pc::glyphCharacter(static_cast<std::uint8_t>(c));
    // Latin-1's upper half from A1 on; its no-break space A0 stays the nearest space.
    if (shown < kFirstLatin1Graphic || shown > kLastLatin1) continue;
    set.bytes_[c] = std::string(1, static_cast<char>(shown));
    set.lineDrawing_[c] = false;
  }
  return set;
}

GlyphSet GlyphSet::forCharset(Charset charset, const TerminalType& type) {
  switch (charset) {
    case Charset::Utf8:
      return utf8();
    case Charset::LineDrawing:
      return lineDrawing(type);
    case Charset::Latin1:
      return latin1(type);
    case Charset::Ascii:
      break;
  }
  return ascii();
}

}  // namespace host
