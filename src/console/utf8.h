#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace console {

// The character of the UTF-8 sequence that starts at s[at], and in `length` how many bytes
// it takes; nothing when the bytes there are not well-formed UTF-8 (a stray or missing
// continuation byte, an overlong form, a surrogate, beyond U+10FFFF, cut off by the end).
std::optional<char32_t> decodeUtf8(std::string_view s, std::size_t at, std::size_t& length);

}  // namespace console
