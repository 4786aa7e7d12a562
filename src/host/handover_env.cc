#include "host/handover_env.h"

#include <charconv>
#include <cstring>
#include <string_view>

namespace host {

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string encodeHandover(pid_t pid, const pc::HandoverBytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = std::to_string(pid) + ":";
  for (auto b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

std::optional<pc::HandoverBytes> decodeHandover(const char* value, pid_t self) {
  if (value == nullptr) return std::nullopt;
  const std::string_view text(value);
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  long long pid = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + colon, pid);
  if (ec != std::errc() || end != text.data() + colon || pid != self) return std::nullopt;
  const std::string_view hex = text.substr(colon + 1);
  pc::HandoverBytes bytes{};
  if (hex.size() != bytes.size() * 2) return std::nullopt;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int hi = hexValue(hex[2 * i]);
    const int lo = hexValue(hex[2 * i + 1]);
    if (hi < 0 || lo < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(hi << 4 | lo);
  }
  return bytes;
}

}  // namespace host
