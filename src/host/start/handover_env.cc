#include "host/start/handover_env.h"

#include <glx_handover.h>

#include <algorithm>
#include <iterator>

namespace host {

std::string encodeHandover(pid_t pid, const pc::HandoverBytes& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out = std::to_string(pid) + ":";
  for (auto b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// Read with the header that next programs use, so the intro keeps a block handed to it
// exactly as they do.
std::optional<pc::HandoverBytes> decodeHandover(const char* value, pid_t self) {
  glx_handover block;
  if (!glx_handover_parse(value, self, &block)) return std::nullopt;
  pc::HandoverBytes bytes{};
  std::copy(std::begin(block.bytes), std::end(block.bytes), bytes.begin());
  return bytes;
}

}  // namespace host
