#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "console/glx_format.h"

namespace testing_support {

// A whole GLX file around `payload`, its header written field by field: signature,
// compatibility word, flags, payload length, CRC-32 of the payload. The one way the tests
// make a program file without the glx tool.
std::string glxFile(std::string_view payload,
                    std::uint16_t compatibility = console::kGlxCompatibilityWord,
                    std::uint16_t flags = 0);

// The first 64 bytes of a 64-bit little-endian ELF executable for `machine` (62 x86-64,
// 183 AArch64), the rest of its header zeros.
std::string elfHeader(std::uint16_t machine);

// The flags bit of a program that needs a numeric coprocessor.
inline constexpr std::uint16_t kNeedsCoprocessor = 0x0001;

}  // namespace testing_support
