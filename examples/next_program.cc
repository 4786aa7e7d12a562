// A sample next program: what the intro starts as MAIN.GLX. It reads the display facts
// the intro handed over and names the display in one line below the intro's screen.
//
// The intro starts its next program in its own place (same process id) with
//   GLX_HANDOVER=<pid>:<28 hex digits>
// in the environment: the 14 bytes of the hand-over block, and the process they are for.
// A process whose own pid is not the one named merely inherited the variable from a
// chained parent and must act as if nothing was handed over.
//
// This file stands alone on purpose: a next program needs nothing but the above.
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>

namespace {

// The hand-over block, 14 bytes, little-endian, in this order.
struct Handover {
  std::int16_t graphicsWidth = 0;
  std::int16_t graphicsHeight = 0;
  float bestMode = 0;            // best graphics mode the display accepted; 0 for text only
  std::int16_t adapterBits = 0;  // video bits of the BIOS equipment byte
  std::int16_t presetA = 0;
  std::int16_t presetB = 0;
};

using Bytes = std::array<std::uint8_t, 14>;

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The 14 bytes, when `value` names process `self` and holds exactly 28 hex digits.
std::optional<Bytes> handedBytes(const char* value, pid_t self) {
  if (value == nullptr) return std::nullopt;
  const std::string_view text(value);
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || text.substr(0, colon) != std::to_string(self)) {
    return std::nullopt;
  }
  const std::string_view hex = text.substr(colon + 1);
  Bytes bytes{};
  if (hex.size() != 2 * bytes.size()) return std::nullopt;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int hi = hexValue(hex[2 * i]);
    const int lo = hexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return bytes;
}

std::int16_t int16At(const Bytes& b, int at) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(b[at] | b[at + 1] << 8));
}

float float32At(const Bytes& b, int at) {
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
  float value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

Handover decode(const Bytes& b) {
  return Handover{int16At(b, 0), int16At(b, 2),  float32At(b, 4),
                  int16At(b, 8), int16At(b, 10), int16At(b, 12)};
}

std::string number(float value) {
  if (std::nearbyint(value) == value) return std::to_string(static_cast<long>(value));
  return std::to_string(value);
}

// The display as the best mode tells it; mode 2 is CGA's, or Hercules' at 720 columns.
std::string displayName(const Handover& h) {
  const std::string size = std::to_string(h.graphicsWidth) + "x" + std::to_string(h.graphicsHeight);
  const std::string mode = " mode " + number(h.bestMode);
  if (h.bestMode == 12) return "VGA " + size + mode;
  if (h.bestMode == 11) return "MCGA " + size + mode;
  if (h.bestMode == 10) return "EGA monochrome " + size + mode;
  if (h.bestMode == 9) return "EGA " + size + mode;
  if (h.bestMode == 2) return (h.graphicsWidth == 720 ? "Hercules " : "CGA ") + size + mode;
  if (h.bestMode == 0) return "MDA text only, no graphics mode";
  return "unknown display " + size + mode;
}

std::string describe(const Handover& h) {
  return displayName(h) + ", adapter bits " + std::to_string(h.adapterBits) + ", presets " +
         std::to_string(h.presetA) + "/" + std::to_string(h.presetB);
}

}  // namespace

int main() {
  // Not started by chaining: a zero block, as a freshly started program has.
  const auto bytes = handedBytes(std::getenv("GLX_HANDOVER"), ::getpid());
  const std::string line = describe(bytes ? decode(*bytes) : Handover{});
  if (::isatty(STDOUT_FILENO) == 0) {
    std::cout << line << "\n";
    return 0;
  }
  // The intro left its 25 rows, colours and hidden cursor on the screen: start below them
  // in plain colours and give the cursor back.
  std::cout << "\x1b[0m\x1b[25;1H\r\n" << line << "\r\n\x1b[?25h" << std::flush;
  return 0;
}
