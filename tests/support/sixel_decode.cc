/*
 * Decodes a sixel sequence in two passes. The first walks the body between the 'q' and the string
 * terminator, tracking the current register, column and six-row band, and collects every set pixel
 * as a dot with its colour. The second sizes the picture from the dots and the widest line, then
 * paints them in the order they were read. A failure returns early with an error text and a
 * picture still sized zero, so callers check the error before reading pixels.
 */
#include "support/sixel_decode.h"

#include <algorithm>
#include <cctype>
#include <map>

namespace testing_support {

namespace {

// Reads the numbers after an introducer such as '#' or '!': "2;0;100;50".
std::vector<int> numbersAt(std::string_view bytes, std::size_t& i) {
  // A field closed by ';' is stored even when empty, as 0, and a trailing ';' adds one more: "5;"
  // gives 5 and 0. With no digit or ';' at i the result is empty, which is how callers notice a
  // missing number.
  std::vector<int> numbers;
  int value = 0;
  bool any = false;
  while (i < bytes.size() &&
         (std::isdigit(static_cast<unsigned char>(bytes[i])) || bytes[i] == ';')) {
    if (bytes[i] == ';') {
      numbers.push_back(value);
      value = 0;
      any = false;
    } else {
      value = value * 10 + (bytes[i] - '0');
      any = true;
    }
    ++i;
  }
  if (any || !numbers.empty()) numbers.push_back(value);
  return numbers;
}

struct Dot {
  int x, y;
  render::Rgb colour;
};

}  // namespace

int percentToChannel(int percent) {
  // Adding 50 before the division rounds to the nearest value: 50 percent is 12800 / 100 = 128,
  // and 100 percent is 25550 / 100 = 255.
  return (percent * 255 + 50) / 100;
}

SixelPicture decodeSixel(std::string_view bytes) {
  SixelPicture picture;
  if (bytes.substr(0, 2) != "\x1bP") {
    picture.error = "no DCS";
    return picture;
  }
  std::size_t i = bytes.find('q');
  const std::size_t end = bytes.find("\x1b\\");
  if (i == std::string_view::npos || end == std::string_view::npos || end < i) {
    picture.error = "no sixel body or no string terminator";
    return picture;
  }
  ++i;
  std::map<int, render::Rgb> registers;
  int colour = 0;
  int x = 0;
  int band = 0;
  std::vector<Dot> dots;
  int width = 0;
  while (i < end) {
    const char c = bytes[i];
    if (c == '"') {  // raster attributes: only the size, which the dots decide here
      ++i;
      numbersAt(bytes, i);
    } else if (c == '#') {
      ++i;
      const std::vector<int> n = numbersAt(bytes, i);
      if (n.empty()) {
        picture.error = "a colour introducer without a number";
        return picture;
      }
      colour = n[0];
      // Five numbers define the register as well as select it: number, colour space, then three
      // percents. Otherwise the introducer only selects.
      if (n.size() == 5) {
        if (n[1] != 2) {
          picture.error = "a colour not in RGB";
          return picture;
        }
        registers[n[0]] = render::Rgb{static_cast<std::uint8_t>(percentToChannel(n[2])),
                                      static_cast<std::uint8_t>(percentToChannel(n[3])),
                                      static_cast<std::uint8_t>(percentToChannel(n[4]))};
        picture.registers.push_back({n[0], n[2], n[3], n[4]});
      }
    } else if (c == '!' || (c >= '?' && c <= '~')) {
      int repeat = 1;
      if (c == '!') {
        ++i;
        const std::vector<int> n = numbersAt(bytes, i);
        repeat = n.empty() ? 1 : n[0];
      }
      // After a repeat count, i stands on the byte to repeat. If the body ends there, this reads
      // the terminator's ESC, which lies below '?' and is refused.
      const char data = bytes[i];
      if (data < '?' || data > '~') {
        picture.error = "a repeat without sixel data";
        return picture;
      }
      // The low bit is the top row of the band: '@' gives 1, the top dot alone, and '~' gives 63,
      // all six.
      const int bits = data - '?';
      for (int r = 0; r < repeat; ++r, ++x) {
        for (int bit = 0; bit < 6; ++bit) {
          // The dot copies the register's colour as it is now, so a later redefinition leaves
          // drawn pixels alone.
          if ((bits >> bit & 1) != 0) dots.push_back({x, band * 6 + bit, registers[colour]});
        }
      }
      // Blank columns count towards the width, whereas the height comes from set dots only.
      width = std::max(width, x);
      ++i;
    } else if (c == '$') {
      x = 0;
      ++i;
    } else if (c == '-') {
      x = 0;
      ++band;
      ++i;
    } else if (c == '\r' || c == '\n') {
      ++i;
    } else {
      picture.error = std::string("an unknown byte ") + std::to_string(static_cast<int>(c));
      return picture;
    }
  }
  int height = 0;
  for (const Dot& d : dots) height = std::max(height, d.y + 1);
  picture.width = width;
  picture.height = height;
  picture.pixels.assign(static_cast<std::size_t>(width * height), render::Rgb{});
  picture.set.assign(static_cast<std::size_t>(width * height), false);
  // Where dots overlap, the later one wins.
  for (const Dot& d : dots) {
    const auto at = static_cast<std::size_t>(d.y * width + d.x);
    picture.pixels[at] = d.colour;
    picture.set[at] = true;
  }
  return picture;
}

}  // namespace testing_support
