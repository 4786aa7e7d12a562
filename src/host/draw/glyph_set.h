#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/ask/charset.h"
#include "host/ask/terminal_type.h"

namespace host {

// The bytes that show each of the 256 PC character codes on one terminal. None of them is a
// control byte: codes 0-31 and 127 are pictures, as the PC showed them.
class GlyphSet {
 public:
  // What to write for one code, and whether it is written in the terminal's line-drawing set.
  struct Glyph {
    std::string_view bytes;
    bool lineDrawing = false;
  };

  // The code page 437 glyphs in UTF-8.
  static GlyphSet utf8();
  // The nearest printable ASCII character for each code.
  static GlyphSet ascii();
  // Frames, rules, shades, the block and the few symbols in the line-drawing set of `type`
  // (as far as its acsc has them), the nearest ASCII for the rest; ASCII alone when the type
  // has no line-drawing set.
  static GlyphSet lineDrawing(const TerminalType& type);
  // As lineDrawing, but the characters ISO-8859-1 has (accented letters, the pound, degree,
  // plus-minus, one half, ...) as their Latin-1 bytes: for a terminal in a Latin-1 locale.
  static GlyphSet latin1(const TerminalType& type);
  // The set for `charset` on a terminal of type `type`.
  static GlyphSet forCharset(Charset charset, const TerminalType& type);

  Glyph glyph(std::uint8_t code) const { return Glyph{bytes_[code], lineDrawing_[code]}; }
  // The shifts into and out of the line-drawing set (empty when it is not used).
  std::string_view enterLineDrawing() const { return enter_; }
  std::string_view exitLineDrawing() const { return exit_; }

 private:
  std::array<std::string, 256> bytes_;
  std::bitset<256> lineDrawing_;
  std::string enter_;
  std::string exit_;
};

// The nearest printable ASCII character of a PC character code.
char nearestAscii(std::uint8_t code);

}  // namespace host
